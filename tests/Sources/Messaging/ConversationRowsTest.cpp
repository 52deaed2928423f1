#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::runUntil;

namespace {
const QString rowsUser = QStringLiteral("alice@demo.lorimel.test");
const QString rowsPeer = QStringLiteral("bob@demo.lorimel.test");

SimulatedMessagingServer& rowsServer() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

QStringList bodiesOf(const std::vector<std::shared_ptr<KXMessage>>& messages) {
    QStringList result;
    for (const auto& message : messages) {
        result.append(message->body());
    }
    return result;
}
} // namespace

TEST(ConversationRowsTest, AnimatedEmojisStandAloneAndTheTableKeepsItsRowsForThePrecedingRow) {
    auto service = std::make_shared<KXMessagingService>(rowsUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service);
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
    ASSERT_EQ(rowsServer().createConversation(rowsPeer, {rowsUser}, {}, 0, &id), 0);
    rowsServer().seedMessages(id, rowsPeer, 3, QStringLiteral("Message"));
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded() && conversation->messagesArray().size() == 3u; }));

    // Not shown yet, with messages since the last access: a new conversation.
    EXPECT_TRUE(conversation->newConversation());
    conversation->setWasUpdated(true);
    EXPECT_FALSE(conversation->newConversation());

    EXPECT_FALSE(conversation->messageIsAnimoji(QStringLiteral("Message 1")));
    EXPECT_FALSE(conversation->messageIsAnimoji(QString()));
    conversation->setEmojisDict({{QStringLiteral("Message 1"), QStringLiteral("wave")}});
    EXPECT_TRUE(conversation->messageIsAnimoji(QStringLiteral("Message 1")));
    EXPECT_EQ(bodiesOf(conversation->messages()),
              QStringList({QStringLiteral("Message 2"), QStringLiteral("Message 1"), QStringLiteral("Message 0")}));

    // The preceding row is read from the rows the table last took.
    EXPECT_TRUE(conversation->singledMessagesArray().empty());
    conversation->refreshQIBMessages();
    const auto rows = conversation->singledMessagesArray();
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
    ASSERT_EQ(rowsServer().markAllRead(id, rowsUser), 0);
    ASSERT_TRUE(runUntil([&] { return !conversation->hasUnviewedAttachment(); }));
    EXPECT_TRUE(conversation->hasAttachments());
    EXPECT_FALSE(conversation->formatedLatestEntryTimeStampString().isEmpty());
    EXPECT_EQ(conversation->formatedLatestEntryTimeStampString(),
              VQX3NSDate::qibFormattedDateStringForDate(conversation->latestEntryTimestamp()));
    manager->cleanUp();
}

namespace {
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
    auto manager = VQX3QIBMessagingManager::create(service);
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
    ASSERT_EQ(rowsServer().createConversation(rowsPeer, {rowsUser}, {}, 0, &id), 0);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    auto view = std::make_shared<CountsRecorder>();
    conversation->setMessagingDelegate(view);

    QString messageId;
    ASSERT_EQ(rowsServer().postMessage(id, rowsPeer, QStringLiteral("Hello"), {}, &messageId), 0);
    ASSERT_TRUE(runUntil([&] { return view->unreadChanges >= 2; })) << "message count and unread count";
    EXPECT_GE(view->updates, 2);
    EXPECT_EQ(manager->lastReceivedMessageDate(), conversation->latestEntryTimestamp());

    // Reading changes only the unread count.
    const int before = view->unreadChanges;
    ASSERT_EQ(rowsServer().markAllRead(id, rowsUser), 0);
    ASSERT_TRUE(runUntil([&] { return view->unreadChanges == before + 1; }));
    manager->cleanUp();
}

TEST(ConversationRowsTest, ACloudMessageFromSomeoneElseIsAnnouncedOnceToTheView) {
    auto service = std::make_shared<KXMessagingService>(rowsUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service);
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    QString id;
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
    ASSERT_TRUE(runUntil([&] { return conversation->latestEntryTimestamp() > conversation->lastPrukMessageDate(); }));
    TestSupport::processEvents();
    EXPECT_EQ(view->newCloudMessages, 1);
    manager->cleanUp();
}
