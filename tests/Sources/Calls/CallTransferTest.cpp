/*
 * Drives transfers, merges and ad hoc conferences against the simulated call server, with Bob as a
 * second registered client whose side of the call is checked too. The fixture registers Bob before
 * each test and stops him before the base fixture goes down. Tests that need two calls start from
 * heldAndActive(), which leaves the first call held and the second established with Bob. Outcomes
 * arrive through events, so a test waits with runUntil() for something that must happen and uses
 * settle() before checking that nothing more did.
 */
#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "support/TestSupport.h"

#include <QCoreApplication>

// A second registered client that keeps the last call offered to it.
class CallTransferTestFarEnd : public KXCallServiceDelegate {
public:
    // The call is only stored, not accepted, so each test decides when Bob answers, or whether he
    // does. A later call replaces the earlier one.
    void callServiceDidReceiveIncomingCall(const Service&, const Call& call) override { incoming = call; }
    std::shared_ptr<KXCall> incoming;
};

class CallTransferTest : public CallEngineTest {
protected:
    inline static const QString Bob = QStringLiteral("bob@lorimel.test");

    void SetUp() override {
        CallEngineTest::SetUp();
        // Bob's delegate is created with the fixture object, so it exists before registration and
        // no incoming call can arrive without a receiver.
        bob = registerFarEnd(Bob, QStringLiteral("Bob Brandt"), bobEvents);
        ASSERT_TRUE(bob);
    }
    void TearDown() override {
        // Bob's call ends first, then his client stops, and settle() lets the resulting events run
        // while the base fixture's server and manager are still up.
        if (bobEvents->incoming) {
            bobEvents->incoming->end();
        }
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so Bob may never have been
        // registered.
        if (bob) {
            bob->stop();
        }
        settle();
        CallEngineTest::TearDown();
    }

    // Alice holds a call to the test line and talks to Bob.
    std::pair<std::shared_ptr<VQX3CallSession>, std::shared_ptr<VQX3CallSession>> heldAndActive() {
        auto first = placeAnsweredCall();
        // The first call is put on hold before the second is dialled, and settle() lets the hold
        // go through.
        first->holdCall();
        settle();
        auto second = manager->startCallWithNumber(Bob, std::nullopt, nullptr);
        // EXPECT is used throughout this helper because ASSERT returns without a value and so does
        // not compile in a function that returns the pair.
        EXPECT_TRUE(waitUntilStarted(second));
        EXPECT_TRUE(TestSupport::runUntil([&] { return bobEvents->incoming != nullptr; }));
        bobEvents->incoming->accept();
        EXPECT_TRUE(TestSupport::runUntil([&] { return second->callState() == KXCallState::Established; }));
        // Bob's answer must not have resumed the first call; the tests depend on exactly one held
        // and one established call.
        EXPECT_EQ(first->callState(), KXCallState::Held);
        return {first, second};
    }

    std::shared_ptr<KXUser> bob;
    std::shared_ptr<CallTransferTestFarEnd> bobEvents = std::make_shared<CallTransferTestFarEnd>();
};

TEST_F(CallTransferTest, BlindTransferRingsTheTargetAndPostsTheBeginningOnce) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    // The address as a contact card may show it, with non-breaking spaces.
    session->transfers().transferToExtension(QStringLiteral("bob@lorimel.test").insert(3, QChar(0x00A0)));
    ASSERT_TRUE(TestSupport::runUntil([&] { return bobEvents->incoming != nullptr; }));
    // Waits beyond Bob's ringing, so that a second posting of the beginning or a late failure
    // would be in the recorder before it is read.
    settle();
    // Bob sees the far end of the original call as his caller, not the user who transferred it.
    EXPECT_EQ(bobEvents->incoming->remoteDisplayName(), QStringLiteral("Test Line"));
    EXPECT_EQ(recorder->names.count(VQX3CallDidBeginTransfer), 1);
    EXPECT_FALSE(recorder->names.contains(VQX3NotificationCallTransferDidFail));
    EXPECT_EQ(session->callState(), KXCallState::Ended);
}

TEST_F(CallTransferTest, AFailedTransferIsPostedAndLeavesTheCall) {
    auto session = placeAnsweredCall();
    // Set only after the call is up and for transfer requests alone, so placing the call is
    // unaffected.
    server->setRequestFailure(SimulatedCallServer::CallRequest::Transfer, 500);
    session->transfers().transferToExtension(Bob);
    ASSERT_TRUE(TestSupport::runUntil([&] { return recorder->names.contains(VQX3NotificationCallTransferDidFail); }));
    // A refused transfer must not cost the user the conversation: the call is still established
    // and has to be ended by the test.
    EXPECT_EQ(session->callState(), KXCallState::Established);
    server->clearRequestFailure(SimulatedCallServer::CallRequest::Transfer);
    session->endCall();
}

TEST_F(CallTransferTest, AttendedTransferJoinsTheFarEnds) {
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto calls = heldAndActive();
    const auto& first = calls.first;
    const auto& second = calls.second;
    // The held call is the one transferred and the active call is its target. Both of the user's
    // calls end, while Bob's stays established and changes its remote name to the test line.
    first->transfers().transferToCall(*second);
    ASSERT_TRUE(TestSupport::runUntil([&] { return first->callState() == KXCallState::Ended; }));
    settle();
    EXPECT_EQ(second->callState(), KXCallState::Ended);
    EXPECT_EQ(bobEvents->incoming->state(), KXCallState::Established);
    EXPECT_EQ(bobEvents->incoming->remoteDisplayName(), QStringLiteral("Test Line"));
    EXPECT_EQ(recorder->names.count(VQX3CallDidBeginTransfer), 1);
}

TEST_F(CallTransferTest, MergingTheHeldCallMakesAConferenceAndRefusalsAreReported) {
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto calls = heldAndActive();
    const auto& first = calls.first;
    const auto& second = calls.second;
    // The active call cannot join the held one: refused before the server hears of it.
    TestSupport::LogCapture log;
    // Direction matters: the held call may be added to the active one, but not the reverse. The
    // log is read without any waiting, so the refusal has to happen within the call itself.
    second->transfers().addToCall(*first);
    EXPECT_TRUE(log.contains(QStringLiteral("failed with error: Not allowed"), KXULogLevel::Error));
    EXPECT_FALSE(second->isConference());

    first->transfers().addToCall(*second);
    // The call that was added to becomes the conference, and its far end learns of it as well, as
    // Bob's side shows below.
    ASSERT_TRUE(TestSupport::runUntil([&] { return second->isConference(); }));
    settle();
    EXPECT_EQ(second->callState(), KXCallState::Established);
    EXPECT_TRUE(bobEvents->incoming->isConference());

    // A list dial-out always completes, with the addresses that were not added.
    std::optional<QStringList> failed;
    // Of the two addresses the empty one cannot be dialled and AnswersNumber can, so the
    // completion must deliver a list holding just the empty string.
    manager->addParticipants({QString(), AnswersNumber}, second->callId(),
                             [&](const QStringList& list) { failed = list; });
    // The predicate itself processes events and moves the test clock on by 1.0 at each poll, so
    // any step of the dial-out timed by that clock can come due while the test waits.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        QCoreApplication::processEvents();
        clock->advance(1.0);
        return failed.has_value();
    }));
    EXPECT_EQ(*failed, QStringList({QString()}));

    std::optional<QStringList> orphaned;
    manager->addParticipants({AnswersNumber}, 987654, [&](const QStringList& list) { orphaned = list; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return orphaned.has_value(); }));
    EXPECT_EQ(*orphaned, QStringList({AnswersNumber})) << "no such call: every address failed";
    second->endCall();
}

TEST_F(CallTransferTest, AnAdHocConferenceIsAConsultationCallAndAConfirmedMerge) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // Polls until an open alert has this title and gives back null if none turns up in time, so
    // callers must assert the result before pressing a button.
    auto completeMerge = [&]() -> std::shared_ptr<VQX3Alert> {
        std::shared_ptr<VQX3Alert> found;
        TestSupport::runUntil([&] {
            for (const auto& alert : alerts.openAlerts()) {
                if (alert->title() == QStringLiteral("Complete Merge")) {
                    found = alert;
                }
            }
            return found != nullptr;
        });
        return found;
    };
    std::function<void(const QString&)> answerPrompt;
    // Declared after answerPrompt and therefore destroyed before it, so the shared prompt handler
    // is removed while the variable it writes to is still alive.
    struct ServicesReset {
        ~ServicesReset() { CallWindowAnswers::shared() = {}; }
    } servicesReset;
    // The answer callback is stored, not called, which keeps the prompt open as long as the test
    // likes. In that gap the addition counts as pending and a second one is refused.
    CallWindowAnswers::shared().askForParticipantNumber = [&](std::function<void(const QString&)> answer) {
        answerPrompt = std::move(answer);
    };

    // The number prompt: cancelled, nothing happens; then Bob's number.
    first->transfers().addYqParticipantWithContactNumber(QString());
    ASSERT_TRUE(answerPrompt);
    EXPECT_TRUE(first->transfers().conferenceCreationHandler()->addYqParticpantPending());
    EXPECT_FALSE(first->transfers().addNewYQParticipantCapabilityAllowed()) << "one addition at a time";
    // Exchange empties the slot before the callback runs, so the next answer can only come from a
    // newly opened prompt. The null string stands for cancelling, which clears the pending state
    // and leaves the call untouched.
    std::exchange(answerPrompt, {})(QString());
    EXPECT_FALSE(first->transfers().conferenceCreationHandler()->addYqParticpantPending());
    EXPECT_EQ(first->callState(), KXCallState::Established);

    first->transfers().addYqParticipantWithContactNumber(QString());
    // This second prompt could open only because the cancelled one left nothing pending.
    std::exchange(answerPrompt, {})(Bob);
    auto handler = first->transfers().conferenceCreationHandler();
    // The consultation call exists as soon as the prompt is answered, so it is read without
    // waiting; Bob starts ringing afterwards.
    auto consultation = handler->consultationSession();
    ASSERT_TRUE(consultation);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bobEvents->incoming != nullptr; }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return first->callState() == KXCallState::Held; }))
        << "the call waits on hold";
    bobEvents->incoming->accept();
    // The question to merge is awaited only after Bob has accepted, and button 0 confirms it.
    auto alert = completeMerge();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    // The consultation call turns into the conference, with the original call merged into it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return consultation->isConference(); }));
    EXPECT_TRUE(bobEvents->incoming->isConference());
    EXPECT_FALSE(handler->addYqParticpantPending());
    // The handler lets go of the consultation call once the merge is done. The test's own pointer
    // is what still reaches it for ending the call.
    EXPECT_FALSE(handler->consultationSession());
    consultation->endCall();
}

TEST_F(CallTransferTest, ReleasingTheAdHocHandlerEndsItsAttemptAndLeavesTheConsultationCallGoing) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    first->transfers().addYqParticipantWithContactNumber(Bob);
    // A weak pointer, so that the test does not keep the handler alive; expired() below then
    // proves that releasing it really destroyed it.
    std::weak_ptr<VQX3YqConferenceCreationHandler> handler = first->transfers().conferenceCreationHandler();
    auto consultation = handler.lock()->consultationSession();
    ASSERT_TRUE(consultation);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bobEvents->incoming != nullptr; }));

    // Both calls' events stop reaching it, and the attempt ends as any other does.
    auto& center = NotificationCenter::defaultCenter();
    // Counted right before the release so that the difference is the handler's alone: two
    // observers on the first call plus three on the consultation make 5.
    const int observers = center.observerCount();
    TestSupport::LogCapture log;
    first->transfers().releaseConferenceCreationHandler();
    ASSERT_TRUE(handler.expired());
    EXPECT_EQ(center.observerCount(), observers - 5) << "the call's end and failure, the consultation's three";
    EXPECT_TRUE(log.contains(QStringLiteral("[VQX3YqConferenceCreationHandler] Called method: cleanUp. "
                                            "{ Called from: VQX3YqConferenceCreationHandler=")));

    bobEvents->incoming->accept();
    EXPECT_TRUE(TestSupport::runUntil([&] { return consultation->callState() == KXCallState::Established; }))
        << "an ordinary call now";
    // Gives a merge question time to appear before its absence is checked.
    settle();
    for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
        EXPECT_NE(alert->title(), QStringLiteral("Complete Merge")) << "nobody asks to merge";
    }
    // Two calls are still open, the original one and the consultation, so both are ended through
    // the manager.
    manager->endAllCalls();
}

TEST_F(CallTransferTest, TheConsultationCallDialsTheChosenTextAsItStandsWithoutVideo) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    // A text that an ordinary call would turn into the voicemail number.
    configuration.insert(QStringLiteral("sipConfiguration.enableMirrowel"), true);
    configuration.insert(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"), QStringLiteral("+4930123456"));
    first->transfers().addYqParticipantWithContactNumber(QStringLiteral("+49 30 123456"));
    auto consultation = first->transfers().conferenceCreationHandler()->consultationSession();
    ASSERT_TRUE(consultation);
    // The chosen text and the configured voicemail number have the same digits and differ only in
    // spaces. The spaces surviving here shows that the text was not replaced.
    EXPECT_EQ(manager->remoteNumberForCallId(consultation->callId()), QStringLiteral("+49 30 123456"));
    EXPECT_NE(consultation->videoType(), VQX3VideoType::VideoEnabled);
    EXPECT_EQ(consultation->progress().callOrigination(), 0);
    manager->endAllCalls();
}

TEST_F(CallTransferTest, CollaborationTheServerCannotAddIsReported) {
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    // Only the next attempt to add a collaboration fails, so the failure must be armed directly
    // before the request.
    SimulatedDeployment::shared().store<SimulatedCollaborationServer>().failNext(
        SimulatedCollaborationOperation::AddCollaboration);
    call->sharing().addCollaboration();
    EXPECT_TRUE(TestSupport::runUntil([] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    // A failed addition must leave the call marked as not escalated.
    EXPECT_FALSE(call->sharing().escalatedFromP2P());
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    call->endCall();
}

TEST_F(CallTransferTest, APresentationSharedInEitherCallIsStoppedOnlyWhenTheUserContinues) {
    // References, not a structured binding: clang 14 lambdas cannot capture bindings.
    const auto calls = heldAndActive();
    const auto& first = calls.first;
    const auto& second = calls.second;
    // The id is taken by value into the provider below, so the provider does not hold on to the
    // session.
    const qint64 sharing = first->callId();
    struct ProviderReset {
        ~ProviderReset() { CallSessionAnswers::reset<VQX3CallSessionHosts::Collaborations>(); }
    } providerReset;
    // Reports sharing for the first call's id and none for any other; the two assertions further
    // down confirm that the sessions see it that way.
    VQX3CallSessionHosts::install(CallSessionAnswers::collaborations([sharing](qint64 callId) {
        return VQX3CallSession::CollaborationState{callId == sharing, true, callId == sharing};
    }));
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // Looks for the alert by the beginning of its message. An alert left open from an earlier step
    // would match as well, which is why each step closes all alerts before the next operation
    // asks.
    auto confirmation = [&]() -> std::shared_ptr<VQX3Alert> {
        std::shared_ptr<VQX3Alert> found;
        TestSupport::runUntil([&] {
            for (const auto& alert : alerts.openAlerts()) {
                if (alert->message().startsWith(QStringLiteral("This operation will stop the presentation"))) {
                    found = alert;
                }
            }
            return found != nullptr;
        });
        return found;
    };
    ASSERT_TRUE(first->sharing().isP2PCallBFCPSharingActive());
    ASSERT_FALSE(second->sharing().isP2PCallBFCPSharingActive());

    // Only the other call shares: still asked; Cancel sends nothing.
    TestSupport::LogCapture log;
    // The call being transferred shares nothing; its target does. The question must be asked all
    // the same, so both ends of the operation have to be examined.
    second->transfers().transferToCall(*first);
    auto alert = confirmation();
    ASSERT_TRUE(alert);
    alert->pressButton(1);
    settle();
    EXPECT_TRUE(log.contains(QStringLiteral("User cancelled operation")));
    // Cancelling leaves both calls exactly as heldAndActive() set them up.
    EXPECT_EQ(second->callState(), KXCallState::Established);
    EXPECT_EQ(first->callState(), KXCallState::Held);
    alerts.closeAllAlerts();

    // A multi-party add whose confirmation is declined still completes, that address failed.
    std::optional<QStringList> failed;
    manager->addParticipants({AnswersNumber}, first->callId(), [&](const QStringList& list) { failed = list; });
    alert = confirmation();
    ASSERT_TRUE(alert);
    alert->pressButton(1);
    alerts.closeAllAlerts();
    ASSERT_TRUE(TestSupport::runUntil([&] { return failed.has_value(); }));
    // Declining counts as a failure of the address, not as silence: the completion still runs, and
    // the caller gets back the one number it passed.
    EXPECT_EQ(*failed, QStringList({AnswersNumber}));

    // Continue merges.
    first->transfers().addToCall(*second);
    alert = confirmation();
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    EXPECT_TRUE(TestSupport::runUntil([&] { return second->isConference(); }));
    alerts.closeAllAlerts();
    second->endCall();
}
