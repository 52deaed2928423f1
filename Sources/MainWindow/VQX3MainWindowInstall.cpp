#include "VQX3MainWindowInstall.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3ErrorCenterViewController.h"
#include "Sources/Settings/VQX3SettingsEnvironment.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3OAuthManager.h"

#include <utility>

namespace {

bool cloudAccountExists() {
    auto cloud = defaultComponent<VQX3CloudManager>();
    return cloud && cloud->accountExists();
}

// The phone service signs in through the cloud account and is disconnected: cloud
// accounts enabled and connected, the cloud credential accepted, single sign-on 2
// for the phone service without a user name of its own, and the phone service
// disconnected.
bool sipConfiguredWithPrukAndDisconnected() {
    auto cloud = defaultComponent<VQX3CloudManager>();
    auto client = defaultComponent<VQXLClient>();
    auto connection = defaultComponent<VQX3ConnectionManager>();
    if (!cloud || !client || !connection || !cloud->isEnabled() || !cloud->isConnected()) {
        return false;
    }
    auto mediator = client->credentialMediator();
    if (!mediator || mediator->credentialChallengeStates().value(VQXLCredentialServiceNames::Pruk) !=
                         VQXLCredentialMediator::StateAccepted) {
        return false;
    }
    auto manager = client->configurationManager();
    auto data = manager ? manager->configurationData() : nullptr;
    return data && data->valueForKeyPath(QStringLiteral("sipConfiguration.sipSso")).toInt() == 2 &&
           data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString().isEmpty() &&
           connection->connectionState() == VQX3ConnectionState::Disconnected;
}

void installErrorListServices() {
    VQX3ErrorCenterViewController::Services& services = VQX3ErrorCenterViewController::defaultServices();
    fillIfEmpty(services.cloudAuthentication, [](const std::shared_ptr<VQXLChallenge>& challenge, bool cancel,
                                                 VQX3ErrorCenterViewController::CredentialCompletion completion) {
        if (auto cloud = defaultComponent<VQX3CloudManager>()) {
            cloud->requestAuthenticationForChallenge(challenge, cancel, std::move(completion));
        }
    });
    fillIfEmpty(services.oAuthAuthentication, [](const std::shared_ptr<VQXLChallenge>& challenge, bool cancel,
                                                 VQX3ErrorCenterViewController::CredentialCompletion completion) {
        if (auto oAuth = defaultComponent<VQX3OAuthManager>()) {
            oAuth->requestAuthenticationForChallenge(challenge, cancel, std::move(completion));
        }
    });
    fillIfEmpty(services.cloudAccountExists, cloudAccountExists);
    fillIfEmpty(services.showConfigurationWindow, [](const QString& categoryKey) {
        if (auto windows = defaultComponent<VQX3WindowManager>()) {
            windows->showConfigurationWindowWithSelectedCategoryKey(categoryKey, QString(), std::nullopt, {});
        } else {
            VQX3Log::error("[%@] No settings window to show for %@", VQX3ErrorCenterViewController::ClassName,
                           categoryKey);
        }
    });
    fillIfEmpty(services.oAuthReconnect, [] {
        if (auto oAuth = defaultComponent<VQX3OAuthManager>()) {
            oAuth->tryToReconnect();
        }
    });
    // The credential prompt of the sign-in window; its answer goes back unchanged, and a
    // prompt that cannot show counts as cancelled.
    fillIfEmpty(services.showCredentialPrompt, [](const QVariantMap& options, VQX3CredentialsAnswerCallback answer) {
        auto once = std::make_shared<VQX3CredentialsAnswerCallback>(std::move(answer));
        auto windows = defaultComponent<VQX3WindowManager>();
        const bool shown = windows && windows->showLoginConfigurationWindowWithType(
                                          VQX3LoginConfigurationUtils::Credentials, nullptr, options,
                                          [once](int code, const QVariantMap& values) {
                                              if (auto callback = std::exchange(*once, nullptr)) {
                                                  callback(code != 0, values.value(QStringLiteral("user")),
                                                           values.value(QStringLiteral("password")));
                                              }
                                          });
        if (!shown) {
            if (auto callback = std::exchange(*once, nullptr)) {
                callback(true, QVariant(), QVariant());
            }
        }
    });
    fillIfEmpty(services.sipConfiguredWithPrukAndDisconnected, sipConfiguredWithPrukAndDisconnected);
}

} // namespace

void VQX3MainWindowInstall::install() {
    installErrorListServices();
    fillIfEmpty(VQX3XMLSettingsProvider::environment().cloudAccountExists, cloudAccountExists);
    // The presence manager lives from sign-in to sign-out; the follower lists of the
    // settings read the current one.
    static SharedSlot<VQX3PresenceManagerPtr> presenceManager;
    static SharedSlot<std::weak_ptr<KXUser>> signedInUser;
    VQX3ConnectionManager::setSignedInUserHandler([](const std::shared_ptr<KXUser>& user) {
        if (*presenceManager) {
            (*presenceManager)->cleanup();
        }
        *presenceManager = user ? VQX3PresenceManager::create(user) : nullptr;
        *signedInUser = user;
    });
    // The user popup of the dashboard strip: the presence, the name and the sign-out the
    // settings window offers.
    VQX3MainWindowHosts::services().ownPresenceManager = [] { return *presenceManager; };
    VQX3MainWindowHosts::services().ownName = [] {
        const auto user = signedInUser->lock();
        const QString name = user ? user->displayName().trimmed() : QString();
        const qsizetype space = name.indexOf(QLatin1Char(' '));
        return space < 0 ? std::pair{name, QString()} : std::pair{name.left(space), name.mid(space + 1)};
    };
    VQX3MainWindowHosts::services().signOut = [] {
        if (const auto& logout = VQX3SettingsEnvironment::current().logoutWithCompletionHandler) {
            logout([] {});
        }
    };
    VQX3ConfigFollowersProvider::setPresenceManagerSource([] { return *presenceManager; });
    // The main window's header and status strip show the own presence, note and overall
    // state, as the server last reported it to the presence manager.
    VQX3MainWindowHosts::services().ownPresenceNote = [] {
        const auto presence = *presenceManager ? (*presenceManager)->currentPresence() : nullptr;
        return presence ? presence->note() : QString();
    };
    VQX3MainWindowHosts::services().ownPresenceState = [] {
        const auto presence = *presenceManager ? (*presenceManager)->currentPresence() : nullptr;
        return presence ? presence->overallState() : KXPresenceState::Unspecified;
    };
}
