#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class Error;
class QWidget;
class VQX3DebugWindowController;
class VQX3InApplicationTutorialWindowController;
class VQXLClient;

// Opens and closes the application's windows. Grows with the main window; for now
// it holds the splash window and hands sign-in steps to whoever presents them.
class VQX3WindowManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3WindowManager");
    // A sign-in step's answer: a result code (0 continue, 1 skip, 2 back, 3 cancel)
    // and the step's values ("address", "user", "password", "meetingOnly", ...).
    using LoginStepCompletion = std::function<void(int code, const QVariantMap& values)>;
    using LoginStepPresenter =
        std::function<void(int type, const QVariantMap& options, const LoginStepCompletion& completion)>;

    VQX3WindowManager();
    ~VQX3WindowManager();
    VQX3WindowManager(const VQX3WindowManager&) = delete;
    VQX3WindowManager& operator=(const VQX3WindowManager&) = delete;

    void showSplashScreenWindow();
    void closeSplashScreenWindow();
    bool isSplashScreenVisible() const;
    QWidget* splashScreenWindow() const;

    // Opens one step of the sign-in window; false when nothing can show it, and then
    // the completion is never called.
    bool showLoginConfigurationWindowWithType(int type, const std::shared_ptr<VQXLClient>& client,
                                              const QVariantMap& configurationOptions,
                                              LoginStepCompletion completionBlock);
    // Who shows the sign-in steps until the sign-in window exists.
    void setLoginStepPresenter(LoginStepPresenter presenter) { m_presenter = std::move(presenter); }

    void closeLoginWindow();
    void showLoginWindowError(const Error& error);
    void enableLoginWindowControls(bool enable);
    void closeLogoutWindow();
    void closeConfigurationWindow();
    void closeMainWindow();
    void closeEngagementBar();
    void closeDialpadWindow();
    void closeBrowserWindow();
    // The debug browser, only while debug mode is on ("VQX3EnableDebugMode"): made on
    // first use and kept, with its history, until closeDebugWindow. False when debug
    // mode is off.
    bool showDebugWindow();
    void closeDebugWindow();
    VQX3DebugWindowController* debugWindow() const { return m_debugWindow.get(); }
    // The tutorial, from its first slide; without cloud accounts the cloud-collaboration
    // slide is left out. A closed tutorial is dropped; the next showing builds it anew.
    void showInApplicationTutorial(bool cloudAccountsEnabled);
    VQX3InApplicationTutorialWindowController* tutorialWindow() const;
    void showLogoutWindow(bool relogin);
    void showLogoutWindowError(const Error& error);
    void showLoggingOutMessage();
    void showLogoutClearingDataMessage();
    void shutdown();

private:
    // A window of its own, made on the first showing: the manager owns it.
    std::unique_ptr<QWidget> m_splash;
    std::unique_ptr<VQX3DebugWindowController> m_debugWindow;
    QPointer<VQX3InApplicationTutorialWindowController> m_tutorial;
    LoginStepPresenter m_presenter;
};
