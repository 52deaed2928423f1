#include "Sources/Messaging/VQX3LastConversationController.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

// Its own namespace: the suite's files are compiled together.
namespace LastConversationTesting {
using TestSupport::runUntil;

const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString bob = QStringLiteral("bob@demo.lorimel.test");
const QString bobHome = QStringLiteral("bob.home@demo.lorimel.test");
const QString carol = QStringLiteral("carol@demo.lorimel.test");

class Screen : public VQX3LastConversationControllerDelegate {
public:
    void lastConversationDidUpdate(const std::shared_ptr<VQX3MessagingConversation>& conversation) override {
        told.push_back(conversation);
    }
    std::vector<std::shared_ptr<VQX3MessagingConversation>> told;
};

class LastConversationTest : public testing::Test {
protected:
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
        KXContactData data;
        data.contactId = QStringLiteral("local-bob");
        data.firstName = QStringLiteral("Bob");
        for (const auto& mail : {bob, bobHome}) {
            KXContactEmailAddressField field;
            field.address = mail;
            data.emailAddresses.append(field);
        }
        // The contact's default messaging address follows the same user's providers.
        contact = VQX3Contact::create(
            KXContact::create(data), false,
            std::make_shared<VQX3ContactsMessaging>(
                [this]() -> std::shared_ptr<VQX3MessagingAddressValidation> { return manager->addressValidation(); }));
        controller =
            std::make_shared<VQX3LastConversationController>(contact, [this] { return signedIn ? manager : nullptr; });
        screen = std::make_shared<Screen>();
        controller->setDelegate(screen);
    }
    void TearDown() override { UserNotificationCenter::setDefaultUserNotificationCenter(nullptr); }

    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }
    QString serverConversation(const QStringList& others) {
        QString id;
        EXPECT_EQ(server().createConversation(others.first(), QStringList{alice} + others.mid(1), {}, 0, &id), 0);
        EXPECT_TRUE(runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        return id;
    }
    // One lookup to its answer.
    std::shared_ptr<VQX3MessagingConversation> lookUp() {
        bool answered = false;
        std::shared_ptr<VQX3MessagingConversation> answer;
        controller->updateConversationWithCompletionHandler([&](const auto& conversation) {
            answered = true;
            answer = conversation;
        });
        EXPECT_TRUE(runUntil([&] { return answered; }));
        return answer;
    }

    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    bool signedIn = true;
    std::shared_ptr<VQX3Contact> contact;
    std::shared_ptr<VQX3LastConversationController> controller;
    std::shared_ptr<Screen> screen;
};

TEST_F(LastConversationTest, TheLastMatchingOneToOneConversationIsTheAnswer) {
    // None yet: only the completion hears it, the screen keeps what it showed. The
    // warnings name the controller that looked.
    TestSupport::LogCapture log;
    const QString calledFrom = QStringLiteral("{ Called from: %1 }").arg(controller->description());
    EXPECT_TRUE(controller->description().startsWith(QStringLiteral("VQX3LastConversationController=0x")));
    EXPECT_FALSE(lookUp());
    EXPECT_TRUE(screen->told.empty());
    EXPECT_EQ(log.textsAt(KXULogLevel::Warn)
                  .filter(QStringLiteral("No conversations with contact"))
                  .filter(calledFrom)
                  .size(),
              1);
    EXPECT_EQ(controller->messagingAddress(), bob);

    const QString older = serverConversation({bob});
    const QString newer = serverConversation({bob});
    server().seedMessages(older, bob, 1, QStringLiteral("Old"));
    server().seedMessages(newer, bob, 1, QStringLiteral("New"));
    // Neither a group with bob nor one bob left is ever the answer.
    serverConversation({bob, carol});
    const QString left = serverConversation({bob});
    ASSERT_EQ(server().leaveConversation(left, bob), 0);
    TestSupport::processEvents();

    auto answer = lookUp();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->conversationId(), newer);
    ASSERT_EQ(screen->told.size(), 1u);
    EXPECT_EQ(screen->told.back(), answer);

    // Found conversations in which the chosen address takes no part: the screen hears nothing found.
    controller->setMessagingAddress(bobHome);
    EXPECT_FALSE(lookUp());
    ASSERT_EQ(screen->told.size(), 2u);
    EXPECT_FALSE(screen->told.back());
    EXPECT_EQ(log.textsAt(KXULogLevel::Warn)
                  .filter(QStringLiteral("There are no conversations with contact"))
                  .filter(calledFrom)
                  .size(),
              1);
}

TEST_F(LastConversationTest, ADraftWithTheContactWinsAndOpeningWithoutAnyCreatesOne) {
    controller->setProviderType(0);
    // Nothing: opening asks for a new conversation with the address, which opens once
    // the server started it.
    controller->openLastConversation();
    ASSERT_TRUE(runUntil([&] { return !manager->openedConversationArray().isEmpty(); }));
    auto created = manager->openedConversationArray().first();
    EXPECT_FALSE(created->isDraft());
    EXPECT_EQ(created->remoteParticipantAddresses(), QStringList{bob});
    ASSERT_TRUE(server().conversation(created->conversationId()).has_value());
    EXPECT_EQ(server().conversation(created->conversationId())->participants, (QStringList{alice, bob}));
    EXPECT_EQ(lookUp(), created);

    // A conversation the server would not start stays a draft, and the draft wins over
    // active conversations with newer messages.
    server().setFailure(SimulatedMessagingOperation::Create, KXErrorFailed);
    manager->createConversationForProviderType(0, bob, contact);
    ASSERT_TRUE(runUntil([&] {
        const auto drafts = manager->draftConversationsForContact(contact, 0);
        return drafts.size() == 1 && drafts.first()->remoteParticipantAddresses() == QStringList{bob};
    }));
    auto draft = manager->draftConversationsForContact(contact, 0).first();
    TestSupport::processEvents();
    server().setFailure(SimulatedMessagingOperation::Create, 0);
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    EXPECT_TRUE(draft->isDraft());
    EXPECT_FALSE(server().conversation(draft->conversationId()).has_value());
    EXPECT_EQ(manager->openedConversationArray().first(), created);
    const QString active = serverConversation({bob});
    server().seedMessages(active, bob, 2, QStringLiteral("Newer"));
    TestSupport::processEvents();
    EXPECT_EQ(lookUp(), draft);
    EXPECT_EQ(screen->told.back(), draft);

    // Without a signed-in user nothing is answered and nothing opens.
    signedIn = false;
    bool answered = false;
    controller->updateConversationWithCompletionHandler([&](const auto&) { answered = true; });
    TestSupport::processEvents();
    EXPECT_FALSE(answered);
}

} // namespace LastConversationTesting
