#include "VQX3SettingsWindowHooks.h"

#include "VQX3AppDelegate.h"
#include "VQX3ClientDelegate.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Settings/VQX3SettingsEnvironment.h"

namespace {

std::shared_ptr<VQX3ClientDelegate> settingsClientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

template <class Member, class Value>
void fillSettingsHook(Member& member, Value&& value) {
    if (!member) {
        member = std::forward<Value>(value);
    }
}

} // namespace

void VQX3SettingsWindowHooks::install() {
    VQX3SettingsEnvironment& e = VQX3SettingsEnvironment::shared();
    fillSettingsHook(e.reloginWithCustomDialog, [](const QString& title, const QString& message,
                                                   const QString& positive, const QString& negative,
                                                   std::function<void()> onPositive) {
        if (auto delegate = settingsClientDelegate()) {
            delegate->reloginWithCustomDialogTitle(title, message, positive, negative, std::move(onPositive));
        }
    });
    fillSettingsHook(e.relogin, [] {
        if (auto delegate = settingsClientDelegate()) {
            delegate->relogin();
        }
    });
    fillSettingsHook(e.logout, [] {
        if (auto delegate = settingsClientDelegate()) {
            delegate->logout();
        }
    });
    fillSettingsHook(e.logoutWithCompletionHandler, [](std::function<void()> completion) {
        if (auto delegate = settingsClientDelegate()) {
            delegate->logoutWithCompletionHandler(std::move(completion));
        }
    });
    fillSettingsHook(e.startInteractiveConfiguration, [](int method) {
        auto delegate = settingsClientDelegate();
        auto client = defaultComponent<VQXLClient>();
        if (delegate && client) {
            delegate->startInteractiveConfiguration(*client, method);
        }
    });
    fillSettingsHook(e.showInApplicationTutorial, [] {
        if (auto windows = defaultComponent<VQX3WindowManager>()) {
            auto delegate = settingsClientDelegate();
            windows->showInApplicationTutorial(delegate && delegate->cloudManager() &&
                                               delegate->cloudManager()->isEnabled());
        }
    });
    fillSettingsHook(e.launchOnLogin, [] {
        auto app = VQX3AppDelegate::instance();
        return app && app->launchOnLogin();
    });
    fillSettingsHook(e.setLaunchOnLogin, [](bool launch) {
        if (auto app = VQX3AppDelegate::instance()) {
            app->setLaunchOnLogin(launch);
        }
    });
    // The presence service of the signed-in user takes the auto-away time; signed out
    // there is none and the saved preference waits for the next sign-in.
    fillSettingsHook(e.setAutoAwayTimeout, [](qint64 seconds) {
        const auto& ownPresence = VQX3MainWindowHosts::services().ownPresenceManager;
        const auto presence = ownPresence ? ownPresence() : nullptr;
        if (const auto service = presence ? presence->presenceService() : nullptr) {
            service->setAutoAwayTimeout(double(seconds));
        }
    });
    // The signed-in user's own details, as the contacts know them.
    const auto ownDetails = [] {
        const auto contacts = defaultComponent<VQX3ContactsManager>();
        const auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
        return provider ? provider->userDetails() : nullptr;
    };
    fillSettingsHook(e.userDisplayName, [ownDetails] {
        const auto details = ownDetails();
        return details ? details->displayName() : QString();
    });
    fillSettingsHook(e.userEmailAddress, [ownDetails] {
        const auto details = ownDetails();
        return details ? details->emailAddress() : QString();
    });
    fillSettingsHook(e.reloadContacts, [] {
        if (auto contacts = defaultComponent<VQX3ContactsManager>()) {
            contacts->reloadContacts();
        }
    });
    fillSettingsHook(e.cloudEnabled, [] {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isEnabled();
    });
    // The service rows read where the call server, the cloud and the portal stand.
    fillSettingsHook(e.connectionState, [] {
        auto connections = defaultComponent<VQX3ConnectionManager>();
        return connections ? connections->connectionState() : VQX3ConnectionState::None;
    });
    fillSettingsHook(e.cloudConnected, [] {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isConnected();
    });
    fillSettingsHook(e.unifiedPortalLastErrorCode, [] {
        const auto portal = VQX3UnifiedPortalManager::current();
        const auto error = portal ? portal->lastError() : std::nullopt;
        return error ? static_cast<int>(error->code()) : 0;
    });
    fillSettingsHook(e.oAuthInUse, [] {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->oAuthManager() && delegate->oAuthManager()->isUsingOAuth();
    });
    fillSettingsHook(
        e.requestOAuthAuthentication, [](const std::shared_ptr<VQXLChallenge>& challenge,
                                         std::function<void(int, const QString&, const QString&)> completion) {
            auto delegate = settingsClientDelegate();
            if (!delegate || !delegate->oAuthManager()) {
                if (completion) {
                    completion(3, QString(), QString());
                }
                return;
            }
            delegate->oAuthManager()->requestAuthenticationForChallenge(challenge, true, std::move(completion));
        });
}
