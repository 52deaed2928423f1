#include "Platform/Foundation/SharedInstances.h"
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
