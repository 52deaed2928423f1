#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"

#include <gtest/gtest.h>

namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString bob = QStringLiteral("bob@demo.lorimel.test");

SimulatedMessagingServer& server() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }
} // namespace

TEST(MessagingServerTest, ADemoUsersAnswerDiesWithTheServerThatWasReset) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    QString first;
    ASSERT_EQ(server().createConversation(alice, {bob}, {}, 0, &first), 0);
    ASSERT_EQ(server().postMessage(first, alice, QStringLiteral("Hi"), {}, nullptr), 0);
    clock->advance(5);
    ASSERT_EQ(server().conversation(first)->messages.size(), 2);
    EXPECT_EQ(server().conversation(first)->messages.last().body,
              SimulatedMessagingServer::cannedReply(bob, QStringLiteral("Hi")));

    // An answer still to come when the server is reset never reaches the new one,
    // whose first conversation has the same identifier.
    ASSERT_EQ(server().postMessage(first, alice, QStringLiteral("Again"), {}, nullptr), 0);
    resetSharedInstances();
    Clock::setCurrent(clock);
    QString second;
    ASSERT_EQ(server().createConversation(alice, {bob}, {}, 0, &second), 0);
    ASSERT_EQ(second, first);
    clock->advance(5);
    EXPECT_TRUE(server().conversation(second)->messages.isEmpty());
    Clock::setCurrent(nullptr);
}
