#pragma once

#include <QString>

#include <memory>
#include <optional>

// What the notifications ask of the signed-in user's call features and presence
// service. The library answers itself; a test installs answers of its own in their
// place.
class VQX3UserNotificationServices {
public:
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

    // The installed answers, or the library's own.
    static VQX3UserNotificationServices& current();
    // Answers in place of the library's own until the shared instances are reset; gives
    // back the ones it replaces.
    static std::shared_ptr<VQX3UserNotificationServices>
    install(std::shared_ptr<VQX3UserNotificationServices> services);
};
