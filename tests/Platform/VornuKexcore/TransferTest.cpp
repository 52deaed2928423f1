/*
 * Checks how calls are handed from one party to another, and how a moderator removes someone from
 * a conference. connect() brings up an answered call from Alice, and the first test runs it
 * through three operations, each with a scripted line and with a real client as the first far end.
 * State is compared on both sides: the call objects each user holds, and the server's dialogs,
 * which are looked up by address and must be read before a newer dialog to the same address
 * appears. Callbacks arrive during settle(), so expectations follow it. Each row must end its
 * calls, since the users live on into the next row.
 */
#include "TelephonyFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"

// Alice talks to a first far end (a scripted line or Bob's client) and, for the
// attended transfer and the merge, holds it while she talks to a second registered
// client; then she hands the far ends over. Every row checks the calls of each signed-in
// user and the dialogs on the server.
class TransferTest : public TelephonyTest {
protected:
    inline static const QString Carol = QStringLiteral("carol@lorimel.test");

    enum class Operation { Blind, Attended, Merge };

    void SetUp() override {
        // Must come first: the server and the clock used below are created there.
        TelephonyTest::SetUp();
        server->addAccount(Carol, QStringLiteral("carol-secret"), QStringLiteral("Carol Cole"));
        aliceEvents = std::make_shared<TelephonyRecorder>();
        bobEvents = std::make_shared<TelephonyRecorder>();
        carolEvents = std::make_shared<TelephonyRecorder>();
        alice = signIn(Alice, QStringLiteral("alice-secret"), aliceEvents);
        bob = signIn(Bob, QStringLiteral("bob-secret"), bobEvents);
        carol = signIn(Carol, QStringLiteral("carol-secret"), carolEvents);
    }

    // Alice calls the address and the far end answers (a registered callee through its recorder).
    std::shared_ptr<KXCall> connect(const QString& address, const std::shared_ptr<TelephonyRecorder>& callee) {
        // The callee's recorder must have its incoming call cleared beforehand, otherwise a call
        // from an earlier row would be accepted here. Pass null for a scripted line, which answers
        // by itself once time moves.
        auto call = dial(alice, address, aliceEvents);
        call->start();
        settle();
        if (callee) {
            EXPECT_TRUE(callee->incoming);
            callee->incoming->accept();
            settle();
        } else {
            // Matches the script of 5000: 0.5 seconds to alerting, then 2.0 to the answer.
            // settle() alone would leave it unanswered, because it does not move the clock.
            advance(0.5);
            advance(2.0);
        }
        EXPECT_EQ(call->state(), KXCallState::Established);
        return call;
    }

    std::shared_ptr<TelephonyRecorder> aliceEvents, bobEvents, carolEvents;
    std::shared_ptr<KXUser> alice, bob, carol;
};

TEST_F(TransferTest, FarEndsAreHandedOverByBlindAndAttendedTransferAndByMerging) {
    using State = SimulatedCallServer::DialogState;
    // Three operations times two kinds of first far end make six rows, all on the same three
    // signed-in users.
    for (Operation operation : {Operation::Blind, Operation::Attended, Operation::Merge}) {
        for (bool scriptedFirst : {true, false}) {
            SCOPED_TRACE(testing::Message() << "operation " << int(operation)
                                            << (scriptedFirst ? ", scripted" : ", client") << " first far end");
            // The first far end and the registered client the second part goes to.
            const QString firstAddress = scriptedFirst ? QStringLiteral("5000") : Bob;
            const QString firstName = scriptedFirst ? QStringLiteral("Test Line") : QStringLiteral("Bob Brandt");
            const auto firstEvents = scriptedFirst ? nullptr : bobEvents;
            // With a scripted first line Bob is the second party; when Bob is the first, Carol
            // takes that place, so the two far ends are always different.
            const QString secondAddress = scriptedFirst ? Bob : Carol;
            const QString secondName = scriptedFirst ? QStringLiteral("Bob Brandt") : QStringLiteral("Carol Cole");
            const auto secondEvents = scriptedFirst ? bobEvents : carolEvents;
            // Drops the calls of the previous row, so a non-null incoming below really comes from
            // this row.
            for (const auto& events : {aliceEvents, bobEvents, carolEvents}) {
                events->incoming.reset();
            }

            auto first = connect(firstAddress, firstEvents);
            // Read now, because a transfer may create a newer dialog and lastDialogTo() would then
            // return that one.
            const qint64 firstDialog = server->lastDialogTo(firstAddress);
            // Null for the scripted line, which has no client; the checks on the far end's own
            // call are skipped in that case.
            auto firstFar = firstEvents ? firstEvents->incoming : nullptr;
            QList<KXTransferStatus> statuses;
            // Collects the progress in order and fails on any error, so the later list comparison
            // checks both the steps and their sequence.
            auto recordStatus = [&](KXTransferStatus status, const std::optional<Error>& error) {
                EXPECT_FALSE(error);
                statuses << status;
            };

            if (operation == Operation::Blind) {
                first->transferToRemoteAddress(secondAddress, recordStatus);
                settle();
                EXPECT_EQ(first->state(), KXCallState::Ended);
                EXPECT_EQ(server->dialogState(firstDialog), State::Ended);
                // The transfer already counts as complete while the target is still ringing;
                // accept() comes further down.
                EXPECT_EQ(statuses, QList<KXTransferStatus>({KXTransferStatus::Started, KXTransferStatus::Accepted,
                                                             KXTransferStatus::StatusCompleted}));
                auto target = secondEvents->incoming;
                ASSERT_TRUE(target) << "the target rings";
                EXPECT_EQ(target->state(), KXCallState::Alerting);
                // The target sees the first far end as its caller, not Alice, who started the
                // transfer.
                EXPECT_EQ(target->remoteDisplayName(), firstName);
                if (firstFar) {
                    // The first client's call waits in this state until the target accepts, and
                    // then the same call object is established again with the target's name.
                    EXPECT_EQ(firstFar->state(), KXCallState::BeingTransferred);
                }
                target->accept();
                settle();
                EXPECT_EQ(target->state(), KXCallState::Established);
                EXPECT_EQ(server->dialogState(server->lastDialogTo(secondAddress)), State::Connected);
                // Normalized before comparing, as the server reports its callers in that form.
                EXPECT_EQ(server->dialogCaller(server->lastDialogTo(secondAddress)),
                          SimulatedCallServer::normalizedAddress(firstAddress));
                if (firstFar) {
                    EXPECT_EQ(firstFar->state(), KXCallState::Established);
                    EXPECT_EQ(firstFar->remoteDisplayName(), secondName);
                }
                // Ending one side is enough to clean up a blind row; the empty call lists at the
                // end of the test confirm that nothing was left over.
                target->end();
                settle();
                continue;
            }

            // The first call is put on hold before the second is dialled, and the far end's client
            // must see that hold.
            first->holdWithCompletionHandler(nullptr);
            settle();
            auto second = connect(secondAddress, secondEvents);
            const qint64 secondDialog = server->lastDialogTo(secondAddress);
            auto secondFar = secondEvents->incoming;
            ASSERT_TRUE(secondFar);
            if (firstFar) {
                EXPECT_TRUE(firstFar->isRemotelyHeld());
            }

            if (operation == Operation::Attended) {
                ASSERT_TRUE(KXCapability::isAllowed(first->transferToCallCapability(second)));
                first->transferToCall(second, recordStatus);
                settle();
                // The second call was already answered, so one settle() runs through to the end,
                // with the three remote-call steps between Accepted and StatusCompleted that a
                // blind transfer does not report.
                EXPECT_EQ(statuses, QList<KXTransferStatus>(
                                        {KXTransferStatus::Started, KXTransferStatus::Accepted,
                                         KXTransferStatus::RemoteCallStarted, KXTransferStatus::RemoteCallInProgress,
                                         KXTransferStatus::RemoteCallEstablished, KXTransferStatus::StatusCompleted}));
                EXPECT_EQ(first->state(), KXCallState::Ended);
                EXPECT_EQ(second->state(), KXCallState::Ended);
                EXPECT_EQ(server->dialogState(firstDialog), State::Ended);
                EXPECT_EQ(server->dialogState(secondDialog), State::Ended);
                const qint64 joined = server->lastDialogTo(secondAddress);
                // The far ends are joined by a new dialog. Without this check, the lookup could
                // return Alice's old one and the test would be looking at the wrong call.
                EXPECT_NE(joined, secondDialog);
                EXPECT_EQ(server->dialogState(joined), State::Connected);
                EXPECT_EQ(server->dialogCaller(joined), SimulatedCallServer::normalizedAddress(firstAddress));
                EXPECT_EQ(secondFar->state(), KXCallState::Established);
                EXPECT_EQ(secondFar->remoteDisplayName(), firstName);
                if (firstFar) {
                    EXPECT_EQ(firstFar->state(), KXCallState::Established);
                    EXPECT_EQ(firstFar->remoteDisplayName(), secondName);
                    EXPECT_FALSE(firstFar->isRemotelyHeld()) << "Alice's hold ended with her call";
                    // The two far ends really share one dialog now.
                    firstFar->end();
                    settle();
                    EXPECT_EQ(server->dialogState(joined), State::Ended);
                    EXPECT_EQ(secondFar->state(), KXCallState::Ended);
                } else {
                    secondFar->end();
                    settle();
                }
                continue;
            }

            // Merge: the held first call joins the second one.
            auto conference = second->conference();
            // The conference object can be asked before any merge took place; the second call
            // reports itself as a conference only afterwards.
            ASSERT_TRUE(KXCapability::isAllowed(conference->getAddParticipantFromCallCapability(first)));
            // Starts out holding an error, so the check for no error also fails if the handler
            // never runs.
            std::optional<Error> merged = Error();
            conference->addParticipantFromCall(first, [&](const std::optional<Error>& e) { merged = e; });
            settle();
            EXPECT_FALSE(merged);
            EXPECT_EQ(first->state(), KXCallState::Ended);
            EXPECT_TRUE(second->isConference());
            EXPECT_EQ(server->dialogState(firstDialog), State::Ended);
            // The second dialog carries on inside a bridge, while the first one ends. The bridge
            // number leads to the legs and participants checked next.
            const QString bridge = server->dialogBridgeNumber(secondDialog);
            ASSERT_FALSE(bridge.isEmpty());
            const QList<qint64> legs = server->conferenceLegs(bridge);
            EXPECT_EQ(legs.size(), 3) << "Alice's and both far ends' legs";
            for (qint64 leg : legs) {
                EXPECT_EQ(server->dialogState(leg), State::Connected);
            }
            EXPECT_EQ(server->conference(bridge)->participants().size(), 3);
            EXPECT_TRUE(secondFar->isConference()) << "a registered far end hears that it joined";
            EXPECT_EQ(secondFar->state(), KXCallState::Established);
            if (firstFar) {
                EXPECT_TRUE(firstFar->isConference());
                EXPECT_EQ(firstFar->state(), KXCallState::Established);
                // The hold that Alice placed earlier must not survive the move into the bridge.
                EXPECT_FALSE(firstFar->isRemotelyHeld());
                // Leaving the bridge takes the participant away.
                firstFar->end();
                settle();
                // Three participants minus the one who just left.
                EXPECT_EQ(server->conference(bridge)->participants().size(), 2);
            }
            second->end();
            secondFar->end();
            settle();
            if (scriptedFirst) {
                // A scripted line has no client that could hang up, so the server does it. The
                // settle() before this lets Alice's and Bob's legs go first, which leaves the
                // scripted leg at index 0.
                server->remoteHangUp(server->conferenceLegs(bridge).value(0));
            }
            settle();
        }
    }
    for (const auto& events : {aliceEvents, bobEvents, carolEvents}) {
        // The flag is never reset, so this covers all six rows and the sign-ins.
        EXPECT_TRUE(events->onMainThreadOnly);
    }
    EXPECT_TRUE(alice->callService()->calls().isEmpty());
    EXPECT_TRUE(bob->callService()->calls().isEmpty());
    EXPECT_TRUE(carol->callService()->calls().isEmpty());
}

TEST_F(TransferTest, AModeratorsRemovalEndsTheParticipantsCallAsRemovedByTheModerator) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    auto moderatorCall = dial(alice, QStringLiteral("7000"), aliceEvents);
    moderatorCall->start();
    // Settling is enough here: the conference answers without the clock moving, unlike the
    // scripted line.
    settle();
    auto bobCall = dial(bob, QStringLiteral("7000"), bobEvents);
    bobCall->start();
    settle();
    ASSERT_EQ(bobCall->state(), KXCallState::Established);
    auto conference = moderatorCall->conference();
    ASSERT_TRUE(conference->isLocalUserModerator());
    std::shared_ptr<KXParticipant> bobInMeeting;
    // Finds Bob by display name, so the test does not depend on the order of the participants.
    for (const auto& participant : conference->participants()) {
        if (participant->displayName() == QStringLiteral("Bob Brandt")) {
            bobInMeeting = participant;
        }
    }
    ASSERT_TRUE(bobInMeeting);
    // Clears the words of joining, so the comparison below sees the removal alone.
    bobEvents->take();
    std::optional<Error> removed = Error();
    conference->removeParticipant(bobInMeeting, [&](const std::optional<Error>& e) { removed = e; });
    // Nothing may reach Bob inside the call itself; the words come with the following settle().
    EXPECT_TRUE(bobEvents->events.isEmpty());
    settle();
    EXPECT_FALSE(removed);
    EXPECT_EQ(bobCall->state(), KXCallState::Ended);
    // The call ends with its reason as a number, then leaves Bob's call service; "removed" is that
    // second step, not the removal from the meeting.
    EXPECT_EQ(bobEvents->take(), QStringList({"end:2", "removed"}));
    // Two were in the meeting and Alice stays, so one is left, and her own call goes on.
    EXPECT_EQ(bridge->participants().size(), 1);
    EXPECT_EQ(moderatorCall->state(), KXCallState::Established);
}
