// What users add and change on the simulated deployment stays in its data folder:
// a new deployment on the same folder (in another process, or after the first was
// killed) finds it, and what is damaged there is moved aside, not taken as data.

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Storage/SimulatedStateFile.h"

#include "support/SmallDisk.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

const QString keptAlice = QStringLiteral("alice@demo.lorimel.test");
const QString keptBob = QStringLiteral("bob@demo.lorimel.test");
const QString keptAliceLine = QStringLiteral("1001@demo.lorimel.test");
const char* keptChildFolderVariable = "LORIMEL_KEPT_DATA_FOLDER";

SimulatedDirectory& keptDirectory() { return SimulatedDeployment::shared().store<SimulatedDirectory>(); }
SimulatedMessagingServer& keptMessaging() { return SimulatedDeployment::shared().store<SimulatedMessagingServer>(); }
SimulatedPresenceServer& keptPresence() { return SimulatedDeployment::shared().store<SimulatedPresenceServer>(); }

SimulatedPersonalContact keptDana() {
    SimulatedPersonalContact contact;
    contact.person.firstName = QStringLiteral("Dana");
    contact.person.lastName = QStringLiteral("Doe");
    contact.person.displayName = QStringLiteral("Dana Doe");
    contact.person.workPhone = QStringLiteral("5000");
    contact.person.hasPicture = true;
    contact.person.picture = SimulatedDirectory::pictureForUid(QStringLiteral("dana"));
    return contact;
}

// What a person does in one session: a contact added, a colleague starred at a rank, a
// message to Bob, a presence chosen with a note.
void keptActAsAPerson() {
    keptDirectory().storePersonalContact(keptAlice, keptDana());
    SimulatedPersonalContact carol;
    carol.person = keptDirectory().search(QStringLiteral("carol"), SimulatedDirectoryMatch::Handle).value(0);
    carol.favorite = true;
    carol.rank = 9990;
    keptDirectory().storePersonalContact(keptAlice, carol);
    keptMessaging().setAutoReply(keptBob, false);
    QString conversation;
    ASSERT_EQ(keptMessaging().createConversation(keptAlice, {keptBob}, {}, 0, &conversation), 0);
    ASSERT_EQ(keptMessaging().postMessage(conversation, keptAlice, QStringLiteral("Lunch at noon?"), {}, nullptr), 0);
    SimulatedPresence chosen;
    chosen.manualState = 4;
    chosen.note = QStringLiteral("In the lab until 3");
    chosen.locationMode = 1;
    ASSERT_TRUE(keptPresence().publish(keptAliceLine, chosen).isEmpty());
}

void keptExpectWhatThePersonDid() {
    const auto contacts = keptDirectory().personalContacts(keptAlice);
    ASSERT_EQ(contacts.size(), 2);
    EXPECT_EQ(contacts.at(0).person.displayName, QStringLiteral("Dana Doe"));
    EXPECT_EQ(contacts.at(0).person.workPhone, QStringLiteral("5000"));
    EXPECT_FALSE(contacts.at(0).contactId.isEmpty());
    EXPECT_EQ(contacts.at(0).person.picture, SimulatedDirectory::pictureForUid(QStringLiteral("dana")));
    EXPECT_EQ(contacts.at(1).person.uid, QStringLiteral("carol"));
    EXPECT_TRUE(contacts.at(1).favorite);
    EXPECT_EQ(contacts.at(1).rank, std::optional<double>(9990));

    const auto conversations = keptMessaging().conversationsOf(keptAlice);
    ASSERT_EQ(conversations.size(), 1);
    EXPECT_EQ(conversations.at(0).participants, (QStringList{keptAlice, keptBob}));
    ASSERT_EQ(conversations.at(0).messages.size(), 1);
    const SimulatedMessage message = conversations.at(0).messages.at(0);
    EXPECT_EQ(message.body, QStringLiteral("Lunch at noon?"));
    EXPECT_EQ(message.from, keptAlice);
    EXPECT_TRUE(message.received.isValid());
    EXPECT_EQ(keptMessaging().unreadCount(conversations.at(0).conversationId, keptBob), 1);

    ASSERT_TRUE(keptPresence().hasPresence(keptAliceLine));
    const SimulatedPresence kept = keptPresence().presenceOf(keptAliceLine);
    EXPECT_EQ(kept.manualState, 4);
    EXPECT_EQ(kept.overallState, 4);
    EXPECT_EQ(kept.note, QStringLiteral("In the lab until 3"));
    EXPECT_EQ(kept.locationMode, 1);
}

} // namespace

// Run by the test below in a process of its own, which it kills once this says "done".
TEST(KeptUserData, DISABLED_ActsAsAPersonAndWaitsToBeKilled) {
    const QString folder = qEnvironmentVariable(keptChildFolderVariable);
    ASSERT_FALSE(folder.isEmpty());
    SimulatedDeployment::shared().keepUserDataIn(folder);
    ASSERT_NO_FATAL_FAILURE(keptActAsAPerson());
    std::printf("done\n");
    std::fflush(stdout);
    TestSupport::runUntil([] { return false; }, 60000);
}

TEST(KeptUserData, EachChangeIsOnDiskWhenItIsAnsweredAndANewDeploymentOnTheFolderHasIt) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(keptChildFolderVariable), folder.path());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=KeptUserData.DISABLED_ActsAsAPersonAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            said += child.readAllStandardOutput();
            return said.contains("done\n") || child.state() == QProcess::NotRunning;
        },
        30000));
    ASSERT_TRUE(said.contains("done\n")) << said.constData() << child.readAllStandardError().constData();
    child.kill(); // SIGKILL: nothing of the program's ending runs
    ASSERT_TRUE(child.waitForFinished(10000));

    SimulatedDeployment::shared().keepUserDataIn(folder.path());
    keptExpectWhatThePersonDid();

    // New identifiers do not repeat the kept ones.
    QString conversation;
    ASSERT_EQ(keptMessaging().createConversation(keptAlice, {QStringLiteral("carol@demo.lorimel.test")}, {}, 0,
                                                 &conversation),
              0);
    EXPECT_NE(conversation, keptMessaging().conversationsOf(keptAlice).at(0).conversationId);
    EXPECT_NE(keptDirectory().storePersonalContact(keptAlice, keptDana()),
              keptDirectory().personalContacts(keptAlice).at(0).contactId);
}

TEST(KeptUserData, RemovalsReadAndAnswersToWatchersAreKeptToo) {
    QTemporaryDir folder;
    SimulatedDeployment::shared().keepUserDataIn(folder.path());
    const QString danaId = keptDirectory().storePersonalContact(keptAlice, keptDana());
    ASSERT_TRUE(keptDirectory().removePersonalContact(keptAlice, danaId));
    keptMessaging().setAutoReply(keptBob, false);
    QString conversation;
    ASSERT_EQ(keptMessaging().createConversation(keptBob, {keptAlice}, {}, 0, &conversation), 0);
    QString message;
    ASSERT_EQ(keptMessaging().postMessage(conversation, keptBob, QStringLiteral("Slides?"), {}, &message), 0);
    ASSERT_EQ(keptMessaging().markRead(keptAlice, {message}), 0);
    ASSERT_TRUE(keptPresence().setWatcherAllowed(keptAliceLine, keptBob, false).isEmpty());

    resetSharedInstances();
    SimulatedDeployment::shared().keepUserDataIn(folder.path());
    EXPECT_TRUE(keptDirectory().hasPersonalContactList(keptAlice)) << "emptied, not gone";
    EXPECT_TRUE(keptDirectory().personalContacts(keptAlice).isEmpty());
    EXPECT_EQ(keptMessaging().unreadCount(conversation, keptAlice), 0);
    ASSERT_EQ(keptPresence().blockedWatchers(keptAliceLine).size(), 1);
    EXPECT_EQ(keptPresence().blockedWatchers(keptAliceLine).at(0).presenceAddress, keptBob);
    EXPECT_FALSE(keptPresence().hasPresence(keptAliceLine)) << "nothing was published";
}

TEST(KeptUserData, ADamagedFileIsMovedAsideAndTheStoreStartsAfresh) {
    QTemporaryDir folder;
    for (const char* name : {"Contacts.json", "Messaging.json", "Presence.json"}) {
        QFile file(QDir(folder.path()).filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"lists\": [trunc");
    }
    SimulatedDeployment::shared().keepUserDataIn(folder.path());
    EXPECT_FALSE(keptDirectory().hasPersonalContactList(keptAlice));
    EXPECT_TRUE(keptMessaging().conversationsOf(keptAlice).isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.damaged-*")}, QDir::Files).size(), 3);

    keptDirectory().storePersonalContact(keptAlice, keptDana());
    resetSharedInstances();
    SimulatedDeployment::shared().keepUserDataIn(folder.path());
    EXPECT_EQ(keptDirectory().personalContacts(keptAlice).size(), 1) << "the new file is sound";
}

TEST(KeptUserData, TheDemosEarlierDaysAreAddedOnceAndWhatTheUserChangedStays) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerDemoRun();
    const auto seeded = keptDirectory().personalContacts(keptAliceLine);
    ASSERT_EQ(seeded.size(), 3);
    for (const auto& contact : seeded) {
        keptDirectory().removePersonalContact(keptAliceLine, contact.contactId);
    }
    const auto conversations = keptMessaging().conversationsOf(keptAliceLine);
    ASSERT_EQ(conversations.size(), 3);
    for (const auto& conversation : conversations) {
        ASSERT_EQ(keptMessaging().leaveConversation(conversation.conversationId, keptAliceLine), 0);
    }
    deployment.endDemoRun();

    resetSharedInstances();
    deployment.registerDemoRun();
    EXPECT_TRUE(keptDirectory().personalContacts(keptAliceLine).isEmpty()) << "not seeded again";
    EXPECT_TRUE(keptMessaging().conversationsOf(keptAliceLine).isEmpty()) << "not seeded again";
    EXPECT_TRUE(
        QFile::exists(QDir(SimulatedDeployment::defaultUserDataFolder()).filePath(QStringLiteral("Messaging.json"))));
    deployment.endDemoRun();
}

TEST(KeptUserData, ABatchWritesEachFileOnceWithItsLastDocumentWhenTheOutermostBatchEnds) {
    QTemporaryDir folder;
    const QString contacts = QDir(folder.path()).filePath(QStringLiteral("Contacts.json"));
    const QString messaging = QDir(folder.path()).filePath(QStringLiteral("Messaging.json"));
    const auto number = [](const QString& path) {
        auto document = SimulatedStateFile(path).read();
        return document ? document->value(QStringLiteral("n")).toInt() : 0;
    };
    {
        const SimulatedStateFile::Batch outer;
        {
            const SimulatedStateFile::Batch inner;
            EXPECT_TRUE(SimulatedStateFile(contacts).write({{QStringLiteral("n"), 1}}));
            EXPECT_TRUE(SimulatedStateFile(messaging).write({{QStringLiteral("n"), 5}}));
        }
        EXPECT_TRUE(SimulatedStateFile(contacts).write({{QStringLiteral("n"), 2}}));
        EXPECT_FALSE(QFile::exists(contacts)) << "held until the outermost batch ends";
        EXPECT_FALSE(QFile::exists(messaging));
    }
    EXPECT_EQ(number(contacts), 2);
    EXPECT_EQ(number(messaging), 5);
    // Without a batch every write is on disk when it returns.
    EXPECT_TRUE(SimulatedStateFile(contacts).write({{QStringLiteral("n"), 3}}));
    EXPECT_EQ(number(contacts), 3);
}

TEST(KeptUserData, DemoColleaguesAnswerLikeColleaguesNotWithAnEcho) {
    struct Case {
        QString user;
        QString text;
    };
    const Case cases[] = {{keptBob, QStringLiteral("Lunch at noon?")},
                          {keptBob, QStringLiteral("Planning notes are in the wiki")},
                          {QStringLiteral("carol@demo.lorimel.test"), QStringLiteral("Lunch at noon?")},
                          {QStringLiteral("dmitri@demo.lorimel.test"), QStringLiteral("Hi")}};
    for (const Case& c : cases) {
        const QString reply = SimulatedMessagingServer::cannedReply(c.user, c.text);
        EXPECT_FALSE(reply.isEmpty());
        EXPECT_FALSE(reply.contains(c.text)) << reply.toStdString();
        EXPECT_EQ(reply, SimulatedMessagingServer::cannedReply(c.user.toUpper(), c.text)) << "the same every time";
    }
    EXPECT_NE(SimulatedMessagingServer::cannedReply(keptBob, QStringLiteral("Lunch at noon?")),
              SimulatedMessagingServer::cannedReply(QStringLiteral("carol@demo.lorimel.test"),
                                                    QStringLiteral("Lunch at noon?")))
        << "each colleague in a voice of their own";
}

// A message sent while the disk is full is written once there is room again, with what
// came after it, and a new deployment on the folder has it.
TEST(KeptUserData, AMessageSentOnAFullDiskIsWrittenOnceThereIsRoom) {
    if (!SmallDisk::inside()) {
        SmallDisk::runCurrentTestInside();
        return;
    }
    const QString folder = TestSupport::homeDirectory() + QStringLiteral("/demo");
    SmallDisk disk(folder, 256);
    ASSERT_TRUE(disk.isMounted()) << disk.error().toStdString();
    SimulatedDeployment::shared().keepUserDataIn(folder);
    keptMessaging().setAutoReply(keptBob, false);
    QString conversation;
    ASSERT_EQ(keptMessaging().createConversation(keptAlice, {keptBob}, {}, 0, &conversation), 0);
    disk.fill();
    ASSERT_EQ(keptMessaging().postMessage(conversation, keptAlice, QStringLiteral("Sent on a full disk"), {}, nullptr),
              0);
    QFile file(QDir(folder).filePath(QStringLiteral("Messaging.json")));
    const auto onDisk = [&file] {
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        file.close();
        return bytes;
    };
    EXPECT_FALSE(onDisk().contains("Sent on a full disk"));

    disk.free();
    // Any write that succeeds tells the waiting ones there is room.
    ASSERT_TRUE(AtomicFile::write(QDir(folder).filePath(QStringLiteral("other")), "room"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return onDisk().contains("Sent on a full disk"); }));
    resetSharedInstances();
    SimulatedDeployment::shared().keepUserDataIn(folder);
    ASSERT_EQ(keptMessaging().conversationsOf(keptAlice).size(), 1);
    EXPECT_EQ(keptMessaging().conversationsOf(keptAlice).at(0).messages.last().body,
              QStringLiteral("Sent on a full disk"));
}
