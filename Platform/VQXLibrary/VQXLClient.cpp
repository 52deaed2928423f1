#include "VQXLClient.h"

#include "VQXLEwsCredentialProviderProxy.h"

#include "VQXLClientDelegate.h"
#include "VQXLClientIdentityManager.h"
#include "VQXLConfigurationManager.h"
#include "VQXLConfigurationProcessManager.h"
#include "VQXLConfigurationRetriever.h"
#include "VQXLConfigurationUpdateManager.h"
#include "VQXLCredentialCache.h"
#include "VQXLCredentialMediator.h"
#include "VQXLCredentialServiceNames.h"
#include "VQXLDeviceData.h"
#include "VQXLDirectoryConfiguration.h"
#include "VQXLErrorDomains.h"
#include "VQXLSignInFlow.h"
#include "VQXLUserAgentInfoGenerator.h"
#include "VQXLUserData.h"
#include "VQXLXSDConfigurationData.h"
#include "VQXLXSDSipController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/Calendar/SimulatedCalendarServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Portal/KXDownloadService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QStandardPaths>

namespace {

QString stateFolder(const QString& name) {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + name;
}

// The first SIP controller of the list, or "sip.<domain>" when there is none.
QString clientRegistrarAddress(const VQXLXSDConfigurationData& data, const QString& domain) {
    const QVariantList controllers =
        data.valueForKeyPath(QStringLiteral("sipConfiguration.sipControllerList")).toList();
    for (const QVariant& controller : controllers) {
        const QString host = controller.toMap().value(QStringLiteral("hostname")).toString();
        if (!host.isEmpty()) {
            return host;
        }
    }
    return QStringLiteral("sip.") + domain;
}

} // namespace

VQXLClient::VQXLClient(std::shared_ptr<VQXLDeviceData> deviceData)
    : m_deviceData(std::move(deviceData)), m_mediator(VQXLCredentialMediator::create()),
      m_configurationManager(std::make_shared<VQXLConfigurationManager>(m_mediator)),
      m_processManager(std::make_shared<VQXLConfigurationProcessManager>()),
      m_identityManager(std::make_shared<VQXLClientIdentityManager>()),
      m_flow(std::make_unique<VQXLSignInFlow>(*this)) {
    m_configurationManager->setUserAgentInfoGenerator(
        std::make_shared<VQXLUserAgentInfoGenerator>(m_deviceData ? m_deviceData->appVersion() : nullptr));
    m_updateManager = std::make_shared<VQXLConfigurationUpdateManager>(*this);
    std::weak_ptr<int> alive = m_alive;
    m_processManager->setRunner([this, alive](int method, const QVariantMap& arguments) {
        if (!alive.expired()) {
            startInteractiveReconfigurationWithConfigurationMethod(method, arguments);
        }
    });
    m_configurationManager->setChangeHandler([this, alive](int source) {
        if (alive.expired()) {
            return;
        }
        const auto data = m_configurationManager->configurationData();
        notifyDelegate(
            [data, source](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidChangeConfiguration(c, data, source); });
    });
}

VQXLClient::~VQXLClient() = default;

namespace {
// How the demo run answers the sign-in: for one user, or through the sign-in window.
struct VQXLClientDemoStart {
    bool interactive = false;
    QString email;
    bool embedded = false;
    bool seeded = false;
    // The user named at the start is asked for by that start only: the first client
    // to start takes the request.
    bool signInAsPending = false;
};
VQXLClientDemoStart& demoStart() {
    static SharedSlot<VQXLClientDemoStart> start;
    return *start;
}

void startEmbeddedDemo() {
    if (!demoStart().embedded) {
        return;
    }
    // The demo's data (which a first start writes) is read and seeded once, when the
    // client first starts: nothing before it reads the demo deployment, and the first
    // window does not wait for it.
    if (!std::exchange(demoStart().seeded, true)) {
        SimulatedDeployment::shared().registerDemoRun();
    }
    // The demo domain's calendar server, on the loopback interface with a certificate of
    // its own authority. Its certificates bring up the TLS library, which nothing needs
    // before the client starts: so it starts with the client, not before the first window.
    if (SimulatedCalendarServer* calendar = SimulatedDeployment::shared().calendarServer()) {
        if (SimulatedDomain* domain =
                SimulatedDeployment::shared().provisioning().domain(SimulatedProvisioning::DemoDomain)) {
            domain->settings.insert(QStringLiteral("ewsConfiguration.ewsServerAddress"),
                                    calendar->servicesURL().toString());
            domain->settings.insert(QStringLiteral("ewsConfiguration.ewsEnabled"), true);
        }
        QList<QSslCertificate> authorities = VQXLConfigurationRetriever::additionalCaCertificates();
        if (!authorities.contains(calendar->authority())) {
            authorities.append(calendar->authority());
            VQXLConfigurationRetriever::setAdditionalCaCertificates(authorities);
        }
    }
}
} // namespace

bool VQXLClient::useEmbeddedDemoDeployment(const QString& signInAs) {
    auto& provisioning = SimulatedDeployment::shared().provisioning();
    QString email;
    if (!signInAs.isEmpty()) {
        email = signInAs.contains(QLatin1Char('@')) ? signInAs
                                                    : signInAs + QLatin1Char('@') + SimulatedProvisioning::DemoDomain;
        if (!provisioning.user(email)) {
            return false;
        }
    }
    demoStart() = {signInAs.isEmpty(), email, true, false, !email.isEmpty()};
    return true;
}

QStringList VQXLClient::embeddedDemoAccounts() {
    auto& provisioning = SimulatedDeployment::shared().provisioning();
    QStringList lines;
    for (const QString& email : provisioning.userEmails()) {
        const SimulatedUser* user = provisioning.user(email);
        if (!user || !email.endsWith(QLatin1Char('@') + SimulatedProvisioning::DemoDomain)) {
            continue;
        }
        const auto credential = user->credentials.value(SimulatedProvisioning::AutoConfigService);
        lines.append(QStringLiteral("%1  %2").arg(email, credential.password));
    }
    return lines;
}

QString VQXLClient::embeddedDemoSettingsAddress() { return SimulatedDeployment::demoWebAddress(); }

QStringList VQXLClient::embeddedDemoNumbers() {
    const QString bob = QStringLiteral("Bob Brennan");
    QStringList lines;
    for (const auto& [number, what] : SimulatedTelephonyDemo::describedNumbers(bob)) {
        lines.append(QStringLiteral("%1  %2").arg(number, what));
    }
    lines.append(QStringLiteral("1002  Bob, 1003 Carol: while not signed in here, they answer elsewhere"));
    lines.append(QStringLiteral("A message to Bob that asks for a call (\"call me\") gets his call %1 s later.")
                     .arg(SimulatedTelephonyDemo::CallWhenAskedDelay));
    return lines;
}

QString VQXLClient::logDirectoryPath() { return stateFolder(QStringLiteral("Logs")); }

QString VQXLClient::crashDirectoryPath() { return stateFolder(QStringLiteral("Crashes")); }

QString VQXLClient::reportDirectoryPath() { return stateFolder(QStringLiteral("Reports")); }

VQXLClient::ApplicationMode VQXLClient::applicationMode() const { return m_configurationManager->applicationMode(); }

bool VQXLClient::userSIPEnabled() const {
    return m_configurationManager->configurationData()
        ->valueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"))
        .toBool();
}

QList<QSslCertificate> VQXLClient::certificates() const {
    return VQXLConfigurationRetriever::additionalCaCertificates();
}

void VQXLClient::notifyDelegate(std::function<void(VQXLClientDelegate&, VQXLClient&)> call) {
    std::weak_ptr<int> alive = m_alive;
    dispatchMain([this, alive, call] {
        if (alive.expired()) {
            return;
        }
        if (const auto delegate = m_delegate.lock()) {
            call(*delegate, *this);
        }
    });
}

void VQXLClient::startInitializationWithUserData(const std::shared_ptr<VQXLUserData>& userData) {
    if (m_state != VQXLClientState::Initial) {
        VQX3Log::warn("[%@] Cannot start initialization in state %d.", ClassName, static_cast<int>(m_state));
        return;
    }
    m_userData = userData;
    m_state = VQXLClientState::Configuring;
    startEmbeddedDemo();
    // Only the first initialisation of a client honours an earlier sign-out; a later one
    // is the user asking to sign in.
    const bool keepSignedOut = !std::exchange(m_initializedBefore, true) && isSignedOut();
    notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartInitialization(c); });
    std::weak_ptr<int> alive = m_alive;
    m_mediator->load([this, alive, keepSignedOut] {
        if (alive.expired()) {
            return;
        }
        const bool stored = m_configurationManager->hasStoredConfiguration();
        if (stored && !m_configurationManager->load()) {
            m_state = VQXLClientState::Initial;
            const Error error(VQXLClientConfigurationErrorDomain, VQXLClientConfigurationErrorInvalidConfiguration,
                              QStringLiteral("The stored configuration cannot be read."));
            notifyDelegate([error](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStopInitialization(c, error); });
            return;
        }
        if (stored && SimulatedDeployment::shared().isDemoRun()) {
            followDemoCalendarServer();
        }
        m_configurationManager->restorePasswordsFromCaches();
        notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishInitialization(c); });
        // A demo user named at the start is signed in, whoever was stored and whether or
        // not the last one signed out; the one stored and signed in just signs in again.
        const QString asked =
            SimulatedDeployment::shared().isDemoRun() && std::exchange(demoStart().signInAsPending, false)
                ? demoStart().email
                : QString();
        const bool askedIsStored =
            stored && m_configurationManager->lastEmailAddress().compare(asked, Qt::CaseInsensitive) == 0;
        if (!asked.isEmpty() && (keepSignedOut || !askedIsStored)) {
            VQX3Log::info("[%@] Demo run: signing in as %@, as the start asked.", ClassName, asked);
            startDemoConfiguration(asked);
        } else if (stored && keepSignedOut) {
            VQX3Log::info("[%@] The user signed out before the last exit: waiting for the user to sign in.", ClassName);
            m_state = VQXLClientState::Initial;
            notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishLogout(c); });
        } else if (stored) {
            m_flow->startLogin();
        } else if (SimulatedDeployment::shared().isDemoRun() && demoStart().interactive) {
            // The sign-in window asks, starting from the demo settings address.
            m_processManager->setConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress);
            m_flow->startConfiguration(VQXLConfigurationProcessManager::MethodWebAddress,
                                       {{VQXLConfigurationWebAddressKey, SimulatedDeployment::demoWebAddress()}});
        } else if (SimulatedDeployment::shared().isDemoRun()) {
            startDemoConfiguration(demoStart().email.isEmpty() ? SimulatedDeployment::demoEmailAddress()
                                                               : demoStart().email);
        } else {
            m_flow->startConfiguration(m_processManager->configurationMethod(), m_processManager->startingArguments());
        }
    });
}

void VQXLClient::followDemoCalendarServer() {
    // The demo's calendar server listens on a port of its own in every run: a configuration
    // that an earlier run of the demo stored takes this run's address of that server.
    const QString key = QStringLiteral("ewsConfiguration.ewsServerAddress");
    const auto data = m_configurationManager->configurationData();
    const SimulatedDomain* domain =
        SimulatedDeployment::shared().provisioning().domain(SimulatedProvisioning::DemoDomain);
    const QString current = domain ? domain->settings.value(key).toString() : QString();
    const QString stored = data ? data->valueForKeyPath(key).toString() : QString();
    if (current.isEmpty() || stored == current || QUrl(stored).host() != QUrl(current).host() ||
        QUrl(stored).path() != QUrl(current).path()) {
        return;
    }
    VQX3Log::info("[%@] Demo run: the calendar server moved from %@ to %@", ClassName, stored, current);
    data->setValueForKeyPath(key, current);
}

void VQXLClient::startDemoConfiguration(const QString& email) {
    // The demo user's credentials stand in for the sign-in steps.
    auto& provisioning = SimulatedDeployment::shared().provisioning();
    const SimulatedUser* user = provisioning.user(email);
    if (!user) {
        m_flow->startConfiguration(m_processManager->configurationMethod(), m_processManager->startingArguments());
        return;
    }
    VQX3Log::info("[%@] Demo run: configuring as %@", ClassName, email);
    const QList<QPair<QString, QString>> services{
        {VQXLCredentialServiceNames::AutoConfig, SimulatedProvisioning::AutoConfigService},
        {VQXLCredentialServiceNames::Sip, SimulatedProvisioning::SipService}};
    for (const auto& [cacheService, simulatedService] : services) {
        const SimulatedServiceCredential credential = user->credentials.value(simulatedService);
        const auto cache = m_mediator->credentialCacheForService(cacheService);
        cache->setAccount(credential.account);
        cache->setPassword(credential.password);
        cache->save();
    }
    m_configurationManager->setLastEmailAddress(email);
    m_flow->startConfigurationWithSettingsUrl(QUrl(SimulatedDeployment::demoWebAddress()));
}

void VQXLClient::startInteractiveReconfigurationWithConfigurationMethod(int method, const QVariantMap& arguments) {
    if (m_state == VQXLClientState::SignedIn) {
        VQX3Log::warn("[%@] Cannot start a configuration while signed in.", ClassName);
        return;
    }
    // The user goes through the steps again, perhaps for another account: the stored
    // settings credentials are offered in the credentials step, never sent by themselves.
    m_flow->startConfiguration(method, arguments, true);
}

void VQXLClient::initializeAsZRWithArguments(const QVariantMap& arguments) {
    startInteractiveReconfigurationWithConfigurationMethod(VQXLConfigurationProcessManager::MethodWebAddress,
                                                           arguments);
}

void VQXLClient::startCloudGimloConfigurationWithEmailAddress(const QString& emailAddress, const QUrl& portalURL) {
    if (m_state == VQXLClientState::SignedIn) {
        VQX3Log::warn("[%@] Cannot start a configuration while signed in.", ClassName);
        return;
    }
    m_flow->startGimloConfiguration(emailAddress, portalURL);
}

void VQXLClient::setConfigurationData(const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    if (!data) {
        return;
    }
    m_configurationManager->setConfigurationData(data);
    if (!m_configurationManager->settingsUrl().isEmpty()) {
        const QVariantMap arguments{{QStringLiteral("settingsFileUrl"), m_configurationManager->settingsUrl()}};
        notifyDelegate([arguments](VQXLClientDelegate& d, VQXLClient& c) {
            d.clientDidRequestPermissionToSaveConfiguration(c, arguments, [](bool) {});
        });
    }
}

void VQXLClient::removeRazuRuNamedData() {
    m_configurationManager->clearGimloConfigurationData();
    m_mediator->credentialCacheForService(VQXLCredentialServiceNames::UnifiedPortal)->clear();
}

void VQXLClient::finishLogin() {
    m_state = VQXLClientState::SignedIn;
    setSignedOut(false);
    const auto data = m_configurationManager->configurationData();
    if (!m_sdkClient && m_sdkClientFactory) {
        m_sdkClient = m_sdkClientFactory();
        if (m_sdkClient) {
            notifyDelegate(
                [sdk = m_sdkClient](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidCreateKXClient(c, sdk); });
        }
    }
    std::shared_ptr<KXUser> user = m_userFactory ? m_userFactory(*data) : makeSDKUser(*data);
    m_sdkUser = user;
    VQX3Log::info("[%@] signed in as %@", ClassName, user ? user->address() : QStringLiteral("(no SIP user)"));
    notifyDelegate([user](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishLogin(c, user); });
    const QString account = m_mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip)->account();
    if (const auto days = SimulatedProvisioning::shared().certificateExpiryForAccount(account)) {
        m_identityManager->reportExpiryInDays(*days);
    }
}

std::shared_ptr<KXUser> VQXLClient::makeSDKUser(const VQXLXSDConfigurationData& data) const {
    const auto cache = m_mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip);
    KXUserConfiguration configuration;
    configuration.userName = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString();
    if (configuration.userName.isEmpty()) {
        configuration.userName = cache->account();
    }
    configuration.domain = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipDomain")).toString();
    // An account whose digest name differs from its address's user part.
    const QString authUser = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipAuthUsername")).toString();
    if (!authUser.isEmpty() && authUser != configuration.userName) {
        configuration.address = configuration.addressOfRecord();
        configuration.userName = authUser;
    }
    configuration.displayName = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipDisplayName")).toString();
    // Every SIP server of the list, in its order: the first is the registrar, the others
    // are tried when it cannot be reached. Without a list the domain's service records
    // name them, and "sip.<domain>" stands in when it has none.
    const QVariantList controllers =
        data.valueForKeyPath(QStringLiteral("sipConfiguration.sipControllerList")).toList();
    QList<KXSipServerAddress> servers;
    for (const QVariant& entry : controllers) {
        VQXLXSDSipController controller;
        if (VQXLXSDSipController::fromMap(entry.toMap(), &controller)) {
            servers.append(
                {controller.hostname, controller.port, VQXLXSDSipController::sipTransport(controller.transportType)});
        }
    }
    if (servers.isEmpty()) {
        configuration.registrarAddress = clientRegistrarAddress(data, configuration.domain);
        configuration.discoverRegistrars = true;
    } else {
        configuration.registrarAddress = servers.first().host;
        configuration.registrarPort = servers.first().port;
        configuration.transport = servers.first().transport;
        configuration.alternateRegistrars = servers.mid(1);
    }
    for (const QSslCertificate& certificate : certificates()) {
        configuration.trustedCertificates += certificate.toPem();
    }
    configuration.password = cache->password();
    if (configuration.password.isEmpty()) {
        configuration.password = data.valueForKeyPath(QStringLiteral("sipConfiguration.sipPassword")).toString();
    }
    const auto sip = [&data](const char* key) {
        return data.valueForKeyPath(QStringLiteral("sipConfiguration.") + QLatin1String(key));
    };
    // Without the setting, SRTP is offered and plain media accepted.
    const QVariant encryption = sip("mediaEncryption");
    switch (encryption.isValid() ? encryption.toInt() : 1) {
    case 0:
        configuration.mediaEncryption = KXMediaEncryption::None;
        break;
    case 2:
        configuration.mediaEncryption = KXMediaEncryption::DTLS;
        break;
    default:
        configuration.mediaEncryption = KXMediaEncryption::SRTP;
        break;
    }
    configuration.mediaEncryptionMandatory =
        configuration.mediaEncryption != KXMediaEncryption::None && sip("mediaEncryptionMandatory").toBool();
    configuration.iceEnabled = sip("iceEnabled").toBool();
    configuration.stunServer = sip("stunServer").toString().trimmed();
    configuration.turnServer = sip("turnServer").toString().trimmed();
    configuration.turnUserName = sip("turnUsername").toString();
    configuration.turnPassword = sip("turnPassword").toString();
    configuration.presenceRulesRoot = sip("xcapRoot").toString().trimmed();
    configuration.messagingAllowed = data.valueForKeyPath(QStringLiteral("qibConfiguration.esmEnabled")).toBool();
    configuration.directory = VQXLDirectoryConfiguration::fromConfiguration(
        data, *m_mediator->credentialCacheForService(VQXLCredentialServiceNames::Ldap));
    configuration.directory.trustedCertificates = configuration.trustedCertificates;
    const auto rule = [&data](const char* key) {
        return data.valueForKeyPath(QStringLiteral("dialingRulesConfiguration.") + QLatin1String(key));
    };
    const auto lengths = [&rule](const char* key) {
        QList<qint32> values;
        for (const QVariant& value : rule(key).toList()) {
            values.append(value.toInt());
        }
        return values;
    };
    configuration.dialingRulesEnabled = rule("enhDialStat").toBool();
    configuration.dialingRules.outsideLine = rule("phnol").toString();
    configuration.dialingRules.countryCode = rule("phncc").toString();
    configuration.dialingRules.areaCityCode = rule("areaCityCode").toString();
    configuration.dialingRules.pbxPrefix = rule("pbxPrefix").toString();
    configuration.dialingRules.longDistance = rule("phnld").toString();
    configuration.dialingRules.international = rule("phnic").toString();
    configuration.dialingRules.extensionLengths = lengths("dialPlanLengthList");
    configuration.dialingRules.nationalLengths = lengths("dialPlanNationalPhoneLengthList");
    configuration.dialingRules.removeAreaCityCode = rule("removeAreaCityCode").toBool();
    return KXUser::create(configuration, SimulatedDeployment::shared().callServer());
}

bool VQXLClient::isSignedOut() { return UserDefaults::standardUserDefaults().boolForKey(SignedOutKey); }

void VQXLClient::setSignedOut(bool signedOut) {
    if (isSignedOut() == signedOut) {
        return;
    }
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (signedOut) {
        defaults.setBool(SignedOutKey, true);
    } else {
        defaults.removeObject(SignedOutKey);
    }
    // The program may be ended right after a sign-out: the file has it at once.
    if (!defaults.synchronize()) {
        VQX3Log::error("[%@] The sign-out state could not be stored.", ClassName);
    }
}

QDateTime VQXLClient::lastLogoutDate() const {
    return UserDefaults::standardUserDefaults().objectForKey(LastLogoutDateKey).toDateTime();
}

std::shared_ptr<KXMediaServicesInstance> VQXLClient::mediaServices() const {
    return KXMediaServicesInstance::sharedInstance();
}

void VQXLClient::shutdownSDKClient() {
    // The SDK client goes with its user: the user unregisters from the call servers and
    // reports it through its registration delegate, before the delegate hears of the end.
    if (auto user = std::exchange(m_sdkUser, {}).lock()) {
        user->stop();
    }
    if (auto sdk = std::exchange(m_sdkClient, nullptr)) {
        notifyDelegate([sdk](VQXLClientDelegate& d, VQXLClient& c) { d.clientWillShutdownKXClient(c, sdk); });
    }
}

void VQXLClient::logout() { logoutWithCompletionHandler({}); }

void VQXLClient::logoutWithCompletionHandler(LogoutCompletion completion) {
    logoutInternal(std::move(completion), false);
}

void VQXLClient::logoutInternal(LogoutCompletion completion, bool quiet) {
    std::weak_ptr<int> alive = m_alive;
    auto finish = [this, alive, completion] {
        if (!alive.expired() && completion) {
            completion(*this);
        }
    };
    if (m_state != VQXLClientState::SignedIn && m_state != VQXLClientState::Configuring) {
        dispatchMain(finish);
        return;
    }
    m_flow->abandon();
    m_updateManager->stopTimer();
    m_updateManager->cancelPendingOperations();
    m_state = VQXLClientState::Initial;
    UserDefaults::standardUserDefaults().setObject(LastLogoutDateKey, Clock::current().now());
    if (!quiet) {
        // A shutdown keeps the user signed in for the next start; a sign-out does not.
        setSignedOut(true);
        notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartLogout(c); });
    }
    shutdownSDKClient();
    if (!quiet) {
        notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishLogout(c); });
    }
    dispatchMain(finish);
}

void VQXLClient::relogin() {
    logoutWithCompletionHandler([](VQXLClient& client) { client.startInitializationWithUserData(client.m_userData); });
}

void VQXLClient::wipeConfigurationWithCompletionHandler(std::function<void()> completion) {
    m_flow->abandon();
    m_updateManager->stopTimer();
    m_state = VQXLClientState::Initial;
    shutdownSDKClient();
    m_configurationManager->wipe();
    m_identityManager->wipe();
    setSignedOut(false);
    std::weak_ptr<int> alive = m_alive;
    m_mediator->removeAll([alive, completion] {
        if (!alive.expired() && completion) {
            completion();
        }
    });
}

void VQXLClient::shutdown() {
    notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartShutdown(c); });
    logoutInternal({}, true);
    notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishShutdown(c); });
}

std::shared_ptr<KXCredentialProvider> VQXLClient::ewsCredentialProviderProxy() {
    if (!m_ewsCredentialProviderProxy) {
        m_ewsCredentialProviderProxy = std::make_shared<VQXLEwsCredentialProviderProxy>(m_mediator);
    }
    return m_ewsCredentialProviderProxy;
}

std::shared_ptr<KXCredentialProvider> VQXLClient::unifiedPortalCredentialProviderProxy() {
    if (!m_unifiedPortalCredentialProviderProxy) {
        m_unifiedPortalCredentialProviderProxy =
            std::make_shared<VQXLEwsCredentialProviderProxy>(m_mediator, VQXLCredentialServiceNames::UnifiedPortal);
    }
    return m_unifiedPortalCredentialProviderProxy;
}

std::shared_ptr<KXDownloadService> VQXLClient::downloadService() {
    if (!m_downloadService) {
        m_downloadService = KXDownloadService::create();
    }
    return m_downloadService;
}
