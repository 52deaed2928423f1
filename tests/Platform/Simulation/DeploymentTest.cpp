/*
 * Checks the simulated deployment as a whole: one shared object that hands out the call server,
 * the provisioning and a store for each type asked for. The usual order is to register the
 * provisioned accounts with the call server, then add the demo parties, and then act as one of the
 * demo users. Behaviour that takes time runs on a manual clock, moved in small steps with Qt
 * events processed between them. Clients that sign in use the password found in the provisioning
 * data. The last test needs no deployment and searches a directory of its own.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/CallLog/SimulatedCallLogServer.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/Messaging/SimulatedMessagingServer.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallEndpoint.h"
#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// A type that the deployment cannot know beforehand, which shows that a store is made on demand
// for whatever default-constructible type is asked for.
struct DeploymentTestStore {
    QStringList entries;
};

// A client that signs in and then does nothing, so a call offered to it keeps ringing until the
// test ends it. dialogReplaced and messageWaitingChanged can be left out because the base class
// has bodies for them.
class DeploymentTestEndpoint : public SimulatedCallEndpoint {
public:
    void dialogOffered(qint64, const QString&, const QString&) override {}
    void dialogAlerting(qint64) override {}
    void dialogAnswered(qint64) override {}
    void dialogFailed(qint64, int, int) override {}
    void dialogEnded(qint64) override {}
    void dialogRemoteHoldChanged(qint64, bool) override {}
    void dialogJoinedConference(qint64, const std::shared_ptr<SimulatedConferenceBridge>&) override {}
};

} // namespace

TEST(DeploymentTest, TheDeploymentOwnsOneCallServerAndItsStoresUntilTheSharedInstancesAreReset) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    auto server = deployment.callServer();
    ASSERT_TRUE(server);
    EXPECT_EQ(SimulatedCallServer::sharedInstance(), server) << "the stand-ins reach the deployment's server";
    server->addAccount(QStringLiteral("ann@lorimel.test"), QStringLiteral("a"));
    // store() returns a reference to the one object of that type, so an entry added through one
    // call is there in the next. Taking the store by value would change a copy.
    deployment.store<DeploymentTestStore>().entries << QStringLiteral("kept");
    EXPECT_EQ(deployment.store<DeploymentTestStore>().entries, QStringList({"kept"}));

    // Resets the contents, not the deployment object itself: the reference taken above is still
    // used afterwards, and gives a new server and an empty store.
    resetSharedInstances();
    auto fresh = deployment.callServer();
    // The old server is still held here, so a new one cannot be given the same address, and
    // comparing the pointers is a sound test.
    EXPECT_NE(fresh, server);
    EXPECT_FALSE(fresh->hasAccount(QStringLiteral("ann@lorimel.test")));
    EXPECT_TRUE(deployment.store<DeploymentTestStore>().entries.isEmpty());
}

TEST(DeploymentTest, ProvisionedAccountsReachTheCallServerWithTheirNamesAndMailbox) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    // Carries the provisioned accounts over to the call server, keyed as user@domain. The names
    // and the voicemail number below arrive with them.
    deployment.registerSipAccounts();
    auto server = deployment.callServer();
    const QString alice = QStringLiteral("1001@demo.lorimel.test");
    ASSERT_TRUE(server->hasAccount(alice));
    EXPECT_EQ(server->displayNameForAccount(alice), QStringLiteral("Alice Archer"));
    EXPECT_EQ(server->voicemailNumber(alice), QStringLiteral("8000"));
    server->leaveVoicemail(alice, QStringLiteral("bob@demo.lorimel.test"));
    EXPECT_TRUE(server->isMessageWaiting(alice));
}

TEST(DeploymentTest, TheDemoUsersLineHasCallFeatures) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    // The accounts come first, then the demo parties, which bring the feature buttons and the
    // presence that are checked below.
    deployment.registerSipAccounts();
    deployment.addDemoParties();
    const auto& features = deployment.callServer()->callFeatures();
    const QString alice = QStringLiteral("1001@demo.lorimel.test");
    EXPECT_TRUE(features.isFeatureAllowed(alice, 2)) << "call forwarding";
    EXPECT_TRUE(features.isFeatureAllowed(alice, 11)) << "group pickup";
    EXPECT_EQ(features.autodials(alice).size(), 2);
    // The buttons belong to the demo user's line, not to every provisioned account: the
    // neighbouring extension may not forward calls.
    EXPECT_FALSE(features.isFeatureAllowed(QStringLiteral("1002@demo.lorimel.test"), 2));

    // Her own presence is there before she publishes one: available, automatic.
    const auto& presence = deployment.store<SimulatedPresenceServer>();
    ASSERT_TRUE(presence.hasPresence(alice));
    EXPECT_EQ(presence.presenceOf(alice).manualState, 0);
    EXPECT_EQ(presence.presenceOf(alice).overallState, 2);
}

TEST(DeploymentTest, TheDemoUserStartsWithCallsAndConversationsOnce) {
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    deployment.addDemoParties();
    // Repeated on purpose. Setting up the demo has to be idempotent, or the five calls and three
    // conversations expected below would be doubled.
    deployment.addDemoParties();
    const auto calls =
        deployment.store<SimulatedCallLogServer>().initialHistory(QStringLiteral("1001@demo.lorimel.test"));
    // Has to hold before last() is used, which needs a list that is not empty.
    ASSERT_EQ(calls.size(), 5);
    EXPECT_EQ(calls.last().displayName, QStringLiteral("Carol Castillo")) << "the newest: a missed call";
    EXPECT_EQ(calls.last().actionType, 1);
    // Starts at the second call because each one is compared with the call before it. The
    // comparison is strict, so two calls with the same start time fail as well.
    for (qsizetype i = 1; i < calls.size(); ++i) {
        EXPECT_LT(calls.at(i - 1).startTime, calls.at(i).startTime) << "oldest first";
    }

    auto& messaging = deployment.store<SimulatedMessagingServer>();
    const QString alice = QStringLiteral("1001@demo.lorimel.test"); // her messaging address is her line
    const auto conversations = messaging.conversationsOf(alice);
    ASSERT_EQ(conversations.size(), 3) << "not twice";
    int unread = 0;
    // Adds up the unread messages over the conversations, so the single one may be in whichever of
    // them, but there can be no second.
    for (const auto& conversation : conversations) {
        unread += messaging.unreadCount(conversation.conversationId, alice);
        EXPECT_FALSE(conversation.messages.isEmpty());
        // Compared with real time, as no manual clock is installed in this test: the prepared
        // messages have to lie in the past.
        EXPECT_LT(conversation.messages.last().received, QDateTime::currentDateTimeUtc());
    }
    EXPECT_EQ(unread, 1) << "Carol's question";
    // The same conversation is found from the other side under Carol's messaging address, and she
    // takes part in just one.
    EXPECT_TRUE(messaging.conversationsOf(QStringLiteral("carol@demo.lorimel.test")).size() == 1);

    // A message from someone outside the conversation makes none.
    EXPECT_TRUE(
        messaging
            .addEarlierConversation({alice, QStringLiteral("bob@demo.lorimel.test")}, QString(), 0,
                                    {{QStringLiteral("mallory@demo.lorimel.test"), QStringLiteral("Hi"), 5, {}}})
            .isEmpty());
    // The refused conversation returned an empty id and also left nothing behind in Alice's list.
    EXPECT_EQ(messaging.conversationsOf(alice).size(), 3);
}

TEST(DeploymentTest, ADemoUsersDirectoryNumbersRingTheUsersLine) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    auto server = deployment.callServer();
    const QString alice = QStringLiteral("1001@demo.lorimel.test");
    const QString carol = QStringLiteral("1003@demo.lorimel.test");
    QString password;
    // Finds the password in the provisioning data instead of repeating it here. If the account
    // were missing, the password would stay empty and the registration below would show it.
    for (const auto& account : deployment.provisioning().sipAccounts()) {
        if (account.userName + QLatin1Char('@') + account.domain == carol) {
            password = account.password;
        }
    }
    auto carolsClient = std::make_shared<DeploymentTestEndpoint>();
    ASSERT_EQ(server->registerEndpoint(carol, password, carolsClient).code, 0);

    // The spellings that ring differ in punctuation, the plus, the scheme and the domain, yet lead
    // to the same line. The last row is the work number without its final digit: a number that
    // merely begins alike must not ring her.
    const struct {
        const char* dialled;
        bool ringsCarol;
    } cases[] = {
        {"+15550101003", true},                       // her work number as the details call it
        {"+1 555 010 1003", true},                    // as the directory lists it
        {"15550101003", true},                        // without the plus
        {"+1 (555) 020-1003", true},                  // her mobile number
        {"sip:+15550101003@demo.lorimel.test", true}, // at her domain
        {"1003", true},                               // her extension, as before
        {"+15550101003@elsewhere.test", false},       // another domain's number
        {"+15550109999", false},                      // nobody's number
        {"+1555010100", false},                       // a digit short
    };
    for (const auto& c : cases) {
        // Alice has no client here, so the calling endpoint is left empty. The server still keeps
        // the dialog, and its state is read by id instead of through callbacks.
        const qint64 id = server->placeCall(alice, {}, QLatin1String(c.dialled));
        clock->advance(0.1);
        for (int i = 0; i < 10; ++i) {
            QCoreApplication::processEvents();
        }
        const auto state = server->dialogState(id);
        // The state is optional, so it has to be there before it is dereferenced below.
        ASSERT_TRUE(state) << c.dialled;
        if (c.ringsCarol) {
            EXPECT_EQ(*state, SimulatedCallServer::DialogState::Alerting) << c.dialled;
            // The callee is the account behind the number, not the text that was dialled, so each
            // spelling has to give the same address.
            EXPECT_EQ(server->dialogCallee(id), carol) << c.dialled;
            EXPECT_EQ(server->dialogCalleeDisplayName(id), QStringLiteral("Carol Castillo")) << c.dialled;
            // Carol's client ends the call, so that the next row does not meet a line that is
            // still ringing.
            server->hangUpDialog(id, carolsClient.get());
        } else {
            EXPECT_EQ(*state, SimulatedCallServer::DialogState::Failed) << c.dialled;
        }
    }

    // In the demo a colleague who is not signed in rings and answers elsewhere.
    deployment.addDemoParties();
    // Moves in steps of 0.1 and handles events after each, so that a delay which begins when an
    // earlier event is handled gets its share of the time. One large jump would start such a delay
    // too late.
    const auto run = [&](double seconds) {
        for (double passed = 0; passed < seconds; passed += 0.1) {
            clock->advance(0.1);
            QCoreApplication::processEvents();
        }
    };
    // Bob has no client signed in, so the demo answers for him: still ringing after 0.5 seconds,
    // connected by 0.5 + 3.5 = 4.0.
    const qint64 toBob = server->placeCall(alice, {}, QStringLiteral("+1 555 010 1002"));
    run(0.5);
    EXPECT_EQ(server->dialogState(toBob), SimulatedCallServer::DialogState::Alerting);
    EXPECT_EQ(server->dialogCalleeDisplayName(toBob), QStringLiteral("Bob Brennan"));
    run(3.5);
    EXPECT_EQ(server->dialogState(toBob), SimulatedCallServer::DialogState::Connected);
    Clock::setCurrent(nullptr);
}

// In the demo Bob calls whoever asks him for a call in a message, once however often the
// demo parties were set up, and not for other messages.
TEST(DeploymentTest, BobCallsAfterAMessageAskingForACall) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    deployment.addDemoParties();
    deployment.addDemoParties();
    auto server = deployment.callServer();
    const QString alice = QStringLiteral("1001@demo.lorimel.test");
    QString password;
    for (const auto& account : deployment.provisioning().sipAccounts()) {
        if (account.userName + QLatin1Char('@') + account.domain == alice) {
            password = account.password;
        }
    }
    // Keeps the caller of each offered dialog. The other callbacks still do nothing, so Bob's call
    // is left ringing.
    struct Offers : DeploymentTestEndpoint {
        QStringList callers;
        void dialogOffered(qint64, const QString& caller, const QString&) override { callers << caller; }
    };
    auto alicesClient = std::make_shared<Offers>();
    ASSERT_EQ(server->registerEndpoint(alice, password, alicesClient).code, 0);
    auto& messaging = deployment.store<SimulatedMessagingServer>();
    QString conversation;
    // The id of the new conversation comes back through the last argument, and zero means success.
    // The messages below are posted to that id.
    ASSERT_EQ(
        messaging.createConversation(alice, {QStringLiteral("bob@demo.lorimel.test")}, QString(), 0, &conversation), 0);
    // In doubles ten steps of 0.1 add up to slightly less than 1.0, so run(1.0) makes an eleventh.
    // Leave a margin around a delay rather than testing at its exact end.
    const auto run = [&](double seconds) {
        for (double passed = 0; passed < seconds; passed += 0.1) {
            clock->advance(0.1);
            QCoreApplication::processEvents();
        }
    };

    ASSERT_EQ(messaging.postMessage(conversation, alice, QStringLiteral("See you at noon"), {}, nullptr), 0);
    // Longer than the wait after the real request below, so a call set off by this harmless
    // message would have arrived by now.
    run(4.0);
    EXPECT_TRUE(alicesClient->callers.isEmpty()) << "a message that asks for nothing";

    // The phrase stands in capitals in the middle of a question, so it has to be found regardless
    // of case and place.
    ASSERT_EQ(
        messaging.postMessage(conversation, alice, QStringLiteral("Could you CALL ME when you're back?"), {}, nullptr),
        0);
    run(2.5);
    EXPECT_TRUE(alicesClient->callers.isEmpty()) << "not at once";
    run(1.0);
    // The message went to Bob's messaging address, but the call comes from his line. Comparing the
    // whole list also shows that setting up the demo twice did not make him call twice.
    EXPECT_EQ(alicesClient->callers, QStringList{QStringLiteral("1002@demo.lorimel.test")});

    for (const char* body : {"Give me a call", "ring me later", "please call back"}) {
        EXPECT_TRUE(SimulatedTelephonyDemo::asksForACall(QLatin1String(body))) << body;
    }
    // "Recall me" and "call meeting" both contain the letters "call me", so the phrase has to
    // match as whole words.
    for (const char* body : {"Recall me the figures", "I called you", "call meeting room 2"}) {
        EXPECT_FALSE(SimulatedTelephonyDemo::asksForACall(QLatin1String(body))) << body;
    }
    Clock::setCurrent(nullptr);
}

// In the demo meeting Avery shares a test picture a moment after someone asks for it in
// the chat, and stops when asked to.
TEST(DeploymentTest, TheDemoMeetingSharesWhenAskedInItsChat) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    SimulatedDeployment& deployment = SimulatedDeployment::shared();
    deployment.registerSipAccounts();
    deployment.addDemoParties();
    auto bridge = deployment.callServer()->conference(SimulatedTelephonyDemo::ConferenceNumber);
    ASSERT_TRUE(bridge);
    // Read before the guest joins, while the first participant is the one the demo put there.
    const QString avery = bridge->participants().first().participantId;
    const QString guest = bridge->addParticipant(QStringLiteral("Guest"), QStringLiteral("guest@lorimel.test"));
    const auto run = [&](double seconds) {
        for (double passed = 0; passed < seconds; passed += 0.1) {
            clock->advance(0.1);
            QCoreApplication::processEvents();
        }
    };

    ASSERT_TRUE(bridge->postChatMessage(guest, QString(), QStringLiteral("Good morning")));
    // Longer than the 1.5 seconds that suffice after a real request, so the greeting has clearly
    // had no effect.
    run(2.0);
    EXPECT_TRUE(bridge->sharingParticipantId().isEmpty());
    ASSERT_TRUE(bridge->postChatMessage(guest, QString(), QStringLiteral("Avery, could you share your screen?")));
    // The clock has not moved since the message was posted, so sharing at this point would mean
    // that the delay was skipped.
    EXPECT_TRUE(bridge->sharingParticipantId().isEmpty()) << "not at once";
    run(1.5);
    EXPECT_EQ(bridge->sharingParticipantId(), avery);
    // The conference's sharer and the participant's own flag are two views of one state, and have
    // to change together at the start and at the end.
    EXPECT_TRUE(bridge->participant(avery)->applicationSharing);
    ASSERT_TRUE(bridge->postChatMessage(guest, QString(), QStringLiteral("Thanks, you can stop sharing now")));
    run(1.5);
    EXPECT_TRUE(bridge->sharingParticipantId().isEmpty());
    EXPECT_FALSE(bridge->participant(avery)->applicationSharing);

    // 1 asks to start, 0 asks to stop and -1 is neither. "STOP SHARING" also holds a word for
    // sharing, so the stop has to win, and "shareholders" shows that whole words count. The list
    // type is written out because nested braces alone give the loop no type to deduce.
    for (const auto& [body, asked] :
         std::initializer_list<std::pair<const char*, int>>{{"please share", 1},
                                                            {"Sharing, anyone?", 1},
                                                            {"STOP SHARING", 0},
                                                            {"stop the share", 0},
                                                            {"shareholders meet at noon", -1},
                                                            {"hello", -1}}) {
        EXPECT_EQ(SimulatedTelephonyDemo::asksToShare(QLatin1String(body)), asked) << body;
    }
    Clock::setCurrent(nullptr);
}

TEST(DeploymentTest, TheDirectoryFindsANumberByItsDigitsInEitherPhone) {
    // A directory of its own with a single person, so nothing from the demo data can match by
    // chance.
    SimulatedDirectory directory;
    SimulatedDirectoryPerson zed;
    zed.uid = QStringLiteral("zed");
    zed.displayName = QStringLiteral("Zed Quill");
    zed.workPhone = QStringLiteral("+1 (555) 010-9876");
    zed.mobilePhone = QStringLiteral("555 77 31");
    directory.addPerson(zed);
    // Looks for the uid among the results rather than comparing whole lists, so a row says just
    // whether this person was found.
    const auto finds = [&](const QString& text, SimulatedDirectoryMatch match) {
        const auto found = directory.search(text, match, 0);
        return std::any_of(found.cbegin(), found.cend(), [](const auto& person) { return person.uid == "zed"; });
    };
    // The work phone reduces to 15550109876, which contains 0109876 but not 0109875. "77-31" finds
    // the mobile number stored with a space there, so digits are compared and not punctuation.
    // "Zed" leaves no digits at all, and an empty run of digits is contained in every number, so a
    // number search has to refuse it.
    const QList<std::tuple<QString, SimulatedDirectoryMatch, bool>> cases = {
        {"0109876", SimulatedDirectoryMatch::Number, true},        // digits in a row, spacing left out
        {" (555) 010-98 ", SimulatedDirectoryMatch::Number, true}, // the text's own spacing too
        {"5557731", SimulatedDirectoryMatch::Number, true},        // the mobile phone
        {"0109875", SimulatedDirectoryMatch::Number, false},
        {"Zed", SimulatedDirectoryMatch::Number, false}, // no digits, no number
        {"Zed", SimulatedDirectoryMatch::Any, true},
        {"77-31", SimulatedDirectoryMatch::Any, true},
        {"77-31", SimulatedDirectoryMatch::Name, false},
    };
    for (const auto& [text, match, expected] : cases) {
        EXPECT_EQ(finds(text, match), expected) << text.toStdString() << " " << int(match);
    }
}
