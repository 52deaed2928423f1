#include "VQX3CloudManager.h"

#include "Sources/SignIn/VQX3OAuthManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ApplicationNotifications.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include <QWidget>

namespace {

VQX3ErrorNotificationPtr cloudErrorNotificationOf(const Notification& notification) {
    return notification.userInfo.value(VQX3ErrorCenterNotificationObjectKey).value<VQX3ErrorNotificationPtr>();
}

} // namespace

VQX3CloudManager::VQX3CloudManager(std::shared_ptr<VQX3SignInSession> session) : m_session(std::move(session)) {
    Q_ASSERT(m_session);
    auto& errorCenter = m_session->errorCenter();
    if (auto entry = errorCenter.notification(CloudCredentialErrorType); entry && entry->credentialErrorData()) {
        m_credentialErrorData = entry->credentialErrorData();
    }
    m_connectionError = errorCenter.hasNotification(CloudConnectionErrorType);
    auto& center = NotificationCenter::defaultCenter();
    const auto changed = [this](const Notification& notification) {
        errorCenterDidChange(cloudErrorNotificationOf(notification), false);
    };
    m_observers.push_back(center.addObserver(VQX3ErrorCenterDidAddNotification, changed));
    m_observers.push_back(center.addObserver(VQX3ErrorCenterDidUpdateNotification, changed));
    m_observers.push_back(
        center.addObserver(VQX3ErrorCenterDidRemoveNotification, [this](const Notification& notification) {
            errorCenterDidChange(cloudErrorNotificationOf(notification), true);
        }));
    m_observers.push_back(center.addObserver(VQX3AppDelegateWillWipeAllDataNotification,
                                             [this](const Notification&) { clearUserToken(); }));
}

VQX3CloudManager::~VQX3CloudManager() = default;

void VQX3CloudManager::errorCenterDidChange(const VQX3ErrorNotificationPtr& entry, bool removed) {
    if (!entry) {
        return;
    }
    if (entry->type() == CloudCredentialErrorType && entry->credentialErrorData()) {
        m_credentialErrorData = removed ? nullptr : entry->credentialErrorData();
        notifyConnectionStatusChanged();
    } else if (entry->type() == CloudConnectionErrorType) {
        m_connectionError = !removed;
        notifyConnectionStatusChanged();
    }
}

bool VQX3CloudManager::isEnabled() const {
    auto client = m_session->client();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    auto section = data ? data->prukConfiguration() : nullptr;
    return section && section->boolValue(QStringLiteral("enableVornuCloudAccounts"));
}

bool VQX3CloudManager::accountExists() const { return isEnabled() && VQX3AccountDefaults::prukAccountExists(); }

bool VQX3CloudManager::isConnected() const {
    const auto cache = m_credentialErrorData && m_credentialErrorData->challenge
                           ? m_credentialErrorData->challenge->credentialCache()
                           : nullptr;
    const bool pendingWithoutPassword = m_credentialErrorData && (!cache || cache->password().isEmpty());
    const bool connectionError = m_connectionError;
    if (accountExists()) {
        return !pendingWithoutPassword && !connectionError;
    }
    auto client = m_session->client();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    auto section = data ? data->prukConfiguration() : nullptr;
    const bool token = section && !section->stringValue(QStringLiteral("vornuCloudPassword")).isEmpty();
    return token && !pendingWithoutPassword && !connectionError;
}

void VQX3CloudManager::setAccountExists(bool exists) { VQX3AccountDefaults::setPrukAccountExists(exists); }

QString VQX3CloudManager::vornuCloudGlimraUri() const {
    auto client = m_session->client();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    auto section = data ? data->prukConfiguration() : nullptr;
    return section ? section->stringValue(QStringLiteral("vornuCloudGlimraUri")) : QString();
}

void VQX3CloudManager::requestAuthentication() {
    // Without a waiting challenge the alerts still tell why no sign-in can start.
    const auto data = m_credentialErrorData;
    requestAuthenticationForChallenge(data ? data->challenge : nullptr, false,
                                      data ? data->completionHandler : nullptr);
}

void VQX3CloudManager::notifyConnectionStatusChanged() {
    NotificationCenter::defaultCenter().post(VQX3CloudManagerDidChangeConnectionStatusNotification);
}

void VQX3CloudManager::requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                         bool cancelChallengeWhenClosed,
                                                         CompletionHandler completionHandler) {
    auto connection = m_session->connectionManager();
    auto* monitor = connection ? connection->networkMonitor() : nullptr;
    if (monitor && monitor->networkStatus() == VQX3NetworkStatus::NotReachable) {
        m_session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3NetworkUnavailableTitle", "Network Currently Unavailable"),
            VQX3LocalizedString("VQX3NetworkUnavailableDescription",
                                "Please check your network connection and try again."),
            VQX3MainWindowIdentifier);
        // Without a network there is no sign-in page. A request the library waits on while
        // it signs in still gets its one answer; a parked one stays for a later sign-in.
        if (cancelChallengeWhenClosed && challenge && completionHandler) {
            completionHandler(VQX3OAuthManager::unansweredAction(*challenge), QString(), QString());
        }
        return;
    }
    if (m_connectionError) {
        m_session->alertHandler().showAlertWithTitle(
            VQX3LocalizedString("VQX3ErrorNotificationView.CloudConnectionErrorTitle", "Glimra Login Failed"),
            VQX3LocalizedString("VQX3ErrorNotificationView.CloudConnectionErrorMessage",
                                "Could not connect to Vornu Cloud Services"),
            VQX3MainWindowIdentifier);
        // A request the library waits on while it signs in still gets its one answer.
        if (cancelChallengeWhenClosed && challenge && completionHandler) {
            completionHandler(VQX3OAuthManager::unansweredAction(*challenge), QString(), QString());
        }
        return;
    }
    if (!challenge) {
        return;
    }
    std::weak_ptr<VQX3CloudManager> weak = weak_from_this();
    auto answer = [weak, completionHandler](int code, const QString& value, const QString& result) {
        if (auto self = weak.lock()) {
            self->browserDidAnswer(code, value, result, completionHandler);
        }
    };
    if (!m_browserPresenter) {
        VQX3Log::warn("[%@] No sign-in browser to open the location of challenge: %@", ClassName,
                      challenge->description());
        answer(VQX3OAuthManager::unansweredAction(*challenge), QString(), QString());
        return;
    }
    m_browserPresenter(challenge, cancelChallengeWhenClosed, std::move(answer));
}

void VQX3CloudManager::browserDidAnswer(int code, const QString& value, const QString& result,
                                        const CompletionHandler& completion) {
    if (code == 0 && !result.isEmpty()) {
        setAccountExists(true);
        m_credentialErrorData.reset();
        m_session->errorCenter().removeNotification(CloudCredentialErrorType);
    }
    notifyConnectionStatusChanged();
    if (completion) {
        completion(code, value, result);
    }
}

void VQX3CloudManager::clearUserToken() {
    auto client = m_session->client();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    VQX3OAuthManager::removeCredentialOfSection(client, data ? data->prukConfiguration() : nullptr);
    setAccountExists(false);
    m_credentialErrorData.reset();
}
