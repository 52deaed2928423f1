#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class KXAutodial;
class KXBusyIndicator;
class KXCallFeatureServiceDelegate;
class KXCapability;
class KXEnhancedCallForwardingStatus;
class KXFeatureParameters;
class KXFeatureStatusParameters;

// The user's administered call features (send all calls, forwarding, extension to
// cellular, callback, pickup, park, hunt groups, autodials, busy indicators). Every
// switch answers through its completion and the delegate, later, on the main thread.
class KXCallFeatureService : public std::enable_shared_from_this<KXCallFeatureService> {
public:
    enum FeatureType {
        SendAllCalls = 1,
        CallForwarding = 2,
        CallForwardingBusyNoAnswer = 3,
        Exclusion = 4,
        QV900 = 5,
        ExtendCall = 6,
        CallPark = 7,
        CallUnpark = 8,
        AutomaticCallback = 9,
        GroupCallPickup = 11,
        ExtendedGroupCallPickup = 12,
        DirectedCallPickup = 16,
        EnhancedCallForwarding = 18,
        HuntGroupBusyPosition = 21,
    };

    std::shared_ptr<KXCallFeatureServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXCallFeatureServiceDelegate> delegate) { m_delegate = std::move(delegate); }
    bool isAvailable() const { return m_available; }

    std::shared_ptr<KXCapability> capabilityForFeature(int featureType) const;
    bool isFeatureAvailable(int featureType) const;
    QList<std::shared_ptr<KXFeatureStatusParameters>> availableFeatures() const { return m_features; }
    QList<std::shared_ptr<KXAutodial>> availableAutodials() const { return m_autodials; }
    QList<std::shared_ptr<KXBusyIndicator>> availableBusyIndicators() const { return m_busyIndicators; }
    QList<std::shared_ptr<KXFeatureStatusParameters>> availableHuntGroupBusyPositionFeatures() const;

    std::shared_ptr<KXCapability> pickupGroupCallCapability() const;
    std::shared_ptr<KXCapability> pickupCallAtExtensionCapability() const;
    std::shared_ptr<KXCapability> pickupCallForGroupCapability() const;
    std::shared_ptr<KXCapability> unparkCallCapability() const;
    std::shared_ptr<KXCapability> autoCallbackCapability() const;
    std::shared_ptr<KXCapability> sendAllCallsCapabilityForExtension(const QString& extension) const;
    std::shared_ptr<KXCapability> callForwardingCapabilityForExtension(const QString& extension) const;
    std::shared_ptr<KXCapability> callForwardingBusyNoAnswerCapabilityForExtension(const QString& extension) const;
    std::shared_ptr<KXCapability> enhancedCallForwardingCapabilityForExtension(const QString& extension) const;

    bool isSendAllCallsEnabled() const { return m_sendAllCalls.value(QString()); }
    bool isCallForwardingEnabled() const { return m_forwarding.contains(QString()); }
    QString callForwardingDestination() const { return m_forwarding.value(QString()); }
    bool isCallForwardingBusyNoAnswerEnabled() const { return m_busyNoAnswer.contains(QString()); }
    QString callForwardingBusyNoAnswerDestination() const { return m_busyNoAnswer.value(QString()); }
    std::shared_ptr<KXEnhancedCallForwardingStatus> enhancedCallForwardingStatus() const;
    std::shared_ptr<KXEnhancedCallForwardingStatus>
    enhancedCallForwardingStatusForExtension(const QString& extension) const;
    bool isQV900Enabled() const { return m_qv900; }
    bool isAutoCallbackEnabled() const { return m_autoCallback; }

    void setSendAllCallsEnabled(bool enabled, KXCompletionHandler completionHandler);
    void setSendAllCallsEnabled(bool enabled, const QString& forExtension, KXCompletionHandler completionHandler);
    void setCallForwardingEnabled(bool enabled, const QString& destination, KXCompletionHandler completionHandler);
    void setCallForwardingEnabled(bool enabled, const QString& forExtension, const QString& destination,
                                  KXCompletionHandler completionHandler);
    void setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& destination,
                                              KXCompletionHandler completionHandler);
    void setCallForwardingBusyNoAnswerEnabled(bool enabled, const QString& forExtension, const QString& destination,
                                              KXCompletionHandler completionHandler);
    void setEnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status,
                                         KXCompletionHandler completionHandler);
    void setEnhancedCallForwardingStatus(const std::shared_ptr<KXEnhancedCallForwardingStatus>& status,
                                         const QString& forExtension, KXCompletionHandler completionHandler);
    void setQV900Enabled(bool enabled, KXCompletionHandler completionHandler);
    void setAutoCallbackEnabled(bool enabled, KXCompletionHandler completionHandler);
    void setExclusionEnabled(bool enabled, KXCompletionHandler completionHandler);
    void extendCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void cancelExtendCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void setHuntGroupBusyPositionEnabled(bool enabled, const QString& forHuntGroup,
                                         KXCompletionHandler completionHandler);
    void pickupGroupCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void pickupCallForGroup(const QString& groupNumber, KXCompletionHandler completionHandler);
    void pickupCallAtExtension(const QString& extension, KXCompletionHandler completionHandler);
    void unparkCallWithCompletionHandler(KXCompletionHandler completionHandler);
    void unparkCallAtExtension(const QString& extension, KXCompletionHandler completionHandler);
    void updateAutodial(const std::shared_ptr<KXAutodial>& autodial, KXCompletionHandler completionHandler);
    void setPersonalizedLabel(const QString& label, const std::shared_ptr<KXFeatureParameters>& forFeature,
                              KXCompletionHandler completionHandler);

    // What the administrator provisioned (the simulated deployment sets these).
    void setAvailableFeatures(const QList<std::shared_ptr<KXFeatureStatusParameters>>& features);
    void setAvailableAutodials(const QList<std::shared_ptr<KXAutodial>>& autodials);
    void setAvailableBusyIndicators(const QList<std::shared_ptr<KXBusyIndicator>>& indicators);

private:
    friend class KXUser;
    void setAvailable(bool available);
    void finish(KXCompletionHandler handler, int code,
                std::function<void(KXCallFeatureServiceDelegate&, const std::shared_ptr<KXCallFeatureService>&)> tell);
    bool ownsExtension(const QString& extension) const;
    using ForwardingTell =
        std::function<void(KXCallFeatureServiceDelegate&, const std::shared_ptr<KXCallFeatureService>&, bool enabled,
                           const QString& extension, const QString& destination)>;
    void setForwarding(QHash<QString, QString>& table, const std::shared_ptr<KXCapability>& capability, bool enabled,
                       const QString& extension, const QString& destination, KXCompletionHandler h,
                       ForwardingTell tell);

    std::weak_ptr<KXCallFeatureServiceDelegate> m_delegate;
    QList<std::shared_ptr<KXFeatureStatusParameters>> m_features;
    QList<std::shared_ptr<KXAutodial>> m_autodials;
    QList<std::shared_ptr<KXBusyIndicator>> m_busyIndicators;
    QHash<QString, bool> m_sendAllCalls;
    QHash<QString, QString> m_forwarding;
    QHash<QString, QString> m_busyNoAnswer;
    QHash<QString, std::shared_ptr<KXEnhancedCallForwardingStatus>> m_enhanced;
    QHash<QString, bool> m_huntGroupBusy;
    bool m_qv900 = false;
    bool m_autoCallback = false;
    bool m_exclusion = false;
    bool m_available = false;
};
