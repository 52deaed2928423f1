#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "MessagingUserFixture.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QWidget>

// Its own namespace: the suite's files are compiled together.
namespace ConversationCreationTesting {
using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {
const QString alice = QStringLiteral("alice@demo.lorimel.test");
const QString bob = QStringLiteral("bob@demo.lorimel.test");
const QString dave = QStringLiteral("dave@demo.lorimel.test");

class WindowRecorder : public VQX3MessagingManagerConversationDelegate {
public:
    void didOpenedConversationWindowForConversation(const std::shared_ptr<VQX3MessagingConversation>& c) override {
        opened.append(c);
    }
    QList<std::shared_ptr<VQX3MessagingConversation>> opened;
};

SimulatedMessagingServer& server() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }
} // namespace

class ConversationCreationTest : public testing::Test {
protected:
    void SetUp() override {
        center = std::make_shared<UserNotificationCenter>(QDBusConnection(QString()));
        UserNotificationCenter::setDefaultUserNotificationCenter(center);
        MessagingUserFixture::useLocalPreferences();
        factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
        ASSERT_TRUE(factory && factory->currentConfig());
        bool running = false;
        const auto messaging = MessagingUserFixture::start(alice, &running);
        service = messaging.service;
        manager = messaging.manager;
        ASSERT_TRUE(running);
        window = std::make_shared<WindowRecorder>();
        manager->setCoversationDelegate(window);
        // The alerts need a window to go over.
        mainWindow.setObjectName(QStringLiteral("VQX3MainWindowIdentifier"));
        mainWindow.resize(400, 300);
        mainWindow.show();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        factory->currentConfig()->contacts().setMessagingAddressValidation(false);
        VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(false);
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }

    std::shared_ptr<UserNotificationCenter> center;
    std::shared_ptr<VQX3ConfigFactory> factory;
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    std::shared_ptr<WindowRecorder> window;
    QWidget mainWindow;
};

// A conversation that does not get going is never shown in the messaging window; what
// the user sees and whether it stays depend on where it stopped.
TEST_F(ConversationCreationTest, ACreationThatFailsSaysSoAndOpensNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> undo;
        QString title;   // of the one alert shown, or the error's title when empty
        QString message; // of that alert, or the error's description when empty
        std::optional<Error> error;
        bool staysDraft; // registered as a draft, or removed
    };
    const QString unexpected = QStringLiteral("Unexpected error");
    const QString incorrect = QStringLiteral("Participant address is incorrect");
    const QList<Case> cases = {
        {"adding the participants fails",
         [] { server().setFailure(SimulatedMessagingOperation::AddParticipants, KXErrorNotAllowed); },
         [] { server().setFailure(SimulatedMessagingOperation::AddParticipants, 0); },
         {},
         {},
         KXMakeError(KXErrorNotAllowed),
         false},
        {"refused while the checks are on",
         [this] {
             server().setAddressRefused(0, dave, true);
             factory->currentConfig()->contacts().setMessagingAddressValidation(true);
         },
         [this] {
             server().setAddressRefused(0, dave, false);
             factory->currentConfig()->contacts().setMessagingAddressValidation(false);
         },
         unexpected, incorrect, std::nullopt, false},
        {"refused after the user opted out",
         [] {
             server().setAddressRefused(0, dave, true);
             VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(true);
         },
         [] {
             server().setAddressRefused(0, dave, false);
             VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(false);
         },
         unexpected, incorrect, std::nullopt, false},
        {"the server does not start it",
         [] { server().setFailure(SimulatedMessagingOperation::Create, KXErrorTimeout); },
         [] { server().setFailure(SimulatedMessagingOperation::Create, 0); },
         {},
         {},
         KXMakeError(KXErrorTimeout),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        window->opened.clear();
        c.arrange();
        auto conversation = manager->startMessaging(0, {dave});
        ASSERT_TRUE(conversation);
        const QString id = conversation->conversationId();
        // Registered before anything reached the server.
        EXPECT_EQ(manager->conversationWithId(id), conversation);
        ASSERT_TRUE(runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
        processEvents(10);
        c.undo();
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.first()->title(), c.error ? VQX3ErrorTranslator::titleForError(*c.error) : c.title);
        EXPECT_EQ(alerts.first()->message(), c.error ? VQX3ErrorTranslator::descriptionForError(*c.error) : c.message);
        EXPECT_TRUE(window->opened.isEmpty());
        EXPECT_TRUE(manager->openedConversationArray().isEmpty());
        EXPECT_FALSE(server().conversation(id).has_value());
        if (c.staysDraft) {
            EXPECT_EQ(manager->conversationWithId(id), conversation);
            EXPECT_TRUE(conversation->isDraft());
            // Left behind, it is given up without the server.
            conversation->leaveConversation();
        }
        ASSERT_TRUE(runUntil([&] { return !manager->conversationWithId(id); }));
    }
}

TEST_F(ConversationCreationTest, AProviderThatGivesNoIdentifierCreatesNothing) {
    server().setProviderAvailable(0, false);
    ASSERT_TRUE(runUntil([&] { return !service->serviceAvailableForProviderType(0); }));
    EXPECT_FALSE(manager->createConversationForProviderTypeWithoutChecks(0, {bob}, {}, {}, {}, {}));
    processEvents(10);
    server().setProviderAvailable(0, true);
    EXPECT_TRUE(manager->sortedConversationsArray().isEmpty());
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    EXPECT_TRUE(window->opened.isEmpty());
}

// A conversation with nobody yet has nobody to refuse and nothing to start: it opens as
// a draft, for people to be added in the window.
TEST_F(ConversationCreationTest, AConversationWithNobodyOpensAsADraft) {
    for (unsigned type : {0u, 1u}) {
        SCOPED_TRACE(type);
        window->opened.clear();
        manager->startMessagingForProviderType(type, {}, {});
        ASSERT_TRUE(runUntil([&] { return window->opened.size() == 1; }));
        auto draft = window->opened.first();
        EXPECT_TRUE(draft->isDraft());
        EXPECT_EQ(draft->providerType(), type);
        EXPECT_TRUE(draft->remoteParticipantAddresses().isEmpty());
        EXPECT_EQ(manager->conversationWithId(draft->conversationId()), draft);
        EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
        EXPECT_TRUE(server().conversationsOf(alice).isEmpty());
    }
}

// Started on the server first, then the subject, then the tab; the entry message and
// the callback address wait in the composer.
TEST_F(ConversationCreationTest, AStartedConversationGetsItsSubjectAndOpensOnce) {
    const QUrl callback(QStringLiteral("https://portal.example/done"));
    manager->startMessagingForProviderType(0, {QStringLiteral("Bob@Demo.Lorimel.Test")}, {}, QStringLiteral("Plans"),
                                           true, QStringLiteral("Hello"), callback);
    ASSERT_TRUE(runUntil([&] { return window->opened.size() == 1; }));
    auto conversation = window->opened.first();
    EXPECT_FALSE(conversation->isDraft());
    EXPECT_EQ(conversation->entryMessage(), QStringLiteral("Hello"));
    EXPECT_EQ(conversation->messageSentCallbackURL(), callback);
    const auto stored = server().conversation(conversation->conversationId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->participants, (QStringList{alice, bob}));
    ASSERT_TRUE(runUntil([&] { return server().conversation(conversation->conversationId())->subject == "Plans"; }));
    // Nothing was sent: the only entry is the subject change.
    const auto messages = server().conversation(conversation->conversationId())->messages;
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().type, 4);
    EXPECT_EQ(messages.first().subject, QStringLiteral("Plans"));
    ASSERT_TRUE(runUntil([&] { return conversation->conversationSubject() == QStringLiteral("Plans"); }));
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    // The same addresses and subject find it again; preferCreateNew makes another.
    manager->startMessagingForProviderType(0, {bob}, {}, QStringLiteral("Plans"), true);
    EXPECT_EQ(window->opened.size(), 2);
    EXPECT_EQ(window->opened.last(), conversation);
    manager->startMessagingForProviderType(0, {bob}, {}, {}, false, {}, {}, true);
    ASSERT_TRUE(runUntil([&] { return window->opened.size() == 3; }));
    EXPECT_NE(window->opened.last(), conversation);
    EXPECT_EQ(window->opened.size(), 3);
}

// The application hands each new manager the main window as its delegate: a started
// conversation refreshes the Messages badge.
TEST_F(ConversationCreationTest, ANewManagerTellsItsInitialDelegateOfChangedConversations) {
    class MainWindowRecorder : public VQX3QIBMessagingManagerDelegate {
    public:
        void didUpdateConversation() override { ++updates; }
        int updates = 0;
    };
    auto mainWindowDelegate = std::make_shared<MainWindowRecorder>();
    manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>(), {},
                                              mainWindowDelegate);
    manager->setCoversationDelegate(window);
    ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
    const int before = mainWindowDelegate->updates;
    manager->startMessagingForProviderType(0, {bob}, {});
    ASSERT_TRUE(runUntil([&] { return window->opened.size() == 1; }));
    EXPECT_TRUE(runUntil([&] { return mainWindowDelegate->updates > before; }));
}

} // namespace ConversationCreationTesting
