#include "VQXLSignInFlow.h"

#include "VQXLAutoDiscoveryProfile.h"
#include "VQXLClient.h"
#include "VQXLClientDelegate.h"
#include "VQXLClientIdentityManager.h"
#include "VQXLConfigurationManager.h"
#include "VQXLConfigurationProcessManager.h"
#include "VQXLConfigurationRetriever.h"
#include "VQXLCredentialCache.h"
#include "VQXLCredentialMediator.h"
#include "VQXLCredentialServiceNames.h"
#include "VQXLDnsServiceDiscoverer.h"
#include "VQXLEmailValidator.h"
#include "VQXLErrorDomains.h"
#include "VQXLKeychainUtilities.h"
#include "VQXLUserDefaultsUtil.h"
#include "VQXLXSDConfigItem.h"
#include "VQXLXSDConfigurationData.h"
#include "VQXLXSDConfigurationSection.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <utility>

namespace {

// The SDK's code for a client certificate that the server wants and the client lacks.
constexpr int MissingClientCertificateCode = 734;

// The settings item with which a deployment asks the user to choose the application mode.
const QString ApplicationModeSelectableKeyPath =
    QStringLiteral("administrationConfiguration.applicationModeSelectable");

Error configurationError(int code, const QString& text) {
    return Error(VQXLClientConfigurationErrorDomain, code, text);
}

} // namespace

template <typename F>
auto VQXLSignInFlow::guarded(F function) {
    std::weak_ptr<int> alive = m_alive;
    const int generation = m_generation;
    return [this, alive, generation, function](auto&&... args) {
        if (alive.expired() || m_generation != generation) {
            return;
        }
        function(std::forward<decltype(args)>(args)...);
    };
}

VQXLSignInFlow::VQXLSignInFlow(VQXLClient& client)
    : m_client(client), m_retriever(std::make_unique<VQXLConfigurationRetriever>()),
      m_discoverer(std::make_unique<VQXLDnsServiceDiscoverer>()) {}

VQXLSignInFlow::~VQXLSignInFlow() = default;

bool VQXLSignInFlow::isCurrent(int generation) const { return generation == m_generation; }

void VQXLSignInFlow::abandon() {
    ++m_generation;
    m_busy = false;
    m_proxyAuthenticated = false;
    m_cloudAsked = false;
    m_retriever->cancel();
    m_discoverer->cancel();
    m_client.credentialMediator()->cancelPendingChallenges();
}

void VQXLSignInFlow::startConfiguration(int method, const QVariantMap& arguments, bool askForCredentials) {
    abandon();
    m_askForCredentials = askForCredentials;
    m_otherUser = false;
    m_method = method;
    m_arguments = arguments;
    m_client.configurationProcessManager()->setConfigurationMethod(method);
    m_client.configurationProcessManager()->setStartingArguments(arguments);
    m_client.setState(VQXLClientState::AwaitingConfiguration);
    m_client.notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartConfiguration(c); });
    askFirstStep();
}

void VQXLSignInFlow::startConfigurationWithSettingsUrl(const QUrl& url) {
    abandon();
    m_askForCredentials = false;
    m_otherUser = false;
    m_method = VQXLConfigurationProcessManager::MethodWebAddress;
    m_arguments = {{VQXLConfigurationWebAddressKey, url.toString()}};
    m_client.configurationProcessManager()->setConfigurationMethod(m_method);
    m_client.configurationProcessManager()->setStartingArguments(m_arguments);
    m_client.notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartConfiguration(c); });
    fetchSettings(url, 0);
}

void VQXLSignInFlow::askFirstStep() {
    m_busy = false;
    switch (m_method) {
    case VQXLConfigurationProcessManager::MethodWebAddress:
        askWebAddress();
        break;
    case VQXLConfigurationProcessManager::MethodManual:
        askManualConfiguration();
        break;
    default:
        askEmailAddress();
        break;
    }
}

void VQXLSignInFlow::goBackFromFirstStep() {
    if (!m_arguments.value(VQXLConfigurationAllowBackFromFirstStepKey).toBool()) {
        askFirstStep();
        return;
    }
    // Back from the first step offers the other automatic method.
    m_arguments.remove(VQXLConfigurationAllowBackFromFirstStepKey);
    m_arguments.remove(VQXLConfigurationForceNext);
    m_method = m_method == VQXLConfigurationProcessManager::MethodEmailAddress
                   ? VQXLConfigurationProcessManager::MethodWebAddress
                   : VQXLConfigurationProcessManager::MethodEmailAddress;
    m_client.configurationProcessManager()->setConfigurationMethod(m_method);
    askFirstStep();
}

QVariantMap VQXLSignInFlow::firstStepOptions() const {
    return {{VQXLConfigurationBackAllowed, m_arguments.value(VQXLConfigurationAllowBackFromFirstStepKey).toBool()},
            {VQXLConfigurationForceNext, m_arguments.value(VQXLConfigurationForceNext).toBool()}};
}

std::function<void(int, const QString&)>
VQXLSignInFlow::addressStepCompletion(std::function<void(const QString&)> onContinue) {
    return guarded([this, onContinue](int code, const QString& text) {
        if (m_busy) {
            return;
        }
        if (code == 3) {
            cancelConfiguration();
        } else if (code == 2) {
            goBackFromFirstStep();
        } else if (code == 0) {
            onContinue(text);
        }
    });
}

void VQXLSignInFlow::askWebAddress() {
    QString last = m_arguments.value(VQXLConfigurationWebAddressKey).toString();
    if (last.isEmpty()) {
        last = m_client.configurationManager()->settingsUrl().toString();
    }
    const QVariantMap options = firstStepOptions();
    auto completion = addressStepCompletion([this](const QString& text) {
        const QUrl url = VQXLConfigurationRetriever::normalizedAddress(text);
        if (url.isEmpty()) {
            processError(configurationError(VQXLClientConfigurationErrorNoConfigurationSource,
                                            QStringLiteral("The web address is not valid.")));
            return;
        }
        m_arguments.remove(VQXLConfigurationForceNext);
        fetchSettings(url, 0);
    });
    m_client.notifyDelegate([last, options, completion](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestWebAddress(c, last, options, completion);
    });
}

void VQXLSignInFlow::askEmailAddress() {
    QString last = m_arguments.value(VQXLConfigurationEmailAddressKey).toString();
    if (last.isEmpty()) {
        last = m_client.configurationManager()->lastEmailAddress();
    }
    const QVariantMap options = firstStepOptions();
    auto completion = addressStepCompletion([this](const QString& text) {
        const QString address = text.trimmed();
        if (!VQXLEmailValidator::isValidEmailAddress(address)) {
            processError(configurationError(VQXLClientConfigurationErrorNoConfigurationSource,
                                            QStringLiteral("The e-mail address is not valid.")));
            return;
        }
        m_busy = true;
        m_client.setState(VQXLClientState::Configuring);
        m_client.configurationManager()->setLastEmailAddress(address);
        VQXLUserDefaultsUtil::setConfigurationEmailAddress(address);
        m_discoverer->discover(address, guarded([this](const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& found,
                                                       std::optional<Error> error) {
                                   m_busy = false;
                                   if (error) {
                                       processError(configurationError(VQXLClientConfigurationErrorDiscoveryFailed,
                                                                       error->localizedDescription()));
                                   } else if (found.size() == 1) {
                                       fetchSettings(found.first()->settingsUrl(), 0);
                                   } else {
                                       askProfile(found);
                                   }
                               }));
    });
    m_client.notifyDelegate([last, options, completion](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestEmailAddress(c, last, options, completion);
    });
}

void VQXLSignInFlow::askProfile(const QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>& profiles) {
    const QString last = m_client.configurationManager()->lastProfileName();
    auto completion = guarded([this, profiles](int code, std::shared_ptr<VQXLAutoDiscoveryProfile> profile) {
        if (m_busy) {
            return;
        }
        if (code == 3) {
            cancelConfiguration();
        } else if (code == 2) {
            askFirstStep();
        } else if (code == 0 && profile) {
            m_client.configurationManager()->setLastProfileName(profile->name());
            fetchSettings(profile->settingsUrl(), 0);
        }
    });
    m_client.notifyDelegate([profiles, last, completion](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestProfile(c, profiles, last, completion);
    });
}

void VQXLSignInFlow::askManualConfiguration() {
    auto completion = guarded([this](int code, std::shared_ptr<VQXLXSDConfigurationData> data) {
        if (code == 3) {
            cancelConfiguration();
        } else if (code == 2) {
            goBackFromFirstStep();
        } else if (code == 0 && data) {
            m_client.setState(VQXLClientState::Configuring);
            continueWithData(data->copy(), QUrl());
        }
    });
    m_client.notifyDelegate(
        [completion](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidRequestManualConfiguration(c, completion); });
}

void VQXLSignInFlow::fetchSettings(const QUrl& url, int failureCount) {
    const SimulatedDomain* domain = SimulatedProvisioning::shared().domainForSettings(url);
    if (domain && !domain->proxyHost.isEmpty() && !m_proxyAuthenticated) {
        askProxyCredentials(url, failureCount, 0);
        return;
    }
    m_busy = true;
    m_client.setState(VQXLClientState::Configuring);
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::AutoConfig);
    // An OAuth deployment takes the token of the web sign-in instead of a password.
    const bool oAuth = SimulatedProvisioning::shared().oAuthAuthorizeUrlForSettings(url).isValid();
    const auto token = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::OAuth);
    QString account;
    QString password;
    if (oAuth) {
        password = token->password();
    } else if (!m_askForCredentials) {
        account = cache->account();
        password = cache->password();
    }
    m_retriever->fetch(
        url, account, password, guarded([this, url, failureCount](const VQXLConfigurationRetriever::Result& result) {
            m_busy = false;
            if (result.outcome == VQXLConfigurationRetriever::OutcomeSucceeded) {
                continueWithSettings(url, result.data);
            } else if (result.outcome == VQXLConfigurationRetriever::OutcomeAuthenticationRequired) {
                askSettingsCredentials(url, failureCount, result.host);
            } else if (result.error.code() == VQXLConfigurationRetrieverErrorCertificate) {
                // Reached, but its certificate did not verify: said as such, not
                // as a server that could not be reached.
                processError(Error(KXErrorDomain, KXErrorServerUntrusted, result.error.localizedDescription()));
            } else {
                processError(configurationError(VQXLClientConfigurationErrorConnectingToServer,
                                                result.error.localizedDescription()));
            }
        }));
}

void VQXLSignInFlow::requestCredential(
    const QString& service, int failureCount, const QString& host, const QVariantMap& options,
    std::function<void(std::shared_ptr<VQXLChallenge>, int, QString, QString)> answer) {
    const auto cache = m_client.credentialMediator()->credentialCacheForService(service);
    cache->setRetrying(failureCount > 0);
    VQXLAuthenticationChallenge inner;
    inner.setFailureCount(failureCount);
    inner.setHost(host);
    auto challenge = std::make_shared<VQXLChallenge>(cache, inner, options);
    auto completion = guarded([this, challenge, answer](int action, const QString& user, const QString& password) {
        if (!m_client.credentialMediator()->pendingCredentialChallenges().contains(challenge)) {
            return;
        }
        const auto state = action == VQXLChallenge::ActionUseCredential ? VQXLCredentialMediator::StateRequested
                           : action == VQXLChallenge::ActionSkip        ? VQXLCredentialMediator::StateSkipped
                                                                        : VQXLCredentialMediator::StateCancelled;
        m_client.credentialMediator()->resolveChallenge(challenge, state);
        if (action != VQXLChallenge::ActionUseCredential) {
            m_client.notifyDelegate(
                [challenge](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidCancelCredential(c, challenge); });
        }
        answer(challenge, action, user, password);
    });
    m_client.credentialMediator()->addPendingChallenge(challenge, completion);
    m_client.notifyDelegate([challenge, completion](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestCredential(c, challenge, completion);
    });
}

void VQXLSignInFlow::askSettingsCredentials(const QUrl& url, int failureCount, const QString& host) {
    const QUrl authorize = SimulatedProvisioning::shared().oAuthAuthorizeUrlForSettings(url);
    if (authorize.isValid()) {
        askOAuthToken(url, failureCount, host, authorize);
        return;
    }
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::AutoConfig);
    // Cached credentials that the server refused count as a failure; those not sent do not.
    const bool storedSent = !m_askForCredentials && !cache->account().isEmpty();
    const int failures = failureCount + (!storedSent && failureCount == 0 ? 0 : 1);
    const QVariantMap options{{VQXLChallengeOptionIsSkipAllowedKey, false},
                              {VQXLChallengeOptionIsBackAllowedKey, true},
                              {VQXLChallengeOptionIsCancelAllowedKey, true}};
    requestCredential(VQXLCredentialServiceNames::AutoConfig, failures, host, options,
                      [this, url, failures](std::shared_ptr<VQXLChallenge> challenge, int action, const QString& user,
                                            const QString& password) {
                          if (action == VQXLChallenge::ActionUseCredential) {
                              const QString previous = challenge->credentialCache()->account();
                              if (!previous.isEmpty() && previous.compare(user.trimmed(), Qt::CaseInsensitive) != 0) {
                                  m_otherUser = true;
                              }
                              challenge->credentialCache()->setAccount(user);
                              challenge->credentialCache()->setPassword(password);
                              m_pendingAccepted = challenge;
                              m_askForCredentials = false; // these are the user's own answer
                              fetchSettings(url, failures);
                          } else if (action == VQXLChallenge::ActionBack) {
                              askFirstStep();
                          } else if (action == VQXLChallenge::ActionSkip) {
                              stopConfiguration(configurationError(VQXLClientConfigurationErrorAuthenticationFailed,
                                                                   QStringLiteral("The settings need credentials.")));
                          } else {
                              cancelConfiguration();
                          }
                      });
}

void VQXLSignInFlow::continueWithSettings(const QUrl& url, const QByteArray& settings) {
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::AutoConfig);
    if (m_pendingAccepted) {
        auto accepted = std::exchange(m_pendingAccepted, nullptr);
        m_client.credentialMediator()->setState(VQXLCredentialServiceNames::AutoConfig,
                                                VQXLCredentialMediator::StateAccepted);
        cache->setRetrying(false);
        cache->save();
        m_client.notifyDelegate(
            [accepted](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidAcceptCredential(c, accepted); });
    }
    const SimulatedDomain* domain = nullptr;
    if (SimulatedProvisioning::shared().servesHost(url.host())) {
        domain = SimulatedProvisioning::shared().domain(url.host().section(QLatin1Char('.'), 1));
    }
    if (domain && domain->requiresClientIdentity && m_identityChosen.isEmpty()) {
        m_identityChosen = preferredIdentity(url);
        if (m_identityChosen.isEmpty()) {
            askClientIdentity(url, settings);
            return;
        }
    }
    Error error;
    auto data = VQXLXSDConfigurationData::ConfigurationDataFromData(settings, &error);
    if (!data) {
        processError(
            configurationError(VQXLClientConfigurationErrorInvalidConfiguration, error.localizedDescription()));
        return;
    }
    continueWithData(data, url);
}

QVariantMap VQXLSignInFlow::preferredIdentity(const QUrl& url) const {
    const QString id = VQXLKeychainUtilities::clientIdentityPreferenceForURL(url);
    if (id.isEmpty()) {
        return {};
    }
    const auto identities = m_client.identityManager()->loadIdentities();
    for (const QVariantMap& identity : identities.value_or(QList<QVariantMap>())) {
        if (identity.value(VQXLKeychainUtilitiesIdentityKey).toString() == id) {
            return identity;
        }
    }
    return {};
}

void VQXLSignInFlow::askClientIdentity(const QUrl& url, const QByteArray& settings) {
    auto completion = guarded([this, url, settings](int code, const QVariantMap& identity) {
        if (code == 0 && !identity.isEmpty()) {
            std::optional<Error> error;
            if (!m_client.identityManager()->setIdentity(identity, true, &error) ||
                !VQXLKeychainUtilities::setClientIdentityPreferenceForURL(identity, url, &error)) {
                VQX3Log::warn("[%@] The chosen client identity cannot be kept: %@", ClassName,
                              error ? error->description() : QString());
            }
            m_identityChosen = identity;
            continueWithSettings(url, settings);
        } else if (code == 3) {
            cancelConfiguration();
        } else {
            askFirstStep();
        }
    });
    // The identity used last time is offered again; without one the server's request
    // counts as a missing certificate.
    const QVariantMap lastIdentity = m_client.identityManager()->identity();
    std::optional<Error> missing;
    if (lastIdentity.isEmpty()) {
        missing = Error(KXErrorDomain, MissingClientCertificateCode,
                        QStringLiteral("The server requires a client certificate."));
    }
    m_client.notifyDelegate([completion, lastIdentity, missing](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestClientIdentity(c, lastIdentity, missing ? &*missing : nullptr, completion);
    });
}

void VQXLSignInFlow::continueWithData(std::shared_ptr<VQXLXSDConfigurationData> data, const QUrl& url) {
    m_client.configurationManager()->setSettingsUrl(url);
    const SimulatedDomain* domain = SimulatedProvisioning::shared().domainForSettings(url);
    const auto cloud = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Pruk);
    if (domain && domain->cloudAccountUrl.isValid() && cloud->password().isEmpty() && !m_cloudAsked) {
        askCloudAccount(data, url, domain->cloudAccountUrl);
        return;
    }
    if (domain && domain->provisionedApplicationMode >= 0) {
        m_client.configurationManager()->setApplicationMode(
            VQXLApplicationModeFromInt(domain->provisionedApplicationMode));
        finishConfiguration(data);
        return;
    }
    if (data->valueForKeyPath(ApplicationModeSelectableKeyPath).toBool()) {
        askApplicationMode(data);
        return;
    }
    m_client.configurationManager()->setApplicationMode(VQXLClient::ApplicationModeFull);
    finishConfiguration(data);
}

void VQXLSignInFlow::askApplicationMode(std::shared_ptr<VQXLXSDConfigurationData> data) {
    auto completion = guarded([this, data](bool meetingOnly) {
        m_client.configurationManager()->setApplicationMode(meetingOnly ? VQXLClient::ApplicationModeNamedMeetingOnly
                                                                        : VQXLClient::ApplicationModeFull);
        finishConfiguration(data);
    });
    m_client.notifyDelegate(
        [completion](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidRequestApplicationMode(c, completion); });
}

void VQXLSignInFlow::finishConfiguration(std::shared_ptr<VQXLXSDConfigurationData> data) {
    auto completion = guarded([this, data](const QVariantMap& preferences) {
        if (std::exchange(m_otherUser, false)) {
            forgetPreviousUsersPasswords();
        }
        m_client.configurationManager()->setUserPreferences(preferences);
        m_client.configurationManager()->applyConfigurationData(data, 1);
        const auto current = m_client.configurationManager()->configurationData();
        m_client.notifyDelegate(
            [current](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidFinishConfiguration(c, current); });
        startLogin();
    });
    m_client.notifyDelegate(
        [completion](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidRequestUserPreferences(c, completion); });
}

void VQXLSignInFlow::forgetPreviousUsersPasswords() {
    VQX3Log::info("[%@] Configured for another user: the previous user's service passwords are removed.", ClassName);
    const auto mediator = m_client.credentialMediator();
    for (const QString& service : VQXLCredentialServiceNames::all()) {
        // The settings credentials were just given; the proxy's belong to the network, not the user.
        if (service == VQXLCredentialServiceNames::AutoConfig || service == VQXLCredentialServiceNames::Proxy) {
            continue;
        }
        const auto cache = mediator->credentialCacheForService(service);
        if (cache && !cache->password().isEmpty()) {
            cache->setPassword(QString());
            cache->save(); // removes the stored secret of that account
        }
    }
}

void VQXLSignInFlow::startGimloConfiguration(const QString& emailAddress, const QUrl& portal) {
    abandon();
    m_client.setState(VQXLClientState::Configuring);
    m_client.notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartConfiguration(c); });
    askGimloCredentials(emailAddress, portal, 0);
}

void VQXLSignInFlow::askGimloCredentials(const QString& emailAddress, const QUrl& portal, int failureCount) {
    const auto cache =
        m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::UnifiedPortal);
    if (cache->account().isEmpty()) {
        cache->setAccount(emailAddress);
    }
    const QVariantMap options{{VQXLChallengeOptionIsGimloCloudChallengeKey, true},
                              {VQXLChallengeOptionIsCancelAllowedKey, true},
                              {VQXLChallengeOptionAuthenticationURLKey, portal}};
    requestCredential(
        VQXLCredentialServiceNames::UnifiedPortal, failureCount, portal.host(), options,
        [this, emailAddress, portal, failureCount](std::shared_ptr<VQXLChallenge> challenge, int action,
                                                   const QString& user, const QString& password) {
            if (action != VQXLChallenge::ActionUseCredential) {
                cancelConfiguration();
                return;
            }
            auto& simulation = SimulatedProvisioning::shared();
            const bool simulated = !simulation.gimloPortalForEmail(emailAddress).isEmpty();
            if (simulated && !simulation.verifyGimloCredential(portal, user, password)) {
                askGimloCredentials(emailAddress, portal, failureCount + 1);
                return;
            }
            challenge->credentialCache()->setAccount(user);
            challenge->credentialCache()->setPassword(password);
            challenge->credentialCache()->save();
            m_client.credentialMediator()->setState(challenge->credentialCache()->service(),
                                                    VQXLCredentialMediator::StateAccepted);
            m_client.notifyDelegate(
                [challenge](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidAcceptCredential(c, challenge); });
            auto confirmed = guarded([this, portal, user](int) {
                auto data = std::make_shared<VQXLXSDConfigurationData>();
                data->setValueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled"), false);
                data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"), true);
                data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.conferencePortalUri"),
                                         portal.toString());
                data->setValueForKeyPath(QStringLiteral("conferenceConfiguration.unifiedPortalUsername"), user);
                data->setValueForKeyPath(QStringLiteral("userPreferences.razuRuOnly"), true);
                data->clearUpdatedFlags();
                m_client.configurationManager()->setGimloCloudInUse(true);
                m_client.configurationManager()->setApplicationMode(VQXLClient::ApplicationModeNamedMeetingOnly);
                m_client.configurationManager()->setSettingsUrl(QUrl());
                finishConfiguration(data);
            });
            m_client.notifyDelegate([confirmed](VQXLClientDelegate& d, VQXLClient& c) {
                d.clientDidRequestSuccessConfirmation(c, confirmed);
            });
        });
}

void VQXLSignInFlow::startLogin() {
    ++m_generation;
    m_busy = false;
    m_client.setState(VQXLClientState::Configuring);
    m_client.notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStartLogin(c); });
    checkSipCredentials(0);
}

void VQXLSignInFlow::checkSipCredentials(int failureCount) {
    const auto data = m_client.configurationManager()->configurationData();
    const QString sipDomain = data->valueForKeyPath(QStringLiteral("sipConfiguration.sipDomain")).toString();
    auto& simulation = SimulatedProvisioning::shared();
    const bool checked = data->valueForKeyPath(QStringLiteral("sipConfiguration.sipEnabled")).toBool() &&
                         !sipDomain.isEmpty() && simulation.domain(sipDomain) != nullptr;
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Sip);
    if (!checked ||
        simulation.verifyCredential(sipDomain, VQXLCredentialServiceNames::Sip, cache->account(), cache->password())) {
        if (m_pendingAccepted) {
            auto accepted = std::exchange(m_pendingAccepted, nullptr);
            m_client.credentialMediator()->setState(VQXLCredentialServiceNames::Sip,
                                                    VQXLCredentialMediator::StateAccepted);
            cache->setRetrying(false);
            cache->save();
            m_client.notifyDelegate(
                [accepted](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidAcceptCredential(c, accepted); });
        }
        const int generation = m_generation;
        std::weak_ptr<int> alive = m_alive;
        dispatchMain([this, alive, generation] {
            if (!alive.expired() && isCurrent(generation)) {
                m_client.finishLogin();
            }
        });
        return;
    }
    const int failures = failureCount + (cache->password().isEmpty() && failureCount == 0 ? 0 : 1);
    const QVariantMap options{{VQXLChallengeOptionIsSkipAllowedKey, true},
                              {VQXLChallengeOptionIsCancelAllowedKey, true}};
    requestCredential(VQXLCredentialServiceNames::Sip, failures, QStringLiteral("sip.") + sipDomain, options,
                      [this, failures](std::shared_ptr<VQXLChallenge> challenge, int action, const QString& user,
                                       const QString& password) {
                          if (action == VQXLChallenge::ActionUseCredential) {
                              challenge->credentialCache()->setAccount(user);
                              challenge->credentialCache()->setPassword(password);
                              m_pendingAccepted = challenge;
                              checkSipCredentials(failures);
                          } else if (action == VQXLChallenge::ActionSkip) {
                              // Signed in without the SIP service.
                              m_client.finishLogin();
                          } else {
                              ++m_generation;
                              m_client.setState(VQXLClientState::Initial);
                              const Error error = configurationError(VQXLClientConfigurationErrorCancelled,
                                                                     QStringLiteral("Sign-in was cancelled."));
                              m_client.notifyDelegate(
                                  [error](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStopLogin(c, error); });
                          }
                      });
}

void VQXLSignInFlow::processError(const Error& error) {
    // The step stays open: its completion may be answered again.
    m_busy = false;
    VQX3Log::warn("[%@] Configuration process error: %@", ClassName, error.description());
    m_client.notifyDelegate(
        [error](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidReceiveConfigurationProcessError(c, error); });
}

void VQXLSignInFlow::cancelConfiguration() {
    abandon();
    m_client.setState(VQXLClientState::Initial);
    m_client.notifyDelegate([](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidCancelConfiguration(c); });
}

void VQXLSignInFlow::stopConfiguration(const Error& error) {
    abandon();
    m_client.setState(VQXLClientState::Initial);
    m_client.notifyDelegate([error](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidStopConfiguration(c, error); });
}

void VQXLSignInFlow::askOAuthToken(const QUrl& url, int failureCount, const QString& host, const QUrl& authorize) {
    const int failures = failureCount;
    const QVariantMap options{{VQXLChallengeOptionIsSkipAllowedKey, false},
                              {VQXLChallengeOptionIsBackAllowedKey, false},
                              {VQXLChallengeOptionIsCancelAllowedKey, true},
                              {VQXLChallengeOptionAuthenticationURLKey, authorize}};
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::OAuth);
    cache->setRetrying(failures > 0);
    VQXLAuthenticationChallenge inner;
    inner.setFailureCount(failures);
    inner.setHost(host);
    inner.setAuthTokenSupported(true);
    inner.setLocation(authorize);
    auto challenge = std::make_shared<VQXLChallenge>(cache, inner, options);
    auto completion = guarded([this, challenge, url, failures](int action, const QString&, const QString& token) {
        if (!m_client.credentialMediator()->pendingCredentialChallenges().contains(challenge)) {
            return;
        }
        const bool given = action == VQXLChallenge::ActionUseCredential && !token.isEmpty();
        m_client.credentialMediator()->resolveChallenge(challenge, given ? VQXLCredentialMediator::StateRequested
                                                                         : VQXLCredentialMediator::StateCancelled);
        if (!given) {
            m_client.notifyDelegate(
                [challenge](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidCancelCredential(c, challenge); });
            cancelConfiguration();
            return;
        }
        challenge->credentialCache()->setPassword(token);
        // Only a token actually obtained makes the account an OAuth one.
        m_client.credentialMediator()->setOAuthInUse(true);
        m_pendingAccepted = challenge;
        fetchSettings(url, failures + 1);
    });
    m_client.credentialMediator()->addPendingChallenge(challenge, completion);
    m_client.notifyDelegate([challenge, completion](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestCredential(c, challenge, completion);
    });
}

void VQXLSignInFlow::askProxyCredentials(const QUrl& url, int settingsFailures, int proxyFailures) {
    const SimulatedDomain* domain = SimulatedProvisioning::shared().domainForSettings(url);
    if (!domain) {
        return;
    }
    const QString proxyHost = domain->proxyHost;
    const SimulatedServiceCredential expected = domain->proxyCredential;
    const QVariantMap options{{VQXLChallengeOptionIsSkipAllowedKey, false},
                              {VQXLChallengeOptionIsBackAllowedKey, false},
                              {VQXLChallengeOptionIsCancelAllowedKey, true}};
    requestCredential(
        VQXLCredentialServiceNames::Proxy, proxyFailures, proxyHost, options,
        [this, url, settingsFailures, proxyFailures, expected](std::shared_ptr<VQXLChallenge> challenge, int action,
                                                               const QString& user, const QString& password) {
            if (action != VQXLChallenge::ActionUseCredential) {
                stopConfiguration(configurationError(VQXLClientConfigurationErrorConnectingToServer,
                                                     QStringLiteral("The proxy refused the connection.")));
                return;
            }
            if (user != expected.account || password != expected.password) {
                askProxyCredentials(url, settingsFailures, proxyFailures + 1);
                return;
            }
            challenge->credentialCache()->setAccount(user);
            challenge->credentialCache()->setPassword(password);
            m_proxyAuthenticated = true;
            m_client.notifyDelegate(
                [challenge](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidAcceptCredential(c, challenge); });
            fetchSettings(url, settingsFailures);
        });
}

void VQXLSignInFlow::askCloudAccount(std::shared_ptr<VQXLXSDConfigurationData> data, const QUrl& url,
                                     const QUrl& signInPage) {
    m_cloudAsked = true;
    const QVariantMap options{{VQXLChallengeOptionIsSkipAllowedKey, true},
                              {VQXLChallengeOptionIsBackAllowedKey, false},
                              {VQXLChallengeOptionIsCancelAllowedKey, false},
                              {VQXLChallengeOptionAuthenticationURLKey, signInPage}};
    const auto cache = m_client.credentialMediator()->credentialCacheForService(VQXLCredentialServiceNames::Pruk);
    VQXLAuthenticationChallenge inner;
    inner.setHost(signInPage.host());
    inner.setAuthTokenSupported(true);
    inner.setLocation(signInPage);
    auto challenge = std::make_shared<VQXLChallenge>(cache, inner, options);
    auto completion = guarded([this, challenge, data, url](int action, const QString&, const QString& token) {
        if (!m_client.credentialMediator()->pendingCredentialChallenges().contains(challenge)) {
            return;
        }
        const bool given = action == VQXLChallenge::ActionUseCredential && !token.isEmpty();
        m_client.credentialMediator()->resolveChallenge(challenge, given ? VQXLCredentialMediator::StateAccepted
                                                                         : VQXLCredentialMediator::StateSkipped);
        if (given) {
            challenge->credentialCache()->setPassword(token);
            m_client.notifyDelegate(
                [challenge](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidAcceptCredential(c, challenge); });
        } else {
            m_client.notifyDelegate(
                [challenge](VQXLClientDelegate& d, VQXLClient& c) { d.clientDidCancelCredential(c, challenge); });
        }
        // The cloud account is optional: the configuration goes on either way.
        continueWithData(data, url);
    });
    m_client.credentialMediator()->addPendingChallenge(challenge, completion);
    m_client.notifyDelegate([challenge, completion](VQXLClientDelegate& d, VQXLClient& c) {
        d.clientDidRequestCredential(c, challenge, completion);
    });
}
