/*
 * Puts the messaging model through its paces against a simulated server and checks the rows,
 * counts, dates and callbacks that come out at the client's end. The tests share one path: start a
 * service for one user, create a manager on it, wait for Loaded, create a conversation on the
 * server and wait until the manager lists it. Later changes are made on the server and reach the
 * client through the event loop, so a check on their effect comes after a runUntil. Two recording
 * delegates stand in for the view: one counts callbacks, the other logs row changes and passes
 * them on to the table's model.
 */
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "support/TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using TestSupport::runUntil;

namespace {
const QString rowsUser = QStringLiteral("alice@demo.lorimel.test");
const QString rowsPeer = QStringLiteral("bob@demo.lorimel.test");

// The tests change the server through this reference and read the effect from the manager's side.
// They address their conversation by the id that createConversation filled in, so they do not
// depend on what else the store holds.
SimulatedMessagingServer& rowsServer() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

// Keeps the order of the messages, so one comparison checks both which messages are there and how
// they are sorted, and a failure prints readable texts instead of pointers.
QStringList bodiesOf(const std::vector<std::shared_ptr<KXMessage>>& messages) {
    QStringList result;
    for (const auto& message : messages) {
        result.append(message->body());
    }
    return result;
}
} // namespace

// Follows one conversation through its early states: new, shown, with an animated emoji among its
// messages, then with a file. The steps build on one another, since the emoji dictionary set
// halfway stays in force for the row checks after it.
TEST(ConversationRowsTest, AnimatedEmojisStandAloneAndTheTableKeepsItsRowsForThePrecedingRow) {
    auto service = std::make_shared<KXMessagingService>(rowsUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
    ASSERT_EQ(rowsServer().createConversation(rowsPeer, {rowsUser}, {}, 0, &id), 0);
    rowsServer().seedMessages(id, rowsPeer, 3, QStringLiteral("Message"));
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    // Both conditions are awaited because the checks below index three messages. The download flag
    // by itself would not prove that the seeded messages have arrived.
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded() && conversation->messagesArray().size() == 3u; }));

    // Not shown yet, with messages since the last access: a new conversation.
    EXPECT_TRUE(conversation->newConversation());
    conversation->setWasUpdated(true);
    EXPECT_FALSE(conversation->newConversation());

    // A body counts as an animated emoji when the dictionary has it as a key. Before the
    // dictionary is set the same text is ordinary, and an empty body is ordinary too.
    EXPECT_FALSE(conversation->messageIsAnimoji(QStringLiteral("Message 1")));
    EXPECT_FALSE(conversation->messageIsAnimoji(QString()));
    conversation->setEmojisDict({{QStringLiteral("Message 1"), QStringLiteral("wave")}});
    EXPECT_TRUE(conversation->messageIsAnimoji(QStringLiteral("Message 1")));
    EXPECT_EQ(bodiesOf(conversation->messages()),
              QStringList({QStringLiteral("Message 2"), QStringLiteral("Message 1"), QStringLiteral("Message 0")}));

    // The preceding row is read from the rows shown, which follow the messages.
    const auto rows = conversation->singledMessagesArray();
    // Rows run from newest to oldest, so the row preceding rows[0] in time is rows[1]. The oldest
    // row has no predecessor and gives null, as does a null message.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(conversation->messagePrecedingMessage(rows[0]), rows[1]);
    EXPECT_EQ(conversation->messagePrecedingMessage(rows[2]), nullptr);
    EXPECT_EQ(conversation->messagePrecedingMessage(nullptr), nullptr);

    // The messaging server's drafts may be given up, the cloud's not.
    EXPECT_TRUE(conversation->canLeaveDraft());

    // Files: the conversation has some, unviewed until read.
    EXPECT_FALSE(conversation->hasAttachments());
    QString messageId;
    ASSERT_EQ(rowsServer().postMessage(id, rowsPeer, QStringLiteral("See"), {QStringLiteral("plan.pdf")}, &messageId),
              0);
    ASSERT_TRUE(runUntil([&] { return conversation->hasAttachments(); }));
    EXPECT_TRUE(conversation->hasUnviewedAttachment());
    // Reading clears the unviewed mark but leaves the attachment itself, which is why
    // hasAttachments is checked once more after the wait.
    ASSERT_EQ(rowsServer().markAllRead(id, rowsUser), 0);
    ASSERT_TRUE(runUntil([&] { return !conversation->hasUnviewedAttachment(); }));
    EXPECT_TRUE(conversation->hasAttachments());
    EXPECT_FALSE(conversation->formatedLatestEntryTimeStampString().isEmpty());
    // The expected text comes from the same formatter, which keeps the check independent of the
    // time zone and the day on which the test runs.
    EXPECT_EQ(conversation->formatedLatestEntryTimeStampString(),
              VQX3NSDate::qibFormattedDateStringForDate(conversation->latestEntryTimestamp()));
    manager->cleanUp();
}

namespace {
// Counts callbacks from zero. A test attaches it only after the conversation is there, and reads
// the counters as lower bounds or against an earlier value where more callbacks may come in.
class CountsRecorder : public VQX3MessagingConversationDelegate {
public:
    void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) override { ++updates; }
    void didChangeUnreadMessageCount() override { ++unreadChanges; }
    void didReceiveNewPrukMessage() override { ++newCloudMessages; }
    int newCloudMessages = 0;
    int updates = 0;
    int unreadChanges = 0;
};
} // namespace

TEST(ConversationRowsTest, ChangedCountsAndANewerEntryReachTheViewAndTheManager) {
    auto service = std::make_shared<KXMessagingService>(rowsUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
    ASSERT_EQ(rowsServer().createConversation(rowsPeer, {rowsUser}, {}, 0, &id), 0);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    // The delegate is attached after the download, so updates from loading the conversation do not
    // count towards the numbers checked below.
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    auto view = std::make_shared<CountsRecorder>();
    conversation->setMessagingDelegate(view);

    QString messageId;
    ASSERT_EQ(rowsServer().postMessage(id, rowsPeer, QStringLiteral("Hello"), {}, &messageId), 0);
    // One posted message moves two numbers, the message count and the unread count, and both are
    // announced through didChangeUnreadMessageCount. Hence two calls are expected for a single
    // message.
    ASSERT_TRUE(runUntil([&] { return view->unreadChanges >= 2; })) << "message count and unread count";
    EXPECT_GE(view->updates, 2);
    EXPECT_EQ(manager->lastReceivedMessageDate(), conversation->latestEntryTimestamp());

    // Reading changes only the unread count.
    const int before = view->unreadChanges;
    ASSERT_EQ(rowsServer().markAllRead(id, rowsUser), 0);
    // Compared with the count taken just before, because the posted message may already have
    // caused more than two calls. Reading must add one call and no second one for the unchanged
    // message count.
    ASSERT_TRUE(runUntil([&] { return view->unreadChanges == before + 1; }));
    manager->cleanUp();
}

TEST(ConversationRowsTest, ACloudMessageFromSomeoneElseIsAnnouncedOnceToTheView) {
    auto service = std::make_shared<KXMessagingService>(rowsUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
    // The fourth argument decides the provider type: passing 1 here gives the conversation
    // providerType 1, which the assertion below confirms before the announcement is tested.
    ASSERT_EQ(rowsServer().createConversation(rowsPeer, {rowsUser}, {}, 1, &id), 0);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_EQ(conversation->providerType(), 1u);
    auto view = std::make_shared<CountsRecorder>();
    conversation->setMessagingDelegate(view);

    QString messageId;
    ASSERT_EQ(rowsServer().postMessage(id, rowsPeer, QStringLiteral("From the cloud"), {}, &messageId), 0);
    ASSERT_TRUE(runUntil([&] { return view->newCloudMessages == 1; }));
    EXPECT_EQ(conversation->lastPrukMessageDate(), conversation->latestEntryTimestamp());
    EXPECT_EQ(conversation->lastMessageString(), QStringLiteral("From the cloud"));

    // The user's own message is no news.
    ASSERT_EQ(rowsServer().postMessage(id, rowsUser, QStringLiteral("Mine"), {}, &messageId), 0);
    // The user's own message moves the latest entry forward while lastPrukMessageDate stays at the
    // other person's message. That difference is something to wait for, so the unchanged counter
    // is checked after the message arrived and not before.
    ASSERT_TRUE(runUntil([&] { return conversation->latestEntryTimestamp() > conversation->lastPrukMessageDate(); }));
    TestSupport::processEvents();
    EXPECT_EQ(view->newCloudMessages, 1);
    manager->cleanUp();
}

namespace {
// The rows a conversation reports, as the table's model takes them.
class RowsRecorder : public VQX3MessagingConversationDelegate {
public:
    // Keeps a plain pointer, so the provider has to outlive the recorder's use. The test declares
    // the provider first and the recorder after it.
    explicit RowsRecorder(VQX3QIBMessagesDataProvider* provider) : provider(provider) {}
    // Logs the change in a short form such as "removed 3+2" for two rows from row 3, then hands it
    // to the provider, so the log and the model's signals describe the same event.
    void didRemoveMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int first, int count) override {
        told.append(QStringLiteral("removed %1+%2").arg(first).arg(count));
        provider->conversationDidRemoveRows(first, count);
    }
    void didInsertMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int first, int count) override {
        told.append(QStringLiteral("inserted %1+%2").arg(first).arg(count));
        provider->conversationDidInsertRows(first, count);
    }
    void didChangeMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int first, int count) override {
        told.append(QStringLiteral("changed %1+%2").arg(first).arg(count));
        provider->conversationDidChangeRows(first, count);
    }
    VQX3QIBMessagesDataProvider* provider;
    QStringList told;
};
} // namespace

// A new message inserts its row, a message that joins the newest run changes that row
// and an older page inserts rows at the far end: the model takes just those rows, never
// all of them again.
TEST(ConversationRowsTest, TheConversationReportsTheRowsItInsertsAndTheTableTakesOnlyThose) {
    auto service = std::make_shared<KXMessagingService>(rowsUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
    ASSERT_EQ(rowsServer().createConversation(rowsPeer, {rowsUser}, {}, 0, &id), 0);
    rowsServer().seedMessages(id, rowsPeer, 20, QStringLiteral("Message"));
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    // Twenty messages are seeded and one page is loaded. The page size is 15, as the row counts
    // below show, which leaves five older messages for the paging step at the end.
    ASSERT_EQ(conversation->singledMessagesArray().size(), size_t(VQX3MessagingConversation::PageSize));

    VQX3QIBMessagesDataProvider provider;
    // The provider takes its rows before the spies exist. The reset that belongs to the first load
    // is therefore not counted, and the final check for zero resets covers just the later changes.
    provider.configureWithConversation(conversation);
    auto view = std::make_shared<RowsRecorder>(&provider);
    conversation->setMessagingDelegate(view);
    QSignalSpy inserted(&provider, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&provider, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&provider, &QAbstractItemModel::modelReset);

    ASSERT_EQ(rowsServer().postMessage(id, rowsPeer, QStringLiteral("Hello"), {}, nullptr), 0);
    ASSERT_TRUE(runUntil([&] { return provider.numberOfRows() == 16; }));
    EXPECT_EQ(view->told, QStringList{QStringLiteral("inserted 0+1")});
    EXPECT_EQ(provider.messageAtRow(0)->body(), QStringLiteral("Hello"));
    // Table row 0 is the newest message while the model lists the oldest first. With 16 rows,
    // table row 0 is model row 15, and that is the second argument of rowsInserted.
    ASSERT_EQ(inserted.count(), 1);
    // The newest row is the list's last.
    EXPECT_EQ(inserted.first().at(1).toInt(), 15);

    // Right after it from the same sender: the same row, which now shows both.
    view->told.clear();
    ASSERT_EQ(rowsServer().postMessage(id, rowsPeer, QStringLiteral("Are you there?"), {}, nullptr), 0);
    ASSERT_TRUE(runUntil([&] { return !view->told.isEmpty(); }));
    EXPECT_EQ(view->told, QStringList{QStringLiteral("changed 0+1")});
    EXPECT_EQ(provider.numberOfRows(), 16);
    EXPECT_TRUE(provider.textOfRow(0).endsWith(QStringLiteral("Are you there?")))
        << provider.textOfRow(0).toStdString();
    EXPECT_EQ(changed.count(), 1);

    // The older page comes in at the far end (the top of the list).
    view->told.clear();
    conversation->fetchMessagesEarlierThanLastMessage();
    ASSERT_TRUE(runUntil([&] { return provider.numberOfRows() == 21; }));
    // The 16 rows in place keep the numbers 0 to 15, so the five remaining messages enter at 16 to
    // 20 and "Message 0" ends up in row 20.
    EXPECT_EQ(view->told, QStringList{QStringLiteral("inserted 16+5")});
    EXPECT_EQ(provider.messageAtRow(20)->body(), QStringLiteral("Message 0"));
    EXPECT_EQ(reset.count(), 0) << "no row was taken again";
    manager->cleanUp();
}
