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
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3NetworkMonitor.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include <QWidget>

VQX3CloudManager::VQX3CloudManager() = default;

VQX3CloudManager::~VQX3CloudManager() = default;

bool VQX3CloudManager::isEnabled() const {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    auto section = data ? data->prukConfiguration() : nullptr;
    return section && section->boolValue(QStringLiteral("enableVornuCloudAccounts"));
}

bool VQX3CloudManager::accountExists() const { return isEnabled() && VQX3AccountDefaults::prukAccountExists(); }

bool VQX3CloudManager::isConnected() const {
    bool pendingWithoutPassword = false;
    bool connectionError = false;
    for (const auto& entry : VQX3ErrorCenter::sharedInstance().notifications()) {
        if (entry->type() == CloudCredentialErrorType) {
            const auto data = entry->credentialErrorData();
            const auto cache = data && data->challenge ? data->challenge->credentialCache() : nullptr;
            pendingWithoutPassword = pendingWithoutPassword || (data && (!cache || cache->password().isEmpty()));
        } else if (entry->type() == CloudConnectionErrorType) {
            connectionError = true;
        }
    }
    if (accountExists()) {
        return !pendingWithoutPassword && !connectionError;
    }
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    auto section = data ? data->prukConfiguration() : nullptr;
    const bool token = section && !section->stringValue(QStringLiteral("vornuCloudPassword")).isEmpty();
    return token && !pendingWithoutPassword && !connectionError;
}

void VQX3CloudManager::setAccountExists(bool exists) { VQX3AccountDefaults::setPrukAccountExists(exists); }

QString VQX3CloudManager::vornuCloudGlimraUri() const {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    auto section = data ? data->prukConfiguration() : nullptr;
    return section ? section->stringValue(QStringLiteral("vornuCloudGlimraUri")) : QString();
}

void VQX3CloudManager::requestAuthentication() {
    for (const auto& entry : VQX3ErrorCenter::sharedInstance().notifications()) {
        const auto data = entry->type() == CloudCredentialErrorType ? entry->credentialErrorData() : nullptr;
        if (data && data->challenge) {
            requestAuthenticationForChallenge(data->challenge, false, data->completionHandler);
            return;
        }
    }
    VQX3Log::warn("[%@] No cloud account challenge waits for a sign-in", ClassName);
}

void VQX3CloudManager::notifyConnectionStatusChanged() {
    NotificationCenter::defaultCenter().post(VQX3CloudManagerDidChangeConnectionStatusNotification);
}

void VQX3CloudManager::requestAuthenticationForChallenge(const std::shared_ptr<VQXLChallenge>& challenge,
                                                         bool cancelChallengeWhenClosed,
                                                         CompletionHandler completionHandler) {
    if (!challenge) {
        return;
    }
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto* monitor = connection ? connection->networkMonitor() : nullptr;
    if (monitor && monitor->networkStatus() == VQX3NetworkStatus::NotReachable) {
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(
            VQX3LocalizedString("VQX3NetworkUnavailableTitle", "Network Currently Unavailable"),
            VQX3LocalizedString("VQX3NetworkUnavailableDescription",
                                "Please check your network connection and try again."),
            VQX3MainWindowIdentifier);
        // Without a network there is no sign-in page: the request still gets its one answer.
        if (completionHandler) {
            completionHandler(VQX3OAuthManager::unansweredAction(*challenge), QString(), QString());
        }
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
        VQX3ErrorCenter::sharedInstance().removeNotification(CloudCredentialErrorType);
    }
    notifyConnectionStatusChanged();
    if (completion) {
        completion(code, value, result);
    }
}

void VQX3CloudManager::clearUserToken() {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    VQX3OAuthManager::removeCredentialOfSection(data ? data->prukConfiguration() : nullptr);
    setAccountExists(false);
}
