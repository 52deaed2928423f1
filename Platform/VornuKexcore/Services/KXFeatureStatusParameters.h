/*
 * Describes one feature button for code that shows or handles it: where it sits, what it does,
 * whose it is and its current state. All but the pickup alert is fixed at construction; the alert
 * is attached afterwards through its setter. The forwarding details and the alert are held by
 * shared pointer, so copies of a button refer to the same objects.
 */
#pragma once

#include "KXCallPickupAlertArgs.h"
#include "KXFeatureStatus.h"

#include <QString>

#include <memory>

// Enough for the shared_ptr member; code that looks inside the forwarding status must include its
// header.
class KXEnhancedCallForwardingStatus;

// One administered feature button and its state.
class KXFeatureStatusParameters {
public:
    KXFeatureStatusParameters(int buttonLocation, int featureType, KXFeatureStatus status, QString ownerExtension,
                              QString destination, QString destinationShortForm, QString featureLabel,
                              bool destinationExtensionEditable,
                              std::shared_ptr<KXEnhancedCallForwardingStatus> enhancedCallForwardingStatus,
                              int huntGroupNumber)
        : m_location(buttonLocation), m_type(featureType), m_status(status), m_owner(std::move(ownerExtension)),
          m_destination(std::move(destination)), m_shortForm(std::move(destinationShortForm)),
          m_label(std::move(featureLabel)), m_editable(destinationExtensionEditable),
          m_enhanced(std::move(enhancedCallForwardingStatus)), m_huntGroup(huntGroupNumber) {}

    int buttonLocation() const { return m_location; }
    int featureType() const { return m_type; }
    KXFeatureStatus status() const { return m_status; }
    QString ownerExtension() const { return m_owner; }
    QString destination() const { return m_destination; }
    QString destinationShortForm() const { return m_shortForm; }
    QString featureLabel() const { return m_label; }
    bool destinationExtensionEditable() const { return m_editable; }
    std::shared_ptr<KXEnhancedCallForwardingStatus> enhancedCallForwardingStatus() const { return m_enhanced; }
    int huntGroupNumber() const { return m_huntGroup; }
    std::shared_ptr<KXCallPickupAlertArgs> callPickupAlertArgs() const { return m_pickupAlert; }
    // Replaces the alert of this copy only and leaves m_status as it is: setting an alert does not
    // turn the state to Alerting.
    void setCallPickupAlertArgs(std::shared_ptr<KXCallPickupAlertArgs> args) { m_pickupAlert = std::move(args); }

private:
    int m_location = 0;
    int m_type = 0;
    KXFeatureStatus m_status = KXFeatureStatus::Off;
    QString m_owner;
    QString m_destination;
    QString m_shortForm;
    QString m_label;
    bool m_editable = false;
    std::shared_ptr<KXEnhancedCallForwardingStatus> m_enhanced;
    int m_huntGroup = 0;
    // Null until setCallPickupAlertArgs() is called, as the constructor takes no alert.
    std::shared_ptr<KXCallPickupAlertArgs> m_pickupAlert;
};
