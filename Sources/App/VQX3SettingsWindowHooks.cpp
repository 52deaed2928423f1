#include "VQX3SettingsWindowHooks.h"

#include "VQX3AppDelegate.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"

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
#include "Sources/DeviceUI/VQX3AudioVideoMainMenuController.h"

namespace {

std::shared_ptr<VQX3ClientDelegate> settingsClientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

// The signed-in user's own details, as the contacts know them.
std::shared_ptr<const VQX3UserDetails> ownDetails() {
    const auto contacts = defaultComponent<VQX3ContactsManager>();
    const auto provider = contacts ? contacts->userDetailsProvider() : nullptr;
    return provider ? provider->userDetails() : nullptr;
}

// What the settings window asks of the application: the client delegate's sign-in and
// sign-out, the login item, the tutorial, the contacts and the state of the services.
class VQX3ApplicationSettingsEnvironment final : public VQX3SettingsDefaultEnvironment {
public:
    void reloginWithCustomDialog(const QString& title, const QString& message, const QString& positive,
                                 const QString& negative, Completion onPositive) override {
        if (auto delegate = settingsClientDelegate()) {
            delegate->reloginWithCustomDialogTitle(title, message, positive, negative, std::move(onPositive));
        }
    }
    void relogin() override {
        if (auto delegate = settingsClientDelegate()) {
            delegate->relogin();
        }
    }
    void logout() override {
        if (auto delegate = settingsClientDelegate()) {
            delegate->logout();
        }
    }
    void logoutWithCompletionHandler(Completion completion) override {
        if (auto delegate = settingsClientDelegate()) {
            delegate->logoutWithCompletionHandler(std::move(completion));
        }
    }
    void startInteractiveConfiguration(int method) override {
        auto delegate = settingsClientDelegate();
        auto client = defaultComponent<VQXLClient>();
        if (delegate && client) {
            delegate->startInteractiveConfiguration(*client, method);
        }
    }
    void showInApplicationTutorial() override {
        if (auto windows = defaultComponent<VQX3WindowManager>()) {
            windows->showInApplicationTutorial(cloudEnabled());
        }
    }
    bool launchOnLogin() override {
        auto app = VQX3AppDelegate::instance();
        return app && app->launchOnLogin();
    }
    void setLaunchOnLogin(bool launch) override {
        if (auto app = VQX3AppDelegate::instance()) {
            app->setLaunchOnLogin(launch);
        }
    }
    // The presence service of the signed-in user takes the auto-away time; signed out
    // there is none and the saved preference waits for the next sign-in.
    void setAutoAwayTimeout(qint64 seconds) override {
        const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
        if (const auto service = presence ? presence->presenceService() : nullptr) {
            service->setAutoAwayTimeout(double(seconds));
        }
    }
    QString userDisplayName() override {
        const auto details = ownDetails();
        return details ? details->displayName() : QString();
    }
    QString userEmailAddress() override {
        const auto details = ownDetails();
        return details ? details->emailAddress() : QString();
    }
    void reloadContacts() override {
        if (auto contacts = defaultComponent<VQX3ContactsManager>()) {
            contacts->reloadContacts();
        }
    }
    bool cloudEnabled() override {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isEnabled();
    }
    // The service rows read where the call server, the cloud and the portal stand.
    VQX3ConnectionState connectionState() override {
        auto connections = defaultComponent<VQX3ConnectionManager>();
        return connections ? connections->connectionState() : VQX3ConnectionState::None;
    }
    bool cloudConnected() override {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isConnected();
    }
    int unifiedPortalLastErrorCode() override {
        const auto portal = VQX3UnifiedPortalManager::current();
        const auto error = portal ? portal->lastError() : std::nullopt;
        return error ? static_cast<int>(error->code()) : 0;
    }
    void retrieveUnifiedPortalResources() override {
        if (const auto portal = VQX3UnifiedPortalManager::current()) {
            portal->retrieveResourcesForURL(QUrl(), QString());
        }
    }
    bool oAuthInUse() override {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->oAuthManager() && delegate->oAuthManager()->isUsingOAuth();
    }
    void requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                    OAuthCompletion completion) override {
        auto delegate = settingsClientDelegate();
        if (!delegate || !delegate->oAuthManager()) {
            if (completion) {
                completion(3, QString(), QString());
            }
            return;
        }
        delegate->oAuthManager()->requestAuthenticationForChallenge(challenge, true, std::move(completion));
    }
};

} // namespace

void VQX3SettingsWindowHooks::install() {
    VQX3SettingsEnvironment::install(std::make_shared<VQX3ApplicationSettingsEnvironment>());
    // Video calling switched from the Audio/Video menu during calls signs in again.
    VQX3AudioVideoMainMenuController::setRelogin([] {
        if (auto delegate = settingsClientDelegate()) {
            delegate->relogin();
        }
    });
}
