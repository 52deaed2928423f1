// The simulated deployment's provisioning: settings files, discovery, credentials, control.

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QString Alice = QStringLiteral("alice@demo.lorimel.test");

QJsonObject sections(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object().value(QStringLiteral("sections")).toObject();
}

} // namespace

TEST(ProvisioningTest, DemoDeploymentServesSettingsOnlyWithTheRightCredentials) {
    auto& provisioning = SimulatedProvisioning::shared();
    const QUrl url = provisioning.settingsUrl(SimulatedProvisioning::DemoDomain);
    EXPECT_TRUE(provisioning.servesHost(url.host()));
    EXPECT_FALSE(provisioning.servesHost(QStringLiteral("provisioning.example.com")));
    EXPECT_EQ(provisioning.settingsFile(url, Alice, QStringLiteral("wrong")).status, 401);
    EXPECT_EQ(provisioning.settingsFile(url, QString(), QString()).status, 401);
    EXPECT_EQ(provisioning.settingsFile(QUrl(url.toString() + QStringLiteral("x")), Alice, QStringLiteral("alice-demo"))
                  .status,
              404);
    const auto response = provisioning.settingsFile(url, Alice, QStringLiteral("alice-demo"));
    ASSERT_EQ(response.status, 200);
    EXPECT_EQ(sections(response.body)
                  .value(QStringLiteral("sipConfiguration"))
                  .toObject()
                  .value(QStringLiteral("sipUsername"))
                  .toObject()
                  .value(QStringLiteral("value"))
                  .toString(),
              QStringLiteral("1001"));
    const auto discovered = provisioning.discover(Alice);
    ASSERT_TRUE(discovered.has_value());
    EXPECT_EQ(discovered->first().second, url);
    EXPECT_FALSE(provisioning.discover(QStringLiteral("x@unknown.test")).has_value());
}

TEST(ProvisioningTest, ControlApiLocksItemsPublishesPendingUpdatesAndChangesPasswords) {
    auto& provisioning = SimulatedProvisioning::shared();
    const QUrl url = provisioning.settingsUrl(SimulatedProvisioning::DemoDomain);
    provisioning.lockItem(Alice, QStringLiteral("sipConfiguration.sipUsername"));
    provisioning.setPendingUpdate(Alice, QStringLiteral("videoConfiguration.enableVideo"), false);
    auto body = sections(provisioning.settingsFile(url, Alice, QStringLiteral("alice-demo")).body);
    EXPECT_TRUE(body.value(QStringLiteral("sipConfiguration"))
                    .toObject()
                    .value(QStringLiteral("sipUsername"))
                    .toObject()
                    .value(QStringLiteral("locked"))
                    .toBool());
    EXPECT_TRUE(body.value(QStringLiteral("videoConfiguration"))
                    .toObject()
                    .value(QStringLiteral("enableVideo"))
                    .toObject()
                    .value(QStringLiteral("value"))
                    .toBool());
    EXPECT_TRUE(provisioning.hasPendingUpdate(Alice));
    body = sections(provisioning.settingsFile(url, Alice, QStringLiteral("alice-demo"), true).body);
    EXPECT_FALSE(body.value(QStringLiteral("videoConfiguration"))
                     .toObject()
                     .value(QStringLiteral("enableVideo"))
                     .toObject()
                     .value(QStringLiteral("value"))
                     .toBool());
    EXPECT_FALSE(provisioning.hasPendingUpdate(Alice));

    provisioning.setPassword(Alice, SimulatedProvisioning::SipService, QStringLiteral("changed"));
    EXPECT_FALSE(provisioning.verifyCredential(SimulatedProvisioning::DemoDomain, SimulatedProvisioning::SipService,
                                               QStringLiteral("1001"), QStringLiteral("alice-demo")));
    EXPECT_TRUE(provisioning.verifyCredential(SimulatedProvisioning::DemoDomain, SimulatedProvisioning::SipService,
                                              QStringLiteral("1001"), QStringLiteral("changed")));
    provisioning.setCertificateExpiry(Alice, 5);
    EXPECT_EQ(provisioning.certificateExpiryForAccount(QStringLiteral("1001")), 5);
}

TEST(ProvisioningTest, SipAccountsForTheCallServerAndResetBetweenTests) {
    const auto accounts = SimulatedProvisioning::shared().sipAccounts();
    ASSERT_EQ(accounts.size(), 3);
    EXPECT_EQ(accounts.first().serverAddress, QStringLiteral("sip.demo.lorimel.test"));
    EXPECT_EQ(accounts.first().userName, QStringLiteral("1001"));
    EXPECT_EQ(accounts.first().password, QStringLiteral("alice-demo"));
    // The previous test's changed password did not survive.
    EXPECT_TRUE(SimulatedProvisioning::shared().verifyCredential(SimulatedProvisioning::DemoDomain,
                                                                 SimulatedProvisioning::SipService,
                                                                 QStringLiteral("1001"), QStringLiteral("alice-demo")));
}
