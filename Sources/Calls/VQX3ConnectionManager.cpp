#include "VQX3ConnectionManager.h"

#include "Sources/Calls/VQX3CallSessionManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserExternalAppInterfaceDelegate.h"
#include "Platform/VornuKexcore/User/KXUserRegistrationDelegate.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Notifications/VQX3ErrorCenter.h"

namespace {

// The headset vendor's application: while it is registered with the SDK it drives
// the headset itself.
const QString HeadsetVendorAppId = QStringLiteral("Plantronics");

} // namespace

// Follows the SDK user's registration and the other applications registered with
// the SDK for the connection manager.
class VQX3ConnectionRegistrationObserver : public KXUserRegistrationDelegate,
                                           public KXUserExternalAppInterfaceDelegate {
public:
    explicit VQX3ConnectionRegistrationObserver(std::weak_ptr<VQX3ConnectionManager> owner)
        : m_owner(std::move(owner)) {}
    void userDidRegisterWithAllServers(const User&) override { finish(true); }
    void userDidFailToRegisterWithAllServers(const User&, bool) override { finish(false); }
    void userDidRegisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString& appId) override {
        if (appId == HeadsetVendorAppId && VQX3ConnectionManager::headsetVendorAppHandler()) {
            VQX3ConnectionManager::headsetVendorAppHandler()(true);
        }
    }
    void userDidUnregisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString& appId) override {
        if (appId == HeadsetVendorAppId && VQX3ConnectionManager::headsetVendorAppHandler()) {
            VQX3ConnectionManager::headsetVendorAppHandler()(false);
        }
    }

private:
    void finish(bool connected) {
        auto owner = m_owner.lock();
        if (!owner) {
            return;
        }
        owner->setConnectionState(connected ? VQX3ConnectionState::Connected : VQX3ConnectionState::Disconnected);
        if (auto completion = std::exchange(owner->m_completion, nullptr)) {
            completion(connected);
        }
    }
    std::weak_ptr<VQX3ConnectionManager> m_owner;
};

// Hands the network monitor's reports to the connection manager that owns both.
class VQX3ConnectionNetworkObserver : public VQX3NetworkMonitorDelegate {
public:
    explicit VQX3ConnectionNetworkObserver(VQX3ConnectionManager& owner) : m_owner(owner) {}
    void networkDidBecomeAvailable() override { m_owner.networkDidBecomeAvailable(); }
    void networkDidBecomeUnavailable() override { m_owner.networkDidBecomeUnavailable(); }
    void networkDidChangeAddress() override { m_owner.networkDidChangeAddress(); }

private:
    VQX3ConnectionManager& m_owner;
};

VQX3ConnectionManager::VQX3ConnectionManager()
    : m_networkObserver(std::make_shared<VQX3ConnectionNetworkObserver>(*this)),
      m_networkMonitor(std::make_unique<VQX3NetworkMonitor>(m_networkObserver)) {}

VQX3ConnectionManager::~VQX3ConnectionManager() {
    m_networkMonitor.reset();
    m_networkObserver.reset();
}

void VQX3ConnectionManager::networkDidBecomeAvailable() {
    VQX3ErrorCenter::sharedInstance().removeNotification(NetworkUnavailableErrorType);
    NotificationCenter::defaultCenter().post(VQX3NetworkDidBecomeAvailableNotification);
}

void VQX3ConnectionManager::networkDidBecomeUnavailable() {
    VQX3ErrorCenter::sharedInstance().addNotification(NetworkUnavailableErrorType);
    NotificationCenter::defaultCenter().post(VQX3NetworkDidBecomeUnavailableNotification);
}

void VQX3ConnectionManager::networkDidChangeAddress() {
    NotificationCenter::defaultCenter().post(VQX3NetworkDidChangeAddressNotification);
}

bool VQX3ConnectionManager::configureConnectionForUser(const std::shared_ptr<KXUser>& user, const QString& username,
                                                       const std::shared_ptr<VQXLUserData>&) {
    if (!user) {
        VQX3Log::error("[%@] No SDK user to configure the connection for", ClassName);
        return false;
    }
    m_user = user;
    m_username = username;
    m_sharedControlManager = std::make_shared<VQX3SharedControlManager>();
    m_observer = std::make_shared<VQX3ConnectionRegistrationObserver>(weak_from_this());
    m_user->setRegistrationDelegate(m_observer);
    m_user->setExternalAppInterfaceDelegate(m_observer);
    // The call session manager takes the user's call service.
    if (auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>()) {
        calls->setUser(m_user);
    }
    return true;
}

void VQX3ConnectionManager::connectToServer(bool, std::function<void(bool)> completion) {
    m_completion = std::move(completion);
    if (!m_user) {
        return;
    }
    setConnectionState(VQX3ConnectionState::Connecting);
    NotificationCenter::defaultCenter().post(VQX3LoginStateDidChangeNotification);
    m_user->start();
}

void VQX3ConnectionManager::clearConfiguration() {
    if (m_user) {
        m_user->setRegistrationDelegate({});
        m_user->setExternalAppInterfaceDelegate({});
        m_user->stop();
    }
    m_user.reset();
    m_observer.reset();
    m_sharedControlManager.reset();
    setConnectionState(VQX3ConnectionState::Disconnected);
}

void VQX3ConnectionManager::setConnectionState(VQX3ConnectionState state) {
    if (state == m_state) {
        return;
    }
    const bool wasConnected = m_state == VQX3ConnectionState::Connected;
    const bool connected = state == VQX3ConnectionState::Connected;
    m_state = state;
    VQX3Log::info("[%@] Connection state changed to %d", ClassName, static_cast<int>(state));
    if (auto reporter = VQX3CrashReporter::instance(); reporter && (wasConnected || connected)) {
        reporter->setUserLogged(connected);
    }
    NotificationCenter::defaultCenter().post(VQX3ConnectionStateChangeNotification, static_cast<int>(state));
}

VQX3ConnectionManager::HeadsetVendorAppHandler& VQX3ConnectionManager::headsetVendorAppHandler() {
    static SharedSlot<HeadsetVendorAppHandler> slot;
    return *slot;
}

void VQX3ConnectionManager::setHeadsetVendorAppHandler(HeadsetVendorAppHandler handler) {
    headsetVendorAppHandler() = std::move(handler);
}

bool VQX3ConnectionManager::isSharedControlEnabledForCurrentUser() {
    auto manager = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto sharedControl = manager ? manager->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isSharedControlEnabled();
}
