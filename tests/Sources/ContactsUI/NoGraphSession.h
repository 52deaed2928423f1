#pragma once

#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <memory>

// A session without an object graph: the screens reach the test's messaging manager
// (none unless given) through it, and the user has no call history and no contacts.
struct NoGraphSession final : VQX3CallHistorySession {
    std::shared_ptr<VQX3QIBMessagingManager> messaging;
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() override { return messaging; }
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() override { return nullptr; }
    std::shared_ptr<VQX3ConnectionManager> connectionManager() override { return nullptr; }
    std::shared_ptr<VQX3Devices> devices() override { return nullptr; }
    std::shared_ptr<VQX3ContactsManager> contactsManager() override { return nullptr; }
    std::shared_ptr<VQX3CloudManager> cloudManager() override { return nullptr; }
    std::shared_ptr<VQX3OAuthManager> oAuthManager() override { return nullptr; }
    std::shared_ptr<VQXLClient> client() override { return nullptr; }
    std::shared_ptr<VQX3WindowManager> windowManager() override { return nullptr; }
    std::shared_ptr<VQX3MainWindowController> mainWindowController() override { return nullptr; }
    std::shared_ptr<VQX3ConfigFactory> configFactory() override { return nullptr; }
    std::shared_ptr<VQX3ProxyAuthenticationManager> proxyAuthenticationManager() override { return nullptr; }
    std::shared_ptr<VQX3CallLogsManager> callLogsManager() override { return nullptr; }
    std::shared_ptr<VQX3EWSProvider> meetingsManager() override { return nullptr; }
    std::shared_ptr<VQX3OutlookAddOnProvider> outlookAddOnProvider() override { return nullptr; }
    VQX3AlertHandler& alertHandler() override { return VQX3AlertHandler::sharedInstance(); }
    VQX3ErrorCenter& errorCenter() override { return VQX3ErrorCenter::sharedInstance(); }
    VQX3AudioHelper& sounds() override { return VQX3AudioHelper::sharedInstance(); }
    std::shared_ptr<VQX3ProtocolHandler> protocolHandler() override { return VQX3ProtocolHandler::sharedInstance(); }
    std::shared_ptr<VQX3UpdatesManager> updatesManager() override { return VQX3UpdatesManager::sharedInstance(); }
};
