/*
 * Gives the signed-in user's managers, and the services around them, from one place. An owning
 * session makes the call session, connection, cloud and OAuth managers itself, once each through
 * owned(), and answers contacts, call history and meetings from the connection; a session that
 * does not own them asks the container for all of these. Other services come from the container or
 * from shared instances. The container is held weakly, and end() must be called to release what
 * the session made.
 */
#include "VQX3UserSession.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calendar/VQX3EWSOutlookAddOnProvider.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/SignIn/VQX3ProxyAuthenticationManager.h"
#include "Sources/UserNotifications/VQX3UserNotificationManager.h"

// The session has to live in a shared_ptr from the start, because its managers are made with
// shared_from_this() and weak_from_this().
std::shared_ptr<VQX3UserSession> VQX3UserSession::owningUserManagers(std::weak_ptr<VQX3Container> container) {
    return std::shared_ptr<VQX3UserSession>(new VQX3UserSession(std::move(container), true));
}

VQX3UserSession::VQX3UserSession(std::weak_ptr<VQX3Container> container)
    : VQX3UserSession(std::move(container), false) {}

VQX3UserSession::VQX3UserSession(std::weak_ptr<VQX3Container> container, bool ownsUserManagers)
    : m_container(std::move(container)), m_ownsUserManagers(ownsUserManagers) {}

VQX3UserSession::~VQX3UserSession() = default;

void VQX3UserSession::end() {
    // Set before the managers go, so that one of them asking the session during its own
    // destruction gets null and not a newly made manager. A slot not yet emptied still answers
    // through owned(). A second end() finds the slots empty and does no harm.
    m_ended = true;
    // The call menus hold the session weakly and ask it for the managers below.
    m_callMenuManager.reset();
    // The cloud and OAuth sign-ins hold the session they were made with: letting them go
    // first ends that loop before the rest goes.
    m_oAuthManager.reset();
    m_cloudManager.reset();
    // The mailbox service holds the mail add-in weakly.
    m_outlookAddOnProvider.reset();
    // reset() drops the session's share; a manager that someone else still holds lives on until
    // they release it.
    m_connectionManager.reset();
    m_callSessionManager.reset();
}

template <class T>
std::shared_ptr<T> VQX3UserSession::component() const {
    const auto container = m_container.lock();
    return container ? container->component<T>() : nullptr;
}

// Take connectionManager() asked first on a container that is not loaded: the outer call goes to
// the container, whose definition calls connectionManager() again, and that nested call makes the
// manager and fills the slot. The outer call returns the same object without writing the slot.
template <class T, class Make>
std::shared_ptr<T> VQX3UserSession::owned(std::shared_ptr<T>& slot, Make make) {
    if (slot) {
        return slot;
    }
    const auto container = m_container.lock();
    if (!container || m_ended) {
        return nullptr;
    }
    // Before the graph's first fetch, the ask goes through the graph: that fetch makes
    // the graph's singletons first, as every start has, and its definition of T comes
    // back here for the session's own.
    if (!m_ownsUserManagers || !container->isLoaded()) {
        return container->component<T>();
    }
    // The slot is filled after make() returns, so a manager must not ask the session for itself
    // while it is being made: it would find the slot empty and start a second one.
    slot = make();
    return slot;
}

std::shared_ptr<VQX3CallMenuManager> VQX3UserSession::callMenuManager() {
    // Made by the session itself whether or not it owns the user's managers, and without asking
    // the container.
    if (!m_callMenuManager && !m_ended) {
        m_callMenuManager = VQX3CallMenuManager::make(weak_from_this());
    }
    return m_callMenuManager;
}

std::shared_ptr<VQX3OutlookAddOnProvider> VQX3UserSession::outlookAddOnProvider() {
    if (!m_outlookAddOnProvider && !m_ended) {
        m_outlookAddOnProvider = VQX3OutlookAddOnProvider::make(client());
        // The mailbox is the calendar provider's service while a user is signed in: the
        // provider outlives a sign-out, its stopped service is nobody's.
        m_outlookAddOnProvider->setEWSServiceSource([weak = weak_from_this()]() -> std::shared_ptr<VQX3EWSService> {
            // Worked out at each ask, not once. After the session is gone or ended, or while the
            // connection has no user, the answer is null; with a user signed in it is the service
            // of the current meetings manager. m_ended is tested here because the connection's
            // slot can still be full while end() is running.
            const auto session = weak.lock();
            const auto connection = session && !session->m_ended ? session->connectionManager() : nullptr;
            const auto meetings = connection && connection->user() ? session->meetingsManager() : nullptr;
            return meetings ? meetings->ewsService() : nullptr;
        });
    }
    return m_outlookAddOnProvider;
}

std::shared_ptr<VQX3CallSessionManager> VQX3UserSession::callSessionManager() {
    return owned(m_callSessionManager, [this] {
        // Subscribing is part of the making, so it happens once for each manager made and before a
        // caller receives it.
        auto manager = std::make_shared<VQX3CallSessionManager>(weak_from_this(), sounds());
        manager->subscribeToNotifications();
        return manager;
    });
}

std::shared_ptr<VQX3ConnectionManager> VQX3UserSession::connectionManager() {
    return owned(m_connectionManager, [this] { return std::make_shared<VQX3ConnectionManager>(weak_from_this()); });
}

std::shared_ptr<VQX3ContactsManager> VQX3UserSession::contactsManager() {
    // The connection's contact list (none before the first sign-in).
    if (!m_ownsUserManagers) {
        return component<VQX3ContactsManager>();
    }
    // Nothing is stored here, so the answer follows the connection's current contact list. The
    // m_ended test makes this null as soon as end() begins, even while the connection manager is
    // still in its slot. An owning session may make the connection manager just to answer this.
    const auto connection = m_ended ? nullptr : connectionManager();
    return connection ? connection->contactsManager() : nullptr;
}

std::shared_ptr<VQX3CallLogsManager> VQX3UserSession::callLogsManager() {
    // The connection's call history (none before the first sign-in).
    if (!m_ownsUserManagers) {
        return component<VQX3CallLogsManager>();
    }
    const auto connection = m_ended ? nullptr : connectionManager();
    return connection ? connection->callLogsManager() : nullptr;
}

std::shared_ptr<VQX3EWSProvider> VQX3UserSession::meetingsManager() {
    // The connection's calendar provider (none before the first sign-in).
    if (!m_ownsUserManagers) {
        return component<VQX3EWSProvider>();
    }
    const auto connection = m_ended ? nullptr : connectionManager();
    return connection ? connection->meetingsManager() : nullptr;
}

std::shared_ptr<VQX3CloudManager> VQX3UserSession::cloudManager() {
    // The manager gets a strong pointer to the session, which holds the manager in turn. Until
    // end() empties the slot, the two keep each other alive; the OAuth manager below is made the
    // same way.
    return owned(m_cloudManager, [this] { return std::make_shared<VQX3CloudManager>(shared_from_this()); });
}

std::shared_ptr<VQX3OAuthManager> VQX3UserSession::oAuthManager() {
    return owned(m_oAuthManager, [this] { return std::make_shared<VQX3OAuthManager>(shared_from_this()); });
}

std::shared_ptr<VQX3Devices> VQX3UserSession::devices() { return component<VQX3Devices>(); }

// Null when the container is gone, so callers have to test it.
std::shared_ptr<VQXLClient> VQX3UserSession::client() { return component<VQXLClient>(); }

std::shared_ptr<VQX3WindowManager> VQX3UserSession::windowManager() { return component<VQX3WindowManager>(); }

std::shared_ptr<VQX3MainWindowController> VQX3UserSession::mainWindowController() {
    return component<VQX3MainWindowController>();
}

std::shared_ptr<VQX3ConfigFactory> VQX3UserSession::configFactory() { return component<VQX3ConfigFactory>(); }

std::shared_ptr<VQX3ProxyAuthenticationManager> VQX3UserSession::proxyAuthenticationManager() {
    return component<VQX3ProxyAuthenticationManager>();
}

// This and the error center, sounds, protocol handler and updates manager are shared instances
// that do not come from the container, so they can be reached after it is gone.
VQX3AlertHandler& VQX3UserSession::alertHandler() { return VQX3AlertHandler::sharedInstance(); }

VQX3ErrorCenter& VQX3UserSession::errorCenter() { return VQX3ErrorCenter::sharedInstance(); }

VQX3AudioHelper& VQX3UserSession::sounds() { return VQX3AudioHelper::sharedInstance(); }

std::shared_ptr<VQX3ProtocolHandler> VQX3UserSession::protocolHandler() {
    return VQX3ProtocolHandler::sharedInstance();
}

std::shared_ptr<VQX3UpdatesManager> VQX3UserSession::updatesManager() { return VQX3UpdatesManager::sharedInstance(); }

VQX3ErrorPosting& VQX3UserSession::errorPosts() { return errorCenter(); }

// Each link may be missing, for example before the first sign-in when there are no contacts; the
// result is then an empty string, the same as for a user whose name is empty.
QString VQX3UserSession::userDisplayName() {
    const auto contacts = contactsManager();
    const auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
    const auto details = provider ? provider->userDetails() : nullptr;
    return details ? details->displayName() : QString();
}

std::shared_ptr<VQX3MessagingAddressValidation> VQX3UserSession::messagingAddressValidation() {
    const auto manager = messagingManager();
    return manager ? manager->addressValidation() : nullptr;
}

std::shared_ptr<VQX3CollaborationManager> VQX3UserSession::collaborationManager() {
    return component<VQX3CollaborationManager>();
}

std::shared_ptr<VQX3UserNotificationManager> VQX3UserSession::userNotificationManager() {
    return component<VQX3UserNotificationManager>();
}
