/*
 * Connects the settings window to the running application. The installed object forwards sign-in,
 * sign-out, login item, cloud and OAuth requests to the application delegate or its client
 * delegate, which it looks up anew at each call instead of storing. When one of them is not there,
 * the actions do nothing and the yes/no questions answer false. The session given at install is
 * used to find the client for interactive configuration.
 */
#include "VQX3SettingsWindowHooks.h"

#include "VQX3AppDelegate.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "VQX3UserSession.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/DeviceUI/VQX3AudioVideoMainMenuController.h"

namespace {

std::shared_ptr<VQX3ClientDelegate> settingsClientDelegate() {
    auto app = VQX3AppDelegate::instance();
    return app ? app->clientDelegate() : nullptr;
}

// What the settings window asks of the application: the client delegate's sign-in and
// sign-out, its cloud and OAuth, and the login item.
class SettingsApplication final : public VQX3SettingsHosts::Application {
public:
    // Holds the session strongly, so the session object lives at least as long as this one.
    explicit SettingsApplication(std::shared_ptr<VQX3UserSession> session) : m_session(std::move(session)) {}
    void reloginWithCustomDialog(const QString& title, const QString& message, const QString& positive,
                                 const QString& negative, VQX3SettingsHosts::Completion onPositive) override {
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
    void logoutWithCompletionHandler(VQX3SettingsHosts::Completion completion) override {
        if (auto delegate = settingsClientDelegate()) {
            delegate->logoutWithCompletionHandler(std::move(completion));
        }
    }
    void startInteractiveConfiguration(int method) override {
        auto delegate = settingsClientDelegate();
        auto client = m_session->client();
        // The client is passed on by reference, so it has to be checked here; the local shared
        // pointer keeps it alive during the call. client() gives null when the session's container
        // is gone.
        if (delegate && client) {
            delegate->startInteractiveConfiguration(*client, method);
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
    bool cloudEnabled() override {
        auto delegate = settingsClientDelegate();
        // The manager can be missing even when the delegate is there, so it is tested before it is
        // asked; a missing one reads as not enabled.
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isEnabled();
    }
    bool cloudConnected() override {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->cloudManager() && delegate->cloudManager()->isConnected();
    }
    bool oAuthInUse() override {
        auto delegate = settingsClientDelegate();
        return delegate && delegate->oAuthManager() && delegate->oAuthManager()->isUsingOAuth();
    }
    void requestOAuthAuthentication(const std::shared_ptr<VQXLChallenge>& challenge,
                                    VQX3SettingsHosts::OAuthCompletion completion) override {
        auto delegate = settingsClientDelegate();
        // With nobody to carry out the request, the completion is answered at once with code 3 and
        // two empty strings, so the caller is not left waiting. The completion itself may be empty
        // and is tested before it is called.
        if (!delegate || !delegate->oAuthManager()) {
            if (completion) {
                completion(3, QString(), QString());
            }
            return;
        }
        delegate->oAuthManager()->requestAuthenticationForChallenge(challenge, true, std::move(completion));
    }

private:
    const std::shared_ptr<VQX3UserSession> m_session;
};

} // namespace

void VQX3SettingsWindowHooks::install(const std::shared_ptr<VQX3UserSession>& session) {
    // A null session is a programming error: startInteractiveConfiguration() uses it without a
    // test, and this assertion is active in debug builds only.
    Q_ASSERT(session);
    VQX3SettingsHosts::install(std::make_shared<SettingsApplication>(session));
    // Video calling switched from the Audio/Video menu during calls signs in again.
    VQX3AudioVideoMainMenuController::setRelogin([] {
        if (auto delegate = settingsClientDelegate()) {
            delegate->relogin();
        }
    });
}
