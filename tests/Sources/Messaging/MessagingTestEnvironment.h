#pragma once

#include "Sources/Messaging/VQX3ConversationViewEnvironment.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <functional>
#include <memory>
#include <optional>

// The answers a messaging test hands the manager it makes in place of the program's:
// each one the test sets replaces the program's own, the others answer as for no
// session.
class MessagingTestEnvironment : public VQX3QIBMessagingManagerEnvironment {
public:
    std::function<KXPresencePtr()> presence;
    std::function<bool()> windowIsKey;
    std::function<int()> refresh;
    std::function<bool()> cloudAccount;

    KXPresencePtr ownPresence() override {
        return presence ? presence() : VQX3QIBMessagingManagerEnvironment::ownPresence();
    }
    std::optional<bool> conversationWindowIsKey() override {
        return windowIsKey ? std::optional<bool>(windowIsKey())
                           : VQX3QIBMessagingManagerEnvironment::conversationWindowIsKey();
    }
    int messagingRefresh(const std::shared_ptr<VQXLClient>& client) override {
        return refresh ? refresh() : VQX3QIBMessagingManagerEnvironment::messagingRefresh(client);
    }
    bool cloudAccountExists() override {
        return cloudAccount ? cloudAccount() : VQX3QIBMessagingManagerEnvironment::cloudAccountExists();
    }
};

// The answers a test hands the conversation window, pane and list in place of the
// program's: each left empty answers as the program does. Alerts go to the process's
// presenter, whose shown alerts the tests read.
class PaneTestEnvironment : public VQX3ConversationViewEnvironment {
public:
    PaneTestEnvironment() : VQX3ConversationViewEnvironment(VQX3AlertHandler::sharedInstance()) {}
    std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)> fileChooser;
    std::function<CallAvailability()> availability;

    void chooseFile(QWidget* parent, const QString& conversationName, bool richContentAllowed,
                    std::function<void(const QString& path)> chosen) override {
        if (fileChooser) {
            fileChooser(parent, std::move(chosen));
        } else {
            VQX3ConversationViewEnvironment::chooseFile(parent, conversationName, richContentAllowed,
                                                        std::move(chosen));
        }
    }
    CallAvailability callAvailability(const std::shared_ptr<VQX3CallSessionManager>& sessions) override {
        return availability ? availability() : VQX3ConversationViewEnvironment::callAvailability(sessions);
    }
};
