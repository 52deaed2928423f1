#include "ConversationFixture.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3ConnectionManager.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

using TestSupport::runUntil;

namespace {
class ListRecorder : public VQX3QIBMessagingManagerDelegate {
public:
    void didUpdateConversation() override { ++updates; }
    int updates = 0;
};
} // namespace

using UnreadCountsTest = ConversationFixture;

TEST_F(UnreadCountsTest, TheServiceReportsConversationsWithUnreadContentPerProvider) {
    auto list = std::make_shared<ListRecorder>();
    manager->setDelegate(list);
    QList<int> announced;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3QIBMessagingManager::UnreadCountDidChangeNotification,
        [&](const Notification& notification) { announced.append(notification.userInfo.value("count").toInt()); });

    auto first = conversationFromBob();
    auto second = conversationFromBob({}, 0, 1);
    EXPECT_EQ(manager->numberOfConversationsWithUnreadContent(), 0);
    ASSERT_EQ(server().postMessage(first->conversationId(), bob, QStringLiteral("One"), {}, nullptr), 0);
    ASSERT_EQ(server().postMessage(second->conversationId(), bob, QStringLiteral("Two"), {}, nullptr), 0);
    ASSERT_TRUE(runUntil([&] { return manager->numberOfConversationsWithUnreadContent() == 2; }));
    EXPECT_EQ(service->numberOfConversationsWithUnreadContentForProviderType(0), 1);
    EXPECT_EQ(service->numberOfConversationsWithUnreadContentForProviderType(1), 1);
    EXPECT_EQ(manager->unreadConversationBadge(), QStringLiteral("2"));
    ASSERT_TRUE(runUntil([&] { return announced.contains(2); }));
    EXPECT_GT(list->updates, 0);

    // Only the enabled providers count.
    manager->setEnabledProviderTypes({0u});
    EXPECT_EQ(manager->numberOfConversationsWithUnreadContent(), 1);
    manager->setEnabledProviderTypes({0u, 1u});

    first->markAllContentAsRead();
    ASSERT_TRUE(runUntil([&] { return manager->numberOfConversationsWithUnreadContent() == 1; }));
    ASSERT_TRUE(runUntil([&] { return announced.last() == 1; }));
    EXPECT_EQ(manager->unreadConversationBadge(), QStringLiteral("1"));
}

TEST_F(UnreadCountsTest, UnregisteringFromAllServersRecordsTheLastActivity) {
    VQX3QIBMessagingManager::installInConnectionManager(std::make_shared<TestSupport::DefaultContainerSession>());
    auto calls = SimulatedCallServer::sharedInstance();
    calls->addAccount(alice, QStringLiteral("secret"));
    KXUserConfiguration configuration;
    configuration.address = alice;
    configuration.password = QStringLiteral("secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    auto user = KXUser::create(configuration, calls);
    auto connection = std::make_shared<VQX3ConnectionManager>(TestSupport::defaultContainerCallsSession());
    ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("alice"), nullptr));
    auto messaging = connection->messagingManager();
    ASSERT_TRUE(messaging);

    std::optional<bool> outcome;
    connection->connectToServer(true, [&](bool fatal) { outcome = fatal; });
    ASSERT_TRUE(runUntil([&] { return outcome.has_value(); }));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    EXPECT_FALSE(messaging->lastActivityDate().isValid());
    connection->disconnect();
    ASSERT_TRUE(runUntil([&] { return messaging->lastActivityDate().isValid(); }));
    EXPECT_GE(messaging->lastActivityDate(), before);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().objectForKey(messaging->lastActivityDateKey()).isValid());
    connection->clearConfiguration();
    VQX3CallEngineSettings::setConfigurationValueProvider({});
}
