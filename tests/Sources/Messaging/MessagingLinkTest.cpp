#include "Sources/Messaging/VQX3MessagingFileStore.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Sources/Messaging/VQX3MessagingLinkHandler.h"
#include "Sources/Messaging/VQX3MessagingURLParser.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using TestSupport::runUntil;

TEST(MessagingURLParserTest, SplitsFirstAndDecodesEachValue) {
    struct Case {
        const char* link;
        QStringList participants;
        std::optional<QString> subject;
        std::optional<QString> body;
    };
    const Case cases[] = {
        {"vornu:message?u1,u2", {"u1", "u2"}, {}, {}},
        {"VORNU://MESSAGE?u1,u2", {"u1", "u2"}, {}, {}},
        {"vornu:///message/u1", {"u1"}, {}, {}},
        {"vornu://message?u1,,u2", {"u1", "", "u2"}, {}, {}},
        {"vornu://message?u1&subject=Hi&MessageBody=x=y", {"u1"}, QStringLiteral("Hi"), QStringLiteral("x=y")},
        {"vornu://message?u1&SUBJECT=Hi&subject=&=x&other=1", {"u1"}, QStringLiteral("Hi"), {}},
        // Encoded separators stay inside their values.
        {"vornu://message?a%2Cb%40x.org&subject=Tom%20%26%20Jerry&MessageBody=1%3D1%3F",
         {"a,b@x.org"},
         QStringLiteral("Tom & Jerry"),
         QStringLiteral("1=1?")},
    };
    for (const auto& c : cases) {
        auto data = VQX3MessagingURLParser::parse(QString::fromUtf8(c.link));
        ASSERT_TRUE(data) << c.link;
        EXPECT_EQ(data->action, 1u);
        EXPECT_EQ(data->participants, c.participants) << c.link;
        EXPECT_EQ(data->subject, c.subject) << c.link;
        EXPECT_EQ(data->messageBody, c.body) << c.link;
    }
    for (const auto* rejected : {"", "vornu://message", "vornu://message?subject=x", "vornu://messages?u1",
                                 "vornu://call?u1", "https://message?u1", "vornu://message%3Fu1"}) {
        EXPECT_FALSE(VQX3MessagingURLParser::parse(QString::fromUtf8(rejected))) << rejected;
    }
}

TEST(MessagingURLParserTest, LimitsTheBodyAndKeepsOnlyWebCallbacks) {
    const QString exact(280, QLatin1Char('a'));
    EXPECT_EQ(VQX3MessagingURLParser::limitedMessageBody(exact), exact);
    EXPECT_EQ(VQX3MessagingURLParser::limitedMessageBody(exact + QLatin1Char('b')), exact);
    // A flag (two code points, four UTF-16 units) that straddles position 279 stays whole.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAE\xF0\x9F\x87\xAA");
    const QString straddling = QString(278, QLatin1Char('a')) + flag + QStringLiteral("zz");
    EXPECT_EQ(VQX3MessagingURLParser::limitedMessageBody(straddling), QString(278, QLatin1Char('a')) + flag);

    struct Case {
        const char* value;
        const char* expected; // empty: no callback
    };
    const Case cases[] = {
        {"example.org/done", "https://example.org/done"},
        {"http%3A%2F%2Fexample.org%2Fdone%3Fa%3D1%26b%3D2", "http://example.org/done?a=1&b=2"},
        {"HTTPS://example.org", "HTTPS://example.org"},
        {"file:///etc/passwd", ""},
        {"javascript:alert(1)", ""},
        {"word", ""},
        {"ssh%3A%2F%2Fhost.example", ""},
    };
    for (const auto& c : cases) {
        auto data = VQX3MessagingURLParser::parse(QStringLiteral("vornu:message?u1&callbackURL=%1").arg(c.value));
        ASSERT_TRUE(data) << c.value;
        if (*c.expected) {
            EXPECT_EQ(data->callbackURL, QUrl(QString::fromUtf8(c.expected))) << c.value;
        } else {
            EXPECT_TRUE(data->callbackURL.isEmpty()) << c.value;
        }
    }
}

class MessagingLinkHandlerTest : public testing::Test {
protected:
    void SetUp() override {
        service = std::make_shared<KXMessagingService>(QStringLiteral("alice@demo.lorimel.test"));
        service->start();
        manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
        ASSERT_TRUE(runUntil([&] { return manager->state() == VQX3MessagingManagerState::Loaded; }));
        handler = VQX3MessagingLinkHandler::create(
            [this] { return manager; },
            [this](const VQX3MessagingURLData& link, std::function<void(bool)> answer) {
                asked.append(link);
                pendingAnswer = std::move(answer);
            },
            [this](const QStringList& unreachable, std::function<void(bool)> answer) {
                askedPartial.append(unreachable);
                pendingAnswer = std::move(answer);
            },
            [this](const QStringList& addresses) { failures.append(addresses); });
    }

    void post(const QString& link) {
        NotificationCenter::defaultCenter().post(VQX3MessagingLinkHandler::DidReceiveURLNotification, QVariant(),
                                                 {{VQX3MessagingLinkHandler::URLKey, QUrl(link)}});
    }

    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
    std::shared_ptr<VQX3MessagingLinkHandler> handler;
    QList<VQX3MessagingURLData> asked;
    QList<QStringList> askedPartial;
    QList<QStringList> failures;
    std::function<void(bool)> pendingAnswer;
};

TEST_F(MessagingLinkHandlerTest, AsksBeforeItOpensAnythingAndSendsNothing) {
    post(QStringLiteral("vornu:message?Bob@demo.lorimel.test&MessageBody=Ready%3F&callbackURL=example.org/sent"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().participants, QStringList{"Bob@demo.lorimel.test"});
    EXPECT_EQ(asked.first().messageBody, QStringLiteral("Ready?"));
    TestSupport::processEvents();
    EXPECT_TRUE(manager->sortedConversationsArray().isEmpty());
    EXPECT_TRUE(manager->openedConversationArray().isEmpty());

    // Declined: nothing happens.
    pendingAnswer(false);
    TestSupport::processEvents();
    EXPECT_TRUE(manager->sortedConversationsArray().isEmpty());

    // Accepted: the conversation opens with the text in its composer, unsent.
    post(QStringLiteral("vornu:message?Bob@demo.lorimel.test&MessageBody=Ready%3F&callbackURL=example.org/sent"));
    ASSERT_EQ(asked.size(), 2);
    pendingAnswer(true);
    // The addresses are validated first: the conversation opens once a provider is chosen.
    ASSERT_TRUE(runUntil([&] { return handler->lastOpenedConversation() != nullptr; }));
    auto conversation = handler->lastOpenedConversation();
    EXPECT_EQ(conversation->providerType(), 0u);
    EXPECT_TRUE(askedPartial.isEmpty());
    EXPECT_TRUE(failures.isEmpty());
    EXPECT_EQ(manager->openedConversationArray().value(0), conversation);
    EXPECT_EQ(conversation->entryMessage(), QStringLiteral("Ready?"));
    EXPECT_EQ(conversation->messageSentCallbackURL(), QUrl(QStringLiteral("https://example.org/sent")));
    // It was started on the server before it opened, and holds no message.
    TestSupport::processEvents();
    EXPECT_FALSE(conversation->isDraft());
    auto& server = SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    EXPECT_EQ(server.conversationsOf(QStringLiteral("alice@demo.lorimel.test")).size(), 1);
    ASSERT_TRUE(server.conversation(conversation->conversationId()).has_value());
    EXPECT_TRUE(server.conversation(conversation->conversationId())->messages.isEmpty());
    EXPECT_EQ(server.conversation(conversation->conversationId())->participants,
              (QStringList{"alice@demo.lorimel.test", "bob@demo.lorimel.test"}));
}

TEST(MessagingLinkConfirmationTest, ControlCharactersInTheLinkShowEscaped) {
    const auto link = VQX3MessagingURLParser::parse(
        QUrl(QStringLiteral("vornu:message?bob@demo.lorimel.test&Subject=Pay%1B%5B2Jnow%E2%80%AEtxt.exe"
                            "&MessageBody=line%0Anext%00end")));
    ASSERT_TRUE(link);
    const QString text = VQX3MessagingLinkHandler::confirmationText(*link);
    EXPECT_TRUE(text.contains(QStringLiteral("Subject: Pay\\x1b[2Jnow\\u202etxt.exe"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line\nnext\\x00end"))) << "line breaks of the prepared text stay";
    for (const QChar c : text) {
        EXPECT_TRUE(c == QLatin1Char('\n') || c.category() != QChar::Other_Control) << int(c.unicode());
        EXPECT_NE(c.category(), QChar::Other_Format) << int(c.unicode());
    }
}

TEST_F(MessagingLinkHandlerTest, AsksAgainBeforeGoingOnWithoutUnreachableAddresses) {
    // The messaging server reaches its own domain only; the cloud service takes one
    // participant, so neither reaches both.
    post(QStringLiteral("vornu:message?bob@demo.lorimel.test,Carol@elsewhere.test&subject=Plan"));
    ASSERT_EQ(asked.size(), 1);
    pendingAnswer(true);
    ASSERT_TRUE(runUntil([&] { return !askedPartial.isEmpty(); }));
    EXPECT_EQ(askedPartial.first(), QStringList{"Carol@elsewhere.test"});
    TestSupport::processEvents();
    EXPECT_TRUE(manager->sortedConversationsArray().isEmpty()) << "nothing starts before the user agrees";

    // Declined: nothing happens.
    pendingAnswer(false);
    TestSupport::processEvents();
    EXPECT_TRUE(manager->sortedConversationsArray().isEmpty());
    EXPECT_FALSE(handler->lastOpenedConversation());

    // Accepted: the conversation is with the reachable address alone.
    post(QStringLiteral("vornu:message?bob@demo.lorimel.test,Carol@elsewhere.test&subject=Plan"));
    pendingAnswer(true);
    ASSERT_TRUE(runUntil([&] { return askedPartial.size() == 2; }));
    pendingAnswer(true);
    ASSERT_TRUE(runUntil([&] { return handler->lastOpenedConversation() != nullptr; }));
    auto conversation = handler->lastOpenedConversation();
    EXPECT_EQ(conversation->providerType(), 0u);
    QStringList participants = conversation->participantAddresses();
    participants.sort();
    EXPECT_EQ(participants, (QStringList{"alice@demo.lorimel.test", "bob@demo.lorimel.test"}));
    // The subject is set once the server started it.
    auto& server = SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    ASSERT_TRUE(runUntil([&] {
        const auto stored = server.conversation(conversation->conversationId());
        return stored && stored->subject == QStringLiteral("Plan");
    }));
    ASSERT_TRUE(runUntil([&] { return conversation->conversationSubject() == QStringLiteral("Plan"); }));
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(MessagingLinkHandlerTest, SaysSoWhenNoProviderReachesTheAddresses) {
    SimulatedDeployment::shared().store<SimulatedMessagingServer>().setAddressRefused(
        1, QStringLiteral("dave@elsewhere.test"), true);
    post(QStringLiteral("vornu:message?dave@elsewhere.test"));
    ASSERT_EQ(asked.size(), 1);
    pendingAnswer(true);
    ASSERT_TRUE(runUntil([&] { return !failures.isEmpty(); }));
    EXPECT_EQ(failures.first(), QStringList{"dave@elsewhere.test"});
    EXPECT_TRUE(askedPartial.isEmpty());
    EXPECT_TRUE(manager->sortedConversationsArray().isEmpty());
    EXPECT_EQ(VQX3MessagingLinkHandler::unableToSendText({"a@x.test", "b@x.test"}),
              QStringLiteral("Unable to send a message to \na@x.test\nb@x.test"));
}

TEST_F(MessagingLinkHandlerTest, LeavesOtherLinksAlone) {
    EXPECT_FALSE(handler->handleURL(QUrl(QStringLiteral("vornu://call?1234"))));
    EXPECT_FALSE(handler->handleURL(QUrl(QStringLiteral("https://example.org/message?u1"))));
    EXPECT_TRUE(asked.isEmpty());
}

TEST(MessagingFileStoreTest, SenderNamesStayInsideThePrivateFolder) {
    const QString folder = VQX3MessagingFileStore::temporaryFolderPath();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_EQ(QFileInfo(folder).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();

    QStringList paths;
    for (const auto* name : {"../../x", "/etc/passwd", "..\\..\\y", ".bashrc", "", "a\nb.txt", "../../x"}) {
        const QString path = VQX3MessagingFileStore::writeFile(QString::fromUtf8(name), QByteArray("data"));
        ASSERT_FALSE(path.isEmpty()) << name;
        const QFileInfo info(path);
        EXPECT_EQ(info.canonicalPath(), canonicalFolder) << name;
        EXPECT_FALSE(info.fileName().startsWith(QLatin1Char('.'))) << name;
        EXPECT_FALSE(info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
        EXPECT_FALSE(paths.contains(path)) << "names are unique";
        paths.append(path);
    }
    EXPECT_TRUE(QFileInfo(paths.first()).fileName().endsWith(QLatin1String("-x")));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).absoluteFilePath(QStringLiteral("../../x"))));
    EXPECT_TRUE(VQX3MessagingFileStore::thumbnailPathForFile(QStringLiteral("/home/u/Report.PNG"))
                    .endsWith(QLatin1String("-Report.PNGthumbnail.png")));
}

TEST(MessagingFileStoreTest, RefusesExecutables) {
    for (const auto* name : {"SETUP.EXE", "script.js", "run.sh", "tool.AppImage", "x.desktop"}) {
        EXPECT_TRUE(VQX3MessagingFileStore::isExecutable(QString::fromUtf8(name))) << name;
    }
    EXPECT_FALSE(VQX3MessagingFileStore::isExecutable(QStringLiteral("archive.zip")));
    const QString path = VQX3MessagingFileStore::writeFile(QStringLiteral("notes.txt"), "x");
    EXPECT_FALSE(VQX3MessagingFileStore::isExecutable(path));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(VQX3MessagingFileStore::isExecutable(path));
}

TEST(MessagingLinkHandlerWaitTest, ALinkConfirmedWhileTheListLoadsOpensTheExistingConversation) {
    auto& server = SimulatedDeployment::shared().store<SimulatedMessagingServer>();
    const QString alice = QStringLiteral("alice@demo.lorimel.test");
    QString existing;
    ASSERT_EQ(server.createConversation(QStringLiteral("bob@demo.lorimel.test"), {alice}, {}, 0, &existing), 0);
    auto service = std::make_shared<KXMessagingService>(alice);
    service->start();
    auto manager = VQX3QIBMessagingManager::create(service, std::make_shared<TestSupport::DefaultContainerSession>());
    ASSERT_NE(manager->state(), VQX3MessagingManagerState::Loaded);
    auto& alerts = VQX3AlertHandler::sharedInstance();
    auto handler = VQX3MessagingLinkHandler::create(
        [&] { return manager; }, [](const VQX3MessagingURLData&, std::function<void(bool)> answer) { answer(true); },
        VQX3MessagingLinkHandler::alertPartialConfirmation(alerts),
        VQX3MessagingLinkHandler::alertFailureReport(alerts));
    ASSERT_TRUE(handler->handleURL(QUrl(QStringLiteral("vornu:message?BOB@demo.lorimel.test"))));
    EXPECT_FALSE(handler->lastOpenedConversation());
    ASSERT_TRUE(runUntil([&] { return handler->lastOpenedConversation() != nullptr; }));
    EXPECT_EQ(handler->lastOpenedConversation()->conversationId(), existing);
    EXPECT_EQ(manager->sortedConversationsArray().size(), 1);
}
