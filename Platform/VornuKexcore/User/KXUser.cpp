#include "KXUser.h"

#include <algorithm>

#include "Platform/VornuKexcore/Collaboration/KXCollaborationService.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalService.h"

#include "KXChallenge.h"
#include "KXCredential.h"
#include "KXCredentialProvider.h"
#include "KXSignalingServer.h"
#include "KXSipServiceRecords.h"
#include "KXUserAdminEventDelegate.h"
#include "KXUserExternalAppInterfaceDelegate.h"
#include "KXUserRegistrationDelegate.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/Internal/KXSimulatedEndpoint.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/Services/KXHIDService.h"
#include "Platform/VornuKexcore/Services/KXOtherPhoneService.h"
#include "Platform/VornuKexcore/Services/KXSharedControlService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingService.h"

#include <atomic>
#include <utility>

#include <algorithm>

namespace {
// A registration that failed for a reason that may pass is tried again after this long.
constexpr double DefaultRetryInterval = 30.0;
// After a lost registration: this many tries this soon after each other.
constexpr int QuickRetries = 3;
constexpr double QuickRetrySeconds = 3.0;
double& retryIntervalSetting() {
    static double seconds = DefaultRetryInterval;
    return seconds;
}
double retryInterval() { return retryIntervalSetting(); }
constexpr int SIPPortTLS = 5061;
constexpr int SIPPort = 5060;
} // namespace

void KXUser::setRegistrationRetryInterval(double seconds) {
    retryIntervalSetting() = seconds > 0 ? seconds : DefaultRetryInterval;
}

std::shared_ptr<KXUser> KXUser::create(const KXUserConfiguration& configuration,
                                       std::shared_ptr<SimulatedCallServer> server) {
    std::shared_ptr<KXUser> user(new KXUser(configuration, server ? server : SimulatedCallServer::sharedInstance()));
    user->setUp();
    return user;
}

KXUser::KXUser(const KXUserConfiguration& configuration, std::shared_ptr<SimulatedCallServer> server)
    : m_configuration(configuration), m_address(configuration.addressOfRecord().trimmed()), m_server(std::move(server)),
      m_backend(KXCallBackend::forConfiguration(configuration, m_server)) {
    m_registrars.append({configuration.registrarAddress, configuration.registrarPort, configuration.transport});
    m_registrars.append(configuration.alternateRegistrars);
    // A domain of the simulated deployment has no service records to look up.
    m_discoverRegistrars = configuration.discoverRegistrars && !configuration.domain.trimmed().isEmpty() &&
                           !(m_server && KXCallBackend::belongsToSimulation(configuration, m_server->serverName()));
    makeSignalingServer();
}

void KXUser::makeSignalingServer() {
    QString host =
        m_configuration.registrarAddress.isEmpty() ? m_configuration.proxyAddress : m_configuration.registrarAddress;
    if (host.isEmpty()) {
        host = m_backend->serverName();
    }
    // The registrar's transport and port as configured (TLS on 5061 unless given).
    const int port = m_configuration.registrarPort > 0                  ? m_configuration.registrarPort
                     : m_configuration.transport == KXSipTransport::TLS ? SIPPortTLS
                                                                        : SIPPort;
    m_signalingServer =
        std::make_shared<KXSignalingServer>(host, QMap<int, int>{{static_cast<int>(m_configuration.transport), port}});
}

void KXUser::useRegistrar(int index) {
    if (index < 0 || index >= m_registrars.size()) {
        return;
    }
    const KXSipServerAddress& server = m_registrars.at(index);
    m_registrarIndex = index;
    if (m_configuration.registrarAddress == server.host && m_configuration.registrarPort == server.port &&
        m_configuration.transport == server.transport) {
        return;
    }
    m_configuration.registrarAddress = server.host;
    m_configuration.registrarPort = server.port;
    m_configuration.transport = server.transport;
    m_backend = KXCallBackend::forConfiguration(m_configuration, m_server);
    if (m_callService) {
        m_callService->m_backend = m_backend;
    }
    receiveTextMessages();
    makeSignalingServer();
}

KXUser::~KXUser() {
    if (m_retryTimer) {
        m_retryTimer->cancel();
    }
    if (m_registered) {
        m_backend->unregisterEndpoint(m_address, m_endpoint.get());
    }
}

void KXUser::setUp() {
    std::weak_ptr<KXUser> weak = weak_from_this();
    m_endpoint = std::make_shared<KXSimulatedEndpoint>(weak);
    m_callService = std::make_shared<KXCallService>(weak, m_server);
    m_callService->m_backend = m_backend;
    receiveTextMessages();
    m_callFeatureService = KXCallFeatureService::create(weak, m_server);
    m_sharedControlService = std::make_shared<KXSharedControlService>(weak, m_server);
    m_otherPhoneService = std::make_shared<KXOtherPhoneService>(weak);
    m_hidService = KXHIDService::create();
    m_voiceMessagingService = std::make_shared<KXVoiceMessagingService>(weak, m_server);
    m_localEvents = SimulatedMediaDevices::sharedInstance().addHIDHandler(
        [weak](const QString& event, const QString& appId, unsigned value) {
            if (event == QLatin1String("externalApp")) {
                dispatchMain([weak, appId, value] {
                    if (auto self = weak.lock()) {
                        self->externalAppChanged(appId, value != 0);
                    }
                });
            }
        });
}

QString KXUser::displayName() const {
    return m_configuration.displayName.isEmpty() ? m_backend->displayNameForAccount(m_address)
                                                 : m_configuration.displayName;
}

void KXUser::setRegistrationDelegate(std::weak_ptr<KXUserRegistrationDelegate> delegate) {
    m_registrationDelegate = std::move(delegate);
}

void KXUser::setExternalAppInterfaceDelegate(std::weak_ptr<KXUserExternalAppInterfaceDelegate> delegate) {
    m_externalAppDelegate = std::move(delegate);
}

void KXUser::setUserAdminDelegate(std::weak_ptr<KXUserAdminEventDelegate> delegate) {
    m_adminDelegate = std::move(delegate);
}

void KXUser::adminEvent(std::function<void(KXUserAdminEventDelegate&, const std::shared_ptr<KXUser>&)> callback) {
    std::weak_ptr<KXUser> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->m_adminDelegate.lock() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

void KXUser::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    std::weak_ptr<KXUser> weak = weak_from_this();
    dispatchMain([weak] {
        if (auto self = weak.lock()) {
            self->beginRegistration();
        }
    });
}

void KXUser::beginRegistration() {
    if (!m_started || m_registered) {
        return;
    }
    if (std::exchange(m_discoverRegistrars, false)) {
        std::weak_ptr<KXUser> weak = weak_from_this();
        const QString domain = m_configuration.domain.trimmed();
        KXSipServiceRecords::lookup(domain, [weak, domain](const QList<KXSipServerAddress>& servers) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!servers.isEmpty()) {
                VQX3Log::info("[%@] %@ has %lu SIP servers in its service records", QStringLiteral("KXUser"), domain,
                              quint64(servers.size()));
                self->m_registrars = servers;
                self->useRegistrar(0);
            }
            self->beginRegistration();
        });
        return;
    }
    ++m_attempt;
    if (auto delegate = registrationDelegate()) {
        delegate->userDidStartRegistrationWithServer(shared_from_this(), m_signalingServer);
    }
    if (!m_configuration.password.isNull()) {
        registerWithPassword(m_configuration.password, false);
        return;
    }
    auto provider = m_configuration.credentialProvider.lock();
    if (!provider) {
        finishRegistration(KXErrorAuthenticationFailure, false, false);
        return;
    }
    auto challenge = std::make_shared<KXChallenge>(m_signalingServer->hostName(), m_backend->serverName(),
                                                   m_attempt - 1, QString::number(m_attempt));
    // The provider answers once, from any thread; a second answer is ignored.
    auto answered = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<KXUser> weak = weak_from_this();
    const int attempt = m_attempt;
    provider->credentialProviderDidReceiveChallenge(
        challenge, [weak, answered, attempt](const std::shared_ptr<KXCredential>& credential) {
            if (answered->exchange(true)) {
                return;
            }
            const QString password = credential ? credential->password() : QString();
            const bool given = credential != nullptr;
            dispatchMain([weak, password, given, attempt] {
                auto self = weak.lock();
                if (!self || !self->m_started || self->m_attempt != attempt) {
                    return;
                }
                if (!given) {
                    self->finishRegistration(KXErrorCancelled, false, true);
                    return;
                }
                self->registerWithPassword(password, true);
            });
        });
}

void KXUser::registerWithPassword(const QString& password, bool fromProvider) {
    std::weak_ptr<KXUser> weak = weak_from_this();
    const int attempt = m_attempt;
    m_backend->registerEndpoint(
        m_address, password, m_endpoint, [weak, fromProvider, attempt](KXCallBackend::RegistrationResult result) {
            if (auto self = weak.lock(); self && self->m_started && self->m_attempt == attempt) {
                self->finishRegistration(result.code, result.willRetry, fromProvider);
            }
        });
}

void KXUser::finishRegistration(int code, bool willRetry, bool fromProvider) {
    auto self = shared_from_this();
    auto delegate = registrationDelegate();
    auto provider = m_configuration.credentialProvider.lock();
    if (code == 0) {
        m_registered = true;
        m_quickRetries = 0;
        VQX3Log::info("[%@] %@ registered with %@", QStringLiteral("KXUser"), m_address, m_backend->serverName());
        if (fromProvider && provider) {
            provider->credentialProviderDidReceiveCredentialAccepted(
                std::make_shared<KXChallenge>(m_signalingServer->hostName(), m_backend->serverName(), 0, QString()));
        }
        setServicesAvailable(true);
        if (delegate) {
            delegate->userDidRegisterWithServer(self, m_signalingServer);
            delegate->userDidRegisterWithAllServers(self);
        }
        return;
    }
    if (code == KXErrorConnectionFailure && m_registrarIndex + 1 < m_registrars.size()) {
        // This server cannot be reached: the next of the account's servers is tried at
        // once, after the backend that reported it has returned.
        if (delegate) {
            delegate->userDidFailToRegisterWithServer(self, m_signalingServer, KXMakeError(code));
        }
        VQX3Log::info("[%@] %@ goes on to SIP server %d of %lu", QStringLiteral("KXUser"), m_address,
                      m_registrarIndex + 2, quint64(m_registrars.size()));
        std::weak_ptr<KXUser> weak = self;
        const int attempt = m_attempt;
        dispatchMain([weak, attempt] {
            if (auto user = weak.lock(); user && user->m_started && user->m_attempt == attempt) {
                user->useRegistrar(user->m_registrarIndex + 1);
                user->beginRegistration();
            }
        });
        return;
    }
    if (delegate) {
        delegate->userDidFailToRegisterWithServer(self, m_signalingServer, KXMakeError(code));
        delegate->userDidFailToRegisterWithAllServers(self, willRetry);
    }
    if (willRetry) {
        std::weak_ptr<KXUser> weak = self;
        // Right after a lost registration the server is often only restarting: the
        // first tries follow quickly, the rest at the usual interval.
        const double wait = m_quickRetries > 0 ? std::min(QuickRetrySeconds, retryInterval()) : retryInterval();
        m_quickRetries = std::max(0, m_quickRetries - 1);
        m_retryTimer = dispatchAfter(wait, [weak] {
            if (auto user = weak.lock()) {
                // Each round starts again at the first server.
                user->useRegistrar(0);
                user->beginRegistration();
            }
        });
    }
}

void KXUser::registrationEnded(int code) {
    if (!m_registered) {
        return;
    }
    m_registered = false;
    setServicesAvailable(false);
    m_callService->endAllCalls();
    auto self = shared_from_this();
    if (auto delegate = registrationDelegate()) {
        delegate->userDidFailToRegisterWithServer(self, m_signalingServer, KXMakeError(code));
        delegate->userDidFailToRegisterWithAllServers(self, false);
    }
}

void KXUser::registrationLost(int code, bool dropCalls) {
    if (!m_registered) {
        return;
    }
    m_registered = false;
    if (dropCalls) {
        m_callService->dropAllCalls();
    }
    setServicesAvailable(false);
    auto self = shared_from_this();
    if (auto delegate = registrationDelegate()) {
        delegate->userDidFailToRegisterWithServer(self, m_signalingServer, KXMakeError(code));
        delegate->userDidFailToRegisterWithAllServers(self, true);
    }
    // The registration is tried again at once: a server that restarted and forgot it
    // takes it back, and calls reach the user again.
    m_quickRetries = QuickRetries;
    std::weak_ptr<KXUser> weak = self;
    m_retryTimer = dispatchAfter(0, [weak] {
        if (auto user = weak.lock()) {
            user->beginRegistration();
        }
    });
}

void KXUser::stop() {
    if (!m_started) {
        return;
    }
    m_started = false;
    if (m_retryTimer) {
        m_retryTimer->cancel();
        m_retryTimer.reset();
    }
    const bool wasRegistered = m_registered;
    if (wasRegistered) {
        m_callService->endAllCalls();
    }
    m_unregistrationQueued = wasRegistered;
    std::weak_ptr<KXUser> weak = weak_from_this();
    dispatchMain([weak, wasRegistered] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_unregistrationQueued = false;
        auto delegate = self->registrationDelegate();
        if (wasRegistered) {
            if (delegate) {
                delegate->userDidStartUnregistrationWithServer(self, self->m_signalingServer);
            }
            const int code = self->m_backend->unregisterEndpoint(self->m_address, self->m_endpoint.get());
            self->m_registered = false;
            self->setServicesAvailable(false);
            if (delegate && code == 0) {
                delegate->userDidUnregisterWithServer(self, self->m_signalingServer);
            } else if (delegate) {
                delegate->userDidFailToUnregisterWithServer(self, self->m_signalingServer, KXMakeError(code));
            }
        }
        if (delegate) {
            delegate->userDidCompleteUnregistrationWithAllServers(self);
        }
    });
}

bool KXUser::isUnregistering() const { return m_unregistrationQueued || (m_backend && m_backend->isUnregistering()); }

void KXUser::setServicesAvailable(bool available) {
    m_callService->setAvailable(available);
    m_callFeatureService->setAvailable(available);
    m_sharedControlService->setAvailable(available);
    m_voiceMessagingService->setAvailable(available);
}

void KXUser::externalAppChanged(const QString& appId, bool registered) {
    auto delegate = m_externalAppDelegate.lock();
    if (!delegate) {
        return;
    }
    if (registered) {
        delegate->userDidRegisterExternalAppWithId(shared_from_this(), appId);
    } else {
        delegate->userDidUnregisterExternalAppWithId(shared_from_this(), appId);
    }
}

KXPresenceAccessControlList::RulesServer KXUser::presenceRulesServer() const {
    KXPresenceAccessControlList::RulesServer server;
    server.userName = m_configuration.userName;
    server.password = m_configuration.password;
    server.trustedCertificates = m_configuration.trustedCertificates;
    if (!m_configuration.presenceRulesRoot.trimmed().isEmpty()) {
        server.root = QUrl(m_configuration.presenceRulesRoot.trimmed());
        return server;
    }
    // Without a root of its own, the SIP server keeps the rules, over HTTP on its SIP port
    // (HTTPS where it is reached over TLS).
    const QString host = m_signalingServer ? m_signalingServer->hostName() : QString();
    const auto ports = m_signalingServer ? m_signalingServer->transportTypeToPortMap() : QMap<int, int>();
    if (host.isEmpty() || ports.isEmpty()) {
        return server;
    }
    const bool tls = ports.firstKey() == static_cast<int>(KXSipTransport::TLS);
    const int port = ports.first();
    QUrl root;
    root.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    root.setHost(host);
    root.setPort(port);
    root.setPath(QStringLiteral("/xcap-root"));
    server.root = root;
    return server;
}

std::shared_ptr<KXPresenceService> KXUser::presenceService() const {
    if (!m_presenceService) {
        // A user of a real SIP server publishes through the SIP agent.
        m_presenceService = m_backend && m_backend->publishesPresence()
                                ? KXPresenceService::create(m_address, m_backend, presenceRulesServer())
                                : KXPresenceService::create(m_address);
        m_presenceService->start();
    }
    return m_presenceService;
}

std::shared_ptr<KXContactService> KXUser::contactService() const {
    if (!m_contactService) {
        m_contactService = KXContactService::create(m_address);
        if (m_backend && m_backend->publishesPresence()) {
            // The contacts' presence comes through the SIP agent.
            KXCallBackend::setPresenceBackendOfUser(m_address, m_backend);
        }
        KXDirectoryConfiguration directory = m_configuration.directory;
        // Only the simulated deployment's users search its directory; a user of a real
        // server whose configuration names no directory has none.
        if (!directory.usesLdap() &&
            !(m_server && KXCallBackend::belongsToSimulation(m_configuration, m_server->serverName()))) {
            directory.type = KXDirectoryType::None;
        }
        m_contactService->setDirectoryConfiguration(directory);
        m_contactService->setNumberRegion(m_configuration.dialingRules.region());
        m_contactService->start();
    }
    return m_contactService;
}

std::shared_ptr<KXCallLogService> KXUser::callLogService() const {
    if (!m_callLogService) {
        m_callLogService = std::make_shared<KXCallLogService>(m_address);
    }
    return m_callLogService;
}

std::shared_ptr<KXUnifiedPortalService> KXUser::unifiedPortalService() const {
    if (!m_unifiedPortalService) {
        m_unifiedPortalService = KXUnifiedPortalService::create();
    }
    return m_unifiedPortalService;
}

void KXUser::receiveTextMessages() {
    // The texts a SIP agent receives go to the user's messaging service (made for the
    // first one, when nothing asked for it yet).
    if (m_backend && m_backend->carriesTextMessages()) {
        m_backend->setTextMessageReceiver(
            [weak = weak_from_this()](const QString& from, const QString& name, const QString& text) {
                if (auto self = weak.lock()) {
                    self->messagingService()->sipMessageReceived(from, name, text);
                }
            });
    }
}

std::shared_ptr<KXMessagingService> KXUser::messagingService() const {
    if (!m_messagingService) {
        // A user of a real SIP server sends and receives over the SIP agent.
        m_messagingService =
            m_backend && m_backend->carriesTextMessages()
                ? std::make_shared<KXMessagingService>(m_address, m_backend, m_configuration.messagingAllowed)
                : std::make_shared<KXMessagingService>(m_address);
        m_messagingService->start();
    }
    return m_messagingService;
}

std::shared_ptr<KXCollaborationService> KXUser::collaborationService() const {
    if (!m_collaborationService) {
        m_collaborationService = KXCollaborationService::create(displayName(), m_callService);
    }
    return m_collaborationService;
}

std::shared_ptr<KXCallBackend> KXCallBackendOfUser(const KXUser& user) { return user.m_backend; }
