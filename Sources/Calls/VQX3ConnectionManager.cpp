#include "VQX3ConnectionManager.h"
#include "VQX3ConnectionHosts.h"

#include "Sources/Calls/VQX3CallSessionManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserExternalAppInterfaceDelegate.h"
#include "Platform/VornuKexcore/User/KXUserRegistrationDelegate.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3UnifiedPortalJoinService.h"
#include "Sources/Calls/VQX3UserSignIn.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Devices/VQX3HIDManager.h"
#include "Sources/Core/VQX3ErrorPosting.h"
#include "Platform/VornuKexcore/User/KXRegistrationGroup.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"
#include "Platform/VornuKexcore/User/KXSignalingServerGroup.h"
#include "Platform/VornuKexcore/User/KXUserAdminEventDelegate.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ConnectionStateManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include <QMap>

#include <cmath>

namespace {

// The session owns the manager, so the session's error centre outlives it.
VQX3ErrorPosting& errorPostsOf(const std::weak_ptr<VQX3CallsSession>& session) {
    if (const auto held = session.lock()) {
        return held->errorPosts();
    }
    return droppedErrorPosts();
}

// The headset vendor's application: while it is registered with the SDK it drives
// the headset itself.
const QString HeadsetVendorAppId = QStringLiteral("Plantronics");

} // namespace

// Follows the SDK user's registration, the other applications registered with the
// SDK and the administrator's requests for the connection manager.
class VQX3ConnectionRegistrationObserver : public KXUserRegistrationDelegate,
                                           public KXUserExternalAppInterfaceDelegate,
                                           public KXUserAdminEventDelegate {
public:
    explicit VQX3ConnectionRegistrationObserver(std::weak_ptr<VQX3ConnectionRegistrationEvents> owner)
        : m_owner(std::move(owner)) {}
    void userDidStartRegistrationWithServer(const User&, const Server& server) override {
        VQX3Log::debug("[%@] Started registration with server: %@. { Called from: %@ }", ClassName(), describe(server),
                       ClassName());
    }
    void userDidRegisterWithServer(const User&, const Server& server) override {
        VQX3Log::debug("[%@] Registered with server: %@. { Called from: %@ }", ClassName(), describe(server),
                       ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.didRegisterWithServer(); });
    }
    void userDidFailToRegisterWithServer(const User&, const Server& server, const Error& error) override {
        VQX3Log::error("[%@] Failed to register with server: %@ failed with error: %@. { Called from: %@ }",
                       ClassName(), describe(server), error.localizedDescription(), ClassName());
        withOwner([&](VQX3ConnectionRegistrationEvents& owner) {
            owner.didFailToRegisterWithServer(describe(server), error);
        });
    }
    void userDidRegisterWithAllServers(const User&) override {
        VQX3Log::debug("[%@] Registered with all servers.. { Called from: %@ }", ClassName(), ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.didRegisterWithAllServers(); });
    }
    void userDidFailToRegisterWithAllServers(const User&, bool willRetry) override {
        withOwner([&](VQX3ConnectionRegistrationEvents& owner) {
            // Each server's whole error, in the servers' order.
            QVariantMap errors;
            const auto serverErrors = owner.serverConnectionErrors();
            for (auto it = serverErrors.cbegin(); it != serverErrors.cend(); ++it) {
                errors.insert(it.key(), it.value().description());
            }
            VQX3Log::debug("[%@] Failed to register with all servers. Will retry '%hhd'. Current server errors are "
                           "'%@'.. { Called from: %@ }",
                           ClassName(), willRetry, errors, ClassName());
            owner.didFailToRegisterWithAllServers(willRetry);
        });
    }
    void userDidStartUnregistrationWithServer(const User&, const Server& server) override {
        VQX3Log::debug("[%@] Started unregistration with server: %@. { Called from: %@ }", ClassName(),
                       describe(server), ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.didStartUnregistration(); });
    }
    void userDidUnregisterWithServer(const User&, const Server& server) override {
        VQX3Log::debug("[%@] Unregistered with server: %@. { Called from: %@ }", ClassName(), describe(server),
                       ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.didUnregisterWithServer(); });
    }
    void userDidFailToUnregisterWithServer(const User&, const Server& server, const Error& error) override {
        VQX3Log::error("[%@] Failed to unregister with server: %@ failed with error: %@. { Called from: %@ }",
                       ClassName(), describe(server), error.localizedDescription(), ClassName());
    }
    void userDidCompleteUnregistrationWithAllServers(const User&) override {
        VQX3Log::debug("[%@] Unregistered with all servers.. { Called from: %@ }", ClassName(), ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.didCompleteUnregistrationWithAllServers(); });
    }
    void userDidReceiveRegistrationResponsePayload(const User&, const QByteArray&, const Server&) override {
        VQX3Log::debug("[%@] Received registartion response payload.. { Called from: %@ }", ClassName(), ClassName());
    }

    void userDidRegisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString& appId) override {
        VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName(),
                       QStringLiteral("user:didRegisterExternalAppWithId:"), ClassName());
        VQX3Log::debug("[%@] User did register with external app ID: %@. { Called from: %@ }", ClassName(), appId,
                       ClassName());
        if (appId == HeadsetVendorAppId) {
            VQX3ConnectionHosts::headsetVendorApp().headsetVendorAppDidChangeRegistration(true);
        }
    }
    void userDidUnregisterExternalAppWithId(const std::shared_ptr<KXUser>&, const QString& appId) override {
        VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName(),
                       QStringLiteral("user:didUnregisterExternalAppWithId:"), ClassName());
        VQX3Log::debug("[%@] User did unregister with external app ID: %@. { Called from: %@ }", ClassName(), appId,
                       ClassName());
        if (appId == HeadsetVendorAppId) {
            VQX3ConnectionHosts::headsetVendorApp().headsetVendorAppDidChangeRegistration(false);
        }
    }

    void userDidReceiveRebootRequest(const std::shared_ptr<KXUser>&) override {
        VQX3Log::debug("[%@] Received reboot request - treatment is to re-fetch data and restart.. { Called from: %@ }",
                       ClassName(), ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.forceUpdateAndRestart(); });
    }
    void userDidReceiveConfigurationReloadRequest(const std::shared_ptr<KXUser>&, const QString&) override {
        VQX3Log::debug("[%@] Received configuration reload request - treatment is to re-fetch data and restart.. { "
                       "Called from: %@ }",
                       ClassName(), ClassName());
        withOwner([](VQX3ConnectionRegistrationEvents& owner) { owner.forceUpdateAndRestart(); });
    }
    void userDidReceiveSignalingServerGroup(const std::shared_ptr<KXUser>&,
                                            const std::shared_ptr<KXSignalingServerGroup>& group) override {
        VQX3Log::debug("[%@] Received signaling server group. { Called from: %@ }", ClassName(), ClassName());
        withOwner([&](VQX3ConnectionRegistrationEvents& owner) {
            if (!owner.isMirrowelEnabled()) {
                VQX3Log::debug(
                    "[%@] Mirrowel is not enabled. Ignore didReceiveSignalingServerGroup. { Called from: %@ }",
                    ClassName(), ClassName());
                return;
            }
            owner.processSignalingServerGroupInfoReceived(group);
        });
    }

private:
    static const QString& ClassName() { return VQX3ConnectionManager::ClassName; }
    static QString describe(const Server& server) { return server ? server->description() : QString(); }
    template <typename F>
    void withOwner(F&& body) {
        if (auto owner = m_owner.lock()) {
            body(*owner);
        }
    }
    std::weak_ptr<VQX3ConnectionRegistrationEvents> m_owner;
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

std::shared_ptr<const VQX3CallEngineSettings> VQX3ConnectionManager::callEngineSettings() const {
    return VQX3CallEngineSettings::ofSession(m_session);
}

bool VQX3ConnectionManager::isMirrowelEnabled() const { return callEngineSettings()->isMirrowelEnabled(); }

VQX3ConnectionManager::VQX3ConnectionManager(std::weak_ptr<VQX3CallsSession> session)
    : m_session(std::move(session)), m_errors(errorPostsOf(m_session)),
      m_connectionState(std::make_shared<VQX3ConnectionStateManager>(m_errors)),
      m_networkObserver(std::make_shared<VQX3ConnectionNetworkObserver>(*this)),
      m_networkMonitor(std::make_unique<VQX3NetworkMonitor>(m_networkObserver)) {}

VQX3ConnectionManager::~VQX3ConnectionManager() {
    // The monitor stops as it goes.
    m_networkMonitor.reset();
    m_networkObserver.reset();
    // Then a sign-in still going ends: the user's delegates, the messaging and presence
    // managers (whose SDK objects must go while the user's SDK is still there), and the
    // user. The contacts and calendar steps are left out: they reach into the container
    // that is going away with this manager (the contact list just goes, letting its
    // service go as it does).
    if (const auto signIn = std::exchange(m_signIn, nullptr)) {
        signIn->end();
    }
    m_serverConnectionErrors.clear();
}

void VQX3ConnectionManager::networkDidBecomeAvailable() {
    m_errors.removeNotification(NetworkUnavailableErrorType);
    NotificationCenter::defaultCenter().post(VQX3NetworkDidBecomeAvailableNotification);
}

void VQX3ConnectionManager::networkDidBecomeUnavailable() {
    m_errors.addNotification(NetworkUnavailableErrorType);
    NotificationCenter::defaultCenter().post(VQX3NetworkDidBecomeUnavailableNotification);
}

void VQX3ConnectionManager::networkDidChangeAddress() {
    NotificationCenter::defaultCenter().post(VQX3NetworkDidChangeAddressNotification);
}

bool VQX3ConnectionManager::configureConnectionForUser(const std::shared_ptr<KXUser>& user, const QString& username,
                                                       const std::shared_ptr<VQXLUserData>& userData) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("configureConnectionForUser:username:userData:"));
    if (isConnectionConfigured()) {
        // A second sign-in over a live one is a programming error: keep the wiring that
        // exists and tell the caller.
        VQX3Log::error("[%@] %@: Server connection already configured. { Called from: %@ }", ClassName,
                       QStringLiteral("VQX3ConnectionManagerException"), ClassName);
        return false;
    }
    if (!user) {
        return false;
    }
    if (username.isNull()) {
        VQX3Log::debug("[%@] Configuring with empty username. It won't be availble!. { Called from: %@ }", ClassName,
                       ClassName);
    }
    // A sign-in that was never cleared (its logout did not complete) is signed out
    // before the next begins.
    clearConfiguration();
    // The name and the user are in place before the user's first report can arrive.
    const auto observer = std::make_shared<VQX3ConnectionRegistrationObserver>(weak_from_this());
    m_username = username;
    m_signIn = std::make_shared<VQX3UserSignIn>(user, observer);
    user->setRegistrationDelegate(observer);
    user->setExternalAppInterfaceDelegate(observer);
    user->setUserAdminDelegate(observer);
    m_userData = userData;
    m_contactsManager =
        VQX3ConnectionHosts::contacts().contactsManagerForService(m_contactsManager, user->contactService());
    m_callFeatureManager = VQX3ConnectionHosts::callFeatures().callFeatureManagerForService(m_callFeatureManager,
                                                                                            user->callFeatureService());
    if (m_sharedControlManager) {
        m_sharedControlManager->setSharedControlService(user->sharedControlService());
    } else {
        m_sharedControlManager =
            VQX3SharedControlManager::create(user->sharedControlService(), configFactory(), m_errors);
    }
    if (m_otherPhoneManager) {
        m_otherPhoneManager->setOtherPhoneService(user->otherPhoneService());
    } else {
        m_otherPhoneManager = VQX3OtherPhoneManager::create(user->otherPhoneService(), configFactory(), m_session);
    }
    if (m_hidManager) {
        m_hidManager->setHIDService(user->hidService());
    } else {
        m_hidManager = VQX3HIDManager::create(user->hidService(), [weak = m_session] {
            const auto session = weak.lock();
            return session ? session->devices() : nullptr;
        });
    }
    m_presenceManager = VQX3ConnectionHosts::presence().presenceManagerForUser(user);
    m_signIn->setPresenceManager(m_presenceManager);
    m_voiceMailManager = VQX3VoiceMailManager::create(user->voiceMessagingService(), m_session);
    m_callLogsManager =
        VQX3ConnectionHosts::callLog().callLogsManagerForService(m_callLogsManager, user->callLogService());
    m_unifiedPortalManager = VQX3ConnectionHosts::portal().unifiedPortalManagerForService(m_unifiedPortalManager,
                                                                                          user->unifiedPortalService());
    m_signIn->setMessagingManager(VQX3ConnectionHosts::messaging().messagingManagerForUser(nullptr, user));
    // The call session manager takes the user's call service.
    if (auto calls = callSessionManager()) {
        calls->setUser(user);
    }
    VQX3ConnectionHosts::contacts().clearContactList(m_contactsManager);
    m_meetingsManager = VQX3ConnectionHosts::calendar().startMeetingsManager(m_meetingsManager);
    if (const QString portal = m_unifiedPortalManager ? m_unifiedPortalManager->configuredPortalURLString() : QString();
        !portal.isEmpty()) {
        VQX3AccountDefaults::setLastUsedVerdakURLString(portal);
    }
    VQX3AccountDefaults::setLastUsedVerdakUserName(VQX3ConnectionHosts::contacts().userDisplayName(m_contactsManager));
    auto factory = configFactory();
    if (auto config = factory ? factory->currentConfig() : nullptr; config && config->application().firstLogIn()) {
        auto& application = VQX3ConnectionHosts::application();
        const bool autoStart = config->application().applicationAutoStart();
        if (application.launchOnLogin() != autoStart) {
            VQX3Log::debug("[%@] First login attempt, launch on login will be changed to '%hhd'", ClassName, autoStart);
            application.setLaunchOnLogin(autoStart);
        }
        config->application().setFirstLogIn(false);
        config->save();
    }
    return true;
}

std::shared_ptr<KXUser> VQX3ConnectionManager::user() const { return m_signIn ? m_signIn->user() : nullptr; }

std::shared_ptr<VQX3QIBMessagingManager> VQX3ConnectionManager::messagingManager() const {
    return m_signIn ? m_signIn->messagingManager() : nullptr;
}

std::shared_ptr<VQX3CallSessionManager> VQX3ConnectionManager::callSessionManager() const {
    const auto session = m_session.lock();
    return session ? session->callSessionManager() : nullptr;
}

std::shared_ptr<VQXLClient> VQX3ConnectionManager::client() const {
    const auto session = m_session.lock();
    return session ? session->client() : nullptr;
}

std::shared_ptr<VQX3ConfigFactory> VQX3ConnectionManager::configFactory() const {
    const auto session = m_session.lock();
    return session ? session->configFactory() : nullptr;
}

bool VQX3ConnectionManager::isConnectionConfigured() const {
    const auto user = this->user();
    return user && user->callFeatureService() && user->contactService();
}

bool VQX3ConnectionManager::sipIsAvailable() const {
    return connectionState() == VQX3ConnectionState::Connected &&
           callEngineSettings()->configurationValue(QStringLiteral("sipConfiguration.sipEnabled")).toBool();
}

VQX3ConnectionState VQX3ConnectionManager::connectionState() const { return m_connectionState->state(); }

bool VQX3ConnectionManager::sipEnabled() const {
    if (auto client = this->client()) {
        return client->userSIPEnabled();
    }
    // Without the client library the SDK user is driven directly (tests, the demo run):
    // a provisioned value given in its place decides, and SIP is on otherwise.
    const QVariant value = callEngineSettings()->configurationValue(QStringLiteral("userSIPEnabled"));
    return !value.isValid() || value.toBool();
}

void VQX3ConnectionManager::connectToServer(bool reportTimeSinceLastRegistration,
                                            std::function<void(bool)> completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("connectToServer:completion:"), ClassName);
    m_completion = std::move(completion);
    if (isConnectionConfigured()) {
        m_connectionState->connecting();
    }
    m_serverConnectionErrors.clear();
    NotificationCenter::defaultCenter().post(VQX3LoginStateDidChangeNotification);
    m_shouldReportTimeSinceLastRegistration = reportTimeSinceLastRegistration;
    if (const auto user = this->user()) {
        user->start();
    }
}

void VQX3ConnectionManager::disconnect() {
    if (const auto user = this->user()) {
        user->stop();
    }
}

void VQX3ConnectionManager::didRegisterWithServer() {
    m_serverConnectionErrors.clear();
    if (!sipEnabled() || connectionState() == VQX3ConnectionState::Connected) {
        return;
    }
    m_registrationDate = QDateTime::currentDateTimeUtc();
    if (m_shouldReportTimeSinceLastRegistration) {
        const QDateTime last = VQX3AccountDefaults::lastRegistrationDate();
        if (last.isValid()) {
            VQX3Analytics::reportTimeSinceLastRegistration(std::abs(last.secsTo(m_registrationDate)));
        }
        VQX3AccountDefaults::setLastRegistrationDate(m_registrationDate);
        m_shouldReportTimeSinceLastRegistration = false;
    }
    m_connectionState->connected();
    updateCrashReporter(true);
    VQX3ConfigurationStateManager::sharedInstance()->setState(VQX3ConfigurationState::Checked);
    NotificationCenter::defaultCenter().post(VQX3ConnectedToServer);
    VQX3ConnectionHosts::application().clearLastLogoutError();
    auto factory = configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    if (const QString destination = config ? config->calls().lastOtherPhoneDestination() : QString();
        !destination.isEmpty() && m_otherPhoneManager) {
        m_otherPhoneManager->setShouldShowReminder(true);
        m_otherPhoneManager->activateOtherPhoneModeWithNumber(destination);
    }
    if (const auto sharedControl = sharedControlManager()) {
        sharedControl->showSharedControlReminderNotification();
    }
}

void VQX3ConnectionManager::didFailToRegisterWithServer(const QString& server, const Error& error) {
    m_serverConnectionErrors.insert(server, error);
}

void VQX3ConnectionManager::didRegisterWithAllServers() {
    if (m_completion) {
        m_completion(false);
    }
    m_serverConnectionErrors.clear();
    if (sipEnabled()) {
        NotificationCenter::defaultCenter().post(VQX3UserDidRegisterNotification);
    }
}

void VQX3ConnectionManager::didFailToRegisterWithAllServers(bool willRetry) {
    if (!sipEnabled()) {
        return;
    }
    QMap<qint64, Error> byCode;
    for (auto it = m_serverConnectionErrors.cbegin(); it != m_serverConnectionErrors.cend(); ++it) {
        byCode.insert(it.value().code(), it.value());
    }
    m_connectionState->disconnectedWithError(byCode.isEmpty() ? std::nullopt : std::optional<Error>(byCode.first()));
    bool fatal = false;
    if (!willRetry) {
        if (byCode.contains(ServerEndedErrorCode)) {
            VQX3Log::debug(
                "[%@] No non-fatal error received. Handling received server ended error.. { Called from: %@ }",
                ClassName, ClassName);
            NotificationCenter::defaultCenter().post(VQX3NotificationDisconnectedFromServerBecauseOfMDA);
            fatal = true;
        } else if (byCode.contains(MaxRegistrationsExceededErrorCode)) {
            VQX3Log::debug("[%@] No non-fatal error received. Handling received max registrations exceeded error.. { "
                           "Called from: %@ }",
                           ClassName, ClassName);
            NotificationCenter::defaultCenter().post(
                VQX3NotificationUnrecoverableServerConnectionFailure, QVariant(),
                {{VQXNotificationUserInfoErrorKey,
                  QVariant::fromValue(byCode.value(MaxRegistrationsExceededErrorCode))}});
            fatal = true;
        }
    }
    NotificationCenter::defaultCenter().post(VQX3UserDidFailToRegisterNotification);
    if (m_completion) {
        m_completion(fatal);
    }
}

void VQX3ConnectionManager::didStartUnregistration() {
    if (sipEnabled()) {
        m_connectionState->disconnecting();
    }
}

void VQX3ConnectionManager::didUnregisterWithServer() {
    if (!sipEnabled()) {
        return;
    }
    updateCrashReporter(false);
    m_connectionState->disconnected();
}

void VQX3ConnectionManager::didCompleteUnregistrationWithAllServers() {
    if (!sipEnabled()) {
        return;
    }
    if (const auto messaging = messagingManager()) {
        VQX3ConnectionHosts::messaging().messagingManagerDidUnregister(messaging);
    }
    NotificationCenter::defaultCenter().post(VQX3DisconnectedToServer);
    if (m_registrationDate.isValid()) {
        VQX3Analytics::reportRegistrationDuration(std::abs(m_registrationDate.secsTo(QDateTime::currentDateTimeUtc())));
        m_registrationDate = QDateTime();
    }
}

void VQX3ConnectionManager::forceUpdateAndRestart() {
    if (!callEngineSettings()->isMirrowelEnabled()) {
        VQX3Log::debug("[%@] Mirrowel is not enabled. Ignore forceUpdateAndRestart request.. { Called from: %@ }",
                       ClassName, ClassName);
        return;
    }
    VQX3Log::debug("[%@] forceUpdateAndRestart initiates automatic update. { Called from: %@ }", ClassName, ClassName);
    auto client = this->client();
    auto updates = client ? client->configurationUpdateManager() : nullptr;
    if (!updates) {
        return;
    }
    const QVariantMap arguments{{VQXLConfigurationUpdateInputArgumentStartTimeoutKey, QVariant::fromValue(60u)},
                                {VQXLConfigurationUpdateInputArgumentReloginDelay, 1},
                                {VQXLConfigurationUpdateInputArgumentRemoteReloadRestartKey, true}};
    std::weak_ptr<VQX3ConnectionManager> weak = weak_from_this();
    updates->startPeriodicUpdateWithAdditionalArguments(arguments, [weak](int) {
        if (weak.lock()) {
            VQX3Log::debug("[%@] forceUpdateAndRestart is completed.. { Called from: %@ }", ClassName, ClassName);
        }
    });
}

void VQX3ConnectionManager::processSignalingServerGroupInfoReceived(
    const std::shared_ptr<KXSignalingServerGroup>& group) {
    const auto groups = group ? group->registrationGroups() : QList<std::shared_ptr<KXRegistrationGroup>>();
    if (groups.size() != 2 || !groups.at(0) || !groups.at(1)) {
        VQX3Log::error(
            "[%@] Incorrect number (%lu) of registrationGroups received. Ignore didReceiveSignalingServerGroup "
            "event. { Called from: %@ }",
            ClassName, static_cast<qulonglong>(groups.size()), ClassName);
        return;
    }
    const auto primaries = groups.at(0)->servers();
    if (primaries.size() != 1 || !primaries.first()) {
        VQX3Log::error("[%@] Incorrect number (%lu) of primary servers received. Ignore didReceiveSignalingServerGroup "
                       "event. { Called from: %@ }",
                       ClassName, static_cast<qulonglong>(primaries.size()), ClassName);
        return;
    }
    const auto primary = primaries.first();
    const QVariantList controllers =
        callEngineSettings()->configurationValue(QStringLiteral("sipConfiguration.sipControllerList")).toList();
    if (controllers.isEmpty()) {
        VQX3Log::error(
            "[%@] No sip servers are in use. Ignore didReceiveSignalingServerGroup event. { Called from: %@ }",
            ClassName, ClassName);
        return;
    }
    const QString configuredHost = controllers.first().toMap().value(QStringLiteral("hostname")).toString();
    // Host names are case-insensitive.
    if (configuredHost.compare(primary->hostName(), Qt::CaseInsensitive) != 0) {
        VQX3Log::error("[%@] Current server (%@) is different than the received primary server (%@) . Ignore "
                       "didReceiveSignalingServerGroup event. { Called from: %@ }",
                       ClassName, configuredHost, primary->hostName(), ClassName);
        return;
    }
    const auto backups = groups.at(1)->servers();
    if (backups.size() != 1 || !backups.first()) {
        VQX3Log::error(
            "[%@] Incorrect number (%lu) of secondary servers received. Ignore didReceiveSignalingServerGroup "
            "event. { Called from: %@ }",
            ClassName, static_cast<qulonglong>(backups.size()), ClassName);
        return;
    }
    const auto backup = backups.first();
    if (backup->hostName().isEmpty()) {
        VQX3Log::error("[%@] Backup server has no host name defined. Ignore didReceiveSignalingServerGroup event. { "
                       "Called from: %@ }",
                       ClassName, ClassName);
        return;
    }
    if (primary->transportTypeToPortMap().isEmpty()) {
        VQX3Log::error("[%@] Primary server has no port and transport type defined. Ignore "
                       "didReceiveSignalingServerGroup event. { Called from: %@ }",
                       ClassName, ClassName);
        return;
    }
    if (backup->transportTypeToPortMap().isEmpty()) {
        VQX3Log::error("[%@] Backup server has no port and transport type defined. Ignore "
                       "didReceiveSignalingServerGroup event. { Called from: %@ }",
                       ClassName, ClassName);
        return;
    }
    const auto info = [](const KXSignalingServer& server) {
        const auto ports = server.transportTypeToPortMap();
        const int transport = ports.firstKey();
        return QStringLiteral("%1:%2:%3").arg(server.hostName()).arg(ports.value(transport)).arg(transport);
    };
    const QString primaryInfo = info(*primary);
    const QString backupInfo = info(*backup);
    VQXLUserDefaultsUtil::setPelqPrimaryServerInfo(primaryInfo);
    VQXLUserDefaultsUtil::setPelqSecondaryServerInfo(backupInfo);
    VQX3Log::debug("[%@] Pelq store primary server as %@ and secondary server as %@. { Called from: %@ }", ClassName,
                   primaryInfo, backupInfo, ClassName);
}

void VQX3ConnectionManager::clearConfiguration() {
    if (!m_signIn) {
        return;
    }
    // The user stops reporting to this manager, the contact list loses the user's
    // service, the messaging and then the presence manager let their SDK objects go
    // while the user is still there, and the calendar stops.
    m_signIn->clearDelegates();
    VQX3ConnectionHosts::contacts().removeContactService(m_contactsManager);
    m_signIn->cleanUpManagers();
    VQX3ConnectionHosts::calendar().stopMeetingsManager(m_meetingsManager);
    // The kept call history shows nothing of this user, neither while signed out nor to
    // the next user before that user's history has loaded.
    VQX3ConnectionHosts::callLog().signOutCallLogsManager(m_callLogsManager);
    // The call sessions let the user go with it, so that the signed-out SDK user itself
    // ends. The user goes with its sign-in: its managers and the user went on answering
    // the completions of the logout until now.
    if (auto calls = callSessionManager()) {
        calls->setUser(nullptr);
    }
    std::exchange(m_signIn, nullptr)->end();
    m_serverConnectionErrors.clear();
}

void VQX3ConnectionManager::updateCrashReporter(bool logged) {
    if (auto reporter = VQX3CrashReporter::instance()) {
        reporter->setUserLogged(logged);
    }
}

bool VQX3ConnectionManager::isSharedControlEnabled() const {
    // The manager outlives a sign-out; only a signed-in user has calls on a desk phone.
    return m_signIn && m_sharedControlManager && m_sharedControlManager->isSharedControlEnabled();
}
