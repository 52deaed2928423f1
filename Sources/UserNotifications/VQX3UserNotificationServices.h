#pragma once

#include <tuple>

#include <QString>

#include <functional>
#include <optional>

// What the notifications need of subsystems that sit above them or are not part of
// this program yet: the call features of the signed-in user, the presence service,
// the messaging window and the main window. The composition root installs them;
// without one, a question answers "no" and an action does nothing.
struct VQX3UserNotificationServices {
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

    std::function<std::optional<FeatureState>()> featureState;
    std::function<void()> pickupGroupCall;
    std::function<void()> dismissPickupAlert;
    std::function<void()> stopPickupAlerting;
    std::function<bool()> presenceServiceAvailable;
    std::function<void(const QString& conversationId)> openConversationWindow;
    // Brings the main window forward on its contacts tab.
    std::function<void()> showMainWindowWithContacts;

    static VQX3UserNotificationServices& current();
    // Every entry, for the check that a reset empties them.
    auto entries() const {
        return std::tie(featureState, pickupGroupCall, dismissPickupAlert, stopPickupAlerting, presenceServiceAvailable,
                        openConversationWindow, showMainWindowWithContacts);
    }
};
