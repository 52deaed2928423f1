#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3MainMenuController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowStatusBarViewController.h"
#include "Sources/CallFeatures/VQX3CallFeaturesManagerViewController.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3RazuRuGuestModeClientMainViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/UserNotifications/VQX3EngagementBarButton.h"
#include "Sources/UserNotifications/VQX3EngagementBarWindow.h"
#include "Sources/UserNotifications/VQX3WindowCalculator.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/CallHistory/VQX3CallLogsListViewController.h"
#include "Sources/MeetingsUI/VQX3JoinMeetingViewController.h"
#include "Sources/RoomSystems/VQX3TovrelMenuController.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The launched application signed in as a demo user of the simulated deployment (one
// that the client-library suite, which may run at the same time on the same Secret
// Service, does not store and read back),
// whose domain provisions the application mode under test; the main window it shows.
class MainWindowFormsTest : public ::testing::Test {
protected:
    void TearDown() override {
        SimulatedDeployment::shared().endDemoRun();
        if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
            domain->provisionedApplicationMode = -1;
        }
        if (app) {
            app->windowManager()->shutdown();
        }
        TestSupport::processEvents();
    }

    void signInWithMode(VQXLApplicationMode mode) {
        ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), mode, app));
        controller = app->windowManager()->mainWindowController();
        ASSERT_EQ(app->client()->applicationMode(), mode);
    }

    QStringList visibleMenuItems() const {
        QStringList names;
        for (QAction* item : controller->mainMenuController()->windowMainMenuItem()->actions()) {
            if (item->isVisible() && !item->isSeparator()) {
                names << item->objectName();
            }
        }
        return names;
    }

    // Pictures of the window at 1280x800 and at its minimum size, when
    // LORIMEL_SCREENSHOT_DIR names a folder.
    void shoot(const QString& name) {
        const QString folder = qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR");
        QWidget* window = controller->mainWindow();
        if (folder.isEmpty() || !window) {
            return;
        }
        QDir().mkpath(folder);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->resize(1280, 800);
        TestSupport::processEvents();
        window->grab().save(folder + QStringLiteral("/main-") + name + QStringLiteral("-1280x800.png"));
        window->resize(window->minimumSizeHint().expandedTo(window->minimumSize()));
        TestSupport::processEvents();
        window->grab().save(folder + QStringLiteral("/main-") + name + QStringLiteral("-minimum.png"));
    }

    // The screen-edge bar, when one is shown.
    static QWidget* shownEngagementBar() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == VQX3AutomationEngagementBarWindowIdentifier && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }

    std::shared_ptr<VQX3AppDelegate> app;
    std::shared_ptr<VQX3MainWindowController> controller;
};

} // namespace

TEST_F(MainWindowFormsTest, TheFullClientShowsEveryTabButJoinMeetingTheDialBarAndTheFullMenu) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    EXPECT_EQ(controller->className(), QStringLiteral("VQX3FullModeMainWindowController"));
    EXPECT_EQ(controller->windowAppearanceDelay(), 3);
    EXPECT_TRUE(controller->mainWindow()->isVisible());
    EXPECT_FALSE(app->windowManager()->isSplashScreenVisible()) << "the main window replaces the splash";
    EXPECT_TRUE(app->windowManager()->canShowSettingsWindow());

    const QStringList tabs = controller->tabBarViewController()->visibleTabNames();
    EXPECT_FALSE(tabs.contains(VQX3AutomationMainWindowTabBarJoinMeetingButtonViewIdentifier));
    for (const QString& tab : {VQX3AutomationMainWindowTabBarHomeButtonViewIdentifier,
                               VQX3AutomationMainWindowTabBarContactsButtonViewIdentifier,
                               VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier,
                               VQX3AutomationMainWindowTabBarCalendarButtonViewIdentifier}) {
        EXPECT_TRUE(tabs.contains(tab)) << tab.toStdString();
    }
    EXPECT_TRUE(controller->tabBarViewController()->homeButton()->state()) << "the first content is the dashboard";
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::Home);
    EXPECT_EQ(controller->userDashboardViewController()->nibName(),
              QStringLiteral("VQX3UserDashboardViewController-ZR"));
    EXPECT_EQ(controller->currentContentViewController()->objectName(), VQX3AutomationNexboardViewIdentifier);
    EXPECT_EQ(controller->clientMainViewController()->contentToolbarView(), controller->dialBarViewController());
    EXPECT_EQ(controller->dialBarViewController()->objectName(), VQX3AutomationDialBarViewIdentifier);
    EXPECT_EQ(controller->bottomBarViewController()->nibName(), QStringLiteral("VQX3MainWindowBottomBar-ZR"));
    EXPECT_TRUE(controller->bottomBarViewController()->draggingEnabled());
    ASSERT_TRUE(controller->bottomBarViewController()->startConversationButton());
    EXPECT_TRUE(controller->mainWindowStatusBarViewController()) << "the full form has a status bar";

    const QStringList menu = visibleMenuItems();
    for (const char* item : {"nexboardMenuItem", "favouritesMenuItem", "contactsMenuItem", "historyMenuItem",
                             "meetingsMenuItem", "messagesMenuItem", "dialPadMenuItem"}) {
        EXPECT_TRUE(menu.contains(QString::fromLatin1(item))) << item;
    }
    EXPECT_FALSE(menu.contains(QStringLiteral("joinMeetingMenuItem")));
    EXPECT_EQ(controller->mainWindow()->findChild<QMenuBar*>(), controller->mainMenuController()->menuBar());
    EXPECT_TRUE(controller->mainMenuController()->preferencesMenuItem()->isEnabled());
    // The help menu ends with the Tovrel submenu, after its separator.
    const QList<QAction*> helpItems = controller->mainMenuController()->appHelpMainMenuItem()->actions();
    ASSERT_FALSE(helpItems.isEmpty());
    EXPECT_EQ(helpItems.last()->objectName(), VQX3AutomationTovrelMenuItemIdentifier);

    // The history tab, then the selected tab again: the content closes.
    auto* tabBar = controller->tabBarViewController();
    QTest::mouseClick(tabBar->historyButton(), Qt::LeftButton);
    EXPECT_EQ(controller->currentContentViewController()->objectName(),
              VQX3AutomationCallLogsListViewControllerIdentifier);
    EXPECT_TRUE(tabBar->historyButton()->state());
    EXPECT_FALSE(tabBar->homeButton()->state());
    const int expandedHeight = controller->mainWindow()->height();
    QTest::mouseClick(tabBar->historyButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !controller->clientMainViewController()->isAnimatingHeights(); }));
    EXPECT_LT(controller->mainWindow()->height(), expandedHeight) << "the window shrinks to its bars";
    if (!qEnvironmentVariableIsEmpty("LORIMEL_SCREENSHOT_DIR")) {
        controller->mainWindow()->grab().save(qEnvironmentVariable("LORIMEL_SCREENSHOT_DIR") +
                                              QStringLiteral("/main-full-compact.png"));
    }
    EXPECT_FALSE(controller->currentContentViewController());
    EXPECT_EQ(controller->clientMainViewController()->clientViewMode(), VQX3ClientViewMode::Compact);
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::None);
    QTest::mouseClick(tabBar->homeButton(), Qt::LeftButton);
    EXPECT_EQ(controller->clientMainViewController()->clientViewMode(), VQX3ClientViewMode::Full);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !controller->clientMainViewController()->isAnimatingHeights(); }));
    EXPECT_EQ(controller->mainWindow()->height(), expandedHeight) << "and grows back";
    shoot(QStringLiteral("full"));

    // The status strip with the own note, and the call-features panel beside the view.
    // The signed-in user with this note.
    struct WithNote : VQX3MainWindowHosts::OwnUser {
        std::shared_ptr<VQX3MainWindowHosts::OwnUser> user;
        std::shared_ptr<VQX3PresenceManager> presenceManager() override { return user->presenceManager(); }
        QString presenceNote() override { return QStringLiteral("Working from the lab today"); }
        KXPresenceState presenceState() override { return user->presenceState(); }
        std::pair<QString, QString> name() override { return user->name(); }
    };
    const auto withNote = std::make_shared<WithNote>();
    withNote->user = VQX3MainWindowHosts::install(withNote);
    ASSERT_TRUE(withNote->user);
    auto& center = NotificationCenter::defaultCenter();
    // The presence service comes back with the own note.
    center.post(VQX3PresenceManager::DidBecomeUnavailableNotification);
    center.post(VQX3PresenceManager::DidReceiveSelfPresenceNotification);
    center.post(VQX3PresenceManager::DidBecomeAvailableNotification);
    EXPECT_EQ(controller->clientMainViewController()->statusBarHeight(), 34);
    EXPECT_TRUE(TestSupport::runUntil([&] {
        return controller->clientMainViewController()->statusBarContainer()->height() == 34;
    })) << "the strip slides in";
    center.post(VQX3ToggleFeaturesManagerNotification);
    EXPECT_FALSE(controller->featuresPanel().isFeaturesPanelCollapsed());
    shoot(QStringLiteral("full-status-panel"));
    VQX3MainWindowHosts::install(withNote->user);
}

TEST_F(MainWindowFormsTest, TheMenuBarAndTheSearchPlaceholderFitTheWindowAtItsOpeningSize) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    VQX3MainWindow* window = controller->mainWindow();
    TestSupport::processEvents();
    QMenuBar* bar = controller->mainMenuController()->menuBar();
    // The bar's one tool button is the overflow button that hides the menus it has no room for.
    const QList<QToolButton*> tools = bar->findChildren<QToolButton*>();
    ASSERT_EQ(tools.size(), 1);
    const QToolButton* overflow = tools.first();
    EXPECT_FALSE(overflow->isVisible()) << "at " << window->width() << " px every menu is on the bar, Help too";
    const QRect help = bar->actionGeometry(controller->mainMenuController()->appHelpMainMenuItem()->menuAction());
    EXPECT_TRUE(bar->rect().contains(help));

    // The placeholder beside the magnifier and the clear button, inside the padding.
    const auto placeholderFits = [this] {
        auto* field = controller->dialBarViewController()->findChild<QLineEdit*>();
        const int side = field->style()->pixelMetric(QStyle::PM_SmallIconSize) + 6 + 4;
        const int room = field->width() - 2 * side - 2 * 6 - 2 - 4;
        const int text = field->fontMetrics().horizontalAdvance(field->placeholderText());
        return room >= text ? ::testing::AssertionSuccess()
                            : ::testing::AssertionFailure()
                                  << "room " << room << " for " << text << " in a " << field->width()
                                  << " px field (min " << field->minimumWidth() << ", bar min "
                                  << controller->dialBarViewController()->minimumSizeHint().width() << ")";
    };
    EXPECT_TRUE(placeholderFits()) << "at the opening size";

    shoot(QStringLiteral("smallest"));
}

TEST_F(MainWindowFormsTest, NamedMeetingOnlyWithoutCloudAccountsIsTheLimitedFormOnTheDashboard) {
    signInWithMode(VQXLClient::ApplicationModeNamedMeetingOnly);
    EXPECT_EQ(controller->className(), QStringLiteral("VQX3LimitedModeMainWindowController"));
    EXPECT_EQ(controller->windowAppearanceDelay(), 3);
    EXPECT_FALSE(app->windowManager()->isSplashScreenVisible());
    EXPECT_EQ(controller->tabBarViewController()->visibleTabNames(),
              QStringList({VQX3AutomationMainWindowTabBarHomeButtonViewIdentifier,
                           VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier,
                           VQX3AutomationMainWindowTabBarCalendarButtonViewIdentifier}));
    EXPECT_EQ(controller->userDashboardViewController()->nibName(),
              QStringLiteral("VQX3UserDashboardViewController-RazuRuNamed"));
    EXPECT_EQ(controller->bottomBarViewController()->nibName(), QStringLiteral("VQX3MainWindowBottomBar-RazuRu"));
    EXPECT_FALSE(controller->bottomBarViewController()->startConversationButton());
    EXPECT_FALSE(controller->bottomBarViewController()->draggingEnabled());
    EXPECT_FALSE(controller->mainWindowStatusBarViewController());
    EXPECT_EQ(controller->currentContentViewController()->objectName(), VQX3AutomationNexboardViewIdentifier);
    EXPECT_FALSE(controller->clientMainViewController()->contentToolbarView()) << "no dial bar over root screens";
    const QStringList menu = visibleMenuItems();
    EXPECT_TRUE(menu.contains(QStringLiteral("nexboardMenuItem")));
    EXPECT_TRUE(menu.contains(QStringLiteral("meetingsMenuItem")));
    for (const char* item :
         {"favouritesMenuItem", "contactsMenuItem", "messagesMenuItem", "dialPadMenuItem", "joinMeetingMenuItem"}) {
        EXPECT_FALSE(menu.contains(QString::fromLatin1(item))) << item;
    }
    shoot(QStringLiteral("named"));
}

TEST_F(MainWindowFormsTest, GuestModeShowsAtOnceOnJoinMeetingWithTheSignInButton) {
    signInWithMode(VQXLClient::ApplicationModeGuest);
    EXPECT_EQ(controller->className(), QStringLiteral("VQX3LimitedModeMainWindowController"));
    EXPECT_EQ(controller->windowAppearanceDelay(), 0);
    EXPECT_FALSE(app->windowManager()->isSplashScreenVisible());
    EXPECT_EQ(controller->tabBarViewController()->visibleTabNames(),
              QStringList({VQX3AutomationMainWindowTabBarJoinMeetingButtonViewIdentifier,
                           VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier}));
    EXPECT_TRUE(controller->tabBarViewController()->joinMeetingButton()->state());
    EXPECT_FALSE(shownEngagementBar()) << "a meeting-only client has no engagement bar";
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::JoinMeeting);
    EXPECT_EQ(controller->userDashboardViewController()->nibName(),
              QStringLiteral("VQX3UserDashboardViewController-RazuRuGuest"));
    EXPECT_EQ(controller->currentContentViewController()->objectName(),
              VQX3AutomationJoinMeetingViewControllerIdentifier);
    auto* guest = qobject_cast<VQX3RazuRuGuestModeClientMainViewController*>(controller->clientMainViewController());
    ASSERT_TRUE(guest);
    auto* signIn = guest->portalButton();
    ASSERT_TRUE(signIn);
    EXPECT_EQ(signIn->buttonTitle(), QStringLiteral("Sign In"));
    EXPECT_FALSE(signIn->accessibleName().isEmpty());
    EXPECT_TRUE(signIn->isVisible());
    EXPECT_LT(signIn->geometry().right(), guest->settingsButton()->geometry().left()) << "left of the settings button";
    EXPECT_NEAR(signIn->geometry().center().y(), guest->settingsButton()->geometry().center().y(), 1);
    EXPECT_EQ(visibleMenuItems().filter(QStringLiteral("MenuItem")),
              QStringList({QStringLiteral("closeMenuItem"), QStringLiteral("minimizeMenuItem"),
                           QStringLiteral("bringAllToFrontMenuItem"), QStringLiteral("historyMenuItem"),
                           QStringLiteral("joinMeetingMenuItem"), QStringLiteral("fullScreenMenuItem"),
                           VQX3AutomationMainMenuWindowsItemWindowsMenuItemIdentifier}))
        << "the open main window is listed last";
    shoot(QStringLiteral("guest"));

    // Sign In leaves the guest session and starts the sign-in flow.
    QTest::mouseClick(signIn, Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil(
        [&] {
            return app->client()->state() != VQXLClientState::SignedIn && !app->windowManager()->isMainWindowOpen();
        },
        8000));
}

TEST_F(MainWindowFormsTest, ScreenReadersSwitchTabsAndUseTheBottomBarThroughTheirActions) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    auto* tabBar = controller->tabBarViewController();
    const auto act = [](QWidget* control, const QString& action) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(accessible && accessible->actionInterface());
        ASSERT_TRUE(accessible->actionInterface()->actionNames().contains(action));
        accessible->actionInterface()->doAction(action);
    };
    const auto checkedTabs = [&] {
        QStringList checked;
        for (VQX3ToggleButton* button : tabBar->buttons()) {
            if (button->isChecked()) {
                checked << button->parentWidget()->objectName();
            }
        }
        return checked;
    };
    const struct {
        VQX3ToggleButton* tab;
        QString view;
        QString content;
        QString action;
    } cases[] = {
        {tabBar->historyButton(), VQX3AutomationMainWindowTabBarHistoryButtonViewIdentifier,
         VQX3AutomationCallLogsListViewControllerIdentifier, QAccessibleActionInterface::toggleAction()},
        {tabBar->contactsButton(), VQX3AutomationMainWindowTabBarContactsButtonViewIdentifier, QString(),
         QAccessibleActionInterface::pressAction()},
        {tabBar->imButton(), VQX3AutomationMainWindowTabBarImButtonViewIdentifier, QString(),
         QAccessibleActionInterface::toggleAction()},
        {tabBar->calendarButton(), VQX3AutomationMainWindowTabBarCalendarButtonViewIdentifier, QString(),
         QAccessibleActionInterface::pressAction()},
        {tabBar->homeButton(), VQX3AutomationMainWindowTabBarHomeButtonViewIdentifier,
         VQX3AutomationNexboardViewIdentifier, QAccessibleActionInterface::toggleAction()},
    };
    QObject* previous = controller->currentContentViewController();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view.toStdString());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(c.tab);
        ASSERT_TRUE(accessible);
        EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << "every tab has a name to read";
        EXPECT_TRUE(accessible->state().checkable);
        act(c.tab, c.action);
        EXPECT_EQ(checkedTabs(), QStringList{c.view}) << "exactly one tab is on";
        EXPECT_TRUE(accessible->state().checked);
        QObject* content = controller->currentContentViewController();
        ASSERT_TRUE(content);
        EXPECT_NE(content, previous) << "the screen switched";
        if (!c.content.isEmpty()) {
            EXPECT_EQ(content->objectName(), c.content);
        }
        previous = content;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tabBar->imButton())->text(QAccessible::Name),
              QStringLiteral("Conversation list"));

    auto* features = controller->bottomBarViewController()->featuresManagerButton();
    ASSERT_TRUE(features);
    const bool collapsed = controller->featuresPanel().isFeaturesPanelCollapsed();
    act(features, QAccessibleActionInterface::toggleAction());
    EXPECT_NE(controller->featuresPanel().isFeaturesPanelCollapsed(), collapsed)
        << "the bottom bar's button works by its action too";
}

TEST_F(MainWindowFormsTest, ReturnInTheDialBarDialsAndTheWindowMenuOpensTheDialPad) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    auto* field =
        controller->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    ASSERT_TRUE(field);
    auto sessions = app->callSessionManager();
    ASSERT_TRUE(sessions);
    // A name is a search, not a number: Return leaves it for the search.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Bob"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(sessions->sortedCallSessions().isEmpty());
    EXPECT_EQ(field->text(), QStringLiteral("Bob"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("1002"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sessions->sortedCallSessions().isEmpty(); }));
    EXPECT_TRUE(field->text().isEmpty());
    sessions->endAllCalls();
    TestSupport::processEvents();

    auto* full = dynamic_cast<VQX3FullModeMainWindowController*>(controller.get());
    ASSERT_TRUE(full);
    controller->mainMenuController()->dialPadMenuItem()->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return full->dialPad().isDialPadOpened(); }));
    ASSERT_TRUE(full->dialPad().dialPadWindowController());
    EXPECT_TRUE(full->dialPad().dialPadWindowController()->isShown());
    controller->mainMenuController()->dialPadMenuItem()->trigger();
    EXPECT_TRUE(full->dialPad().isDialPadOpened()) << "a second request leaves it open";
}

TEST_F(MainWindowFormsTest, TheHomeHistoryAndCalendarTabsEndTheDialBarsSearch) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    auto* field =
        controller->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    ASSERT_TRUE(field);
    auto* tabs = controller->tabBarViewController();
    for (auto* tab : {tabs->historyButton(), tabs->calendarButton(), tabs->homeButton()}) {
        SCOPED_TRACE(tab->objectName().toStdString());
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Bob"));
        ASSERT_EQ(field->text(), QStringLiteral("Bob"));
        QTest::mouseClick(tab, Qt::LeftButton);
        EXPECT_TRUE(field->text().isEmpty()) << "the search ended with the switch";
        EXPECT_TRUE(tab->state()) << "and the tab's screen is shown";
    }
}

TEST_F(MainWindowFormsTest, EachTabShowsTheDialBarsAddButtonOnlyWhereContactsAreListed) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    auto* addButton =
        controller->dialBarViewController()->findChild<VQX3PlainButton*>(VQX3AutomationDialBarAddButtonIdentifier);
    ASSERT_TRUE(addButton);
    QAbstractButton* add = addButton->underlyingButton();
    auto* tabs = controller->tabBarViewController();
    const std::vector<std::pair<QWidget*, bool>> cases{{tabs->contactsButton(), true}, {tabs->homeButton(), false},
                                                       {tabs->historyButton(), false}, {tabs->favoritesButton(), false},
                                                       {tabs->contactsButton(), true}, {tabs->calendarButton(), false}};
    for (const auto& [tab, shown] : cases) {
        SCOPED_TRACE(tab->objectName().toStdString());
        QTest::mouseClick(tab, Qt::LeftButton);
        EXPECT_EQ(add->isVisibleTo(controller->dialBarViewController()), shown);
    }
}

TEST_F(MainWindowFormsTest, TheEngagementBarFollowsItsSettingAndItsContactsButtonShowsTheContacts) {
    signInWithMode(VQXLClient::ApplicationModeFull);
    auto config = app->configFactory()->currentConfig();
    ASSERT_TRUE(config);
    ASSERT_EQ(config->application().engagementBarVisibilityType(), 0);
    // Shown with the main window, on its stored edge.
    QWidget* bar = shownEngagementBar();
    ASSERT_TRUE(bar) << "shown once the main window opened";
    EXPECT_EQ(bar->geometry(),
              VQX3WindowCalculator::frameForEdge(int(config->application().engagementBarEdge().value_or(3)),
                                                 QGuiApplication::primaryScreen()->availableGeometry()));
    // It takes no focus from the main window: it asks the window system not to give it any
    // (the offscreen platform activates whatever it shows last, so who is active here
    // depends only on the order the windows came up in).
    EXPECT_TRUE(bar->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(bar->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));

    // Its contacts button brings the main window forward on the contacts.
    controller->switchToNexboard();
    auto* contacts = bar->findChild<VQX3EngagementBarButton*>(VQX3AutomationEngagementBarContactsButtonIdentifier);
    ASSERT_TRUE(contacts);
    contacts->performPress();
    EXPECT_TRUE(controller->tabBarViewController()->contactsButton()->state());
    // And the history button on the history.
    auto* history = bar->findChild<VQX3EngagementBarButton*>(VQX3AutomationEngagementBarHistoryButtonIdentifier);
    ASSERT_TRUE(history);
    history->performPress();
    EXPECT_TRUE(controller->tabBarViewController()->historyButton()->state());

    // Hidden from the settings, shown again, then autohidden.
    config->application().setEngagementBarVisibilityType(2);
    EXPECT_FALSE(shownEngagementBar());
    config->application().setEngagementBarVisibilityType(1);
    ASSERT_TRUE(shownEngagementBar());
    EXPECT_TRUE(app->engagementBar()->autohides());
    config->application().setEngagementBarVisibilityType(0);
    EXPECT_FALSE(app->engagementBar()->autohides());

    // The one dial pad is the window manager's; closing it drops it.
    auto* full = dynamic_cast<VQX3FullModeMainWindowController*>(controller.get());
    ASSERT_TRUE(full);
    controller->mainMenuController()->dialPadMenuItem()->trigger();
    ASSERT_TRUE(TestSupport::runUntil([&] { return full->dialPad().isDialPadOpened(); }));
    QPointer<VQX3DialPadWindowController> pad = app->windowManager()->dialPadWindowController();
    EXPECT_EQ(full->dialPad().dialPadWindowController(), pad.data());
    app->windowManager()->closeDialpadWindow();
    EXPECT_FALSE(full->dialPad().isDialPadOpened()) << "its opener hears that it closed";
    ASSERT_TRUE(TestSupport::runUntil([&] { return pad.isNull(); }));
    EXPECT_NE(app->windowManager()->dialPadWindowController(), nullptr) << "a new one on the next request";

    // Signing out closes the bar with the other windows.
    app->windowManager()->engagementBar().closeEngagementBar();
    EXPECT_FALSE(shownEngagementBar());
}
