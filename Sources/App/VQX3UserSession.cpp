#include "VQX3UserSession.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"

VQX3UserSession::VQX3UserSession(std::weak_ptr<VQX3Container> container) : m_container(std::move(container)) {}

template <class T>
std::shared_ptr<T> VQX3UserSession::component() const {
    const auto container = m_container.lock();
    return container ? container->component<T>() : nullptr;
}

std::shared_ptr<VQX3CallSessionManager> VQX3UserSession::callSessionManager() {
    return component<VQX3CallSessionManager>();
}

std::shared_ptr<VQX3ConnectionManager> VQX3UserSession::connectionManager() {
    return component<VQX3ConnectionManager>();
}

std::shared_ptr<VQX3Devices> VQX3UserSession::devices() { return component<VQX3Devices>(); }

std::shared_ptr<VQX3ContactsManager> VQX3UserSession::contactsManager() { return component<VQX3ContactsManager>(); }

std::shared_ptr<VQX3CloudManager> VQX3UserSession::cloudManager() { return component<VQX3CloudManager>(); }

std::shared_ptr<VQX3OAuthManager> VQX3UserSession::oAuthManager() { return component<VQX3OAuthManager>(); }

std::shared_ptr<VQXLClient> VQX3UserSession::client() { return component<VQXLClient>(); }

std::shared_ptr<VQX3WindowManager> VQX3UserSession::windowManager() { return component<VQX3WindowManager>(); }

std::shared_ptr<VQX3MainWindowController> VQX3UserSession::mainWindowController() {
    return component<VQX3MainWindowController>();
}

std::shared_ptr<VQX3ConfigFactory> VQX3UserSession::configFactory() { return component<VQX3ConfigFactory>(); }

std::shared_ptr<VQX3CallLogsManager> VQX3UserSession::callLogsManager() { return component<VQX3CallLogsManager>(); }

std::shared_ptr<VQX3EWSProvider> VQX3UserSession::meetingsManager() { return component<VQX3EWSProvider>(); }
