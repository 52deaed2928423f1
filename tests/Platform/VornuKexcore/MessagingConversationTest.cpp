// A message that failed to send stays among the conversation's messages: the data set of
// a retrieval already under way lists it once, as its newest, through further failures
// and its sending, until it is removed.

#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace failed_message_listing {
namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");
// Not a demo user: nobody answers.
const QString erin = QStringLiteral("erin@example.test");

SimulatedMessagingServer& messagingServer() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }

// Sends the message and waits for the outcome: the error, if any.
std::optional<Error> sendAndWait(const std::shared_ptr<KXMessage>& message) {
    bool done = false;
    std::optional<Error> outcome;
    message->sendWithCompletionHandler([&](const std::optional<Error>& error) {
        outcome = error;
        done = true;
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return done; }));
    return outcome;
}

std::shared_ptr<KXMessage> draftWithBody(KXMessagingConversation& conversation, const QString& body) {
    auto draft = conversation.createMessage();
    bool set = false;
    draft->setBodyAndReportTyping(body, [&](const std::optional<Error>&) { set = true; });
    EXPECT_TRUE(TestSupport::runUntil([&] { return set; }));
    return draft;
}
} // namespace

TEST(MessagingConversationTest, AFailedMessageIsListedOnceByTheLiveRetrievalUntilRemoved) {
    QString id;
    ASSERT_EQ(messagingServer().createConversation(alice, {erin}, {}, 0, &id), 0);
    ASSERT_EQ(messagingServer().postMessage(id, erin, QStringLiteral("Hello"), {}, nullptr), 0);
    auto service = std::make_shared<KXMessagingService>(alice);
    service->start();
    auto conversation = service->conversationWithId(id);
    ASSERT_TRUE(conversation);
    const auto retrieval = conversation->messages();
    const auto listed = retrieval->dataSet();
    ASSERT_TRUE(TestSupport::runUntil([&] { return listed->count() == 1; }));

    // Refused: listed as the newest, once, also through a second refusal.
    messagingServer().setFailure(SimulatedMessagingOperation::Send, KXErrorNotAllowed);
    const auto lost = draftWithBody(*conversation, QStringLiteral("Lost words"));
    ASSERT_TRUE(sendAndWait(lost));
    ASSERT_EQ(listed->count(), 2);
    EXPECT_EQ(listed->objectAtIndex(0), lost);
    EXPECT_EQ(lost->status(), KXMessageStatus::Failed);
    EXPECT_EQ(conversation->failedMessages(), QList<std::shared_ptr<KXMessage>>{lost});
    ASSERT_TRUE(sendAndWait(lost));
    EXPECT_EQ(listed->count(), 2);

    // Taken at last: still the one entry, now sent.
    messagingServer().setFailure(SimulatedMessagingOperation::Send, 0);
    ASSERT_FALSE(sendAndWait(lost));
    EXPECT_EQ(listed->count(), 2);
    EXPECT_EQ(listed->objectAtIndex(0), lost);
    EXPECT_EQ(lost->status(), KXMessageStatus::Completed);
    EXPECT_TRUE(conversation->failedMessages().isEmpty());

    // Another refused one, removed: it leaves the list.
    messagingServer().setFailure(SimulatedMessagingOperation::Send, KXErrorNotAllowed);
    const auto unwanted = draftWithBody(*conversation, QStringLiteral("Unwanted"));
    ASSERT_TRUE(sendAndWait(unwanted));
    ASSERT_EQ(listed->count(), 3);
    bool removed = false;
    conversation->removeMessage(unwanted, [&](const std::optional<Error>& error) { removed = !error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return removed; }));
    EXPECT_EQ(listed->count(), 2);
    EXPECT_FALSE(listed->array().contains(unwanted));
    EXPECT_TRUE(conversation->failedMessages().isEmpty());
    // A new retrieval lists what the conversation has, the same way.
    EXPECT_EQ(conversation->messages()->dataSet()->array(), listed->array());
}

} // namespace failed_message_listing
