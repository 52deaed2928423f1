/*
 * Tests the conversation pane, its message list, composer, menus and attachments, and the
 * conversation-history list, with real widgets over a simulated messaging server. Rules that need
 * no window, such as row heights, counter colours or event texts, are checked as tables of cases
 * on static functions. The fixture's tests create a conversation on the server, open it in the
 * window and act through mouse, keyboard or the pane's own methods. Replies arrive through the
 * event loop, so results are awaited with runUntil. Row numbers given to the provider count from
 * the newest message, while model indexes count from the oldest.
 */
#include "MessagingTestEnvironment.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3AddedParticipantsMenuController.h"
#include "Sources/Toolkit/VQX3TextFields.h"
#include "Sources/Messaging/VQX3ChatInputContainer.h"
#include "Sources/Messaging/VQX3ConversationListViewController.h"
#include "Sources/Messaging/VQX3AttachmentErrorIndicatorView.h"
#include "Sources/Messaging/VQX3ConversationViewController.h"
#include <QStringListModel>
#include "Sources/Toolkit/VQX3ProgressIndicator.h"
#include "Sources/Messaging/VQX3ConversationView.h"
#include "Sources/Messaging/VQX3EmojiPopovers.h"
#include "Sources/Messaging/VQX3InputChatTextView.h"
#include "Sources/Messaging/VQX3MessageAttachmentController.h"
#include "Sources/Messaging/VQX3MessageListView.h"
#include "Sources/Messaging/VQX3MessagingFileStore.h"
#include "Sources/Messaging/VQX3MessagingParticipant.h"
#include "Sources/Messaging/VQX3ParticipantSelectionMenuViewController.h"
#include "Sources/Messaging/VQX3QIBMessageRowDelegate.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Messaging/VQX3QIBSendMessageErrorMenuController.h"
#include "Sources/Messaging/VQX3SystemRowTexts.h"
#include "Sources/Messaging/VQX3QIBTabbedConversationRows.h"
#include "Sources/Messaging/VQX3QIBWindowController.h"
#include "Sources/Messaging/VQX3MessagingMenuController.h"
#include "Sources/Messaging/VQX3TabbedViewController.h"
#include "MenuTesting.h"

#include "Sources/Core/VQX3Timer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSAttributedStringExtension.h"
#include "Sources/Toolkit/VQX3TextViews.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Desktop/SpellChecker.h"
#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

#include <QAccessible>
#include <QDir>
#include <QTemporaryDir>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDBusConnection>
#include <QFile>
#include <QFileInfo>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QFileDialog>
#include <QTest>
#include <QToolButton>

// Its own namespace: the suite's files are compiled together.
namespace ConversationViewTesting {
using TestSupport::runUntil;
using Pane = VQX3ConversationViewController;
using Provider = VQX3QIBMessagesDataProvider;
using Kind = VQX3MessageRowKind;

namespace {
// The service in the fixture runs for alice, so her messages are the outgoing ones. The others act
// on the server side and their messages arrive as incoming.
const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString ivan = QStringLiteral("ivan@view.lorimel.test");
const QString jane = QStringLiteral("jane@view.lorimel.test");
const QString kurt = QStringLiteral("kurt@view.lorimel.test");

// Gives the manager a place to open its window and lets the tests reach that window through the
// controller member. The questions about media capture and recording are answered with no, and
// closing does nothing, so a test that wants the window gone closes it and resets the controller
// itself.
class ViewWindowHost : public VQX3ConversationsWindowManaging {
public:
    void showConversationsWindowForMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) override {
        // The window is built on the first request and reused afterwards, which is how a second
        // conversation becomes a second tab of the same window. Resetting the controller makes the
        // next request build a new one, as the theme test does.
        if (!controller) {
            controller = VQX3QIBWindowController::create(
                manager, std::make_shared<TestSupport::DefaultContainerSession>(), environment);
            // A fixed size gives the list a known height. The paging tests count on a page of
            // messages being taller than that.
            controller->window()->resize(760, 520);
        }
        controller->showWindow();
    }
    std::shared_ptr<VQX3ConversationsWindowControlling> conversationsWindowController() const override {
        return controller;
    }
    void closeConversationsWindow() override {}
    bool isMediaCaptureActive() const override { return false; }
    void stopRecording() override {}
    bool isRecordingWindowVisible() const override { return false; }
    void closeRecordingWindow() override {}
    std::shared_ptr<VQX3QIBWindowController> controller;
    // Shared with the history lists that some tests create beside the window, so a call
    // availability set here applies to those lists as well.
    const std::shared_ptr<PaneTestEnvironment> environment = std::make_shared<PaneTestEnvironment>();
};

// Writes at most 64 bytes and then sets the file's length, so a file of several megabytes is made
// without holding it in memory. Asking for 10 bytes writes 10. A file of the same name is
// overwritten.
QString writeFile(const QString& name, qint64 size) {
    const QString path = TestSupport::homeDirectory() + QLatin1Char('/') + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(int(std::min<qint64>(size, 64)), 'x'));
    file.resize(size);
    return path;
}

// Builds the data of a file drag as local file URLs. The tests pass the raw pointer on, so the
// returned owner has to stay alive from dragEnter to drop.
std::shared_ptr<QMimeData> filesDrag(const QStringList& paths) {
    auto data = std::make_shared<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    data->setUrls(urls);
    return data;
}

// Looks at the message and the title, because the tests search by whichever of the two carries the
// text. It returns null if no open alert matches, so callers assert the result before they press a
// button.
std::shared_ptr<VQX3Alert> openAlertWithMessage(const QString& message) {
    for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
        if (alert->message() == message || alert->title() == message) {
            return alert;
        }
    }
    return nullptr;
}
} // namespace

// Sets up a loaded manager for alice with a host that can open its window. The server is shared
// beyond a single test, so whatever a test changes in its limits is taken back in TearDown.
class ConversationViewTest : public testing::Test {
protected:
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        // The test's own notification center is made the default before the service and the
        // manager exist, so they find it from the start. TearDown withdraws it again.
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        server().setReplyDelay(0.02);
        // The host is created before the manager because the manager receives it at creation and
        // opens the conversation window through it.
        host = std::make_shared<ViewWindowHost>();
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager =
            VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>(), host);
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }

    // Alerts are closed first, then the window goes with the host, and the event loop runs so that
    // pending deletions are carried out before the default notification center is withdrawn.
    // Service and manager are members and live until the fixture itself is destroyed.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        host.reset();
        TestSupport::processEvents();
        // Reset here and not at the end of the tests that set limits, because a failed ASSERT
        // leaves a test early and would carry its limits into the next one.
        server().setLimits(0, std::nullopt);
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }

    // Creates a conversation with alice and seeds it with "Message 0" and so on from the given
    // sender; zero leaves it empty. It uses EXPECT because GoogleTest's ASSERT macros cannot be
    // used in a function that returns a value.
    QString newConversation(const QString& from, int seeded) {
        QString id;
        EXPECT_EQ(server().createConversation(from, QStringList{alice}, {}, 0, &id), 0);
        if (seeded > 0) {
            server().seedMessages(id, from, seeded, QStringLiteral("Message"));
        }
        return id;
    }

    // Waits until the manager lists the conversation and its messages are downloaded, and only
    // then opens it, so the window starts with a filled list. The events processed at the end let
    // the layout settle before a caller asks for rectangles.
    std::shared_ptr<VQX3MessagingConversation> open(const QString& id) {
        EXPECT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        auto conversation = manager->conversationWithId(id);
        // The pointer is tested before the wait. An earlier EXPECT does not end the function, so a
        // conversation that did not arrive would otherwise be dereferenced in the lambda.
        EXPECT_TRUE(conversation && runUntil([&] { return conversation->downloaded(); }));
        manager->openConversationWindowForConversation(conversation);
        EXPECT_TRUE(host->controller && host->controller->messagingConversation() == conversation);
        TestSupport::processEvents();
        return conversation;
    }

    // Valid after open() has made the window. The shortcuts below go through the same controller
    // and share that precondition.
    std::shared_ptr<Pane> pane() const { return host->controller->conversationViewController(); }
    // Finds a widget by object name and type. The result is null if the name is absent or belongs
    // to a widget of another class, so tests assert pointers they are about to use.
    template <typename T>
    T* child(const QString& name) const {
        return host->controller->window()->findChild<T*>(name);
    }
    QAbstractButton* send() const { return child<QAbstractButton>(Pane::SendButtonIdentifier); }
    VQX3InputChatTextView* input() const { return child<VQX3InputChatTextView>(Pane::InputIdentifier); }
    // Reads what the server has stored, not what the client shows. The newest message is last
    // here, the reverse of the provider's row order.
    QStringList serverBodies(const QString& id) const {
        QStringList bodies;
        const auto conversation = server().conversation(id); // kept: the loop reads its messages
        for (const auto& message : conversation->messages) {
            bodies.append(message.body);
        }
        return bodies;
    }
    // Saves a picture of the window when the environment names a folder and does nothing
    // otherwise, so ordinary runs write no images and the checks do not depend on it.
    void grab(const QString& name) const {
        if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
            host->controller->window()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QLatin1Char('/') + name);
        }
    }

    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<ViewWindowHost> host;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
};

// --- Rows ----------------------------------------------------------------------------------

TEST(MessageRowHeights, FollowTheKindTheTextAndTheTimeLabel) {
    // Hiding the time label lowers an incoming emoji row from 89 to 61, 28 less, but an incoming
    // attachment row without text by 13, to 178 from the 191 it has with its label. An outgoing
    // emoji with the label hidden is 63, two more than an incoming one, so direction matters as
    // well.
    struct Case {
        Kind kind;
        qreal text;
        bool emptyBody;
        bool hidden;
        int height;
    } cases[] = {
        {Kind::Closed, 0, false, false, 41},
        {Kind::None, 0, false, false, 51},
        {Kind::Participants, 0, false, false, 51},
        {Kind::Subject, 15, false, false, 75},
        {Kind::OutgoingMessage, 15, false, false, 66},
        {Kind::IncomingMessage, 30, false, true, 68},
        {Kind::OutgoingAttachment, 0, true, false, 191},
        {Kind::IncomingAttachment, 0, true, true, 178},
        {Kind::IncomingAttachment, 15, false, false, 241},
        {Kind::IncomingAnimoji, 0, false, false, 89},
        {Kind::IncomingAnimoji, 0, false, true, 61},
        {Kind::OutgoingAnimoji, 0, false, true, 63},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Provider::rowHeight(c.kind, c.text, c.emptyBody, c.hidden), c.height) << int(c.kind);
    }
    // The text width does not grow in step with the table: 200 more points of table give 62 more
    // for the text. With the flag off, the same 400-point table gives 14 points less, 266 instead
    // of 280.
    EXPECT_EQ(Provider::textWidthForTable(400, true), 280);
    EXPECT_EQ(Provider::textWidthForTable(600, true), 342);
    EXPECT_EQ(Provider::textWidthForTable(400, false), 266);
    // Laid-out text grows with its lines and not with the width it does not need.
    const qreal one = VQX3MessageTextMeasurer::heightForMessageSize(QSizeF(280, 1e9), QStringLiteral("Short"));
    const qreal three =
        VQX3MessageTextMeasurer::heightForMessageSize(QSizeF(280, 1e9), QStringLiteral("One\nTwo\nThree"));
    // The height limit of 1e9 leaves the text free to grow downwards, so the results are natural
    // heights. The tolerance of 2 allows for rounding and line spacing when three lines are
    // compared with three times one line.
    EXPECT_GT(one, 0);
    EXPECT_NEAR(three, 3 * one, 2);
}

// A failed message shows its time just like a completed one, while a draft and a message being
// sent show none. The space after "Me" remains even when no time follows it.
TEST(MessageRows, AnOwnRowsLineIsMeAndTheTimeOnceTheMessageWasSent) {
    const QString time = QStringLiteral("08:54");
    EXPECT_EQ(Provider::userAndTimeText(int(KXMessageStatus::Draft), time), QStringLiteral("Me "));
    EXPECT_EQ(Provider::userAndTimeText(int(KXMessageStatus::Sending), time), QStringLiteral("Me "));
    EXPECT_EQ(Provider::userAndTimeText(int(KXMessageStatus::Failed), time), QStringLiteral("Me 08:54"));
    EXPECT_EQ(Provider::userAndTimeText(int(KXMessageStatus::Completed), time), QStringLiteral("Me 08:54"));
}

// Adds 40 messages page by page and compares the rows extended so far with rows built from scratch
// after each page. This guards the incremental path, whose difficult spot is a run of joined
// messages cut in two by a page border.
TEST(MessageRows, PagingOlderMessagesGivesTheRowsABuildAnewGives) {
    const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
    std::vector<std::shared_ptr<KXMessage>> all; // newest first
    // Counts down so that the list is newest first, the order in which pages are added. Message
    // ids rise with time: m40 is the newest at 400 seconds after the start and m1 the oldest at
    // 10.
    for (int i = 40; i > 0; --i) {
        auto message = std::make_shared<KXMessage>(
            std::weak_ptr<KXMessagingConversation>(), QStringLiteral("m%1").arg(i), KXMessageType::Text,
            KXMessageStatus::Completed, i % 9 == 0 ? QStringLiteral("(smile)") : QStringLiteral("text %1").arg(i), bob,
            start.addSecs(i * 10));
        // Runs of three, each opened by a message that does not continue another.
        message->setCoalesced(i % 3 != 0);
        all.push_back(message);
    }
    VQX3MessagingConversation conversation(nullptr);
    conversation.setEmojisDict({{QStringLiteral("(smile)"), QStringLiteral("animoji_smile")}});
    // Pages of seven do not line up with runs of three. The first page holds m40 down to m34, so
    // the run m33, m34, m35 arrives without its opening message, which comes with the second page.
    // The last page holds the five messages left over.
    for (size_t first = 0; first < all.size(); first += 7) {
        const auto end = all.begin() + qsizetype(std::min(all.size(), first + 7));
        conversation.addMessagesFromArray(QList<std::shared_ptr<KXMessage>>(all.begin() + qsizetype(first), end), true);
        conversation.refreshQIBMessages();
        // The left side was carried on from page to page, the right side is built anew from the
        // messages held. They must agree after each page, not just at the end, or a later page
        // could hide an earlier mistake.
        ASSERT_TRUE(conversation.singledMessagesArray() == conversation.messages()) << "after " << first + 7;
    }
}

// The row's height depends on its neighbour: an older message by the same sender shortly before
// hides the time label. A cached height must therefore not survive the arrival of that neighbour.
TEST(MessageRows, ARowsHeightFollowsAnOlderNeighbourThatHidesItsTimeLabel) {
    const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
    const auto message = [&](const QString& id, const QString& body, int seconds) {
        return std::make_shared<KXMessage>(std::weak_ptr<KXMessagingConversation>(), id, KXMessageType::Text,
                                           KXMessageStatus::Completed, body, bob, start.addSecs(seconds));
    };
    auto conversation = std::make_shared<VQX3MessagingConversation>(nullptr);
    conversation->setEmojisDict({{QStringLiteral("(smile)"), QStringLiteral("animoji_smile")}});
    conversation->addMessagesFromArray({message(QStringLiteral("m2"), QStringLiteral("(smile)"), 20)}, true);
    conversation->refreshQIBMessages();
    Provider provider;
    provider.configureWithConversation(conversation);
    ASSERT_EQ(provider.numberOfRows(), 1);
    // Read before the older message arrives, so that a height has already been taken for this row.
    // Without this step the second reading would not show that the old value is dropped.
    EXPECT_EQ(provider.heightOfRow(0), 89);
    // An older message of the same sender ten seconds before comes in by paging: the
    // emoji's line hides, and its height is taken again.
    conversation->addMessagesFromArray({message(QStringLiteral("m1"), QStringLiteral("hello"), 10)}, true);
    conversation->refreshQIBMessages();
    // The provider is not attached to the conversation as a delegate in this test, so it is told
    // by hand to take the rows again.
    provider.reload();
    ASSERT_EQ(provider.numberOfRows(), 2);
    // The emoji is still table row 0 after the older message came in, because rows count from the
    // newest. Its height drops from 89 to 61.
    EXPECT_TRUE(provider.shouldHideTimeLabel(0));
    EXPECT_EQ(provider.heightOfRow(0), 89 - 28);
    // Two rows are numbered 0 and 1, so 2 lies just past the end. Such a row is answered with the
    // bare padding and not with an error.
    EXPECT_EQ(provider.heightOfRow(2), Provider::RowPadding) << "outside the rows";
}

// A long conversation is laid out at estimated heights and its rows measured as they
// come into view: what is shown is always at its measured height, the newest message
// at the bottom, and a scroll into rows not measured yet keeps its rows in place.
TEST(MessageList, ShowsItsRowsAtTheirMeasuredHeightsAndKeepsThemStillWhenMeasured) {
    // Three thousand rows make measuring everything at once costly, so the list works with
    // estimates. The checks compare the laid-out position of rows in view with their measured
    // height at the top, at the bottom, after scrolling and after a change of width.
    const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
    auto me = std::make_shared<KXMessagingParticipant>(QStringLiteral("alice@demo.lorimel.test"), true);
    const QString words = QStringLiteral("the harbour plans for next quarter need another look ");
    QList<std::shared_ptr<KXMessage>> messages;
    constexpr int count = 3000;
    for (int i = count - 1; i >= 0; --i) {
        // Bodies repeat the phrase one to five times and senders alternate in a two-to-one
        // pattern, so true heights differ from row to row and a uniform estimate would be found
        // out. The steps of 90 seconds give the rows distinct times.
        messages.append(std::make_shared<KXMessage>(
            std::weak_ptr<KXMessagingConversation>(), QStringLiteral("m%1").arg(i), KXMessageType::Text,
            KXMessageStatus::Completed, QStringLiteral("%1: ").arg(i) + words.repeated(1 + i % 5), i % 3 ? bob : me,
            start.addSecs(qint64(i) * 90)));
    }
    auto conversation = std::make_shared<VQX3MessagingConversation>(nullptr);
    conversation->addMessagesFromArray(messages, true);
    conversation->refreshQIBMessages();
    Provider provider;
    // The width is set before the rows are taken, because the measured heights depend on how the
    // text wraps at that width.
    provider.setTableWidth(364);
    provider.configureWithConversation(conversation);
    ASSERT_EQ(provider.numberOfRows(), count);
    VQX3MessageListView list;
    // The view does not own the model. The provider is declared before the list, so it is still
    // there when the list is destroyed; the delegate belongs to the list as its parent.
    list.setModel(&provider);
    list.setItemDelegate(new VQX3QIBMessageRowDelegate(&provider, nullptr, &list));
    // Scrolling per pixel makes the scroll bar's value a distance in pixels. The arithmetic with
    // three viewport heights further down depends on that.
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list.setResizeMode(QListView::Adjust);
    list.resize(364, 500);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    TestSupport::processEvents();
    auto* bar = list.verticalScrollBar();
    // Walks from the row at the top edge to the bottom of the viewport and returns a line for each
    // row whose laid-out height differs from the measured one. An empty list means agreement, and
    // a failure names the rows and both numbers.
    const auto shownRowsAtTheirHeights = [&] {
        QStringList wrong;
        for (QModelIndex index = list.indexAt(QPoint(1, 0)); index.isValid();
             index = index.siblingAtRow(index.row() + 1)) {
            const QRect rect = list.visualRect(index);
            if (rect.top() >= list.viewport()->height()) {
                break;
            }
            const QModelIndex next = index.siblingAtRow(index.row() + 1);
            // A row's laid-out height is the distance from its top to the next row's top, which
            // also catches gaps and overlaps. The last row has no successor, so its own rectangle
            // is used.
            const int laidOut = next.isValid() ? list.visualRect(next).top() - rect.top() : rect.height();
            // The view's index counts from the oldest row while the provider's heights are asked
            // for by table row, counted from the newest, so the index is converted first.
            const int measured = provider.heightOfRow(provider.tableRowForIndex(index));
            if (laidOut != measured) {
                wrong.append(
                    QStringLiteral("row %1: %2 laid out, %3 measured").arg(index.row()).arg(laidOut).arg(measured));
            }
        }
        return wrong;
    };
    // The oldest rows, as first shown.
    EXPECT_EQ(shownRowsAtTheirHeights(), QStringList());
    EXPECT_EQ(list.visualRect(list.model()->index(0, 0)).top(), 0);

    list.scrollToBottom();
    EXPECT_EQ(shownRowsAtTheirHeights(), QStringList()) << "at the newest";
    const QModelIndex newest = list.model()->index(count - 1, 0);
    // QRect's bottom is the last pixel inside the rectangle, so a row that touches the viewport's
    // lower edge ends at height minus one.
    EXPECT_EQ(list.visualRect(newest).bottom(), list.viewport()->height() - 1) << "the newest message at the bottom";
    EXPECT_EQ(bar->value(), bar->maximum());

    // Three screens up lie rows not measured yet: the one the scroll brings to the top
    // stays there once they are.
    const int step = 3 * list.viewport()->height();
    // Climbs from the first visible row to the first one that lies at least three screens above
    // the viewport's top. After the scroll this row is at or just above the top edge.
    QModelIndex comes = list.indexAt(QPoint(1, 0));
    while (comes.isValid() && list.visualRect(comes).top() > -step) {
        comes = comes.siblingAtRow(comes.row() - 1);
    }
    ASSERT_TRUE(comes.isValid());
    // Scrolling up by a step moves rows down by the same amount. With a step of 1500, a row at
    // -1510 is expected at -10.
    const int expectedTop = list.visualRect(comes).top() + step;
    bar->setValue(bar->value() - step);
    // Rows around the target get their measured heights during this scroll. If the list did not
    // compensate for the difference to the estimates, the target would end up above or below the
    // expected place.
    EXPECT_EQ(list.visualRect(comes).top(), expectedTop);
    EXPECT_EQ(shownRowsAtTheirHeights(), QStringList()) << "three screens up";

    // A jump to the middle, and a new width: the rows shown are measured again.
    bar->setValue(bar->maximum() / 2);
    EXPECT_EQ(shownRowsAtTheirHeights(), QStringList()) << "in the middle";
    list.resize(300, 500);
    // The provider measures for the width it was given last, so it is handed the viewport's new
    // width after the resize. Otherwise layout and measurement would refer to different line
    // breaks.
    provider.setTableWidth(list.viewport()->width());
    TestSupport::processEvents();
    EXPECT_EQ(shownRowsAtTheirHeights(), QStringList()) << "at another width";
}

// Two messages form one row, and in turn the second and the first lacks an id. The row must still
// show both texts, and the warning must appear once per showing however often the row's data is
// read.
TEST(MessageRows, AMessageWithoutIdIsShownAndToldOncePerShowing) {
    const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
    // The flag marks a message that continues the one before it. Here the second message carries
    // it and is two seconds younger, so both end up in a single row.
    const auto message = [&](const QString& id, const QString& body, int seconds, bool coalesced) {
        auto made = std::make_shared<KXMessage>(std::weak_ptr<KXMessagingConversation>(), id, KXMessageType::Text,
                                                KXMessageStatus::Completed, body, bob, start.addSecs(seconds));
        made->setCoalesced(coalesced);
        return made;
    };
    // The row's first message without id, then one shown with it.
    const struct {
        QString firstId, secondId;
        const char* warning;
    } cases[] = {
        {QString(), QStringLiteral("m2"), "[VQX3QIBIncomingMessageView] Coalesced message properties - status: "},
        {QStringLiteral("m1"), QString(), "[VQX3QIBIncomingMessageView] Single message id is nil."},
    };
    for (const auto& c : cases) {
        auto conversation = std::make_shared<VQX3MessagingConversation>(nullptr);
        conversation->addMessagesFromArray({message(c.secondId, QStringLiteral("second"), 12, true),
                                            message(c.firstId, QStringLiteral("first"), 10, false)},
                                           true);
        conversation->refreshQIBMessages();
        // The capture begins before the provider exists, so warnings written while the rows are
        // first taken are counted too.
        TestSupport::LogCapture log;
        Provider provider;
        provider.configureWithConversation(conversation);
        ASSERT_EQ(provider.numberOfRows(), 1) << "one row of both messages";
        EXPECT_EQ(provider.textOfRow(0), QStringLiteral("first\r\rsecond")) << "still shown";
        // The height needs the same text again. Asking for it after textOfRow gives a repeated
        // warning its chance to appear before the count is taken.
        provider.heightOfRow(0);
        // Counts the warnings that contain the case's wording. The two cases log different lines,
        // and filtering keeps other warnings out of the count.
        const auto told = [&] { return log.textsAt(KXULogLevel::Warn).filter(QString::fromLatin1(c.warning)).size(); };
        EXPECT_EQ(told(), 1) << c.warning;
        EXPECT_EQ(log.textsAt(KXULogLevel::Warn)
                      .filter(QStringLiteral("Range for selection message cannot be set up. { Called from: "))
                      .size(),
                  1);
        // Configuring the provider again starts a new showing, so the count rises from one to two.
        // Reading the row's text then triggers the second warning.
        provider.configureWithConversation(conversation);
        provider.textOfRow(0);
        EXPECT_EQ(told(), 2) << "told again when the rows are taken again";
    }
}

// Builds a conversation whose five newest entries are of five different kinds and checks that the
// newest six rows come out in reverse order of their creation. The 200 seeded messages behind them
// show that a single page is loaded.
TEST_F(ConversationViewTest, AConversationOf200MessagesShowsEachKindInItsOwnRow) {
    const QString id = newConversation(ivan, 200);
    QString ignored;
    // The order of the following server calls is the order of the rows read backwards: the file
    // posted last becomes row 0 and alice's own words become row 4.
    ASSERT_EQ(server().postMessage(id, alice, QStringLiteral("My own words"), {}, &ignored), 0);
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("(smile)"), {}, &ignored), 0);
    ASSERT_EQ(server().changeSubject(id, ivan, QStringLiteral("Harbour plans")), 0);
    QStringList added;
    ASSERT_EQ(server().addParticipants(id, ivan, {jane}, &added), 0);
    ASSERT_EQ(server().postMessageWithAttachments(
                  id, ivan, QString(), {{QStringLiteral("plan.pdf"), QStringLiteral("application/pdf"), false, {}}},
                  &ignored),
              0);
    auto conversation = open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() >= 15; }));
    // Event entries count as messages here: the five entries made above and ten of the seeded ones
    // fill the page.
    EXPECT_EQ(conversation->messagesArray().size(), 15u) << "one page is loaded";

    QList<Kind> kinds;
    for (int row = 0; row < 6; ++row) {
        kinds.append(provider->kindOfRow(row));
    }
    const QList<Kind> expected{Kind::IncomingAttachment, Kind::Participants,    Kind::Subject,
                               Kind::IncomingAnimoji,    Kind::OutgoingMessage, Kind::IncomingMessage};
    EXPECT_EQ(kinds, expected);
    // The list reads from the top: its last index is the newest message.
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    // The table's last index is mapped back to table row 0. This is the conversion that the tests
    // rely on wherever they pass indexes between view and provider.
    EXPECT_EQ(provider->tableRowForIndex(table->model()->index(provider->numberOfRows() - 1, 0)), 0);
    EXPECT_TRUE(table->model()
                    ->index(provider->numberOfRows() - 1, 0)
                    .data(Qt::AccessibleTextRole)
                    .toString()
                    .contains(QStringLiteral("[plan.pdf]")));
    // An attachment without text is 191 points high (its time label shows).
    EXPECT_EQ(provider->heightOfRow(0), 191);
    // At 89 the emoji row has its time label, although ivan wrote other entries nearby. The height
    // with the label hidden would be 61.
    EXPECT_EQ(provider->heightOfRow(3), 89);
    grab(QStringLiteral("conversation-200.png"));
}

// --- Paging and read marking -------------------------------------------------------------

TEST_F(ConversationViewTest, ScrollingToTheTopAsksForFifteenOlderMessagesOnce) {
    // With 200 messages a long history remains after the second page, so a request repeated by
    // mistake would bring in more rows and be noticed.
    const QString id = newConversation(ivan, 200);
    auto conversation = open(id);
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    auto* bar = table->verticalScrollBar();
    ASSERT_TRUE(runUntil([&] { return pane()->messagesDataProvider()->numberOfRows() == 15; }));
    // The test needs a list that can scroll. If a page fitted into the view, the top and the
    // bottom would be the same place and the check at the bottom would say nothing.
    ASSERT_GT(bar->maximum(), 0) << "a page fills more than the view";
    EXPECT_EQ(bar->value(), bar->maximum()) << "the newest message is in view";
    TestSupport::processEvents();
    EXPECT_EQ(conversation->messagesArray().size(), 15u) << "nothing older is asked for at the bottom";

    // Reaching value 0 is what triggers the request for older messages; no method of the pane is
    // called for it here.
    bar->setValue(0);
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 30u; }));
    EXPECT_EQ(pane()->messagesDataProvider()->numberOfRows(), 30);
    // The rows went on from the page before: the same as built anew.
    EXPECT_TRUE(conversation->singledMessagesArray() == conversation->messages());
    // The rows in view stay where they were: the new page went in above them.
    EXPECT_GT(bar->value(), 0);
    // Gives a second, unwanted request time to be answered. As the rows in view were kept in
    // place, the bar is no longer at the top and the count must stay at 30.
    TestSupport::processEvents();
    EXPECT_EQ(conversation->messagesArray().size(), 30u);
    EXPECT_FALSE(conversation->historicalMessagesDownloaded());
}

TEST_F(ConversationViewTest, AddedMessagesOnlyTakeTheListToTheNewestMessage) {
    const QString id = newConversation(ivan, 40);
    auto conversation = open(id);
    auto* bar = child<QListView>(Pane::MessageListIdentifier)->verticalScrollBar();
    ASSERT_TRUE(runUntil([&] { return pane()->messagesDataProvider()->numberOfRows() == 15; }));
    ASSERT_GT(bar->maximum(), 0);
    TestSupport::LogCapture log;
    // Called directly with an empty list, so the scroll to the newest end is seen by itself,
    // without new rows from a server change. The log shows which of the pane's steps ran.
    pane()->didAddMessages({});
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ConversationViewController] numberOfRows: 15")))
        << "the list is taken again at its newest end";
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(log.contains(QStringLiteral("Called method: didUpdateMessages:"))) << "nothing else of an update";
}

TEST_F(ConversationViewTest, AnotherConversationShownEndsTheOpenFileChooser) {
    const QString first = newConversation(ivan, 1);
    const QString second = newConversation(jane, 1);
    open(first);
    pane()->displayFileSelectionWindow();
    // A guarded pointer, because closing the dialog may also delete it. The wait below accepts
    // either outcome, deleted or merely hidden.
    QPointer<QFileDialog> chooser = child<QFileDialog>(VQX3AutomationQIBAttachFileDialogIdentifier);
    ASSERT_TRUE(chooser && chooser->isVisible());
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    TestSupport::LogCapture log;
    // Opening the second conversation must close the chooser, since a file picked afterwards would
    // otherwise go into a draft it was not meant for. The draft now shown must have no attachment.
    open(second);
    EXPECT_TRUE(runUntil([&] { return !chooser || !chooser->isVisible(); })) << "the chooser was for the first one";
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ConversationViewController] Choose file panel close")));
    EXPECT_FALSE(pane()->draftHasAttachment());
}

// Separates the three stages of read marking: messages in view are queued, the timer's tick sends
// the queue as one batch, and the ids stay pending until the answer comes. A message that is
// pending must not be queued again.
TEST_F(ConversationViewTest, UnreadMessagesInViewAreMarkedReadInOneBatchAtTheNextTick) {
    const QString id = newConversation(ivan, 12);
    QString ignored;
    // The user's own message is the newest of the 13 rows and in view, but it has no place in the
    // queue. This is why one less than the visible count is expected.
    ASSERT_EQ(server().postMessage(id, alice, QStringLiteral("Mine"), {}, &ignored), 0);
    // Another window has the keyboard: opening does not mark everything read.
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    auto conversation = open(id);
    // Opening shows the conversation window, which can make it the active one. The other widget is
    // therefore activated again afterwards, so that the unread count is still 12 when the queue is
    // examined.
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(runUntil([&] { return pane()->messagesDataProvider()->numberOfRows() == 13; }));
    ASSERT_EQ(server().unreadCount(id, alice), 12);
    // Called by hand so that the visible rows are examined now, without depending on a scroll
    // event that may or may not come from the layout.
    pane()->scrollViewDidScroll();
    const auto [first, count] = pane()->reading().visibleRows();
    ASSERT_GT(count, 1);
    // A copy, because the tick empties the queue and its size is needed later to work out how many
    // messages remain unread.
    const QSet<QString> queued = pane()->reading().messagesToRead();
    EXPECT_EQ(queued.size(), count - 1) << "every message in view except the own one";
    // Checks the queue row by row and not just by its size: a visible message is in it exactly
    // when it is not the user's own.
    for (int row = first; row < first + count; ++row) {
        const auto message = pane()->messagesDataProvider()->messageAtRow(row);
        EXPECT_EQ(queued.contains(message->messageId()), !message->isFromMe());
    }
    EXPECT_EQ(server().unreadCount(id, alice), 12) << "nothing is marked before the tick";

    // The timer is fired by hand, which puts the tick at a known point and spares the test the
    // real interval.
    pane()->reading().readMessagesTimer()->fire();
    EXPECT_TRUE(pane()->reading().messagesToRead().isEmpty());
    // Seen again before the server has answered: not queued a second time.
    pane()->scrollViewDidScroll();
    EXPECT_TRUE(pane()->reading().messagesToRead().isEmpty());
    // Messages outside the view stay unread. If five were queued, the server's count goes from 12
    // to 7 and not to zero.
    ASSERT_TRUE(runUntil([&] { return server().unreadCount(id, alice) == 12 - queued.size(); }));
    ASSERT_TRUE(runUntil([&] { return pane()->reading().pendingMarkAsReadRequests().isEmpty(); }));
}

// A refused request leaves its messages pending for a limited number of ticks. During that time
// they are not asked for again; once given up, they can be queued like new ones.
TEST_F(ConversationViewTest, AMarkingTheServerRefusedIsAskedForAgainOnceTheMessageIsSeenAgain) {
    const QString id = newConversation(ivan, 3);
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    auto conversation = open(id);
    QApplication::setActiveWindow(&elsewhere);
    ASSERT_TRUE(runUntil([&] { return pane()->messagesDataProvider()->numberOfRows() == 3; }));
    // The refusal is set before the tick that sends the request. It stays in force until it is set
    // back to 0 below, so the waiting ticks cannot succeed by accident.
    server().setFailure(SimulatedMessagingOperation::MarkRead, KXErrorNotAllowed);
    pane()->scrollViewDidScroll();
    ASSERT_EQ(pane()->reading().messagesToRead().size(), 3);
    pane()->reading().readMessagesTimer()->fire();
    TestSupport::processEvents(10);
    // The refusal does not clear the pending set. Were it cleared, the next scroll would queue the
    // same three messages at once and repeat the refused request.
    EXPECT_EQ(pane()->reading().pendingMarkAsReadRequests().size(), 3);
    pane()->scrollViewDidScroll();
    EXPECT_TRUE(pane()->reading().messagesToRead().isEmpty()) << "pending: not asked twice";
    // Runs exactly as many ticks as a request may stay unanswered. The limit is taken from the
    // pane's own constant, so the test follows it if it changes.
    for (int tick = 0; tick < Pane::PendingReadTicks; ++tick) {
        pane()->reading().readMessagesTimer()->fire();
    }
    EXPECT_TRUE(pane()->reading().pendingMarkAsReadRequests().isEmpty()) << "an unanswered request is given up";
    // From here the server accepts the request again. The messages are queued only after being
    // seen again, which the repeated scroll call provides.
    server().setFailure(SimulatedMessagingOperation::MarkRead, 0);
    pane()->scrollViewDidScroll();
    EXPECT_EQ(pane()->reading().messagesToRead().size(), 3);
    pane()->reading().readMessagesTimer()->fire();
    ASSERT_TRUE(runUntil([&] { return server().unreadCount(id, alice) == 0; }));
}

// --- Search ----------------------------------------------------------------------------------

TEST_F(ConversationViewTest, TheSearchBarStepsThroughTheMatchesFromTheNewest) {
    // The conversation starts empty so that the five matches posted below are the only ones in it,
    // with alice's messages between them to keep the matches in separate rows.
    const QString id = newConversation(ivan, 0);
    QString ignored;
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("needle number %1").arg(i), {}, &ignored), 0);
        ASSERT_EQ(server().postMessage(id, alice, QStringLiteral("hay %1").arg(i), {}, &ignored), 0);
    }
    // The conversation has to be known to the manager before the search starts; only then can a
    // single found conversation be expected.
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    manager->searchPhrase(QStringLiteral("needle"));
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    ASSERT_EQ(manager->searchedConversations().size(), 1);
    auto found = manager->searchedConversations().first();
    manager->openConversationWindowForConversation(found);
    auto* label = child<QLabel>(VQX3ConversationSearchBar::SearchLabelIdentifier);
    auto* next = child<QAbstractButton>(VQX3ConversationSearchBar::SearchNextIdentifier);
    auto* previous = child<QAbstractButton>(VQX3ConversationSearchBar::SearchPreviousIdentifier);
    ASSERT_TRUE(label && next && previous);
    ASSERT_TRUE(runUntil([&] { return label->isVisible(); }));
    // Results are numbered from the oldest, and the search opens at the newest match, which is
    // number 5 of 5. "Next" goes to older matches and is available; "previous" would go to a newer
    // one and is off.
    EXPECT_EQ(label->text(), QStringLiteral("5 / 5"));
    EXPECT_TRUE(next->isEnabled());
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_EQ(pane()->messagesDataProvider()->highlightedPhrase(), QStringLiteral("needle"));
    // Only the current result's row paints the hit, over the phrase's first match.
    auto* provider = pane()->messagesDataProvider();
    // Collects the painted part and the whole text of the rows that have a highlight. One
    // comparison then shows which rows are painted and that the highlight covers the right
    // letters.
    const auto paintedRows = [&] {
        QStringList rows;
        for (int row = 0; row < provider->numberOfRows(); ++row) {
            const auto [start, length] = provider->highlightRangeOfRow(row);
            if (length > 0) {
                rows.append(provider->textOfRow(row).mid(start, length) + QLatin1Char('@') + provider->textOfRow(row));
            }
        }
        return rows;
    };
    // The highlight depends on the found message being among the rows, so it is awaited instead of
    // being read right after the label has appeared.
    ASSERT_TRUE(runUntil([&] { return !paintedRows().isEmpty(); }));
    EXPECT_EQ(paintedRows(), QStringList{"needle@needle number 4"});

    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("4 / 5"));
    EXPECT_TRUE(previous->isEnabled());
    // The label changes at once with the click, whereas the conversation's current match and the
    // painted row may follow later and are awaited separately.
    ASSERT_TRUE(runUntil([&] { return found->currentSearchMessageNumber() == 4; }));
    EXPECT_TRUE(runUntil([&] { return paintedRows() == QStringList{"needle@needle number 3"}; }))
        << paintedRows().join(QLatin1Char('|')).toStdString();
    QTest::mouseClick(previous, Qt::LeftButton);
    EXPECT_EQ(label->text(), QStringLiteral("5 / 5"));
    // A target outside the results does nothing.
    pane()->searchBar().searchActionNext(true);
    EXPECT_EQ(label->text(), QStringLiteral("5 / 5"));
    // The oldest result: only the way back to newer ones is open.
    pane()->searchBar().updateSearchButtonsWithIndex(1);
    // At result 1 there is nothing older, so "next" is off and "previous" is on, the mirror image
    // of the state at the newest match.
    EXPECT_FALSE(next->isEnabled());
    EXPECT_TRUE(previous->isEnabled());
    // Ends the search so that the manager goes back to its ordinary conversation list before the
    // fixture is taken down.
    manager->cancelSearch();
}

// A search list that fits in the pane: the oldest message was paged from and nothing
// older came, so reaching the newest row asks for the newer messages.
TEST_F(ConversationViewTest, AShortSearchListPagesNewerMessagesOnceTheHistoryIsIn) {
    // "Message 0" matches one of the fourteen bodies, since "Message 10" to "Message 13" contain
    // "Message 1" and not "Message 0". The search therefore opens at the very oldest message, with
    // thirteen newer ones to page in.
    const QString id = newConversation(ivan, 14);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    manager->searchPhrase(QStringLiteral("Message 0"));
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    ASSERT_EQ(manager->searchedConversations().size(), 1);
    auto found = manager->searchedConversations().first();
    ASSERT_TRUE(runUntil([&] { return found->numberOfSearchResults() == 1; }));
    manager->openConversationWindowForConversation(found);
    ASSERT_TRUE(host->controller);
    // Made tall enough for the fourteen rows, so the list cannot scroll. Paging must then be
    // driven by the visible rows and not by the bar reaching an end.
    host->controller->window()->resize(760, 2400);
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    // The window and the messages the conversation knows fit; scrolling in place asks
    // once for older messages and then no more.
    ASSERT_TRUE(runUntil([&] {
        // A new page is asked for only when no load is running and the list has messages. Calling
        // during a load would mix up which request brought which page.
        if (!found->startLoadingSearchMessages() && !found->messagesArray().empty()) {
            pane()->scrollViewDidScroll();
        }
        return found->hasDownloadedWholeHistory();
    }));
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << "the list fits";
    EXPECT_EQ(found->messagesArray().size(), 14u);
    pane()->scrollViewDidScroll();
    EXPECT_FALSE(found->historicalMessagesDownloaded()) << "no older page is asked for again";
    TestSupport::processEvents();
    // The front of the array is the newest message. Having "Message 13" there shows that the pages
    // on the newer side have arrived, not just the history.
    EXPECT_EQ(found->messagesArray().front()->body(), QStringLiteral("Message 13"));
    manager->cancelSearch();
}

TEST(SearchHighlight, PaintsTheFirstMatchInsideTheCurrentMessagesPartOrTheWholePart) {
    // A row of three parts joined by two carriage returns: they start at 0, 3 and 7.
    const QList<std::pair<QString, QString>> parts{{"m1", "a"}, {"m2", "bb"}, {"m3", "say NEEDLE needle"}};
    // The ranges count over the joined row text. In m3, which starts at 7, "NEEDLE" stands four
    // characters in, which gives 11 and a length of 6; the lower-case word after it is not chosen.
    // A phrase that is empty or a message outside the row gives the empty range.
    const struct {
        const char* current;
        const char* phrase;
        std::pair<int, int> range;
    } cases[] = {
        {"m3", "needle", {11, 6}},                           // the first match, ignoring case
        {"m2", "needle", {3, 2}},                            // the part lacks it: all of the part
        {"m1", "a", {0, 1}},       {"m9", "needle", {0, 0}}, // the current message is not in this row
        {"m3", "", {0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3QIBMessagesDataProvider::highlightRange(parts, QString::fromLatin1(c.current),
                                                              QString::fromLatin1(c.phrase)),
                  c.range)
            << c.current << " " << c.phrase;
    }
}

// --- Composer ----------------------------------------------------------------------------------

TEST(ComposerCounter, TurnsRedWithTenCharactersLeftOrFewer) {
    // With a limit of 100, 89 characters leave 11 and the counter stays blue, while 90 leave 10
    // and turn it red. Past the limit it stays red. Without a limit, 95 characters change nothing.
    struct Case {
        int length;
        int maximum;
        bool limited;
        const char* color;
    } cases[] = {
        {89, 100, true, "VQX3MidBlue"}, {90, 100, true, "VQX3PresenceRed"}, {101, 100, true, "VQX3PresenceRed"},
        {0, 100, true, "VQX3MidBlue"},  {95, 100, false, "VQX3MidBlue"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pane::counterColorKey(c.length, c.maximum, c.limited), QString::fromLatin1(c.color)) << c.length;
    }
}

// Follows the composer through its limits: the counter's text and colour, one character too many,
// line breaks, white space and finally a successful send that resets the field. The input is
// reused from step to step, so the order matters.
TEST_F(ConversationViewTest, TheCounterFollowsTheLimitAndShiftReturnBreaksTheLine) {
    SimulatedMessagingServer::Limits limits;
    limits.maxTextLength = 100;
    // The limit is set before the conversation is created and opened, so the composer starts out
    // with it.
    server().setLimits(0, limits);
    const QString id = newConversation(ivan, 1);
    auto conversation = open(id);
    auto* counter = child<QLabel>(Pane::CounterIdentifier);
    ASSERT_TRUE(counter);
    EXPECT_FALSE(counter->isVisible());

    input()->setPlainText(QString(90, QLatin1Char('a')));
    // The counter shows what is left and not what was typed: 90 of 100 characters read as 10.
    EXPECT_EQ(counter->text(), QStringLiteral("10"));
    EXPECT_EQ(counter->property("colorKey").toString(), QStringLiteral("VQX3PresenceRed"));
    EXPECT_TRUE(counter->isVisible());
    input()->setPlainText(QString(89, QLatin1Char('a')));
    EXPECT_EQ(counter->text(), QStringLiteral("11"));
    EXPECT_EQ(counter->property("colorKey").toString(), QStringLiteral("VQX3MidBlue"));
    EXPECT_TRUE(send()->isEnabled());

    // One over: the counter goes negative, the last character is red and nothing is sent.
    input()->setPlainText(QString(101, QLatin1Char('a')));
    EXPECT_EQ(counter->text(), QStringLiteral("-1"));
    EXPECT_FALSE(send()->isEnabled());
    // A cursor's character format is that of the character before its position. Position 101
    // therefore reads the one character over the limit, and position 100 the last one that is
    // still allowed.
    QTextCursor cursor(input()->document());
    cursor.setPosition(101);
    EXPECT_EQ(cursor.charFormat().foreground().color(), VQX3ColorExtension::colorForKeyPath("VQX3PresenceRed"));
    cursor.setPosition(100);
    EXPECT_NE(cursor.charFormat().foreground().color(), VQX3ColorExtension::colorForKeyPath("VQX3PresenceRed"));
    input()->setFocus();
    // Return is tried besides the disabled Send button, because the key takes its own way to
    // sending and must refuse an overlong text too.
    QTest::keyClick(input(), Qt::Key_Return);
    TestSupport::processEvents();
    EXPECT_EQ(input()->toPlainText().size(), 101) << "too long: kept, not sent";

    // Shift+Return breaks the line; Return on white space is taken and sends nothing.
    input()->clear();
    // Emptying the input also empties the draft kept in the conversation. The two are compared
    // again after typing, so they are shown to move together.
    EXPECT_TRUE(conversation->entryMessage().isEmpty());
    QTest::keyClicks(input(), QStringLiteral("First"));
    QTest::keyClick(input(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(input(), QStringLiteral("Second"));
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("First\nSecond"));
    EXPECT_EQ(conversation->entryMessage(), QStringLiteral("First\nSecond"));
    // Taken before the attempts with white space, so that both Return and Send can be checked
    // against the same number of messages on the server.
    const auto before = server().conversation(id)->messages.size();
    input()->setPlainText(QStringLiteral("   "));
    QTest::keyClick(input(), Qt::Key_Return);
    TestSupport::processEvents();
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("   "));
    EXPECT_EQ(server().conversation(id)->messages.size(), before);
    // Send is offered for any text within the limit; on white space it sends nothing.
    EXPECT_TRUE(send()->isEnabled());
    QTest::mouseClick(send(), Qt::LeftButton);
    TestSupport::processEvents();
    EXPECT_EQ(server().conversation(id)->messages.size(), before);

    input()->setPlainText(QStringLiteral("Two\nlines"));
    QTest::keyClick(input(), Qt::Key_Return);
    ASSERT_TRUE(runUntil([&] { return server().conversation(id)->messages.size() == before + 1; }));
    // The line break is sent as typed and kept by the server, so the message is one entry with two
    // lines.
    EXPECT_EQ(serverBodies(id).last(), QStringLiteral("Two\nlines"));
    EXPECT_TRUE(input()->toPlainText().isEmpty());
    // After sending, the input falls back to its cleared height although two lines had been typed.
    // A leftover height would show an empty but tall field.
    EXPECT_EQ(pane()->inputHeight(), Pane::ClearedInputHeight);
    EXPECT_EQ(counter->text(), QStringLiteral("100")) << "the sent message gives the whole limit back";
}

TEST_F(ConversationViewTest, TheInputChecksTheSpellingAsItIsTypedExceptASecret) {
    // The words are looked up in a dictionary of the machine. Without one the expectations below
    // cannot hold, so the test is skipped and not failed.
    if (!SpellChecker::shared().isAvailable()) {
        GTEST_SKIP() << "no spelling dictionary on this machine";
    }
    open(newConversation(ivan, 1));
    ASSERT_TRUE(input()->isContinuousSpellCheckingEnabled());
    QTest::keyClicks(input(), QStringLiteral("Helo wrold, see you at 10 today"));
    // Words are reported in the order of the text. The number and the correctly spelled words are
    // not among them.
    EXPECT_EQ(input()->misspelledWords(), (QStringList{QStringLiteral("Helo"), QStringLiteral("wrold")}));
    // Two letters past the word's start, so the position lies inside "wrold" and not on its edge.
    // Asking inside "today" gives an empty list because that word is correct.
    const int wrold = int(input()->toPlainText().indexOf(QStringLiteral("wrold"))) + 2;
    EXPECT_TRUE(input()->spellingSuggestionsAt(wrold).contains(QStringLiteral("world")));
    EXPECT_TRUE(input()->spellingSuggestionsAt(int(input()->toPlainText().indexOf(QStringLiteral("today")))).isEmpty());
    // A secret is never looked up; an input made without a placeholder does not check.
    input()->setSecureMode(true);
    // Turning secure mode on removes the marks at once, without further typing, and turning it off
    // brings both of them back, so the text is checked anew on each change.
    EXPECT_TRUE(input()->misspelledWords().isEmpty());
    input()->setSecureMode(false);
    EXPECT_EQ(input()->misspelledWords().size(), 2);
    VQX3InputChatTextView plain;
    EXPECT_FALSE(plain.isContinuousSpellCheckingEnabled());
    plain.setPlainText(QStringLiteral("wrold"));
    EXPECT_TRUE(plain.misspelledWords().isEmpty());
}

// Works on a temporary folder of empty files, since the choice is made by file name. It covers an
// exact match, a match on the base language and the fallback to English, in this order of
// preference.
TEST(SpellingDictionary, IsTheUsersLanguageThenItsBaseLanguageThenEnglish) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const QString& name :
         {QStringLiteral("de_AT"), QStringLiteral("de_DE"), QStringLiteral("en_US"), QStringLiteral("fr_FR")}) {
        // A dictionary consists of two files with the same base name, and both are created for
        // each language so that the pair is complete.
        for (const QString& extension : {QStringLiteral(".aff"), QStringLiteral(".dic")}) {
            QFile file(folder.filePath(name + extension));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    const struct {
        QString language;
        QString dictionary;
    } cases[] = {{QStringLiteral("fr_FR"), QStringLiteral("fr_FR.dic")},
                 {QStringLiteral("de_CH"), QStringLiteral("de_AT.dic")},
                 {QStringLiteral("it_IT"), QStringLiteral("en_US.dic")},
                 {QStringLiteral("C"), QStringLiteral("en_US.dic")}};
    for (const auto& c : cases) {
        // For de_CH neither file matches exactly; of de_AT and de_DE the first by name is taken.
        // Italian and the plain "C" locale have no relative in the folder and end at en_US.
        EXPECT_EQ(QFileInfo(SpellChecker::dictionaryForLanguage(folder.path(), c.language).second).fileName(),
                  c.dictionary)
            << c.language.toStdString();
    }
    QTemporaryDir empty;
    // An empty folder gives an empty pair, even for English. A checker made from empty names is
    // unavailable and must not mark words as wrong.
    EXPECT_TRUE(SpellChecker::dictionaryForLanguage(empty.path(), QStringLiteral("en_US")).first.isEmpty());
    // Without a dictionary every word is taken as it is.
    SpellChecker none{QString(), QString()};
    EXPECT_FALSE(none.isAvailable());
    EXPECT_TRUE(none.isCorrect(QStringLiteral("wrold")));
    EXPECT_TRUE(none.suggestions(QStringLiteral("wrold")).isEmpty());
}

TEST_F(ConversationViewTest, AClickAnywhereInTheInputAreaTypesIntoTheInput) {
    open(newConversation(ivan, 1));
    auto* area = child<VQX3ChatInputContainer>(VQX3AutomationQIBChatInputContainerIdentifier);
    ASSERT_TRUE(area);
    EXPECT_EQ(area->inputTextView(), input());
    // Keyboard focus belongs to the active window, so the window is activated before a control in
    // it is given the focus.
    QApplication::setActiveWindow(host->controller->window());
    auto* elsewhere = child<QAbstractButton>(VQX3ConversationEmojiControls::EmojiButtonIdentifier);
    elsewhere->setFocus();
    // The focus is first seen on another control. Otherwise the final check would also pass if the
    // input had had the focus from the beginning.
    ASSERT_TRUE(runUntil([&] { return elsewhere->hasFocus(); }));
    // The area's edge, outside the input itself.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(input()->hasFocus());
}

TEST_F(ConversationViewTest, AClickInTheComposerAreaMovesTheKeyboardToTheInputAndOnlyThere) {
    open(newConversation(ivan, 1));
    QApplication::setActiveWindow(host->controller->window());
    // The subject editor is opened because it offers a second text field. The focus can then
    // visibly stay there or move to the input.
    pane()->displaySubjectView(true);
    auto* subject = child<QLineEdit>(Pane::SubjectFieldIdentifier);
    subject->setFocus();
    ASSERT_TRUE(runUntil([&] { return subject->hasFocus(); }));
    // A click on the top bar leaves the keyboard where it is.
    QTest::mouseClick(child<QWidget>(VQX3AutomationQIBConversationTopBarIdentifier), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(subject->hasFocus());
    // One in the input area's margin (outside its controls) moves it to the input.
    auto* composer = child<QWidget>(VQX3AutomationQIBComposerIdentifier);
    // Confirms that no child widget lies at this point. The click must reach the composer itself,
    // otherwise a button or the input would handle it and the composer's own rule would go
    // untested.
    ASSERT_FALSE(composer->childAt(QPoint(2, 2)));
    QTest::mouseClick(composer, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(input()->hasFocus());
    // A second click with the input already focused must leave the focus there and not toggle it
    // away.
    QTest::mouseClick(composer, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(input()->hasFocus());
}

TEST(ConversationViewParts, TheLoadingIndicatorSitsAtTopMiddleOrBottomAndTheBannerFollowsTheBottomRule) {
    // The constants are offsets from the table's centre, positive towards the top. For a table of
    // 400 points, 190 puts the indicator 10 below the top, and -174 puts it at 374, which is the
    // height less its 16 points and a gap of 10. Positions other than 0, 1 and 2 have no value.
    const struct {
        unsigned position;
        std::optional<double> constant;
    } cases[] = {{0, 190.0}, {1, 0.0}, {2, -174.0}, {3, std::nullopt}, {7, std::nullopt}};
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3ConversationView::progressIndicatorConstant(c.position, 400, 16), c.constant) << c.position;
    }
    // A view whose table is away from its newest end shows the banner on request; a
    // request equal to the banner's state changes nothing, also after scrolling.
    VQX3ConversationView view;
    auto* table = new QListView(&view);
    QStringListModel rows(QStringList(60, QStringLiteral("row")));
    table->setModel(&rows);
    // Sixty rows in a table 100 points high leave a long way to scroll, so being at the bottom and
    // being away from it are clearly different states.
    table->resize(200, 100);
    auto* banner = new VQX3ConversationNewMessageBannerView(&view);
    banner->hide();
    auto* indicator = new VQX3ProgressIndicator(&view);
    indicator->setFixedSize(16, 16);
    VQX3ConversationView::Elements elements;
    elements.flippedTableView = table;
    elements.bannerNewMessageView = banner;
    elements.progressIndicator = indicator;
    // Hands the finished widgets to the view. The calls that follow act on these elements, so this
    // has to come first.
    view.awakeFromNib(elements, QStringLiteral("warning"));
    view.resize(200, 140);
    view.show();
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    ASSERT_TRUE(view.isAtBottom());
    view.setNewMessageBannerViewHidden(false);
    EXPECT_TRUE(banner->isHidden()) << "at the bottom the banner stays hidden";
    // The bar goes to the top, away from the newest end. The same request that was refused at the
    // bottom now shows the banner.
    table->verticalScrollBar()->setValue(0);
    view.setNewMessageBannerViewHidden(false);
    EXPECT_FALSE(banner->isHidden());
    // Scrolling to the bottom by this call leaves the banner's state as it was. It takes an
    // explicit request to hide it, as the last step shows.
    view.moveScrollToBottom();
    EXPECT_TRUE(view.isAtBottom());
    view.setNewMessageBannerViewHidden(false);
    EXPECT_FALSE(banner->isHidden()) << "a request equal to its state changes nothing";
    view.setNewMessageBannerViewHidden(true);
    EXPECT_TRUE(banner->isHidden());
    // The indicator goes to the table's top, middle or bottom; an unknown place keeps it.
    const auto centreY = [&] { return indicator->geometry().center().y() - table->geometry().top(); };
    view.setProgresIndicatorPosition(0);
    EXPECT_NEAR(centreY(), 10, 1);
    // Three is not a known place, so the indicator stays where the call before it had put it, 10
    // points below the top.
    view.setProgresIndicatorPosition(3);
    EXPECT_NEAR(centreY(), 10, 1);
    view.setProgresIndicatorPosition(1);
    EXPECT_NEAR(centreY(), 50, 1);
    view.setProgresIndicatorPosition(2);
    // The same rule as in the table of constants with other numbers: 100 points less 16 and 10
    // gives 74.
    EXPECT_NEAR(centreY(), 100 - 16 - 10, 1);
    // The warning lies over the whole view, dark, with the one-attachment text.
    EXPECT_TRUE(view.attachmentWarningHidden());
    view.setAttachmentWarningHidden(false);
    // The warning takes the whole rectangle of the view, so it also covers the table and the
    // banner while files are dragged over them.
    EXPECT_EQ(view.warningAttachmentView()->geometry(), view.rect());
    EXPECT_EQ(view.warningLabel()->text(), QStringLiteral("Please send one attachment\nat a time"));
    EXPECT_NEAR(view.warningAttachmentView()->palette().color(QPalette::Window).alphaF(), 0.9, 0.01);
}

// An animated emoji is held beside the text and not inside it. The test follows it from the
// chooser to the preview, through sending, and through the different ways in which it is dropped
// again, then turns to the palette of ordinary emojis.
TEST_F(ConversationViewTest, AnAnimatedEmojiWithTypedTextGoesOutAsTwoMessages) {
    const QString id = newConversation(ivan, 1);
    auto conversation = open(id);
    QTest::keyClicks(input(), QStringLiteral("hello"));
    // Chosen in the chooser: previewed next to Send, not typed.
    QTest::mouseClick(child<QAbstractButton>(VQX3ConversationEmojiControls::AnimatedEmojiButtonIdentifier),
                      Qt::LeftButton);
    auto* chooser = host->controller->window()->findChild<QWidget*>(VQX3AnimatedEmojisPopover::Identifier);
    ASSERT_TRUE(chooser && chooser->isVisible());
    // While the chooser is open its button is off; the window going to the back gives it back.
    auto* animatedButton = child<QAbstractButton>(VQX3ConversationEmojiControls::AnimatedEmojiButtonIdentifier);
    EXPECT_FALSE(animatedButton->isEnabled());
    // The event is sent directly to the view, which imitates the change of the active window
    // without depending on a window manager.
    QEvent activation(QEvent::ActivationChange);
    QCoreApplication::sendEvent(pane()->view(), &activation);
    EXPECT_TRUE(animatedButton->isEnabled());
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        chooser->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QStringLiteral("/animated-emoji-picker.png"));
    }
    auto* smile = chooser->findChild<QToolButton*>(VQX3AutomationQIBAnimatedEmojiIdentifier + QString::number(0));
    ASSERT_TRUE(smile);
    QTest::mouseClick(smile, Qt::LeftButton);
    // The chosen emoji is kept as its text code. The input still holds only what was typed, as
    // checked below.
    EXPECT_EQ(pane()->emojis().animatedEmojiToSend(), QStringLiteral("(smile)"));
    auto* preview = host->controller->window()->findChild<QWidget*>(VQX3AnimatedEmojiPreviewPopover::Identifier);
    ASSERT_TRUE(preview && preview->isVisible());
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("hello"));
    grab(QStringLiteral("conversation-animated-emoji.png"));

    QTest::mouseClick(send(), Qt::LeftButton);
    // Three messages are one seeded, the emoji and the text. The emoji goes out before the text,
    // so leaving out the seeded one gives "(smile)" and then "hello".
    ASSERT_TRUE(runUntil([&] { return server().conversation(id)->messages.size() == 3; }));
    EXPECT_EQ(serverBodies(id).mid(1), (QStringList{QStringLiteral("(smile)"), QStringLiteral("hello")}));
    // The input is emptied and the sending state cleared after the server has answered, so both
    // are awaited before the preview is checked.
    ASSERT_TRUE(runUntil([&] { return input()->toPlainText().isEmpty() && !conversation->sending(); }));
    EXPECT_TRUE(pane()->emojis().animatedEmojiToSend().isEmpty());
    EXPECT_FALSE(preview->isVisible());
    // The text was sent second and is table row 0, which leaves row 1 for the emoji.
    ASSERT_TRUE(runUntil([&] { return pane()->messagesDataProvider()->kindOfRow(1) == Kind::OutgoingAnimoji; }));

    // A chosen emoji that is not sent goes when the preview closes.
    pane()->emojis().setupAnimojiWithPreview(QStringLiteral("(heart)"));
    // An emoji alone is enough to send, even with an empty input. When it is dropped, Send must go
    // off again, as nothing is left.
    EXPECT_TRUE(send()->isEnabled());
    pane()->closePopovers();
    EXPECT_TRUE(pane()->emojis().animatedEmojiToSend().isEmpty());
    EXPECT_FALSE(send()->isEnabled());
    // The window moving, or a click among the messages, closes the preview too.
    pane()->emojis().setupAnimojiWithPreview(QStringLiteral("(heart)"));
    QWidget* window = host->controller->window();
    window->activateWindow();
    // The window is active before it is moved. The activation change itself may affect popovers,
    // and the test wants to see the effect of the move alone.
    ASSERT_TRUE(runUntil([&] { return window->isActiveWindow(); }));
    window->move(window->pos() + QPoint(12, 12));
    ASSERT_TRUE(runUntil([&] { return pane()->emojis().animatedEmojiToSend().isEmpty(); }));
    pane()->emojis().setupAnimojiWithPreview(QStringLiteral("(heart)"));
    // Makes sure that the emoji is set again after the move dropped it. Without this the click
    // below could pass without having done anything.
    EXPECT_FALSE(pane()->emojis().animatedEmojiToSend().isEmpty());
    QTest::mouseClick(child<QListView>(Pane::MessageListIdentifier)->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(pane()->emojis().animatedEmojiToSend().isEmpty());
    // The palette types ordinary emojis into the input.
    QTest::mouseClick(child<QAbstractButton>(VQX3ConversationEmojiControls::EmojiButtonIdentifier), Qt::LeftButton);
    auto* palette =
        host->controller->window()->findChild<VQX3EmojiPalettePopover*>(VQX3EmojiPalettePopover::Identifier);
    ASSERT_TRUE(palette && palette->isVisible());
    QTest::mouseClick(palette->findChild<QToolButton*>(VQX3AutomationQIBEmojiIdentifier + QString::number(0)),
                      Qt::LeftButton);
    EXPECT_EQ(input()->toPlainText(), VQX3EmojiPalettePopover::emojis().first());
    // A toggled popover: a click on its button is left to the button; a click elsewhere
    // in the window closes it, and the button is back.
    EXPECT_TRUE(palette->hasEventMonitors());
    auto* emojiButton = child<QAbstractButton>(VQX3ConversationEmojiControls::EmojiButtonIdentifier);
    // The popover is told about the press in global coordinates. Were it to close on its own
    // button, the button's click would open it again straight away.
    palette->onMouseDown(emojiButton->mapToGlobal(emojiButton->rect().center()));
    EXPECT_TRUE(palette->isVisible());
    EXPECT_FALSE(emojiButton->isEnabled());
    QWidget* list = child<QListView>(Pane::MessageListIdentifier)->viewport();
    palette->onMouseDown(list->mapToGlobal(QPoint(4, 4)));
    EXPECT_FALSE(palette->isVisible());
    // The event monitors exist only while the popover is open. Checking them on both sides shows
    // that closing also stops the watching.
    EXPECT_FALSE(palette->hasEventMonitors());
    EXPECT_TRUE(emojiButton->isEnabled());
    // Send closes an open palette before it sends.
    QTest::mouseClick(emojiButton, Qt::LeftButton);
    ASSERT_TRUE(palette->isVisible());
    // Called directly instead of clicking Send, since a click elsewhere in the window would
    // already close the palette and hide what sendAction does.
    pane()->sendAction();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(emojiButton->isEnabled());
}

// The preview can vanish without the user pressing its close button. In those cases the stored
// emoji must go as well, or it would be sent later together with an unrelated text.
TEST_F(ConversationViewTest, AnEmojiWhosePreviewWasDismissedIsNotSent) {
    const QString id = newConversation(ivan, 1);
    open(id);
    auto* preview = host->controller->window()->findChild<VQX3AnimatedEmojiPreviewPopover*>(
        VQX3AnimatedEmojiPreviewPopover::Identifier);
    ASSERT_TRUE(preview);
    // The program going to the back, or the window system, closes the preview without
    // its close button: the emoji goes with it.
    const struct {
        const char* way;
        // The ways to close are kept as functions so that the loop can run the same checks on
        // both, setting up a new preview each time.
        std::function<void()> close;
    } ways[] = {
        {"the program going to the back", [] { emit qApp->applicationStateChanged(Qt::ApplicationInactive); }},
        {"the window system", [&] { static_cast<QWidget*>(preview)->close(); }},
    };
    for (const auto& way : ways) {
        // Each round sets the emoji again, so the second way is not tested on the state that the
        // first one left behind.
        pane()->emojis().setupAnimojiWithPreview(QStringLiteral("(heart)"));
        ASSERT_TRUE(preview->isVisible()) << way.way;
        way.close();
        EXPECT_FALSE(preview->isVisible()) << way.way;
        EXPECT_TRUE(pane()->emojis().animatedEmojiToSend().isEmpty()) << way.way;
        EXPECT_FALSE(send()->isEnabled()) << way.way;
    }
    // The next message is the typed text alone.
    QTest::keyClicks(input(), QStringLiteral("hello"));
    QTest::mouseClick(send(), Qt::LeftButton);
    ASSERT_TRUE(runUntil([&] { return server().conversation(id)->messages.size() == 2; }));
    // One seeded message and the typed text are on the server. A leftover emoji would stand
    // between them.
    EXPECT_EQ(serverBodies(id).mid(1), QStringList{QStringLiteral("hello")});
}

// --- Attachments ----------------------------------------------------------------------------

TEST(AttachmentChooser, OffersNoProgramNoPackageAndWithoutRichContentOnlyGenericFiles) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Creates the file or folder that a case names. Names that occur in two cases are made twice
    // without harm, as an existing folder is accepted and a file is written again.
    const auto make = [&](const QString& name, bool directory) {
        const QString path = folder.filePath(name);
        if (directory) {
            QDir().mkpath(path);
        } else {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        return path;
    };
    const struct {
        QString name;
        bool directory;
        bool rich;
        bool enabled;
    } cases[] = {
        {QStringLiteral("Tools.app"), true, true, false},    {QStringLiteral("Plain folder"), true, true, true},
        {QStringLiteral("Plain folder"), true, false, true}, {QStringLiteral("setup.bat"), false, true, false},
        {QStringLiteral("notes.txt"), false, true, true},    {QStringLiteral("notes.txt"), false, false, true},
        {QStringLiteral("photo.jpg"), false, true, true},    {QStringLiteral("photo.jpg"), false, false, false},
        {QStringLiteral("song.mp3"), false, false, false},   {QStringLiteral("clip.mp4"), false, false, false},
    };
    // Folders can be opened in either mode, while a package and a batch file are refused even with
    // rich content. Pictures depend on the flag, which is why photo.jpg appears with both answers;
    // plain text is accepted with and without it.
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3ConversationViewEnvironment::shouldEnableURL(make(c.name, c.directory), c.rich), c.enabled)
            << c.name.toStdString() << " rich " << c.rich;
    }
}

// Goes through the drop rules in order: two files, one that reaches the limit, and one that is a
// byte smaller. The accepted file then serves to test the thumbnail and its delete button.
TEST_F(ConversationViewTest, DroppedFilesAreCheckedCopiedOnceAndOnlyOneAtATime) {
    SimulatedMessagingServer::Limits limits;
    limits.maxGenericFileSize = 5767168; // 5.5 MB: the alert says 5
    server().setLimits(0, limits);
    const QString id = newConversation(ivan, 1);
    auto conversation = open(id);
    auto* warning = child<QLabel>(Pane::DropWarningIdentifier);
    ASSERT_TRUE(warning);

    const QString first = writeFile(QStringLiteral("first.txt"), 10);
    const QString second = writeFile(QStringLiteral("second.txt"), 10);
    auto two = filesDrag({first, second});
    // Entering with two files is accepted although the drop will be refused. The pane needs the
    // drag to be over it in order to show the warning.
    EXPECT_TRUE(pane()->drops().dragEnter(two.get()));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), QStringLiteral("Please send one attachment\nat a time"));
    EXPECT_FALSE(pane()->drops().drop(two.get()));
    EXPECT_FALSE(pane()->draftHasAttachment());
    EXPECT_FALSE(warning->isVisible()) << "the drop ends the warning";

    // Exactly as large as the limit: refused with the size alert.
    const QString large = writeFile(QStringLiteral("large.txt"), limits.maxGenericFileSize);
    auto big = filesDrag({large});
    EXPECT_TRUE(pane()->drops().dragEnter(big.get()));
    EXPECT_FALSE(warning->isVisible());
    EXPECT_FALSE(pane()->drops().drop(big.get()));
    // The limit is exclusive: a file of exactly that size is refused. The number in the alert is
    // rounded down, from 5.5 to 5.
    auto alert = openAlertWithMessage(
        QStringLiteral("File too large\nThe file could not be attached\nFiles must be less than 5 MB"));
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    EXPECT_FALSE(pane()->draftHasAttachment());

    // One byte less is taken, as a copy in the private folder under its own name.
    const QString fits = writeFile(QStringLiteral("notes.txt"), limits.maxGenericFileSize - 1);
    auto one = filesDrag({fits});
    EXPECT_TRUE(pane()->drops().dragEnter(one.get()));
    EXPECT_TRUE(pane()->drops().drop(one.get()));
    ASSERT_TRUE(pane()->draftHasAttachment());
    // The draft refers to the copy and not to the file that was dropped, so the original can be
    // changed or removed before the message is sent.
    EXPECT_TRUE(conversation->attachmentPath().startsWith(VQX3MessagingFileStore::temporaryFolderPath()));
    EXPECT_EQ(QFileInfo(conversation->attachmentPath()).size(), limits.maxGenericFileSize - 1);
    EXPECT_EQ(conversation->attachment()->name(), QStringLiteral("notes.txt"));
    // The input area grows to make room for the thumbnail, and Send is on although no text was
    // typed: a file is enough for a message.
    EXPECT_EQ(pane()->inputHeight(), Pane::AttachmentInputHeight);
    EXPECT_TRUE(send()->isEnabled());
    grab(QStringLiteral("composer-attachment.png"));

    // The thumbnail shows the kind's picture; its delete button shows under the pointer
    // (or the keyboard) with a blue border, and takes the file off at once.
    auto* thumbnail = child<QWidget>(Pane::AttachmentThumbnailIdentifier)->parentWidget();
    auto* remove = child<QPushButton>(Pane::DeleteAttachmentIdentifier);
    ASSERT_TRUE(thumbnail && remove);
    EXPECT_FALSE(remove->isVisible());
    host->controller->window()->show();
    ASSERT_TRUE(runUntil([&] { return thumbnail->isVisible(); }));
    // The delete button becomes visible for the keyboard as well as for the pointer. Its
    // visibility is first tested by focus alone, then the focus is taken away and the pointer is
    // tried.
    thumbnail->setFocus(Qt::TabFocusReason); // as the Tab key brings it
    ASSERT_TRUE(runUntil([&] { return remove->isVisible() && remove->hasFocus(); }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    input()->setFocus();
    ASSERT_TRUE(runUntil([&] { return !remove->isVisible(); }));
    // The pointer comes from outside the thumbnail onto it.
    QTest::mouseMove(host->controller->window(), QPoint(5, 5));
    TestSupport::processEvents(); // the composer is laid out for the file before the pointer comes
    // The pointer starts at the window's corner and then moves in, which produces the enter event.
    // Being placed on the thumbnail from the start might not produce one.
    QTest::mouseMove(thumbnail, thumbnail->rect().center());
    ASSERT_TRUE(runUntil([&] { return remove->isVisible(); }));
    grab(QStringLiteral("composer-attachment-hovered.png"));
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_FALSE(pane()->draftHasAttachment());
    EXPECT_FALSE(send()->isEnabled());
}

// The question before deleting names the kind of recording by the file's extension. The extension
// is compared as a whole, so "mp" does not pass for audio or video and falls through to the photo
// wording.
TEST_F(ConversationViewTest, DeletingARecordingAsksByItsWholeExtension) {
    const QString id = newConversation(ivan, 1);
    auto conversation = open(id);
    struct Case {
        const char* file;
        const char* title;
    } cases[] = {
        {"voice.m4a", "Are you sure you want to delete recorded audio message?"},
        {"clip.mov", "Are you sure you want to delete recorded video message?"},
        // Part of "mp3" and "mp4", but neither.
        {"shot.mp", "Are you sure you want to delete taken photo?"},
    };
    for (const auto& c : cases) {
        // Files added by path count as captured, which is what makes deletion ask first. The
        // dropped file in the test before was removed without a question.
        pane()->addAttachmentForPath(writeFile(QString::fromLatin1(c.file), 100));
        ASSERT_TRUE(pane()->draftHasAttachment()) << c.file;
        EXPECT_TRUE(conversation->capturedAttachment());
        pane()->deleteAttachmentAction();
        auto alert = openAlertWithMessage(QString::fromLatin1(c.title));
        ASSERT_TRUE(alert) << c.file;
        alert->pressButton(0); // Cancel keeps it
        EXPECT_TRUE(pane()->draftHasAttachment());
        pane()->deleteAttachmentAction();
        // The alert is looked up again because the first one was answered. Button 0 kept the file,
        // button 1 deletes it and clears the captured mark.
        alert = openAlertWithMessage(QString::fromLatin1(c.title));
        ASSERT_TRUE(alert);
        alert->pressButton(1);
        EXPECT_FALSE(pane()->draftHasAttachment()) << c.file;
        EXPECT_FALSE(conversation->capturedAttachment());
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
    }
}

// A pasted picture is written as JPEG and halved until its file is below the limit. The test
// covers a picture that needs halving, a limit that cannot be met and a picture that fits at once.
TEST_F(ConversationViewTest, APastedScreenshotIsHalvedUntilItFits) {
    SimulatedMessagingServer::Limits limits;
    limits.maxImageSize = 30000;
    server().setLimits(0, limits);
    const QString id = newConversation(ivan, 1);
    auto conversation = open(id);
    QImage screenshot(1600, 1000, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < screenshot.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(screenshot.scanLine(y));
        for (int x = 0; x < screenshot.width(); ++x) {
            // Random pixels hardly compress, so the first JPEG is far above 30000 bytes and
            // halving is certain to be needed. The upper byte is filled because the RGB32 format
            // expects it to be 0xff.
            line[x] = random->generate() | 0xff000000;
        }
    }
    QApplication::clipboard()->setImage(screenshot);
    ASSERT_TRUE(pane()->pasteAction());
    const QString path = conversation->attachmentPath();
    EXPECT_TRUE(path.startsWith(VQX3MessagingFileStore::temporaryFolderPath()));
    // Read from the file that was written and not computed from the image, so the check covers
    // what would actually be sent.
    EXPECT_LT(QFileInfo(path).size(), limits.maxImageSize);
    // The prefix, a dot, six random letters or digits, a dot and the extension.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^paste_img\\.[A-Za-z0-9]{6}\\.jpg$"))
                    .match(conversation->attachment()->name())
                    .hasMatch())
        << conversation->attachment()->name().toStdString();
    const QImage attached(path);
    EXPECT_LT(attached.width(), 1600);
    // Halved in both directions the same number of times (whole pixels, rounded down).
    int halvings = 0;
    // Derives the number of halvings from the width and applies it to the height. Three of them
    // would give 200 by 125, four 100 by 62, since the shift drops the half pixel.
    while ((1600 >> halvings) > attached.width()) {
        ++halvings;
    }
    EXPECT_EQ(attached.width(), 1600 >> halvings);
    EXPECT_EQ(attached.height(), 1000 >> halvings) << "halved in both directions";

    // A limit nothing can meet: no endless halving, the size alert instead.
    conversation->removeAttachmentFromDraft();
    limits.maxImageSize = 1;
    server().setLimits(0, limits);
    // No JPEG fits into a single byte. The halving has to end when the picture cannot get smaller,
    // leaving no attachment and an alert.
    EXPECT_FALSE(pane()->pasteAction());
    EXPECT_FALSE(pane()->draftHasAttachment());
    EXPECT_FALSE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    VQX3AlertHandler::sharedInstance().closeAllAlerts();

    // A picture that fits is written once, as the highest-quality JPEG of it.
    limits.maxImageSize = 10'000'000;
    server().setLimits(0, limits);
    QImage small(64, 40, QImage::Format_RGB32);
    small.fill(QColor(40, 120, 200));
    QApplication::clipboard()->setImage(small);
    ASSERT_TRUE(pane()->pasteAction());
    QFile written(conversation->attachmentPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Compared with the picture as the clipboard gives it back, since that is what the pane reads.
    // Equal bytes mean that it was encoded once; loading and saving it again would change them.
    EXPECT_EQ(written.readAll(), VQX3NSImageExtension::jpegData(QApplication::clipboard()->image()));
    QApplication::clipboard()->clear();
}

// --- Window -----------------------------------------------------------------------------------

TEST_F(ConversationViewTest, ATabsCloseEntryClosesItAndTheMenusActOnTheConversation) {
    const QString first = newConversation(ivan, 2);
    const QString second = newConversation(kurt, 2);
    auto withIvan = open(first);
    auto withKurt = open(second);
    auto* tabs = host->controller->conversationTabbedViewController().get();
    ASSERT_EQ(tabs->numberOfRows(), 2);
    // The tab list follows the manager's array of opened conversations, so a position in that
    // array is the tab's row.
    const int row = int(manager->openedConversationArray().indexOf(withIvan));
    ASSERT_GE(row, 0);
    grab(QStringLiteral("messaging-window.png"));

    // A right click on Ivan's tab offers its menu at the click; Close closes that tab.
    QListView* table = host->controller->tabList();
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    // The event carries the point twice, in viewport and in global coordinates: the first finds
    // the tab, the second places the menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
    QApplication::sendEvent(table->viewport(), &click);
    VQX3MenuWindow* tabMenu = host->controller->messagingMenu()->rightClickMenuWindow();
    ASSERT_TRUE(tabMenu && tabMenu->isVisible());
    EXPECT_EQ(MenuTesting::titles(tabMenu).last(), QStringLiteral("Close"));
    ASSERT_TRUE(MenuTesting::choose(tabMenu, VQX3MessagingMenuController::RightClickCloseItemIdentifier));
    EXPECT_EQ(tabs->numberOfRows(), 1);
    EXPECT_FALSE(manager->openedConversationArray().contains(withIvan));
    // Closing a tab in the background must not change the conversation that is shown, which is
    // still the one opened last.
    EXPECT_EQ(host->controller->messagingConversation(), withKurt);
    // Opened again, so that the window shows this conversation when its own menu is tested.
    manager->openConversationWindowForConversation(withIvan);

    // The conversation menu: Mark All as Read while there are unread messages.
    QTest::mouseClick(child<QAbstractButton>(Pane::MenuButtonIdentifier), Qt::LeftButton);
    VQX3MenuWindow* menu = host->controller->messagingMenu()->menuWindow();
    ASSERT_TRUE(menu && menu->isVisible());
    EXPECT_EQ(MenuTesting::titles(menu),
              (QStringList{QStringLiteral("Edit Subject"), QStringLiteral("Mark All as Read"),
                           QStringLiteral("Leave Conversation")}));
    auto read = MenuTesting::entry(menu, VQX3MessagingMenuController::MarkAllAsReadItemIdentifier);
    ASSERT_TRUE(read);
    // Compared with the conversation's state and not with a fixed value, because showing the
    // messages may already have marked them as read.
    EXPECT_EQ(read->enabled(), withIvan->hasUnreadMessages());
    auto subject = MenuTesting::entry(menu, VQX3MessagingMenuController::EditSubjectItemIdentifier);
    ASSERT_TRUE(subject);
    // The subject can be edited only where the menu allows it. The steps inside depend on that, so
    // they are left out when the entry is off.
    if (subject->enabled()) {
        MenuTesting::choose(menu, VQX3MessagingMenuController::EditSubjectItemIdentifier);
        EXPECT_TRUE(pane()->subjectViewIsVisible());
        // The editor slides open; then its field has the keyboard.
        ASSERT_TRUE(runUntil([&] { return !pane()->subjectAnimationRunning(); }));
        // Focus can be checked only in an active window. Where the window system did not activate
        // it, the second half of the condition lets the step pass.
        EXPECT_TRUE(child<QLineEdit>(Pane::SubjectFieldIdentifier)->hasFocus() ||
                    !host->controller->window()->isActiveWindow());
        // The editor's own emoji button types into the subject, not the message.
        child<QLineEdit>(Pane::SubjectFieldIdentifier)->clear();
        // Remembers the message text, so that the emoji can be shown to have gone into the subject
        // field and nowhere else.
        const QString typed = input()->toPlainText();
        QTest::mouseClick(child<QAbstractButton>(Pane::SubjectEmojiIdentifier), Qt::LeftButton);
        auto* palette =
            host->controller->window()->findChild<VQX3EmojiPalettePopover*>(VQX3EmojiPalettePopover::Identifier);
        ASSERT_TRUE(palette && palette->isVisible());
        QTest::mouseClick(palette->findChild<QToolButton*>(VQX3AutomationQIBEmojiIdentifier + QString::number(0)),
                          Qt::LeftButton);
        EXPECT_EQ(child<QLineEdit>(Pane::SubjectFieldIdentifier)->text(), VQX3EmojiPalettePopover::emojis().first());
        EXPECT_EQ(input()->toPlainText(), typed);
        palette->hide();
        child<QLineEdit>(Pane::SubjectFieldIdentifier)->setText(QStringLiteral("Quarterly"));
        // Done closes the editor at once, while the new subject reaches the server later and is
        // awaited there.
        QTest::mouseClick(child<QAbstractButton>(Pane::SubjectDoneIdentifier), Qt::LeftButton);
        EXPECT_FALSE(pane()->subjectViewIsVisible());
        ASSERT_TRUE(runUntil([&] { return server().conversation(first)->subject == QStringLiteral("Quarterly"); }));
        // The reported change is shown, not sent back as a change of its own.
        ASSERT_TRUE(runUntil(
            [&] { return child<QLineEdit>(Pane::SubjectFieldIdentifier)->text() == QStringLiteral("Quarterly"); }));
        // Leaves time for a wrong echo. The server reports the change back, the field takes it
        // over, and if this counted as an edit, the server would store a second subject entry.
        TestSupport::processEvents(10);
        int subjectRows = 0;
        const auto conversation = server().conversation(first);
        for (const auto& message : conversation->messages) {
            subjectRows += message.type == 4 ? 1 : 0;
        }
        EXPECT_EQ(subjectRows, 1);
        // Escape closes the editor and commits nothing.
        pane()->displaySubjectView(true);
        ASSERT_TRUE(runUntil([&] { return !pane()->subjectAnimationRunning(); }));
        child<QLineEdit>(Pane::SubjectFieldIdentifier)->setText(QStringLiteral("Not this"));
        // Escape is pressed with a changed text in the field. The editor closes and, after some
        // time for events, the server still has the subject from before.
        QTest::keyClick(child<QLineEdit>(Pane::SubjectFieldIdentifier), Qt::Key_Escape);
        EXPECT_FALSE(pane()->subjectViewIsVisible());
        TestSupport::processEvents(10);
        EXPECT_EQ(server().conversation(first)->subject, QStringLiteral("Quarterly"));
    }
}

// --- Conversation-history list ------------------------------------------------------------

TEST(ConversationHistoryPlaceholders, FollowTheManagersState) {
    // The text depends on the manager's state when the flag is on. With the flag off the state no
    // longer matters, as the last case shows: state 1 then reads as not available.
    EXPECT_EQ(VQX3ConversationListModel::placeholderText(VQX3MessagingManagerState(0), true),
              QStringLiteral("Loading Messages..."));
    EXPECT_EQ(VQX3ConversationListModel::placeholderText(VQX3MessagingManagerState(1), true),
              QStringLiteral("Your recent messages will appear here"));
    EXPECT_EQ(VQX3ConversationListModel::placeholderText(VQX3MessagingManagerState(2), true),
              QStringLiteral("Messages are not available"));
    EXPECT_EQ(VQX3ConversationListModel::placeholderText(VQX3MessagingManagerState(1), false),
              QStringLiteral("Messages are not available"));
}

// Measures the contrast of painted text against its ground in pictures of the widgets, under a
// light and a dark palette. Working on the pixels covers colours from the palette as well as those
// set by the painting code.
TEST_F(ConversationViewTest, ConversationRowsAndMessagesReadClearlyInTheLightAndTheDarkTheme) {
    // Keeps the palette the program started with. It serves as the light theme and is put back at
    // the end, so later tests are not run in the dark one.
    const QPalette light = QApplication::palette();
    const QString id = newConversation(ivan, 3);
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? TestSupport::darkPalette() : light);
        const char* theme = dark ? "dark" : "light";
        {
            // The row of the conversation in the list: its texts over the row's ground.
            VQX3ConversationListViewController list(manager, std::make_shared<TestSupport::DefaultContainerSession>(),
                                                    host->environment);
            list.resize(360, 420);
            auto* model = list.model();
            ASSERT_TRUE(runUntil([&] { return model->numberOfConversationsToShow() > 0; }));
            auto* view = list.findChild<QListView*>(VQX3ConversationListViewController::ListIdentifier);
            ASSERT_TRUE(view);
            int row = -1;
            // The list may contain conversations from other tests, so the row is looked up by its
            // id. Rows without a conversation give null and are passed over.
            for (int i = 0; i < model->rowCount(); ++i) {
                if (model->conversationAtRow(i) && model->conversationAtRow(i)->conversationId() == id) {
                    row = i;
                }
            }
            ASSERT_GE(row, 0);
            const QImage shot = list.grab().toImage();
            QRect rowRect = view->visualRect(model->index(row));
            // The picture is taken of the whole list widget, while visualRect refers to the
            // viewport. The rectangle has to be moved into the widget's coordinates to cut out the
            // right part.
            rowRect.moveTopLeft(view->viewport()->mapTo(&list, rowRect.topLeft()));
            // Past the picture: the title, the last message and the date.
            rowRect.setLeft(rowRect.left() + 48);
            EXPECT_GE(TestSupport::inkContrast(shot, rowRect), 4.5) << theme;
            if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
                list.grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                 QStringLiteral("/conversations-%1.png").arg(QLatin1String(theme)));
            }
        }
        // An incoming message: its text over its bubble.
        open(id);
        auto* provider = pane()->messagesDataProvider();
        ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() >= 3; }));
        auto* table = child<QListView>(Pane::MessageListIdentifier);
        TestSupport::processEvents();
        // The newest message is the last index of the model and table row 0 for the provider. Its
        // rectangle comes from the first numbering and its kind from the second.
        const QModelIndex newest = table->model()->index(provider->numberOfRows() - 1, 0);
        ASSERT_EQ(provider->kindOfRow(0), Kind::IncomingMessage);
        const QRect messageRect = table->visualRect(newest);
        const QImage rows = table->viewport()->grab().toImage();
        // Inside the bubble: past its rounded left edge, below the sender line.
        const QRect inside(messageRect.left() + 44, messageRect.top() + 26, 60, messageRect.height() - 36);
        EXPECT_GE(TestSupport::inkContrast(rows, inside), 4.5) << theme;
        grab(QStringLiteral("conversation-%1.png").arg(QLatin1String(theme)));
        host->controller->window()->close();
        // Dropping the controller makes the next round build a new window under the other palette,
        // so no widget keeps colours from the theme before.
        host->controller.reset();
    }
    QApplication::setPalette(light);
}

TEST_F(ConversationViewTest, TheHistoryListShowsConversationsPhrasesAndNoResult) {
    VQX3ConversationListViewController list(manager, std::make_shared<TestSupport::DefaultContainerSession>(),
                                            host->environment);
    list.resize(360, 420);
    auto* model = list.model();
    using RowKind = VQX3ConversationListModel::RowKind;
    // The server can already hold conversations, so the new one is recognised by the count going
    // up by one and not by a fixed number. The placeholder is checked only if the list starts
    // empty.
    const int before = model->numberOfConversationsToShow();
    if (before == 0) {
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->kindOfRow(0), RowKind::Placeholder);
        EXPECT_EQ(model->index(0).data().toString(), QStringLiteral("Your recent messages will appear here"));
    }
    const QString id = newConversation(ivan, 3);
    ASSERT_TRUE(runUntil([&] { return model->numberOfConversationsToShow() == before + 1; }));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_TRUE(conversation);
    int row = -1;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->conversationAtRow(i) == conversation) {
            row = i;
        }
    }
    ASSERT_GE(row, 0);
    // Conversation rows and the row for an empty result have the same height of 38, so the list
    // does not jump when a search finds nothing.
    EXPECT_EQ(model->index(row).data(Qt::SizeHintRole).toSize().height(), 38);
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        list.grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QStringLiteral("/conversation-history.png"));
    }
    // The row under the pointer shows its shortcuts; open takes it to the window.
    list.showShortcutsForRow(row);
    // Showing the shortcuts makes the row the hovered one, and the buttons below act on that row.
    // The click on Open therefore needs this step first.
    EXPECT_EQ(list.hoveredRow(), row);
    QTest::mouseClick(list.findChild<QAbstractButton*>(VQX3ConversationListViewController::OpenButtonIdentifier),
                      Qt::LeftButton);
    ASSERT_TRUE(host->controller);
    EXPECT_EQ(host->controller->messagingConversation(), conversation);
    VQX3MenuWindow* menu = list.showConversationMenuForRow(row);
    ASSERT_TRUE(menu);
    EXPECT_EQ(MenuTesting::entry(menu, VQX3ConversationListViewController::MarkAllAsReadItemIdentifier)->enabled(),
              conversation->hasUnreadMessages());
    menu->close();

    // A search that finds nothing: one "No search result." row of 38 points.
    for (int i = 0; i < 6; ++i) {
        // Six different phrases are searched, one more than the list of recent phrases keeps. The
        // first, number 0, is pushed out.
        manager->searchPhrase(QStringLiteral("zzz-nothing-%1").arg(i));
        ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    }
    ASSERT_EQ(model->rowCount(), 1);
    EXPECT_EQ(model->kindOfRow(0), RowKind::NoResult);
    EXPECT_EQ(model->index(0).data().toString(), QStringLiteral("No search result."));
    EXPECT_EQ(model->index(0).data(Qt::SizeHintRole).toSize().height(), 38);
    // The recent phrases: at most five, newest first; a click searches again.
    list.setSearchActive(true);
    ASSERT_EQ(model->rowCount(), 5);
    // With five kept and the newest first, row 0 holds phrase 5 and row 4 holds phrase 1.
    EXPECT_EQ(model->phraseAtRow(0), QStringLiteral("zzz-nothing-5"));
    EXPECT_EQ(model->phraseAtRow(4), QStringLiteral("zzz-nothing-1"));
    // Row 2 is phrase 3. Activating it starts that search again, and the manager's update switches
    // the list from the phrases back to results.
    list.activateRow(2);
    EXPECT_FALSE(list.searchActive()) << "a manager update ends the phrase mode";
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    manager->cancelSearch();
    // After the search is cancelled the model still has at least one row, so row 0 can be asked
    // for its kind while waiting.
    ASSERT_TRUE(runUntil([&] { return model->kindOfRow(0) != RowKind::NoResult; }));
}
// --- Event rows and row menus ---------------------------------------------------------------

TEST(SystemRowTexts, SayWhoJoinedLeftSetTheSubjectOrClosedTheConversation) {
    const auto when = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    // The expected texts use the formatter of the code under test, so the cases hold in any time
    // zone.
    const QString at = VQX3NSDate::formattedDateStringForDate(when);
    // Makes a participant who has a display name and no other details. An empty name leaves the
    // address as the only thing to show.
    auto named = [](const QString& address, const QString& name) {
        auto participant = std::make_shared<KXMessagingParticipant>(address, false);
        participant->setDetails({}, {}, name, {}, false, KXMessagingProviderType::MultimediaMessaging);
        return participant;
    };
    const auto lena = named(QStringLiteral("lena@view.lorimel.test"), QStringLiteral("Lena Berg"));
    const auto nameless = named(QStringLiteral("otto@view.lorimel.test"), QString());
    const auto me = std::make_shared<KXMessagingParticipant>(alice, true);
    using Type = KXMessageType;
    using Reason = KXMessageReasonType;
    // Builds an event entry as the server would report it. What the entry says comes from its
    // type, participants and reason, while the body stays empty.
    auto event = [&](Type type, const std::shared_ptr<KXMessagingParticipant>& from,
                     QList<std::shared_ptr<KXMessagingParticipant>> participants, Reason reason,
                     const QString& subject = QString()) {
        auto message = std::make_shared<KXMessage>(std::weak_ptr<KXMessagingConversation>(), QStringLiteral("e"), type,
                                                   KXMessageStatus::Completed, QString(), from, when);
        message->setEventDetails(subject, participants, reason);
        return message;
    };
    // One added person gives a plain description; several give a hover text with the first name
    // and the number of the rest, so three people read as "and 2 other". An automatic reason
    // changes the wording for someone who left.
    struct Case {
        std::shared_ptr<KXMessage> message;
        QString description;
        QString hover;
    } cases[] = {
        {event(Type::ParticipantsAdded, lena, {lena}, Reason::None),
         QStringLiteral("Lena Berg joined conversation at ") + at, QString()},
        // No name anywhere: the address stands for it.
        {event(Type::ParticipantsAdded, lena, {nameless}, Reason::None),
         QStringLiteral("otto@view.lorimel.test joined conversation at ") + at, QString()},
        {event(Type::ParticipantsAdded, lena, {lena, nameless, lena}, Reason::None), QString(),
         QStringLiteral("Lena Berg and 2 other joined conversation at ") + at},
        // Nothing added: the row is cleared, not left with older words.
        {event(Type::ParticipantsAdded, lena, {}, Reason::None), QString(), QString()},
        {event(Type::ParticipantsLeft, lena, {lena}, Reason::None), QStringLiteral("Lena Berg left this conversation"),
         QString()},
        {event(Type::ParticipantsLeft, lena, {lena}, Reason::Automatic),
         QStringLiteral("Lena Berg is currently unable to participate in the conversation"), QString()},
    };
    for (const auto& c : cases) {
        const auto texts = VQX3SystemRowTexts::joinedLeftTexts(nullptr, *c.message);
        EXPECT_EQ(texts.description, c.description);
        EXPECT_EQ(texts.hoverText, c.hover);
        // The hover label is hidden exactly when it has no text, so an emptied row shows neither
        // of its two labels.
        EXPECT_EQ(texts.hoverHidden, c.hover.isEmpty());
    }
    EXPECT_EQ(VQX3SystemRowTexts::addedParticipantsTitle(3), QStringLiteral("Added(3)"));

    const auto mine = event(Type::SubjectChanged, me, {}, Reason::None, QStringLiteral("Harbour"));
    const auto theirs = event(Type::SubjectChanged, lena, {}, Reason::None, QStringLiteral("Quay"));
    // The author's line depends on who made the change: the user is addressed as "You", somebody
    // else by name.
    EXPECT_EQ(VQX3SystemRowTexts::subjectAuthorText(nullptr, *mine), QStringLiteral("You set the subject to:"));
    EXPECT_EQ(VQX3SystemRowTexts::subjectAuthorText(nullptr, *theirs), QStringLiteral("Lena Berg set the subject to:"));
    EXPECT_EQ(VQX3SystemRowTexts::subjectText(*theirs), QStringLiteral("\"Quay\""));
    EXPECT_EQ(VQX3SystemRowTexts::closedText(*event(Type::ConversationClosed, lena, {}, Reason::Automatic)),
              QStringLiteral("Conversation has been automatically closed due to inactivity."));
    EXPECT_EQ(VQX3SystemRowTexts::closedText(*event(Type::ConversationClosed, lena, {}, Reason(1))),
              QStringLiteral("Conversation has been closed by administrator!"));

    const QString previous = QStringLiteral("VQX3NavyBlue");
    EXPECT_EQ(VQX3SystemRowTexts::noticeColorKey(0, previous), QStringLiteral("VQX3PresenceRed"));
    EXPECT_EQ(VQX3SystemRowTexts::noticeColorKey(1, previous), QStringLiteral("VQX3BlueGray"));
    EXPECT_EQ(VQX3SystemRowTexts::noticeColorKey(2, previous), QStringLiteral("VQX3White"));
    // An unknown notice kind keeps the colour passed in as the previous one, while 0, 1 and 2 have
    // colours of their own.
    EXPECT_EQ(VQX3SystemRowTexts::noticeColorKey(5, previous), previous);
}

// Checks the texts of three event rows as the model gives them, then the list of added people that
// opens while the pointer rests on the joined text. Opening, dimming, the scroll lock and closing
// are followed step by step.
TEST_F(ConversationViewTest, EventRowsReadTheirTextsAndAJoinedRowListsThoseAddedWhileHovered) {
    const QString id = newConversation(ivan, 2);
    QStringList added;
    ASSERT_EQ(server().addParticipants(id, ivan, {jane, kurt, QStringLiteral("lena@view.lorimel.test")}, &added), 0);
    ASSERT_EQ(server().changeSubject(id, ivan, QStringLiteral("Harbour plans")), 0);
    ASSERT_EQ(server().closeConversation(id, 2), 0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    // Two seeded messages and three events make five rows. Closing came last and is row 0, the new
    // subject is row 1 and the joined row is row 2.
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() == 5; }));
    ASSERT_EQ(provider->kindOfRow(0), Kind::Closed);
    ASSERT_EQ(provider->kindOfRow(1), Kind::Subject);
    ASSERT_EQ(provider->kindOfRow(2), Kind::Participants);
    auto text = [&](int row) { return provider->indexForTableRow(row).data().toString(); };
    EXPECT_EQ(text(0), QStringLiteral("Conversation has been automatically closed due to inactivity."));
    EXPECT_TRUE(text(1).endsWith(QStringLiteral("set the subject to:\n\"Harbour plans\""))) << text(1).toStdString();
    EXPECT_TRUE(text(2).contains(QStringLiteral(" and 2 other joined conversation at "))) << text(2).toStdString();
    grab(QStringLiteral("conversation-event-rows.png"));

    // The pointer over the joined text opens the list once; off it, the list closes.
    int announced = 0;
    // Both locals are written by the observer through references. The counter shows that the menu
    // is announced once and not for each mouse movement.
    bool lastOpen = false;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3AddedParticipantsMenuController::DidChangeMenuVisibilityNotification, [&](const Notification& n) {
            ++announced;
            lastOpen = n.object.toBool();
        });
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    const QRect joinedRow = table->visualRect(provider->indexForTableRow(2));
    // Beside the text, in the row's empty edge, nothing opens: the text is the label.
    const QRect label = VQX3QIBMessageRowDelegate::participantsTextRect(joinedRow, provider->indexForTableRow(2));
    // Needs room beside the text, otherwise the following move to the row's left edge would
    // already touch the label and the check that nothing opens would fail for the wrong reason.
    ASSERT_TRUE(label.isValid() && label.left() > joinedRow.left() + 6);
    QTest::mouseMove(table->viewport(), QPoint(joinedRow.left() + 3, joinedRow.center().y()));
    EXPECT_EQ(announced, 0);
    EXPECT_FALSE(provider->indexForTableRow(2).data(Provider::HoveredRole).toBool());
    const QPoint overJoined = label.center();
    QTest::mouseMove(table->viewport(), overJoined);
    // A second move within the same text. The menu is open by then, and the count of one below
    // shows that it was not opened again.
    QTest::mouseMove(table->viewport(), overJoined + QPoint(4, 0));
    const auto menu = pane()->rowMenus().addedParticipantsMenuController();
    ASSERT_TRUE(menu && menu->isMenuOpen());
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(lastOpen);
    // The list is kept still while the menu is open, because scrolling would move the row away
    // from under its menu.
    EXPECT_FALSE(pane()->rowMenus().tableScrollingEnabled());
    // The names dim while the pointer rests on them: the row's hover label lies over them.
    EXPECT_TRUE(provider->indexForTableRow(2).data(Provider::HoveredRole).toBool());
    auto* hoverLabel = pane()->rowMenus().participantHoverLabel();
    ASSERT_NE(hoverLabel, nullptr);
    EXPECT_EQ(hoverLabel->objectName(), VQX3AutomationQIBLeaveJoinConversationDescriptionHoverLabelIdentifier);
    EXPECT_TRUE(hoverLabel->isVisible());
    // The hover label covers the painted names completely and repeats their text, so dimming it to
    // 0.7 looks like dimming the names themselves.
    EXPECT_TRUE(hoverLabel->geometry().contains(label));
    EXPECT_EQ(hoverLabel->text(), text(2));
    EXPECT_DOUBLE_EQ(hoverLabel->alphaValue(), 0.7);
    const auto entries = menu->menuWindow()->rootMenuNode()->children();
    // Four entries: the disabled heading "Added(3)" with its separator and one enabled entry for
    // each of the three people.
    ASSERT_EQ(entries.size(), 4);
    EXPECT_EQ(entries[0]->title(), QStringLiteral("Added(3)"));
    EXPECT_FALSE(entries[0]->enabled());
    EXPECT_TRUE(entries[0]->drawSeparator());
    EXPECT_TRUE(entries[1]->enabled());
    // The pointer goes to another row, which must undo what hovering did: the menu closes, the
    // label goes with its opacity back at 1, and scrolling is allowed again.
    QTest::mouseMove(table->viewport(), table->visualRect(provider->indexForTableRow(0)).center());
    EXPECT_FALSE(menu->isMenuOpen());
    EXPECT_FALSE(hoverLabel->isVisible());
    EXPECT_DOUBLE_EQ(hoverLabel->alphaValue(), 1.0);
    EXPECT_FALSE(provider->indexForTableRow(2).data(Provider::HoveredRole).toBool());
    EXPECT_FALSE(lastOpen);
    EXPECT_TRUE(pane()->rowMenus().tableScrollingEnabled());
    // Only the list's own flag counts: any other object leaves scrolling as it is.
    NotificationCenter::defaultCenter().post(VQX3AddedParticipantsMenuController::DidChangeMenuVisibilityNotification,
                                             QStringLiteral("open"));
    EXPECT_TRUE(pane()->rowMenus().tableScrollingEnabled());
}

// Sends two messages that the server refuses and treats them differently: the first is tried again
// and succeeds in its own row, the second is deleted and never reaches the server.
TEST_F(ConversationViewTest, AFailedMessageRowOpensItsErrorMenuToTryAgainOrDelete) {
    const QString id = newConversation(ivan, 1);
    auto conversation = open(id);
    auto* provider = pane()->messagesDataProvider();
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    // The row count is checked first, since an index for row 0 would not be valid while the list
    // is empty.
    const auto newestFailed = [&] {
        return provider->numberOfRows() > 0 && provider->indexForTableRow(0).data(Provider::FailedRole).toBool();
    };
    // The wait before the click makes sure that the draft has taken over the typed text. The
    // refusal is lifted only after the row shows as failed, so a retry later on meets a willing
    // server.
    auto sendRefused = [&](const QString& text) {
        server().setFailure(SimulatedMessagingOperation::Send, KXErrorNotAllowed);
        QTest::keyClicks(input(), text);
        EXPECT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == text; }));
        QTest::mouseClick(send(), Qt::LeftButton);
        EXPECT_TRUE(runUntil(newestFailed));
        server().setFailure(SimulatedMessagingOperation::Send, 0);
    };
    // Replaces the error dialog for refused messages with nothing, so the test is not stopped by
    // it. The setting belongs to the class and not to one conversation, so it is put back at the
    // end.
    VQX3MessagingConversation::setErrorPresenter([](const Error&) {});
    // The failed message is one of the conversation's rows, listed once.
    sendRefused(QStringLiteral("Lost words"));
    ASSERT_EQ(provider->numberOfRows(), 2);
    EXPECT_EQ(conversation->singledMessagesArray().size(), 2u);
    grab(QStringLiteral("conversation-send-failed.png"));
    const QRect failedRowRect = table->visualRect(provider->indexForTableRow(0));
    // The menu hangs off the row's red send-failed button, on the sender line.
    const QRect button = VQX3QIBMessageRowDelegate::sendFailedButtonRect(failedRowRect, provider->indexForTableRow(0));
    // An empty rectangle would mean that the row has no failure button, and the clicks below would
    // then land on an arbitrary place.
    ASSERT_FALSE(button.isEmpty());
    EXPECT_TRUE(failedRowRect.contains(button));
    EXPECT_LT(button.bottom(), failedRowRect.top() + 24) << "on the sender line at the row's top";
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    const auto menu = pane()->rowMenus().errorMenuController();
    ASSERT_TRUE(menu && menu->isMenuOpen());
    {
        const QRect frame = menu->menuWindow()->frameGeometry();
        const QRect anchor(table->viewport()->mapToGlobal(button.topLeft()), button.size());
        // Where the menu goes depends on the space on the screen, so hanging below the button and
        // standing to its left are both accepted. The few pixels of tolerance allow for the menu's
        // border and gap.
        const bool below = frame.top() >= anchor.bottom() - 2 && frame.top() <= anchor.bottom() + 14;
        const bool left = frame.right() <= anchor.left() + 2 && frame.right() >= anchor.left() - 14;
        EXPECT_TRUE(below || left) << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                   << frame.height() << ", button " << anchor.x() << "," << anchor.y() << " "
                                   << anchor.width() << "x" << anchor.height();
    }
    auto entries = menu->menuWindow()->rootMenuNode()->children();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->title(), QStringLiteral("Try again"));
    EXPECT_EQ(entries[0]->automationIdentifier(), VQX3QIBSendMessageErrorMenuController::TryAgainIdentifier);
    EXPECT_EQ(entries[1]->title(), QStringLiteral("Delete"));
    // A second press closes it; a row that did not fail opens nothing.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    EXPECT_FALSE(menu->isMenuOpen());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(provider->indexForTableRow(1)).center());
    EXPECT_FALSE(menu->isMenuOpen());

    // Try again: the server takes it now.
    pane()->rowMenus().showErrorMenuForRow(0);
    ASSERT_TRUE(menu->isMenuOpen());
    // Entries are chosen by their row in the menu: 0 is "Try again" and 1 is "Delete".
    menu->menuWindow()->tableController()->tableViewDidClickedRow(0);
    EXPECT_FALSE(menu->isMenuOpen());
    ASSERT_TRUE(runUntil([&] { return !newestFailed(); }));
    EXPECT_EQ(serverBodies(id).last(), QStringLiteral("Lost words"));
    // Still the seeded message and one other: a retry reuses the failed entry instead of adding a
    // new one beside it.
    EXPECT_EQ(provider->numberOfRows(), 2) << "sent in its own row";
    EXPECT_EQ(provider->indexForTableRow(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Me: Lost words"));

    // Delete: the row goes, the server never had it.
    sendRefused(QStringLiteral("Unwanted"));
    ASSERT_EQ(provider->numberOfRows(), 3);
    pane()->rowMenus().showErrorMenuForRow(0);
    // The menu belongs to the failed message in this row and not to the row number. The retried
    // message was in row 0 too, yet the controller is a different one.
    const auto unwantedMenu = pane()->rowMenus().errorMenuControllerForRow(0);
    ASSERT_TRUE(unwantedMenu && unwantedMenu->isMenuOpen());
    EXPECT_NE(unwantedMenu, menu) << "a row of its own, a menu of its own";
    unwantedMenu->menuWindow()->tableController()->tableViewDidClickedRow(1);
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() == 2; }));
    // The text was refused when it was sent, so deleting it is a local matter and the server's
    // record has no trace of it.
    EXPECT_FALSE(serverBodies(id).contains(QStringLiteral("Unwanted")));

    // A file that could not be downloaded is only tried again.
    const auto downloadMenu = VQX3QIBSendMessageErrorMenuController::menuForMessage(conversation, nullptr, true);
    ASSERT_EQ(downloadMenu->children().size(), 1);
    EXPECT_EQ(downloadMenu->children()[0]->title(), QStringLiteral("Try again"));
    VQX3MessagingConversation::setErrorPresenter({});
}
TEST_F(ConversationViewTest, EachFailedRowOpensItsOwnErrorMenuAndClosesTheOthers) {
    auto conversation = open(newConversation(ivan, 1));
    auto* provider = pane()->messagesDataProvider();
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    VQX3MessagingConversation::setErrorPresenter([](const Error&) {});
    server().setFailure(SimulatedMessagingOperation::Send, KXErrorNotAllowed);
    // Both messages are refused in the same way. The wait checks the newest row's text as well as
    // its failure, because the first failed row would otherwise satisfy the condition for the
    // second message.
    for (const QString text : {QStringLiteral("First lost"), QStringLiteral("Second lost")}) {
        QTest::keyClicks(input(), text);
        ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == text; }));
        QTest::mouseClick(send(), Qt::LeftButton);
        ASSERT_TRUE(runUntil([&] {
            return provider->numberOfRows() > 0 && provider->indexForTableRow(0).data(Provider::FailedRole).toBool() &&
                   provider->messageAtRow(0)->body() == text;
        }));
    }
    server().setFailure(SimulatedMessagingOperation::Send, 0);
    // The older failure is still marked after the newer one came in, so there are two rows with a
    // button of their own.
    ASSERT_TRUE(provider->indexForTableRow(1).data(Provider::FailedRole).toBool());
    // Works out the button's place at each press, because opening, closing and deleting can shift
    // the rows between two presses.
    const auto press = [&](int row) {
        const QModelIndex index = provider->indexForTableRow(row);
        const QRect button = VQX3QIBMessageRowDelegate::sendFailedButtonRect(table->visualRect(index), index);
        ASSERT_FALSE(button.isEmpty());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, button.center());
    };
    press(0);
    const auto newest = pane()->rowMenus().errorMenuControllerForRow(0);
    ASSERT_TRUE(newest && newest->isMenuOpen());
    // The other row's button opens that row's menu, and the first one closes.
    press(1);
    const auto older = pane()->rowMenus().errorMenuControllerForRow(1);
    ASSERT_TRUE(older);
    EXPECT_NE(older, newest);
    EXPECT_TRUE(older->isMenuOpen());
    EXPECT_FALSE(newest->isMenuOpen());
    // Its menu acts on its own message: Delete takes the older row away.
    const int listed = provider->numberOfRows();
    // Entry 1 is "Delete". The message that remains in row 0 shows that the older row was removed
    // and not the newest one.
    older->menuWindow()->tableController()->tableViewDidClickedRow(1);
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() == listed - 1; }));
    EXPECT_EQ(provider->messageAtRow(0)->body(), QStringLiteral("Second lost"));
    // The row that stays keeps its menu; a second press on its button toggles it.
    press(0);
    // The controller is the same object as before the deletion, so the change in the list did not
    // cost the remaining row its menu.
    EXPECT_EQ(pane()->rowMenus().errorMenuControllerForRow(0), newest);
    EXPECT_TRUE(newest->isMenuOpen());
    press(0);
    EXPECT_FALSE(newest->isMenuOpen());
    VQX3MessagingConversation::setErrorPresenter({});
}

TEST_F(ConversationViewTest, ATabsMenuOpensTheAddParticipantsPanelForItsConversationAtTheClick) {
    auto conversation = open(newConversation(ivan, 1));
    auto menus = host->controller->messagingMenu();
    // Opened at a point in the window as a right click on a tab would do it; the panel for adding
    // people later appears at the same click.
    menus->showRightClickMenuForConversation(conversation, host->controller->window(), QPoint(40, 60));
    auto add = MenuTesting::entry(menus->rightClickMenuWindow(),
                                  VQX3MessagingMenuController::RightClickAddParticipantsItemIdentifier);
    ASSERT_TRUE(add);
    // Follows the conversation's own answer. The next step chooses the entry and needs it to be
    // enabled.
    EXPECT_EQ(add->enabled(), conversation->canAddParticipants());
    EXPECT_EQ(add->title(), QStringLiteral("Add Participant(s)..."));
    ASSERT_TRUE(MenuTesting::choose(menus->rightClickMenuWindow(),
                                    VQX3MessagingMenuController::RightClickAddParticipantsItemIdentifier));
    auto* panel = menus->participantSelectionMenuViewController();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // Nobody has been chosen yet, so there is nothing to add and the button is off.
    EXPECT_FALSE(panel->addButton()->isEnabled());
    EXPECT_EQ(panel->addButton()->text(), QStringLiteral("ADD"));
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        menus->patricipantSelectionPopover()->grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") +
                                                          QStringLiteral("/add-participants.png"));
    }
    menus->closeAllMenus();
    // Closing the menus has to include the panel, which is a popover of its own and not part of
    // the menu window.
    EXPECT_FALSE(menus->patricipantSelectionPopover()->isVisible());
}
// Checks that secure mode hides the text on screen and keeps it from the clipboard and the undo
// history, while the program can still read it. The second half is about pasting a copied file.
TEST(MessageInput, SecureModeMasksTheTextAndLetsNothingOfItOut) {
    VQX3InputChatTextView input(QStringLiteral("PIN"), nullptr);
    EXPECT_EQ(input.textViewPlaceholderString(), QStringLiteral("PIN"));
    EXPECT_EQ(input.objectName(), VQX3AutomationQibWindowInputTextViewIdentifier);
    input.setSecureMode(true);
    input.show();
    input.setFocus();
    QTest::keyClicks(&input, QStringLiteral("4711"));
    // The field holds the real text and replaces only what is shown, one star for each character.
    // Callers that need the secret read toPlainText.
    EXPECT_EQ(input.toPlainText(), QStringLiteral("4711"));
    EXPECT_EQ(input.displayedText(), QStringLiteral("****"));
    // Neither copy nor a drag takes the secret; undo keeps no history of it.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    input.selectAll();
    QTest::keySequence(&input, QKeySequence::Copy);
    // The clipboard was filled with a known text beforehand. Finding it unchanged shows that
    // neither copy nor cut wrote to it, not even an empty or masked text.
    QTest::keySequence(&input, QKeySequence::Cut);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(input.document()->isUndoAvailable());
    // The hint tells input methods that the text is sensitive, so that they do not store or
    // suggest it.
    EXPECT_TRUE(input.inputMethodHints() & Qt::ImhSensitiveData);
    const QImage masked = input.grab().toImage();
    EXPECT_FALSE(masked.isNull());
    // Emptied, the placeholder is back; out of secure mode the text reads as typed.
    input.clear();
    EXPECT_EQ(input.displayedText(), QString());
    input.setSecureMode(false);
    QTest::keyClicks(&input, QStringLiteral("hi"));
    // The mask must not outlive the mode: text typed after leaving it is shown as it is.
    EXPECT_EQ(input.displayedText(), QStringLiteral("hi"));

    // Without an owner's test a copied file is pasted as its text, never attached.
    struct PasteWatcher : VQX3InputChatTextViewDelegate {
        void didPasteFileFromClipboard() override { attached = true; }
        bool attached = false;
    };
    auto watcher = std::make_shared<PasteWatcher>();
    // A reference into the watcher, which stays valid because the test holds the shared pointer
    // until its end.
    const bool& attached = watcher->attached;
    input.setInputChatDelegate(watcher);
    input.clear();
    // Allocated without an owner because the clipboard takes ownership of the data passed to
    // setMimeData.
    auto* copy = new QMimeData();
    copy->setUrls({QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))});
    copy->setText(QStringLiteral("/etc/hostname"));
    QApplication::clipboard()->setMimeData(copy);
    input.paste();
    EXPECT_FALSE(attached);
    EXPECT_EQ(input.toPlainText(), QStringLiteral("/etc/hostname"));
    // The owner's test decides whether clipboard content counts as a file. Once it is set, the
    // same paste calls the delegate and leaves the input empty instead of inserting the path.
    input.setAttachablePasteboardTest([](const QMimeData* data) { return data && data->hasUrls(); });
    input.clear();
    input.paste();
    EXPECT_TRUE(attached);
    EXPECT_TRUE(input.toPlainText().isEmpty());
    // The input declines drops itself, so a file dragged onto it can be handled by the surrounding
    // pane.
    EXPECT_FALSE(input.acceptDrops());
}
namespace {
// A loopback web server for files: every request gets the content, at once or, while
// held, only when released.
class FileServer {
public:
    // Listens on a free port of the local machine. The content is the same for every path, so the
    // paths in the tests serve only to tell the requests apart by eye.
    explicit FileServer(QByteArray content) : m_content(std::move(content)) {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (auto* socket = m_server.nextPendingConnection()) {
                // The request is read and dropped without being parsed; its arrival is enough to
                // answer. Counting here lets a test say that nothing was fetched.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    ++requests;
                    if (hold) {
                        m_held.append(socket);
                    } else {
                        answer(socket);
                    }
                });
            }
        });
        m_server.listen(QHostAddress::LocalHost);
    }
    // The port is chosen by the system when the server starts to listen, so the address has to be
    // asked for and cannot be written into a test.
    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Answers the requests held so far and lets later ones through at once. A client may have
    // given up in the meantime, in which case its socket can be gone and is skipped.
    void release() {
        hold = false;
        for (const auto& socket : m_held) {
            if (socket) {
                answer(socket);
            }
        }
        m_held.clear();
    }
    bool hold = false;
    int requests = 0;

private:
    // States the length before the content, so the client can tell a complete file.
    // disconnectFromHost first writes out what is still waiting, which is why it may follow
    // directly.
    void answer(QTcpSocket* socket) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\nConnection: close\r\n");
        socket->write("Content-Length: " + QByteArray::number(m_content.size()) + "\r\n\r\n");
        socket->write(m_content);
        socket->disconnectFromHost();
    }
    QTcpServer m_server;
    QByteArray m_content;
    // Guarded pointers, because the sockets belong to the server object and can be deleted while
    // they wait in this list.
    QList<QPointer<QTcpSocket>> m_held;
};
} // namespace

TEST(AttachmentRowErrors, AnOwnUnsentMessageAndAFailedDownloadSaySoUnderTheBubble) {
    const QString sendFailed = QStringLiteral("Send failed");
    const QString media = QStringLiteral("Media could not be retrieved");
    // A failed download takes precedence over a failed send, as the second case shows. A failed
    // status on somebody else's message says nothing, since it was not sent from here.
    const struct {
        bool fromMe;
        KXMessageStatus status;
        bool downloadFailed;
        QString title;
    } cases[] = {
        {true, KXMessageStatus::Failed, false, sendFailed},   {true, KXMessageStatus::Failed, true, media},
        {true, KXMessageStatus::Completed, false, QString()}, {false, KXMessageStatus::Failed, false, QString()},
        {false, KXMessageStatus::Completed, true, media},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3MessageAttachmentController::errorButtonTitle(c.fromMe, int(c.status), c.downloadFailed), c.title)
            << c.fromMe << int(c.status) << c.downloadFailed;
    }
    // The emblem 16 by 14 at the bottom, 3 in; the text 3 beside it, 5 below the top.
    const QRectF bounds(10, 20, 200, 22);
    // For bounds from (10, 20) of 200 by 22 the emblem starts at 10 + 3 = 13 and at 42 - 14 = 28.
    // The text starts at 13 + 16 + 3 = 32 and is 175 wide, which leaves 3 at the right edge; below
    // its 5-point offset 17 of the height remain.
    EXPECT_EQ(VQX3AttachmentErrorIndicatorView::errorImageRect(bounds), QRectF(13, 28, 16, 14));
    EXPECT_EQ(VQX3AttachmentErrorIndicatorView::errorLabelRect(bounds), QRectF(32, 25, 175, 17));
}

TEST_F(ConversationViewTest, AFileThatCannotBeDownloadedSaysSoUnderItsBubble) {
    // The conversation starts empty, so the file is row 0 and its controller can be fetched by
    // that number.
    const QString id = newConversation(ivan, 0);
    QString ignored;
    // Nothing listens on the discard port: the download fails at once.
    ASSERT_EQ(server().postMessageWithAttachments(id, ivan, QString(),
                                                  {{QStringLiteral("notes.pdf"), QStringLiteral("application/pdf"),
                                                    false, QStringLiteral("http://127.0.0.1:9/notes.pdf")}},
                                                  &ignored),
              0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(
        runUntil([&] { return provider->numberOfRows() > 0 && provider->kindOfRow(0) == Kind::IncomingAttachment; }));
    auto controller = pane()->attachmentControllerForRow(0);
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->errorButtonTitle().isEmpty());
    // Nothing is fetched before the user acts, which the empty error text above confirms. This
    // call starts the download that is bound to fail.
    controller->openAttachment(nullptr);
    ASSERT_TRUE(runUntil([&] { return controller->downloadFailed(); }));
    EXPECT_EQ(controller->errorButtonTitle(), QStringLiteral("Media could not be retrieved"));
    // After the failure the bubble offers a retry picture, so the same click can be used to try
    // again.
    EXPECT_EQ(controller->bubble().look().normalImage, QStringLiteral("qib-retry-n"));
    grab(QStringLiteral("conversation-attachment-download-failed.png"));
}

TEST_F(ConversationViewTest, AnotherPersonsRowsShowTheSendersPictureAndOwnRowsNone) {
    const QString id = newConversation(ivan, 0);
    QString ignored;
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("From Ivan"), {}, &ignored), 0);
    ASSERT_EQ(server().postMessage(id, alice, QStringLiteral("From me"), {}, &ignored), 0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() >= 2; }));
    // The rows are found by their kind and not by position, so the test does not depend on which
    // of the two messages is listed first.
    int theirs = -1;
    int mine = -1;
    for (int row = 0; row < provider->numberOfRows(); ++row) {
        if (provider->kindOfRow(row) == Kind::IncomingMessage) {
            theirs = row;
        } else if (provider->kindOfRow(row) == Kind::OutgoingMessage) {
            mine = row;
        }
    }
    ASSERT_GE(theirs, 0);
    ASSERT_GE(mine, 0);
    const auto value = [&](int row, int role) { return provider->indexForTableRow(row).data(role); };
    EXPECT_FALSE(value(theirs, Provider::AvatarRole).value<QImage>().isNull());
    // An invalid value, and not an empty image, tells the painting code that an own row has no
    // place for a picture.
    EXPECT_FALSE(value(mine, Provider::AvatarRole).isValid());
    EXPECT_FALSE(value(theirs, Provider::PresenceImageRole).isValid()) << "a sender no contact stands for has no dot";
    grab(QStringLiteral("conversation-rows-avatar.png"));
}

// Selecting text begins with a drag and not with a click. The test first shows that a click
// creates no text view, then drags over one word and copies it, and finally ends the selection by
// pressing elsewhere.
TEST_F(ConversationViewTest, ADragOverAMessagesTextSelectsItForCopyingAsPlainText) {
    const QString id = newConversation(ivan, 0);
    QString ignored;
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("Harbour plans for Monday"), {}, &ignored), 0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() >= 1; }));
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    auto* delegate = dynamic_cast<VQX3QIBMessageRowDelegate*>(table->itemDelegate());
    ASSERT_TRUE(delegate);
    const QModelIndex index = provider->indexForTableRow(0);
    ASSERT_EQ(provider->kindOfRow(0), Kind::IncomingMessage);
    // Asks the delegate where it paints the text. Drag positions are derived from this rectangle
    // and font, so they hit the letters whatever the theme or screen.
    const auto text = delegate->messageText(table->visualRect(index), index);
    ASSERT_FALSE(text.rect.isEmpty());
    EXPECT_TRUE(delegate->messageText(table->visualRect(index), QModelIndex()).rect.isEmpty()) << "only text rows";
    QWidget* area = table->viewport();
    // Sends hand-made mouse events to the viewport. The buttons held are given explicitly, because
    // a move counts as a drag only while the left button is down.
    const auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, area->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(area, &event);
    };
    // One point inside the text's left edge, on the first letter, so the selection starts at the
    // beginning of the word.
    const QPointF from(text.rect.left() + 1, text.rect.center().y());
    // A click is the row's: nothing is taken for selection.
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from, Qt::NoButton);
    EXPECT_FALSE(child<VQX3CopyTextView>(Pane::MessageTextViewIdentifier));
    // A drag from the first letter across the first word selects it.
    const qreal word = QFontMetricsF(text.font).horizontalAdvance(QStringLiteral("Harbour"));
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // The drag goes in two steps: the first move is long enough to begin the selection, the second
    // carries it to the end of the word.
    send(QEvent::MouseMove, from + QPointF(word / 2, 0), Qt::LeftButton);
    // One point short of the word's width, so the end stays on "Harbour" and does not take in the
    // space after it.
    send(QEvent::MouseMove, from + QPointF(word - 1, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPointF(word - 1, 0), Qt::NoButton);
    auto* selection = child<VQX3CopyTextView>(Pane::MessageTextViewIdentifier);
    ASSERT_TRUE(selection && selection->isVisible());
    EXPECT_TRUE(selection->isReadOnly());
    EXPECT_TRUE(QRectF(selection->geometry()).intersects(text.rect)) << "laid over the bubble's text";
    EXPECT_EQ(selection->textCursor().selectedText(), QStringLiteral("Harbour"));
    grab(QStringLiteral("message-text-selection.png"));
    selection->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Harbour"));
    // Rich text on the clipboard would carry the bubble's font and colours into other programs, so
    // only the plain form may be offered.
    EXPECT_FALSE(QApplication::clipboard()->mimeData()->hasHtml()) << "plain text only";
    // Scrolling or new rows end it; so does a press elsewhere in the list.
    send(QEvent::MouseButtonPress, QPointF(2, 2), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(2, 2), Qt::NoButton);
    // The view is removed through the event loop and not inside the press, so its disappearance is
    // awaited.
    EXPECT_TRUE(runUntil([&] { return !child<VQX3CopyTextView>(Pane::MessageTextViewIdentifier); }));
    QApplication::clipboard()->clear();
}

// Takes one received file through its whole life: nothing to save at first, a download that is
// cancelled, a second one that completes, opening, and saving to a chosen place. The bubble's
// action and picture are checked at each stage.
TEST_F(ConversationViewTest, AFileGoesFromDownloadToOpenToSaveAndCancellingItsDownloadAsksFirst) {
    FileServer files(QByteArray(3000, 'p'));
    const QString id = newConversation(ivan, 1);
    QString ignored;
    ASSERT_EQ(server().postMessageWithAttachments(
                  id, ivan, QStringLiteral("The plan"),
                  {{QStringLiteral("a.b.pdf"), QStringLiteral("application/pdf"), false, files.url("/plan")}},
                  &ignored),
              0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() == 2; }));
    ASSERT_EQ(provider->kindOfRow(0), Kind::IncomingAttachment);
    QList<QUrl> opened;
    // Replaces the desktop's way of opening files with one that records the URL. It is set for the
    // class and refers to a local list, so it has to be cleared before the test ends.
    VQX3MessageAttachmentController::setFileOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    // Reads the action from the model as assistive tools would see it. The text follows the
    // controller's status, from "Download" through "Cancel download" to "Open".
    auto action = [&] { return provider->indexForTableRow(0).data(Provider::AttachmentActionRole).toString(); };
    EXPECT_EQ(action(), QStringLiteral("Download"));
    auto controller = pane()->attachmentControllerForRow(0);
    ASSERT_TRUE(controller);
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    // Computed anew for each use, because the row's height and the bubble's place can change with
    // the file's state.
    const auto bubbleCenter = [&] {
        const QModelIndex index = provider->indexForTableRow(0);
        return VQX3QIBMessageRowDelegate::fileRowParts(table->visualRect(index), index).attachmentBubble.center();
    };
    const auto rightClick = [&](const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(table->viewport(), &event);
    };
    rightClick(bubbleCenter());
    EXPECT_FALSE(pane()->rowMenus().saveMenuWindow()) << "nothing to save before the download";
    // The bubble shows the file's kind, and the download picture under the pointer.
    EXPECT_EQ(controller->bubble().look().normalImage, QStringLiteral("qib-thumbnail-l-pdf"));
    {
        auto* list = child<QListView>(Pane::MessageListIdentifier);
        // The pointer rests on the row's centre. The bubble then exchanges the picture for the
        // file's kind with the one for the action that a click would start.
        QTest::mouseMove(list->viewport(), list->visualRect(provider->indexForTableRow(0)).center());
        ASSERT_TRUE(runUntil([&] { return controller->bubble().isHovered(); }));
        EXPECT_EQ(controller->bubble().look().normalImage, QStringLiteral("qib-download-n"));
        grab(QStringLiteral("conversation-attachment-hovered.png"));
        QTest::mouseMove(list->viewport(), QPoint(2, 2));
    }

    // A click beside the bubble does nothing; on it, it downloads.
    const QRect row = table->visualRect(provider->indexForTableRow(0));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 4, row.bottom() - 3));
    TestSupport::processEvents();
    // Proves that a click in the row's empty corner does not start a download; the count of
    // requests is taken at the file server itself.
    EXPECT_EQ(files.requests, 0);
    // Downloading: a click asks first; Continue keeps it, Cancel stops it.
    files.hold = true;
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, bubbleCenter());
    // The server holds its answer, so the download stays unfinished for as long as the test looks
    // at the downloading state.
    ASSERT_TRUE(runUntil([&] { return files.requests == 1; }));
    EXPECT_EQ(controller->status(), VQX3MessageAttachmentController::Downloading);
    EXPECT_EQ(action(), QStringLiteral("Cancel download"));
    EXPECT_EQ(controller->bubble().look().operationText, QStringLiteral("Downloading..."));
    EXPECT_EQ(controller->bubble().look().normalImage, QStringLiteral("qib-cancel-n"));
    grab(QStringLiteral("conversation-attachment-downloading.png"));
    const QString question = QStringLiteral("Are you sure you want to cancel current download?");
    controller->openAttachment(nullptr);
    auto alert = openAlertWithMessage(question);
    ASSERT_TRUE(alert);
    alert->pressButton(1); // Continue
    EXPECT_EQ(controller->status(), VQX3MessageAttachmentController::Downloading);
    // Asking again after "Continue" must bring up the question once more, since the download is
    // still running.
    controller->openAttachment(nullptr);
    alert = openAlertWithMessage(question);
    ASSERT_TRUE(alert);
    alert->pressButton(0); // Cancel
    ASSERT_TRUE(runUntil([&] { return controller->status() == VQX3MessageAttachmentController::ReadyToDownload; }));
    EXPECT_FALSE(controller->downloadFailed()) << "a cancelled download is no failure";
    // Releases the held request of the cancelled download and lets the next one be answered at
    // once.
    files.release();

    // Downloaded into the private folder under its own name, or, where that name is
    // taken, the base name, a dot, six characters, a dot and the extension; then opened.
    const QString taken = VQX3MessagingFileStore::temporaryFolderPath() + QStringLiteral("a.b.pdf");
    QFile::remove(taken);
    {
        QFile there(taken);
        ASSERT_TRUE(there.open(QIODevice::WriteOnly));
        // Puts a file of four bytes under the name that the download would like to use. Its size
        // is checked later to show that it was left alone.
        there.write("mine");
    }
    controller->openAttachment(nullptr);
    ASSERT_TRUE(runUntil([&] { return controller->status() == VQX3MessageAttachmentController::ReadyToConsume; }));
    const QString local = controller->attachment()->locationForConsumption();
    EXPECT_TRUE(local.startsWith(VQX3MessagingFileStore::temporaryFolderPath()));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("/a\\.b\\.[A-Za-z0-9]{6}\\.pdf$")).match(local).hasMatch())
        << local.toStdString();
    EXPECT_EQ(QFileInfo(taken).size(), 4) << "the file that was there stays whole";
    EXPECT_EQ(QFileInfo(local).size(), 3000);
    // The line shows the attachment's own name and not the changed name of the local copy. Its
    // 3000 bytes read as 2 KB: divided by 1024 they give 2.9, which is rounded down.
    EXPECT_EQ(controller->fileSizeAndNameText(), QStringLiteral("a.b.pdf\n2 KB"));
    EXPECT_EQ(action(), QStringLiteral("Open"));
    controller->openAttachment(nullptr);
    ASSERT_EQ(opened.size(), 1);
    // The opener receives the local copy. The file server is not asked again for a file that has
    // been downloaded.
    EXPECT_EQ(opened.first().toLocalFile(), local);

    // Saved where the user chooses, proposed without its extension; a file already
    // there is replaced whole.
    QString proposed;
    QString extension;
    const QString target = TestSupport::homeDirectory() + QStringLiteral("/saved.pdf");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The target exists with other content. After saving, its size is that of the attachment,
        // so the old file was replaced and not extended.
        old.write("old");
    }
    // Stands in for the save dialog: it records the proposed name and extension and answers at
    // once with the target.
    VQX3MessageAttachmentController::setSaveChooser(
        [&](QWidget*, const QString& name, const QString& ext, std::function<void(const QString&)> chosen) {
            proposed = name;
            extension = ext;
            chosen(target);
        });
    // The same corner of the row as before the download. The file could be saved by now, so the
    // missing menu is due to the place alone.
    rightClick(QPoint(row.right() - 4, row.bottom() - 3));
    EXPECT_FALSE(pane()->rowMenus().saveMenuWindow()) << "only the bubble offers the menu";
    rightClick(bubbleCenter());
    VQX3MenuWindow* menu = pane()->rowMenus().saveMenuWindow();
    ASSERT_TRUE(menu);
    EXPECT_EQ(MenuTesting::titles(menu), QStringList{QStringLiteral("Save attachment")});
    // As wide as the bubble (the menus' default is 252).
    EXPECT_LE(menu->tableController()->width(),
              VQX3QIBMessageRowDelegate::attachmentBubbleRect(QRectF(0, 0, 300, 300)).width() + 4);
    ASSERT_TRUE(MenuTesting::choose(menu, QString()));
    // The split is made at the last dot, so "a.b.pdf" gives "a.b" and "pdf".
    EXPECT_EQ(proposed, QStringLiteral("a.b"));
    EXPECT_EQ(extension, QStringLiteral("pdf"));
    EXPECT_EQ(QFileInfo(target).size(), 3000);
    grab(QStringLiteral("conversation-attachment.png"));
    // A copy that cannot be made is told, and loses nothing.
    EXPECT_FALSE(controller->saveAttachmentToPath(TestSupport::homeDirectory() + QStringLiteral("/missing/dir/x.pdf")));
    ASSERT_TRUE(openAlertWithMessage(QStringLiteral("The attachment could not be saved.")));
    // Both replacements refer to locals of this test and would otherwise be called by later tests
    // after those locals are gone.
    VQX3MessageAttachmentController::setFileOpener({});
    VQX3MessageAttachmentController::setSaveChooser({});
}
// A received picture comes with a small preview marked as a thumbnail. The preview is fetched
// without being asked for, the picture itself only on demand.
TEST_F(ConversationViewTest, AReceivedPicturesPreviewIsFetchedAtOnceAndShownInItsBubble) {
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    // The same bytes serve as preview and as picture, since the test is interested in how many
    // requests are made and not in what differs between them.
    FileServer files(png);
    const QString id = newConversation(ivan, 0);
    QString ignored;
    ASSERT_EQ(server().postMessageWithAttachments(
                  id, ivan, QString(),
                  {{QStringLiteral("photo.png"), QStringLiteral("image/png"), false, files.url("/photo")},
                   {QStringLiteral("photo-thumb.png"), QStringLiteral("image/png"), true, files.url("/thumb")}},
                  &ignored),
              0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(
        runUntil([&] { return provider->numberOfRows() > 0 && provider->kindOfRow(0) == Kind::IncomingAttachment; }));
    auto controller = pane()->attachmentControllerForRow(0);
    ASSERT_TRUE(controller);
    ASSERT_TRUE(runUntil([&] { return !controller->previewLocation().isEmpty(); }));
    // One request in total, counted after the preview has arrived. A second one would mean that
    // the full picture was loaded as well.
    EXPECT_EQ(files.requests, 1) << "the preview only; the file waits for a click";
    EXPECT_TRUE(controller->previewLocation().startsWith(VQX3MessagingFileStore::temporaryFolderPath()));
    EXPECT_EQ(controller->status(), VQX3MessageAttachmentController::ReadyToDownload);
    // The first line of the text names the picture and not its preview, although the preview is
    // the file that is present locally.
    EXPECT_EQ(controller->fileSizeAndNameText().section(QLatin1Char('\n'), 0, 0), QStringLiteral("photo.png"));
}

TEST(CaptureMenu, FollowsTheRichContentAndActiveCallRules) {
    using enum VQX3CaptureType;
    // Without rich content no capture is offered. During a call audio and video are off, as the
    // microphone is in use, while a photo is still possible until the call has video of its own.
    struct Case {
        VQX3CaptureType type;
        bool rich;
        bool call;
        bool video;
        bool enabled;
    } cases[] = {
        {Audio, true, false, false, true}, {Video, true, false, false, true},   {Photo, true, false, false, true},
        {Audio, true, true, false, false}, {Video, true, true, false, false},   {Photo, true, true, false, true},
        {Photo, true, true, true, false},  {Audio, false, false, false, false}, {Photo, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Pane::captureEntryEnabled(c.type, c.rich, c.call, c.video), c.enabled)
            << int(c.type) << c.rich << c.call << c.video;
    }
}
TEST_F(ConversationViewTest, LinksOfAMessageAreMarkedInItsTextAndOpenFromItsRow) {
    // A single message carries a web link and an address in the program's own scheme. The test
    // checks the marking in the text, opening by a click and opening from the keyboard.
    const QString id = newConversation(ivan, 0);
    QString ignored;
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("Plan at https://example.org/plan and vornu:call?x"), {},
                                   &ignored),
              0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() == 1; }));
    const QModelIndex index = provider->indexForTableRow(0);
    // The row's text is the body in the message font at once; its link is marked later.
    const auto text = [&] { return provider->data(index, Provider::BodyTextRole).value<VQX3AttributedString>(); };
    EXPECT_EQ(text().string(), QStringLiteral("Plan at https://example.org/plan and vornu:call?x"));
    // The row's text is there before links are looked for. It must already have its final font, or
    // the row would change its height when the marking arrives.
    EXPECT_EQ(text().attributesAtIndex(0).font().family(), VQX3MessageTextMeasurer::messageFont().family());
    ASSERT_TRUE(runUntil([&] { return !provider->data(index, Provider::LinksRole).toList().isEmpty(); }));
    EXPECT_EQ(provider->data(index, Provider::LinksRole).toList().size(), 1) << "the program's own scheme stays text";
    // "Plan at " takes up the positions 0 to 7, so the link begins at 8. It is 24 characters long
    // and ends at 31, which makes position 40 part of the second address, where no anchor may be.
    const QTextCharFormat link = text().attributesAtIndex(8);
    EXPECT_EQ(link.anchorHref(), QStringLiteral("https://example.org/plan"));
    EXPECT_EQ(link.foreground().color(), VQX3NSAttributedStringExtension::standardBlueColor());
    EXPECT_TRUE(link.fontUnderline());
    EXPECT_EQ(link.font().family(), VQX3MessageTextMeasurer::messageFont().family()) << "the link keeps the font";
    EXPECT_FALSE(text().attributesAtIndex(40).isAnchor());

    QList<QUrl> opened;
    // Collects the URLs instead of opening a browser. It is set on this pane's row menus and
    // therefore ends with the window.
    pane()->rowMenus().setLinkOpener([&](const QUrl& url) { opened.append(url); });
    // A click on the link where it is painted opens it; a click beside it does not.
    QListView* table = pane()->messageTable();
    const auto* rows = dynamic_cast<const VQX3QIBMessageRowDelegate*>(table->itemDelegate());
    ASSERT_TRUE(rows);
    // There is one row, so index 0 of the view and table row 0 are the same message and no
    // conversion is needed.
    const QModelIndex shown = table->model()->index(0, 0);
    const QRect rowRect = table->visualRect(shown);
    const QRectF textRect = rows->messageText(rowRect, shown).rect;
    QPoint onLink(-1, -1);
    // Searches the text's first line from left to right for the first point that the delegate
    // reports as a link, then goes 6 points further, so that the click is well inside the link and
    // not on its edge.
    for (int x = int(textRect.left()); x < int(textRect.right()) && onLink.x() < 0; ++x) {
        const QPoint at(x, int(textRect.top()) + 4);
        if (!rows->linkAt(rowRect, shown, at).isEmpty()) {
            onLink = at + QPoint(6, 0);
        }
    }
    ASSERT_GE(onLink.x(), 0) << "the link is painted in the row";
    // Clicks at the same height but on the first word. Only the horizontal place differs, so the
    // link's own extent is what decides.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(int(textRect.left()) + 2, onLink.y()));
    EXPECT_TRUE(opened.isEmpty());
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/plan"))});

    // From the keyboard the row lists its links under their targets.
    opened.clear();
    pane()->rowMenus().rowActivated(0);
    // Looked up in the window by its name, because activating a row from the keyboard opens a menu
    // and returns nothing.
    auto* menu = table->window()->findChild<QMenu*>(VQX3AutomationQIBMessageLinksMenuIdentifier);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("https://example.org/plan"));
    // Triggers the entry directly, which spares the test the positions inside the menu. The same
    // opener as for the click is called.
    menu->actions()[0]->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/plan"))});
    menu->close();
}
// Text below a file is painted by a different part of the delegate than a plain message. The test
// shows that links there are found and opened in the same way.
TEST_F(ConversationViewTest, ALinkUnderAFileOpensFromItsRow) {
    const QString id = newConversation(ivan, 0);
    QString ignored;
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("Slides at https://example.org/deck"),
                                   {QStringLiteral("deck.pdf")}, &ignored),
              0);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() == 1; }));
    ASSERT_EQ(provider->kindOfRow(0), VQX3MessageRowKind::IncomingAttachment);
    const QModelIndex index = provider->indexForTableRow(0);
    provider->data(index, Provider::LinksRole);
    // The links are looked for in the background after the row is first read, so the role stays
    // empty for a moment and is asked for again until it is filled.
    ASSERT_TRUE(runUntil([&] { return !provider->data(index, Provider::LinksRole).toList().isEmpty(); }));
    QList<QUrl> opened;
    pane()->rowMenus().setLinkOpener([&](const QUrl& url) { opened.append(url); });
    QListView* table = pane()->messageTable();
    const auto* rows = dynamic_cast<const VQX3QIBMessageRowDelegate*>(table->itemDelegate());
    ASSERT_TRUE(rows);
    const QModelIndex shown = table->model()->index(0, 0);
    const QRect rowRect = table->visualRect(shown);
    // The rectangle for text under a file comes from fileMessageText. The place differs from that
    // of a plain message because the bubble for the file stands above it.
    const QRectF textRect = rows->fileMessageText(rowRect, shown).rect;
    ASSERT_FALSE(textRect.isEmpty());
    QPoint onLink(-1, -1);
    for (int x = int(textRect.left()); x < int(textRect.right()) && onLink.x() < 0; ++x) {
        const QPoint at(x, int(textRect.top()) + 4);
        if (!rows->linkAt(rowRect, shown, at).isEmpty()) {
            // A few points past the link's first pixel, for the same reason as in the plain
            // message: the click should not depend on rounding at the edge.
            onLink = at + QPoint(6, 0);
        }
    }
    ASSERT_GE(onLink.x(), 0) << "the link is painted under the file";
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/deck"))});
}
TEST(ConversationHistoryRows, TheLastMessageLineCountsTheMatchesDuringASearch) {
    using Model = VQX3ConversationListModel;
    // One match is written in the singular, three in the plural. With no match the count is left
    // out but the separating space remains.
    EXPECT_EQ(Model::searchMessageForMessage(QStringLiteral("Hello"), 1), QStringLiteral("(1 match) Hello"));
    EXPECT_EQ(Model::searchMessageForMessage(QStringLiteral("Hello"), 3), QStringLiteral("(3 matches) Hello"));
    EXPECT_EQ(Model::searchMessageForMessage(QStringLiteral("Hello"), 0), QStringLiteral(" Hello"));
}
TEST(ConversationHistoryRows, TheLooksFollowTheProviderAndNewsAndTheBadgeHidesForAnInactiveConversation) {
    using Model = VQX3ConversationListModel;
    using Look = Model::Look;
    // A conversation without news looks the same for both provider types. With news, provider 0
    // has a look of its own and provider 1 gets the other one.
    EXPECT_EQ(Model::lookFor(0, false), Look::Opened);
    EXPECT_EQ(Model::lookFor(1, false), Look::Opened);
    EXPECT_EQ(Model::lookFor(0, true), Look::NewProviderZero);
    EXPECT_EQ(Model::lookFor(1, true), Look::NewOther);
    // The cases show the order of precedence: hovering makes name and message white and the
    // message size 11, whatever the look was, but the badge keeps its colour, so news can still be
    // recognised under the pointer.
    struct Case {
        Look look;
        bool hovered;
        const char* name;
        const char* message;
        int messageSize;
        bool bold;
        const char* badge;
    } cases[] = {
        {Look::Opened, false, "VQX3BlueGray", "VQX3MidGray", 11, false, "qib-badge-g"},
        {Look::NewProviderZero, false, "VQX3PresenceRed", "VQX3ConversationHistoryLastMessageTextColor", 12, false,
         "qib-badge-r"},
        {Look::NewOther, false, "VQX3BlueGray", "VQX3MidGray", 12, true, "qib-badge-r"},
        {Look::NewProviderZero, true, "VQX3White", "VQX3White", 11, false, "qib-badge-r"},
    };
    for (const auto& c : cases) {
        const auto look = Model::rowLook(c.look, c.hovered);
        EXPECT_EQ(look.nameColor, QLatin1String(c.name)) << int(c.look) << c.hovered;
        EXPECT_EQ(look.messageColor, QLatin1String(c.message)) << int(c.look) << c.hovered;
        EXPECT_EQ(look.messageSize, c.messageSize) << int(c.look) << c.hovered;
        EXPECT_EQ(look.bold, c.bold) << int(c.look) << c.hovered;
        EXPECT_EQ(look.badgeImage, QLatin1String(c.badge)) << int(c.look) << c.hovered;
    }
    // Hovering keeps the time's look (it is hidden under the shortcuts).
    EXPECT_EQ(Model::rowLook(Look::NewProviderZero, true).timeColor, QStringLiteral("VQX3PresenceRed"));
    // The badge is empty for a count of zero even if a text is supplied, and for an inactive
    // conversation even if there are unread messages.
    EXPECT_EQ(Model::badgeText(0, QStringLiteral("0"), true), QString());
    EXPECT_EQ(Model::badgeText(5, QStringLiteral("5"), true), QStringLiteral("5"));
    EXPECT_EQ(Model::badgeText(5, QStringLiteral("5"), false), QString());
}

// Follows a history row with one known phone number through different call permissions, then
// through an open menu, and finally opens its conversation by a press. Availability lists whether
// calls are allowed, then audio, then video.
TEST_F(ConversationViewTest, AHistoryRowShowsTheOtherPartyAndItsCallShortcutsFollowTheGates) {
    const QString lena = QStringLiteral("lena@view.lorimel.test");
    // The details are stored before the conversation is created, so the name and the number are
    // known when the row is built.
    server().setParticipantDetails(
        lena, {QStringLiteral("Lena"), QStringLiteral("Lind"), {}, {{QStringLiteral("5200"), 1, true}}, {}});
    const QString id = newConversation(lena, 2);
    VQX3ConversationListViewController list(manager, std::make_shared<TestSupport::DefaultContainerSession>(),
                                            host->environment);
    list.resize(360, 420);
    list.show();
    auto* model = list.model();
    int row = -1;
    // The search for the row is part of the wait, because the model gains rows while events are
    // processed and the row's number is known only once it appears.
    ASSERT_TRUE(runUntil([&] {
        for (int i = 0; i < model->rowCount(); ++i) {
            if (model->conversationAtRow(i) && model->conversationAtRow(i)->conversationId() == id) {
                row = i;
            }
        }
        return row >= 0;
    }));
    const auto conversation = model->conversationAtRow(row);
    // Both seeded messages are unread. The badge below is read after this wait, as the count may
    // arrive later than the row.
    ASSERT_TRUE(runUntil([&] { return conversation->unreadMessageCount() == 2; }));
    const QModelIndex index = model->index(row);
    EXPECT_FALSE(index.data(VQX3ConversationListModel::AvatarRole).value<QImage>().isNull());
    EXPECT_EQ(index.data(VQX3ConversationListModel::BadgeRole).toString(), QStringLiteral("2"));
    EXPECT_FALSE(index.data(VQX3ConversationListModel::HistoricalRole).toBool());
    EXPECT_EQ(index.data(VQX3ConversationListModel::AttachmentImageRole).toString(), QString());
    EXPECT_EQ(index.data(VQX3ConversationListModel::LookRole).toInt(),
              int(VQX3ConversationListModel::lookFor(conversation->providerType(), true)));

    auto* audio = list.findChild<VQX3HoverButton*>(VQX3ConversationListViewController::CallButtonIdentifier);
    auto* video = list.findChild<VQX3HoverButton*>(VQX3ConversationListViewController::VideoButtonIdentifier);
    auto* open = list.findChild<VQX3HoverButton*>(VQX3ConversationListViewController::OpenButtonIdentifier);
    auto* more = list.findChild<VQX3HoverButton*>(VQX3ConversationListViewController::MenuButtonIdentifier);
    ASSERT_TRUE(audio && video && open && more);
    // Rows taken anew: both call shortcuts name the number, the one that is off too,
    // until the call states are reported again.
    host->environment->availability = [] { return Pane::CallAvailability{true, true, false}; };
    // Makes the list take its rows again, so the shortcuts start from fresh data and not from what
    // an earlier showing had left.
    list.setSearchActive(false);
    ASSERT_EQ(model->conversationAtRow(row), conversation);
    list.showShortcutsForRow(row);
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_FALSE(video->isEnabled());
    // Right after the rows are taken the video button names the number although it is off. The
    // later call of updateDialButtonStates replaces this by "No Phone Number".
    EXPECT_EQ(video->customToolTip(), QStringLiteral("Work 5200"));
    // Calling not allowed: no call shortcuts, whatever the gates report later.
    host->environment->availability = [] { return Pane::CallAvailability{false, true, true}; };
    list.showShortcutsForRow(row);
    EXPECT_FALSE(audio->isVisible());
    EXPECT_FALSE(video->isVisible());
    // The call permission is off, and a report of new dial states must not bring the buttons back,
    // even though audio and video are both given as possible.
    list.updateDialButtonStates();
    EXPECT_FALSE(audio->isVisible());
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(open->customToolTip(), QStringLiteral("Open Conversation"));
    EXPECT_EQ(more->customToolTip(), QStringLiteral("More options..."));
    // Audio possible, video not: the number on the one, "No Phone Number" on the other.
    host->environment->availability = [] { return Pane::CallAvailability{true, true, false}; };
    list.updateDialButtonStates();
    EXPECT_TRUE(audio->isVisible());
    EXPECT_TRUE(audio->isEnabled());
    EXPECT_EQ(audio->customToolTip(), QStringLiteral("Work 5200"));
    EXPECT_FALSE(video->isEnabled());
    EXPECT_EQ(video->customToolTip(), QStringLiteral("No Phone Number"));
    // Changed conversation data runs them again for the row shown.
    host->environment->availability = [] { return Pane::CallAvailability{true, false, true}; };
    // New conversation data takes the same way as a report of dial states. The answers are the
    // reverse of the ones before, so a button that was not updated would be noticed.
    list.didUpdateConversationData();
    EXPECT_FALSE(audio->isEnabled());
    EXPECT_EQ(audio->customToolTip(), QStringLiteral("No Phone Number"));
    EXPECT_TRUE(video->isEnabled());
    EXPECT_EQ(video->customToolTip(), QStringLiteral("Work 5200"));
    if (qEnvironmentVariableIsSet("LORIMEL_GRAB_DIR")) {
        list.grab().save(qEnvironmentVariable("LORIMEL_GRAB_DIR") + QStringLiteral("/history-row-hovered.png"));
    }
    // A menu of the row keeps it hovered while the pointer goes elsewhere.
    VQX3MenuWindow* menu = list.showConversationMenuForRow(row);
    ASSERT_TRUE(menu);
    ASSERT_TRUE(runUntil([&] { return menu->isVisible(); }));
    QEvent leave(QEvent::Leave);
    // The leave event is sent by hand, as it would come when the pointer moves from the row onto
    // the menu. The row must stay hovered, since the menu belongs to it.
    QApplication::sendEvent(list.tableView()->viewport(), &leave);
    EXPECT_EQ(list.hoveredRow(), row);
    EXPECT_FALSE(list.scrollingEnabled()) << "the list stands still under an open menu";
    // The pointer is moved away from the list before the menu closes. When it has closed, the list
    // looks where the pointer is and finds no row to hover.
    QCursor::setPos(list.mapToGlobal(QPoint(-80, -80)));
    menu->close();
    ASSERT_TRUE(runUntil([&] { return list.hoveredRow() == -1; }));
    EXPECT_TRUE(list.scrollingEnabled());

    // The press on the row opens its conversation, before the button is let go.
    EXPECT_FALSE(host->controller && host->controller->messagingConversation() == conversation);
    const QRect rowRect = list.tableView()->visualRect(model->index(row));
    // Sixty points from the left edge lie beyond the picture and on the name, away from the
    // shortcut buttons on the row.
    const QPoint onName(rowRect.left() + 60, rowRect.center().y());
    QTest::mousePress(list.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
    // Checked between press and release, which shows that the press alone opens the conversation.
    EXPECT_TRUE(host->controller && host->controller->messagingConversation() == conversation);
    QTest::mouseRelease(list.tableView()->viewport(), Qt::LeftButton, Qt::NoModifier, onName);
    // The function set here belongs to the environment shared with the window, so it is cleared
    // when the test no longer needs it.
    host->environment->availability = {};
}

TEST_F(ConversationViewTest, TheNewMessagesBannerShowsOnlyAwayFromTheBottomAndTakesTheListThere) {
    const QString id = newConversation(ivan, 40);
    open(id);
    auto* provider = pane()->messagesDataProvider();
    ASSERT_TRUE(runUntil([&] { return provider->numberOfRows() >= 15; }));
    auto* banner = child<QAbstractButton>(Pane::BannerIdentifier);
    ASSERT_TRUE(banner);
    auto* table = child<QListView>(Pane::MessageListIdentifier);
    // The first check needs the list to rest at its newest end. Opening takes it there, but the
    // layout may need a few events to do so.
    ASSERT_TRUE(runUntil([&] { return pane()->reading().isAtBottom(); }));
    // At the bottom a new message shows no banner.
    QString ignored;
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("Seen at once"), {}, &ignored), 0);
    // Waits for the message to become row 0, and the events after it give a wrongly shown banner
    // time to appear before its absence is checked.
    ASSERT_TRUE(runUntil([&] { return provider->textOfRow(0) == QStringLiteral("Seen at once"); }));
    TestSupport::processEvents();
    EXPECT_FALSE(banner->isVisible());
    // Scrolled up, an unread message shows it; its click goes to the newest and hides it.
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
    TestSupport::processEvents();
    // Confirms that half of the scroll range counts as away from the bottom and that handling the
    // events has not pulled the list down again.
    ASSERT_FALSE(pane()->reading().isAtBottom());
    ASSERT_EQ(server().postMessage(id, ivan, QStringLiteral("Look down"), {}, &ignored), 0);
    ASSERT_TRUE(runUntil([&] { return banner->isVisible(); }));
    EXPECT_EQ(banner->text(), QStringLiteral("New Message"));
    QTest::mouseClick(banner, Qt::LeftButton);
    // The click starts the way to the newest message, which is awaited before the banner is
    // checked; at the bottom it has nothing left to announce.
    ASSERT_TRUE(runUntil([&] { return pane()->reading().isAtBottom(); }));
    EXPECT_FALSE(banner->isVisible());
}
} // namespace ConversationViewTesting
