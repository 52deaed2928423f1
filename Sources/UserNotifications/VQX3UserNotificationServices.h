#pragma once

#include <QString>

#include <memory>
#include <optional>

class VQX3CallsSession;

// What the notifications ask of the signed-in user's call features and presence
// service. The library answers itself over the session it is given; a test hands the
// notification manager answers of its own in their place.
class VQX3UserNotificationServices {
public:
    // Answers none while no session is given.
    VQX3UserNotificationServices() = default;
    explicit VQX3UserNotificationServices(std::shared_ptr<VQX3CallsSession> session);

    // The signed-in user's feature states, read when a feature event arrives.
    struct FeatureState {
        bool sendAllCallsEnabled = false;
        bool callForwardingEnabled = false;
        QString callForwardingDestination;
        bool callForwardingBusyNoAnswerEnabled = false;
        QString callForwardingBusyNoAnswerDestination;
        bool qv900Enabled = false;
        bool extendActiveCallAllowed = false;
    };

    virtual ~VQX3UserNotificationServices() = default;

    // None while no call feature manager exists (signed out).
    virtual std::optional<FeatureState> featureState();
    virtual void pickupGroupCall();
    virtual void dismissPickupAlert();
    virtual void stopPickupAlerting();
    // Whether the signed-in user's presence service reports itself available.
    virtual bool presenceServiceAvailable();

private:
    const std::shared_ptr<VQX3CallsSession> m_session;
};
