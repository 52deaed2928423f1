#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/CallLog/SimulatedCallLogServer.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct DeploymentTestStore {
    QStringList entries;
};

} // namespace

TEST(DeploymentTest, TheDeploymentOwnsOneCallServerAndItsStoresUntilTheSharedInstancesAreReset) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    auto server = deployment.callServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(SimulatedCallServer::sharedInstance(), server) << "the stand-ins reach the deployment's server";
    server->addAccount(QStringLiteral("ann@lorimel.test"), QStringLiteral("a"));
    deployment.store<DeploymentTestStore>().entries << QStringLiteral("kept");
    EXPECT_EQ(deployment.store<DeploymentTestStore>().entries, QStringList({"kept"}));

    resetSharedInstances();
    auto fresh = deployment.callServer();
    EXPECT_NE(fresh, server);
    EXPECT_FALSE(fresh->hasAccount(QStringLiteral("ann@lorimel.test")));
    EXPECT_TRUE(deployment.store<DeploymentTestStore>().entries.isEmpty());
}

TEST(DeploymentTest, ProvisionedAccountsReachTheCallServerWithTheirNamesAndMailbox) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    auto server = deployment.callServer();
    const QString alice = QStringLiteral("1001@demo.lorimel.test");
    ASSERT_TRUE(server->hasAccount(alice));
    EXPECT_EQ(server->displayNameForAccount(alice), QStringLiteral("Alice Archer"));
    EXPECT_EQ(server->voicemailNumber(alice), QStringLiteral("8000"));
    server->leaveVoicemail(alice, QStringLiteral("bob@demo.lorimel.test"));
    EXPECT_TRUE(server->isMessageWaiting(alice));
}

TEST(DeploymentTest, TheDemoUsersLineHasCallFeatures) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    deployment.addDemoParties();
    const auto& features = deployment.callServer()->callFeatures();
    const QString alice = QStringLiteral("1001@demo.lorimel.test");
    EXPECT_TRUE(features.isFeatureAllowed(alice, 2)) << "call forwarding";
    EXPECT_TRUE(features.isFeatureAllowed(alice, 11)) << "group pickup";
    EXPECT_EQ(features.autodials(alice).size(), 2);
    EXPECT_FALSE(features.isFeatureAllowed(QStringLiteral("1002@demo.lorimel.test"), 2));
}

TEST(DeploymentTest, TheDemoUserStartsWithCallsAndConversationsOnce) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    deployment.addDemoParties();
    deployment.addDemoParties();
    const auto calls =
        deployment.store<SimulatedCallLogServer>().initialHistory(QStringLiteral("1001@demo.lorimel.test"));
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls.last().displayName, QStringLiteral("Carol Castillo")) << "the newest: a missed call";
    EXPECT_EQ(calls.last().actionType, 1);
    for (qsizetype i = 1; i < calls.size(); ++i) {
        EXPECT_LT(calls.at(i - 1).startTime, calls.at(i).startTime) << "oldest first";
    }

    auto& messaging = deployment.store<SimulatedMessagingServer>();
    const QString alice = QStringLiteral("1001@demo.lorimel.test"); // her messaging address is her line
    const auto conversations = messaging.conversationsOf(alice);
    ASSERT_EQ(conversations.size(), 3) << "not twice";
    int unread = 0;
    for (const auto& conversation : conversations) {
        unread += messaging.unreadCount(conversation.conversationId, alice);
        EXPECT_FALSE(conversation.messages.isEmpty());
        EXPECT_LT(conversation.messages.last().received, QDateTime::currentDateTimeUtc());
    }
    EXPECT_EQ(unread, 1) << "Carol's question";
    EXPECT_TRUE(messaging.conversationsOf(QStringLiteral("carol@demo.lorimel.test")).size() == 1);

    // A message from someone outside the conversation makes none.
    EXPECT_TRUE(
        messaging
            .addEarlierConversation({alice, QStringLiteral("bob@demo.lorimel.test")}, QString(), 0,
                                    {{QStringLiteral("mallory@demo.lorimel.test"), QStringLiteral("Hi"), 5, {}}})
            .isEmpty());
    EXPECT_EQ(messaging.conversationsOf(alice).size(), 3);
}
