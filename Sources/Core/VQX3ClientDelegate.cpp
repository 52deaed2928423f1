#include "VQX3ClientDelegate.h"

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3ErrorCenter.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"

namespace {

const QString& ProxyService = VQXLCredentialServiceNames::Proxy;
const QString& AutoConfigService = VQXLCredentialServiceNames::AutoConfig;
const QString& OAuthService = VQXLCredentialServiceNames::OAuth;
const QString& PrukService = VQXLCredentialServiceNames::Pruk;
const QString& SipService = VQXLCredentialServiceNames::Sip;
const QString& UnifiedPortalService = VQXLCredentialServiceNames::UnifiedPortal;

constexpr int StateConfiguring = 2;
constexpr int ErrorSettingsFileCredentialsRefused = 2;
constexpr int ErrorClientIdentityExpiry = 23;

QString serviceOf(const VQXLChallenge& challenge) {
    const auto cache = challenge.credentialCache();
    return cache ? cache->service() : QString();
}

void post(const QString& name, const QVariant& object = QVariant()) {
    NotificationCenter::defaultCenter().post(name, object);
}

} // namespace

VQX3ClientDelegate::VQX3ClientDelegate(std::shared_ptr<VQX3WindowManager> windowsManager,
                                       std::shared_ptr<VQX3ConnectionManager> connectionManager,
                                       std::shared_ptr<VQXLUserData> userData)
    : m_windowManager(std::move(windowsManager)), m_connectionManager(std::move(connectionManager)),
      m_userData(std::move(userData)) {}

void VQX3ClientDelegate::logCalled(const char* method) const {
    VQX3Log::info("[%@] Called method: %@", ClassName, QString::fromLatin1(method));
}

void VQX3ClientDelegate::showStep(VQXLClient&, int type, const QVariantMap& options,
                                  std::function<void(int, const QVariantMap&)> completion) {
    if (m_windowManager) {
        m_windowManager->showLoginConfigurationWindowWithType(type, nullptr, options, std::move(completion));
    }
}

void VQX3ClientDelegate::clientDidStartInitialization(VQXLClient&) { logCalled("clientDidStartInitialization:"); }

void VQX3ClientDelegate::clientDidFinishInitialization(VQXLClient&) { logCalled("clientDidFinishInitialization:"); }

void VQX3ClientDelegate::clientDidStopInitialization(VQXLClient& client, const Error& error) {
    logCalled("clientDidStopInitialization:error:");
    reportInvalidConfiguration(client, error);
}

void VQX3ClientDelegate::clientDidStartConfiguration(VQXLClient&) {
    logCalled("clientDidStartConfiguration:");
    if (m_windowManager) {
        m_windowManager->closeLogoutWindow();
    }
    m_autoConfigurationAuthenticationRequired = false;
}

void VQX3ClientDelegate::clientDidRequestProfile(VQXLClient& client,
                                                 const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles,
                                                 const QString& lastProfileName, ProfileCompletion completion) {
    logCalled("clientDidRequestProfile:profiles:lastProfileName:completionHandler:");
    QVariantMap options;
    if (!profiles.isEmpty()) {
        options.insert(QStringLiteral("VQX3AutoDiscoveryProfilesKey"), static_cast<int>(profiles.size()));
    }
    if (!lastProfileName.isEmpty()) {
        options.insert(QStringLiteral("VQX3LastProfileKey"), lastProfileName);
    }
    showStep(client, StepProfile, options, [profiles, completion](int code, const QVariantMap& values) {
        const int index = values.value(QStringLiteral("profileIndex"), 0).toInt();
        completion(code, index >= 0 && index < profiles.size() ? profiles.at(index) : nullptr);
    });
}

void VQX3ClientDelegate::clientDidRequestCredential(VQXLClient& client, std::shared_ptr<VQXLChallenge> challenge,
                                                    CredentialCompletion completion) {
    logCalled("clientDidRequestCredential:challenge:completionHandler:");
    if (!challenge) {
        return;
    }
    const QString service = serviceOf(*challenge);
    if (service == ProxyService) {
        // The proxy-authentication manager answers proxy challenges; until it exists
        // the request stays with the library.
        VQX3Log::info("[%@] Received credential request from VQXLProxyCredentialServiceName. It will be handled in "
                      "proxyAuthenticationManager",
                      ClassName);
        return;
    }
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    errorCenter.addNotification(
        errorCenter.errorNotificationForChallenge(*challenge),
        std::make_shared<VQX3CredentialErrorData>(VQX3CredentialErrorData{challenge, completion}));
    if (service == AutoConfigService) {
        m_autoConfigurationAuthenticationRequired = true;
    }
    VQX3Log::info("[%@] Received credential request from service: %@", ClassName, service);
    if (service == OAuthService) {
        // The browser sign-in answers OAuth challenges; the request stays parked.
        VQX3Log::info("[%@] Received credential request from OAuth service with clientState: %d challenge: %@",
                      ClassName, client.state(), challenge->description());
    } else if (client.state() == StateConfiguring) {
        if (service == PrukService && challenge->challenge().failureCount() != 0) {
            VQX3Log::error("[%@] Ignoring Pruk credential challenge: %@", ClassName, challenge->description());
        } else if (service != PrukService) {
            showStep(client, StepCredentials, {{QStringLiteral("challenge"), challenge->description()}},
                     [completion](int code, const QVariantMap& values) {
                         completion(code, values.value(QStringLiteral("user")).toString(),
                                    values.value(QStringLiteral("password")).toString());
                     });
        }
    } else {
        VQX3Log::warn("[%@] Client did receive credential request when VQXLCLient is not configuring. Not showing "
                      "window for it. Will be handled through the settigns.",
                      ClassName);
    }
    post(VQXLClientDidRequestCredentialNotification);
}

void VQX3ClientDelegate::clientDidAcceptCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge) {
    logCalled("clientDidAcceptCredential:challenge:");
    if (!challenge || serviceOf(*challenge) == ProxyService) {
        VQX3Log::info("[%@] VQXLProxyCredentialServiceName credential request accepted. It will be handled in "
                      "proxyAuthenticationManager",
                      ClassName);
        return;
    }
    VQX3ErrorCenter::sharedInstance().removeChallengeErrorNotification(*challenge);
    post(VQXLClientDidAcceptCredentialNotification);
}

void VQX3ClientDelegate::clientDidCancelCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge) {
    logCalled("clientDidCancelCredential:challenge:");
    if (!challenge || serviceOf(*challenge) == ProxyService) {
        VQX3Log::info("[%@] VQXLProxyCredentialServiceName credential request cancelled. It will be handled in "
                      "proxyAuthenticationManager",
                      ClassName);
        return;
    }
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    errorCenter.removeNotification(errorCenter.errorNotificationForChallenge(*challenge));
    post(VQXLClientDidCancelCredentialNotification);
}

void VQX3ClientDelegate::clientDidRequestWebAddress(VQXLClient& client, const QString& lastWebAddress,
                                                    const QVariantMap& options, AddressCompletion completion) {
    logCalled("clientDidRequestWebAddress:withLastWebAddress:options:completionHandler:");
    showAddressStep(client, StepWebAddress, lastWebAddress, options, std::move(completion));
}

void VQX3ClientDelegate::clientDidRequestEmailAddress(VQXLClient& client, const QString& lastEmailAddress,
                                                      const QVariantMap& options, AddressCompletion completion) {
    logCalled("clientDidRequestEmailAddress:withLastEmailAddress:options:completionHandler:");
    showAddressStep(client, StepEmailAddress, lastEmailAddress, options, std::move(completion));
}

void VQX3ClientDelegate::showAddressStep(VQXLClient& client, int type, const QString& lastAddress,
                                         const QVariantMap& options, AddressCompletion completion) {
    QVariantMap stepOptions = options;
    if (!lastAddress.isEmpty()) {
        stepOptions.insert(QStringLiteral("lastAddressKey"), lastAddress);
    }
    showStep(client, type, stepOptions, [completion](int code, const QVariantMap& values) {
        completion(code, values.value(QStringLiteral("address")).toString());
    });
}

void VQX3ClientDelegate::clientDidRequestClientIdentity(VQXLClient& client, const QVariantMap& lastIdentity,
                                                        const Error* error, IdentityCompletion completion) {
    logCalled("clientDidRequestClientIdentity:lastIdentity:error:completionHandler:");
    QVariantMap options;
    if (error && error->code() != 734) {
        options.insert(QStringLiteral("VQX3LoginConfigurationClientCertificateErroryMessageKey"),
                       error->localizedDescription());
    }
    if (!lastIdentity.isEmpty()) {
        options.insert(QStringLiteral("VQX3LoginConfigurationClientCertificateKey"), lastIdentity);
    }
    showStep(client, StepClientIdentity, options,
             [completion](int code, const QVariantMap& values) { completion(code, values); });
}

void VQX3ClientDelegate::clientDidRequestManualConfiguration(VQXLClient& client, ManualConfigurationCompletion) {
    logCalled("clientDidRequestManualConfiguration:completionHandler:");
    showStep(client, StepManualConfiguration, {}, {});
}

void VQX3ClientDelegate::clientDidRequestApplicationMode(VQXLClient& client, BoolCompletion completion) {
    logCalled("clientDidRequestApplicationMode:completionHandler:");
    showStep(client, StepApplicationMode, {}, [completion](int code, const QVariantMap&) { completion(code == 1); });
}

void VQX3ClientDelegate::clientDidRequestSuccessConfirmation(VQXLClient& client, CodeCompletion completion) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("clientDidRequestSuccessConfirmation:completionHandler:"), ClassName);
    showStep(client, StepOnlineMeetingsSuccess, {}, [completion](int code, const QVariantMap&) { completion(code); });
}

void VQX3ClientDelegate::clientDidRequestUserPreferences(VQXLClient&, PreferencesCompletion completion) {
    logCalled("clientDidRequestUserPreferences:completionHandler:");
    // The local preferences join this answer once the configuration factory is wired in.
    completion({{QStringLiteral("googleAnalyticsManualOptOut"), VQX3UserDefaultsUtil::analyticsManualOptOut()}});
}

void VQX3ClientDelegate::clientDidRequestRelogin(VQXLClient&, BoolCompletion completion) {
    logCalled("clientDidRequestRelogin:completionHandler:");
    VQX3ErrorCenter::sharedInstance().clearNotifications();
    showLogoutWindow(true);
    completion(true);
}

void VQX3ClientDelegate::clientDidRequestPermissionToSaveConfiguration(VQXLClient&, const QVariantMap&,
                                                                       BoolCompletion completion) {
    completion(false);
}

void VQX3ClientDelegate::clientDidChangeConfiguration(VQXLClient&, std::shared_ptr<VQXLXSDConfigurationData>,
                                                      int source) {
    logCalled("clientDidChangeConfiguration:configuration:source:");
    post(VQXLClientReceivedNewConfiguration, QVariantMap{{VQXLClientReceivedNewConfigurationSourceKey, source}});
}

void VQX3ClientDelegate::clientDidFinishConfiguration(VQXLClient&, std::shared_ptr<VQXLXSDConfigurationData> data) {
    logCalled("clientDidFinishConfiguration:configurationData:");
    if (!m_reconfiguring && !data) {
        VQX3Log::error("[%@] Configuration data object is nil!", ClassName);
    }
    m_reconfiguring = false;
    m_configurationCancellable = false;
    m_loginAfterCancelledConfiguration = false;
}

void VQX3ClientDelegate::clientDidStopConfiguration(VQXLClient& client, const Error& error) {
    logCalled("clientDidStopConfiguration:error:");
    m_reconfiguring = false;
    m_configurationCancellable = false;
    m_loginAfterCancelledConfiguration = false;
    reportInvalidConfiguration(client, error);
}

void VQX3ClientDelegate::clientDidCancelConfiguration(VQXLClient&) {
    logCalled("clientDidCancelConfiguration:");
    if (m_windowManager) {
        m_windowManager->closeLoginWindow();
    }
    m_reconfiguring = false;
    m_configurationCancellable = false;
    m_autoRelogin = std::exchange(m_loginAfterCancelledConfiguration, false);
    showLogoutWindow(m_autoRelogin);
    m_autoRelogin = false;
}

void VQX3ClientDelegate::clientDidStartLogin(VQXLClient&) {
    logCalled("clientDidStartLogin:");
    if (m_windowManager) {
        m_windowManager->closeConfigurationWindow();
    }
    post(VQXLClientDidStartLoginNotification);
}

void VQX3ClientDelegate::clientDidFinishLogin(VQXLClient& client, std::shared_ptr<KXUser> user) {
    logCalled("clientDidFinishLogin:user:");
    VQX3ErrorCenter::sharedInstance().removeNotification(ErrorSettingsFileCredentialsRefused);
    QString username;
    const int mode = client.applicationMode();
    if (mode == 2 || mode == 1) {
        const auto cache =
            client.credentialMediator()->credentialCacheForService(mode == 2 ? SipService : UnifiedPortalService);
        username = cache ? cache->account() : QString();
    }
    if (!m_connectionManager || !m_connectionManager->configureConnectionForUser(user, username, m_userData)) {
        client.logout();
        return;
    }
    m_connectionManager->connectToServer(!m_autoRelogin, {});
    publishLoginNotification();
}

void VQX3ClientDelegate::clientDidStopLogin(VQXLClient& client, const Error& error) {
    logCalled("clientDidStopLogin:error:");
    reportInvalidConfiguration(client, error);
}

void VQX3ClientDelegate::clientDidStartLogout(VQXLClient&) { logCalled("clientDidStartLogout:"); }

void VQX3ClientDelegate::clientDidFinishLogout(VQXLClient&) {
    logCalled("clientDidFinishLogout:");
    if (m_connectionManager) {
        m_connectionManager->clearConfiguration();
    }
    VQX3ErrorCenter::sharedInstance().clearNotifications();
    showLogoutWindow(m_autoRelogin);
    m_autoRelogin = false;
}

void VQX3ClientDelegate::clientDidStartShutdown(VQXLClient&) { logCalled("clientDidStartShutdown:"); }

void VQX3ClientDelegate::clientDidFinishShutdown(VQXLClient&) {
    logCalled("clientDidFinishShutdown:");
    post(VQXLClientDidShutdownNotification);
}

void VQX3ClientDelegate::clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager&, int days) {
    if (days != 0) {
        VQX3ErrorCenter::sharedInstance().addNotification(ErrorClientIdentityExpiry, days);
    } else {
        VQX3ErrorCenter::sharedInstance().removeNotification(ErrorClientIdentityExpiry);
    }
}

void VQX3ClientDelegate::clientIdentityManagerDidChangeClientIdentity(VQXLClientIdentityManager&) {
    VQX3ErrorCenter::sharedInstance().removeNotification(ErrorClientIdentityExpiry);
}

void VQX3ClientDelegate::clientIdentityManagerDidRemoveClientIdentity(VQXLClientIdentityManager&) {
    VQX3ErrorCenter::sharedInstance().removeNotification(ErrorClientIdentityExpiry);
}

void VQX3ClientDelegate::publishLoginNotification() { post(VQXLClientDidLoginNotification); }

void VQX3ClientDelegate::showLogoutWindow(bool relogin) {
    if (m_windowManager) {
        m_windowManager->closeLoginWindow();
        m_windowManager->showLogoutWindow(relogin);
    }
}

void VQX3ClientDelegate::reportInvalidConfiguration(VQXLClient&, const Error& error) {
    VQX3Log::error("[%@] Invalid configuration: %@", ClassName, error.localizedDescription());
    showLogoutWindow(m_autoRelogin);
    m_autoRelogin = false;
}
