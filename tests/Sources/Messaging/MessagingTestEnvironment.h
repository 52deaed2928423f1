#pragma once

#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include <functional>
#include <memory>
#include <optional>

// The answers a messaging test gives the manager in place of the program's: each one
// the test sets replaces the program's own, the others stay the program's.
class MessagingTestEnvironment : public VQX3QIBMessagingManagerEnvironment {
public:
    std::function<std::shared_ptr<VQX3ConversationsWindowManaging>()> windows;
    std::function<KXPresencePtr()> presence;
    std::function<bool()> windowIsKey;
    std::function<int()> refresh;
    std::function<bool()> cloudAccount;

    // The one installed, or a fresh one installed now.
    static std::shared_ptr<MessagingTestEnvironment> current() {
        auto installed = VQX3QIBMessagingManager::installEnvironment(nullptr);
        auto environment = std::dynamic_pointer_cast<MessagingTestEnvironment>(installed);
        if (!environment) {
            environment = std::make_shared<MessagingTestEnvironment>();
        }
        VQX3QIBMessagingManager::installEnvironment(environment);
        return environment;
    }

    std::shared_ptr<VQX3ConversationsWindowManaging> windowManager() override {
        return windows ? windows() : VQX3QIBMessagingManagerEnvironment::windowManager();
    }
    KXPresencePtr ownPresence() override {
        return presence ? presence() : VQX3QIBMessagingManagerEnvironment::ownPresence();
    }
    std::optional<bool> conversationWindowIsKey() override {
        return windowIsKey ? std::optional<bool>(windowIsKey())
                           : VQX3QIBMessagingManagerEnvironment::conversationWindowIsKey();
    }
    int messagingRefresh() override {
        return refresh ? refresh() : VQX3QIBMessagingManagerEnvironment::messagingRefresh();
    }
    bool cloudAccountExists() override {
        return cloudAccount ? cloudAccount() : VQX3QIBMessagingManagerEnvironment::cloudAccountExists();
    }
};
