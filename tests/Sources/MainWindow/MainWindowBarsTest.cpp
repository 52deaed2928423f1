/*
 * Drives the main window's bars, client view, navigation, borderless key window and footer drop
 * target as real widgets, through clicks, key presses, sent drag events, posted notifications and
 * resizes, and reads the outcome from the widgets or from small recording delegates. Changes to
 * layout take effect when events run, so the tests process events, or wait for an animation to
 * end, between a change and the check on it. The client view tests lean on one mechanism: a
 * counted lock holds the list's height while the call stack above it changes. Host services, the
 * clock and the notification center are shared by the whole process, so tests that install their
 * own services or clock take them out again at the end.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Core/VQX3CallFeatureNotifications.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/Windows/VQX3KeyWindow.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3ControlParts.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QPointer>
#include <QTest>

#include <QLabel>

#include <functional>

#include <gtest/gtest.h>

namespace {

// Writes each callback down as a word in order of arrival, so that one list shows both which
// callback came and when.
struct TabDelegate : VQX3MainWindowTabBarViewControllerDelegate {
    QStringList calls;
    void homeTabClicked() override { calls << QStringLiteral("home"); }
    void historyTabClicked() override { calls << QStringLiteral("history"); }
    void toCompactMode() override { calls << QStringLiteral("compact"); }
};

// Counts the calls and drops their arguments; the drag test has its own recorder, because there
// the arguments matter.
struct BottomDelegate : VQX3MainWindowBottomBarViewControllerDelegate {
    int avClicks = 0;
    int stagingRequests = 0;
    void audioVideoProfilesButtonClicked(QWidget*) override { ++avClicks; }
    void showConferenceStagingAreaWithDrag(bool, const QVariantList&, bool) override { ++stagingRequests; }
};

// The client view as the main window holds it: in a split view, under the window's menu bar
// when it has one.
struct ClientViewInMainWindow {
    // Must stay the first member: column and split take its address as their parent while the
    // members are initialised in order of declaration.
    VQX3MainWindow window;
    QVBoxLayout* column = new QVBoxLayout(&window);
    VQX3SplitView* split = new VQX3SplitView(&window);
    VQX3ClientMainViewController* view = new VQX3ClientMainViewController;
    // The list and the stack start without a parent and are handed to the client view in show(),
    // so a test can still set them up before that.
    QWidget* list = new QWidget;
    QWidget* stack = new QWidget;
    explicit ClientViewInMainWindow(QMenuBar* menus = nullptr) {
        // Without margins the heights add up exactly: the window's height is the menu bar's plus
        // the client view's, which the tests on window heights count on.
        column->setContentsMargins(0, 0, 0, 0);
        // A null menu bar is fine here: the layout then has none and the split view starts at the
        // top.
        column->setMenuBar(menus);
        split->addWidget(view);
        // The stretch gives the split view all the height the menu bar leaves, so a change of the
        // window's height reaches the client view in full.
        column->addWidget(split, 1);
        // The stack paints its own background and so hides the list where it lies over it. It
        // starts closed at height 0, and tests open it by fixing other heights.
        stack->setAutoFillBackground(true);
        stack->setFixedHeight(0);
    }
    // With its parts given, shown at a size.
    bool show(QSize size) {
        view->setDataView(list);
        view->setCallStackView(stack);
        window.resize(size);
        window.show();
        // Exposure is waited for and events are run once more, so that the heights a test reads
        // next are those of a finished layout. The result is handed back for the caller to assert
        // on.
        const bool exposed = QTest::qWaitForWindowExposed(&window);
        TestSupport::processEvents();
        return exposed;
    }
};

} // namespace

TEST(MainWindowTabBar, ClickingTheSelectedTabClosesTheContentAndEachTabOffersToOpenOrClose) {
    // Declared before the bar, which holds its address, and so destroyed after it.
    TabDelegate delegate;
    VQX3MainWindowTabBarViewController bar(TestSupport::defaultContainerMainWindowSession(), &delegate);
    bar.show();
    // The tooltip says what the next click will do: "Open" while the tab is off, "Close" once it
    // is selected.
    EXPECT_EQ(bar.homeButton()->customTooltipMessage(), QStringLiteral("Open Nexboard"));
    QTest::mouseClick(bar.homeButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls, QStringList({QStringLiteral("home")}));
    EXPECT_TRUE(bar.homeButton()->state());
    EXPECT_EQ(bar.homeButton()->customTooltipMessage(), QStringLiteral("Close Nexboard"));
    QTest::mouseClick(bar.historyButton(), Qt::LeftButton);
    EXPECT_FALSE(bar.homeButton()->state()) << "one tab at a time";
    // The second click on the selected tab asks for compact mode instead of history again, so the
    // recorded calls are now home, history, compact.
    QTest::mouseClick(bar.historyButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.calls.last(), QStringLiteral("compact"));
    // Going compact leaves no tab selected, whichever one was clicked to get there.
    for (VQX3ToggleButton* button : bar.buttons()) {
        EXPECT_FALSE(button->state()) << button->objectName().toStdString();
    }
    EXPECT_EQ(bar.historyButton()->customTooltipMessage(), QStringLiteral("Open History list"));
    EXPECT_FALSE(bar.homeButton()->accessibleName().isEmpty());

    // Selecting goes through selectButton() and not through the mouse, so it does not depend on
    // the button being on screen.
    bar.joinMeetingButtonView()->hide();
    bar.selectButton(bar.joinMeetingButton());
    EXPECT_TRUE(bar.joinMeetingButton()->state()) << "a hidden tab can still be selected";
}

TEST(MainWindowTabBar, BadgesShowCountsAndMessagingTroubleReplacesTheTooltip) {
    // Neutral services are put in place first, because the messaging tooltip depends on what the
    // installed service answers.
    VQX3MainWindowHosts::resetServices();
    // No delegate is needed, as no tab is clicked in this test.
    VQX3MainWindowTabBarViewController bar(TestSupport::defaultContainerMainWindowSession(), nullptr);
    EXPECT_TRUE(bar.missedCallsBadgeView()->isHidden());
    bar.showBadgeWithMissedCallsNumber(3);
    EXPECT_FALSE(bar.missedCallsBadgeView()->isHidden());
    EXPECT_EQ(bar.missedCallsLabel()->text(), QStringLiteral("3"));
    // A negative count hides the badge as a whole, and no "-1" is shown.
    bar.showBadgeWithMissedCallsNumber(-1);
    EXPECT_TRUE(bar.missedCallsBadgeView()->isHidden());

    // The badge needs both a count above 0 and true as the second argument: 2 with true shows it,
    // while 0 with true and 5 with false hide it. With false the button's tooltip gives the reason
    // instead.
    bar.showBagdeWithConversationNumber(2, true);
    EXPECT_FALSE(bar.conversationBadgeView()->isHidden());
    EXPECT_EQ(bar.unreadedConversationLabel()->text(), QStringLiteral("2"));
    ASSERT_TRUE(bar.badgeImageView());
    EXPECT_EQ(bar.badgeImageView()->objectName(), VQX3AutomationTabBarBadgeImageIdentifier);
    EXPECT_FALSE(bar.badgeImageView()->pixmap().isNull()) << "the bundle's badge image";
    bar.showBagdeWithConversationNumber(0, true);
    EXPECT_TRUE(bar.conversationBadgeView()->isHidden());
    bar.showBagdeWithConversationNumber(5, false);
    EXPECT_TRUE(bar.conversationBadgeView()->isHidden());
    EXPECT_EQ(bar.imButton()->toolTip(), QStringLiteral("Multimedia Messaging is disabled"));
    // Overrides a single answer; the rest comes from the neutral base.
    struct Messaging : VQX3MainWindowHosts::NeutralContactsAndDevices {
        bool anyMessagingProviderEnabled() override { return true; }
    };
    VQX3MainWindowHosts::install(std::make_shared<Messaging>());
    // The same call as before now gives another text, although the bar was built before this
    // service was installed: the bar asks the service when it is called and keeps no answer from
    // its construction.
    bar.showBagdeWithConversationNumber(5, false);
    EXPECT_EQ(bar.imButton()->toolTip(), QStringLiteral("There is a problem \nwith messaging service"));
    VQX3MainWindowHosts::resetServices();
}

TEST(MainWindowBottomBar, TheAudioVideoPictureFollowsDeskPhoneOtherPhoneAndASilentSpeaker) {
    // The rows pin down which input wins. With both phones set the desk phone's picture is chosen;
    // the other phone comes next, even at level 0; the level counts when neither is set. There 0.0
    // gives the muted picture, and 0.0001 already gives the usual one.
    struct Case {
        bool desk, other;
        double level;
        const char* image;
        // False just for the other phone, whose tooltip is made from the phone's own name and
        // number.
        bool defaultTooltip;
    };
    const Case cases[] = {
        {true, true, 0.0, "mainapp-footer-desk-phone-mode-normal", true},
        {false, true, 0.0, "TCmode_footer_main_normal", false},
        {false, false, 0.0, "mainapp-footer-speaker-muted-normal", true},
        {false, false, 0.0001, "roster-device-management-normal", true},
        {false, false, 0.8, "roster-device-management-normal", true},
    };
    for (const Case& c : cases) {
        // The choice is a static function of three values, so the table needs no bar, session or
        // engine.
        const auto look = VQX3MainWindowBottomBarViewController::audioVideoButtonLook(c.desk, c.other, c.level);
        // The level is part of the message because the last two rows expect the same picture and
        // could not be told apart by its name.
        EXPECT_EQ(look.normalImage, QString::fromLatin1(c.image)) << c.image << " " << c.level;
        EXPECT_EQ(look.defaultTooltip, c.defaultTooltip) << c.image;
    }
}

using MainWindowBottomBarCallingMode = CallEngineTest;

// The alias gives the test a suite name of its own while it runs on the call engine fixture, whose
// preferences() hold the shared control mode used below.
TEST_F(MainWindowBottomBarCallingMode, TheAudioVideoButtonNamesTheOtherPhoneThatCarriesTheCalls) {
    VQX3UserDefaultsUtil::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    const auto session = TestSupport::defaultContainerMainWindowSession();
    auto provider = session->otherPhonesProvider();
    // The working list is a draft that is edited in place; saveCurrentPhones() has to follow
    // before the menu entries are read.
    provider->workingList() = {{QStringLiteral("Home"), QStringLiteral("+49301234567")}};
    ASSERT_TRUE(provider->saveCurrentPhones());
    // A scope guard: a shared_ptr built from null with a deleter still runs that deleter when it
    // goes. The clean-up thus also happens when an ASSERT leaves the test early. It is declared
    // before the bar, so the bar is gone by the time the phones, the user id and the mode are put
    // back.
    const std::shared_ptr<void> restore(nullptr, [provider](void*) {
        provider->workingList().clear();
        provider->saveCurrentPhones();
        VQX3UserDefaultsUtil::setCurrentUserIdProvider({});
        preferences()->calls().setSharedControlMode(VQX3SharedControlManager::ComputerMode);
    });
    // The steps below take first() of this list, which needs at least one entry.
    ASSERT_FALSE(provider->menuItems().isEmpty());

    BottomDelegate delegate;
    VQX3MainWindowBottomBarViewController bar(session, VQX3MainWindowBottomBarViewController::FullModeNibName, true,
                                              &delegate);
    const QString usual = QStringLiteral("Manage audio and video devices");
    EXPECT_EQ(bar.audioVideoProfilesButton()->customToolTip(), usual);

    // The entry of the number the other-phone service took (the provider marks it when
    // the service reports the number; here it is marked directly), then any of the
    // bar's triggers.
    provider->menuItems().first()->setActivated(true);
    // Two things must hold for the phone to be named: the mode is the other phone and one entry is
    // active. The notification comes after both, because it is what makes the bar work out its
    // tooltip again.
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::OtherPhoneMode);
    NotificationCenter::defaultCenter().post(VQX3SpeakerVolumeChanged);
    // The text is put together from the saved pair: "Home" and "+49301234567" become "Home
    // (+49301234567)".
    EXPECT_EQ(bar.audioVideoProfilesButton()->customToolTip().toStdString(),
              "Place and receive calls using Home (+49301234567)");

    // The mode without an active entry, then the computer again: the usual words.
    provider->menuItems().first()->setActivated(false);
    // The mode is still the other phone here, but without an active entry there is no name to
    // show, so the bar falls back to the usual words.
    NotificationCenter::defaultCenter().post(VQX3SpeakerDeviceChanged);
    EXPECT_EQ(bar.audioVideoProfilesButton()->customToolTip(), usual);
    preferences()->calls().setSharedControlMode(VQX3SharedControlManager::ComputerMode);
    // The reverse case: an entry is active but the computer carries the calls, so the entry is
    // ignored.
    provider->menuItems().first()->setActivated(true);
    NotificationCenter::defaultCenter().post(VQX3SharedControlManagerDidDisableSharedControlNotification);
    EXPECT_EQ(bar.audioVideoProfilesButton()->customToolTip(), usual);
}

TEST(MainWindowBottomBar, TheFeaturesButtonAppearsOnceAndNewConversationOnlyStartsInTheDefaultState) {
    VQX3MainWindowHosts::resetServices();
    BottomDelegate delegate;
    VQX3MainWindowBottomBarViewController bar(TestSupport::defaultContainerMainWindowSession(),
                                              VQX3MainWindowBottomBarViewController::FullModeNibName, true, &delegate);
    bar.show();
    // With the neutral services no call feature is available, so the button starts hidden.
    EXPECT_TRUE(bar.featuresManagerButton()->isHidden());
    EXPECT_FALSE(bar.isStagingAreaVisible());
    // The service below keeps a reference to this flag. Changing the flag changes the service's
    // answer with no new install, but the flag has to outlive the service's use, which
    // resetServices() ends at the bottom of the test.
    bool features = true;
    struct Features : VQX3MainWindowHosts::NeutralCallControls {
        explicit Features(const bool& available) : available(available) {}
        bool anyCallFeatureAvailable() override { return available; }
        const bool& available;
    };
    VQX3MainWindowHosts::install(std::make_shared<Features>(features));
    // Installing the service changes nothing on screen by itself; the notification makes the bar
    // ask it again.
    NotificationCenter::defaultCenter().post(VQX3CallFeatureManagerDidBecomeAvailableNotification);
    EXPECT_FALSE(bar.featuresManagerButton()->isHidden());
    EXPECT_TRUE(bar.featuresManagerButton()->isEnabled());
    features = false;
    // From here on only the enabled state follows the service, so the footer's buttons do not jump
    // about as features come and go.
    NotificationCenter::defaultCenter().post(VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification);
    EXPECT_FALSE(bar.featuresManagerButton()->isHidden()) << "once shown it stays";
    EXPECT_FALSE(bar.featuresManagerButton()->isEnabled());

    QTest::mouseClick(bar.startConversationButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.stagingRequests, 1);
    // In a group mode the button stays on screen; its tooltip explains why nothing starts, and the
    // click is not passed on, so the count remains 1.
    bar.setState(VQX3StagingAreaState::NewContactGroup);
    EXPECT_EQ(bar.startConversationButton()->customToolTip(),
              QStringLiteral("Close your current setup to start a new conversation"));
    QTest::mouseClick(bar.startConversationButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.stagingRequests, 1) << "nothing in a group mode";
    // The group mode holds back New Conversation alone: the audio and video button still reaches
    // the delegate and is switched on.
    QTest::mouseClick(bar.audioVideoProfilesButton(), Qt::LeftButton);
    EXPECT_EQ(delegate.avClicks, 1);
    EXPECT_TRUE(bar.audioVideoProfilesButton()->state());

    VQX3MainWindowBottomBarViewController meetings(TestSupport::defaultContainerMainWindowSession(),
                                                   VQX3MainWindowBottomBarViewController::MeetingOnlyNibName, false,
                                                   &delegate);
    // The accessor gives null in this form of the bar, so code that serves both forms has to check
    // it before use.
    EXPECT_FALSE(meetings.startConversationButton()) << "the meeting-only bar has no New Conversation";
    VQX3MainWindowHosts::resetServices();
}

TEST(MainWindowClientView, LocksAreCountedCompactRestoresAndTheShadeCoversToolbarAndContent) {
    VQX3ClientMainViewController view;
    // Both widgets live on the stack and are declared after the view, so they are destroyed before
    // it. A Qt child that goes first takes itself out of its parent, and nothing is deleted twice.
    QWidget toolbar;
    QWidget content;
    view.setContentToolbarView(&toolbar, 40);
    view.setDataView(&content);
    view.resize(420, 600);
    view.show();
    TestSupport::processEvents();
    // The height that the locks must hold through the resizes below.
    const int height = view.dataContainer()->height();
    ASSERT_GT(height, 100);
    // The title bar's settings button, debug button and title stand 4 below its top.
    view.debugButton()->show();
    TestSupport::processEvents();
    const QWidget* bar = view.titleBarView();
    // QRect::right() is the last pixel inside, hence the extra 1. In a bar 420 wide the settings
    // button ends at 413, which leaves pixels 414 to 419 as the gap of 6. If that button is 20
    // wide it starts at 394, and the debug button ends at 387.
    EXPECT_EQ(view.settingsButton()->geometry().right(), bar->width() - 1 - 6);
    EXPECT_EQ(view.debugButton()->geometry().right(), view.settingsButton()->geometry().left() - 1 - 6);
    for (const QWidget* part :
         {static_cast<const QWidget*>(view.settingsButton()), static_cast<const QWidget*>(view.debugButton()),
          static_cast<const QWidget*>(view.titleTextField())}) {
        EXPECT_EQ(part->geometry().top(), 4) << part->objectName().toStdString();
    }
    // The title is centred on the whole bar, not on the room the buttons leave.
    EXPECT_EQ(view.titleTextField()->geometry().center().x(), bar->rect().center().x());

    // Two locks need two unlocks: the counter goes 2, 1, 0, and the area follows the view's size
    // again at 0. The third unlock further down is one too many on purpose; an unsigned counter
    // that went below 0 would wrap to a huge number and hold the height for good.
    view.lockDataContainerHeight();
    view.lockDataContainerHeight();
    // The view gains 100 in height, and none of it may go to the held area.
    view.resize(420, 700);
    TestSupport::processEvents();
    EXPECT_EQ(view.dataContainer()->height(), height) << "locked";
    view.unlockDataContainerHeight();
    view.resize(420, 720);
    TestSupport::processEvents();
    EXPECT_EQ(view.dataContainer()->height(), height) << "still one lock";
    view.unlockDataContainerHeight();
    view.unlockDataContainerHeight();
    EXPECT_EQ(view.heightLockCounter(), 0u) << "never below 0";
    TestSupport::processEvents();
    EXPECT_GT(view.dataContainer()->height(), height);

    // Declared before the observers, which write to them by reference.
    int compact = 0;
    int full = 0;
    auto& center = NotificationCenter::defaultCenter();
    ObserverToken c =
        center.addObserver(VQX3MainWindowDidEnterCompactModeNotification, [&](const Notification&) { ++compact; });
    ObserverToken f =
        center.addObserver(VQX3MainWindowDidEnterFullModeNotification, [&](const Notification&) { ++full; });
    // Read after the locks are gone, so this is the height the view remembers on closing and
    // returns to.
    const int expanded = view.dataContainer()->height();
    // Closing has two moments: the notification is sent during the call, while the area stays
    // visible as it shrinks and is hidden when the animation ends. Code that reacts to the
    // notification still finds the area open.
    view.setClientViewMode(VQX3ClientViewMode::Compact);
    EXPECT_EQ(compact, 1) << "told at once";
    EXPECT_TRUE(view.isAnimatingHeights()) << "the data area closes over 0.3 s";
    EXPECT_TRUE(view.dataContainer()->isVisible());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !view.isAnimatingHeights(); }));
    EXPECT_FALSE(view.dataContainer()->isVisible());
    EXPECT_EQ(view.lastContentHeightInExpandMode(), expanded);
    // The very same widget is given again, and that is enough to leave compact mode. The area is
    // visible from the start of the growth, at less than its full height.
    view.setDataView(&content);
    EXPECT_EQ(full, 1) << "new content expands again";
    EXPECT_TRUE(view.dataContainer()->isVisible());
    EXPECT_TRUE(view.isAnimatingHeights());
    EXPECT_LT(view.dataContainer()->height(), expanded);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !view.isAnimatingHeights(); }));
    EXPECT_EQ(view.dataContainer()->height(), expanded) << "back at the height it had";
    // A minimum left at the full height by the animation would stop the user from making the
    // window smaller.
    EXPECT_EQ(view.dataContainer()->minimumHeight(), 10) << "and free to shrink again";

    // The status bar and the strip: animated while shown, ending where the instant form does.
    struct Heights {
        // Each row ties the two static height functions to the live view. The status bar is 34
        // when shown and 0 when not; the strip is 65 while searching and 91 otherwise. The second
        // row takes both back again.
        bool shown;
        int statusBar;
        bool searching;
        int strip;
    };
    for (const Heights& c : {Heights{true, 34, true, 65}, Heights{false, 0, false, 91}}) {
        EXPECT_EQ(VQX3ClientMainViewController::statusBarHeightFor(c.shown), c.statusBar);
        EXPECT_EQ(VQX3ClientMainViewController::userDashboardHeightFor(c.searching), c.strip);
        view.setStatusBarHeight(c.statusBar, true);
        view.setUserDashboardHeight(c.strip, true);
        // The getter tells the target while the container is still on its way, so the container's
        // real height is checked after the animation has ended.
        EXPECT_EQ(view.statusBarHeight(), c.statusBar) << "the height it goes to";
        EXPECT_TRUE(view.isAnimatingHeights());
        EXPECT_TRUE(TestSupport::runUntil([&] { return !view.isAnimatingHeights(); }));
        EXPECT_EQ(view.statusBarContainer()->height(), c.statusBar);
        EXPECT_EQ(view.userDashboardContainer()->height(), c.strip);
    }
    // This view is never shown, so the height goes on at once. The maximum height is read, as a
    // view that has not been shown has no finished layout to measure.
    VQX3ClientMainViewController hidden;
    hidden.setStatusBarHeight(34, true);
    EXPECT_FALSE(hidden.isAnimatingHeights()) << "nothing to see: at once";
    EXPECT_EQ(hidden.statusBarContainer()->maximumHeight(), 34);

    // One shade lies over two neighbours, from the toolbar's top down to the data area's bottom.
    view.requestContentShadeView();
    TestSupport::processEvents();
    ASSERT_TRUE(view.contentShadeView());
    EXPECT_EQ(view.contentShadeView()->geometry().top(), view.dialBarContainer()->geometry().top())
        << "from the top of the toolbar";
    EXPECT_EQ(view.contentShadeView()->geometry().bottom(), view.dataContainer()->geometry().bottom());
    const int shadeTop = view.contentShadeView()->geometry().top();
    // The loop above left the status bar at 0, so 34 pushes the toolbar down while the view keeps
    // its size. A shade placed anew just when the view is resized would stay behind here.
    view.setStatusBarHeight(34);
    TestSupport::processEvents();
    ASSERT_GT(view.dialBarContainer()->geometry().top(), shadeTop) << "the toolbar moved down in a view of one size";
    EXPECT_EQ(view.contentShadeView()->geometry().top(), view.dialBarContainer()->geometry().top())
        << "the shade keeps to the toolbar as it moves";
    EXPECT_EQ(view.contentShadeView()->geometry().bottom(), view.dataContainer()->geometry().bottom());
    view.dismissContentShadeView();
    EXPECT_FALSE(view.contentShadeView());
    // Without a toolbar its place closes fully; a maximum above 0 would leave an empty band over
    // the content.
    view.setContentToolbarView(nullptr);
    EXPECT_EQ(view.dialBarContainer()->maximumHeight(), 0);
}

// What changes inside the toolbar (a button widening on each frame of a slide) lays out
// the toolbar alone, not the client view and the window; a toolbar that needs more width
// than it ever had is laid out by the client view again, and it keeps filling its place.
TEST(MainWindowClientView, ChangesInsideTheToolbarDoNotLayOutTheWindow) {
    TestSupport::LayoutRequestCount requests;
    VQX3ClientMainViewController view;
    QWidget toolbar;
    auto* row = new QHBoxLayout(&toolbar);
    auto* field = new QLineEdit(&toolbar);
    auto* button = new QWidget(&toolbar);
    button->setFixedWidth(0);
    row->addWidget(field, 1);
    row->addWidget(button);
    QWidget content;
    view.setContentToolbarView(&toolbar, 40);
    view.setDataView(&content);
    view.resize(420, 600);
    view.show();
    button->setFixedWidth(22); // the widest the toolbar has been
    TestSupport::processEvents();
    // The toolbar has needed a width of 22 once by now, and the loop below goes no further than
    // that, so none of its steps asks for more room than before.
    button->setFixedWidth(0);
    TestSupport::processEvents();
    // Installed after the first layouts, so that the requests from showing and filling the view
    // are not counted.
    view.installEventFilter(&requests);

    for (int width : {0, 8, 16, 22, 10, 0}) {
        button->setFixedWidth(width);
        TestSupport::processEvents();
        EXPECT_EQ(button->width(), width);
        // The field's last pixel plus the spacing plus 1 is where the button starts: a field
        // ending at 385 with a spacing of 6 puts the button at 392. This proves that the row was
        // laid out, while the counter shows that the view was not.
        EXPECT_EQ(field->geometry().right() + row->spacing() + 1, button->x()) << "the toolbar laid itself out";
    }
    // The count runs over all six widths together.
    EXPECT_EQ(requests.count, 0) << "the client view was laid out " << requests.count << " times";

    // Far beyond the view's 420, so the request has to go up, and the view's own minimum has to
    // make room for the toolbar.
    button->setFixedWidth(1000);
    TestSupport::processEvents();
    EXPECT_GE(requests.count, 1) << "a toolbar wider than its place asks the client view";
    EXPECT_GE(view.minimumSizeHint().width(), 1000);
    // After the wide moment the toolbar must come back to exactly its container's size and not
    // keep the 1000 it once asked for.
    button->setFixedWidth(22);
    view.resize(460, 600);
    TestSupport::processEvents();
    EXPECT_EQ(toolbar.geometry(), view.dialBarContainer()->rect()) << "the toolbar fills its place";
    view.setContentToolbarView(nullptr);
}

// New content while the window is full: the data area grows back to the height it had
// when the window last closed to its bars (the user has made the window smaller since),
// the window with it, and may then shrink again. Content that finds the area as high, or
// the area held while the call stack moves, changes no height.
TEST(MainWindowClientView, NewContentGrowsTheAreaBackToItsFullHeight) {
    ClientViewInMainWindow host;
    auto& window = host.window;
    auto* view = host.view;
    ASSERT_TRUE(host.show(QSize(420, 560)));
    int full = 0;
    ObserverToken f = NotificationCenter::defaultCenter().addObserver(VQX3MainWindowDidEnterFullModeNotification,
                                                                      [&](const Notification&) { ++full; });
    const int expanded = view->dataContainer()->height();
    // Closing once makes the view note its full height; the growth tested further down aims at
    // this noted height and not at the latest one.
    view->setClientViewMode(VQX3ClientViewMode::Compact);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->isAnimatingHeights(); }));
    view->setDataView(host.list);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->isAnimatingHeights(); }));
    ASSERT_EQ(view->dataContainer()->height(), expanded);
    ASSERT_EQ(window.height(), 560);

    window.resize(420, 400);
    TestSupport::processEvents();
    // The bars keep their heights, so the data area alone takes the window's loss: 560 to 400 is
    // 160 less.
    ASSERT_EQ(view->dataContainer()->height(), expanded - 160);
    // Declared after the host and so destroyed before it; the last line of the test puts the
    // host's own list back first.
    QWidget other;
    // Reopening from compact mode has already been counted.
    full = 0;
    view->setDataView(&other);
    EXPECT_EQ(full, 1);
    EXPECT_TRUE(view->isAnimatingHeights()) << "grows over 0.3 s";
    EXPECT_TRUE(TestSupport::runUntil([&] { return !view->isAnimatingHeights(); }));
    EXPECT_EQ(view->dataContainer()->height(), expanded) << "the height it had";
    EXPECT_EQ(window.height(), 560) << "the window grew with it";
    EXPECT_EQ(view->dataContainer()->minimumHeight(), 10) << "free to shrink again";

    // The notification stands for new content and not for a change of height: it comes again
    // although the area is full already and nothing moves.
    view->setDataView(host.list);
    EXPECT_EQ(full, 2);
    EXPECT_FALSE(view->isAnimatingHeights()) << "as high already";
    window.resize(420, 400);
    TestSupport::processEvents();
    // The lock wins over the growth. The area stays at its reduced height and the window at 400,
    // though the notification is still sent.
    view->lockDataContainerHeight();
    view->setDataView(&other);
    EXPECT_EQ(full, 3);
    EXPECT_FALSE(view->isAnimatingHeights()) << "held while the call stack moves";
    TestSupport::processEvents();
    EXPECT_EQ(view->dataContainer()->height(), expanded - 160) << "at the height it is held at";
    EXPECT_EQ(window.height(), 400);
    view->unlockDataContainerHeight();
    view->setDataView(host.list);
}

// The call stack grows over the list, which is held at its height meanwhile: on every
// frame the screen shows what a whole new drawing of the window shows, and the list is
// not drawn under the stack.
TEST(MainWindowClientView, TheCallStackGrowsOverTheListAsAWholeDrawingShowsIt) {
    struct ListPaints : QWidget {
        // Collects the regions of all paint events since it was last cleared, as one frame may be
        // painted in several parts.
        QRegion painted;
        void paintEvent(QPaintEvent* event) override {
            painted += event->region();
            QPainter painter(this);
            // Stripes 10 high at every 20, green at 0, 40, 80 and blue at 20, 60, 100. Rows that
            // are shifted or left over from an earlier frame therefore differ in the picture
            // comparison.
            for (int y = 0; y < height(); y += 20) {
                painter.fillRect(QRect(0, y, width(), 10), y % 40 ? Qt::darkBlue : Qt::darkGreen);
            }
        }
    };
    // In the window the client view has the size its window gives it.
    QWidget window;
    window.resize(420, 600);
    auto* view = new VQX3ClientMainViewController(&window);
    // The window has no layout here, so the view's place is set by hand and stays the same on each
    // frame.
    view->setGeometry(0, 0, 420, 600);
    auto* list = new ListPaints;
    auto* stack = new QWidget;
    stack->setAutoFillBackground(true);
    QPalette background = stack->palette();
    background.setColor(QPalette::Window, QColor(0xEE, 0xF1, 0xF4));
    stack->setPalette(background);
    // The label stands at 4 to 23 in the stack, so the small heights cut through it: at 6 just two
    // of its rows may show.
    auto* row = new QLabel(QStringLiteral("Avery"), stack);
    row->setGeometry(10, 4, 100, 20);
    stack->setFixedHeight(0);
    view->setDataView(list);
    view->setCallStackView(stack);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TestSupport::processEvents();
    // Reads the pixels really on the screen, which are the sum of the partial updates so far.
    // RGB32 drops the alpha channel, so that the two pictures can be compared directly.
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // grab() draws the whole window afresh and so gives the picture that the partial updates
    // should add up to.
    const auto drawn = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    view->lockDataContainerHeight();
    // Up and then down again: growing tests that the list is covered, shrinking that the uncovered
    // rows are drawn again. The last height, 0, uncovers all of it.
    for (int height : {6, 17, 29, 46, 80, 110, 64, 20, 0}) {
        // Cleared before the change, so that the region holds the painting of this height alone.
        list->painted = QRegion();
        stack->setFixedHeight(height);
        TestSupport::processEvents();
        EXPECT_EQ(onScreen(), drawn()) << "at a height of " << height;
        // The stack's rectangle in the list's coordinates, by way of global ones since the two
        // have different parents. At height 0 it is empty and the check holds by itself. The grab
        // in drawn() paints the list too, so the check covers that painting as well.
        const QRect covered(list->mapFromGlobal(stack->mapToGlobal(QPoint())), stack->size());
        EXPECT_TRUE((list->painted & covered).isEmpty())
            << "the list was drawn under the stack at a height of " << height;
        EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList())
            << "where a whole layout puts them, at a height of " << height;
    }
    view->unlockDataContainerHeight();
    TestSupport::processEvents();
    EXPECT_EQ(onScreen(), drawn());
    EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList());
    view->setCallStackView(nullptr);
    // The attribute promises Qt that a widget paints all of its own pixels, so Qt leaves out what
    // lies behind. An empty container that kept the promise would show stale pixels.
    EXPECT_FALSE(view->callStackContainer()->testAttribute(Qt::WA_OpaquePaintEvent))
        << "an empty place draws what lies under it";
}

// While the list is held, the call stack's heights are laid out in the client view alone:
// the split view and the window above (its menu bar measured anew) are not laid out for
// them, and need not be, as the window keeps its size and its own minimum however much
// height the client view comes to need. A change across is passed up at once, and
// letting the list go lays out the window with the heights it has then.
TEST(MainWindowClientView, WhileTheListIsHeldTheStacksHeightsDoNotLayOutTheWindow) {
    TestSupport::LayoutRequestCount requests;
    // As the main window holds the client view: a menu bar over a split view.
    auto* menus = new QMenuBar;
    // The menus give the menu bar a real height, which the last sums of the test include.
    for (const char* title : {"Call", "Features", "Help"}) {
        menus->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Item"));
    }
    ClientViewInMainWindow host(menus);
    auto& window = host.window;
    auto* split = host.split;
    auto* view = host.view;
    auto* stack = host.stack;
    // A column with a width of its own, for the change across later in the test.
    auto* tabs = new QWidget;
    tabs->setMinimumWidth(40);
    view->setTabBarView(tabs);
    ASSERT_TRUE(host.show(QSize(420, 560)));
    // Taken before the list is held; both must stay as they are through all the stack's heights.
    const QSize size = window.size();
    const QSize least = window.minimumSize();
    // Watches the split view and not the client view: the client view may lay itself out freely,
    // as long as no request passes above it.
    split->installEventFilter(&requests);

    view->lockDataContainerHeight();
    // Ends at 46, so the stack is open when the width changes next.
    for (int height : {6, 29, 80, 110, 64, 0, 46}) {
        requests.count = 0;
        stack->setFixedHeight(height);
        TestSupport::processEvents();
        EXPECT_EQ(requests.count, 0) << "the split view was laid out at a height of " << height;
        EXPECT_EQ(window.size(), size);
        EXPECT_EQ(window.minimumSize(), least);
        // With the list held, the client view needs its present height plus the stack's: at 530
        // high with a stack of 80 its minimum is 610. The need is there to read, yet the window is
        // not told of it while the lock lasts.
        EXPECT_EQ(view->minimumSizeHint().height() - view->height(), height) << "the client view needs more";
        EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList()) << "at a height of " << height;
    }
    requests.count = 0;
    // Widths are not held back by the lock: the column asks for 100 more, and the split view must
    // hear of it with the list still held.
    tabs->setMinimumWidth(140);
    TestSupport::processEvents();
    EXPECT_GE(requests.count, 1) << "a column that needs another width tells the split view at once";
    EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList());
    stack->setFixedHeight(80);
    TestSupport::processEvents();
    // Reset after the stack's new height has been handled, so that what is counted next comes from
    // the unlock.
    requests.count = 0;
    view->unlockDataContainerHeight();
    TestSupport::processEvents();
    EXPECT_GE(requests.count, 1) << "letting the list go lays out the window";
    // The window's own minimum now includes the heights kept from it before. The sum is exact
    // because the host's layout has no margins.
    EXPECT_EQ(window.minimumSizeHint().height(),
              menus->heightForWidth(window.width()) + view->minimumSizeHint().height());
    EXPECT_EQ(TestSupport::layoutDifferences(&window), QStringList());
    EXPECT_EQ(window.size(), size);
}

// While the list is held, what else changes in the column between the stack's frames is
// laid out where a whole layout puts it and shows as a whole drawing does: a tab bar or a
// toolbar asking for other sizes, another tab bar, the status bar shown, the window resized.
TEST(MainWindowClientView, WhatChangesBesideTheHeldListIsLaidOutAsAWholeLayoutDoes) {
    ClientViewInMainWindow host;
    auto& window = host.window;
    auto* view = host.view;
    auto* stack = host.stack;
    // Gives a part an opaque colour of its own, so that a part out of place shows up in the
    // picture comparison. It returns the widget so that a new one can be made and handed on in one
    // expression.
    const auto plain = [](QWidget* widget, QColor color) {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, color);
        widget->setPalette(palette);
        return widget;
    };
    plain(host.list, Qt::darkBlue);
    plain(stack, QColor(0xEE, 0xF1, 0xF4));
    QWidget* tabs = plain(new QWidget, Qt::darkGray);
    tabs->setMinimumWidth(56);
    QWidget* otherTabs = plain(new QWidget, Qt::darkCyan);
    otherTabs->setMinimumWidth(72);
    QWidget* toolbar = plain(new QWidget, Qt::darkYellow);
    view->setTabBarView(tabs);
    view->setContentToolbarView(toolbar, 40);
    view->setStatusBarView(plain(new QWidget, Qt::darkMagenta));
    ASSERT_TRUE(host.show(QSize(420, 600)));
    const auto onScreen = [&] {
        return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const auto drawn = [&] { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); };

    // Run in this order, each on top of the one before: the toolbar goes from 40 to 64 and then to
    // 30, and the last entry has an effect because the other tab bar was put in earlier. The label
    // names the step in a failure message.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"the tab bar wider", [&] { tabs->setMinimumWidth(90); }},
        {"the toolbar taller", [&] { view->setContentToolbarView(toolbar, 64); }},
        {"the toolbar animated shorter",
         [&] {
             view->animateContentToolbarHeight(30);
             // Animated steps wait for their own end, so that the checks and the stack's next
             // frame meet a column at rest.
             EXPECT_TRUE(TestSupport::runUntil([&] { return !view->isAnimatingHeights(); }));
         }},
        {"another tab bar", [&] { view->setTabBarView(otherTabs); }},
        {"the status bar animated open",
         [&] {
             view->setStatusBarHeight(34, true);
             EXPECT_TRUE(TestSupport::runUntil([&] { return !view->isAnimatingHeights(); }));
         }},
        {"the window resized", [&] { window.resize(480, 640); }},
        {"the tab bar narrower", [&] { otherTabs->setMinimumWidth(40); }},
    };
    view->lockDataContainerHeight();
    // Stays the expected height through all the changes, the resized window included.
    const int held = view->dataContainer()->height();
    int height = 0;
    for (const auto& [what, change] : changes) {
        // The stack grows by 9 before and after each change, so every change falls between two
        // frames. Seven changes make 14 steps, up to a height of 126.
        stack->setFixedHeight(height += 9);
        TestSupport::processEvents();
        change();
        TestSupport::processEvents();
        // Checked before the stack moves again; otherwise the next frame's layout could hide that
        // the change itself was not laid out.
        EXPECT_EQ(TestSupport::layoutDifferences(&window).join(u"; ").toStdString(), "") << what;
        stack->setFixedHeight(height += 9);
        TestSupport::processEvents();
        EXPECT_EQ(TestSupport::layoutDifferences(&window).join(u"; ").toStdString(), "")
            << "the next frame, after " << what;
        EXPECT_EQ(onScreen(), drawn()) << what;
        EXPECT_EQ(view->dataContainer()->height(), held) << "the list is held, after " << what;
    }
    // Letting go is a layout of its own, so placement and picture are compared once more.
    view->unlockDataContainerHeight();
    TestSupport::processEvents();
    EXPECT_EQ(TestSupport::layoutDifferences(&window).join(u"; ").toStdString(), "");
    EXPECT_EQ(onScreen(), drawn());
}

TEST(MainWindowNavigation, RootsShowUnderTheDialBarDeeperScreensUnderTheBackBar) {
    struct Delegate : VQX3NavigationControllerDelegate {
        QWidget* shownAfterBack = nullptr;
        // Keeps the screen that is revealed and not the one that was popped.
        void navigationControllerDidNavigateBackToController(VQX3NavigationController&, QWidget* shown) override {
            shownAfterBack = shown;
        }
    } delegate;
    VQX3ClientMainViewController view;
    QWidget dialBar;
    VQX3NavigationController navigation(&view);
    // The view and the dial bar are handed over before the first root, since setting a root puts
    // the dial bar into the view's toolbar place.
    navigation.setMainViewController(&view);
    navigation.setDialBarViewController(&dialBar);
    navigation.setDelegate(&delegate);
    QWidget root, details, more;
    details.setWindowTitle(QStringLiteral("Details"));
    navigation.setRootViewController(&root);
    navigation.pushViewController(&details);
    // The stack is now root, details, more. The last has no window title, so the title must become
    // empty and not keep "Details".
    navigation.pushViewController(&more);
    // For deeper screens the navigation controller itself is the toolbar.
    EXPECT_EQ(view.contentToolbarView(), &navigation);
    EXPECT_EQ(navigation.titleTextField()->text(), QString()) << "a screen without a title";
    navigation.popViewController();
    EXPECT_EQ(delegate.shownAfterBack, &details) << "the screen shown afterwards";
    EXPECT_EQ(navigation.titleTextField()->text(), QStringLiteral("Details"));
    // Setting a root drops whatever was stacked above: details was still there, and the size goes
    // back to 1 with the dial bar in place.
    navigation.setRootViewController(&root);
    EXPECT_EQ(navigation.viewControllerStack().size(), 1);
    EXPECT_EQ(view.contentToolbarView(), &dialBar);

    VQX3RazuRuModeNavigationController limited(&view);
    limited.setMainViewController(&view);
    limited.setDialBarViewController(&dialBar);
    limited.setRootViewController(&root);
    // Even with a dial bar set, a root in this form clears the toolbar left by the controller
    // before it, and the place closes to 0. A pushed screen still gets its back bar.
    EXPECT_FALSE(view.contentToolbarView()) << "the limited form's roots have no toolbar";
    EXPECT_EQ(view.dialBarContainer()->maximumHeight(), 0);
    limited.pushViewController(&details);
    EXPECT_EQ(view.contentToolbarView(), &limited);
}

TEST(MainWindowKeyWindows, ABorderlessKeyWindowTakesTypingAndASecondControllerReplacesTheFirst) {
    VQX3WindowWithViewController window;
    auto* first = new QLineEdit;
    // Turns null by itself when the line edit is deleted, which is how the release is seen further
    // down; the plain pointer must not be used after that.
    QPointer<QLineEdit> firstGuard(first);
    window.setViewController(first);
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window.canBecomeKeyWindow());
    window.show();
    first->setFocus();
    // The window system grants focus some time after the request, so it is waited for; keys sent
    // earlier could be lost.
    ASSERT_TRUE(TestSupport::runUntil([&] { return first->hasFocus(); }, 2000));
    QTest::keyClicks(first, QStringLiteral("1234"));
    EXPECT_EQ(first->text(), QStringLiteral("1234"));

    // The window itself is no stop of the keyboard's round: Tab goes from field to field.
    auto* second = new QWidget;
    auto* fields = new QVBoxLayout(second);
    auto* top = new QLineEdit;
    auto* bottom = new QLineEdit;
    fields->addWidget(top);
    fields->addWidget(bottom);
    window.setViewController(second);
    EXPECT_EQ(window.viewController(), second);
    // Sends the pending deleteLater() deletions now instead of waiting for the event loop to reach
    // them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(firstGuard) << "the first controller is released";
    top->setFocus();
    ASSERT_TRUE(TestSupport::runUntil([&] { return top->hasFocus(); }, 2000));
    // Starting at the top field, three Tabs give bottom, top, bottom. If the window were a stop
    // too, the second Tab would land on it.
    for (QWidget* expected :
         {static_cast<QWidget*>(bottom), static_cast<QWidget*>(top), static_cast<QWidget*>(bottom)}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
}

TEST(MainWindowBottomBar, ContactsDraggedOntoTheFooterOpenTheStagingAreaAfterAPauseOrWhenDropped) {
    // Time moves just when the test advances it, so the pause before opening is exact and costs no
    // waiting.
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    VQX3MainWindowHosts::resetServices();
    struct Dragged : VQX3MainWindowHosts::NeutralContactsAndDevices {
        // The contacts come from this service and not from the dragged data: the data further down
        // holds a bare "1" under the contacts type, yet the drop delivers "bob".
        QVariantList draggedContacts() override { return {QStringLiteral("bob")}; }
    };
    VQX3MainWindowHosts::install(std::make_shared<Dragged>());
    struct Recorder : VQX3MainWindowBottomBarViewControllerDelegate {
        // Keeps all three arguments in order, since opening after a pause and opening by a drop
        // differ in nothing else.
        QList<std::tuple<bool, QVariantList, bool>> requests;
        void audioVideoProfilesButtonClicked(QWidget*) override {}
        void showConferenceStagingAreaWithDrag(bool drag, const QVariantList& contacts, bool clear) override {
            requests.append({drag, contacts, clear});
        }
    } delegate;
    {
        // The inner block ends the bars' lives before the services and the clock are put back
        // below it.
        VQX3MainWindowBottomBarViewController bar(TestSupport::defaultContainerMainWindowSession(),
                                                  VQX3MainWindowBottomBarViewController::FullModeNibName, true,
                                                  &delegate);
        bar.show();
        QWidget* footer = bar.footerBar();
        EXPECT_TRUE(footer->acceptDrops());
        QMimeData contacts;
        contacts.setData(VQX3DraggedContactsPasteboardType, "1");
        // Sends the event straight to the footer, so no real drag is needed. True means that the
        // footer took the drag and as a copy.
        const auto enter = [&] {
            QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &contacts, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(footer, &event);
            return event.isAccepted() && event.dropAction() == Qt::CopyAction;
        };
        const auto leave = [&] {
            QDragLeaveEvent event;
            QCoreApplication::sendEvent(footer, &event);
        };
        const auto drop = [&] {
            QDropEvent event(QPointF(5, 5), Qt::CopyAction, &contacts, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(footer, &event);
        };

        ASSERT_TRUE(enter());
        EXPECT_TRUE(bar.overlay()->isVisible());
        // Leaving after 0.5 must stop the countdown and not merely postpone it: a further 1 passes
        // below and still nothing opens.
        clock->advance(0.5);
        leave();
        EXPECT_TRUE(TestSupport::runUntil([&] { return !bar.overlay()->isVisible(); })) << "faded out";
        EXPECT_EQ(bar.overlay()->alphaValue(), 0.0);
        clock->advance(1);
        EXPECT_TRUE(delegate.requests.isEmpty()) << "hovering briefly opens nothing";

        ASSERT_TRUE(enter());
        // By 0.7 the pause is over, so it lies above 0.5 and no higher than 0.7. Resting opens the
        // area without contacts and without clearing; the drop then sends a second request with
        // the contacts and with clearing.
        clock->advance(0.7);
        ASSERT_EQ(delegate.requests.size(), 1);
        EXPECT_EQ(delegate.requests.last(), std::make_tuple(true, QVariantList(), false)) << "opened while resting";
        drop();
        ASSERT_EQ(delegate.requests.size(), 2);
        EXPECT_EQ(delegate.requests.last(), std::make_tuple(true, QVariantList{QStringLiteral("bob")}, true));

        bar.setState(VQX3StagingAreaState::AddToSelectedGroup);
        ASSERT_TRUE(enter());
        // The target is read and not the present alpha, which may still be part-way through a
        // fade. The drag itself is accepted in a group mode too; the highlight and the opening are
        // what is left out.
        EXPECT_EQ(bar.overlay()->targetAlphaValue(), 0.0) << "no highlight in a group mode";
        drop();
        EXPECT_EQ(delegate.requests.size(), 2) << "a drop in a group mode opens nothing";

        QMimeData text;
        text.setText(QStringLiteral("hello"));
        QDragEnterEvent other(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(footer, &other);
        EXPECT_FALSE(other.isAccepted()) << "only dragged contacts";

        VQX3MainWindowBottomBarViewController meetings(TestSupport::defaultContainerMainWindowSession(),
                                                       VQX3MainWindowBottomBarViewController::MeetingOnlyNibName, false,
                                                       &delegate);
        EXPECT_FALSE(meetings.footerBar()->acceptDrops()) << "no drop target in the meeting-only modes";
    }
    VQX3MainWindowHosts::resetServices();
    Clock::setCurrent(nullptr);
}
