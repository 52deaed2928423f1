#pragma once

#include "Sources/Messaging/VQX3MessagingParticipant.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "MessagingTestEnvironment.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>

// What the showing view of a conversation is told.
class ConversationViewRecorder : public VQX3MessagingConversationDelegate {
public:
    void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) override { ++updates; }
    void didMarkAllContentAsRead() override { ++markedRead; }
    void didStartLoadingMessagesBefore() override { ++loadingBefore; }
    void didStartLoadingMessagesAfter() override { ++loadingAfter; }
    void didChangeParticipants() override { ++participantChanges; }
    void didChangeSubject(const QString& subject) override { subjects.append(subject); }
    void didChangeClosedStatus(bool closed) override { closedStates.append(closed); }
    int updates = 0;
    int markedRead = 0;
    int loadingBefore = 0;
    int loadingAfter = 0;
    int participantChanges = 0;
    QStringList subjects;
    QList<bool> closedStates;
};

// Alice signed in to the simulated messaging server, with the manager over her
// service; errors that would be shown as alerts are collected instead.
class ConversationFixture : public testing::Test {
protected:
    inline static const QString alice = QStringLiteral("alice@demo.lorimel.test");
    inline static const QString bob = QStringLiteral("bob@demo.lorimel.test");
    inline static const QString carol = QStringLiteral("carol@demo.lorimel.test");

    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        VQX3MessagingConversation::setErrorPresenter([this](const Error& error) { shownErrors.append(error.code()); });
        server().setReplyDelay(0.05);
        server().setAutoReply(bob, false);
        service = std::make_shared<KXMessagingService>(alice);
        service->start();
        manager = VQX3QIBMessagingManager::create(service, session, {}, {}, messagingEnvironment);
        ASSERT_TRUE(TestSupport::runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    }

    void TearDown() override { UserNotificationCenter::setDefaultUserNotificationCenter(nullptr); }

    static std::shared_ptr<TestSupport::DefaultContainerSession> withoutContacts() {
        auto session = std::make_shared<TestSupport::DefaultContainerSession>();
        session->contacts = nullptr;
        return session;
    }

    static SimulatedMessagingServer& server() {
        return SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    }

    // A conversation of the server that bob started with alice (and the others), as
    // the manager sees it.
    std::shared_ptr<VQX3MessagingConversation> conversationFromBob(const QStringList& others = {}, int seeded = 0,
                                                                   int providerType = 0) {
        QString id;
        EXPECT_EQ(server().createConversation(bob, QStringList{alice} + others, {}, providerType, &id), 0);
        if (seeded > 0) {
            server().seedMessages(id, bob, seeded, QStringLiteral("Message"));
        }
        EXPECT_TRUE(TestSupport::runUntil([&] { return manager->conversationWithId(id) != nullptr; }));
        auto conversation = manager->conversationWithId(id);
        if (conversation) {
            EXPECT_TRUE(TestSupport::runUntil([&] { return conversation->downloaded(); }));
        }
        return conversation;
    }

    // The user's session: no contacts manager unless a test gives one, so participants
    // show their own data.
    const std::shared_ptr<TestSupport::DefaultContainerSession> session = withoutContacts();
    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    // What the manager reads of the rest of the program, as the test answers it.
    const std::shared_ptr<MessagingTestEnvironment> messagingEnvironment = std::make_shared<MessagingTestEnvironment>();
    QList<qint64> shownErrors;
};
