/*
 * Checks how the messaging manager reacts when providers or the whole service fail, go away,
 * return or change their limits. Each test starts a real messaging service for one user against
 * the simulated server and waits until the manager has loaded. Events are then injected on the
 * server, and their effect is read from the shared error center, from delegates, notifications,
 * the log or the manager itself. Since those effects can arrive later, most checks wait for a
 * condition first.
 */
#include "MessagingTestEnvironment.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/KXMessagingService+VQX3MessagingService.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Core/VQX3ErrorCenter.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using TestSupport::runUntil;

namespace {
const QString providerTestUser = QStringLiteral("alice@demo.lorimel.test");

// One object fills three delegate roles of the manager in the list test, so a change told to each
// of them once raises updates by three.
class ProviderListRecorder : public VQX3MessagingManagerConversationDelegate, public VQX3QIBMessagingManagerDelegate {
public:
    void didUpdateConversation() override { ++updates; }
    void didUpdateConversationData() override { ++dataUpdates; }
    int updates = 0;
    int dataUpdates = 0;
};
} // namespace

class ProviderConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        // The error center is one shared instance. Entries left by another test would upset the
        // counts below, so it is emptied both before and after.
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        service = std::make_shared<KXMessagingService>(providerTestUser);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>(), {},
                                                  {}, environment);
        // The tests start from a loaded manager; injecting a failure earlier would mix it with the
        // first retrieval.
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }
    void TearDown() override { VQX3ErrorCenter::sharedInstance().clearNotifications(); }

    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }
    static VQX3ErrorCenter& center() { return VQX3ErrorCenter::sharedInstance(); }

    // Fails the provider's connection and lets the manager hear it.
    void fail(int providerType, int code) {
        const auto before = center().notifications().size();
        server().failProviderConnection(providerType, code);
        // Returns when the number of entries changes or the limit runs out, and does not say
        // which. A failure that files nothing, or only updates an entry, uses up the whole wait.
        // Callers therefore have to check the result themselves.
        runUntil([&] { return center().notifications().size() != before; }, 200);
    }

    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    // What the manager reads of the rest of the program, as the test answers it.
    const std::shared_ptr<MessagingTestEnvironment> environment = std::make_shared<MessagingTestEnvironment>();
};

TEST_F(ProviderConnectionTest, ProviderNumbersOfTheErrorCenterAndTheCredentialCaches) {
    // Provider 0 has its own error source, while 1 and the unknown 7 both give Cloud. The
    // credential name has no such fallback: provider 2 gets an empty string.
    EXPECT_EQ(VQX3QIBMessagingManager::certificateErrorSourceForMessagingProvide(0), VQX3CertificateErrorSource::QIB);
    EXPECT_EQ(VQX3QIBMessagingManager::certificateErrorSourceForMessagingProvide(1), VQX3CertificateErrorSource::Cloud);
    EXPECT_EQ(VQX3QIBMessagingManager::certificateErrorSourceForMessagingProvide(7), VQX3CertificateErrorSource::Cloud);
    EXPECT_EQ(VQX3QIBMessagingManager::errorNotificationTypeForProviderType(0), 109);
    EXPECT_EQ(VQX3QIBMessagingManager::errorNotificationTypeForProviderType(1), 108);
    EXPECT_EQ(VQX3QIBMessagingManager::credentialServiceNameForProviderType(0), QStringLiteral("VornuQibService"));
    EXPECT_EQ(VQX3QIBMessagingManager::credentialServiceNameForProviderType(1), QStringLiteral("VornuPrukService"));
    EXPECT_TRUE(VQX3QIBMessagingManager::credentialServiceNameForProviderType(2).isEmpty());
    EXPECT_TRUE(manager->retrieveConversationAllowedForAnyProvider());
    // With no provider enabled there is nobody left to retrieve from, so the answer turns to false
    // without any failure on the server.
    manager->setEnabledProviderTypes({});
    EXPECT_FALSE(manager->retrieveConversationAllowedForAnyProvider());
}

TEST_F(ProviderConnectionTest, AMessagingServerFailureIsFiledWithItsErrorAndARejectedSignInIsNot) {
    fail(0, KXErrorAuthenticationFailure);
    EXPECT_TRUE(center().notifications().isEmpty());

    fail(0, KXErrorFailed);
    // Failures of provider 0 are filed under 109 and those of provider 1 under 108, the same
    // numbers errorNotificationTypeForProviderType returns.
    ASSERT_TRUE(center().hasNotification(109));
    EXPECT_EQ(center().notification(109)->data().value<Error>().code(), KXErrorFailed);
    EXPECT_EQ(center().notifications().size(), 1);

    // A later failure updates the one entry.
    fail(0, KXErrorTimeout);
    // The number of entries stays at one, so fail cannot notice this update. The test waits for
    // the new code itself before comparing.
    runUntil([&] { return center().notification(109)->data().value<Error>().code() == KXErrorTimeout; }, 500);
    EXPECT_EQ(center().notification(109)->data().value<Error>().code(), KXErrorTimeout);
    EXPECT_EQ(center().notifications().size(), 1);
}

TEST_F(ProviderConnectionTest, ACertificateProblemReplacesTheConnectionEntryAndAvailabilityClearsBoth) {
    fail(0, KXErrorFailed);
    ASSERT_TRUE(center().hasNotification(109));

    // An untrusted server certificate: its own entry, in place of the connection failure.
    fail(0, 702);
    ASSERT_TRUE(runUntil([&] { return !center().hasNotification(109); }));
    // Still one entry although 109 is gone, so the certificate problem is filed under a different
    // number.
    ASSERT_EQ(center().notifications().size(), 1);

    // The provider comes back: nothing of its connection stays filed.
    server().setProviderAvailable(0, false);
    server().setProviderAvailable(0, true);
    EXPECT_TRUE(runUntil([&] { return center().notifications().isEmpty(); }));
}

TEST_F(ProviderConnectionTest, CloudFailuresAreFiledOnlyForAUserWithACloudAccount) {
    // The environment has not been told of a cloud account yet, so a failure of provider 1 leaves
    // no entry.
    fail(1, KXErrorFailed);
    EXPECT_FALSE(center().hasNotification(108));

    // Changes the answer on the environment the manager already holds. The next failure is judged
    // by it, without a new manager.
    environment->cloudAccount = [] { return true; };
    fail(1, KXErrorFailed);
    EXPECT_TRUE(center().hasNotification(108));
    EXPECT_FALSE(center().hasNotification(109));
}

TEST_F(ProviderConnectionTest, ContactLookupsRefreshEveryConversationList) {
    auto lists = std::make_shared<ProviderListRecorder>();
    manager->setCoversationDelegate(lists);
    manager->setSearchDelegate(lists);
    manager->setDelegate(lists);
    // The three registrations together give two calls of didUpdateConversation and one of
    // didUpdateConversationData.
    manager->updateConversationsData();
    EXPECT_EQ(lists->updates, 2);
    EXPECT_EQ(lists->dataUpdates, 1);

    // Changed content is a change of the conversation list for everyone; changed
    // message counts only refresh the lists.
    int listChanges = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3QIBMessagingManager::DidUpdateConversationsListNotification, [&](const Notification&) { ++listChanges; });
    manager->didUpdateTotalMessagesCount();
    manager->didUpdateTotalUnreadMessagesCount();
    EXPECT_EQ(listChanges, 0);
    // The first two calls came from updateConversationsData. Each of the two count changes then
    // reaches the three roles once, which makes 2 + 6 = 8. The content change below adds three
    // more, for 11.
    EXPECT_EQ(lists->updates, 2 + 2 * 3);
    manager->didUpdateContent();
    EXPECT_EQ(listChanges, 1);
    EXPECT_EQ(lists->updates, 2 + 3 * 3);
}

TEST_F(ProviderConnectionTest, UnreadSinceLastAccessFollowsTheServersLastAccessTime) {
    const QString bob = QStringLiteral("bob@demo.lorimel.test");
    QString id;
    // The conversation is made on the server by bob, and its id comes back through the last
    // argument. The manager learns of it later, hence the wait for conversationWithId.
    ASSERT_EQ(server().createConversation(bob, {providerTestUser}, {}, 0, &id), 0);
    server().seedMessages(id, bob, 120, QStringLiteral("Message"));
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_TRUE(runUntil([&] { return conversation->unreadMessageCount() == 120; }));
    EXPECT_TRUE(conversation->hasUnreadMessagesSinceLastAccess());
    // The badge stops counting exactly at two digits: 120 unread messages show as "99+", while
    // unreadMessageCount still gives 120.
    EXPECT_EQ(conversation->unreadBadgeDescription(), QStringLiteral("99+"));

    // Looking at it moves the last access past every message: nothing new since, though
    // the messages stay unread.
    conversation->updateLastEntryTimeStamp();
    // Last access and read state are separate. Moving the access time clears only the first
    // question, so code that marks messages as read must not rely on it.
    ASSERT_TRUE(runUntil([&] { return !conversation->hasUnreadMessagesSinceLastAccess(); }));
    EXPECT_TRUE(conversation->hasUnreadMessages());
}

TEST_F(ProviderConnectionTest, AProviderComingAndGoingChangesWhatItAllowsAndSaysSo) {
    // Collects the provider number of each notification. Going and coming back post one each, so
    // the size must be one after the first change and two after the second.
    QList<unsigned> changed;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3QIBMessagingManager::DidChangeCapabilitiesNotification, [&](const Notification& n) {
            changed.append(n.userInfo.value(VQX3QIBMessagingManager::ServiceProviderKey).toUInt());
        });
    server().setProviderAvailable(1, false);
    ASSERT_TRUE(runUntil([&] { return changed.size() == 1; }));
    EXPECT_EQ(changed.first(), 1u);
    server().setProviderAvailable(1, true);
    ASSERT_TRUE(runUntil([&] { return changed.size() == 2; }));

    const QString description = VQX3MessagingService::description(service);
    // The address in the middle differs from run to run, so only the start and the end of the text
    // are compared. A null service is described as "(null)".
    EXPECT_TRUE(description.startsWith(QStringLiteral("KXMessagingService=0x"))) << description.toStdString();
    EXPECT_TRUE(description.endsWith(QStringLiteral(" { isAvailable=1 }"))) << description.toStdString();
    EXPECT_EQ(VQX3MessagingService::description(nullptr), QStringLiteral("(null)"));
}

// The service as a whole going and coming back: it says so once each way, the manager
// answers 2 while nothing is served, and the new retrieval on its return keeps the
// registered conversations.
TEST_F(ProviderConnectionTest, TheServiceComingBackRetrievesAgainAndKeepsTheConversations) {
    // Records the two reports in the order they arrive, so the final comparison checks both their
    // number and their sequence.
    struct Recorder : KXMessagingServiceDelegate {
        void messagingServiceAvailable(const Service&) override { told.append(QStringLiteral("available")); }
        void messagingServiceUnavailable(const Service&) override { told.append(QStringLiteral("unavailable")); }
        QStringList told;
    };
    // A second service for another user carries the recorder, which leaves the service under the
    // manager as SetUp connected it.
    auto other = std::make_shared<KXMessagingService>(QStringLiteral("carol@demo.lorimel.test"));
    auto recorder = std::make_shared<Recorder>();
    other->setDelegate(recorder);
    other->start();
    QString id;
    ASSERT_EQ(server().createConversation(QStringLiteral("bob@demo.lorimel.test"), {providerTestUser}, {}, 0, &id), 0);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
    const auto known = manager->conversationWithId(id);
    // Both providers have to go before the service as a whole is unavailable. The four provider
    // changes in this test lead to just two reports, one for each direction.
    server().setProviderAvailable(0, false);
    server().setProviderAvailable(1, false);
    ASSERT_TRUE(runUntil([&] { return !recorder->told.isEmpty(); }));
    EXPECT_EQ(manager->state(), VQX3MessagingManagerState::Unavailable);

    server().setProviderAvailable(0, true);
    server().setProviderAvailable(1, true);
    ASSERT_TRUE(runUntil([&] { return recorder->told.size() == 2; }));
    EXPECT_EQ(recorder->told, QStringList({QStringLiteral("unavailable"), QStringLiteral("available")}));
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    // Compares the pointers, so the manager must still hold the very same conversation object. A
    // new one with the same id would leave views and delegates attached to the old one.
    EXPECT_EQ(manager->conversationWithId(id), known);
}

// Changed limits, new participant matches and a failure of the whole service are told
// by the server to every client; the manager only logs each, files no error and posts
// nothing, and reads the changed limits afresh at the next question.
TEST_F(ProviderConnectionTest, ServiceWideChangesAndFailuresAreOnlyLogged) {
    // Created before the first injection, so that no line is written before the capture is
    // listening.
    TestSupport::LogCapture log;
    QStringList posted;
    // Notes the name of each notification that reaches it, so a failing check at the end can say
    // what was posted.
    auto token = NotificationCenter::defaultCenter().addObserver(
        QString(), [&](const Notification& notification) { posted.append(notification.name); });
    // This one object is kept through the whole test. It answers 1024, then 300, then 1024 again,
    // so it reads the current limit and does not keep a copy.
    const auto limits = manager->limitsForProviderType(0);
    ASSERT_EQ(limits->maxMessageLength(), 1024);

    struct Case {
        std::function<void()> inject;
        QString line;
    };
    // Each case pairs an action on the server with the log line it must cause. The actions capture
    // nothing, which works because server() is a static member. The last line is built from the
    // error's own description, so it follows any change in that wording.
    const QList<Case> cases = {
        {[] {
             SimulatedMessagingServer::Limits lower;
             lower.maxTextLength = 300;
             server().setLimits(0, lower);
         },
         QStringLiteral("[VQX3QIBMessagingManager] Messaging service with provider:0 did change messaging limits. { "
                        "Called from: messagingService:didChangeMessagingLimits: }")},
        {[] { server().rematchParticipantContacts(); },
         QStringLiteral("[VQX3QIBMessagingManager] Messaging service participant matched contacts changed. { Called "
                        "from: messagingServiceParticipantMatchedContactsChanged: }")},
        {[] { server().failService(KXErrorTimeout); },
         QStringLiteral("[VQX3QIBMessagingManager] Messaging service didFailWithError:") +
             Error(KXErrorDomain, KXErrorTimeout).description() +
             QStringLiteral(". { Called from: messagingService:didFailWithError: }")},
    };
    for (const auto& testCase : cases) {
        testCase.inject();
        // Each line is waited for before the next action runs, and a failure prints the line that
        // did not come.
        EXPECT_TRUE(runUntil([&] { return log.textsAt(KXULogLevel::Debug).contains(testCase.line); }))
            << testCase.line.toStdString();
    }
    // Checked only after the three lines have been logged; before that, an empty list could just
    // mean that nothing had arrived yet.
    EXPECT_TRUE(center().notifications().isEmpty());
    EXPECT_TRUE(posted.isEmpty()) << posted.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(limits->maxMessageLength(), 300);
    // Passing no limits brings back the usual ones. The wait confirms this, so the test ends with
    // the limit it began with.
    server().setLimits(0, std::nullopt);
    ASSERT_TRUE(runUntil([&] { return limits->maxMessageLength() == 1024; }));
}
