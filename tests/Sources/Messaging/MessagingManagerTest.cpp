#include "MessagingTestEnvironment.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3MessagingTypeConverter.h"
#include "Sources/Messaging/VQX3MessagingParticipant.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3UserNotificationActivation.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

using TestSupport::runUntil;

namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString bob = QStringLiteral("bob@demo.lorimel.test");
const QString carol = QStringLiteral("carol@demo.lorimel.test");

class ViewRecorder : public VQX3MessagingConversationDelegate {
public:
    void didSendMessage() override { ++sendStarted; }
    void didNotSendMessage() override { ++notSent; }
    void didFinishSendingMessage() override { ++finished; }
    void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) override { ++updates; }
    void didMarkAllContentAsRead() override { ++markedRead; }
    int sendStarted = 0;
    int notSent = 0;
    int finished = 0;
    int updates = 0;
    int markedRead = 0;
};

class WindowRecorder : public VQX3MessagingManagerConversationDelegate {
public:
    void didUpdateConversation() override { ++updates; }
    void didOpenedConversationWindowForConversation(const std::shared_ptr<VQX3MessagingConversation>& c) override {
        opened = c;
    }
    void didLeaveConversation() override { ++left; }
    void didRefuseSearch(const QString& text) override { refusal = text; }
    int updates = 0;
    int left = 0;
    std::shared_ptr<VQX3MessagingConversation> opened;
    QString refusal;
};
} // namespace

class MessagingManagerTest : public testing::Test {
protected:
    void SetUp() override {
        // New-message notifications go to a centre on no bus, which only records them.
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        server().setReplyDelay(0.05);
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, session, {}, {}, environment);
        window = std::make_shared<WindowRecorder>();
        manager->setCoversationDelegate(window);
        manager->setSearchDelegate(window);
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }

    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }

    // A conversation of alice and bob on the server, as the manager sees it.
    std::shared_ptr<VQX3MessagingConversation> serverConversationWithBob(int seeded = 0) {
        QString id;
        EXPECT_EQ(server().createConversation(bob, {alice}, {}, 0, &id), 0);
        if (seeded > 0) {
            server().seedMessages(id, bob, seeded, QStringLiteral("Message"));
        }
        EXPECT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        return manager->conversationWithId(id);
    }

    static void processEventsUntilBody(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                       const QString& body) {
        ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == body; }));
    }

    void TearDown() override { UserNotificationCenter::setDefaultUserNotificationCenter(nullptr); }

    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<KXMessagingService> service;
    const std::shared_ptr<TestSupport::DefaultContainerSession> session =
        std::make_shared<TestSupport::DefaultContainerSession>();
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    std::shared_ptr<WindowRecorder> window;
    // What the manager reads of the rest of the program, as the test answers it.
    const std::shared_ptr<MessagingTestEnvironment> environment = std::make_shared<MessagingTestEnvironment>();
};

TEST_F(MessagingManagerTest, StartsADraftWithBobSendsAndHearsTheReply) {
    auto conversation = manager->startMessaging(0, {QStringLiteral("Bob@Demo.Lorimel.Test")});
    ASSERT_TRUE(conversation);
    // Registered at once, but shown only once the server started it.
    EXPECT_TRUE(conversation->isDraft());
    EXPECT_EQ(manager->conversationWithId(conversation->conversationId()), conversation);
    EXPECT_FALSE(window->opened);
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
    ASSERT_TRUE(runUntil([&] { return window->opened == conversation; }));
    EXPECT_FALSE(conversation->isDraft());
    EXPECT_TRUE(conversation->participantAddresses().contains(bob));
    auto created = server().conversation(conversation->conversationId());
    ASSERT_TRUE(created);
    EXPECT_EQ(created->participants, (QStringList{alice, bob}));
    EXPECT_TRUE(created->messages.isEmpty());
    EXPECT_EQ(manager->openedConversationArray(), (QList<std::shared_ptr<VQX3MessagingConversation>>{conversation}));
    // The same addresses in another case find the same conversation.
    EXPECT_EQ(manager->startMessaging(0, {QStringLiteral("BOB@demo.lorimel.test")}), conversation);

    auto view = std::make_shared<ViewRecorder>();
    conversation->setMessagingDelegate(view);
    conversation->setMessageBody(QStringLiteral("Hello Bob"));
    ASSERT_TRUE(runUntil([&] { return conversation->messageToSend()->body() == QStringLiteral("Hello Bob"); }));
    conversation->sendMessage();
    EXPECT_EQ(view->sendStarted, 1);
    ASSERT_TRUE(runUntil([&] { return view->finished == 1; }));
    EXPECT_FALSE(conversation->isDraft());
    EXPECT_EQ(manager->conversationWithId(conversation->conversationId()), conversation);
    auto stored = server().conversation(conversation->conversationId());
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->messages.size(), 1);
    EXPECT_EQ(stored->messages.first().body, QStringLiteral("Hello Bob"));

    // Bob answers; the reply is merged at the front and counts as unread.
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 2; }));
    EXPECT_EQ(conversation->messagesArray().front()->body(),
              SimulatedMessagingServer::cannedReply(bob, QStringLiteral("Hello Bob")));
    EXPECT_FALSE(conversation->messagesArray().front()->isFromMe());
    EXPECT_TRUE(conversation->hasNewUnreadedMessage());
    EXPECT_EQ(conversation->unreadMessageCount(), 1);
    EXPECT_EQ(manager->numberOfConversationsWithUnreadContent(), 1);
    EXPECT_EQ(manager->unreadConversationBadge(), QStringLiteral("1"));

    // The next draft is a new message.
    EXPECT_EQ(conversation->messageToSend()->status(), KXMessageStatus::Draft);
    EXPECT_NE(conversation->messageToSend()->messageId(), conversation->messagesArray().back()->messageId());
}

TEST_F(MessagingManagerTest, ARefusedSendIsReportedAndOpensNoCallback) {
    QList<QUrl> opened;
    VQX3MessagingConversation::setURLOpener([&](const QUrl& url) { opened.append(url); });
    auto conversation = serverConversationWithBob();
    ASSERT_TRUE(conversation);
    // Its first (empty) load is in before the view listens: only what the send does counts.
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    conversation->setMessageSentCallbackURL(QUrl(QStringLiteral("https://portal.example/done")));
    auto view = std::make_shared<ViewRecorder>();
    conversation->setMessagingDelegate(view);

    server().setFailure(SimulatedMessagingOperation::Send, KXErrorNotAllowed);
    conversation->setMessageBody(QStringLiteral("Refused"));
    processEventsUntilBody(conversation, QStringLiteral("Refused"));
    auto draft = conversation->messageToSend();
    conversation->sendMessage();
    ASSERT_TRUE(runUntil([&] { return view->finished == 1; }));
    EXPECT_EQ(draft->status(), KXMessageStatus::Failed);
    // The failed message joins the messages (the data set's change tells the view once);
    // the failed send itself tells no update.
    EXPECT_EQ(view->updates, 1);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(server().conversation(conversation->conversationId())->messages.isEmpty());

    // Sent for real once the server takes it: the callback opens once.
    server().setFailure(SimulatedMessagingOperation::Send, 0);
    conversation->retrySendMessage(draft);
    ASSERT_TRUE(runUntil([&] { return draft->status() == KXMessageStatus::Completed; }));
    conversation->setMessageBody(QStringLiteral("Accepted"));
    processEventsUntilBody(conversation, QStringLiteral("Accepted"));
    conversation->sendMessage();
    ASSERT_TRUE(runUntil([&] { return view->finished == 2; }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://portal.example/done"))});
    VQX3MessagingConversation::setURLOpener({});
}

TEST_F(MessagingManagerTest, SendingNothingIsReportedAndCallbacksAreHttpOnly) {
    auto conversation = serverConversationWithBob();
    auto view = std::make_shared<ViewRecorder>();
    conversation->setMessagingDelegate(view);
    conversation->sendMessage();
    EXPECT_EQ(view->notSent, 1);
    EXPECT_EQ(view->sendStarted, 0);

    for (const auto* text : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "http://"}) {
        conversation->setMessageSentCallbackURL(QUrl(QString::fromLatin1(text)));
        EXPECT_FALSE(conversation->messageSentCallbackURL().isValid()) << text;
    }
    conversation->setMessageSentCallbackURL(QUrl(QStringLiteral("HTTP://example.org/x")));
    EXPECT_TRUE(conversation->messageSentCallbackURL().isValid());
}

TEST_F(MessagingManagerTest, PagesThroughAHundredMessagesByFifteen) {
    auto conversation = serverConversationWithBob(100);
    ASSERT_TRUE(conversation);
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    ASSERT_EQ(conversation->messagesArray().size(), 15u);
    EXPECT_EQ(conversation->messagesArray().front()->body(), QStringLiteral("Message 99"));

    // Asking twice from the same anchor pages once.
    conversation->fetchMessagesEarlierThanLastMessage();
    conversation->fetchMessagesEarlierThanLastMessage();
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 30u; }));
    TestSupport::processEvents();
    EXPECT_EQ(conversation->messagesArray().size(), 30u);

    while (conversation->messagesArray().size() < 100u) {
        const size_t expected = std::min<size_t>(conversation->messagesArray().size() + 15, 100);
        conversation->fetchMessagesEarlierThanLastMessage();
        ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == expected; })) << expected;
    }
    const auto& messages = conversation->messagesArray();
    EXPECT_EQ(messages.back()->body(), QStringLiteral("Message 0"));
    for (size_t i = 1; i < messages.size(); ++i) {
        ASSERT_GT(messages[i - 1]->receivedDate(), messages[i]->receivedDate()) << i;
    }
    // Past the oldest, nothing more arrives and nothing is duplicated.
    conversation->fetchMessagesEarlierThanLastMessage();
    TestSupport::processEvents();
    EXPECT_EQ(conversation->messagesArray().size(), 100u);
}

TEST_F(MessagingManagerTest, AFailedPageMayBeAskedForAgain) {
    auto conversation = serverConversationWithBob(40);
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    server().setFailure(SimulatedMessagingOperation::Retrieve, KXErrorTimeout);
    conversation->fetchMessagesEarlierThanLastMessage();
    TestSupport::processEvents();
    EXPECT_EQ(conversation->messagesArray().size(), 15u);
    server().setFailure(SimulatedMessagingOperation::Retrieve, 0);
    conversation->fetchMessagesEarlierThanLastMessage();
    ASSERT_TRUE(runUntil([&] { return conversation->messagesArray().size() == 30u; }));
}

TEST_F(MessagingManagerTest, SearchesTheServerAndKeepsFivePhrases) {
    auto conversation = serverConversationWithBob(30);
    ASSERT_TRUE(conversation);
    manager->searchPhrase(QStringLiteral("message 2"));
    EXPECT_TRUE(manager->searchConversationStarted());
    ASSERT_TRUE(runUntil([&] { return manager->finishedLoadingSearchResults(); }));
    EXPECT_FALSE(manager->searchConversationStarted());
    ASSERT_EQ(manager->searchedConversations().size(), 1);
    auto found = manager->searchedConversations().first();
    EXPECT_TRUE(found->searchActive());
    EXPECT_EQ(found->conversationId(), conversation->conversationId());
    // "Message 2" and "Message 20" to "Message 29", newest first.
    ASSERT_EQ(found->messagesArray().size(), 11u);
    EXPECT_EQ(found->messagesArray().front()->body(), QStringLiteral("Message 29"));

    for (int i = 0; i < 6; ++i) {
        manager->searchPhrase(QStringLiteral("p%1").arg(i));
    }
    EXPECT_EQ(manager->searchHistoryPhrases(), (QStringList{"p5", "p4", "p3", "p2", "p1"}));

    // A failed search goes back to idle.
    server().setFailure(SimulatedMessagingOperation::Search, KXErrorTimeout);
    manager->searchPhrase(QStringLiteral("x"));
    ASSERT_TRUE(runUntil([&] { return !manager->searchConversationStarted(); }));
    EXPECT_FALSE(manager->finishedLoadingSearchResults());
}

TEST_F(MessagingManagerTest, SearchWithNoProviderGoesBackToIdleAndSaysSo) {
    manager->setEnabledProviderTypes({1u}); // the cloud service does not search
    manager->searchPhrase(QStringLiteral("anything"));
    EXPECT_FALSE(manager->searchConversationStarted());
    EXPECT_FALSE(manager->finishedLoadingSearchResults());
    EXPECT_EQ(window->refusal, VQX3QIBMessagingManager::SearchUnavailableText);
    EXPECT_TRUE(manager->searchHistoryPhrases().isEmpty());
}

TEST_F(MessagingManagerTest, MarksReadAndLeaves) {
    auto conversation = serverConversationWithBob(3);
    ASSERT_TRUE(runUntil([&] { return conversation->downloaded(); }));
    EXPECT_EQ(conversation->unreadMessageCount(), 3);
    EXPECT_EQ(manager->numberOfConversationsWithUnreadContent(), 1);

    // One message read by itself, then everything.
    manager->markMessagesAsRead({conversation->messagesArray().front()});
    EXPECT_EQ(server().unreadCount(conversation->conversationId(), alice), 2);
    auto view = std::make_shared<ViewRecorder>();
    conversation->setMessagingDelegate(view);
    conversation->markAllContentAsRead();
    ASSERT_TRUE(runUntil([&] { return view->markedRead == 1; }));
    EXPECT_EQ(conversation->unreadMessageCount(), 0);
    EXPECT_EQ(manager->numberOfConversationsWithUnreadContent(), 0);
    EXPECT_EQ(manager->unreadConversationBadge(), QString());

    manager->openConversationWindowForConversation(conversation);
    const QString id = conversation->conversationId();
    std::optional<Error> answer = Error();
    manager->leaveConversation(conversation, [&](const std::optional<Error>& error) { answer = error; });
    ASSERT_TRUE(runUntil([&] { return !manager->conversationWithId(id); }));
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());
    EXPECT_GE(window->left, 1);
    EXPECT_FALSE(server().conversation(id)->participants.contains(alice));
}

TEST_F(MessagingManagerTest, ARefusedLeaveKeepsTheConversation) {
    auto conversation = serverConversationWithBob();
    server().setFailure(SimulatedMessagingOperation::Leave, KXErrorNotAllowed);
    std::optional<Error> answer;
    bool answered = false;
    manager->leaveConversation(conversation, [&](const std::optional<Error>& error) {
        answer = error;
        answered = true;
    });
    ASSERT_TRUE(runUntil([&] { return answered; }));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->code(), KXErrorNotAllowed);
    TestSupport::processEvents();
    EXPECT_EQ(manager->conversationWithId(conversation->conversationId()), conversation);
}

TEST_F(MessagingManagerTest, ProviderTypesAndLimits) {
    EXPECT_EQ(VQX3MessagingTypeConverter::defaultConverter().KXMessagingProviderTypeForProviderType(7), 0u);
    auto cloud = manager->limitsForProviderType(1);
    EXPECT_TRUE(cloud->participantCountLimited());
    EXPECT_EQ(cloud->maxParticipantCount(), 1u);
    EXPECT_FALSE(cloud->messageLengthLimited());
    auto server0 = manager->limitsForProviderType(0);
    EXPECT_EQ(server0->maxParticipantCount(), unsigned(-1));
    EXPECT_EQ(server0->minDraftParticipantCount(), 2u);
    EXPECT_TRUE(server0->allowsMultipleConversationsWithSameContacts());
    EXPECT_EQ(manager->limitsForProviderType(5), server0);
    // The cloud service takes one other participant only.
    EXPECT_FALSE(manager->createConversation(1, {bob, carol}, {}, {}, {}));

    server().setProviderAvailable(0, false);
    server().setProviderAvailable(1, false);
    EXPECT_EQ(manager->state(), VQX3MessagingManagerState::Unavailable);
    EXPECT_TRUE(manager->prioritizedAvailableProviderTypes().isEmpty());
    server().setProviderAvailable(1, true);
    EXPECT_EQ(manager->prioritizedAvailableProviderTypes(), QList<unsigned>{1u});
}

TEST(MessagingNotificationTextTest, BodiesAndAttachmentNamesAreCutAt36) {
    const QString name36(36, QLatin1Char('n'));
    const QString body36(36, QLatin1Char('b'));
    struct Case {
        QString body;
        QStringList attachments;
        QString expected;
    };
    const Case cases[] = {
        {QString(200, QLatin1Char('x')), {}, QString(200, QLatin1Char('x'))},
        {body36, {name36 + QStringLiteral(".pdf")}, body36 + QStringLiteral("\n(") + name36 + QStringLiteral("...)")},
        {QStringLiteral("Hi"), {name36}, QStringLiteral("Hi\n(") + name36 + QStringLiteral(")")},
        {body36 + QLatin1Char('c'), {QStringLiteral("a.txt")}, body36 + QStringLiteral("...\n(a.txt)")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3QIBMessagingManager::notificationMessageForMessage(c.body, c.attachments), c.expected);
    }
    EXPECT_EQ(VQX3QIBMessagingManager::notificationImageForAttachment(QStringLiteral("SONG.MP3")),
              QStringLiteral("qib-thumbnail-l-audio"));
    EXPECT_EQ(VQX3QIBMessagingManager::notificationImageForAttachment(QStringLiteral("plan.docx")),
              QStringLiteral("qib-thumbnail-l-doc"));
    EXPECT_EQ(VQX3QIBMessagingManager::notificationImageForAttachment(QStringLiteral("x.m")),
              QStringLiteral("qib-thumbnail-l-audio"));
    EXPECT_EQ(VQX3QIBMessagingManager::notificationImageForAttachment(QStringLiteral("README")),
              QStringLiteral("qib-thumbnail-l-generic"));
}

TEST_F(MessagingManagerTest, NewMessagesAreNotAnnouncedInTheFocusedWindowOrDuringDoNotDisturb) {
    auto conversation = serverConversationWithBob();
    EXPECT_TRUE(manager->shouldShowNotification(conversation, true, false));
    manager->openConversationWindowForConversation(conversation);
    EXPECT_FALSE(manager->shouldShowNotification(conversation, true, false));
    EXPECT_TRUE(manager->shouldShowNotification(conversation, false, false));
    EXPECT_FALSE(manager->shouldShowNotification(conversation, false, true));

    int added = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3MessagingConversation::DidAddMessagesNotification,
                                                                 [&](const Notification&) { ++added; });
    QString id;
    server().postMessage(conversation->conversationId(), bob, QStringLiteral("Ping"), {}, &id);
    ASSERT_TRUE(runUntil([&] { return added == 1; }));
    EXPECT_EQ(manager->numberOfConversationsWithUnreadContent(), 1);
}

// New-message notifications, with the own presence, the window's focus and the
// refresh value under the test's control.
class MessagingNotificationsTest : public MessagingManagerTest {
protected:
    void SetUp() override {
        environment->presence = [this] { return ownPresence; };
        environment->windowIsKey = [this] { return windowIsKey; };
        environment->refresh = [this] { return refresh; };
        MessagingManagerTest::SetUp();
    }
    void TearDown() override { MessagingManagerTest::TearDown(); }

    static KXPresencePtr presenceWithState(KXPresenceState state) {
        auto presence = std::make_shared<KXPresence>();
        presence->setOverallState(state);
        return presence;
    }
    // Bob posts a message; waits until the conversation has merged it.
    void bobSays(const std::shared_ptr<VQX3MessagingConversation>& conversation, const QString& body,
                 const QStringList& attachments = {}) {
        ours.insert(conversation->conversationId());
        int added = 0;
        auto token = NotificationCenter::defaultCenter().addObserver(
            VQX3MessagingConversation::DidAddMessagesNotification, [&](const Notification&) { ++added; });
        QString id;
        ASSERT_EQ(server().postMessage(conversation->conversationId(), bob, body, attachments, &id), 0);
        ASSERT_TRUE(runUntil([&] { return added > 0; }));
    }
    void activate(const UserNotificationPtr& notification, UserNotification::ActivationType type,
                  const QString& response = {}) {
        notification->activationType = type;
        notification->response = response;
        NotificationCenter::defaultCenter().post(type == UserNotification::ActivationType::Replied
                                                     ? VQX3UserNotificationDidActivateReplyButtonNotification
                                                     : VQX3UserNotificationDidActivateContentNotification,
                                                 QVariant::fromValue(notification), notification->userInfo);
    }

    // What this test's conversations (and the manager's own notices) showed; earlier
    // tests' conversations may still hear late answers from bob.
    QList<UserNotificationPtr> delivered() const {
        const auto map = manager->notificationToConversationIdMap();
        QList<UserNotificationPtr> result;
        for (const auto& notification : center->deliveredNotifications()) {
            const QString id = map.key(notification);
            if (id.isEmpty() || ours.contains(id)) {
                result.append(notification);
            }
        }
        return result;
    }

    QSet<QString> ours;
    KXPresencePtr ownPresence;
    bool windowIsKey = false;
    int refresh = 1;
};

TEST_F(MessagingNotificationsTest, OneNotificationPerConversationWithReplyFieldReusedForLaterMessages) {
    auto conversation = serverConversationWithBob();
    bobSays(conversation, QStringLiteral("Ping"));
    ASSERT_EQ(delivered().size(), 1);
    const auto notification = delivered().first();
    EXPECT_EQ(notification->title, conversation->messagingConversationName());
    EXPECT_EQ(notification->informativeText, QStringLiteral("Ping"));
    EXPECT_TRUE(notification->hasReplyButton);
    EXPECT_EQ(notification->responsePlaceholder, QStringLiteral("Reply"));
    EXPECT_EQ(notification->soundName, QStringLiteral("incoming_im.wav"));
    EXPECT_EQ(notification->userInfo.value(VQX3UserNotificationTypeKey).toInt(), 8);

    // A later message updates the same notification in place.
    bobSays(conversation, QStringLiteral("A body that is longer than thirty-six characters"),
            {QStringLiteral("photo.jpg")});
    ASSERT_EQ(delivered().size(), 1);
    EXPECT_EQ(delivered().first(), notification);
    EXPECT_EQ(notification->informativeText, QStringLiteral("A body that is longer than thirty-si...\n(photo.jpg)"));
    EXPECT_EQ(manager->notificationToConversationIdMap().size(), 1);

    // A second conversation has a notification of its own.
    QString otherId;
    ASSERT_EQ(server().createConversation(bob, {alice}, QStringLiteral("Other"), 0, &otherId), 0);
    ASSERT_TRUE(runUntil([&] { return manager->conversationWithId(otherId) != nullptr; }));
    bobSays(manager->conversationWithId(otherId), QStringLiteral("Hi"));
    EXPECT_EQ(delivered().size(), 2);
}

// Someone opens a conversation with a message: it comes with the conversation's first
// load, not as an added message, and is announced all the same, once.
TEST_F(MessagingNotificationsTest, AConversationSomeoneElseOpensWithAMessageIsAnnounced) {
    QString id;
    ASSERT_EQ(server().createConversation(bob, {alice}, {}, 0, &id), 0);
    ours.insert(id);
    ASSERT_EQ(server().postMessage(id, bob, QStringLiteral("Got a minute?"), {}, nullptr), 0);
    ASSERT_TRUE(runUntil([&] { return delivered().size() == 1; }));
    EXPECT_EQ(delivered().first()->informativeText, QStringLiteral("Got a minute?"));
    const auto conversation = manager->conversationWithId(id);
    ASSERT_TRUE(conversation);
    EXPECT_TRUE(conversation->hasUnreadMessagesSinceLastAccess()) << "still new to the user";
    TestSupport::processEvents();
    EXPECT_EQ(delivered().size(), 1);
}

namespace {
class ContactListLoads : public VQX3ContactsManagerDelegate {
public:
    void contactsListDidFinishLoading() override { ++loads; }
    int loads = 0;
};
} // namespace

// The server gives no name for bob, the contacts do: the first notification of the
// conversation he starts names him, not his address.
TEST_F(MessagingNotificationsTest, TheTitleNamesTheSenderAsTheContactsKnowHim) {
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedPersonalContact personal;
    personal.person = directory.search(QStringLiteral("bob"), SimulatedDirectoryMatch::Handle).value(0);
    directory.storePersonalContact(alice, personal);
    auto contacts = KXContactService::create(alice, TestSupport::homeDirectory() + QStringLiteral("/ab.sqlite"));
    auto contactsManager = std::make_shared<VQX3ContactsManager>();
    auto loaded = std::make_shared<ContactListLoads>();
    contactsManager->setDelegate(loaded);
    contactsManager->setContactService(contacts);
    contacts->start();
    ASSERT_TRUE(runUntil([&] { return loaded->loads > 0; }));
    session->contacts = contactsManager;

    QString id;
    ASSERT_EQ(server().createConversation(bob, {alice}, {}, 0, &id), 0);
    ours.insert(id);
    QString messageId;
    ASSERT_EQ(server().postMessage(id, bob, QStringLiteral("Hello"), {}, &messageId), 0);
    ASSERT_TRUE(runUntil([&] { return delivered().size() == 1; }, 10000));
    const QString name = personal.person.firstName + QLatin1Char(' ') + personal.person.lastName;
    EXPECT_EQ(delivered().first()->title, name);
    EXPECT_FALSE(delivered().first()->title.contains(bob));
}

TEST_F(MessagingNotificationsTest, HeldBackInTheFocusedWindowAndDuringDoNotDisturbThenToldOnce) {
    auto conversation = serverConversationWithBob();
    manager->openConversationWindowForConversation(conversation);
    windowIsKey = true;
    bobSays(conversation, QStringLiteral("Seen in the window"));
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_FALSE(manager->newMessagesDuringDND());

    windowIsKey = false;
    ownPresence = presenceWithState(KXPresenceState::DoNotDisturb);
    bobSays(conversation, QStringLiteral("During DND"));
    EXPECT_TRUE(delivered().isEmpty());
    EXPECT_TRUE(manager->newMessagesDuringDND());

    // Reports while still in Do Not Disturb change nothing; the first one after it says so once.
    auto& notifications = NotificationCenter::defaultCenter();
    notifications.post(VQX3PresenceManager::DidReceiveSelfPresenceNotification, QVariant::fromValue(ownPresence));
    EXPECT_TRUE(delivered().isEmpty());
    ownPresence = presenceWithState(KXPresenceState::Available);
    notifications.post(VQX3PresenceManager::DidReceiveSelfPresenceNotification, QVariant::fromValue(ownPresence));
    notifications.post(VQX3PresenceManager::DidReceiveSelfPresenceNotification, QVariant::fromValue(ownPresence));
    ASSERT_EQ(delivered().size(), 1);
    const auto told = delivered().first();
    EXPECT_EQ(told->informativeText, QStringLiteral("New messages may have arrived while in Do not disturb"));
    EXPECT_TRUE(told->title.isEmpty());
    EXPECT_EQ(told->userInfo.value(VQX3UserNotificationTypeKey).toInt(), 8);
    EXPECT_FALSE(manager->newMessagesDuringDND());

    bobSays(conversation, QStringLiteral("After DND"));
    EXPECT_EQ(delivered().size(), 2);
}

TEST_F(MessagingNotificationsTest, AClickOpensTheConversationAndAReplyIsSentToIt) {
    auto conversation = serverConversationWithBob();
    bobSays(conversation, QStringLiteral("Are you there?"));
    ASSERT_EQ(delivered().size(), 1);
    const auto notification = delivered().first();

    // A notification of another kind is not the manager's.
    auto foreign = std::make_shared<UserNotification>(*notification);
    foreign->userInfo = {{VQX3UserNotificationTypeKey, 5}};
    activate(foreign, UserNotification::ActivationType::ContentsClicked);
    EXPECT_FALSE(window->opened);
    activate(notification, UserNotification::ActivationType::ContentsClicked);
    EXPECT_EQ(window->opened, conversation);

    // An empty reply sends nothing; a typed one goes to the conversation and marks it read.
    const auto before = server().conversation(conversation->conversationId())->messages.size();
    activate(notification, UserNotification::ActivationType::Replied, QString());
    activate(notification, UserNotification::ActivationType::Replied, QStringLiteral("On my way"));
    ASSERT_TRUE(runUntil([&] {
        const auto stored = server().conversation(conversation->conversationId());
        return stored && stored->messages.size() > before;
    }));
    const auto stored = server().conversation(conversation->conversationId());
    ASSERT_EQ(stored->messages.size(), before + 1);
    EXPECT_EQ(stored->messages.last().body, QStringLiteral("On my way"));
    EXPECT_EQ(stored->messages.last().from, alice);
    // Bob answers the reply, and the same notification shows his answer.
    ASSERT_TRUE(runUntil([&] {
        return notification->informativeText == SimulatedMessagingServer::cannedReply(bob, QStringLiteral("On my way"));
    }));
    EXPECT_EQ(delivered().size(), 1);

    // A reply over the server's length limit is refused with an alert and not sent.
    const auto count = server().conversation(conversation->conversationId())->messages.size();
    const int limit = manager->limitsForProviderType(0)->maxMessageLength();
    activate(notification, UserNotification::ActivationType::Replied, QString(limit + 1, QLatin1Char('x')));
    TestSupport::processEvents(10);
    EXPECT_EQ(server().conversation(conversation->conversationId())->messages.size(), count);
    auto& alerts = VQX3AlertHandler::sharedInstance();
    const auto open = alerts.openAlerts();
    EXPECT_TRUE(
        alerts.pendingAlertCount() == 1 ||
        (open.size() == 1 && open.first()->title() == QStringLiteral("Too long message. Message cannot be send.")));
    alerts.closeAllAlerts();
}

TEST_F(MessagingNotificationsTest, RemembersTheLastActivityPerUserAndOnlyMovesItForward) {
    const QString key = QStringLiteral("VQX3LastActivityDate") + alice;
    EXPECT_EQ(manager->lastActivityDateKey(), key);
    auto conversation = serverConversationWithBob();
    bobSays(conversation, QStringLiteral("Ping"));
    const QDateTime stored = UserDefaults::standardUserDefaults().dateForKey(key);
    ASSERT_TRUE(stored.isValid());
    EXPECT_EQ(stored, conversation->messagesArray().front()->receivedDate());

    manager->updateLastActivityDate(stored.addSecs(-60));
    EXPECT_EQ(manager->lastActivityDate(), stored);
    manager->updateLastActivityDate(stored.addSecs(60));
    EXPECT_EQ(manager->lastActivityDate(), stored.addSecs(60));

    // With no refresh configured only a message at the last activity is announced.
    refresh = 0;
    center->removeAllDeliveredNotifications();
    manager->didReciveNewMessage(conversation->messagesArray().front(), conversation);
    EXPECT_TRUE(delivered().isEmpty());
    bobSays(conversation, QStringLiteral("Older than the stored activity"));
    EXPECT_TRUE(delivered().isEmpty());
    UserDefaults::standardUserDefaults().removeObject(key);
    bobSays(conversation, QStringLiteral("Newer"));
    ASSERT_EQ(delivered().size(), 1);
    EXPECT_EQ(delivered().first()->informativeText, QStringLiteral("Newer"));
}

TEST_F(MessagingNotificationsTest, AtStartUpAnnouncesOnlyConversationsNewerThanTheLastActivity) {
    // The fixture's manager signs out; messages wait on the server.
    manager->cleanUp();
    manager.reset();
    QString fresh;
    QString old;
    ASSERT_EQ(server().createConversation(bob, {alice}, QStringLiteral("Fresh"), 0, &fresh), 0);
    ASSERT_EQ(server().createConversation(bob, {alice}, QStringLiteral("Old"), 0, &old), 0);
    ours = {fresh, old};
    server().seedMessages(old, bob, 2, QStringLiteral("Old")); // a minute ago
    const QDateTime lastActivity = QDateTime::currentDateTimeUtc().addSecs(-30);
    UserDefaults::standardUserDefaults().setObject(QStringLiteral("VQX3LastActivityDate") + alice, lastActivity);
    QString id;
    ASSERT_EQ(server().postMessage(fresh, bob, QStringLiteral("Fresh one"), {}, &id), 0);
    ASSERT_EQ(server().postMessage(fresh, bob, QStringLiteral("Fresh two"), {}, &id), 0);

    auto restarted = std::make_shared<KXMessagingService>(alice);
    restarted->start();
    manager = VQX3QIBMessagingManager::create(restarted, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_TRUE(runUntil([&] {
        return manager->notificationsDelivered() && manager->conversationWithId(old) &&
               manager->conversationWithId(fresh) && manager->conversationWithId(fresh)->downloaded() &&
               manager->conversationWithId(old)->downloaded();
    }));
    ASSERT_EQ(delivered().size(), 1);
    const auto conversation = manager->conversationWithId(fresh);
    EXPECT_EQ(delivered().first()->informativeText, conversation->messagesArray().front()->body());
    EXPECT_EQ(manager->notificationToConversationIdMap().keys(), QStringList{fresh});
    EXPECT_TRUE(manager->conversationsWithNewMessagesSinceLastAccessTime().isEmpty());
    EXPECT_GT(manager->lastActivityDate(), lastActivity);
}
