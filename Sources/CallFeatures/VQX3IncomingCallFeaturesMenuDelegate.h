#pragma once

#include <QString>

#include <functional>

// The host of an incoming-call-features menu, asked for the prompts the menu needs.
// Both are optional: a host answers false when it has no such prompt, and the action
// that needs it then does nothing.
class VQX3IncomingCallFeaturesMenuDelegate {
public:
    virtual ~VQX3IncomingCallFeaturesMenuDelegate() = default;
    // Asks for a forwarding destination; the completion gets what the user entered.
    virtual bool showCallForwardingPopupWithTitle(const QString& /*title*/,
                                                  std::function<void(const QString& destination)> /*completion*/) {
        return false;
    }
    virtual bool showEnhancedCallForwardingPopupForExtension(const QString& /*extension*/) { return false; }
};
