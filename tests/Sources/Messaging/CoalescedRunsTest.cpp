/*
 * Checks how a conversation folds quick successive messages of one sender into a single row headed
 * by the oldest. Messages are posted straight to the shared simulated server and reach the
 * client's conversation later, so the checks wait for them to arrive. The result is then read from
 * several sides: the flat message array, the visible rows, the members of a run, their joined text
 * and their unread part. Read marks and an animated emoji change those answers near the end, so
 * the order of the steps matters.
 */
#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using TestSupport::runUntil;

namespace {
const QString runUser = QStringLiteral("alice@demo.lorimel.test");
const QString runPeer = QStringLiteral("bob@demo.lorimel.test");

SimulatedMessagingServer& runServer() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

QStringList runBodiesOf(const std::vector<std::shared_ptr<KXMessage>>& messages) {
    QStringList result;
    for (const auto& message : messages) {
        result.append(message->body());
    }
    return result;
}

std::shared_ptr<KXMessage> runMessageWithBody(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                              const QString& body) {
    for (const auto& message : conversation->messagesArray()) {
        if (message->body() == body) {
            return message;
        }
    }
    return nullptr;
}
} // namespace

TEST(CoalescedRunsTest, QuickMessagesOfOneSenderShowAsOneRowHeadedByTheOldest) {
    auto service = std::make_shared<KXMessagingService>(runUser);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    // No demo answer in between: the test posts every message itself.
    runServer().setAutoReply(runPeer, false);
    QString id;
    ASSERT_EQ(runServer().createConversation(runPeer, {runUser}, {}, 0, &id), 0);
    // Older history, a minute apart: separate messages.
    runServer().seedMessages(id, runPeer, 2, QStringLiteral("Old"));
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    // Waiting for both history messages fixes the starting count, so the later wait for 8 means
    // these 2 plus the 6 posted below.
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded() && conversation->messagesArray().size() == 2u; }));

    QString twoId;
    QString seeId;
    ASSERT_EQ(runServer().postMessage(id, runPeer, QStringLiteral("Head"), {}, nullptr), 0);
    ASSERT_EQ(runServer().postMessage(id, runPeer, QStringLiteral("Two"), {}, &twoId), 0);
    ASSERT_EQ(runServer().postMessage(id, runPeer, QStringLiteral("See"), {QStringLiteral("plan.pdf")}, &seeId), 0);
    ASSERT_EQ(runServer().postMessage(id, runPeer, QStringLiteral("Three"), {}, nullptr), 0);
    ASSERT_EQ(runServer().postMessage(id, runUser, QStringLiteral("Mine"), {}, nullptr), 0);
    ASSERT_EQ(runServer().postMessage(id, runPeer, QStringLiteral("After"), {}, nullptr), 0);
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 8u; }));

    QStringList coalesced;
    for (const auto& message : conversation->messagesArray()) {
        if (message->isCoalesced()) {
            coalesced.append(message->body());
        }
    }
    // The first of the new messages came more than a minute after the history, and
    // another sender breaks a run.
    EXPECT_EQ(coalesced, QStringList({QStringLiteral("Three"), QStringLiteral("See"), QStringLiteral("Two")}));
    // The array runs from newest to oldest. Of its 8 messages the 3 coalesced ones give up their
    // rows, which leaves 5. After keeps its own row because Mine stands between it and the earlier
    // messages of the same sender.
    EXPECT_EQ(runBodiesOf(conversation->messages()),
              QStringList({QStringLiteral("After"), QStringLiteral("Mine"), QStringLiteral("Head"),
                           QStringLiteral("Old 1"), QStringLiteral("Old 0")}));

    const auto head = runMessageWithBody(conversation, QStringLiteral("Head"));
    ASSERT_TRUE(head);
    // The message with a file stays a row of its own content but does not end the run.
    EXPECT_EQ(runBodiesOf(conversation->listOfMessagesForCoalesceMessage(head)),
              QStringList({QStringLiteral("Two"), QStringLiteral("Three")}));
    // The joined text leaves out the head's own body and puts two carriage returns before each
    // member, the first included. See is missing because its file keeps it out of the list above.
    EXPECT_EQ(conversation->bodyForCoalesceMessage(head), QStringLiteral("\r\rTwo\r\rThree"));
    // The unread part goes by message and not by joined text, so the one with the file belongs to
    // it.
    EXPECT_EQ(runBodiesOf(conversation->unreadCoalescedMessagesSinceMessage(head)),
              QStringList({QStringLiteral("Two"), QStringLiteral("See"), QStringLiteral("Three")}));

    // The walk ends at the first message that does not continue the run.
    const auto three = runMessageWithBody(conversation, QStringLiteral("Three"));
    // Three is itself part of a run, but the next newer message is Mine from the other user, so
    // the walk from Three finds nothing. A null start gives the same empty answers.
    EXPECT_TRUE(conversation->listOfMessagesForCoalesceMessage(three).empty());
    EXPECT_TRUE(conversation->bodyForCoalesceMessage(three).isEmpty());
    EXPECT_TRUE(conversation->unreadCoalescedMessagesSinceMessage(three).empty());
    EXPECT_TRUE(conversation->listOfMessagesForCoalesceMessage(nullptr).empty());
    EXPECT_TRUE(conversation->bodyForCoalesceMessage(nullptr).isEmpty());
    EXPECT_TRUE(conversation->unreadCoalescedMessagesSinceMessage(nullptr).empty());

    // Read messages leave the unread part of the run.
    ASSERT_EQ(runServer().markRead(runUser, {twoId, seeId}), 0);
    // The wait polls the queried value itself, since the read marks have to come back from the
    // server first. Two and See drop out, leaving 1 of 3.
    ASSERT_TRUE(runUntil([&] { return conversation->unreadCoalescedMessagesSinceMessage(head).size() == 1u; }));
    EXPECT_EQ(runBodiesOf(conversation->unreadCoalescedMessagesSinceMessage(head)),
              QStringList({QStringLiteral("Three")}));

    // An animated emoji ends the run: it shows on its own.
    conversation->setEmojisDict({{QStringLiteral("Three"), QStringLiteral("wave")}});
    EXPECT_EQ(runBodiesOf(conversation->listOfMessagesForCoalesceMessage(head)), QStringList({QStringLiteral("Two")}));
    // Three is no longer folded into Head's row, so it comes back as a row of its own and the
    // count rises from 5 to 6.
    EXPECT_EQ(runBodiesOf(conversation->messages()),
              QStringList({QStringLiteral("After"), QStringLiteral("Mine"), QStringLiteral("Three"),
                           QStringLiteral("Head"), QStringLiteral("Old 1"), QStringLiteral("Old 0")}));
    manager->cleanUp();
    // The server outlives this test, so the automatic answer is switched on again for later ones.
    runServer().setAutoReply(runPeer, true);
}
