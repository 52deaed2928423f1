#include "VQX3OAuthManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3ApplicationNotifications.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QRegularExpression>
#include "Sources/Core/VQX3UserDefaultsUtil.h"

namespace {

std::shared_ptr<VQXLCredentialCache> oAuthCache(const std::shared_ptr<VQXLClient>& client) {
    auto mediator = client ? client->credentialMediator() : nullptr;
    return mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::OAuth) : nullptr;
}

VQX3ErrorNotificationPtr errorNotificationOf(const Notification& notification) {
    return notification.userInfo.value(VQX3ErrorCenterNotificationObjectKey).value<VQX3ErrorNotificationPtr>();
}

bool clientIsConfiguring(const std::shared_ptr<VQXLClient>& client) {
    return client && client->state() == VQXLClientState::Configuring;
}

} // namespace

VQX3OAuthManager::VQX3OAuthManager(std::shared_ptr<VQX3SignInSession> session) : m_session(std::move(session)) {
    Q_ASSERT(m_session);
    // The error center's current entries first, then its changes.
    auto& errorCenter = m_session->errorCenter();
    if (errorCenter.hasNotification(ConnectionErrorType)) {
        setConnectionError(true);
    }
    if (auto entry = errorCenter.notification(CredentialErrorType); isOAuthCredentialErrorNotification(entry)) {
        setCredentialErrorData(entry->credentialErrorData());
    }
    auto& center = NotificationCenter::defaultCenter();
    const auto changed = [this](const Notification& notification) { errorCenterDidChangeNotification(notification); };
    m_observers.push_back(center.addObserver(VQX3ErrorCenterDidAddNotification, changed));
    m_observers.push_back(center.addObserver(VQX3ErrorCenterDidUpdateNotification, changed));
    m_observers.push_back(
        center.addObserver(VQX3ErrorCenterDidRemoveNotification, [this](const Notification& notification) {
            errorCenterDidRemoveNotification(notification);
        }));
    m_observers.push_back(center.addObserver(VQX3AppDelegateWillWipeAllDataNotification,
                                             [this](const Notification&) { clearUserToken(); }));
}

VQX3OAuthManager::~VQX3OAuthManager() {
    m_observers.clear();
    if (m_connectionErrorTimer) {
        m_connectionErrorTimer->stopTimer();
    }
}

bool VQX3OAuthManager::isOAuthCredentialErrorNotification(const VQX3ErrorNotificationPtr& notification) {
    return notification && notification->type() == CredentialErrorType && notification->credentialErrorData();
}

bool VQX3OAuthManager::isOAuthConnectionErrorNotification(const VQX3ErrorNotificationPtr& notification) {
    return notification && notification->type() == ConnectionErrorType;
}

void VQX3OAuthManager::setCredentialErrorData(const VQX3CredentialErrorDataPtr& data) {
    if (data) {
        m_session->errorCenter().removeNotification(ConnectionErrorType);
        setConnectionError(false);
    }
    m_credentialErrorData = data;
}

void VQX3OAuthManager::setConnectionError(bool connectionError) {
    if (m_connectionErrorTimer) {
        m_connectionErrorTimer->stopTimer();
        m_connectionErrorTimer.reset();
    }
    if (connectionError) {
        // The timer is the manager's own and stops with it (also when it is started while
        // the manager is being made, before any weak reference to it exists).
        m_connectionErrorTimer =
            VQX3Timer::scheduledTimerWithTimeInterval(ReconnectInterval, true, [this] { tryToReconnect(); });
    }
    m_connectionError = connectionError;
}

void VQX3OAuthManager::notifyConnectionStatusChanged() {
    NotificationCenter::defaultCenter().post(VQX3OAuthManagerDidChangeConnectionStatusNotification);
}

bool VQX3OAuthManager::isLoggedIn() const {
    auto cache = oAuthCache(m_session->client());
    return cache && cache->isAccessTokenValid();
}

void VQX3OAuthManager::errorCenterDidChangeNotification(const Notification& notification) {
    const auto entry = errorNotificationOf(notification);
    if (isOAuthCredentialErrorNotification(entry)) {
        if (!m_credentialErrorData) {
            const double delay = m_windowAppearanceDelay ? static_cast<double>(m_windowAppearanceDelay()) : 0.0;
            std::weak_ptr<VQX3OAuthManager> weak = weak_from_this();
            dispatchAfter(delay, [weak] {
                if (auto self = weak.lock()) {
                    self->showCredentialErrorAlert();
                }
            });
        }
        setCredentialErrorData(entry->credentialErrorData());
        notifyConnectionStatusChanged();
    }
    if (isOAuthConnectionErrorNotification(entry)) {
        if (!m_connectionError) {
            showConnectionErrorAlert();
        }
        setConnectionError(true);
        notifyConnectionStatusChanged();
    }
}

void VQX3OAuthManager::errorCenterDidRemoveNotification(const Notification& notification) {
    const auto entry = errorNotificationOf(notification);
    if (isOAuthCredentialErrorNotification(entry)) {
        setCredentialErrorData(nullptr);
        notifyConnectionStatusChanged();
    }
    if (isOAuthConnectionErrorNotification(entry)) {
        setConnectionError(false);
        notifyConnectionStatusChanged();
    }
}

void VQX3OAuthManager::closeConnectionErrorAlert() {
    if (auto alert = m_connectionErrorAlert) {
        alert->close(0);
    }
}

void VQX3OAuthManager::showCredentialErrorAlert() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showCredentialErrorAlert"));
    const bool hasLocation = !VQX3AccountDefaults::oAuthLocationURI().isEmpty() ||
                             (m_credentialErrorData && m_credentialErrorData->challenge &&
                              !m_credentialErrorData->challenge->challenge().location().isEmpty());
    auto client = m_session->client();
    const int clientState = client ? static_cast<int>(client->state()) : 0;
    if (!hasLocation || !m_credentialErrorData || clientState == static_cast<int>(VQXLClientState::Configuring) ||
        m_showingBrowser || m_showingCredentialErrorAlert) {
        VQX3Log::info("[%@] prevent to show credential error alert hasLocation=%hhd clientState=%d "
                      "showingBrowser=%hhd showingCredentialErrorAlert=%hhd credentialErrorData: %@",
                      ClassName, hasLocation, clientState, m_showingBrowser, m_showingCredentialErrorAlert,
                      m_credentialErrorData && m_credentialErrorData->challenge
                          ? m_credentialErrorData->challenge->description()
                          : QStringLiteral("(null)"));
        return;
    }
    closeConnectionErrorAlert();
    m_showingCredentialErrorAlert = true;
    std::weak_ptr<VQX3OAuthManager> weak = weak_from_this();
    m_session->alertHandler().showAlertWithMessage(
        VQX3LocalizedString("VQX3ErrorNotificationView.OAuthCredentialsErrorAlertMessage",
                            "You have been Signed Out.\nPlease Sign In again."),
        VQX3AlertImageType::None,
        QStringList{VQX3LocalizedString("VQX3SignIn", "Sign in"),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
        VQX3MainWindowIdentifier, [weak](qint64 index) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_showingCredentialErrorAlert = false;
            if (index == 0 && self->m_credentialErrorData) {
                const auto data = self->m_credentialErrorData;
                self->requestAuthenticationForChallenge(data->challenge, false, data->completionHandler);
            }
        });
}

void VQX3OAuthManager::showConnectionErrorAlert() {
    if (m_showingConnectionErrorAlert || m_showingCredentialErrorAlert || m_showingBrowser) {
        return;
    }
    m_showingConnectionErrorAlert = true;
    std::weak_ptr<VQX3OAuthManager> weak = weak_from_this();
    m_connectionErrorAlert = m_session->alertHandler().showAlertWithTitle(
        VQX3LocalizedString("VQX3ErrorNotificationView.OAuthConnectionErrorTitle", "Vornu Authorization Unavailable"),
        VQX3LocalizedString("VQX3ErrorNotificationView.OAuthConnectionErrorAlertMessage",
                            "The service is not currently available. If the problem persists please contact your "
                            "support team."),
        VQX3MainWindowIdentifier, [weak](qint64) {
            if (auto self = weak.lock()) {
                self->m_showingConnectionErrorAlert = false;
                self->m_connectionErrorAlert.reset();
            }
        });
}

void VQX3OAuthManager::addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    auto client = m_session->client();
    auto mediator = client ? client->credentialMediator() : nullptr;
    auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::OAuth) : nullptr;
    if (!challenge || !cache) {
        VQX3Log::warn("[%@] No OAuth credential cache to keep the pending challenge", ClassName);
        return;
    }
    cache->addPendingChallenge(challenge);
}

void VQX3OAuthManager::tryToReconnect() {
    auto client = m_session->client();
    auto mediator = client ? client->credentialMediator() : nullptr;
    auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::OAuth) : nullptr;
    if (!cache) {
        VQX3Log::warn("[%@] No OAuth credential cache to reconnect", ClassName);
        return;
    }
    cache->tryToReconnect();
}

bool VQX3OAuthManager::canShowBrowserByUserActionOnly() const {
    return VQX3AccountDefaults::oAuthCanShowBrowserByUserActionOnly();
}

void VQX3OAuthManager::setCanShowBrowserByUserActionOnly(bool userActionOnly) {
    VQX3AccountDefaults::setOAuthCanShowBrowserByUserActionOnly(userActionOnly);
}

bool VQX3OAuthManager::isUsingOAuth() const { return !VQX3AccountDefaults::oAuthLocationURI().isEmpty(); }

int VQX3OAuthManager::unansweredAction(const VQXLChallenge& challenge) {
    return challenge.options().value(VQXLChallengeOptionIsSkipAllowedKey).toBool() ? VQXLChallenge::ActionSkip
                                                                                   : VQXLChallenge::ActionCancel;
}

QUrl VQX3OAuthManager::locationForChallenge(const VQXLChallenge& challenge) {
    if (challenge.supportsTokens() && !challenge.challenge().location().isEmpty()) {
        const QUrl address = challenge.options().value(VQXLChallengeOptionAuthenticationURLKey).toUrl();
        return address.isValid() && !address.isEmpty() ? address : challenge.challenge().location();
    }
    const QString stored = VQX3AccountDefaults::oAuthLocationURI();
    return stored.isEmpty() ? QUrl() : QUrl(stored);
}

void VQX3OAuthManager::requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                         bool cancelChallengeWhenClosed,
                                                         CompletionHandler completionHandler) {
    requestAuthenticationForChallenge(challenge, cancelChallengeWhenClosed, false, std::move(completionHandler));
}

void VQX3OAuthManager::requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                         bool cancelChallengeWhenClosed,
                                                         bool showCredentialErrorAlertWhenCancel,
                                                         CompletionHandler completionHandler) {
    // A request the library waits on while it signs in must not be left hanging: the
    // steps that give it no browser answer it as the window's closing would.
    const auto answerWhenWaitedOn = [&] {
        if (challenge && cancelChallengeWhenClosed && clientIsConfiguring(m_session->client()) && completionHandler) {
            completionHandler(unansweredAction(*challenge), QString(), QString());
        }
    };
    auto connection = m_session->connectionManager();
    if (auto* monitor = connection ? connection->networkMonitor() : nullptr;
        monitor && monitor->networkStatus() == VQX3NetworkStatus::NotReachable) {
        m_session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3NetworkUnavailableTitle", "Network Currently Unavailable"),
            VQX3LocalizedString("VQX3NetworkUnavailableDescription",
                                "Please check your network connection and try again."),
            VQX3MainWindowIdentifier);
        answerWhenWaitedOn();
        return;
    }
    if (m_connectionError) {
        answerWhenWaitedOn();
        return;
    }
    if (m_showingBrowser) {
        VQX3Log::info("[%@] browser is already showing for another challenge", ClassName);
        if (m_browserToFront) {
            m_browserToFront();
        }
        answerWhenWaitedOn();
        return;
    }
    if (!challenge) {
        return;
    }
    if (showCredentialErrorAlertWhenCancel) {
        if (m_preventPromptForChallenges.contains(challenge)) {
            VQX3Log::info("[%@] preventing show browser for challenge: %@", ClassName, challenge->description());
            return;
        }
        m_preventPromptForChallenges.append(challenge);
    }
    const bool skipAllowed = challenge->options().value(VQXLChallengeOptionIsSkipAllowedKey).toBool();
    const QUrl location = locationForChallenge(*challenge);
    QString text = QUrl::fromPercentEncoding(location.toString(QUrl::FullyEncoded).toUtf8());
    text.remove(QRegularExpression(QStringLiteral("\\s")));
    if (location.isEmpty() || !location.isValid() || text.isEmpty() || !m_browserPresenter) {
        if (!m_browserPresenter && !text.isEmpty()) {
            VQX3Log::warn("[%@] No sign-in browser to open the location of challenge: %@", ClassName,
                          challenge->description());
        } else {
            VQX3Log::info("[%@] no location to open browser window", ClassName);
        }
        removePreventedChallenge(challenge);
        if (completionHandler) {
            completionHandler(skipAllowed ? VQXLChallenge::ActionSkip : VQXLChallenge::ActionCancel, QString(),
                              QString());
        }
        return;
    }
    closeConnectionErrorAlert();
    m_showingBrowser = true;
    std::weak_ptr<VQX3OAuthManager> weak = weak_from_this();
    m_browserPresenter(challenge, cancelChallengeWhenClosed, showCredentialErrorAlertWhenCancel,
                       [weak, challenge, location, cancelChallengeWhenClosed, showCredentialErrorAlertWhenCancel,
                        skipAllowed, completionHandler](int result, const QString& user, const QString& secret) {
                           if (auto self = weak.lock()) {
                               self->browserDidAnswer(result, user, secret, challenge, location,
                                                      cancelChallengeWhenClosed, showCredentialErrorAlertWhenCancel,
                                                      skipAllowed, completionHandler);
                           }
                       });
}

void VQX3OAuthManager::removePreventedChallenge(const std::shared_ptr<VQXLChallenge>& challenge) {
    m_preventPromptForChallenges.removeAll(challenge);
}

void VQX3OAuthManager::browserDidAnswer(int result, const QString& user, const QString& secret,
                                        const std::shared_ptr<VQXLChallenge>& challenge, const QUrl& location,
                                        bool cancelChallengeWhenClosed, bool showCredentialErrorAlertWhenCancel,
                                        bool skipAllowed, const CompletionHandler& completionHandler) {
    m_showingBrowser = false;
    if (result == VQXLChallenge::ActionUseCredential || cancelChallengeWhenClosed) {
        removePreventedChallenge(challenge);
        if (result == VQXLChallenge::ActionCancel && skipAllowed) {
            result = VQXLChallenge::ActionSkip;
        }
        if (result == VQXLChallenge::ActionUseCredential && !secret.isEmpty()) {
            VQX3AccountDefaults::setOAuthLocationURI(location.toString(QUrl::FullyEncoded));
            setCredentialErrorData(nullptr);
            m_session->errorCenter().removeNotification(CredentialErrorType);
        }
        notifyConnectionStatusChanged();
        if (completionHandler) {
            completionHandler(result, user, secret);
        }
        return;
    }
    VQX3Log::info("[%@] Just close the browser window", ClassName);
    if (showCredentialErrorAlertWhenCancel) {
        std::weak_ptr<VQX3OAuthManager> weak = weak_from_this();
        dispatchAfter(1.0, [weak] {
            if (auto self = weak.lock()) {
                self->showCredentialErrorAlert();
            }
        });
        dispatchAfter(10.0, [weak, challenge] {
            if (auto self = weak.lock()) {
                self->removePreventedChallenge(challenge);
            }
        });
    }
}

void VQX3OAuthManager::removeCredentialOfSection(const std::shared_ptr<VQXLClient>& client,
                                                 const std::shared_ptr<VQXLXSDConfigurationSection>& section) {
    auto mediator = client ? client->credentialMediator() : nullptr;
    if (section && mediator && !section->credentialServiceName().isEmpty()) {
        if (auto cache = mediator->credentialCacheForService(section->credentialServiceName())) {
            cache->setPassword(QString());
            cache->setRetrying(false);
            // An empty password removes the stored secret. A read of the stored secrets
            // asked for before the removal (a new sign-in's start) may bring the token
            // back into memory: once the removal is answered it goes again.
            const std::weak_ptr<VQXLCredentialCache> weakCache = cache;
            const std::weak_ptr<VQXLXSDConfigurationSection> weakSection = section;
            cache->save([service = section->credentialServiceName(), weakCache, weakSection](bool removed) {
                if (!removed) {
                    VQX3Log::error("[%@] Could not remove the stored token of %@", ClassName, service);
                }
                if (const auto stale = weakCache.lock()) {
                    stale->setPassword(QString());
                }
                if (const auto stale = weakSection.lock()) {
                    stale->clearCredential();
                    stale->clearUpdatedFlags();
                }
            });
        }
    }
    if (section) {
        section->clearCredential();
        section->clearUpdatedFlags();
    }
}

void VQX3OAuthManager::clearUserToken() {
    auto client = m_session->client();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    removeCredentialOfSection(client, data ? data->oAuthConfiguration() : nullptr);
    setCredentialErrorData(nullptr);
}
