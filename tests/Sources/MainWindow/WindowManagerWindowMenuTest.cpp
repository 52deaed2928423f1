/*
 * Follows the main window from the request to show it, through its appearance delay, to its
 * closing, and watches its Window menu entry, the splash screen and the log on the way. A show
 * request or a login notification starts the process at once, but the window appears only when the
 * controller's delay has passed on the manual clock and events are processed. The controller must
 * have its window built and be handed to the window manager before that. Splash fades are waited
 * for with runUntil instead, without moving the manual clock.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "UnconfiguredClient.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/MainWindow/VQX3MainMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

// Picks the entries for open windows out of the Window menu by their object name, leaving its
// other items aside, so the length of the list is the number of windows listed. The pointers are
// the menu's own actions and are good only while their entries exist. The menu must not be null.
QList<QAction*> windowsItems(VQX3MainMenuController* menu) {
    QList<QAction*> items;
    for (QAction* item : menu->windowMainMenuItem()->actions()) {
        // The entries share this one name, so it tells what kind of item this is but not whose;
        // windowsItemForWindow() finds the entry of a given window.
        if (item->objectName() == VQX3AutomationMainMenuWindowsItemWindowsMenuItemIdentifier) {
            items << item;
        }
    }
    return items;
}

} // namespace

TEST(WindowManagerWindowMenu, TheMainWindowIsListedWhileItIsOpenAndItsEntryBringsItToTheFront) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    VQX3MainWindowHosts::resetServices();
    UnconfiguredClient::install();
    {
        // Declared before the window manager, so the controller and its menu are still there while
        // the manager is destroyed.
        auto controller = VQX3MainWindowController::initWithWindowNibName(
            VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession());
        ASSERT_TRUE(controller && controller->mainWindow());
        VQX3MainMenuController* menu = controller->mainMenuController();
        ASSERT_TRUE(menu);
        QWidget* window = controller->mainWindow();
        VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
        windows.setMainWindowController(controller);

        // Listed at once, while the window still waits for its appearance delay.
        windows.showMainWindow();
        // An assertion and not an expectation, because first() below must not be called on an
        // empty list.
        ASSERT_EQ(windowsItems(menu).size(), 1);
        QAction* entry = windowsItems(menu).first();
        EXPECT_EQ(entry->text(), QStringLiteral("Vornu Lorimel"));
        EXPECT_EQ(menu->windowsItemForWindow(window), entry);
        EXPECT_FALSE(window->isVisible());
        // The delay is read from the controller, so the test holds whatever its length. The extra
        // 0.1 avoids resting on the exact moment the step falls due.
        clock->advance(static_cast<double>(controller->windowAppearanceDelay()) + 0.1);
        TestSupport::processEvents();
        ASSERT_TRUE(windows.isMainWindowOpen());

        // Bringing it forward again lists it once.
        ASSERT_TRUE(windows.mainWindowMakeKeyAndOrderFront());
        EXPECT_EQ(windowsItems(menu).size(), 1);

        // The entry brings a window back from the Dock.
        QWidget other;
        // Takes the activation away, so that the menu entry has to win it back. Otherwise the
        // window might simply have stayed the active one.
        other.show();
        other.activateWindow();
        window->showMinimized();
        TestSupport::processEvents();
        entry->trigger();
        // Activation arrives from the window system through events, hence the wait. Its result is
        // not used, as the expectations below report a failure in more detail.
        TestSupport::runUntil([&] { return QApplication::activeWindow() == window; });
        EXPECT_FALSE(window->isMinimized());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), window);

        // Takes the entry out of the menu, so the entry pointer is not used after this.
        windows.closeMainWindow();
        EXPECT_TRUE(windowsItems(menu).isEmpty()) << "a closed main window is no longer listed";
        EXPECT_FALSE(windows.mainWindowMakeKeyAndOrderFront()) << "no main window";
    }
    // Alerts, the installed client and the host services live outside the scope above and are
    // cleared by hand. Events are processed before the manual clock is dropped, so that what is
    // still queued runs under it.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    VQX3ConfigurationUtils::installClient(nullptr);
    VQX3MainWindowHosts::resetServices();
    TestSupport::processEvents();
    Clock::setCurrent(nullptr);
}

// An entry is tied to its window: adding the same window again changes the text of the existing
// action and returns it, and a null window gets no entry.
TEST(WindowManagerWindowMenu, AListedWindowIsRetitledNotRepeatedAndGoesWithItsWindow) {
    VQX3MainMenuController menu(TestSupport::defaultContainerMainWindowSession());
    // A plain pointer without a parent, because the test deletes the window itself further down.
    auto* window = new QWidget;
    EXPECT_FALSE(menu.addWindowsItem(nullptr, QStringLiteral("Nothing")));
    QAction* entry = menu.addWindowsItem(window, QStringLiteral("Calls & Chat"));
    ASSERT_TRUE(entry);
    // Qt takes a single ampersand in an action's text as the mark of a shortcut letter, so the
    // title's one has to be doubled to be displayed.
    EXPECT_EQ(entry->text(), QStringLiteral("Calls && Chat")) << "an ampersand is a character";
    EXPECT_EQ(menu.addWindowsItem(window, QStringLiteral("Renamed")), entry);
    EXPECT_EQ(entry->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(windowsItems(&menu).size(), 1);
    // The menu is not told and no events are processed before the next check, so the entry has to
    // go while the window is being destroyed.
    delete window;
    EXPECT_TRUE(windowsItems(&menu).isEmpty());
}

namespace {

// A main window that waits before it shows, as the full client's does.
class WaitingMainWindowController : public VQX3MainWindowController {
public:
    using VQX3MainWindowController::VQX3MainWindowController;
    // In the clock's own units, seconds: the tests below look just before the end of the wait, at
    // 2.9, and just after it, at 3.1.
    qint64 windowAppearanceDelay() const override { return 3; }
};

} // namespace

TEST(WindowManagerWindowMenu, TheSignInShowsTheMainWindowHiddenForItsDelayThenClosesTheStartUpWindows) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    VQX3MainWindowHosts::resetServices();
    TestSupport::LogCapture log;
    {
        auto controller = std::make_shared<WaitingMainWindowController>(
            TestSupport::defaultContainerMainWindowSession(), VQX3MainWindowController::WindowNibName, QString(),
            QString());
        // Construction alone builds no window. compose() has to run before mainWindow() is read or
        // the controller is handed over.
        controller->compose();
        ASSERT_TRUE(controller->mainWindow());
        // Shown by hand first, so that the login has a visible window to order out; otherwise the
        // hidden state checked below would hold from the start.
        controller->mainWindow()->show();
        VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
        windows.setMainWindowController(controller);
        QVariant openedBy;
        int opened = 0;
        auto observer = NotificationCenter::defaultCenter().addObserver(VQX3MainWindowDidOpen,
                                                                        [&](const Notification& notification) {
                                                                            ++opened;
                                                                            openedBy = notification.object;
                                                                        });
        // The start-up splash stays until the show step.
        windows.showSplashScreenWindow();
        // Starts the show step with no call to showMainWindow(); the window manager reacts to the
        // login by itself.
        NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidLoginNotification"));
        EXPECT_FALSE(controller->mainWindow()->isVisible()) << "ordered out for the delay";
        // Open and shown are two states: the window counts as open from the request on, and as
        // shown only when the delayed step has run.
        EXPECT_TRUE(windows.isMainWindowOpen());
        EXPECT_FALSE(windows.isMainWindowShown());
        // A second login during the delay neither restarts the wait nor adds a second show step.
        // It is logged, and the opening is still posted once, on the first schedule.
        NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidLoginNotification"));
        EXPECT_TRUE(log.contains(
            QStringLiteral("[VQX3WindowManager] not showing the main window, because it is already being shown.")));
        // Still 0.1 short of the delay of 3, so nothing may have changed yet.
        clock->advance(2.9);
        TestSupport::processEvents();
        EXPECT_TRUE(windows.isSplashScreenVisible());
        EXPECT_FALSE(controller->mainWindow()->isVisible());
        EXPECT_FALSE(windows.canShowSettingsWindow());
        EXPECT_EQ(opened, 0);
        // Brings the total to 2.9 + 0.2 = 3.1, past the delay. The step itself runs in the event
        // processing that follows.
        clock->advance(0.2);
        TestSupport::processEvents();
        EXPECT_TRUE(windows.isMainWindowShown());
        EXPECT_TRUE(controller->mainWindow()->isVisible());
        EXPECT_TRUE(windows.canShowSettingsWindow());
        EXPECT_FALSE(windows.isSplashScreenVisible()) << "the show step closes the splash";
        EXPECT_EQ(opened, 1);
        // The notification's object carries the sender's address as a void pointer, so both sides
        // are compared in that form.
        EXPECT_EQ(openedBy.value<void*>(), static_cast<void*>(&windows)) << "posted by the window manager";

        // Ends both the open and the shown state, while the permission to show the settings, given
        // by the show step, stays.
        windows.closeMainWindow();
        EXPECT_FALSE(windows.isMainWindowOpen());
        EXPECT_FALSE(windows.isMainWindowShown());
        EXPECT_TRUE(windows.canShowSettingsWindow()) << "only a new sign-in or a wipe takes it away";
        windows.shutdown();
    }
    Clock::setCurrent(nullptr);
}

TEST(WindowManagerWindowMenu, TheSplashFadesInAndOutAndTheMainWindowsStepsAreLogged) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    VQX3MainWindowHosts::resetServices();
    TestSupport::LogCapture log;
    {
        VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
        windows.showSplashScreenWindow();
        // Kept across the closings and showings below, which must therefore reuse this one window.
        QWidget* splash = windows.splashScreenWindow();
        ASSERT_TRUE(splash && splash->isVisible());
        EXPECT_LT(splash->windowOpacity(), 1.0) << "it comes in from see-through";
        // The fade runs on through the event loop; the manual clock is not advanced here, so the
        // fade must not depend on it.
        EXPECT_TRUE(TestSupport::runUntil([&] { return splash->windowOpacity() >= 1.0; }));
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3WindowManager] Showing splash screen window")));
        windows.closeSplashScreenWindow();
        // The manager's answer changes as soon as the closing is asked, while the widget stays
        // visible until its fade ends. Code that needs to know whether the splash is still on
        // screen has to ask the widget.
        EXPECT_FALSE(windows.isSplashScreenVisible()) << "on its way out";
        EXPECT_TRUE(splash->isVisible()) << "the window stays while it fades";
        EXPECT_TRUE(TestSupport::runUntil([&] { return !splash->isVisible(); }));
        // Opacity is back at full once the window is hidden, not left at the end value of the
        // fade.
        EXPECT_EQ(splash->windowOpacity(), 1.0);
        // Shown again while fading out: it stays.
        windows.showSplashScreenWindow();
        windows.closeSplashScreenWindow();
        // No events run between the closing and this showing. The fade-out under way has to be
        // called off, or its end would hide a splash that was just asked for.
        windows.showSplashScreenWindow();
        EXPECT_TRUE(windows.isSplashScreenVisible());
        EXPECT_TRUE(TestSupport::runUntil([&] { return splash->windowOpacity() >= 1.0; }));
        EXPECT_TRUE(splash->isVisible());

        auto controller = std::make_shared<WaitingMainWindowController>(
            TestSupport::defaultContainerMainWindowSession(), VQX3MainWindowController::WindowNibName, QString(),
            QString());
        controller->compose();
        windows.setMainWindowController(controller);
        windows.showMainWindow();
        // Asked again within the delay. The two requests are told apart by their log levels: the
        // first is logged as Info, the refused one as Debug.
        windows.showMainWindow();
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3WindowManager] showing main window."), KXULogLevel::Info));
        EXPECT_TRUE(log.contains(
            QStringLiteral("[VQX3WindowManager] not showing the main window, because it is already being shown."),
            KXULogLevel::Debug));
        // The clock has not moved since the request, so the window is still waiting to appear; the
        // closing is carried out and logged all the same.
        windows.closeMainWindow();
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3WindowManager] Closing main window"), KXULogLevel::Info));
        windows.shutdown();
    }
    Clock::setCurrent(nullptr);
}
