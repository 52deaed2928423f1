/*
 * Receives the notices that KXCallFeatureService queues, each with the service it comes from. All
 * methods have empty bodies, so an implementer overrides only what it needs. Apart from the two
 * availability notices, nothing is delivered while the service is unavailable.
 */
#pragma once

#include <QString>

#include <memory>

class KXBusyIndicator;
class KXCallFeatureService;
class KXCapability;
class KXEnhancedCallForwardingStatus;
class KXFeatureStatusParameters;

// Changes of the user's call features, on the main thread. An empty extension means
// the user's own.
class KXCallFeatureServiceDelegate {
public:
    using Service = std::shared_ptr<KXCallFeatureService>;
    using Status = std::shared_ptr<KXFeatureStatusParameters>;

    virtual ~KXCallFeatureServiceDelegate() = default;
    virtual void callFeatureServiceDidBecomeAvailable(const Service&) {}
    virtual void callFeatureServiceDidBecomeUnavailable(const Service&) {}
    // The int is a KXCallFeatureService::FeatureType value.
    virtual void callFeatureServiceDidChangeFeatureCapability(const Service&, int /*featureType*/) {}
    virtual void callFeatureServiceDidChangeAvailableFeatures(const Service&) {}
    virtual void callFeatureServiceDidChangeFeatureStatus(const Service&, const Status&) {}
    virtual void callFeatureServiceDidChangeSendAllCallsStatus(const Service&, bool, const QString&) {}
    // After the flag come the extension and then the destination; both are QString, so mixing them
    // up would compile.
    virtual void callFeatureServiceDidChangeCallForwardingStatus(const Service&, bool, const QString&, const QString&) {
    }
    virtual void callFeatureServiceDidChangeCallForwardingBusyNoAnswerStatus(const Service&, bool, const QString&,
                                                                             const QString&) {}
    // The status is read from the server just before this call, so it may be newer than the change
    // announced.
    virtual void callFeatureServiceDidChangeEnhancedCallForwardingStatus(
        const Service&, const std::shared_ptr<KXEnhancedCallForwardingStatus>&, const QString&) {}
    virtual void callFeatureServiceDidChangeQV900Status(const Service&, bool) {}
    virtual void callFeatureServiceDidChangeAutoCallbackStatus(const Service&, bool) {}
    virtual void callFeatureServiceDidChangeBusyIndicator(const Service&, const std::shared_ptr<KXBusyIndicator>&) {}
    // The status object has the type GroupCallPickup and carries the alert's details in its call
    // pickup alert args.
    virtual void callFeatureServiceDidChangeCallPickupAlertStatus(const Service&, const Status&) {}
};
