/*
 * Drives shared and bridged phone lines through a simulated call server and checks what the
 * signed-in clients show of them. Calls are placed on the server as if from another device,
 * settle() lets the clients take the change in, and the calls caught by the recorders are then
 * inspected. The id returned for a placed call names that same call on the server for the rest of
 * the test.
 */
#include "TelephonyFixture.h"

#include "Platform/VornuKexcore/Calls/KXLineAppearance.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

using LineAppearanceTest = TelephonyTest;

TEST_F(LineAppearanceTest, TheOwnLineHasSeveralAppearancesAndBridgedLinesFollow) {
    server->setOwnLineAppearances(Alice, 3);
    server->shareBridgedLine(Alice, Bob, 2);
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    QStringList lines;
    for (const auto& line : user->callService()->lineAppearances()) {
        lines << QStringLiteral("%1:%2:%3").arg(line->lineOwnerAddress()).arg(line->lineId()).arg(line->isBridged());
    }
    EXPECT_EQ(lines, QStringList({"alice@lorimel.test:1:0", "alice@lorimel.test:2:0", "alice@lorimel.test:3:0",
                                  "bob@lorimel.test:1:1", "bob@lorimel.test:2:1"}));
}

TEST_F(LineAppearanceTest, CallsMadeElsewhereShowAsRemoteAndOneSharerMayJoinThem) {
    server->shareBridgedLine(Alice, Bob, 1);
    auto alice = std::make_shared<TelephonyRecorder>();
    auto bob = std::make_shared<TelephonyRecorder>();
    auto aliceUser = signIn(Alice, QStringLiteral("alice-secret"), alice);
    auto bobUser = signIn(Bob, QStringLiteral("bob-secret"), bob);

    // Bob's line rings at Bob's desk: his client and Alice (sharing the line) see it.
    const qint64 onBobsLine =
        server->placeRemoteLineCall(Bob, 1, QStringLiteral("dora@elsewhere.test"), QStringLiteral("Dora"), false);
    ASSERT_NE(onBobsLine, 0);
    // Only one appearance of Bob's line was set up, so number 2 gives the id 0, which stands for
    // no call.
    EXPECT_EQ(server->placeRemoteLineCall(Bob, 2, QStringLiteral("x"), QString(), false), 0) << "no such appearance";
    settle();
    for (const auto& recorder : {alice, bob}) {
        auto call = recorder->incoming;
        ASSERT_TRUE(call);
        EXPECT_TRUE(call->isRemote());
        EXPECT_EQ(call->state(), KXCallState::Alerting);
        EXPECT_EQ(call->lineAppearanceOwnerAddress(), Bob);
        EXPECT_EQ(call->lineAppearanceId(), 1);
        EXPECT_EQ(call->remoteDisplayName(), QStringLiteral("Dora"));
        EXPECT_EQ(call->holdCapability()->denialReason(), KXCapabilityDenialReason::CallIsRemote);
    }
    server->answerRemoteLineCall(onBobsLine);
    settle();
    EXPECT_EQ(alice->incoming->state(), KXCallState::Established);
    EXPECT_TRUE(alice->incoming->isRemote());

    // Alice joins: the call is hers, Bob's client stops showing it.
    QList<KXJoinStatus> statuses;
    // The handler runs once for each stage, so it appends instead of keeping a single value.
    alice->incoming->joinWithStatusHandler([&](KXJoinStatus status, const std::optional<Error>& error) {
        EXPECT_FALSE(error);
        statuses << status;
    });
    settle();
    EXPECT_EQ(statuses, QList<KXJoinStatus>(
                            {KXJoinStatus::Started, KXJoinStatus::WaitingForMediaResources, KXJoinStatus::Completed}));
    EXPECT_FALSE(alice->incoming->isRemote());
    EXPECT_EQ(alice->incoming->state(), KXCallState::Established);
    // Ended is only what Bob's client shows: the hold and the hang-up below still act on the same
    // server call, now through Alice.
    EXPECT_EQ(bob->incoming->state(), KXCallState::Ended);
    EXPECT_TRUE(KXCapability::isAllowed(alice->incoming->holdCapability()));
    alice->incoming->holdWithCompletionHandler(nullptr);
    settle();
    EXPECT_TRUE(server->isHeldByClient(onBobsLine));
    server->remoteHangUp(onBobsLine);
    settle();
    EXPECT_EQ(alice->incoming->state(), KXCallState::Ended);
}

TEST_F(LineAppearanceTest, ACallOfTheAccountsSecondDeviceIsRemoteAndEndingItHereLeavesItRunning) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    const qint64 onDesk =
        server->placeRemoteLineCall(Alice, 1, QStringLiteral("5000"), QStringLiteral("Test Line"), true);
    settle();
    auto call = recorder->created;
    ASSERT_TRUE(call) << "a call talking elsewhere is reported as created, not offered";
    EXPECT_FALSE(recorder->incoming);
    EXPECT_TRUE(call->isRemote());
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_EQ(call->lineAppearanceOwnerAddress(), Alice);
    // A call this client dials itself has nothing to join. The local pointer keeps the desk call
    // in hand, whatever the recorder notes for this second one.
    EXPECT_FALSE(KXCapability::isAllowed(dial(user, QStringLiteral("x"), recorder)->joinCapability()));
    call->end();
    settle();
    EXPECT_EQ(call->state(), KXCallState::Ended);
    EXPECT_EQ(server->dialogState(onDesk), SimulatedCallServer::DialogState::Connected);
    std::optional<Error> joined;
    // Each report overwrites joined, so the check below needs the last one to carry an error: a
    // call ended here can no longer be joined, though it still runs on the server.
    call->joinWithStatusHandler([&](KXJoinStatus, const std::optional<Error>& error) { joined = error; });
    settle();
    ASSERT_TRUE(joined);
}
