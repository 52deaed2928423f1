#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"
#include "Platform/VornuKexcore/User/KXRegistrationGroup.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"
#include "Platform/VornuKexcore/User/KXSignalingServerGroup.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3ConnectionStateManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VoiceMailManager.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ConnectionLifecycleFixture : ::testing::Test {
    std::shared_ptr<SimulatedCallServer> server = SimulatedCallServer::sharedInstance();
    QList<int> states;
    QStringList posted;
    ObserverToken token = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& n) {
        if (n.name == VQX3ConnectionStateChangeNotification) {
            states << n.object.toInt();
        } else if (n.name.startsWith(QStringLiteral("VQX3"))) {
            posted << n.name;
        }
    });

    std::shared_ptr<KXUser> makeUser(const QString& address) {
        server->addAccount(address, QStringLiteral("secret"));
        KXUserConfiguration configuration;
        configuration.address = address;
        configuration.password = QStringLiteral("secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        return KXUser::create(configuration, server);
    }
    void TearDown() override { VQX3CallEngineSettings::setConfigurationValueProvider({}); }
};

} // namespace

TEST_F(ConnectionLifecycleFixture, SignInRegistersAndSignOutUnregistersWithEveryStatePosted) {
    auto manager = std::make_shared<VQX3ConnectionManager>();
    EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::None);
    auto user = makeUser(QStringLiteral("carol@lorimel.test"));
    ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("carol"), nullptr));
    auto sharedControl = manager->sharedControlManager();
    auto otherPhone = manager->otherPhoneManager();
    auto voiceMail = manager->voiceMailManager();
    ASSERT_TRUE(sharedControl && otherPhone && voiceMail);
    EXPECT_EQ(sharedControl->sharedControlService(), user->sharedControlService());

    std::optional<bool> outcome;
    manager->connectToServer(true, [&](bool fatal) { outcome = fatal; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::Connected);
    EXPECT_FALSE(manager->shouldReportTimeSinceLastRegistration());
    EXPECT_EQ(posted.count(VQX3ConnectedToServer), 1);
    EXPECT_EQ(posted.count(VQX3UserDidRegisterNotification), 1);

    manager->disconnect();
    ASSERT_TRUE(TestSupport::runUntil([&] { return posted.contains(VQX3DisconnectedToServer); }));
    EXPECT_EQ(states, QList<int>({2, 3, 4, 1}));
    manager->clearConfiguration();
    EXPECT_FALSE(manager->user());
    EXPECT_EQ(states, QList<int>({2, 3, 4, 1})) << "nothing more to post";

    // A second sign-in keeps the re-targeted managers and makes a new voicemail box.
    auto second = makeUser(QStringLiteral("dave@lorimel.test"));
    ASSERT_TRUE(manager->configureConnectionForUser(second, QStringLiteral("dave"), nullptr));
    EXPECT_EQ(manager->sharedControlManager(), sharedControl);
    EXPECT_EQ(manager->otherPhoneManager(), otherPhone);
    EXPECT_EQ(otherPhone->otherPhoneService(), second->otherPhoneService());
    EXPECT_NE(manager->voiceMailManager(), voiceMail);

    // Signing out while registered still ends at disconnected.
    manager->connectToServer(false, {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager->connectionState() == VQX3ConnectionState::Connected; }));
    manager->clearConfiguration();
    EXPECT_EQ(states.mid(4), QList<int>({2, 3, 1}));
}

TEST_F(ConnectionLifecycleFixture, ASecondConfigurationIsRefusedAndChangesNothing) {
    auto manager = std::make_shared<VQX3ConnectionManager>();
    auto first = makeUser(QStringLiteral("erin@lorimel.test"));
    ASSERT_TRUE(manager->configureConnectionForUser(first, QStringLiteral("erin"), nullptr));
    TestSupport::LogCapture log;
    EXPECT_FALSE(manager->configureConnectionForUser(makeUser(QStringLiteral("frank@lorimel.test")),
                                                     QStringLiteral("frank"), nullptr));
    EXPECT_TRUE(log.contains(QStringLiteral("Server connection already configured"), KXULogLevel::Error));
    EXPECT_EQ(manager->user(), first);
    EXPECT_EQ(manager->username(), QStringLiteral("erin"));
    EXPECT_FALSE(manager->configureConnectionForUser(nullptr, QStringLiteral("x"), nullptr));
    manager->clearConfiguration();
    EXPECT_FALSE(manager->configureConnectionForUser(nullptr, QStringLiteral("x"), nullptr));
    EXPECT_EQ(manager->username(), QStringLiteral("erin")) << "a refused user leaves every field";
}

TEST_F(ConnectionLifecycleFixture, FailuresOnAllServersReportTheFatalOnesOnlyWhenTheSdkGivesUp) {
    struct Case {
        int code;
        bool willRetry;
        QString fatalNotification;
    };
    const QList<Case> cases = {
        {302, false, VQX3NotificationDisconnectedFromServerBecauseOfMDA},
        {304, false, VQX3NotificationUnrecoverableServerConnectionFailure},
        {302, true, QString()},
        {500, false, QString()},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        posted.clear();
        const QString address = QStringLiteral("fail%1@lorimel.test").arg(index++);
        auto user = makeUser(address);
        server->setRegistrationFailure(address, c.code, c.willRetry);
        auto manager = std::make_shared<VQX3ConnectionManager>();
        ASSERT_TRUE(manager->configureConnectionForUser(user, QStringLiteral("u"), nullptr));
        std::optional<bool> outcome;
        manager->connectToServer(false, [&](bool fatal) { outcome = fatal; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return outcome.has_value(); }));
        EXPECT_EQ(*outcome, !c.fatalNotification.isEmpty());
        EXPECT_EQ(manager->connectionState(), VQX3ConnectionState::Disconnected);
        QStringList expected;
        if (!c.fatalNotification.isEmpty()) {
            expected << c.fatalNotification;
        }
        expected << VQX3UserDidFailToRegisterNotification;
        const QStringList outcomes = {VQX3NotificationDisconnectedFromServerBecauseOfMDA,
                                      VQX3NotificationUnrecoverableServerConnectionFailure,
                                      VQX3UserDidFailToRegisterNotification, VQX3UserDidRegisterNotification};
        posted.removeIf([&](const QString& name) { return !outcomes.contains(name); });
        EXPECT_EQ(posted, expected);
        EXPECT_TRUE(
            VQX3ErrorCenter::sharedInstance().hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType));
        server->clearRegistrationFailure(address);
        manager->clearConfiguration();
    }
}

TEST(ConnectionStateManagerTest, TransitionsPostOnceAndADisconnectionErrorIsNeverLost) {
    VQX3ConnectionStateManager state;
    QList<int> objects;
    QList<bool> withError;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ConnectionStateChangeNotification, [&](const Notification& n) {
            objects << n.object.toInt();
            withError << n.userInfo.contains(QStringLiteral("VQXNotificationUserInfoErrorKey"));
        });
    auto& center = VQX3ErrorCenter::sharedInstance();
    state.connecting();
    state.connected();
    state.connected();
    state.disconnectedWithError(Error(QStringLiteral("KXErrorDomain"), 500));
    EXPECT_EQ(objects, QList<int>({2, 3, 1}));
    EXPECT_EQ(withError, QList<bool>({false, false, true}));
    EXPECT_TRUE(center.hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType));
    center.removeNotification(VQX3ConnectionStateManager::SIPConnectionErrorType);
    state.disconnectedWithError(Error(QStringLiteral("KXErrorDomain"), 501));
    EXPECT_EQ(objects.size(), 3) << "already disconnected: nothing posted";
    EXPECT_TRUE(center.hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType)) << "but the error is kept";
    state.connecting();
    EXPECT_FALSE(center.hasNotification(VQX3ConnectionStateManager::SIPConnectionErrorType));
}

TEST(ConnectionManagerServerGroupTest, AWellFormedGroupIsStoredAndTheHostComparesWithoutCase) {
    const QVariantList controllers = {QVariantMap{{QStringLiteral("hostname"), QStringLiteral("sip.Lorimel.test")}}};
    VQX3CallEngineSettings::setConfigurationValueProvider([&](const QString& keyPath) -> QVariant {
        if (keyPath == QStringLiteral("sipConfiguration.sipControllerList")) {
            return controllers;
        }
        return {};
    });
    auto server = [](const QString& host, QMap<int, int> ports) {
        return std::make_shared<KXSignalingServer>(host, std::move(ports));
    };
    auto group = [&](const QString& primaryHost, const QString& backupHost, QMap<int, int> backupPorts) {
        return std::make_shared<KXSignalingServerGroup>(QList<std::shared_ptr<KXRegistrationGroup>>{
            std::make_shared<KXRegistrationGroup>(
                QList<std::shared_ptr<KXSignalingServer>>{server(primaryHost, {{2, 5061}})}),
            std::make_shared<KXRegistrationGroup>(
                QList<std::shared_ptr<KXSignalingServer>>{server(backupHost, backupPorts)})});
    };
    VQX3ConnectionManager manager;
    const auto stored = [] {
        return VQXLUserDefaultsUtil::pelqPrimaryServerInfo() + QLatin1Char('|') +
               VQXLUserDefaultsUtil::pelqSecondaryServerInfo();
    };
    const QString before = stored();
    manager.processSignalingServerGroupInfoReceived(
        group(QStringLiteral("other.lorimel.test"), QStringLiteral("b.lorimel.test"), {{1, 5060}}));
    manager.processSignalingServerGroupInfoReceived(group(QStringLiteral("SIP.lorimel.TEST"), QString(), {{1, 5060}}));
    manager.processSignalingServerGroupInfoReceived(
        group(QStringLiteral("SIP.lorimel.TEST"), QStringLiteral("b.lorimel.test"), {}));
    manager.processSignalingServerGroupInfoReceived(nullptr);
    EXPECT_EQ(stored(), before) << "malformed groups store nothing";
    manager.processSignalingServerGroupInfoReceived(
        group(QStringLiteral("SIP.lorimel.TEST"), QStringLiteral("b.lorimel.test"), {{1, 5060}}));
    EXPECT_EQ(stored(), QStringLiteral("SIP.lorimel.TEST:5061:2|b.lorimel.test:5060:1"));
    VQX3CallEngineSettings::setConfigurationValueProvider({});
}
