// What the full client's main window hands on: the call-feature menus' forwarding
// prompt to the dashboard strip, a search started elsewhere to the Contacts list, a
// messaging search phrase to the dial bar.

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "support/TestSupport.h"

#include "Sources/Calls/VQX3ConnectionManager.h"
#include "UnconfiguredClient.h"
#include "Sources/Core/VQX3ApplicationNotifications.h"
#include "Sources/Core/VQX3MessagingNotifications.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/MainWindow/VQX3MainWindowBottomBarViewController.h"
#include "Sources/Configuration/VQX3SignInFlags.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3ContactDetailsToolbarViewController.h"
#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3MainWindowTabBarViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTest>

namespace {

// The dial bar lives above the main window: a bar with just its search field, which
// counts the searches the window ends.
class RecordingDialBar : public QWidget {
    Q_OBJECT
public:
    // The object name is how the field is found from outside, and the layout gives the bar a size
    // hint that follows its content, which the enhanced search check relies on.
    explicit RecordingDialBar(QWidget* parent) : QWidget(parent), search(new QLineEdit(this)) {
        search->setObjectName(VQX3AutomationDialBarSearchFieldIdentifier);
        (new QVBoxLayout(this))->addWidget(search);
    }
    // Being invokable by name, this can be reached by a caller that holds the bar as a plain
    // QWidget. It clears the text as well as counting, and the test checks both effects.
    Q_INVOKABLE void cancelSearch() {
        search->clear();
        ++cancelledSearches;
    }
    QLineEdit* search;
    int cancelledSearches = 0;
};

// Builds the full controller with the recording dial bar in place. Unlike a window that is to
// place calls, this controller is not given the call manager; the test that dials hands it to a
// window manager of its own.
class FullModeHandOffsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        VQX3MainWindowHosts::resetServices();
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3DialBarViewController"),
                                            [](QWidget* parent) { return new RecordingDialBar(parent); });
        UnconfiguredClient::install();
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(VQX3MainWindowController::initWithWindowNibName(
                VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession()));
        ASSERT_TRUE(controller);
        controller->mainWindow()->resize(420, 640);
        controller->mainWindow()->show();
        TestSupport::processEvents();
    }
    // Alerts are closed and events settled while their window still exists. The controller goes
    // next, and then the factory, which is registered statically and would otherwise carry over
    // into later tests.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        settle();
        controller.reset();
        VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3DialBarViewController"), nullptr);
        CallEngineTest::TearDown();
    }
    // Looks the field up afresh through the controller at each use, so the result fits a window
    // that was made again. It needs a live controller and dial bar.
    QLineEdit* searchField() const {
        return controller->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
    }

    // Shared ownership: one test also hands it to a window manager, which has to let go of it
    // before the window can be destroyed.
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
};

} // namespace

// Opens the prompt through the full window, confirms a formatted number and then tries the base
// form. The return value tells whether a prompt was opened, while the text arrives through the
// callback after OK.
TEST_F(FullModeHandOffsTest, TheForwardingPromptOfTheMenusOpensOnTheMainWindowAndConfirmsOnlyDialStrings) {
    QStringList confirmed;
    ASSERT_TRUE(controller->showCallForwardingPopupWithTitle(QStringLiteral("Forward all incoming calls to:"),
                                                             [&](const QString& text) { confirmed << text; }));
    VQX3InputAlertViewController* prompt = nullptr;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        // The prompt can be part of the main window or stand in a window of its own, so the
        // visible top-level widgets are searched for it. The search is repeated until it has
        // appeared.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = widget->isVisible() ? widget->findChild<VQX3InputAlertViewController*>() : nullptr) {
                prompt = found;
            }
        }
        return prompt != nullptr;
    }));
    // Either form is accepted, as long as the prompt belongs to the main window.
    EXPECT_TRUE(prompt->window() == controller->mainWindow() ||
                prompt->window()->parentWidget() == controller->mainWindow())
        << "a sheet of the main window";
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("Forward all incoming calls to:"));
    EXPECT_EQ(prompt->fixedViewWidth(), 350);
    EXPECT_EQ(prompt->textToButtonVerticalSpacing(), 44);
    // The text is refused before it gets into the field, so letters can't reach the callback by
    // way of OK.
    EXPECT_FALSE(prompt->shouldChangeText(QStringLiteral("office"))) << "only a dial string";
    // Plus sign, blanks and brackets are allowed in a dial string. The text must come back exactly
    // as entered, not reduced to 15556000.
    prompt->setInputValue(QStringLiteral("+1 (555) 6000"));
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        prompt->window()->grab().save(QDir(folder).filePath(QStringLiteral("main-forwarding-prompt.png")));
    }
    prompt->okButtonTapped();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !confirmed.isEmpty(); }));
    EXPECT_EQ(confirmed, QStringList{QStringLiteral("+1 (555) 6000")});

    // The base form (and so the limited client) has no prompt: nothing opens.
    VQX3MainWindowController plain(TestSupport::defaultContainerMainWindowSession(),
                                   VQX3MainWindowController::WindowNibName, QString(), QString());
    // Both signs are checked: the call reports that nothing opened, and the callback was not used
    // in place of a prompt.
    bool called = false;
    EXPECT_FALSE(plain.showCallForwardingPopupWithTitle(QStringLiteral("t"), [&](const QString&) { called = true; }));
    EXPECT_FALSE(called);
}

// One window is led through a long chain: a search to Contacts, the Messages tab, a message search
// that moves the tab bar away, the enhanced search rows, the unread badge and signing out. The
// parts build on each other, so a step that is moved or removed changes the start of those after
// it.
TEST_F(FullModeHandOffsTest, SearchesAndTheMessagesTabGoWhereTheyBelong) {
    // Starting from Favorites makes the switch to Contacts visible. From Contacts the search would
    // change nothing, which is the second case below.
    controller->switchToFavorites();
    controller->didStartSearch();
    EXPECT_EQ(controller->currentContentViewController(), controller->contactsListViewController());
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::Contacts);
    EXPECT_TRUE(controller->tabBarViewController()->contactsButton()->state());
    // The widget's address is kept so that the second search can be shown to leave the very same
    // list in place.
    QWidget* list = controller->currentContentViewController();
    controller->didStartSearch();
    EXPECT_EQ(controller->currentContentViewController(), list) << "already there: nothing changes";

    controller->switchToMessagingTab();
    EXPECT_EQ(controller->userDashboardViewController()->activeTab(), VQX3DashboardTab::Messaging);
    EXPECT_TRUE(controller->tabBarViewController()->imButton()->state());
    EXPECT_TRUE(controller->description().startsWith(QStringLiteral("VQX3FullModeMainWindowController=0x")));
    EXPECT_TRUE(controller->description().contains(QStringLiteral("currentContent=")));

    // A search phrase of the messaging manager lands in the dial bar; none changes nothing.
    controller->didSearchPhrase(QStringLiteral("lunch"));
    EXPECT_EQ(searchField()->text(), QStringLiteral("lunch"));
    controller->didSearchPhrase(QString());
    EXPECT_EQ(searchField()->text(), QStringLiteral("lunch"));
    // The Messages tab ends the search it leaves, as the other tabs do.
    auto* dialBar = qobject_cast<RecordingDialBar*>(controller->dialBarViewController());
    ASSERT_TRUE(dialBar);
    // Earlier tab changes may have ended searches too, so the test looks for a rise of one rather
    // than a total.
    const int cancelled = dialBar->cancelledSearches;
    controller->imTabClicked();
    EXPECT_EQ(dialBar->cancelledSearches, cancelled + 1);
    EXPECT_TRUE(searchField()->text().isEmpty());
    // Messaging availability: the Messages list is made again while its tab shows, and
    // the badge shows the unread conversations.
    qint64 unread = 3;
    // Answers for the messaging service and notes what the window asks of it. The unread count is
    // held by reference, so setting the test's variable to 0 later changes the answer without
    // another install.
    struct Messaging : VQX3MainWindowHosts::NeutralMessaging {
        explicit Messaging(const qint64& unread, int& closed) : unread(unread), closed(closed) {}
        std::optional<VQX3MainWindowHosts::UnreadConversations> unreadConversations() override {
            return VQX3MainWindowHosts::UnreadConversations{unread, true};
        }
        void closeConversationWindow() override { ++closed; }
        // Receives the list that should follow the current manager. The entries let the test tell
        // both which list was meant and how often it was asked.
        void updateMessagingManager(QWidget* list) override { followed << list; }
        void setSearchActive(QWidget* list, bool active) override { searched << std::pair{list, active}; }
        const qint64& unread;
        int& closed;
        QList<QWidget*> followed;
        QList<std::pair<QWidget*, bool>> searched;
    };
    int closed = 0;
    auto messaging = std::make_shared<Messaging>(unread, closed);
    VQX3MainWindowHosts::install(messaging);
    // Taken before the notification, since the same widget must still be shown after it and be the
    // one passed to updateMessagingManager().
    QWidget* messages = controller->currentContentViewController();
    NotificationCenter::defaultCenter().post(VQX3MessagingManagerDidChangeProviderAvailability);
    EXPECT_EQ(controller->currentContentViewController(), messages) << "the Messages list is kept";
    EXPECT_EQ(messaging->followed, QList<QWidget*>{messages}) << "and follows the current manager";
    EXPECT_TRUE(controller->tabBarViewController()->imButton()->state());

    // The message search: the list shows results and the tab bar slides up out of view
    // (its place keeps its size); availability changes meanwhile leave the list alone;
    // off brings the tab bar back.
    auto* main = controller->clientMainViewController();
    QWidget* tabBarPlace = main->tabBarContainer();
    QWidget* tabBar = controller->tabBarViewController();
    ASSERT_EQ(tabBar->parentWidget(), tabBarPlace);
    // The exact place of the bar is noted while it shows, to be compared once the search is over.
    const QRect tabBarShown = tabBar->geometry();
    const int tabBarHeight = tabBarShown.height();
    ASSERT_GT(tabBarHeight, 0);
    QWidget* strip = main->userDashboardContainer();
    controller->userDashboardViewController()->searchMessages(true);
    // The list is told at once, while the heights are still moving. That is why this is checked
    // before the wait for the animation.
    EXPECT_EQ(messaging->searched.last(), (std::pair<QWidget*, bool>{messages, true}));
    // The strip narrows in the same animation group, from 91 to 65.
    EXPECT_TRUE(main->isAnimatingHeights());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !main->isAnimatingHeights(); }));
    EXPECT_EQ(strip->height(), 65);
    // The place takes what the strip gave up; the bar, its height, lies just above it.
    EXPECT_EQ(tabBarPlace->height(), tabBarHeight + 91 - 65);
    EXPECT_EQ(main->tabBarVerticalConstraint(), -tabBarPlace->height());
    EXPECT_EQ(tabBar->geometry(), QRect(0, -tabBarPlace->height(), tabBarShown.width(), tabBarPlace->height()))
        << "slid up out of view, not squeezed";
    // The strip's filter description gives way.
    EXPECT_FALSE(controller->userDashboardViewController()->descriptionLabel()->isVisible());
    NotificationCenter::defaultCenter().post(VQX3MessagingManagerDidChangeProviderAvailability);
    // The one entry is from the availability change before the search. A second would mean that
    // the list had been touched while it showed results.
    EXPECT_EQ(messaging->followed.size(), 1) << "not rebuilt while messages are searched";
    controller->userDashboardViewController()->searchMessages(false);
    EXPECT_EQ(messaging->searched.last(), (std::pair<QWidget*, bool>{messages, false}));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !main->isAnimatingHeights(); }));
    EXPECT_EQ(main->tabBarVerticalConstraint(), 0);
    EXPECT_EQ(strip->height(), 91);
    // Not just the heights but the whole rectangle must be as it was, so the shift and the added
    // 26 pixels are both undone.
    EXPECT_EQ(tabBar->geometry(), tabBarShown);
    EXPECT_TRUE(controller->userDashboardViewController()->descriptionLabel()->isVisible());
    controller->switchToFavorites();
    // The enhanced search's rows open under the field: the toolbar's place grows to the
    // bar's height over the animation, and shrinks back when they close.
    QWidget* bar = controller->dialBarViewController();
    QWidget* place = controller->clientMainViewController()->dialBarContainer();
    // The heights below are those of the dial bar's place, so they count only if the dial bar is
    // the toolbar on show.
    ASSERT_EQ(controller->clientMainViewController()->contentToolbarView(), bar);
    auto* rows = new QWidget(bar);
    rows->setFixedHeight(90);
    bar->layout()->addWidget(rows);
    // A layout leaves hidden widgets out of its size. The rows must be shown before the hint is
    // read, or it would not include their 90 pixels.
    rows->show();
    const int enhanced = bar->sizeHint().height();
    // Makes sure there is something to grow: with a place already that high the wait below would
    // end at once and prove nothing.
    ASSERT_GT(enhanced, place->height());
    controller->didStartEnhancedSearch();
    EXPECT_TRUE(controller->clientMainViewController()->isAnimatingHeights());
    EXPECT_TRUE(TestSupport::runUntil([&] { return place->height() == enhanced; }));
    // The rows have to be gone before the dismissal, because the bar's hint then gives the height
    // to shrink to.
    delete rows;
    controller->didDismissEnhancedSearch();
    // The place does not go below 34. A hint of 28 would still end at 34, while a hint of 50 would
    // end at 50.
    EXPECT_TRUE(TestSupport::runUntil([&] { return place->height() == std::max(34, bar->sizeHint().height()); }));
    controller->switchToIM();
    EXPECT_EQ(controller->currentContentViewController(), messages) << "made once, shown again";
    // Asks for the badge's own hidden flag, which does not depend on whether the widgets around it
    // are on screen.
    EXPECT_FALSE(controller->tabBarViewController()->conversationBadgeView()->isHidden());
    unread = 0;
    // The count is read anew on this call. Going from 3 to 0 must hide the badge.
    controller->didUpdateConversation();
    EXPECT_TRUE(controller->tabBarViewController()->conversationBadgeView()->isHidden());

    // Signing out closes the messaging window too.
    controller->cleanBeforeLogout();
    EXPECT_EQ(closed, 1);
}

namespace {

// A contacts list as the window sees it: what the window asks of it is recorded.
class RecordingContactsList : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Both of these can be called by name, so the window needs to know nothing of this class. The
    // counter tells a missing refresh from a doubled one.
    Q_INVOKABLE void refreshContactsList() { ++contactRefreshes; }
    Q_INVOKABLE void refreshContactGroupsList(const QVariant& object) { groupChanges << object; }
    int contactRefreshes = 0;
    QVariantList groupChanges;
};

} // namespace

// Needs its lists in place when the window is built, so it registers their factories, drops the
// fixture's controller and makes another. It then posts changes before any tab has been opened, to
// show that the lists listen from the start.
TEST_F(FullModeHandOffsTest, TheListsAndTheDetailsToolbarAreMadeWithTheWindowAndFollowChangesFromTheStart) {
    // A QPointer turns null when its widget is deleted, so these can't point at lists that went
    // away with a window.
    QPointer<RecordingContactsList> contacts, favorites;
    for (const bool favorite : {false, true}) {
        // The factories are called after the loop has ended, so the flag is captured by value. The
        // two pointers are captured by reference, because the factories have to fill them in.
        VQX3MainWindowHosts::setViewFactory(favorite ? QStringLiteral("VQX3FavoritesContactsListViewController")
                                                     : QStringLiteral("VQX3ContactsListViewController"),
                                            [&contacts, &favorites, favorite](QWidget* parent) {
                                                auto* list = new RecordingContactsList(parent);
                                                (favorite ? favorites : contacts) = list;
                                                return list;
                                            });
    }
    controller.reset();
    controller =
        std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(VQX3MainWindowController::initWithWindowNibName(
            VQX3MainWindowController::WindowNibName, TestSupport::defaultContainerMainWindowSession()));
    ASSERT_TRUE(controller);
    controller->mainWindow()->show();
    TestSupport::processEvents();
    // Made at construction, before any tab shows them, and not drawn until then.
    ASSERT_TRUE(contacts && favorites);
    EXPECT_EQ(controller->contactsListViewController(), contacts.data());
    EXPECT_EQ(controller->favoritesContactsListViewController(), favorites.data());
    EXPECT_FALSE(contacts->isVisible());
    EXPECT_FALSE(favorites->isVisible());
    ASSERT_TRUE(controller->contactDetailsToolbarViewController());
    EXPECT_FALSE(controller->contactDetailsToolbarViewController()->isVisible());

    // A change of the groups reaches the Contacts list, with its object; messaging that
    // becomes available refreshes both lists.
    NotificationCenter::defaultCenter().post(ContactGroupManager::DidChangeNotification, QStringLiteral("Crew"));
    EXPECT_EQ(contacts->groupChanges, QVariantList{QStringLiteral("Crew")});
    EXPECT_TRUE(favorites->groupChanges.isEmpty()) << "the Favorites list shows no groups";
    struct Available : VQX3MainWindowHosts::NeutralMessaging {
        std::optional<VQX3MainWindowHosts::UnreadConversations> unreadConversations() override {
            return VQX3MainWindowHosts::UnreadConversations{0, true};
        }
    };
    // The service is installed before the notification is posted, so that a window asking about
    // messaging in response gets the new answer.
    VQX3MainWindowHosts::install(std::make_shared<Available>());
    NotificationCenter::defaultCenter().post(VQX3MessagingManagerDidChangeProviderAvailability);
    // Exactly one refresh for each list: the group change before it must not have counted as a
    // refresh of the contacts.
    EXPECT_EQ(contacts->contactRefreshes, 1);
    EXPECT_EQ(favorites->contactRefreshes, 1);

    // Favorites, asked for while a details pane is shown, takes the dial bar as its toolbar.
    controller->switchToContactDetails(nullptr, VQX3ContactTabMode::NewContact);
    ASSERT_TRUE(controller->contactDetailsViewController());
    auto* main = controller->clientMainViewController();
    EXPECT_EQ(main->contentToolbarView(), controller->contactDetailsToolbarViewController());
    controller->switchToFavorites();
    EXPECT_EQ(controller->currentContentViewController(), favorites.data());
    EXPECT_EQ(main->contentToolbarView(), controller->dialBarViewController());
    EXPECT_EQ(controller->currentToolBarViewController(), controller->dialBarViewController());

    // The controller goes first and then the factories, which refer to variables of this test and
    // must not be called after it.
    controller.reset();
    VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3ContactsListViewController"), nullptr);
    VQX3MainWindowHosts::setViewFactory(QStringLiteral("VQX3FavoritesContactsListViewController"), nullptr);
    VQX3MainWindowHosts::resetServices();
}

// Runs dialFromClipboard() over a table of texts and then presses the real shortcut. The return
// value and the number of sessions must agree: true goes with one call, false with none.
TEST_F(FullModeHandOffsTest, OptionWDialsTheClipboardOnlyWhenItHoldsADialString) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    windows.setCallSessionManager(manager);
    struct Case {
        QString clipboard;
        bool dialled;
    };
    // The refused ones are a word, nothing, 70 digits and blank lines. The last is judged line by
    // line: the words in the first line are passed over, and the second, without its blanks, gives
    // 5000.
    const QList<Case> cases = {{QStringLiteral("hello"), false},
                               {QString(), false},
                               {QString(70, QLatin1Char('5')), false},
                               {QStringLiteral("  \n \n"), false},
                               {QStringLiteral("call me on\n  5000  \n"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard.toStdString());
        QGuiApplication::clipboard()->setText(c.clipboard);
        EXPECT_EQ(windows.dialFromClipboard(), c.dialled);
        settle();
        EXPECT_EQ(manager->sortedCallSessions().size(), c.dialled ? 1 : 0);
        // The calls are ended and the list is waited for to empty, so that a call from one case
        // isn't counted in the next.
        manager->endAllCalls();
        settle();
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->sortedCallSessions().isEmpty(); }));
    }

    // The shortcut itself, pressed in the main window; W without Option does nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("5000"));
    // The key is sent to the native window so that it takes the application's usual way to the
    // shortcut. The handle exists because SetUp has shown the window.
    QWindow* window = controller->mainWindow()->windowHandle();
    ASSERT_TRUE(window);
    QTest::keyClick(window, Qt::Key_W);
    settle();
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    QTest::keyClick(window, Qt::Key_W, Qt::AltModifier);
    // The clipboard still holds 5000, so the key must lead to exactly one call.
    EXPECT_TRUE(TestSupport::runUntil([&] { return manager->sortedCallSessions().size() == 1; }));

    // Bringing the main window back does nothing before it has been opened.
    controller->mainWindow()->hide();
    // This window manager was not given the controller, so for it no main window has been opened
    // and the hidden one must stay hidden.
    windows.changeFocusToMainWindow();
    EXPECT_FALSE(controller->mainWindow()->isVisible());
}

// Follows the flag through true, false, true and false. The end of wiping is posted before its
// start, so that each notification has to change the value; the other way round the start would
// find it false already.
TEST(WindowManagerSettingsAvailability, SignInAndWipingDecideWhetherTheSettingsWindowMayOpen) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    windows.setCanShowSettingsWindow(true);
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidStartLoginNotification"));
    EXPECT_FALSE(windows.canShowSettingsWindow());
    NotificationCenter::defaultCenter().post(VQX3AppDelegateDidWipeAllDataNotification);
    EXPECT_TRUE(windows.canShowSettingsWindow());
    NotificationCenter::defaultCenter().post(VQX3AppDelegateWillWipeAllDataNotification);
    EXPECT_FALSE(windows.canShowSettingsWindow());
}

// Follows an error from the notification's user info to the sign-out handler. It must arrive once
// and equal the one sent, so domain, code and text are not replaced on the way.
TEST(WindowManagerSignOut, AnUnrecoverableConnectionFailureSignsOutWithItsError) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    QList<Error> signedOut;
    windows.setSignOutWithErrorHandler([&](const Error& error) { signedOut << error; });
    const Error refused(QStringLiteral("VQXRegistration"), 403, QStringLiteral("Too many registrations"));
    // The error travels in the user info under its key, wrapped in a QVariant, while the
    // notification's object stays empty.
    NotificationCenter::defaultCenter().post(
        VQX3NotificationUnrecoverableServerConnectionFailure, QVariant(),
        {{QStringLiteral("VQXNotificationUserInfoErrorKey"), QVariant::fromValue(refused)}});
    ASSERT_EQ(signedOut.size(), 1);
    EXPECT_EQ(signedOut.first(), refused);
}

// Asks the same thing without and with a controller. The return value says whether there was a
// window to bring forward.
TEST_F(FullModeHandOffsTest, TheMainWindowIsBroughtToTheFrontOnlyWhenThereIsOne) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    EXPECT_FALSE(windows.mainWindowMakeKeyAndOrderFront()) << "no main window yet";
    EXPECT_FALSE(windows.isMainWindowGluedByHIDAlert());
    windows.setMainWindowController(controller);
    // Hidden first, so that the window being visible afterwards can come only from the call.
    controller->mainWindow()->hide();
    EXPECT_TRUE(windows.mainWindowMakeKeyAndOrderFront());
    EXPECT_TRUE(controller->mainWindow()->isVisible());
    EXPECT_FALSE(windows.isMainWindowGluedByHIDAlert()) << "no headset-lock alert on it";
    // Lets go of the shared controller here, so that the reset in TearDown is what ends it.
    windows.setMainWindowController(nullptr);
}

// The flag belongs to a shared helper and the button follows it without events being run. Setting
// it back to false checks the unlocking and also leaves the helper as later tests expect it.
TEST_F(FullModeHandOffsTest, TheAudioVideoButtonIsLockedWhileAMessageIsRecorded) {
    auto* button = controller->bottomBarViewController()->audioVideoProfilesButton();
    ASSERT_TRUE(button);
    // Without this a button that was disabled from the start would pass the locked check.
    ASSERT_TRUE(button->isEnabled());
    VQX3AudioHelper::sharedInstance().setQibActiveRecording(true);
    EXPECT_FALSE(button->isEnabled());
    VQX3AudioHelper::sharedInstance().setQibActiveRecording(false);
    EXPECT_TRUE(button->isEnabled());
}

// Clicks the real button of the signed-out window and reads how many requests reached the window
// manager. It doesn't check that a settings window appears.
TEST_F(FullModeHandOffsTest, TheSignedOutWindowsSettingsButtonOpensTheSettingsWindow) {
    VQX3WindowManager windows(TestSupport::defaultContainerMainWindowSession());
    windows.signInWindows().showLogoutWindow(false);
    ASSERT_TRUE(windows.signInWindows().logoutWindowController());
    ASSERT_TRUE(windows.signInWindows().logoutWindowController()->settingsButton());
    QTest::mouseClick(windows.signInWindows().logoutWindowController()->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(windows.configurationWindowRequests(), 1);
    windows.shutdown();
}

#include "FullModeHandOffsTest.moc"
