/*
 * Drives the conversation window through a real messaging manager against the simulated server,
 * checking tabs, titles, unread badges, drafts, shared contacts, refresh mode and captured media.
 * The fixture starts alice's service and gives the manager a WindowHost, which makes the window
 * controller on request and lets go of it when the window closes. Tests create conversations on
 * the server, wait until the manager has them, open or close them through the manager and read the
 * outcome from the controller, its tabs and the conversations. Changes that come from the server
 * arrive later and are awaited with runUntil, while window actions are mostly checked straight
 * after the call.
 */
#include "MessagingTestEnvironment.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3ConversationViewController.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "Sources/Messaging/VQX3ParticipantContactCache.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBTabbedConversationDataProvider.h"
#include "Sources/Messaging/VQX3TabbedViewController.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Messaging/VQX3ConversationsView.h"
#include "Sources/Messaging/VQX3MessagingParticipant.h"
#include "Sources/Messaging/VQX3QIBTabbedConversationRows.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

// Its own namespace: the suite's files are compiled together.
namespace MessagingWindowTesting {
using TestSupport::runUntil;

// Alice is the user whose service the fixture starts; the other addresses act on the server as the
// people she talks to.
const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString bob = QStringLiteral("bob@demo.lorimel.test");
const QString carol = QStringLiteral("carol@demo.lorimel.test");

// The window manager's part, as the layer above does it: one messaging window, made on
// the first request and dropped when it closes.
class WindowHost : public VQX3ConversationsWindowManaging {
public:
    // Every request is counted, also one for a window that is already there, so showings tells how
    // often the manager asked and not how many windows were made.
    void showConversationsWindowForMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) override {
        ++showings;
        if (!controller) {
            controller = VQX3QIBWindowController::create(
                manager, std::make_shared<TestSupport::DefaultContainerSession>(), environment);
            controller->setWindowWillCloseHandler([this] {
                // The controller runs this handler itself, so a reference is kept in dropped
                // before the host gives up its own. Without it the reset could destroy the
                // controller, and this handler with it, while its closing code is still running.
                dropped.push_back(controller);
                controller.reset();
            });
        }
        controller->showWindow();
    }
    std::shared_ptr<VQX3ConversationsWindowControlling> conversationsWindowController() const override {
        return controller;
    }
    void closeConversationsWindow() override {
        // The local copy keeps the controller alive through closeWindow, because the closing
        // handler resets the member during that call.
        if (auto current = controller) {
            current->closeWindow();
        }
    }
    bool isMediaCaptureActive() const override { return controller && controller->isMediaCaptureActive(); }
    void stopRecording() override {
        if (controller) {
            controller->stopRecording();
        }
    }
    bool isRecordingWindowVisible() const override { return controller && controller->isRecordingWindowVisible(); }
    void closeRecordingWindow() override {
        if (controller) {
            controller->closeRecordingWindow();
        }
    }
    std::shared_ptr<VQX3QIBWindowController> controller;
    // One environment serves each window this host makes, so an answer a test sets on it also
    // holds for a window opened later.
    const std::shared_ptr<PaneTestEnvironment> environment = std::make_shared<PaneTestEnvironment>();
    // Closed controllers stay alive here until the host goes. A later controller therefore cannot
    // get the address of an earlier one, and comparing the two pointers is meaningful.
    std::vector<std::shared_ptr<VQX3QIBWindowController>> dropped;
    int showings = 0;
};

// The message rows as a screen reader reads them, oldest at the top.
QStringList rows(const QListView* list) {
    QStringList texts;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        // The row's accessible text holds more than the message body, so callers compare its start
        // or its end and not the whole string.
        texts << list->model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
    }
    return texts;
}

class MessagingWindowTest : public testing::Test {
protected:
    // The order matters: the notification centre, the host and the refresh answer are in place
    // before the manager is created, since it is handed the host and the environment at creation
    // and may use them from then on.
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        server().setReplyDelay(0.05);
        host = std::make_shared<WindowHost>();
        // The lambda reads the fixture's field at each call, so a test can change refresh from 0
        // to 30 while the manager is already running.
        messagingEnvironment->refresh = [this] { return refresh; };
        // The provider is set on the class and not on one controller, so it covers each capture
        // sheet a test opens. Its fixed answer makes the sheet independent of the devices the
        // machine has.
        VQX3QIBRecordingViewController::setDeviceProvider([] {
            return VQX3QIBRecordingViewController::Devices{QStringLiteral("no-such-microphone"), {}};
        });
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>(),
                                                  host, {}, messagingEnvironment);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can use the
        // manager without checking its state again.
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }

    // Runs after a failed test too, so it must cope with a window or a question that was left
    // open.
    void TearDown() override {
        // The alert handler is shared by the whole process; a question left open here would be
        // found by the next test that searches the open alerts.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (host->controller) {
            // The handler captures the host, which is released next. Clearing it first keeps a
            // controller that lives a little longer from calling into a destroyed host.
            host->controller->setWindowWillCloseHandler({});
        }
        host.reset();
        // Events still queued for the released window are handled while the notification centre of
        // this test is in place.
        TestSupport::processEvents();
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    // The store belongs to the shared deployment and not to the fixture. SetUp and TearDown leave
    // its failure settings alone, so a test that sets one puts it back to 0 itself.
    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }

    // The other person creates the conversation and sends the seeded messages, so for alice they
    // are incoming and unread. The result is the manager's own object, fetched by identifier once
    // the news from the server has arrived.
    std::shared_ptr<VQX3MessagingConversation> serverConversationWith(const QString& other, int seeded = 0) {
        QString id;
        // EXPECT is used throughout because an ASSERT returns without a value, which does not
        // compile in a function that returns a conversation.
        EXPECT_EQ(server().createConversation(other, {alice}, {}, 0, &id), 0);
        if (seeded > 0) {
            server().seedMessages(id, other, seeded, QStringLiteral("Message"));
        }
        EXPECT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        auto conversation = manager->conversationWithId(id);
        // Waits for at most 15 messages: 3 seeded wait for 3, 150 wait for 15, and 0 passes at
        // once. A test that depends on the full unread count has to wait for that separately.
        EXPECT_TRUE(runUntil([&] { return int(conversation->messagesArray().size()) >= std::min(seeded, 15); }));
        return conversation;
    }

    // Valid only while a window is open, as it goes through the host's controller. The plain
    // pointer owns nothing, so the tests ask for it anew after a window was closed.
    VQX3TabbedViewController* tabs() const { return host->controller->conversationTabbedViewController().get(); }
    template <typename T>
    T* child(const QString& name) const {
        // Finds a control by its type and object name anywhere below the window. The result is
        // null when nothing matches, which is why callers assert it before use.
        return host->controller->window()->findChild<T*>(name);
    }

    // What the manager gets as its refresh setting. At 0 the server's mode stays unset; at 30 it
    // goes to 0 when a conversation is shown and to 30 when the window closes.
    int refresh = 0;
    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<WindowHost> host;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    // What the manager reads of the rest of the program, as the test answers it.
    const std::shared_ptr<MessagingTestEnvironment> messagingEnvironment = std::make_shared<MessagingTestEnvironment>();
};

TEST(ConversationTabLook, IsNewOnTheFirstUnreadContentThenForEveryTabButTheActiveOne) {
    using Tab = VQX3QIBTabbedConversationRowView;
    using Look = Tab::TitleLook;
    // titleLook returns the look and also updates two flags it takes by reference, so each case
    // lists the flags afterwards. For example, unread content not noted before, on an unselected
    // tab, gives New and turns both flags on; the same content once noted still gives New there
    // but leaves hasNew off.
    struct Case {
        bool unread;
        bool wasUpdated;
        bool selected;
        bool key;
        Look look;
        bool wasUpdatedAfter;
        bool hasNewAfter;
    } cases[] = {
        // The first look at unread content is new even for the selected tab of the active window.
        {true, false, true, true, Look::New, true, true},
        {true, false, false, false, Look::New, true, true},
        {false, false, true, true, Look::Opened, false, false},
        {false, true, false, false, Look::Opened, true, false},
        // Noted before: opened only for the selected tab of the active window.
        {true, true, true, true, Look::Opened, true, false},
        {true, true, true, false, Look::New, true, false},
        {true, true, false, true, Look::New, true, false},
    };
    for (const auto& c : cases) {
        bool wasUpdated = c.wasUpdated;
        // Starts as false in each case, so a true value afterwards can only come from this call.
        bool hasNew = false;
        EXPECT_EQ(Tab::titleLook(c.unread, wasUpdated, hasNew, c.selected, c.key), c.look)
            << c.unread << c.wasUpdated << c.selected << c.key;
        EXPECT_EQ(wasUpdated, c.wasUpdatedAfter);
        EXPECT_EQ(hasNew, c.hasNewAfter);
    }
    // The tooltip gives the exact number where the badge is cut short to 99+. A count of 99 still
    // fits on the badge, so it has no tooltip.
    EXPECT_EQ(Tab::unreadTooltip(150), QStringLiteral("150 unread messages"));
    EXPECT_EQ(Tab::unreadTooltip(99), QString());
    Tab created;
    // An empty title must still leave the tab with a name that can be read out, so displayName
    // falls back to a fixed text.
    created.updateConversationTitle(QString());
    EXPECT_EQ(created.displayName(), QStringLiteral("created conversation"));
    // Qt uses row -1 for an invalid index, and that must not become a selection.
    EXPECT_FALSE(VQX3QIBTabbedConversationDataProvider::shouldSelectRow(-1));
}

TEST_F(MessagingWindowTest, OpenConversationsAreTabsNewestFirstAndReopeningKeepsTheTabInPlace) {
    // The two conversations get different numbers of messages, so the row count of the message
    // list tells later which one the pane shows.
    auto withBob = serverConversationWith(bob, 3);
    auto withCarol = serverConversationWith(carol, 1);

    manager->openConversationWindowForConversation(withBob);
    ASSERT_TRUE(host->controller);
    QWidget* window = host->controller->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->objectName(), VQX3ConversationWindowIdentifier);
    EXPECT_EQ(tabs()->numberOfRows(), 1);
    EXPECT_EQ(host->controller->messagingConversation(), withBob);

    manager->openConversationWindowForConversation(withCarol);
    // The conversation opened last goes to the front, which moves Bob's tab from row 0 to row 1.
    EXPECT_EQ(manager->openedConversationArray(), (QList{withCarol, withBob}));
    EXPECT_EQ(tabs()->numberOfRows(), 2);
    EXPECT_EQ(tabs()->selectedRow(), 0);
    EXPECT_EQ(window->windowTitle(), withCarol->messagingConversationName());
    ASSERT_TRUE(tabs()->dataProvider());
    EXPECT_EQ(tabs()->dataProvider()->numberOfRows(), 2);
    // Bob's unread messages were seen by a tab: they are noted on the conversation.
    EXPECT_TRUE(withBob->wasUpdated());

    // Opening an open conversation again adds no tab and does not move it, but shows
    // the window and selects its tab.
    manager->openConversationWindowForConversation(withBob);
    EXPECT_EQ(manager->openedConversationArray(), (QList{withCarol, withBob}));
    EXPECT_EQ(tabs()->numberOfRows(), 2);
    EXPECT_EQ(tabs()->selectedRow(), 1);
    EXPECT_EQ(host->controller->messagingConversation(), withBob);
    // Three open requests gave three showings, the last one for a conversation that already had
    // its tab.
    EXPECT_EQ(host->showings, 3);
    EXPECT_EQ(host->controller->conversationViewController()->messagingConversation(), withBob);

    // The picture is meant for people to look at and is taken only on request; the test does not
    // depend on it.
    if (qEnvironmentVariableIsSet("LORIMEL_KEEP_SCREENSHOTS")) {
        window->grab().save(qEnvironmentVariable("LORIMEL_KEEP_SCREENSHOTS") + QStringLiteral("/messaging-tabs.png"));
    }
    // Choosing a tab shows its conversation.
    tabs()->selectRowAtIndex(0);
    EXPECT_EQ(host->controller->messagingConversation(), withCarol);
    auto* messages = child<QListView>(VQX3ConversationViewController::MessageListIdentifier);
    ASSERT_TRUE(messages);
    // One row is Carol's single message; Bob's three would show here if the pane had kept the
    // former conversation.
    EXPECT_EQ(messages->model()->rowCount(), 1);
    // A selection the list no longer has (it shrank) changes nothing: no conversation is
    // reported and the selected tab keeps its look.
    for (const int stale : {2, 7}) {
        // With two tabs the valid rows are 0 and 1, so 2 is the first index past the end and 7
        // lies well beyond it. The provider is called directly, since the list view would not
        // offer such a row.
        tabs()->dataProvider()->selectionDidChange(stale);
        EXPECT_EQ(host->controller->messagingConversation(), withCarol) << stale;
        EXPECT_TRUE(tabs()->dataProvider()->rowViewAtRow(0)->selected()) << stale;
        EXPECT_FALSE(tabs()->dataProvider()->rowViewAtRow(1)->selected()) << stale;
    }

    // By identifier: nothing for an unknown one.
    manager->openConversationWindowForConversationId(QStringLiteral("no-such-conversation"));
    // The count is still 3: an unknown identifier does not even ask for the window, while the
    // known one below raises it to 4.
    EXPECT_EQ(host->showings, 3);
    manager->openConversationWindowForConversationId(withBob->conversationId());
    EXPECT_EQ(host->showings, 4);
    EXPECT_EQ(tabs()->selectedRow(), 1);
}

// Bob's conversation is opened last and is therefore the shown one, so one rename hits a
// background tab and the other the window's own title.
TEST_F(MessagingWindowTest, TheWindowTitleFollowsARenameOfTheShownConversationAtOnce) {
    auto withBob = serverConversationWith(bob, 1);
    auto withCarol = serverConversationWith(carol, 1);
    manager->openConversationWindowForConversation(withCarol);
    manager->openConversationWindowForConversation(withBob);
    ASSERT_TRUE(host->controller);
    QWidget* window = host->controller->window();
    ASSERT_EQ(window->windowTitle(), withBob->messagingConversationName());

    // Carol renames the conversation that is not shown: the title stays.
    ASSERT_EQ(server().changeSubject(withCarol->conversationId(), carol, QStringLiteral("Boat trip")), 0);
    // The check that the title stayed means something only after the new name has reached the
    // manager's conversation, so that is awaited first.
    ASSERT_TRUE(runUntil([&] { return withCarol->messagingConversationName() == QStringLiteral("Boat trip"); }));
    EXPECT_EQ(window->windowTitle(), withBob->messagingConversationName());

    // Bob renames the shown one: the title has the new name as soon as the name changes.
    QStringList titlesSeen;
    // The observer reads the title while the name change is being announced. A title brought up to
    // date in a later pass of the event loop would be recorded here with the old name.
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3MessagingConversation::NameDidChangeNotification,
        [&](const Notification&) { titlesSeen << window->windowTitle(); });
    ASSERT_EQ(server().changeSubject(withBob->conversationId(), bob, QStringLiteral("Harbour plans")), 0);
    ASSERT_TRUE(runUntil([&] { return withBob->messagingConversationName() == QStringLiteral("Harbour plans"); }));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Harbour plans"));
    // Comparing the whole list also proves that the name change was announced once; a second
    // announcement would add a second entry.
    EXPECT_EQ(titlesSeen, QStringList{QStringLiteral("Harbour plans")}) << "one change, seen by the title at once";
}

TEST_F(MessagingWindowTest, ATabShowsItsUnreadCountOnceOnItsBadgeAndTheNewLookUntilTheWindowNotedIt) {
    // The counts sit on both sides of the badge's limit: 150 is cut to 99+, 99 is shown in full,
    // and the conversation without messages hides its badge.
    auto many = serverConversationWith(bob, 150);
    auto ninetyNine = serverConversationWith(carol, 99);
    auto none = serverConversationWith(QStringLiteral("dave@demo.lorimel.test"));
    // The helper waited for no more than 15 messages, so the full counts are awaited before a tab
    // takes its first look at them.
    ASSERT_TRUE(runUntil([&] { return many->unreadMessageCount() == 150 && ninetyNine->unreadMessageCount() == 99; }));
    // The order of opening makes the conversation with 150 messages the shown one and leaves the
    // one with 99 in a background tab, where it keeps the new look.
    manager->openConversationWindowForConversation(none);
    manager->openConversationWindowForConversation(ninetyNine);
    manager->openConversationWindowForConversation(many);
    auto* provider = tabs()->dataProvider();
    // Rows follow the order of the manager's open conversations, so the position in that list is
    // also the tab's row. A conversation that is not open would give -1.
    const auto tabOf = [&](const std::shared_ptr<VQX3MessagingConversation>& conversation) {
        return provider->rowViewAtRow(int(manager->openedConversationArray().indexOf(conversation)));
    };
    const struct {
        std::shared_ptr<VQX3MessagingConversation> conversation;
        QString badge;
        bool hidden;
        QString tooltip;
    } cases[] = {
        {many, QStringLiteral("99+"), false, QStringLiteral("150 unread messages")},
        {ninetyNine, QStringLiteral("99"), false, QString()},
        {none, QStringLiteral("0"), true, QString()},
    };
    for (const auto& c : cases) {
        const auto* tab = tabOf(c.conversation);
        ASSERT_TRUE(tab);
        EXPECT_EQ(tab->messagesCountNumber(), c.badge);
        // The empty conversation still has the text 0 on its badge, so whether the badge can be
        // seen has to be checked apart from its text.
        EXPECT_EQ(tab->messageBadgeHidden(), c.hidden);
        EXPECT_EQ(tab->badgeToolTip(), c.tooltip);
        // The name is the conversation's alone; the count shows on the badge only.
        const QModelIndex index = provider->index(int(manager->openedConversationArray().indexOf(c.conversation)));
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), c.conversation->messagingConversationName());
    }
    // A conversation first seen with unread content has the new look and its badge picture.
    const auto* newTab = tabOf(ninetyNine);
    // This tab is unread and not selected, so it has the new look whether or not the window is
    // active.
    EXPECT_EQ(newTab->conversationTitleAtribbutes(), VQX3QIBTabbedConversationRowView::newAttributes());
    EXPECT_EQ(newTab->conversationTitleAtribbutes().badgeImageName, QStringLiteral("qib-badge-r"));
    EXPECT_EQ(tabOf(none)->conversationTitleAtribbutes().colorKey, QStringLiteral("VQX3BlueGray"));
    EXPECT_EQ(tabOf(none)->conversationTitleAtribbutes().badgeImageName, QStringLiteral("qib-badge-g"));
    // The window noted the news of the conversation it shows: the flag is cleared once
    // the latest entry time was updated.
    EXPECT_TRUE(many->wasUpdated());
    // Two flags are kept apart: wasUpdated remembers that the unread content was noted, while this
    // one marks news the window has yet to take in.
    EXPECT_FALSE(many->hasNewUnreadedMessage());
    // Only the badge has a tooltip.
    QListView* table = host->controller->tabList();
    // The table gets a definite size so that the row has a real rectangle to be divided into
    // parts.
    table->resize(220, 200);
    const QRect row = table->visualRect(provider->index(int(manager->openedConversationArray().indexOf(many))));
    // The badge is measured for its longest text, 99+, the case that leaves the name the least
    // room; the parts must not overlap even then.
    const auto parts = VQX3QIBTabbedConversationRowDelegate::partsForRow(
        row, VQX3QIBTabbedConversationRowDelegate::badgeWidth(table->fontMetrics(), QStringLiteral("99+")), false);
    EXPECT_TRUE(row.contains(parts.badge));
    EXPECT_FALSE(parts.name.intersects(parts.badge));
    EXPECT_FALSE(parts.avatar.intersects(parts.name));
}

TEST_F(MessagingWindowTest, AConversationMovedToTheCloudServiceGetsItsTypeBadgeOnItsTab) {
    auto conversation = serverConversationWith(bob, 1);
    manager->openConversationWindowForConversation(conversation);
    auto* provider = tabs()->dataProvider();
    // The image must be missing at first, or the wait below would succeed without any change from
    // the server.
    ASSERT_TRUE(conversation->conversationTypeImage().isNull());
    // The spy is attached after the tab was opened and before the type changes, so it misses no
    // redraw and does not count those of the opening.
    QSignalSpy redrawn(provider, &QAbstractItemModel::dataChanged);
    ASSERT_EQ(server().changeConversationType(conversation->conversationId(), 1), 0);
    ASSERT_TRUE(runUntil([&] { return !conversation->conversationTypeImage().isNull(); }));
    EXPECT_EQ(conversation->conversationTypeImageName(), QStringLiteral("nexboard_messaging_pruk_badge"));
    // A changed conversation is not enough: the list repaints a row when its model reports it, so
    // the signal is awaited on its own.
    ASSERT_TRUE(runUntil([&] { return redrawn.count() > 0; }));
    // The type changes on the same conversation object; the tab is not given another one.
    EXPECT_EQ(provider->rowViewAtRow(0)->conversation(), conversation);
    // And back: the badge goes.
    ASSERT_EQ(server().changeConversationType(conversation->conversationId(), 0), 0);
    ASSERT_TRUE(runUntil([&] { return conversation->conversationTypeImage().isNull(); }));
}

TEST_F(MessagingWindowTest, TheSeparatorResizesTheTabColumnWhileTheConversationKeepsItsWidth) {
    manager->openConversationWindowForConversation(serverConversationWith(bob));
    auto controller = host->controller;
    QWidget* window = controller->window();
    window->resize(800, 500);
    TestSupport::processEvents();
    auto* view = controller->conversationsView();
    // This width is the reference for the drag. If it stays the same while the tab column becomes
    // 250 wide, the difference has to come from the window and not from the conversation.
    const int conversationWidth = view->conversationContainerView()->width();
    // The window is never narrower than the tab column and 360 points.
    EXPECT_EQ(window->minimumWidth(), view->tabbedContainerView()->width() + 360);

    // The position is reported the way the separator does during a drag. The controller then
    // counts as resizing until mouseDidUp ends it.
    controller->didResize(250);
    TestSupport::processEvents();
    EXPECT_TRUE(controller->resizeConversation());
    EXPECT_EQ(view->tabbedContainerView()->width(), 250);
    EXPECT_EQ(view->conversationContainerView()->width(), conversationWidth);
    controller->mouseDidUp();
    EXPECT_FALSE(controller->resizeConversation());
    TestSupport::processEvents();
    // The smallest width follows the new column once the drag has ended: 250 + 360 = 610.
    EXPECT_EQ(window->minimumWidth(), 250 + 360);

    // Outside 180 … 270 the separator reports nothing.
    EXPECT_FALSE(VQX3ResizingView::reportsPosition(179));
    EXPECT_FALSE(VQX3ResizingView::reportsPosition(271));
    // The lower limit belongs to the range: 180 is reported and 179 is not.
    EXPECT_TRUE(VQX3ResizingView::reportsPosition(180));

    // The capture sheet leaves the title strip free.
    controller->showCaptureMenuForType(VQX3CaptureType::Photo);
    // The sheet's top is the top of the window's frame plus the height of the title strip, and its
    // bottom is that of the frame.
    EXPECT_EQ(controller->recordingMenuWindow()->geometry().top(),
              window->frameGeometry().top() + VQX3QIBWindowController::TitleStripHeight);
    EXPECT_EQ(controller->recordingMenuWindow()->geometry().bottom(), window->frameGeometry().bottom());
    controller->closeRecordingWindow();
}

TEST_F(MessagingWindowTest, TheConversationPaneSendsWhatIsTypedAndShowsTheReplyAtTheBottom) {
    // The automatic reply is switched on before anything is sent, so that Bob answers the message
    // typed below.
    server().setAutoReply(bob, true);
    auto conversation = serverConversationWith(bob, 2);
    manager->openConversationWindowForConversation(conversation);
    auto* input = child<VQX3InputChatTextView>(VQX3ConversationViewController::InputIdentifier);
    auto* send = child<QAbstractButton>(VQX3ConversationViewController::SendButtonIdentifier);
    auto* messages = child<QListView>(VQX3ConversationViewController::MessageListIdentifier);
    ASSERT_TRUE(input && send && messages);
    for (QWidget* control : {static_cast<QWidget*>(input), static_cast<QWidget*>(send), static_cast<QWidget*>(messages),
                             static_cast<QWidget*>(host->controller->tabList())}) {
        // These controls have to be usable with a screen reader, so each of them needs a name; the
        // object name in the output tells which one lacks it.
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
    }
    EXPECT_EQ(messages->model()->rowCount(), 2);
    // With nothing typed there is nothing to send.
    EXPECT_FALSE(send->isEnabled());

    QTest::keyClicks(input, QStringLiteral("Hello Bob"));
    // The typed text reaches the message to be sent with a delay, so the button is checked after
    // that and not right after the key presses.
    ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == QStringLiteral("Hello Bob"); }));
    EXPECT_TRUE(send->isEnabled());
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(input->toPlainText().isEmpty());
    // Two seeded messages, the sent one and Bob's reply make four rows.
    ASSERT_TRUE(runUntil([&] { return messages->model()->rowCount() >= 4; }));
    const QStringList shown = rows(messages);
    // Rows count from 0 with the oldest first: 0 and 1 are seeded, 2 is the sent message and 3 the
    // reply, which must not be marked as the user's own.
    EXPECT_TRUE(shown.at(2).endsWith(QStringLiteral("Hello Bob"))) << shown.join('|').toStdString();
    EXPECT_FALSE(shown.at(3).startsWith(QStringLiteral("Me:"))) << shown.join('|').toStdString();

    QWidget* window = host->controller->window();
    window->resize(760, 480);
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/messaging-window.png");
    // Unlike the optional copy below, this picture has to be written for the test to pass, which
    // shows that the window can be painted.
    EXPECT_TRUE(window->grab().save(path));
    if (qEnvironmentVariableIsSet("LORIMEL_KEEP_SCREENSHOTS")) {
        QFile::copy(path, qEnvironmentVariable("LORIMEL_KEEP_SCREENSHOTS") + QStringLiteral("/messaging-window.png"));
    }
}

// The test leaves windowIsKey unset, so the manager falls back on the program's own answer and the
// real window has to be active.
TEST_F(MessagingWindowTest, NewMessagesAreHeldBackOnlyForTheConversationOpenInTheFocusedWindow) {
    auto withBob = serverConversationWith(bob);
    auto withCarol = serverConversationWith(carol);
    EXPECT_FALSE(manager->isConversationWindowOpen());
    manager->openConversationWindowForConversation(withBob);
    QWidget* window = host->controller->window();
    QApplication::setActiveWindow(window);
    // Activation may take effect only after further events, so it is awaited before the manager is
    // asked.
    ASSERT_TRUE(runUntil([&] { return window->isActiveWindow(); }));
    EXPECT_TRUE(manager->isConversationWindowOpen());
    // Both conditions have to hold: the window is active and the conversation is the one it shows.
    // Carol's fails the second, so her messages are still announced.
    EXPECT_FALSE(manager->shouldShowNotification(withBob));
    EXPECT_TRUE(manager->shouldShowNotification(withCarol));

    // A hidden window holds nothing back.
    window->hide();
    EXPECT_FALSE(manager->isConversationWindowOpen());
    EXPECT_TRUE(manager->shouldShowNotification(withBob));
}

TEST_F(MessagingWindowTest, LeavingTabsAndClosingTheWindowCleanUp) {
    auto withBob = serverConversationWith(bob);
    auto withCarol = serverConversationWith(carol);
    manager->openConversationWindowForConversation(withBob);
    manager->openConversationWindowForConversation(withCarol);
    // The test's own reference outlives the host's, so the window can be examined after the host
    // dropped it and compared with the next one.
    auto controller = host->controller;

    // Leaving another conversation keeps the window and the shown one.
    manager->closeConversation(withBob);
    EXPECT_EQ(tabs()->numberOfRows(), 1);
    EXPECT_EQ(controller->messagingConversation(), withCarol);
    EXPECT_TRUE(controller->window()->isVisible());
    // A conversation that is not open only loses its callback address.
    withBob->setMessageSentCallbackURL(QUrl(QStringLiteral("https://example.test/done")));
    manager->closeConversation(withBob);
    EXPECT_FALSE(withBob->messageSentCallbackURL().isValid());

    // Leaving the last one closes the window, and the window manager drops it.
    manager->closeConversation(withCarol);
    EXPECT_FALSE(controller->window()->isVisible());
    // The host empties this field in its closing handler, so a null here proves that the handler
    // ran during closeConversation.
    EXPECT_FALSE(host->controller);
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());

    // Closing the window drops the drafts it showed and clears what waited in them.
    // (A conversation the server would not start stays a draft; asking for it again
    // opens that draft.)
    SimulatedDeployment::shared().store<SimulatedMessagingServer>().setFailure(SimulatedMessagingOperation::Create,
                                                                               KXErrorFailed);
    // From here the server refuses to create conversations, which is how the test gets a draft
    // that stays one.
    const QString dave = QStringLiteral("dave@demo.lorimel.test");
    // The draft is returned even though the server refuses; the refusal comes afterwards, so the
    // test waits for the participants and handles the remaining events before going on.
    auto draft = manager->startMessaging(0, {dave});
    ASSERT_TRUE(draft);
    ASSERT_TRUE(runUntil([&] { return draft->remoteParticipantAddresses() == QStringList{dave}; }));
    TestSupport::processEvents();
    // The failure is lifted before the second request. Getting the same draft back then shows that
    // it was reused, not that another attempt failed.
    SimulatedDeployment::shared().store<SimulatedMessagingServer>().setFailure(SimulatedMessagingOperation::Create, 0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    ASSERT_TRUE(draft->isDraft());
    // The refused start opened no window; the second request is what brings the draft on screen.
    EXPECT_FALSE(host->controller);
    EXPECT_EQ(manager->startMessaging(0, {dave}), draft);
    ASSERT_TRUE(host->controller);
    EXPECT_EQ(tabs()->numberOfRows(), 1);
    manager->openConversationWindowForConversation(withBob);
    // Bob's conversation gets one of each thing that can wait in it: a text, an attachment and a
    // callback address. Closing has to clear the three of them.
    withBob->setEntryMessage(QStringLiteral("Typed earlier"));
    withBob->setAttachmentPath(QStringLiteral("/tmp/waiting.png"));
    withBob->setMessageSentCallbackURL(QUrl(QStringLiteral("https://example.test/done")));
    ASSERT_TRUE(host->controller);
    EXPECT_EQ(tabs()->numberOfRows(), 2);
    // The window is closed directly and not through the manager, so the cleaning up must follow
    // from the closing itself.
    host->controller->window()->close();
    EXPECT_FALSE(host->controller);
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
    // The draft is unknown to the manager from now on, while Bob's conversation, which the server
    // knows, stays and is merely emptied. The test's own reference keeps the draft alive so that
    // its identifier can still be read.
    EXPECT_FALSE(manager->conversationWithId(draft->conversationId()));
    EXPECT_EQ(manager->conversationWithId(withBob->conversationId()), withBob);
    EXPECT_TRUE(withBob->entryMessage().isEmpty());
    EXPECT_TRUE(withBob->attachmentPath().isEmpty());
    EXPECT_FALSE(withBob->messageSentCallbackURL().isValid());

    // The next opening makes a new window with only that conversation.
    manager->openConversationWindowForConversation(withCarol);
    ASSERT_TRUE(host->controller);
    EXPECT_NE(host->controller, controller);
    EXPECT_EQ(tabs()->numberOfRows(), 1);
}

TEST_F(MessagingWindowTest, OpenConversationsShareTheParticipantContactsUntilOneLeavesTheWindow) {
    auto withBob = serverConversationWith(bob);
    auto withCarol = serverConversationWith(carol);
    // A conversation has no cache until it is opened in the window.
    EXPECT_FALSE(withBob->participantAddressToContactCache());
    manager->openConversationWindowForConversation(withBob);
    manager->openConversationWindowForConversation(withCarol);
    const auto cache = manager->userContactsCache();
    ASSERT_TRUE(cache);
    EXPECT_EQ(withBob->participantAddressToContactCache(), cache);
    EXPECT_EQ(withCarol->participantAddressToContactCache(), cache);

    KXContactData data;
    data.contactId = QStringLiteral("local-bob");
    data.firstName = QStringLiteral("Bob");
    const auto bobContact = VQX3Contact::create(KXContact::create(data), false);
    const auto remember = [&] {
        // The contact is stored under capital letters and looked up in small ones, so the two
        // match only if the cache ignores letter case.
        cache->setContact(bobContact, QStringLiteral("BOB@demo.lorimel.test"));
        EXPECT_EQ(cache->contactForAddress(bob), bobContact) << "addresses are the same in any letter case";
    };
    // Puts one entry in, so that a count of 0 after a step proves that this step emptied the
    // cache. The call is repeated before each step that should empty it.
    remember();
    // The pane showing another conversation has its contacts looked up anew.
    manager->openConversationWindowForConversation(withBob);
    // The conversation was open already and no tab was added; the change of the shown conversation
    // from Carol's to Bob's is what empties the cache.
    EXPECT_EQ(cache->count(), 0);
    remember();
    // Reopening the shown conversation or closing one that is not open keeps what is known.
    manager->openConversationWindowForConversation(withBob);
    auto notOpen = serverConversationWith(QStringLiteral("dave@demo.lorimel.test"));
    manager->closeConversation(notOpen);
    // The entry is still there after two calls that change nothing in the window.
    EXPECT_EQ(cache->count(), 1);

    // A conversation leaving the window empties it: by its tab closing...
    manager->closeConversation(withBob);
    EXPECT_EQ(cache->count(), 0);
    // ...or by the server taking it away.
    remember();
    // Alice leaves on the server and not through the manager, so the tab goes when the news
    // arrives and the result has to be awaited.
    ASSERT_EQ(server().leaveConversation(withCarol->conversationId(), alice), 0);
    ASSERT_TRUE(runUntil([&] { return manager->openedConversationArray().isEmpty(); }));
    EXPECT_EQ(cache->count(), 0);

    // The closed window let its cache go; the next window's conversations share a new one.
    EXPECT_FALSE(host->controller);
    manager->openConversationWindowForConversation(withBob);
    const auto next = manager->userContactsCache();
    // The old cache is still held by the test, so the new one cannot have the same address by
    // chance.
    EXPECT_NE(next, cache);
    EXPECT_EQ(withBob->participantAddressToContactCache(), next);
    next->setContact(bobContact, bob);
    // The cache object stays in use by the open conversations and loses its contents.
    manager->clearUserContactsCache();
    EXPECT_FALSE(next->contactForAddress(bob));
}

TEST_F(MessagingWindowTest, TheRefreshModeIsImmediateWhileTheWindowShowsAConversation) {
    auto withBob = serverConversationWith(bob);
    // No refresh configured: the mode is never touched.
    manager->openConversationWindowForConversation(withBob);
    host->controller->window()->close();
    // Handling the waiting events gives a mode change that was sent by mistake the chance to show
    // up before the check.
    TestSupport::processEvents();
    // The server keeps an optional value: none means that no mode was ever set, which differs from
    // the mode 0 expected further down.
    EXPECT_FALSE(server().refreshMode(alice).has_value());

    refresh = 30;
    manager->openConversationWindowForConversation(withBob);
    // Mode 0 is set while a conversation is shown, and closing the window gives the configured 30
    // back.
    ASSERT_TRUE(runUntil([&] { return server().refreshMode(alice) == 0u; }));
    host->controller->window()->close();
    ASSERT_TRUE(runUntil([&] { return server().refreshMode(alice) == 30u; }));

    // A refused change is only logged; the window works on.
    TestSupport::LogCapture log;
    // The log is being captured before the failure is set, so the message about the refused change
    // cannot be missed.
    server().setFailure(SimulatedMessagingOperation::SetRefreshMode, 500);
    manager->openConversationWindowForConversation(withBob);
    // The text must match the logged spelling letter for letter.
    ASSERT_TRUE(runUntil([&] { return log.contains(QStringLiteral("Change poling interval error")); }));
    // The change to 0 was refused, so the server still has the 30 set when the window was closed.
    EXPECT_EQ(server().refreshMode(alice), 30u);
    EXPECT_TRUE(host->controller->window()->isVisible());
    server().setFailure(SimulatedMessagingOperation::SetRefreshMode, 0);
}

TEST_F(MessagingWindowTest, AFinishedRecordingOffersNoTouchStripAndSaysSoOnce) {
    TestSupport::LogCapture log;
    manager->openConversationWindowForConversation(serverConversationWith(bob));
    auto controller = host->controller;
    controller->showCaptureMenuForType(VQX3CaptureType::Audio);
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/strip.m4a");
    // The recorder's report below refers to a file, so a real one is written; its content is not
    // audio.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    KXAudioRecorder recorder;
    // The report that a recording has finished is made by hand. Nothing is recorded, which lets
    // the test run without a microphone.
    controller->recordingViewController()->recorderDidFinishRecordingToFileAtURL(recorder, QUrl::fromLocalFile(path));
    // The rest is about a finished recording, so the test stops here if the file was not accepted
    // as one.
    ASSERT_EQ(controller->recordingViewController()->recordingState(), VQX3RecordingState::Captured);
    // The strip is asked for at three activations, but the log is expected to mention it a single
    // time.
    for (int activation = 0; activation < 3; ++activation) {
        controller->windowDidBecomeKey();
        EXPECT_EQ(controller->touchBar(), nullptr);
    }
    EXPECT_EQ(controller->mediaPlaybackTouchBarController(), nullptr);
    const QStringList told = log.textsAt(KXULogLevel::Info)
                                 .filter(QStringLiteral("No touch bar is not available. { Called from: touchBar }"));
    EXPECT_EQ(told.size(), 1) << told.join(QLatin1Char('\n')).toStdString();
    controller->closeRecordingWindow();
}

// Three cases are tried in turn: a sheet without a capture, a capture with the question cancelled,
// and a capture given up.
TEST_F(MessagingWindowTest, OpeningAnotherConversationProtectsCapturedMedia) {
    auto withBob = serverConversationWith(bob);
    auto withCarol = serverConversationWith(carol);
    manager->openConversationWindowForConversation(withBob);
    auto controller = host->controller;

    // A shown sheet without a capture is simply closed.
    controller->showCaptureMenuForType(VQX3CaptureType::Audio);
    ASSERT_TRUE(controller->recordingMenuWindow());
    EXPECT_EQ(controller->recordingMenuWindow()->objectName(), VQX3RecordingMenuWindowIdentifier);
    EXPECT_TRUE(manager->windowManager()->isRecordingWindowVisible());
    // No question is expected here, since an open sheet without a recording has nothing to lose:
    // the sheet closes and Carol's conversation opens in the same call.
    manager->openConversationWindowForConversation(withCarol);
    EXPECT_FALSE(controller->isRecordingWindowVisible());
    EXPECT_EQ(controller->messagingConversation(), withCarol);

    // With a recorded file waiting the user is asked first.
    controller->showCaptureMenuForType(VQX3CaptureType::Audio);
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/recording.m4a");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    KXAudioRecorder recorder;
    controller->recordingViewController()->recorderDidFinishRecordingToFileAtURL(recorder, QUrl::fromLocalFile(path));
    // Without an active capture no question would come, so this is required before the next
    // request.
    ASSERT_TRUE(manager->windowManager()->isMediaCaptureActive());
    // The question goes over the main window.
    QWidget mainWindow;
    // The object name is what identifies this plain widget as the main window.
    mainWindow.setObjectName(VQX3MainWindowIdentifier);
    mainWindow.resize(400, 300);
    mainWindow.show();
    auto& alerts = VQX3AlertHandler::sharedInstance();
    const QString question = QStringLiteral("You have captured media which will be lost. Continue anyway?");
    // Searches the open alerts by their exact message and gives null when there is none, so an
    // unrelated alert cannot be answered by mistake.
    auto findQuestion = [&]() -> VQX3AlertHandler::AlertPtr {
        for (const auto& alert : alerts.openAlerts()) {
            if (alert->message() == question) {
                return alert;
            }
        }
        return nullptr;
    };
    // The request is held until the question is answered: the call returns with the alert open and
    // the conversation not yet changed.
    manager->openConversationWindowForConversation(withBob);
    auto alert = findQuestion();
    ASSERT_TRUE(alert);
    // Cancel leaves everything as it was.
    alert->pressButton(0);
    EXPECT_EQ(controller->messagingConversation(), withCarol);
    EXPECT_TRUE(controller->isRecordingWindowVisible());
    EXPECT_TRUE(controller->isMediaCaptureActive());

    manager->openConversationWindowForConversation(withBob);
    // The first alert was answered, so the one raised by the second request has to be looked up
    // anew.
    alert = findQuestion();
    ASSERT_TRUE(alert);
    alert->pressButton(1); // Continue
    EXPECT_FALSE(controller->isRecordingWindowVisible());
    // Continuing completes the request that was held back, without a further call from the test.
    EXPECT_EQ(controller->messagingConversation(), withBob);
}

TEST_F(MessagingWindowTest, ASearchResultTakesTheTabOfItsConversationAndGivesItBack) {
    // The seeded texts contain the word searched for, while Carol's conversation has no messages,
    // so the first result can be expected to be Bob's.
    auto withBob = serverConversationWith(bob, 2);
    auto withCarol = serverConversationWith(carol);
    manager->openConversationWindowForConversation(withBob);
    manager->openConversationWindowForConversation(withCarol);
    server().setFailure(SimulatedMessagingOperation::Search, 0);
    manager->searchPhrase(QStringLiteral("Message"));
    // The search runs in the background, and the list of results is read after the manager reports
    // that it is done.
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    ASSERT_FALSE(manager->searchedConversations().isEmpty());
    auto found = manager->searchedConversations().first();
    // The identifiers are compared because the result and the open conversation may be different
    // objects for the same conversation.
    ASSERT_EQ(found->conversationId(), withBob->conversationId());

    // The search result replaces the open conversation's tab, at the front.
    manager->openConversationWindowForConversation(found);
    // The list was Carol, Bob. The result takes Bob's tab away and goes to the front, so there are
    // still two tabs and not three.
    EXPECT_EQ(manager->openedConversationArray(), (QList{found, withCarol}));
    EXPECT_EQ(tabs()->numberOfRows(), 2);

    // Given back in its place.
    manager->replaceSearchConversation(found);
    // Bob's conversation returns to the place its search result had, row 0, and not to row 1 where
    // it was before the search.
    EXPECT_EQ(manager->openedConversationArray(), (QList{withBob, withCarol}));
    EXPECT_EQ(host->controller->messagingConversation(), withBob);
}

TEST_F(MessagingWindowTest, ClosingTheWindowWhileMediaIsCapturedAsksFirst) {
    auto withBob = serverConversationWith(bob);
    manager->openConversationWindowForConversation(withBob);
    auto controller = host->controller;
    QWidget mainWindow;
    mainWindow.setObjectName(VQX3MainWindowIdentifier);
    mainWindow.resize(400, 300);
    mainWindow.show();
    controller->showCaptureMenuForType(VQX3CaptureType::Audio);
    const QString path = TestSupport::homeDirectory() + QStringLiteral("/closing.m4a");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("audio");
    file.close();
    KXAudioRecorder recorder;
    controller->recordingViewController()->recorderDidFinishRecordingToFileAtURL(recorder, QUrl::fromLocalFile(path));
    // The capture is what makes closing ask; without it close() would end the window at once.
    ASSERT_TRUE(controller->isMediaCaptureActive());

    const QString title =
        QStringLiteral("Closing the window will cause captured media to be lost. Do you want to continue?");
    // This question carries its text in the title, whereas the one about opening another
    // conversation has it in the message, so the two searches differ.
    auto question = [&]() -> VQX3AlertHandler::AlertPtr {
        for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
            if (alert->title() == title) {
                return alert;
            }
        }
        return nullptr;
    };
    controller->window()->close();
    // The close request is turned down while the question is open, so the window is still visible
    // when close() returns.
    EXPECT_TRUE(controller->window()->isVisible());
    ASSERT_TRUE(question());
    // The buttons are in the opposite order to the question about opening another conversation:
    // here 1 cancels and 0 continues.
    question()->pressButton(1); // Cancel
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_TRUE(controller->isMediaCaptureActive());
    // The host still has the same controller, so its closing handler was not run by the refused
    // attempt.
    EXPECT_EQ(host->controller, controller);

    // Cancelling settles nothing for later: the second attempt asks again.
    controller->window()->close();
    ASSERT_TRUE(question());
    question()->pressButton(0); // Continue
    // The answer itself closes the window, with no further close() call. The test's own reference
    // allows the check although the host has let go of the controller.
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_FALSE(controller->isRecordingWindowVisible());
    EXPECT_FALSE(host->controller);
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
}

} // namespace MessagingWindowTesting
