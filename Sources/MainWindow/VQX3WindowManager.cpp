#include "VQX3WindowManager.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3InApplicationTutorialWindowController.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3DebugWindowController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QGuiApplication>
#include <QLabel>
#include <QWidget>
#include <QScreen>

VQX3WindowManager::VQX3WindowManager() = default;

VQX3WindowManager::~VQX3WindowManager() { delete m_tutorial.data(); }

void VQX3WindowManager::showSplashScreenWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showSplashScreenWindow"));
    if (!m_splash) {
        auto splash = std::make_unique<QLabel>();
        // The alert handler falls back to the splash screen by this identifier.
        splash->setObjectName(VQX3SplashScreenWindowIdentifier);
        splash->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
        splash->setAttribute(Qt::WA_TranslucentBackground);
        splash->setText(Bundle::mainBundle().bundleName());
        splash->setAlignment(Qt::AlignCenter);
        splash->resize(360, 240);
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            splash->move(screen->availableGeometry().center() - splash->rect().center());
        }
        m_splash = std::move(splash);
    }
    m_splash->show();
}

void VQX3WindowManager::closeSplashScreenWindow() {
    if (m_splash) {
        m_splash->close();
    }
}

bool VQX3WindowManager::isSplashScreenVisible() const { return m_splash && m_splash->isVisible(); }

QWidget* VQX3WindowManager::splashScreenWindow() const { return m_splash.get(); }

bool VQX3WindowManager::showLoginConfigurationWindowWithType(int type, const std::shared_ptr<VQXLClient>&,
                                                             const QVariantMap& configurationOptions,
                                                             LoginStepCompletion completionBlock) {
    VQX3Log::info("[%@] Showing sign-in step %d", ClassName, type);
    if (!m_presenter) {
        VQX3Log::warn("[%@] No sign-in window can show step %d", ClassName, type);
        return false;
    }
    m_presenter(type, configurationOptions, completionBlock);
    return true;
}

void VQX3WindowManager::closeLoginWindow() {}

void VQX3WindowManager::showLoginWindowError(const Error& error) {
    VQX3Log::info("[%@] Sign-in window error: %@", ClassName, error.localizedDescription());
}

void VQX3WindowManager::enableLoginWindowControls(bool) {}

void VQX3WindowManager::closeLogoutWindow() {}

void VQX3WindowManager::closeConfigurationWindow() {}

void VQX3WindowManager::closeMainWindow() {}

void VQX3WindowManager::closeEngagementBar() {}

void VQX3WindowManager::closeDialpadWindow() {}

void VQX3WindowManager::closeBrowserWindow() {}

bool VQX3WindowManager::showDebugWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showDebugWindow"));
    if (!VQX3UserDefaultsUtil::debugModeEnabled()) {
        VQX3Log::warn("[%@] The debug window is offered only in debug mode", ClassName);
        return false;
    }
    if (!m_debugWindow) {
        m_debugWindow = std::make_unique<VQX3DebugWindowController>();
    }
    m_debugWindow->show();
    m_debugWindow->raise();
    return true;
}

void VQX3WindowManager::closeDebugWindow() {
    if (m_debugWindow) {
        m_debugWindow->close();
        m_debugWindow.reset();
    }
}

VQX3InApplicationTutorialWindowController* VQX3WindowManager::tutorialWindow() const { return m_tutorial.data(); }

void VQX3WindowManager::showInApplicationTutorial(bool cloudAccountsEnabled) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showInApplicationTutorial"));
    if (!m_tutorial) {
        QList<int> excluded;
        if (!cloudAccountsEnabled) {
            excluded << VQX3InApplicationTutorialWindowController::CloudCollaboration;
        }
        m_tutorial = new VQX3InApplicationTutorialWindowController(excluded);
        m_tutorial->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_tutorial->resetTutorial();
    m_tutorial->show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        m_tutorial->move(screen->availableGeometry().center() - m_tutorial->rect().center());
    }
}

void VQX3WindowManager::showLogoutWindowError(const Error& error) {
    VQX3Log::info("[%@] Sign-out window error: %@", ClassName, error.localizedDescription());
}

void VQX3WindowManager::showLoggingOutMessage() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showLoggingOutMessage"));
}

void VQX3WindowManager::showLogoutClearingDataMessage() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showLogoutClearingDataMessage"));
}

void VQX3WindowManager::showLogoutWindow(bool relogin) {
    VQX3Log::info("[%@] Showing the sign-out window, relogin: %hhd", ClassName, relogin);
}

void VQX3WindowManager::shutdown() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("shutdown"));
    closeSplashScreenWindow();
    closeDebugWindow();
    m_presenter = nullptr;
}
