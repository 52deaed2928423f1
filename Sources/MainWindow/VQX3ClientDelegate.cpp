/*
 * Receives what a VQXLClient reports through initialization, configuration, login, logout and
 * shutdown, and turns it into sign-in steps, error-center entries, stored settings and
 * notifications. Questions from the library open a step of the sign-in windows, whose answer goes
 * back through the completion that came with the question. Stopped runs and finished logouts lead
 * back to the logout window, where m_lastLogoutError and m_autoRelogin decide what it shows. A
 * finished login makes the logout manager, which the sign-out methods need. connectWindows has to
 * be called once a shared pointer owns the object.
 */
#include "VQX3ClientDelegate.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLAutoDiscoveryProfile.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateDelegate.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateUtilities.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/User/KXClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/Contacts/Model/VQX3ContactNameOrder.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3ConfigurationUpdateDelegate.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/SignIn/VQX3LogoutManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/SignIn/VQX3ProxyAuthenticationManager.h"
#include "Sources/SignIn/VQX3RazuRuModeLogoutManager.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Sources/MainWindow/VQX3NexboardSettingsStore.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include <QUrl>

#include <utility>

namespace {

const QString& ProxyService = VQXLCredentialServiceNames::Proxy;
const QString& AutoConfigService = VQXLCredentialServiceNames::AutoConfig;
const QString& OAuthService = VQXLCredentialServiceNames::OAuth;
const QString& PrukService = VQXLCredentialServiceNames::Pruk;
const QString& SipService = VQXLCredentialServiceNames::Sip;
const QString& UnifiedPortalService = VQXLCredentialServiceNames::UnifiedPortal;

constexpr int ConfigurationSourceProcess = 1;
constexpr int UpdateStatusFailed = 3;
// The Error numbers up to 23 are the keys of entries in the error center: they are added, looked
// up and removed by number.
constexpr int ErrorSettingsFileCredentialsRefused = 2;
constexpr int ErrorPendingServiceImpactingUpdate = 11;
constexpr int ErrorPendingUpdateCredentials = 12;
constexpr int ErrorClientIdentityExpiry = 23;
// Goes with VQXLClientConfigurationErrorDomain when clientDidFinishLogin cannot configure the
// connection for the user.
constexpr int RefusedUserErrorCode = 3;
constexpr int StepAnswerCancel = 3;

// A challenge without a credential cache gives an empty name, so callers need no null check of
// their own.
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
                                       std::shared_ptr<VQXLUserData> userData,
                                       std::shared_ptr<VQX3MainWindowSession> session,
                                       std::shared_ptr<VQX3ConfigurationStateManager> configurationState,
                                       std::shared_ptr<VQX3ClientSessionHost> host)
    : m_windowManager(std::move(windowsManager)), m_connectionManager(std::move(connectionManager)),
      m_userData(std::move(userData)), m_host(std::move(host)), m_session(std::move(session)),
      m_configurationState(std::move(configurationState)) {
    // Both are used without a null check throughout the class, the session already on the next
    // line. Q_ASSERT is compiled out of ordinary release builds, so the caller has to guarantee
    // them. The window manager, the connection manager and the host may be null and are tested
    // where they are used.
    Q_ASSERT(m_session && m_configurationState);
    const auto client = m_session->client();
    // The two delegates differ only in their kind, which the address of the slot decides. The
    // automatic one goes to the update timer in clientDidFinishLogin, the upgrade one to the check
    // in runAutoconfigOnUpgrade.
    for (auto* slot : {&m_automaticConfigurationUpdateDelegate, &m_upgradeConfigurationUpdateDelegate}) {
        auto delegate = std::make_shared<VQX3ConfigurationUpdateDelegate>(
            slot == &m_automaticConfigurationUpdateDelegate ? VQX3ConfigurationUpdateDelegate::Automatic
                                                            : VQX3ConfigurationUpdateDelegate::Upgrade,
            m_session->alertHandler(), m_session->errorCenter(), client);
        prepareConfigurationUpdateDelegate(*delegate, m_windowManager, m_session->oAuthManager());
        *slot = delegate;
    }
}

void VQX3ClientDelegate::prepareConfigurationUpdateDelegate(VQX3ConfigurationUpdateDelegate& delegate,
                                                            const std::shared_ptr<VQX3WindowManager>& windowManager,
                                                            std::shared_ptr<VQX3OAuthManager> oAuthManager) {
    // The hooks live in the delegate, so they hold the window manager weakly and do not prolong
    // its life. Once it is gone, showLoginStep returns false without calling the completion and
    // closeLoginWindow does nothing.
    std::weak_ptr<VQX3WindowManager> windows = windowManager;
    VQX3ConfigurationUpdateDelegate::Windows hooks;
    // The sign-in window asks for the session's client of the moment.
    hooks.showLoginStep = [windows](int type, const QVariantMap& options,
                                    VQX3ConfigurationUpdateDelegate::StepCompletion completion) {
        auto manager = windows.lock();
        return manager && manager->signInWindows().showLoginConfigurationWindowWithType(type, nullptr, options,
                                                                                        std::move(completion));
    };
    hooks.closeLoginWindow = [windows] {
        if (auto manager = windows.lock()) {
            manager->signInWindows().closeLoginWindow();
        }
    };
    delegate.setWindows(std::move(hooks));
    delegate.setOAuthManager(std::move(oAuthManager));
}

// This and the accessors below ask the session on each call and keep no copy, so a manager that
// the session replaces is picked up at the next use. The code here treats the result as possibly
// null.
std::shared_ptr<VQX3ConfigFactory> VQX3ClientDelegate::configFactory() const { return m_session->configFactory(); }

std::shared_ptr<VQX3Devices> VQX3ClientDelegate::devices() const { return m_session->devices(); }

std::shared_ptr<VQX3CallSessionManager> VQX3ClientDelegate::callSessionManager() const {
    return m_session->callSessionManager();
}

std::shared_ptr<VQX3CloudManager> VQX3ClientDelegate::cloudManager() const { return m_session->cloudManager(); }

std::shared_ptr<VQX3OAuthManager> VQX3ClientDelegate::oAuthManager() const { return m_session->oAuthManager(); }

std::shared_ptr<VQX3ProxyAuthenticationManager> VQX3ClientDelegate::proxyAuthenticationManager() const {
    return m_session->proxyAuthenticationManager();
}

bool VQX3ClientDelegate::prukAccountExists() {
    auto manager = cloudManager();
    return manager && manager->accountExists();
}

bool VQX3ClientDelegate::oAuthAccountExists() {
    auto manager = oAuthManager();
    return manager && manager->isUsingOAuth();
}

QString VQX3ClientDelegate::currentBundleVersion() { return Bundle::mainBundle().bundleVersion(); }

void VQX3ClientDelegate::logCalled(const char* method) const {
    VQX3Log::info("[%@] Called method: %@", ClassName, QString::fromLatin1(method));
}

// Opens one step of the sign-in window; the completion receives the step's answer code and its
// values. Without a window manager it returns false and the completion is not called. The client
// is passed as a shared pointer, which is null if no shared pointer owns it.
bool VQX3ClientDelegate::showStep(VQXLClient& client, int type, const QVariantMap& options,
                                  std::function<void(int, const QVariantMap&)> completion) {
    return m_windowManager && m_windowManager->signInWindows().showLoginConfigurationWindowWithType(
                                  type, client.weak_from_this().lock(), options, std::move(completion));
}

void VQX3ClientDelegate::clientDidStartInitialization(VQXLClient&) { logCalled("clientDidStartInitialization:"); }

void VQX3ClientDelegate::clientDidFinishInitialization(VQXLClient&) {
    logCalled("clientDidFinishInitialization:");
    // An empty value means that no version was recorded yet. Storing the current one makes the
    // comparisons in configurationUpdateTimerDidStart and runAutoconfigOnUpgrade come out equal,
    // so a fresh installation is not taken for an upgrade.
    if (VQX3UserDefaultsUtil::previousBundleVersion().isEmpty()) {
        const QString current = currentBundleVersion();
        VQX3UserDefaultsUtil::setPreviousBundleVersion(current);
        VQX3Log::info("[%@] Found empty value for 'previousBundleVersion', will be set to %@. { Called from: %@ }",
                      ClassName, current, QStringLiteral("clientDidFinishInitialization:"));
    }
}

void VQX3ClientDelegate::clientDidStopInitialization(VQXLClient& client, const Error& error) {
    logCalled("clientDidStopInitialization:error:");
    reportInvalidConfiguration(client, error);
}

void VQX3ClientDelegate::clientDidStartConfiguration(VQXLClient&) {
    logCalled("clientDidStartConfiguration:");
    // closeWindows leaves the sign-in and logout windows alone, which is why the logout window is
    // closed separately below.
    closeWindows();
    if (m_windowManager) {
        m_windowManager->signInWindows().closeLogoutWindow();
    }
    // Counted anew for each configuration run: a credential request of the AutoConfig service sets
    // it, and the analytics report at the end of the run reads it.
    m_autoConfigurationAuthenticationRequired = false;
}

void VQX3ClientDelegate::clientDidRequestProfile(VQXLClient& client,
                                                 const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles,
                                                 const QString& lastProfileName, ProfileCompletion completion) {
    logCalled("clientDidRequestProfile:profiles:lastProfileName:completionHandler:");
    QVariantMap options;
    if (!profiles.isEmpty()) {
        // The names in the library's order; the step answers the index of the chosen one.
        QStringList names;
        // A null profile still adds an empty name. Skipping it would shift the names after it, and
        // the index the step answers would then pick the wrong entry of profiles.
        for (const auto& profile : profiles) {
            names.append(profile ? profile->name() : QString());
        }
        options.insert(QStringLiteral("VQX3AutoDiscoveryProfilesKey"), names);
    }
    if (!lastProfileName.isEmpty()) {
        options.insert(QStringLiteral("VQX3LastProfileKey"), lastProfileName);
    }
    showStep(client, StepProfile, options, [profiles, completion](int code, const QVariantMap& values) {
        // A missing index counts as 0, the first profile. With three profiles, index 2 gives the
        // last one, while 3 or -1 gives null; with an empty list no index is valid and the answer
        // is null as well. The list is captured by value because the step answers later.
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
    // Proxy requests leave the common path here, before the completion is wrapped: they get no
    // error-center entry and no VQXLClientDidRequestCredentialNotification. The accept and cancel
    // callbacks branch on the same service, so the proxy manager sees the whole course of its
    // challenges.
    if (service == ProxyService) {
        VQX3Log::info("[%@] Received credential request from VQXLProxyCredentialServiceName. It will be handled in "
                      "proxyAuthenticationManager",
                      ClassName);
        if (auto proxy = proxyAuthenticationManager()) {
            proxy->handleProxyChallenge(challenge, std::move(completion));
        }
        return;
    }
    // The request is parked in the error center and handed on as well: whichever answers
    // first is its one answer (a later request that replaces the parked one cancels it).
    auto unanswered = std::make_shared<CredentialCompletion>(std::move(completion));
    completion = [unanswered](int action, const QString& user, const QString& password) {
        // The copies of this lambda share one holder. It is emptied before the answer is called,
        // so a second answer that arrives from inside the first call already finds nothing to
        // call.
        if (const CredentialCompletion answer = std::exchange(*unanswered, nullptr)) {
            answer(action, user, password);
        }
    };
    auto& errorCenter = m_session->errorCenter();
    // clientDidAcceptCredential and clientDidCancelCredential take the entry out again for the
    // same challenge.
    errorCenter.addNotification(errorCenter.errorNotificationForChallenge(*challenge),
                                VQX3CredentialErrorData::initWithChallenge(challenge, completion));
    if (service == AutoConfigService) {
        m_autoConfigurationAuthenticationRequired = true;
    }
    VQX3Log::info("[%@] Received credential request from service: %@", ClassName, service);
    const VQXLClientState state = client.state();
    // OAuth requests are handled in any client state, because requestOAuthCredential tells
    // configuring from the other states itself. The other services open something only while the
    // client is configuring; otherwise the entry parked above is the only way left to answer them.
    if (service == OAuthService) {
        VQX3Log::info("[%@] Received credential request from OAuth service with clientState: %d challenge: %@",
                      ClassName, static_cast<int>(state), challenge->description());
        requestOAuthCredential(state, challenge, completion);
    } else if (state == VQXLClientState::Configuring) {
        // Only a Pruk challenge with failure count 0 starts the account sign-in. After a failed
        // attempt, with a count of 1 for example, nothing opens and the request stays with its
        // error-center entry. The order of the two branches matters, since the second one accepts
        // any count.
        if (service == PrukService && challenge->challenge().failureCount() != 0) {
            VQX3Log::error("[%@] Ignoring Pruk credential challenge: %@", ClassName, challenge->description());
        } else if (service == PrukService) {
            if (auto cloud = cloudManager()) {
                cloud->setAccountExists(true);
                cloud->requestAuthenticationForChallenge(
                    challenge, true, [completion](int code, const QString& value, const QString& result) {
                        completion(code, value, result);
                    });
            }
        } else {
            showStep(client, StepCredentials, {{QStringLiteral("challenge"), QVariant::fromValue(challenge)}},
                     [completion](int code, const QVariantMap& values) {
                         // The step's code is passed on unchanged as the action. A step that ends
                         // without values, as a cancelled one may, gives an empty user and
                         // password.
                         completion(code, values.value(QStringLiteral("user")).toString(),
                                    values.value(QStringLiteral("password")).toString());
                     });
        }
    } else {
        VQX3Log::warn("[%@] Client did receive credential request when VQXLCLient is not configuring. Not showing "
                      "window for it. Will be handled through the settigns.",
                      ClassName);
    }
    // Posted for each request that is not a proxy one, whether or not a window opened. The request
    // may already be answered by then, for example by the skip in requestOAuthCredential.
    post(VQXLClientDidRequestCredentialNotification);
}

void VQX3ClientDelegate::requestOAuthCredential(VQXLClientState state, const std::shared_ptr<VQXLChallenge>& challenge,
                                                const CredentialCompletion& completion) {
    auto oAuth = oAuthManager();
    if (!oAuth) {
        return;
    }
    // Once a credential has been used, the manager lets the browser open only by user action. A
    // challenge that may be skipped then opens no browser on its own; one that may not be skipped
    // still goes to the request below.
    if (challenge->options().value(VQXLChallengeOptionIsSkipAllowedKey).toBool() &&
        oAuth->canShowBrowserByUserActionOnly()) {
        // The options may carry authentication addresses: only their names are logged.
        VQX3Log::info("[%@] Ignoring OAuth credential challenge: %@ options: %@", ClassName, challenge->description(),
                      challenge->options().keys().join(QStringLiteral(", ")));
        // While configuring, the request is answered with a skip at once. In other states nothing
        // is answered here, and the request stays open in the error center.
        if (state == VQXLClientState::Configuring) {
            completion(VQXLChallenge::ActionSkip, QString(), QString());
        }
        return;
    }
    // The sign-in in the browser can outlast this object. The answer still reaches the library
    // then; only the flag on the OAuth manager is left unset.
    std::weak_ptr<VQX3ClientDelegate> weak = weak_from_this();
    oAuth->requestAuthenticationForChallenge(
        challenge, state == VQXLClientState::Configuring, state != VQXLClientState::Configuring,
        [weak, completion](int action, const QString& user, const QString& password) {
            // From now on skippable challenges no longer open the browser by themselves, until
            // clientDidFinishLogout lifts this. The flag is set before the completion is called,
            // so a challenge raised from within that call already meets it.
            if (action == VQXLChallenge::ActionUseCredential) {
                if (auto self = weak.lock()) {
                    if (auto manager = self->oAuthManager()) {
                        manager->setCanShowBrowserByUserActionOnly(true);
                    }
                }
            }
            completion(action, user, password);
        });
}

void VQX3ClientDelegate::clientDidAcceptCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge) {
    logCalled("clientDidAcceptCredential:challenge:");
    // A null challenge takes this branch too, which keeps it away from the dereference further
    // down. The conditional below then passes nothing to the proxy manager, so such a call is only
    // logged.
    if (!challenge || serviceOf(*challenge) == ProxyService) {
        VQX3Log::info("[%@] VQXLProxyCredentialServiceName credential request accepted. It will be handled in "
                      "proxyAuthenticationManager",
                      ClassName);
        if (auto proxy = challenge ? proxyAuthenticationManager() : nullptr) {
            proxy->handleProxyChallengeAccept(challenge);
        }
        return;
    }
    m_session->errorCenter().removeChallengeErrorNotification(*challenge);
    post(VQXLClientDidAcceptCredentialNotification);
}

void VQX3ClientDelegate::clientDidCancelCredential(VQXLClient&, std::shared_ptr<VQXLChallenge> challenge) {
    logCalled("clientDidCancelCredential:challenge:");
    if (!challenge || serviceOf(*challenge) == ProxyService) {
        VQX3Log::info("[%@] VQXLProxyCredentialServiceName credential request cancelled. It will be handled in "
                      "proxyAuthenticationManager",
                      ClassName);
        if (auto proxy = challenge ? proxyAuthenticationManager() : nullptr) {
            proxy->handleProxyChallengeCancel(challenge);
        }
        return;
    }
    auto& errorCenter = m_session->errorCenter();
    // The same mapping as in clientDidRequestCredential turns the challenge into the key its entry
    // was added under.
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
    // The library's options go to the step as they came, apart from lastAddressKey: insert()
    // replaces a value already stored under it. With an empty last address nothing is added. The
    // web and e-mail requests share this method and differ only in the step type.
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
    // A missing client certificate (734) shows no message.
    if (error && error->domain() == KXErrorDomain && error->code() != 734) {
        // Errors of other domains bring no message either, and the pointer is null when the
        // request does not follow a failure.
        options.insert(QStringLiteral("VQX3LoginConfigurationClientCertificateErroryMessageKey"),
                       VQX3ErrorTranslator::descriptionForError(*error));
    }
    if (!lastIdentity.isEmpty()) {
        options.insert(QStringLiteral("VQX3LoginConfigurationClientCertificateKey"), lastIdentity);
    }
    // Unlike the other steps, this one hands back the whole map of values, because the identity
    // itself is a map.
    showStep(client, StepClientIdentity, options,
             [completion](int code, const QVariantMap& values) { completion(code, values); });
}

void VQX3ClientDelegate::clientDidRequestManualConfiguration(VQXLClient& client,
                                                             ManualConfigurationCompletion completion) {
    logCalled("clientDidRequestManualConfiguration:completionHandler:");
    // The sign-in window only says what goes on; the settings are entered in the
    // settings window of the full client, whose closing answers the library.
    showStep(client, StepManualConfiguration, {}, nullptr);
    // The step above was given no completion, so an answer can come only from the settings window.
    // Without a window manager the request is cancelled here instead of being left open.
    if (!m_windowManager) {
        VQX3Log::warn("[%@] No settings window for the manual configuration; cancelling it", ClassName);
        completion(StepAnswerCancel, nullptr);
        return;
    }
    m_windowManager->showConfigurationWindowWithSelectedCategoryKey(
        QString(), QString(), VQXLApplicationMode::Full,
        [completion](int code, const std::shared_ptr<VQXLXSDConfigurationData>& data) { completion(code, data); });
}

void VQX3ClientDelegate::clientDidRequestApplicationMode(VQXLClient& client, BoolCompletion completion) {
    logCalled("clientDidRequestApplicationMode:completionHandler:");
    // While the user chooses, the install manager sees a meet-me-only client.
    m_configurationState->publishTemporaryRazuRuOnlyConfiguration();
    showStep(client, StepApplicationMode, {}, [state = m_configurationState, completion](int code, const QVariantMap&) {
        // The lambda holds the state manager itself and not this object, so the temporary
        // configuration is withdrawn even if the delegate is gone by then. It is withdrawn before
        // the answer, so that the library's reaction no longer meets it. Code 1 answers true;
        // every other code, a cancel included, answers false.
        state->removeTemporaryPublishedConfiguration();
        completion(code == 1);
    });
}

void VQX3ClientDelegate::clientDidRequestSuccessConfirmation(VQXLClient& client, CodeCompletion completion) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("clientDidRequestSuccessConfirmation:completionHandler:"), ClassName);
    showStep(client, StepOnlineMeetingsSuccess, {}, [completion](int code, const QVariantMap&) { completion(code); });
}

void VQX3ClientDelegate::clientDidRequestUserPreferences(VQXLClient&, PreferencesCompletion completion) {
    logCalled("clientDidRequestUserPreferences:completionHandler:");
    QVariantMap preferences;
    if (auto factory = configFactory()) {
        if (auto config = factory->currentConfig()) {
            preferences = config->toDictionary();
        }
    }
    // Inserted last, so the stored opt-out wins over a value the configuration may have under the
    // same key, and is present even when there is no configuration.
    preferences.insert(VQXLClientUserPreferencesAnalyticsOptOutKey, VQX3UserDefaultsUtil::analyticsManualOptOut());
    completion(preferences);
}

void VQX3ClientDelegate::clientDidRequestRelogin(VQXLClient&, BoolCompletion completion) {
    logCalled("clientDidRequestRelogin:completionHandler:");
    m_session->errorCenter().clearNotifications();
    // The logout window appears in its relogin form before the library gets its answer, so it is
    // already up when the library acts on it. The user is not asked; the answer is always true.
    showLogoutWindow(true);
    completion(true);
}

void VQX3ClientDelegate::clientDidRequestPermissionToSaveConfiguration(VQXLClient&, const QVariantMap&,
                                                                       BoolCompletion completion) {
    logCalled("clientDidRequestPermissionToSaveConfiguration:arguments:completionHandler:");
    // Refused without asking, whatever the arguments say.
    completion(false);
}

void VQX3ClientDelegate::clientDidChangeConfiguration(VQXLClient& client,
                                                      std::shared_ptr<VQXLXSDConfigurationData> configuration,
                                                      int source) {
    logCalled("clientDidChangeConfiguration:configuration:source:");
    // Only a change with the process source is published as the current configuration; a change
    // from elsewhere just marks the state as changed.
    if (source == ConfigurationSourceProcess) {
        m_configurationState->publishCurrentConfiguration();
    } else {
        m_configurationState->setState(VQX3ConfigurationState::Changed);
    }
    const auto administration = configuration ? configuration->administrationConfiguration() : nullptr;
    // A missing configuration or administration section counts as analytics switched off.
    // Analytics run only if the configuration enables them and the user has not opted out. Both
    // are read again at each change, so a different opt-out takes effect here at the latest with
    // the next configuration.
    const bool analyticsEnabled = administration && administration->boolValue(QStringLiteral("analyticsEnabled"));
    const bool optOut = VQX3UserDefaultsUtil::analyticsManualOptOut();
    VQX3Log::info("[%@] starting/stopping Google Analytics. AnalyticsEnabled is '%hhd', manualOptOut is '%hhd'.",
                  ClassName, analyticsEnabled, optOut);
    if (analyticsEnabled && !optOut) {
        VQX3Analytics::start();
    } else {
        VQX3Analytics::stop();
    }
    // Without a configuration the stored dashboards and the update settings stay as they are, but
    // the notification below is still posted.
    if (configuration) {
        // Every user's dashboard keeps its messages section in step with the providers.
        VQX3NexboardSettingsStore::adjustStoredLayoutsToMessagingProviders(
            *m_session, VQX3VQXLXSDConfigurationDataExtensions::isAnyMessagingProviderEnabled(*configuration));
        m_session->updatesManager()->setupApplicationUpdates(configuration->automaticSoftwareUpdatesConfiguration());
    }
    // Names are sorted and shown in the language the configuration names.
    if (const auto manager = client.configurationManager()) {
        VQX3ContactNameOrder::setPreferedLocale(manager->systemLanguage());
    }
    VQX3CrashReporterConfiguration::updateSupportContactInformation(administration);
    // Posted last, so that listeners already find the adjusted dashboards, the new update settings
    // and the name language in place.
    post(VQXLClientReceivedNewConfiguration, QVariantMap{{VQXLClientReceivedNewConfigurationSourceKey, source}});
}

void VQX3ClientDelegate::clientDidFinishConfiguration(VQXLClient&, std::shared_ptr<VQXLXSDConfigurationData> data) {
    logCalled("clientDidFinishConfiguration:configurationData:");
    // The preferences that come with the data replace the stored ones only when this is not a
    // reconfiguration. The flag has to be read before it is cleared below.
    if (!m_reconfiguring) {
        if (data) {
            VQX3Log::info("[%@] Initializing user preferences with auto-configuration data.", ClassName);
            initializeUserPreferencesWithConfigurationData(data);
        } else {
            VQX3Log::error("[%@] Configuration data object is nil!", ClassName);
        }
    }
    // These three flags belong to one configuration run. Finishing, stopping and cancelling each
    // clear them, so that the next run does not inherit them.
    m_reconfiguring = false;
    m_configurationCancellable = false;
    m_loginAfterCancelledConfiguration = false;
    VQX3Analytics::reportAutoConfigurationResult(nullptr, m_autoConfigurationAuthenticationRequired);
    if (data) {
        VQX3CrashReporterConfiguration::updateSupportContactInformation(data->administrationConfiguration());
        m_session->updatesManager()->setupApplicationUpdates(data->automaticSoftwareUpdatesConfiguration());
    }
    auto factory = configFactory();
    if (auto config = factory ? factory->currentConfig() : nullptr; config && data) {
        // Done for first configurations and reconfigurations alike. On a first one it follows the
        // full reset in initializeUserPreferencesWithConfigurationData; on a reconfiguration this
        // softer reset is the only one.
        config->syncVQXItemsAndSoftResetValuesWithVQXLConfig(data);
    }
}

void VQX3ClientDelegate::initializeUserPreferencesWithConfigurationData(
    const std::shared_ptr<VQXLXSDConfigurationData>& data) {
    auto factory = configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    if (!config || !data) {
        return;
    }
    // The reset comes before the individual preferences, which would otherwise be overwritten by
    // it. Where a preference below has an unsupported value, the setting therefore keeps what the
    // reset left.
    config->syncVQXItemsAndResetValuesWithVQXLConfig(data);
    const auto preferences = data->userPreferences();
    if (!preferences) {
        // Data without a preferences section still has its reset stored.
        config->save();
        return;
    }
    config->application().setAutoAwayTime(preferences->intValue(QStringLiteral("autoAwayTime")));
    config->contacts().setMessagingAddressValidation(preferences->boolValue(QStringLiteral("addressValidation")));
    config->application().setApplicationAutoStart(preferences->boolValue(QStringLiteral("applicationAutoStart")));
    const qint64 priority = preferences->intValue(QStringLiteral("phoneNumberPriority"));
    // The configuration counts from 1, the stored setting from 0: 1 becomes 0 and 6 becomes 5.
    // Values such as 0 or 7 are only logged and leave the setting alone.
    if (priority >= 1 && priority <= 6) {
        config->contacts().setContactDefaultNumber(priority - 1);
    } else {
        VQX3Log::debug("[%@] Unsupported 'phoneNumberPriority' value: %ld", ClassName, priority);
    }
    const qint64 sortOrder = preferences->intValue(QStringLiteral("nameSortOrder"));
    // Sort and display order are converted in the same way: 1 is stored as 0 and 2 as 1. Anything
    // else is logged and changes nothing.
    if (sortOrder == 1 || sortOrder == 2) {
        config->contacts().setContactSortOrder(sortOrder == 2 ? 1 : 0);
    } else {
        VQX3Log::debug("[%@] Unsupported 'nameSortOrder' value: %ld", ClassName, sortOrder);
    }
    const qint64 displayOrder = preferences->intValue(QStringLiteral("nameDisplayOrder"));
    if (displayOrder == 1 || displayOrder == 2) {
        config->contacts().setContactDisplayOrder(displayOrder == 2 ? 1 : 0);
    } else {
        VQX3Log::debug("[%@] Unsupported 'nameDisplayOrder' value: %ld", ClassName, displayOrder);
    }
    const qint64 closeWindow = preferences->intValue(QStringLiteral("applicationCloseWindow"));
    // Three values map onto two actions: 1 and 2 are both stored as 0, and 3 as 1. The stored
    // number is therefore not the configured one less 1, as it is for the phone number priority.
    if (closeWindow >= 1 && closeWindow <= 3) {
        config->application().setMainWindowCloseAction(closeWindow == 3 ? 1 : 0);
    } else {
        VQX3Log::debug("[%@] Unsupported 'applicationCloseWindow' value: %ld", ClassName, closeWindow);
    }
    // A failed save is only logged; the caller goes on with the configuration object as it was set
    // above.
    if (!config->save()) {
        VQX3Log::error("[%@] Cannot save the user preferences", ClassName);
    }
}

void VQX3ClientDelegate::clientDidReceiveConfigurationProcessError(VQXLClient&, const Error& error) {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName,
                  QStringLiteral("clientDidReceiveConfigurationProcessError:"), ClassName);
    if (m_windowManager) {
        // No flag is reset and no window is closed here, unlike in clientDidStopConfiguration. The
        // error shows in the login window, whose controls are enabled again so that the user can
        // go on from there.
        m_windowManager->signInWindows().showLoginWindowError(error);
        m_windowManager->signInWindows().enableLoginWindowControls(true);
    }
}

void VQX3ClientDelegate::clientDidStopConfiguration(VQXLClient& client, const Error& error) {
    logCalled("clientDidStopConfiguration:error:");
    m_reconfiguring = false;
    m_configurationCancellable = false;
    m_loginAfterCancelledConfiguration = false;
    // Reported with the error, where clientDidFinishConfiguration passes null for success. The
    // invalid configuration is reported afterwards and leads back to the logout window.
    VQX3Analytics::reportAutoConfigurationResult(&error, m_autoConfigurationAuthenticationRequired);
    reportInvalidConfiguration(client, error);
}

void VQX3ClientDelegate::clientDidCancelConfiguration(VQXLClient&) {
    logCalled("clientDidCancelConfiguration:");
    if (m_windowManager) {
        m_windowManager->signInWindows().closeLoginWindow();
    }
    m_reconfiguring = false;
    m_configurationCancellable = false;
    // The wish to sign in after the cancelled run is taken and cleared in one step. m_autoRelogin
    // holds it just for the call below and is then lowered, so a later logout does not come up in
    // the relogin form because of it.
    m_autoRelogin = std::exchange(m_loginAfterCancelledConfiguration, false);
    showLogoutWindow(m_autoRelogin);
    m_autoRelogin = false;
}

void VQX3ClientDelegate::clientDidStartLogin(VQXLClient& client) {
    logCalled("clientDidStartLogin:");
    if (m_windowManager) {
        m_windowManager->closeConfigurationWindow();
    }
    // Update operations left over from before are cancelled, so that they do not run into the
    // sign-in. clientDidFinishLogin starts the update timer again.
    if (auto updates = client.configurationUpdateManager(); updates && updates->hasPendingOperations()) {
        VQX3Log::warn("[%@] Client did start login. Canceling all pending update operations!", ClassName);
        updates->cancelPendingOperations();
    }
    post(VQXLClientDidStartLoginNotification);
}

void VQX3ClientDelegate::clientDidFinishLogin(VQXLClient& client, std::shared_ptr<KXUser> user) {
    logCalled("clientDidFinishLogin:user:");
    // Made before anything below can sign out: logout() does nothing without a logout manager, and
    // the refusal further down depends on it. The manager belongs to this object, so it gets only
    // a weak pointer back; a shared one would keep both alive.
    if (client.applicationMode() == VQXLClient::ApplicationModeFull) {
        m_logoutManager = std::make_shared<VQX3LogoutManager>(weak_from_this(), m_session);
    } else {
        m_logoutManager = std::make_shared<VQX3RazuRuModeLogoutManager>(weak_from_this(), m_session);
    }
    m_session->errorCenter().removeNotification(ErrorSettingsFileCredentialsRefused);
    QString username;
    const VQXLClient::ApplicationMode mode = client.applicationMode();
    // The full mode takes the account name from the SIP cache, the named-meeting mode from the
    // portal cache. In other modes, or without a cache, the name stays empty.
    if (mode == VQXLClient::ApplicationModeFull || mode == VQXLClient::ApplicationModeNamedMeetingOnly) {
        const auto cache = client.credentialMediator()->credentialCacheForService(
            mode == VQXLClient::ApplicationModeFull ? SipService : UnifiedPortalService);
        username = cache ? cache->account() : QString();
    }
    if (!m_connectionManager || !m_connectionManager->configureConnectionForUser(user, username, m_userData)) {
        // The error is set before logout(), because showLogoutWindow reads it at the end of the
        // sign-out. A missing connection manager is treated like a refused user. The return keeps
        // the update timer, the host and the login notification from starting for this user.
        m_lastLogoutError = Error(VQXLClientConfigurationErrorDomain, RefusedUserErrorCode);
        logout();
        return;
    }
    if (const auto manager = client.configurationManager(); manager && manager->configurationData()) {
        m_session->updatesManager()->setupApplicationUpdates(
            manager->configurationData()->automaticSoftwareUpdatesConfiguration());
    }
    const auto updates = client.configurationUpdateManager();
    if (updates) {
        // The answer may come after a sign-out or after these objects are gone. Weak pointers keep
        // the stored callback from prolonging their lives, and the check needs all three, so it is
        // dropped if one is missing.
        std::weak_ptr<VQX3ClientDelegate> weak = weak_from_this();
        std::weak_ptr<VQXLConfigurationUpdateManager> weakUpdates = updates;
        std::weak_ptr<VQXLClient> weakClient = client.weak_from_this();
        updates->startTimer(10.0, m_automaticConfigurationUpdateDelegate,
                            [weak, weakUpdates, weakClient](std::optional<Error> error) {
                                auto self = weak.lock();
                                auto manager = weakUpdates.lock();
                                auto theClient = weakClient.lock();
                                if (!self || !manager || !theClient) {
                                    return;
                                }
                                self->configurationUpdateTimerDidStart(*theClient, manager, error);
                            });
    }
    // When the check starts, its answer publishes the login notification; otherwise this method
    // does so at its end. With 1.0 recorded and 1.1 running the notification waits for the check;
    // with 1.1 in both places it goes out directly.
    const bool upgradeCheckStarted = updates && runAutoconfigOnUpgrade(updates);
    // The user is in, so an error kept from an earlier attempt must not appear at the next
    // sign-out.
    m_lastLogoutError.reset();
    // The host hears of the user before the connection starts, so it is already prepared when the
    // server answers.
    if (m_host) {
        m_host->signedInUserDidChange(user);
    }
    m_connectionManager->connectToServer(!m_autoRelogin, {});
    if (!upgradeCheckStarted) {
        publishLoginNotification();
    }
}

void VQX3ClientDelegate::configurationUpdateTimerDidStart(
    VQXLClient& client, const std::shared_ptr<VQXLConfigurationUpdateManager>& updates,
    const std::optional<Error>& error) {
    if (error) {
        VQX3Log::error("[%@] Failed to start configuration update timer: %@.. { Called from: %@ }", ClassName,
                       error->localizedDescription(), QStringLiteral("clientDidFinishLogin:user:"));
    } else {
        VQX3Log::info("[%@] Configuration update timer has been successfully started.", ClassName);
    }
    // A timer that failed to start does not prevent this check. There are two reasons for it: a
    // bundle version other than the recorded one, or the flag clientDidStartLogout leaves when an
    // update was still pending.
    const bool versionChanged = VQX3UserDefaultsUtil::previousBundleVersion() != currentBundleVersion();
    const bool checkOnStartup = VQX3UserDefaultsUtil::checkForConfigurationUpdatesOnStartup();
    // The timer's answer can arrive after the user has signed out again, hence the look at the
    // state of the moment.
    if ((!versionChanged && !checkOnStartup) || client.state() != VQXLClientState::SignedIn) {
        return;
    }
    VQX3Log::info(
        "[%@] Will check for configuration updates. Version changed: %hhd, 'CheckForConfigurationUpdatesOnStartup' "
        "flag: %hhd.. { Called from: %@ }",
        ClassName, versionChanged, checkOnStartup, QStringLiteral("clientDidFinishLogin:user:"));
    updates->startPeriodicUpdateWithAdditionalArguments({}, [](int status) {
        // After a failure both markers stay as they were, so the next sign-in finds the same
        // reason and checks again.
        if (status != UpdateStatusFailed) {
            VQX3UserDefaultsUtil::setCheckForConfigurationUpdatesOnStartup(false);
            VQX3UserDefaultsUtil::setPreviousBundleVersion(currentBundleVersion());
        }
    });
}

bool VQX3ClientDelegate::runAutoconfigOnUpgrade(const std::shared_ptr<VQXLConfigurationUpdateManager>& updateManager) {
    const QString previous = VQX3UserDefaultsUtil::previousBundleVersion();
    const QString current = currentBundleVersion();
    // False tells clientDidFinishLogin to publish the login notification itself. True passes that
    // duty to the callback below.
    if (!updateManager || previous == current) {
        return false;
    }
    VQX3Log::info("[%@] Will check for configuration updates due to bundle version change, from: %@ to: %@. { Called "
                  "from: %@ }",
                  ClassName, previous, current, QStringLiteral("runAutoconfigOnUpgrade:"));
    const QVariantMap arguments{{VQXLConfigurationUpdateInputArgumentStartTimeoutKey, 0},
                                {VQXLConfigurationUpdateInputArgumentReloginDelay, 1.0},
                                {VQXLConfigurationUpdateInputArgumentCompletionTimeoutKey, 20},
                                {VQXLConfigurationUpdateInputArgumentForceUpdateKey, 1}};
    // The version is captured when the check starts, so the one recorded afterwards is the one
    // that was checked. If this object is gone by the time of the answer, nothing is recorded and
    // the next sign-in checks again.
    std::weak_ptr<VQX3ClientDelegate> weak = weak_from_this();
    updateManager->checkForUpdates(
        m_upgradeConfigurationUpdateDelegate, arguments, [weak, current](int status, const QVariantMap& output) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            VQX3Log::info("[%@] Completed configurations check after bundle version change, status is: %@. { Called "
                          "from: %@ }",
                          ClassName, VQXLConfigurationUpdateUtilities::stringWithStatus(status),
                          QStringLiteral("runAutoconfigOnUpgrade:"));
            // A failed check leaves the old version recorded, which makes the next sign-in try
            // again. It does not hold up the login notification by itself.
            if (status != UpdateStatusFailed) {
                VQX3UserDefaultsUtil::setPreviousBundleVersion(current);
            }
            // With a relogin due, the main window must not open for a session that is about to
            // end. The new sign-in passes through clientDidFinishLogin again and publishes the
            // notification then.
            if (output.value(VQXLConfigurationUpdateOutputArgumentReloginRequiredKey).toBool()) {
                VQX3Log::warn("[%@] Will not publish login notification because we need to relogin", ClassName);
            } else {
                self->publishLoginNotification();
            }
        });
    return true;
}

void VQX3ClientDelegate::clientDidStopLogin(VQXLClient& client, const Error& error) {
    logCalled("clientDidStopLogin:error:");
    reportInvalidConfiguration(client, error);
}

void VQX3ClientDelegate::clientDidStartLogout(VQXLClient& client) {
    logCalled("clientDidStartLogout:");
    auto& errorCenter = m_session->errorCenter();
    // The two pending entries have to be read now, because clientDidFinishLogout clears the error
    // center. The flag in the user defaults carries them over to the next sign-in, where
    // configurationUpdateTimerDidStart acts on it.
    if (errorCenter.hasNotification(ErrorPendingServiceImpactingUpdate)) {
        VQX3Log::warn("[%@] There is a pending configuration update with service impacting changes!", ClassName);
        VQX3UserDefaultsUtil::setCheckForConfigurationUpdatesOnStartup(true);
    }
    if (errorCenter.hasNotification(ErrorPendingUpdateCredentials)) {
        VQX3Log::warn("[%@] There is a pending configuration update waiting for credentials!", ClassName);
        VQX3UserDefaultsUtil::setCheckForConfigurationUpdatesOnStartup(true);
    }
    if (auto updates = client.configurationUpdateManager()) {
        // The timer stops first, so that it cannot start a new operation after the pending ones
        // were cancelled.
        updates->stopTimer();
        if (updates->hasPendingOperations()) {
            VQX3Log::warn("[%@] Client did start logout. Canceling all pending update operations!", ClassName);
            updates->cancelPendingOperations();
        }
    }
    if (m_host) {
        m_host->stopMeetings();
    }
    closeWindows();
    if (m_windowManager) {
        // Goes straight to the sign-in windows: this class's own showLogoutWindow would use up
        // m_lastLogoutError, which is needed when the sign-out has finished. The window shows the
        // progress message for now, and clientDidFinishLogout brings it into its final form.
        m_windowManager->signInWindows().showLogoutWindow(false);
        m_windowManager->signInWindows().showLoggingOutMessage();
    }
}

void VQX3ClientDelegate::clientDidFinishLogout(VQXLClient&) {
    logCalled("clientDidFinishLogout:");
    // The connection lets go of the user's settings before the logout window offers a new sign-in.
    if (m_connectionManager) {
        m_connectionManager->clearConfiguration();
    }
    // The collaboration lets the signed-out user's service go.
    if (m_host) {
        m_host->signedInUserDidChange(nullptr);
    }
    m_session->errorCenter().clearNotifications();
    // Shows a kept error, such as the refused user from clientDidFinishLogin. The relogin flag is
    // lowered right after, so it counts for this one sign-out.
    showLogoutWindow(m_autoRelogin);
    m_autoRelogin = false;
    if (auto oAuth = oAuthManager()) {
        // Undoes what requestOAuthCredential set after a used credential, so the browser may open
        // by itself again at the next sign-in.
        oAuth->setCanShowBrowserByUserActionOnly(false);
    }
}

void VQX3ClientDelegate::clientDidStartShutdown(VQXLClient&) { logCalled("clientDidStartShutdown:"); }

void VQX3ClientDelegate::clientDidFinishShutdown(VQXLClient&) {
    logCalled("clientDidFinishShutdown:");
    post(VQXLClientDidShutdownNotification);
}

void VQX3ClientDelegate::clientDidCreateKXClient(VQXLClient&, std::shared_ptr<KXClient> sdkClient) {
    logCalled("clientDidCreateKXClient:");
    // Set up and cleared in pairs: clientWillShutdownKXClient takes back both the media interfaces
    // and the video delegate while the client still exists.
    if (auto model = devices()) {
        model->setupMediaInterfaces();
    }
    // The call session manager hears of the video channels of every call.
    const auto services = sdkClient ? sdkClient->mediaServices() : nullptr;
    if (const auto videoInterface = services ? services->videoInterface() : nullptr) {
        // The video interface gets a weak pointer and does not keep the call session manager
        // alive. Without a manager the pointer is simply empty.
        videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>(callSessionManager()));
    }
}

void VQX3ClientDelegate::clientWillShutdownKXClient(VQXLClient&, std::shared_ptr<KXClient> sdkClient) {
    logCalled("clientWillShutdownKXClient:");
    if (auto model = devices()) {
        model->clearMediaInterfaces();
    }
    const auto services = sdkClient ? sdkClient->mediaServices() : nullptr;
    if (const auto videoInterface = services ? services->videoInterface() : nullptr) {
        videoInterface->setDelegate(std::weak_ptr<KXVideoInterfaceDelegate>());
    }
}

void VQX3ClientDelegate::clientIdentityManagerClientIdentityWillExpireInDays(VQXLClientIdentityManager&, int days) {
    // Zero takes the warning away; any other number adds the entry with the days as its detail,
    // for example 30.
    if (days != 0) {
        m_session->errorCenter().addNotification(ErrorClientIdentityExpiry, days);
    } else {
        m_session->errorCenter().removeNotification(ErrorClientIdentityExpiry);
    }
}

void VQX3ClientDelegate::clientIdentityManagerDidChangeClientIdentity(VQXLClientIdentityManager&) {
    // A warning about the old certificate no longer applies, whether the identity was changed here
    // or removed below.
    m_session->errorCenter().removeNotification(ErrorClientIdentityExpiry);
}

void VQX3ClientDelegate::clientIdentityManagerDidRemoveClientIdentity(VQXLClientIdentityManager&) {
    m_session->errorCenter().removeNotification(ErrorClientIdentityExpiry);
}

// Reached on one of two ways for a sign-in: directly from clientDidFinishLogin, or from the answer
// of the upgrade check.
void VQX3ClientDelegate::publishLoginNotification() {
    VQX3Log::info("[%@] Signed in", ClassName);
    // The window manager shows the main window on it, after the form's delay.
    post(VQXLClientDidLoginNotification);
}

void VQX3ClientDelegate::restartInteractiveConfiguration(VQXLClient&, std::function<void()> completionHandler) {
    logCalled("restartInteractiveConfiguration:completionHandler:");
    if (m_windowManager) {
        m_windowManager->signInWindows().showLogoutClearingDataMessage();
    }
    // The wipe may answer late, so this object is held weakly. Its result is ignored: whether a
    // configuration can start is decided by the state of the client alone.
    std::weak_ptr<VQX3ClientDelegate> weak = weak_from_this();
    auto finish = [weak, completionHandler](bool) {
        if (auto self = weak.lock()) {
            // The session's client: the one the wipe has just reset.
            auto client = self->m_session->client();
            // Only a client in the initial state can start from the beginning. Any other state is
            // logged, and the logout window with its clearing message then stays open.
            if (client && client->state() != VQXLClientState::Initial) {
                VQX3Log::info("[%@] Cannot start configuration, invalid client state: %ld", ClassName,
                              static_cast<qint64>(client->state()));
            } else if (client) {
                if (self->m_windowManager) {
                    self->m_windowManager->signInWindows().closeLogoutWindow();
                }
                client->startInitializationWithUserData(self->m_userData);
            }
        }
        // The handler is called in every case, even if this object is gone or the client could not
        // start, so it says that the attempt is over and not that it succeeded.
        if (completionHandler) {
            dispatchMain(completionHandler);
        }
    };
    if (m_host) {
        m_host->wipeApplicationConfiguration(finish);
    } else {
        // Without a host nothing can be wiped, and the configuration starts at once if the client
        // is still in its initial state.
        finish(false);
    }
}

void VQX3ClientDelegate::startInteractiveConfiguration(VQXLClient& client, int configurationMethod) {
    VQX3Log::info("[%@] Starting interactive configuration with method %d", ClassName, configurationMethod);
    // Works on the client as it is and wipes nothing, unlike restartInteractiveConfiguration.
    client.startInteractiveReconfigurationWithConfigurationMethod(configurationMethod);
}

// Closes the working windows but neither the login nor the logout window. Callers that want those
// closed do it themselves, since some of them are about to show one of the two.
void VQX3ClientDelegate::closeWindows() {
    if (!m_windowManager) {
        return;
    }
    m_windowManager->closeMainWindow();
    m_windowManager->engagementBar().closeEngagementBar();
    m_windowManager->closeConfigurationWindow();
    m_windowManager->closeDialpadWindow();
    m_windowManager->signInWindows().closeBrowserWindow();
    m_windowManager->closeDebugWindow();
}

void VQX3ClientDelegate::showLogoutWindow(bool relogin) {
    closeWindows();
    if (m_windowManager) {
        m_windowManager->signInWindows().closeLoginWindow();
        m_windowManager->signInWindows().showLogoutWindow(relogin);
        // The error comes after the window is shown, so that it lands in the window now on screen.
        if (m_lastLogoutError) {
            m_windowManager->signInWindows().showLogoutWindowError(*m_lastLogoutError);
        }
    }
    // An error is shown once. It is dropped here even without a window manager, so that it cannot
    // turn up at a later, unrelated sign-out.
    m_lastLogoutError.reset();
}

// The common end of a stopped initialization, configuration or login. The error is stored before
// showLogoutWindow, which displays and then drops it, and the relogin flag is lowered once the
// window has used it.
void VQX3ClientDelegate::reportInvalidConfiguration(VQXLClient&, const Error& error) {
    VQX3Log::error("[%@] Invalid configuration: %@", ClassName, error.localizedDescription());
    m_configurationState->setState(VQX3ConfigurationState::Invalid);
    m_lastLogoutError = error;
    showLogoutWindow(m_autoRelogin);
    m_autoRelogin = false;
}

void VQX3ClientDelegate::relogin() {
    logCalled("relogin");
    // clientDidFinishLogin sets the logout manager. As long as there is none, this and the four
    // methods below do nothing, and the completion handlers given to them are not called.
    if (m_logoutManager) {
        m_logoutManager->relogin();
    }
}

void VQX3ClientDelegate::reloginWithCustomDialogTitle(const QString& title, const QString& message,
                                                      const QString& positiveButtonName,
                                                      const QString& negativeButtonName,
                                                      std::function<void()> completionHandler) {
    logCalled("reloginWithCustomDialogTitle:message:positiveButtonName:negativeButtonName:completionHandler:");
    if (m_logoutManager) {
        m_logoutManager->reloginWithCustomDialogTitle(title, message, positiveButtonName, negativeButtonName,
                                                      std::move(completionHandler));
    }
}

void VQX3ClientDelegate::logout() {
    logCalled("logout");
    if (m_logoutManager) {
        m_logoutManager->logout();
    }
}

void VQX3ClientDelegate::logoutWithCompletionHandler(std::function<void()> completionHandler) {
    logCalled("logoutWithCompletionHandler:");
    if (m_logoutManager) {
        m_logoutManager->logoutWithCompletionHandler(std::move(completionHandler));
    }
}

void VQX3ClientDelegate::logoutWithRelogin(bool relogin, std::function<void()> logoutCompletionHandler) {
    logCalled("logoutWithRelogin:logoutCompletionHandler:");
    if (m_logoutManager) {
        m_logoutManager->logoutWithRelogin(relogin, std::move(logoutCompletionHandler));
    }
}

// Joins the OAuth manager, the cloud manager and the window manager. This cannot be part of the
// constructor, because shared_from_this() and weak_from_this() work only once a shared pointer
// owns the object. The hooks hold the window manager weakly, as they are stored in managers that
// may outlive it.
void VQX3ClientDelegate::connectWindows() {
    if (!m_windowManager) {
        return;
    }
    // The OAuth and cloud-account sign-ins open the window manager's browser.
    std::weak_ptr<VQX3WindowManager> windows = m_windowManager;
    if (auto oAuth = oAuthManager()) {
        // The window always answers, closing included: the OAuth manager decides what a
        // closed window means for the request.
        oAuth->setBrowserPresenter([windows](const std::shared_ptr<VQXLChallenge>& challenge, bool, bool,
                                             VQX3OAuthManager::CompletionHandler completion) {
            auto manager = windows.lock();
            if (!manager) {
                // A request that cannot be shown is cancelled, because the OAuth manager would
                // otherwise wait for an answer that never comes.
                completion(VQXLChallenge::ActionCancel, QString(), QString());
                return;
            }
            manager->signInWindows().showBrowserWindowWithChallenge(
                challenge, VQX3OAuthManager::locationForChallenge(*challenge), true,
                [completion](int code, const QString&, const QString& result) {
                    // Code 0 means the browser delivered a result, which travels in the password's
                    // place with an empty user. Any other code becomes a cancel.
                    completion(code == 0 ? VQXLChallenge::ActionUseCredential : VQXLChallenge::ActionCancel, QString(),
                               result);
                });
        });
        oAuth->setBrowserToFront([windows] {
            if (auto manager = windows.lock()) {
                manager->signInWindows().bringToFrontBrowserWindow();
            }
        });
        oAuth->setWindowAppearanceDelay([windows]() -> qint64 {
            auto manager = windows.lock();
            auto main = manager ? manager->mainWindowController() : nullptr;
            // Without a main window there is no appearance to wait for, so the delay is 0.
            return main ? main->windowAppearanceDelay() : 0;
        });
    }
    if (auto cloud = cloudManager()) {
        cloud->setBrowserPresenter([windows](const std::shared_ptr<VQXLChallenge>& challenge, bool cancelWhenClosed,
                                             VQX3CloudManager::CompletionHandler completion) {
            if (auto manager = windows.lock()) {
                // The cloud manager's completion goes to the browser window as it is, without the
                // translation of codes that the OAuth presenter does. The address is left empty
                // here, where the OAuth presenter works one out from the challenge.
                manager->signInWindows().showBrowserWindowWithChallenge(challenge, QUrl(), cancelWhenClosed,
                                                                        std::move(completion));
            } else {
                completion(3, QString(), QString());
            }
        });
    }
    // Throws std::bad_weak_ptr if no shared pointer owns this object yet.
    m_windowManager->setSignInFlags(shared_from_this());
    // Another device took the extension: the client delegate signs out.
    m_windowManager->setSignOutHandler([client = weak_from_this()] {
        // Held weakly, because this object owns a share in the window manager: a shared pointer
        // inside its handler would form a cycle that neither could leave.
        if (auto delegate = client.lock()) {
            delegate->logout();
        }
    });
    // The server refuses the registration for good: sign out and show why.
    m_windowManager->setSignOutWithErrorHandler([client = weak_from_this()](const Error& error) {
        if (auto delegate = client.lock()) {
            // Set before the sign-out starts, so that the logout window finds the reason when it
            // is shown at the end.
            delegate->setLastLogoutError(error);
            delegate->logout();
        }
    });
}
