/*
 * Tells the container how to obtain its long-lived managers, tied together by one user session
 * that is made on demand. Seven definitions hand out what the session answers; the other five
 * build an object here around the session, which later fetches that object back through the
 * container. The session is asked for inside the factories, not while the definitions are listed.
 * When the container ends, the session is ended with it and lets go of the managers it owns.
 */
#include "VQX3ManagerAssembly.h"
#include "VQX3ClientLibraryAssembly.h"
#include "VQX3UserSession.h"
#include "VQX3UtilsAssembly.h"

#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/SignIn/VQX3ProxyAuthenticationManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/UserNotifications/VQX3UserNotificationManager.h"

QList<VQX3Definition> VQX3ManagerAssembly::definitions() const {
    return {callSessionManager(),      connectionManager(), contactsManager(), callLogsManager(),
            userNotificationManager(), windowManager(),     devices(),         collaborationManager(),
            meetingsManager(),         cloudManager(),      oAuthManager(),    proxyAuthenticationManager()};
}

// The factory and the session call each other. Asked before the container is loaded, the session
// turns to the container, whose resolution lands here and asks the session again; by then the
// session makes the manager itself. The factory captures this, so it must not run after the
// assembly is gone.
VQX3Definition VQX3ManagerAssembly::callSessionManager() const {
    return VQX3Definition::withClass<VQX3CallSessionManager>(
        QStringLiteral("callSessionManager"), VQX3Scope::LazySingleton,
        [this](VQX3Resolution&) { return userSession()->callSessionManager(); });
}

VQX3Definition VQX3ManagerAssembly::connectionManager() const {
    return VQX3Definition::withClass<VQX3ConnectionManager>(
        QStringLiteral("connectionManager"), VQX3Scope::LazySingleton,
        [this](VQX3Resolution&) { return userSession()->connectionManager(); });
}

// The contacts, call logs and meetings definitions are answered through the session's connection
// manager, so they can give null, and asking for one can make the connection manager first.
VQX3Definition VQX3ManagerAssembly::contactsManager() const {
    return VQX3Definition::withClass<VQX3ContactsManager>(
        QStringLiteral("contactsManager"), VQX3Scope::WeakSingleton,
        [this](VQX3Resolution&) { return userSession()->contactsManager(); });
}

VQX3Definition VQX3ManagerAssembly::callLogsManager() const {
    return VQX3Definition::withClass<VQX3CallLogsManager>(
        QStringLiteral("callLogsManager"), VQX3Scope::WeakSingleton,
        [this](VQX3Resolution&) { return userSession()->callLogsManager(); });
}

VQX3Definition VQX3ManagerAssembly::userNotificationManager() const {
    return VQX3Definition::withClass<VQX3UserNotificationManager>(
        QStringLiteral("userNotificationManager"), VQX3Scope::Singleton,
        [this](VQX3Resolution&) { return std::make_shared<VQX3UserNotificationManager>(userSession()); });
}

// Built here rather than taken from userSession()->windowManager(): that accessor fetches from the
// container and would come straight back to this definition. The same goes for the notification,
// devices, collaboration and proxy definitions.
VQX3Definition VQX3ManagerAssembly::windowManager() const {
    return VQX3Definition::withClass<VQX3WindowManager>(
        QStringLiteral("windowManager"), VQX3Scope::Singleton,
        [this](VQX3Resolution&) { return std::make_shared<VQX3WindowManager>(userSession()); });
}

VQX3Definition VQX3ManagerAssembly::devices() const {
    // The devices attach to the media services of the session's client, asked at the
    // attach (the graph's load makes the client there when nothing made it before).
    return VQX3Definition::withClass<VQX3Devices>(
        QStringLiteral("devices"), VQX3Scope::Singleton,
        [this](VQX3Resolution&) {
            // The closure outlives this call inside the devices, so it holds the session weakly
            // and does not extend its life.
            return std::make_shared<VQX3Devices>([session = std::weak_ptr<VQX3UserSession>(userSession())] {
                const auto user = session.lock();
                return user ? user->client() : nullptr;
            });
        },
        [](VQX3Devices& devices) { devices.setupMediaInterfaces(); });
}

VQX3Definition VQX3ManagerAssembly::collaborationManager() const {
    return VQX3Definition::withClass<VQX3CollaborationManager>(
        QStringLiteral("collaborationManager"), VQX3Scope::Singleton, [this](VQX3Resolution&) {
            return std::make_shared<VQX3CollaborationManager>(userSession(), userSession()->alertHandler());
        });
}

VQX3Definition VQX3ManagerAssembly::meetingsManager() const {
    return VQX3Definition::withClass<VQX3EWSProvider>(
        QStringLiteral("meetingsManager"), VQX3Scope::WeakSingleton,
        [this](VQX3Resolution&) { return userSession()->meetingsManager(); });
}

VQX3Definition VQX3ManagerAssembly::cloudManager() const {
    return VQX3Definition::withClass<VQX3CloudManager>(
        QStringLiteral("cloudManager"), VQX3Scope::LazySingleton,
        [this](VQX3Resolution&) { return userSession()->cloudManager(); });
}

VQX3Definition VQX3ManagerAssembly::oAuthManager() const {
    return VQX3Definition::withClass<VQX3OAuthManager>(
        QStringLiteral("oAuthManager"), VQX3Scope::LazySingleton,
        [this](VQX3Resolution&) { return userSession()->oAuthManager(); });
}

VQX3Definition VQX3ManagerAssembly::proxyAuthenticationManager() const {
    return VQX3Definition::withClass<VQX3ProxyAuthenticationManager>(
        QStringLiteral("proxyAuthenticationManager"), VQX3Scope::LazySingleton,
        [this](VQX3Resolution&) { return std::make_shared<VQX3ProxyAuthenticationManager>(userSession()); });
}

std::shared_ptr<VQX3ClientLibraryAssembly> VQX3ManagerAssembly::clientLibraryAssembly() const {
    return assembly<VQX3ClientLibraryAssembly>();
}

std::shared_ptr<VQX3UtilsAssembly> VQX3ManagerAssembly::utilsAssembly() const { return assembly<VQX3UtilsAssembly>(); }

// The member is mutable because the const definitions reach it through here. It is set once and
// not cleared by containerWillEnd(), so a late ask gets the ended session, which makes no new
// managers, instead of a fresh one.
std::shared_ptr<VQX3UserSession> VQX3ManagerAssembly::userSession() const {
    if (!m_userSession) {
        m_userSession = VQX3UserSession::owningUserManagers(container());
    }
    return m_userSession;
}

void VQX3ManagerAssembly::containerWillEnd() {
    // Looks at the member and not at userSession(), which would make a session just to end it. The
    // pointer also keeps the session alive while end() runs and the cloud and OAuth managers drop
    // their own hold on it.
    if (m_userSession) {
        m_userSession->end();
    }
}
