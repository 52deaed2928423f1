/*
 * Declares the busy-lamp row, whose title, number and state are computed from the held indicator
 * rather than stored in the base class's fields.
 */
#pragma once

#include "VQX3CallFeatureItem.h"

// One busy lamp: whether another extension is on a call.
class VQX3BusyIndicatorCallFeatureItem : public VQX3CallFeatureItem {
public:
    static std::shared_ptr<VQX3BusyIndicatorCallFeatureItem> create(std::shared_ptr<KXBusyIndicator> indicator);
    std::shared_ptr<KXBusyIndicator> underlayingFeature() const { return m_indicator; }
    QString title() const override;
    QString numberString() const override;
    bool isStateCapabilityAllowed() const override { return true; }
    bool isCallCapabilityAllowed() const override { return true; }
    QString stateTitle() const override;
    QString stateTitleColor() const override { return QStringLiteral("VQX3White"); }
    QString stateImage() const override;
    bool isBusy() const;

protected:
    // Protected so that outside code goes through create, which also subscribes the item to
    // changes.
    explicit VQX3BusyIndicatorCallFeatureItem(std::shared_ptr<KXBusyIndicator> indicator);

private:
    // Replaced as a whole on a change notification, so an earlier result of underlayingFeature may
    // be out of date.
    std::shared_ptr<KXBusyIndicator> m_indicator;
};
