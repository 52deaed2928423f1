#pragma once

#include "Sources/MainWindow/VQX3WindowManager.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class Error;
class VQX3BrowserWindowController;
class VQX3LoginConfigurationWindowController;
class VQX3LogoutWindowController;
class VQXLChallenge;
class VQXLClient;

// The window manager's sign-in and sign-out windows and the one sign-in browser: each
// made on first need and kept by this part.
class VQX3SignInWindows {
public:
    explicit VQX3SignInWindows(VQX3WindowManager& manager);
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

private:
    friend class VQX3WindowManager;
    VQX3LoginConfigurationWindowController* loginWindow(const std::shared_ptr<VQXLClient>& client);
    VQX3LogoutWindowController* logoutWindow();

    VQX3WindowManager& m_manager;
    std::unique_ptr<VQX3LoginConfigurationWindowController> m_loginWindow;
    std::unique_ptr<VQX3LogoutWindowController> m_logoutWindow;
    QPointer<VQX3BrowserWindowController> m_browserWindow;
};
