#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/SimulatedDeployment.h"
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
