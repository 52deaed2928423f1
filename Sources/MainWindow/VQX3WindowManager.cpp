/*
 * Creates, shows and closes the application's top-level windows, handing the sign-in windows, the
 * engagement bar and the conference prompts to helper objects it owns. Opening the main window
 * takes two steps: showMainWindow() marks it open and schedules a callback, which closes the
 * splash, settings and sign-in windows and then shows it. One flag therefore says that the main
 * window was asked for and another that it is really visible. The requests to switch its page are
 * dropped unless it is marked open. Most windows are made on first use, and shutdown() closes the
 * main window before the splash and conversations windows.
 */
#include "VQX3WindowManager.h"
#include "Sources/MainWindow/VQX3SignInWindows.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Windows/VQX3InApplicationTutorialWindowController.h"
#include "Sources/Launch/VQX3HeapRelease.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/MainWindow/VQX3DebugWindowController.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3SplashScreenWindowController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/SignIn/VQX3BrowserWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3UserData.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <algorithm>

#include <QGuiApplication>
#include <QWidget>
#include <QScreen>

// The session must not be null: the initialisers already call through it, ahead of the assertion
// in the body. The hooks capture this object, so the sign-in windows may not call them once it is
// gone.
VQX3WindowManager::VQX3WindowManager(std::shared_ptr<VQX3MainWindowSession> session)
    : m_session(std::move(session)), m_deferredContext(std::make_unique<QObject>()),
      m_engagementBar(std::make_unique<VQX3EngagementBarControl>(*this, m_session)),
      m_signInWindows(std::make_unique<VQX3SignInWindows>(
          m_session, VQX3SignInWindows::Hooks{[this] { closeSplashScreenWindow(); },
                                              [this] { showConfigurationWindow(); }, [this] { requestShutdown(); }})),
      m_conferencePrompts(std::make_unique<VQX3ConferencePrompts>(*this, m_session->alertHandler())) {
    Q_ASSERT(m_session);
    observeAccountNotifications();
    observeCallNotifications();
    addEventMonitors();
}

VQX3WindowManager::~VQX3WindowManager() {
    // The scheduled callback captures this object, so it is cancelled before anything else is torn
    // down.
    if (m_mainWindowAppearance) {
        m_mainWindowAppearance->cancel();
    }
    if (m_conversationsWindowController) {
        // With an empty handler, a conversations window that closes later no longer calls back
        // into this object.
        m_conversationsWindowController->setWindowWillCloseHandler({});
    }
    releaseClosedConversationsWindows();
    // Both were made with plain new and no parent passed, so they are deleted by hand. Deleting
    // null does nothing, so neither needs to have been opened.
    delete m_tutorial.data();
    delete m_dialPadWindowController.data();
}

void VQX3WindowManager::showSplashScreenWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showSplashScreenWindow"));
    VQX3Log::info("[%@] Showing splash screen window", ClassName);
    if (!m_splash) {
        m_splash = std::make_unique<VQX3SplashScreenWindowController>();
    }
    m_splash->showWindow();
    VQX3Log::info("[%@] Splash screen shown", ClassName);
}

void VQX3WindowManager::closeSplashScreenWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("closeSplashScreenWindow"));
    // Only closed, not destroyed: a later showSplashScreenWindow() reuses the same controller, and
    // isSplashScreenVisible() has to ask it rather than test the pointer.
    if (m_splash) {
        m_splash->close();
    }
}

bool VQX3WindowManager::isSplashScreenVisible() const { return m_splash && m_splash->isVisible(); }

QWidget* VQX3WindowManager::splashScreenWindow() const { return m_splash ? m_splash->window() : nullptr; }

void VQX3WindowManager::setSignInFlags(std::weak_ptr<VQX3SignInFlags> flags) {
    m_signInWindows->setSignInFlags(std::move(flags));
}

void VQX3WindowManager::setLoginStepPresenter(LoginStepPresenter presenter) {
    m_signInWindows->setLoginStepPresenter(std::move(presenter));
}

void VQX3WindowManager::setSignInAgainHandler(std::function<void()> handler) {
    m_signInWindows->setSignInAgainHandler(std::move(handler));
}

void VQX3WindowManager::closeConfigurationWindow() {
    if (m_configurationWindow) {
        m_configurationWindow->close();
    }
}

void VQX3WindowManager::showTovrelListWindow() { VQX3MainWindowHosts::roomSystems().showTovrelListWindow(); }

void VQX3WindowManager::showMainWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showMainWindow"));
    // The flag goes up with the request, not when the window appears, so a second call during the
    // delay does not schedule a second showing.
    if (m_mainWindowOpen) {
        VQX3Log::debug("[%@] not showing the main window, because it is already being shown.", ClassName);
        return;
    }
    VQX3Log::info("[%@] showing main window.", ClassName);
    m_mdaSignOutStarted = false;
    if (!m_mainWindowController) {
        m_mainWindowController = m_session->mainWindowController();
    }
    // Returning before the open flag is set lets a later call try again.
    if (!m_mainWindowController) {
        VQX3Log::error("[%@] No main window controller", ClassName);
        return;
    }
    // Hidden until the show step.
    if (QWidget* window = m_mainWindowController->mainWindow()) {
        window->hide();
    }
    // A negative delay counts as none: -3 becomes 0, while 2 stays 2.
    const double delay = static_cast<double>(std::max<qint64>(0, m_mainWindowController->windowAppearanceDelay()));
    // The handle is kept so that closeMainWindow() and the destructor can cancel a showing that
    // has not happened yet. The callback drops it first, since by then there is nothing left to
    // cancel.
    m_mainWindowAppearance = Clock::current().schedule(delay, false, [this] {
        m_mainWindowAppearance.reset();
        m_canShowSettingsWindow = true;
        // These windows are closed before the checks below, so they are gone even when the main
        // window then fails to open.
        closeSplashScreenWindow();
        closeConfigurationWindow();
        m_signInWindows->closeLogoutWindow();
        m_signInWindows->closeLoginWindow();
        if (!m_mainWindowController) {
            // Nobody may act as if a main window had opened.
            VQX3Log::warn("[%@] mainWindowController has become nil!", ClassName);
            m_mainWindowOpen = false;
            return;
        }
        m_mainWindowController->showWindow();
        // A controller without a window shows nothing either.
        const QWidget* window = m_mainWindowController->mainWindow();
        // Visibility is read straight after showWindow(), so the controller has to show its window
        // within that call. One that showed it later would be counted as failed, and the flags
        // would go back down so that showMainWindow() can be called again.
        if (!window || !window->isVisible()) {
            VQX3Log::error("[%@] The main window did not open", ClassName);
            m_mainWindowOpen = false;
            m_mainWindowShown = false;
            m_canShowSettingsWindow = false;
            return;
        }
        // Raised before the notification is posted, so observers already find the main window
        // marked as shown.
        m_mainWindowShown = true;
        VQX3Log::info("[%@] Main window shown", ClassName);
        // The sender travels as a void pointer inside the QVariant, so a receiver has to take it
        // out as void* and cast it back.
        NotificationCenter::defaultCenter().post(VQX3MainWindowDidOpen, QVariant::fromValue(static_cast<void*>(this)));
        m_engagementBar->updateEngagementBarVisibility();
        // What the start read and built once and freed goes back to the system.
        VQX3HeapRelease::releaseSoon(5.0);
    });
    // Listed at once, while it is still hidden.
    listMainWindowInWindowMenu();
    // Set last in this method, while the callback's failure paths clear it. The callback must
    // therefore not run before this method returns, or a failed opening would end up marked as
    // open.
    m_mainWindowOpen = true;
}

void VQX3WindowManager::closeMainWindow() {
    VQX3Log::info("[%@] Closing main window", ClassName);
    // Closing during the delay must also stop the pending callback, or it would still run after
    // the close.
    if (m_mainWindowAppearance) {
        m_mainWindowAppearance->cancel();
        m_mainWindowAppearance.reset();
    }
    if (m_mainWindowController) {
        m_mainWindowController->close();
        unlistMainWindowFromWindowMenu();
    }
    // Dropping the reference makes the next showMainWindow() ask the session for its controller
    // again.
    m_mainWindowController.reset();
    m_mainWindowOpen = false;
    m_mainWindowShown = false;
}

void VQX3WindowManager::showConfigurationWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showConfigurationWindow"));
    showConfigurationWindowWithSelectedCategoryKey(QString(), QString(), std::nullopt, {});
}

void VQX3WindowManager::showConfigurationWindowWithSelectedCategoryKey(
    const QString& categoryKey, const QString& subcategoryKey, std::optional<VQXLApplicationMode> applicationMode,
    std::function<void(int, const std::shared_ptr<VQXLXSDConfigurationData>&)> completionHandler) {
    // Counts each request, including those that only bring back an existing window.
    ++m_configurationWindowRequests;
    // closeConfigurationWindow() leaves the controller in place, so later requests reuse it with
    // their own category, mode and completion handler.
    if (!m_configurationWindow) {
        m_configurationWindow = std::make_unique<VQX3ConfigurationWindowController>(
            std::make_shared<VQX3ConfigurationWindowController::SessionEnvironment>(m_session));
    }
    m_configurationWindow->showWindow(categoryKey, subcategoryKey, applicationMode, std::move(completionHandler));
}

void VQX3WindowManager::switchMainWindowToNexboardWithSettingsWindow(bool settings) {
    // The open flag is already up during the delay before the window appears, so a switch asked
    // for then still reaches the controller. Before showMainWindow() or after closeMainWindow()
    // the request is dropped, not remembered. The other switch methods follow the same rule.
    if (!m_mainWindowOpen || !m_mainWindowController) {
        return;
    }
    m_mainWindowController->switchToNexboard();
    if (settings) {
        m_mainWindowController->openNexboardSettingsWindow();
    }
}

void VQX3WindowManager::switchMainWindowToFavorites() {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->switchToFavorites();
    }
}

void VQX3WindowManager::switchMainWindowToContactsWithSearchFocus(bool focus) {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->switchToContactsWithSearchFocus(focus);
    }
}

void VQX3WindowManager::switchMainWindowToCallLogs() {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->callLogs().switchToCallLogs();
    }
}

void VQX3WindowManager::switchMainWindowToJoinMeeting() {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->switchToJoinMeeting();
    }
}

void VQX3WindowManager::switchMainWindowToMeetings() {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->switchToMeetings();
    }
}

void VQX3WindowManager::switchMainWindowToMessages() {
    if (m_mainWindowOpen && m_mainWindowController) {
        m_mainWindowController->switchToIM();
    }
}

// With a window manager, callers share its one pad. Without one, each call makes another pad and
// no reference to it is kept here.
VQX3DialPadWindowController* sharedDialPadWindowController(const std::shared_ptr<VQX3MainWindowSession>& session,
                                                           QWidget* fallbackParent) {
    if (auto windows = session->windowManager()) {
        return windows->dialPadWindowController();
    }
    return new VQX3DialPadWindowController(session, fallbackParent);
}

VQX3DialPadWindowController* VQX3WindowManager::dialPadWindowController() {
    if (!m_dialPadWindowController) {
        m_dialPadWindowController = new VQX3DialPadWindowController(m_session);
    }
    return m_dialPadWindowController;
}

// Unlike dialPadWindowController(), this makes nothing: it returns null until a pad has been asked
// for, and again after closeDialpadWindow().
VQX3DialPadWindowController* VQX3WindowManager::madeDialPadWindowController() const {
    return m_dialPadWindowController.data();
}

void VQX3WindowManager::closeDialpadWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("closeDialpadWindow"));
    // Dropped later: the request may come from inside the pad's own action.
    if (VQX3DialPadWindowController* pad = m_dialPadWindowController.data()) {
        // Cleared before the pad is hidden, so a request that arrives meanwhile makes a new pad
        // instead of getting the one about to be deleted.
        m_dialPadWindowController.clear();
        pad->hideDialPad();
        pad->deleteLater();
    }
}

bool VQX3WindowManager::showDebugWindow() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showDebugWindow"));
    // The mode is read at each call. False means only that it is off; an already open debug window
    // is not closed by this.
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
        // Destroyed at once, unlike the splash and settings controllers, so the next showing
        // builds a new window.
        m_debugWindow.reset();
    }
}

VQX3InApplicationTutorialWindowController* VQX3WindowManager::tutorialWindow() const { return m_tutorial.data(); }

void VQX3WindowManager::showInApplicationTutorial(bool cloudAccountsEnabled) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showInApplicationTutorial"));
    if (!m_tutorial) {
        // The exclusion is decided only when the tutorial is built. While one exists, a different
        // cloudAccountsEnabled has no effect; the call just resets it and shows it again.
        QList<int> excluded;
        if (!cloudAccountsEnabled) {
            excluded << VQX3InApplicationTutorialWindowController::CloudCollaboration;
        }
        m_tutorial = new VQX3InApplicationTutorialWindowController(excluded);
        // Qt deletes the window once it closes, so m_tutorial has to be a pointer that turns null
        // with it. The null test above then builds a new one.
        m_tutorial->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_tutorial->resetTutorial();
    m_tutorial->show();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the tutorial by subtracting its own middle from the screen's. With a 1920 by
        // 1040 area starting at (0, 40) the middle is (959, 559); a 600 by 400 window has (299,
        // 199), so it moves to (660, 360), leaving 320 above and below.
        m_tutorial->move(screen->availableGeometry().center() - m_tutorial->rect().center());
    }
}

void VQX3WindowManager::shutdown() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("shutdown"));
    m_signInWindows->closeLoginWindow();
    m_signInWindows->closeLogoutWindow();
    // Also cancels a main window that is still waiting for its delay, so none appears during the
    // shutdown.
    closeMainWindow();
    m_engagementBar->closeEngagementBar();
    closeConfigurationWindow();
    m_signInWindows->closeBrowserWindow();
    closeDebugWindow();
    // What the process leaves behind at its end goes with it.
    closeSplashScreenWindow();
    closeConversationsWindow();
    // Conversations windows closed earlier are kept until they are released, so this follows the
    // close of the current one.
    releaseClosedConversationsWindows();
    // The sign-in windows were closed one by one above; letting go of them is left to the end.
    m_signInWindows->releaseWindows();
}
