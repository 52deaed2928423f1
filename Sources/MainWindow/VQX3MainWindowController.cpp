/*
 * Builds the main window for the client's application mode, fills it with dashboard, tab bar,
 * content, bottom bar and menus, and then switches what the content area shows. The factory method
 * picks a subclass, composes it and opens the first screen; showWindow fades the window in, and
 * finishShowing runs the start-up tasks once the fade time is over. Tab clicks go through the
 * switchTo methods or the call log helper, which set the dashboard tab, the navigation's root and
 * the current content together. Callbacks that can outlive the controller hold it weakly, so it
 * must be owned by a shared_ptr before compose runs.
 */
#include "VQX3MainWindowController.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/ConfigurationUI/VQX3UpdatesManager.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3LimitedModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarView.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QApplication>
#include <QEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QWindow>
#include <QVBoxLayout>

namespace {
// Asks the controller before the main window closes.
class VQX3MainWindowCloseFilter : public QObject {
public:
    // Holding the controller weakly avoids a cycle, since the controller owns this filter.
    explicit VQX3MainWindowCloseFilter(std::weak_ptr<VQX3MainWindowController> controller)
        : m_controller(std::move(controller)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A refusal needs both steps: ignore() tells Qt that the window stays open, and returning
        // true keeps the event from reaching the window's own handler. With the controller gone,
        // the close goes ahead unasked.
        if (event->type() == QEvent::Close) {
            if (auto controller = m_controller.lock()) {
                if (!controller->windowShouldClose()) {
                    event->ignore();
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::weak_ptr<VQX3MainWindowController> m_controller;
};

// Null when the session has no config factory, so callers test the result before reading a
// setting.
std::shared_ptr<VQX3Config> controllerConfig(VQX3MainWindowSession& session) {
    auto factory = session.configFactory();
    return factory ? factory->currentConfig() : nullptr;
}

// A session without a client counts as full mode, which makes the complete window the fallback.
VQXLApplicationMode applicationModeOf(VQX3MainWindowSession& session) {
    auto client = session.client();
    return client ? client->applicationMode() : VQXLClient::ApplicationModeFull;
}

bool cloudEnabledFor(VQX3MainWindowSession& session) {
    auto cloud = session.cloudManager();
    return cloud && cloud->isEnabled();
}
} // namespace

VQX3SplitView::VQX3SplitView(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {
    setObjectName(VQX3AutomationSplitViewIdentifier);
    // A handle of width 0 leaves no visible gap between the panes, and without collapsible
    // children a drag cannot squeeze a pane to nothing. The features panel is therefore hidden
    // explicitly when it is to be closed.
    setHandleWidth(0);
    setChildrenCollapsible(false);
}

// Creation takes two steps because weak_from_this is empty inside a constructor and virtual calls
// there do not reach the subclass. The object is first put in its shared_ptr, then composed, and
// only then given a first screen, since the switch methods need the views that compose makes.
std::shared_ptr<VQX3MainWindowController>
VQX3MainWindowController::initWithWindowNibName(const QString& windowNibName,
                                                std::shared_ptr<VQX3MainWindowSession> session) {
    Q_ASSERT(session);
    const VQXLApplicationMode mode = applicationModeOf(*session);
    using Bottom = VQX3MainWindowBottomBarViewController;
    using Dashboard = VQX3UserDashboardViewController;
    std::shared_ptr<VQX3MainWindowController> controller;
    switch (mode) {
    case VQXLApplicationMode::Full:
        controller = std::make_shared<VQX3FullModeMainWindowController>(session, windowNibName, Bottom::FullModeNibName,
                                                                        Dashboard::FullModeNibName);
        break;
    case VQXLApplicationMode::NamedMeetingOnly:
        // Named users get the full-mode controller only with the cloud enabled, but the
        // meeting-only bottom bar either way. Example: NamedMeetingOnly with no cloud manager
        // gives the limited controller with the named dashboard.
        if (cloudEnabledFor(*session)) {
            controller = std::make_shared<VQX3FullModeMainWindowController>(
                session, windowNibName, Bottom::MeetingOnlyNibName, Dashboard::NamedNibName);
        } else {
            controller = std::make_shared<VQX3LimitedModeMainWindowController>(
                session, windowNibName, Bottom::MeetingOnlyNibName, Dashboard::NamedNibName);
        }
        break;
    case VQXLApplicationMode::Guest:
        controller = std::make_shared<VQX3LimitedModeMainWindowController>(
            session, windowNibName, Bottom::MeetingOnlyNibName, Dashboard::GuestNibName);
        break;
    }
    // The switch has no default, so a mode value outside the enum leaves the controller null. The
    // base controller returned here is never composed by this method: it has no window, and
    // showWindow and bringAppToFront return at once.
    if (!controller) {
        VQX3Log::warn("[%@] Unknown application mode %ld: the window stays empty", ClassName,
                      static_cast<qint64>(mode));
        return std::make_shared<VQX3MainWindowController>(session, windowNibName, QString(), QString());
    }
    controller->compose();
    if (mode == VQXLApplicationMode::Guest) {
        controller->switchToJoinMeeting();
    } else {
        controller->switchToNexboard();
    }
    return controller;
}

// The helpers take m_session and not the parameter, which has been moved from by then; m_session
// must therefore stay declared before them, as members are initialised in declaration order. The
// URL dispatch and the call logs get this object as a plain host reference, so they must not
// outlive it.
VQX3MainWindowController::VQX3MainWindowController(std::shared_ptr<VQX3MainWindowSession> session,
                                                   QString windowNibName, QString bottomBarNibName,
                                                   QString userDashboardNibName)
    : m_session(std::move(session)), m_windowNibName(std::move(windowNibName)),
      m_bottomBarNibName(std::move(bottomBarNibName)), m_userDashboardNibName(std::move(userDashboardNibName)),
      m_featuresPanel(std::make_unique<VQX3MainWindowFeaturesPanel>(m_session)),
      m_urlDispatch(
          std::make_unique<VQX3MainWindowURLDispatch>(static_cast<VQX3MainWindowURLDispatch::Host&>(*this), m_session)),
      m_callLogs(std::make_unique<VQX3MainWindowCallLogs>(static_cast<VQX3MainWindowCallLogs::Host&>(*this))),
      m_dialBar(std::make_unique<VQX3MainWindowDialBar>(m_session)) {
    Q_ASSERT(m_session);
}

// Teardown runs from the outside in: observers first, so that no notification reaches a
// half-destroyed controller, then the dashboard's pointer back to it, the helpers' views, and the
// window last. Weak pointers to this object have already expired here, so pending timers and
// callbacks do nothing.
VQX3MainWindowController::~VQX3MainWindowController() {
    m_observers.clear();
    if (m_userDashboardViewController) {
        m_userDashboardViewController->setDashboardDelegate(nullptr);
    }
    // The status bar's view lives in the window: the controller goes first.
    m_statusBar.reset();
    m_featuresPanel->releaseViews();
    // The filter is taken off while the window still exists.
    if (m_mainWindow && m_closeFilter) {
        m_mainWindow->removeEventFilter(m_closeFilter.get());
    }
    m_mainWindow.reset();
}

// Null makes compose create a plain VQX3ClientMainViewController.
VQX3ClientMainViewController* VQX3MainWindowController::mainViewController() { return nullptr; }

// Builds the window once, in dependency order: the split view and the main view come first, then
// the parts placed in them, then the navigation and menus, and the frame last. The observers are
// subscribed only when the views they may touch exist.
void VQX3MainWindowController::compose() {
    const VQXLApplicationMode mode = applicationModeOf(*m_session);
    m_mainWindow = std::make_unique<VQX3MainWindow>();
    // The window's content shade (asked for by the dashboard's pop-ups) dims the main
    // content area this controller holds.
    const std::weak_ptr<VQX3MainWindowController> self = weak_from_this();
    m_mainWindow->setContentShadeHandlers(
        [self] {
            if (auto strong = self.lock()) {
                strong->requestContentShadeView();
            }
        },
        [self] {
            if (auto strong = self.lock()) {
                strong->dismissContentShadeView();
            }
        });
    m_mainWindow->setWindowTitle(VQX3LocalizedString("VQX3Common.AppName", "Vornu Lorimel"));
    auto* column = new QVBoxLayout(m_mainWindow.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_splitView = new VQX3SplitView(m_mainWindow.get());
    m_clientMainViewController = mainViewController();
    if (!m_clientMainViewController) {
        m_clientMainViewController = new VQX3ClientMainViewController;
    }
    m_splitView->addWidget(m_clientMainViewController);
    // The panel is given its window, splitter and main view before its own view is asked for and
    // added as the second pane.
    m_featuresPanel->attach(m_mainWindow.get(), m_splitView, m_clientMainViewController, BLADelegate());
    m_splitView->addWidget(m_featuresPanel->featuresManagerViewController());
    // Pane 0, the main view, takes the extra width when the window grows; pane 1, the features
    // panel, keeps its own.
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 0);
    m_featuresPanel->featuresManagerViewController()->hide(); // collapsed at start
    column->addWidget(m_splitView, 1);

    m_userDashboardViewController = new VQX3UserDashboardViewController(m_session, m_userDashboardNibName);
    m_userDashboardViewController->setDashboardDelegate(this);
    // The search still works without the controller: the callback then calls the same message
    // search host directly.
    m_userDashboardViewController->setMessageSearchAction(
        [weak = std::weak_ptr<VQX3MainWindowController>(weak_from_this())](bool on) {
            if (auto strong = weak.lock()) {
                strong->searchMessgesActionWithState(on);
            } else {
                VQX3MainWindowHosts::messageSearch().searchMessages(on);
            }
        });
    m_tabBarViewController = new VQX3MainWindowTabBarViewController(m_session, this);
    m_dialBar->makeDialBarViewController();
    m_callLogDetailsToolbarViewController =
        VQX3MainWindowHosts::makeView(QStringLiteral("VQX3CallLogDetailsToolbarViewController"), nullptr);
    // Hidden until callLogsShowDetails puts it in place of the content toolbar.
    m_callLogDetailsToolbarViewController->hide();
    m_callStackViewController = VQX3MainWindowHosts::makeView(QStringLiteral("VQX3CallStackViewController"), nullptr);
    // The third argument enables dragging contacts onto the footer, which only full mode gets.
    m_bottomBarViewController = new VQX3MainWindowBottomBarViewController(m_session, m_bottomBarNibName,
                                                                          mode == VQXLApplicationMode::Full, this);
    m_statusBar = statusBarViewController();

    auto* main = m_clientMainViewController;
    main->setUserDashboardView(m_userDashboardViewController);
    main->setTabBarView(m_tabBarViewController);
    // The bar is at least 34 high: a size hint of 28 gives 34, a hint of 40 gives 40.
    main->setContentToolbarView(dialBarViewController(), std::max(34, dialBarViewController()->sizeHint().height()));
    main->setBottomBarView(m_bottomBarViewController);
    main->setCallStackView(m_callStackViewController);
    main->setStatusBarView(m_statusBar ? m_statusBar->statusBarView() : nullptr);
    // These actions capture the session and not the controller, and they look up the window
    // manager at click time, so one that appears later is still found and an absent one is passed
    // over.
    main->setTitleBarActions(
        [session = m_session] {
            if (auto windows = session->windowManager()) {
                windows->showConfigurationWindow();
            }
        },
        [session = m_session] {
            if (auto windows = session->windowManager()) {
                windows->showDebugWindow();
            }
        });
    // The window starts with the status bar closed, although its view has already been placed.
    shouldShowStatusBar(false);
    subscribeToNotifications();
    m_dialBar->updateDialBarViewController(contentNavigationController());
    if (auto* navigation = contentNavigationController()) {
        navigation->setMainViewController(main);
        navigation->rightButton()->hide();
        navigation->setDelegate(this);
    }
    attachMenuBar();
    // The filter is made here and not in the constructor because it needs a working
    // weak_from_this.
    m_closeFilter = std::make_unique<VQX3MainWindowCloseFilter>(weak_from_this());
    m_mainWindow->installEventFilter(m_closeFilter.get());
    m_mainWindow->awakeFromNib();
    // The frame comes after the content and the menu bar, because the default width is taken from
    // their size hints.
    restoreFrame();
    // No wider than the client main view can be laid out (a remembered frame included).
    m_featuresPanel->setWindowWidth(m_mainWindow->width());
}

// The menus are filled before visibility and validation are worked out, so that the added items
// are covered too. The menu bar is set on the window's layout, which compose must already have
// created.
void VQX3MainWindowController::attachMenuBar() {
    m_mainMenu = std::make_unique<VQX3MainMenuController>(m_session);
    m_mainWindow->layout()->setMenuBar(m_mainMenu->menuBar());
    VQX3MainWindowHosts::contactsAndDevices().fillAudioVideoMenu(m_mainMenu->audioVideoMainMenuItem());
    VQX3MainWindowHosts::callControls().fillCallMenu(m_mainMenu->callMainMenuItem());
    VQX3MainWindowHosts::callControls().fillFeaturesMenu(m_mainMenu->featuresMainMenuItem());
    VQX3MainWindowHosts::roomSystems().fillTovrelMenu(m_mainMenu->appHelpMainMenuItem());
    m_mainMenu->setupMenuItemsVisibility();
    m_mainMenu->validateAll();
}

// The geometry is stored as Base64 text, the form in which close() writes it. A missing entry and
// one that Qt refuses both lead to the default size.
void VQX3MainWindowController::restoreFrame() {
    const QByteArray saved =
        QByteArray::fromBase64(UserDefaults::standardUserDefaults().objectForKey(FrameSettingsKey).toByteArray());
    if (saved.isEmpty() || !m_mainWindow->restoreGeometry(saved)) {
        // Wide enough for every menu of the menu bar, none behind its overflow button.
        const int menus = m_mainMenu ? m_mainMenu->menuBar()->sizeHint().width() : 0;
        // The widest of three widths wins, with 420 as the floor: a minimum hint of 380 and menus
        // of 510 give 510 by 640, while menus of 300 give 420 by 640.
        m_mainWindow->resize(std::max({m_mainWindow->minimumSizeHint().width(), menus, 420}), 640);
    }
}

// Shows the window transparent and starts the fade. It can be called again after close(), which
// only hides the window; each call runs finishShowing once more.
void VQX3MainWindowController::showWindow() {
    if (!m_mainWindow) {
        return;
    }
    m_didFinishShowing = false;
    m_mainWindow->setWindowOpacity(0.0);
    m_mainWindow->show();
    m_mainWindow->raise();
    // The native handle may not exist until the window has been shown, so the connection is made
    // here and not in compose. The flag keeps a second showing from connecting again, which would
    // handle each screen change twice.
    if (QWindow* handle = m_mainWindow->windowHandle(); handle && !m_observesScreen) {
        m_observesScreen = true;
        std::weak_ptr<VQX3MainWindowController> weakSelf = weak_from_this();
        QObject::connect(handle, &QWindow::screenChanged, m_mainWindow.get(), [weakSelf](QScreen* screen) {
            if (auto self = weakSelf.lock()) {
                self->windowDidChangeScreen(screen);
            }
        });
    }
    // Faded in over 0.2 s; the first-show tasks run when the time is up.
    auto* fade = new QPropertyAnimation(m_mainWindow.get(), "windowOpacity", m_mainWindow.get());
    fade->setDuration(200);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_fadeIn = fade;
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    // Completion hangs on this timer and not on the animation's end, so the start-up tasks run
    // even if the fade is cut short or late. The weak pointer drops them if the controller is gone
    // by then.
    Clock::current().schedule(0.2, false, [weak] {
        if (auto self = weak.lock()) {
            self->finishShowing();
        }
    });
}

// The window's maximum size is worked out again whenever it moves to another screen.
void VQX3MainWindowController::windowDidChangeScreen(QScreen* screen) {
    VQX3Log::info("[%@] mainWindow screen %@", ClassName, screen ? screen->name() : QStringLiteral("nil"));
    if (m_mainWindow) {
        m_mainWindow->setWindowMaxSize();
    }
}

// Completes a showing: full opacity, menu state, telephone registration, protocol handler,
// tutorial and the update check. The protocol handler starts only now, when there is a visible
// window to act in; close() pauses it again.
void VQX3MainWindowController::finishShowing() {
    // A fade still running is stopped first, or its next step could overwrite the opacity of 1.0
    // set below.
    if (m_fadeIn) {
        m_fadeIn->stop();
    }
    if (m_mainWindow) {
        m_mainWindow->setWindowOpacity(1.0);
    }
    m_didFinishShowing = true;
    if (m_mainMenu) {
        m_mainMenu->validateAll();
    }
    registerAsDefaultApplicationForTelephoneServices();
    m_session->protocolHandler()->start();
    if (shouldShowTutorialOnAppLaunch()) {
        if (auto windows = m_session->windowManager()) {
            windows->showInApplicationTutorial(cloudEnabledFor(*m_session));
        }
    }
    auto& defaults = UserDefaults::standardUserDefaults();
    const QString updateKey = QStringLiteral("checkForApplicationUpdatesOnStartup");
    // A one-time request: the flag is cleared before the check starts, so the next showing does
    // not repeat it. An absent key reads as false.
    if (defaults.objectForKey(updateKey).toBool()) {
        defaults.setBool(updateKey, false);
        if (auto updates = m_session->updatesManager()) {
            updates->checkForUpdatesInBackground();
        }
    }
}

// Either the user's own setting or the configuration can turn the tutorial off; a missing
// configuration does not.
bool VQX3MainWindowController::shouldShowTutorialOnAppLaunch() {
    auto config = controllerConfig(*m_session);
    return !VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial() &&
           !(config && config->application().tutorialDisabled());
}

// Hides the window but keeps it and its views, so showWindow can bring them back. URL handling is
// paused first, so that it does not go on while the panels are being closed.
void VQX3MainWindowController::close() {
    m_session->protocolHandler()->pause();
    m_featuresPanel->closeFeaturesManagerWindow();
    cleanBeforeLogout();
    if (m_mainWindow) {
        // The geometry is saved while the window is still shown, for restoreFrame to read in a
        // later compose.
        UserDefaults::standardUserDefaults().setObject(FrameSettingsKey,
                                                       QString::fromLatin1(m_mainWindow->saveGeometry().toBase64()));
        m_mainWindow->hide();
    }
}

// Puts away what belongs to the signed-in user: the feature panel, the missed call count and the
// user pop-up. close() and the SIGTERM handler both use it, so it has to work with some of the
// views absent.
void VQX3MainWindowController::cleanBeforeLogout() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("cleanBeforeLogout"));
    // An attached panel sits in the split view and is closed there; a detached one, or none at
    // all, goes through the separate window's close.
    if (auto* features = m_featuresPanel->existingFeaturesManagerViewController(); features && features->attached()) {
        m_featuresPanel->closeFeaturePanel();
    } else {
        m_featuresPanel->closeFeaturesManagerWindow();
    }
    VQX3MainWindowHosts::callHistory().setMissedCallLogs(0);
    if (m_userDashboardViewController) {
        m_userDashboardViewController->cleanupUserPopup();
    }
}

// The close is allowed in either case. With the close action set to 1 it also asks for a shutdown
// of the application; with another value, or without a configuration, only the window closes.
bool VQX3MainWindowController::windowShouldClose() {
    auto config = controllerConfig(*m_session);
    if (config && config->application().mainWindowCloseAction() == 1) {
        if (auto windows = m_session->windowManager()) {
            windows->requestShutdown();
        }
    }
    return true;
}

// The handler holds the controller weakly, so it may be kept longer than the window and then does
// nothing.
std::function<void()> VQX3MainWindowController::sigtermCompletionHandler() {
    std::weak_ptr<VQX3MainWindowController> weak = weak_from_this();
    return [weak] {
        // Runs on the event loop (the signal handler only wakes it), so it may clean up.
        if (auto self = weak.lock()) {
            VQX3Log::warn("[%@] Application force quit. { Called from: %@ }", ClassName, QStringLiteral("sigterm"));
            self->cleanBeforeLogout();
        }
    };
}

void VQX3MainWindowController::bringAppToFront() {
    if (!m_mainWindow) {
        return;
    }
    // A minimised window has to be restored first, since show() alone would leave it minimised.
    if (m_mainWindow->isMinimized()) {
        m_mainWindow->showNormal();
    }
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

QObject* VQX3MainWindowController::touchBar() const {
    // This desktop has no such bar: said once.
    static bool logged = false;
    if (!logged) {
        logged = true;
        VQX3Log::info("[%@] No touch bar is not available. { Called from: %@ }", ClassName, QStringLiteral("touchBar"));
    }
    return nullptr;
}

// Asking for the bar has no effect without a status bar object: the height is then the one for a
// hidden bar.
void VQX3MainWindowController::shouldShowStatusBar(bool show) {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("shouldShowStatusBar:"));
    if (m_clientMainViewController) {
        // In one animation; the view lays out its subtree when it ends.
        m_clientMainViewController->setStatusBarHeight(
            VQX3ClientMainViewController::statusBarHeightFor(show && m_statusBar), true);
    }
}

void VQX3MainWindowController::didClickStatusBarChangeButton() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("didClickStatusBarChangeButton"));
    if (m_userDashboardViewController) {
        m_userDashboardViewController->showUserPopupWindow(true);
    }
}

void VQX3MainWindowController::requestContentShadeView() {
    if (m_clientMainViewController) {
        m_clientMainViewController->requestContentShadeView();
    }
}

void VQX3MainWindowController::dismissContentShadeView() {
    if (m_clientMainViewController) {
        m_clientMainViewController->dismissContentShadeView();
    }
}

// The sender is the button the device popover belongs to. A null sender falls back to the bottom
// bar's own button; if that is missing too, the window is only raised and the request counted.
void VQX3MainWindowController::audioVideoProfilesButtonClicked(QWidget* sender) {
    VQX3Log::info("[%@] audio video profiles button clicked", ClassName);
    ++m_deviceSettingsRequests;
    if (m_mainWindow) {
        m_mainWindow->raise();
    }
    QWidget* button = sender;
    if (!button && m_bottomBarViewController) {
        button = m_bottomBarViewController->audioVideoProfilesButton();
    }
    if (button) {
        VQX3MainWindowHosts::contactsAndDevices().toggleDeviceSettings(button);
    }
}

// --- Content switching ---------------------------------------------------------------

void VQX3MainWindowController::searchMessgesActionWithState(bool on) {
    VQX3MainWindowHosts::messageSearch().searchMessages(on);
}

// Content and toolbar are recorded as a pair, so the toolbar always belongs to the screen named
// with it. This only stores the pointers; showing the widgets is the caller's job.
void VQX3MainWindowController::setCurrentContent(QWidget* content, QWidget* toolbar) {
    m_currentContentViewController = content;
    m_currentToolBarViewController = toolbar;
}

// Keeps one throwaway screen at a time, Nexboard or meetings, and disposes of the one before.
// Passing the current screen again leaves it alone. Callers give the navigation its new root
// first, so the old screen is no longer the root when it is deleted.
void VQX3MainWindowController::adoptTransientScreen(QWidget* screen) {
    if (m_transientScreen && m_transientScreen != screen) {
        m_transientScreen->hide();
        // Deferred, because the switch may have been started by a click inside the very screen
        // being replaced.
        m_transientScreen->deleteLater();
    }
    m_transientScreen = screen;
}

// Makes a new Nexboard on each call, so switching to it while it is shown also refreshes it. The
// missing dashboard stands for a window not yet composed, in which case the views used below do
// not exist either.
void VQX3MainWindowController::switchToNexboard() {
    if (!m_userDashboardViewController) {
        return;
    }
    m_userDashboardViewController->setActiveTab(VQX3DashboardTab::Home);
    m_tabBarViewController->selectButton(m_tabBarViewController->homeButton());
    auto* nexboard = new VQX3NexboardViewController(m_session, this, this, m_clientMainViewController->dataContainer());
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(nexboard);
    }
    adoptTransientScreen(nexboard);
    m_dialBar->updateDialBarButtons(false, false);
    setCurrentContent(nexboard, dialBarViewController());
}

// Follows the same steps as switchToNexboard, with a meetings view that is likewise built anew and
// replaces the previous throwaway screen.
void VQX3MainWindowController::switchToMeetings() {
    if (!m_userDashboardViewController) {
        return;
    }
    m_userDashboardViewController->setActiveTab(VQX3DashboardTab::Calendar);
    m_tabBarViewController->selectButton(m_tabBarViewController->calendarButton());
    auto* meetings = VQX3MainWindowHosts::makeView(QStringLiteral("VQX3MeetingsViewController"),
                                                   m_clientMainViewController->dataContainer());
    if (auto* navigation = contentNavigationController()) {
        navigation->setRootViewController(meetings);
    }
    adoptTransientScreen(meetings);
    m_dialBar->updateDialBarButtons(false, false);
    setCurrentContent(meetings, dialBarViewController());
}

// Leaves no tab active and no current content. As this also takes the user away from the history,
// a seen history has its badge cleared here.
void VQX3MainWindowController::toCompactMode() {
    VQX3Log::info("[%@] Compact mode", ClassName);
    if (m_userDashboardViewController) {
        m_userDashboardViewController->setActiveTab(VQX3DashboardTab::None);
    }
    if (m_clientMainViewController) {
        m_clientMainViewController->setClientViewMode(VQX3ClientViewMode::Compact);
    }
    m_currentContentViewController = nullptr;
    m_callLogs->updateCallLogBadge();
}

// Leaving the history is what clears its badge. With 3 missed calls, clicking the history tab only
// marks them seen; the click on the home tab then sets the count to 0 and posts the change.
void VQX3MainWindowController::homeTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("homeTabClicked"),
                  QStringLiteral("tab bar"));
    m_dialBar->cancelDialBarSearch();
    switchToNexboard();
    m_callLogs->updateCallLogBadge();
}

void VQX3MainWindowController::historyTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("historyTabClicked"),
                  QStringLiteral("tab bar"));
    m_dialBar->cancelDialBarSearch();
    // Returns to the entry that was open, if there was one. The mark that follows leaves the badge
    // standing until a later updateCallLogBadge.
    m_callLogs->showHistory();
    m_callLogs->markHistorySeen();
}

void VQX3MainWindowController::calendarTabClicked() {
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("calendarTabClicked"),
                  QStringLiteral("tab bar"));
    m_dialBar->cancelDialBarSearch();
    switchToMeetings();
    m_callLogs->updateCallLogBadge();
}

// Unlike the tab click, this switch leaves a running dial bar search alone.
void VQX3MainWindowController::switchToCalendarTab() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("switchToCalendarTab"));
    switchToMeetings();
    m_callLogs->updateCallLogBadge();
}

void VQX3MainWindowController::switchToCallLogsTab() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("switchToCallLogsTab"));
    // Goes straight to the list and forgets an open entry, where the tab click would return to it.
    m_callLogs->switchToCallLogs();
    m_callLogs->markHistorySeen();
}

// Details opened from the Nexboard count as having seen the history, so the next badge update
// clears the count.
void VQX3MainWindowController::nexboardViewControllerDidOpenCallLogDetails() { m_callLogs->markHistorySeen(); }

void VQX3MainWindowController::showNexboardCalendarFilter() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("showNexboardCalendarFilter"));
    if (m_userDashboardViewController) {
        m_userDashboardViewController->showNexboardCalendarFilter();
    }
}

void VQX3MainWindowController::shouldOpenMeetingsCalendarFilter() {
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("shouldOpenMeetingsCalendarFilter"));
    if (m_userDashboardViewController) {
        m_userDashboardViewController->showMeetingsCalendarFilter();
    }
}

void VQX3MainWindowController::openNexboardSettingsWindow() {
    if (m_userDashboardViewController) {
        m_userDashboardViewController->showNexboardSettingsPopup();
    }
}

void VQX3MainWindowController::navigationControllerDidNavigateBackToController(VQX3NavigationController&,
                                                                               QWidget* controller) {
    // The null test keeps a null controller from matching a list that has not been made yet. Only
    // a return to the list forgets the open entry; other returns just update the badge.
    if (controller && controller == m_callLogs->callLogsListViewController()) {
        m_currentContentViewController = controller;
        m_callLogs->didNavigateBackToList();
    }
    m_callLogs->updateCallLogBadge();
}

// The views are used unchecked here and in the next methods, because the call log helper calls
// them only after callLogsCanShow has said yes. A new caller must make the same test.
void VQX3MainWindowController::callLogsSelectHistoryTab() {
    m_userDashboardViewController->setActiveTab(VQX3DashboardTab::CallHistory);
    m_tabBarViewController->selectButton(m_tabBarViewController->historyButton());
}

QWidget* VQX3MainWindowController::callLogsDataContainer() const { return m_clientMainViewController->dataContainer(); }

void VQX3MainWindowController::callLogsShowList(QWidget* list) {
    // The first flag is on for the history list, while Nexboard and meetings pass false for both.
    m_dialBar->updateDialBarButtons(true, false);
    setCurrentContent(list, dialBarViewController());
}

void VQX3MainWindowController::callLogsShowDetails(QWidget* details) {
    // The history's details toolbar, with its way back to the list, stands in for the
    // navigation's bar; without one from the history the navigation's bar stays.
    if (VQX3MainWindowHosts::hasViewFactory(QStringLiteral("VQX3CallLogDetailsToolbarViewController"))) {
        // The toolbar gets the same minimum height of 34 as the dial bar in compose, and is shown
        // explicitly because compose hid it.
        m_clientMainViewController->setContentToolbarView(
            m_callLogDetailsToolbarViewController,
            std::max(34, m_callLogDetailsToolbarViewController->sizeHint().height()));
        m_callLogDetailsToolbarViewController->show();
    }
    setCurrentContent(details, m_callLogDetailsToolbarViewController);
}
