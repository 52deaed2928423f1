#pragma once

#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class Error;
class VQX3BrowserWindowController;
class VQX3LoginConfigurationWindowController;
class VQX3LogoutWindowController;
class VQXLChallenge;
class VQXLClient;
class VQX3SignInFlags;

// The window manager's sign-in and sign-out windows and the one sign-in browser: each
// made on first need and kept by this part.
class VQX3SignInWindows {
public:
    // What the windows ask of the rest of the program.
    struct Hooks {
        // A sign-in or sign-out window shows: the splash screen goes.
        std::function<void()> windowWillAppear;
        std::function<void()> openSettings;
        // Asks to quit, through the usual quit question.
        std::function<void()> requestShutdown;
    };

    // The client and the contacts the windows read are the session's.
    VQX3SignInWindows(std::shared_ptr<VQX3MainWindowSession> session, Hooks hooks);
    ~VQX3SignInWindows();
    VQX3SignInWindows(const VQX3SignInWindows&) = delete;
    VQX3SignInWindows& operator=(const VQX3SignInWindows&) = delete;

    // Opens one step of the sign-in window; false when nothing can show it, and then
    // the completion is never called.
    bool showLoginConfigurationWindowWithType(int type, const std::shared_ptr<VQXLClient>& client,
                                              const QVariantMap& configurationOptions,
                                              VQX3WindowManager::LoginStepCompletion completionBlock);
    // The windows, made on first need (nullptr before).
    VQX3LoginConfigurationWindowController* loginWindowController() const { return m_loginWindow.get(); }
    VQX3LogoutWindowController* logoutWindowController() const { return m_logoutWindow.get(); }
    bool isLoginWindowVisible() const;
    // The one sign-in browser: a new one replaces an open one, whose request is then
    // answered as cancelled, so that every request hears exactly once.
    void showBrowserWindowWithChallenge(const std::shared_ptr<VQXLChallenge>& challenge, const QUrl& challengeURL,
                                        bool cancelChallengeWhenClosed,
                                        VQX3WindowManager::BrowserCompletion completion);
    VQX3BrowserWindowController* browserWindowController() const;
    // Puts the sign-in browser in front of the other windows; false without one.
    bool bringToFrontBrowserWindow();
    bool isLogoutWindowVisible() const;
    void closeLoginWindow();
    void showLoginWindowError(const Error& error);
    void enableLoginWindowControls(bool enable);
    void closeLogoutWindow();
    void closeBrowserWindow();
    void showLogoutWindow(bool relogin);
    void showLogoutWindowError(const Error& error);
    void showLoggingOutMessage();
    void showLogoutClearingDataMessage();

    // Replaces the sign-in window (tests that answer the steps themselves).
    void setLoginStepPresenter(VQX3WindowManager::LoginStepPresenter presenter) { m_presenter = std::move(presenter); }
    // The sign-in flags the steps read (reconfiguring, cancellable).
    void setSignInFlags(std::weak_ptr<VQX3SignInFlags> flags);
    // What "SIGN IN" of the signed-out window does.
    void setSignInAgainHandler(std::function<void()> handler) { m_signInAgain = std::move(handler); }
    // The sign-in and sign-out windows go (the browser is closed apart).
    void releaseWindows();

private:
    VQX3LoginConfigurationWindowController* loginWindow(const std::shared_ptr<VQXLClient>& client);
    VQX3LogoutWindowController* logoutWindow();

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    Hooks m_hooks;
    VQX3WindowManager::LoginStepPresenter m_presenter;
    std::weak_ptr<VQX3SignInFlags> m_signInFlags;
    std::function<void()> m_signInAgain;
    std::unique_ptr<VQX3LoginConfigurationWindowController> m_loginWindow;
    std::unique_ptr<VQX3LogoutWindowController> m_logoutWindow;
    QPointer<VQX3BrowserWindowController> m_browserWindow;
};
