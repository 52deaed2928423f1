#include "TelephonyFixture.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXForwardingInformation.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include "support/TestSupport.h"

#include <QSet>

using CallTest = TelephonyTest;

TEST_F(CallTest, AnOutgoingCallIsAnsweredHeldResumedAndEndedInOrder) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto call = dial(user, QStringLiteral("5000"), recorder);
    EXPECT_EQ(call->state(), KXCallState::Idle);
    EXPECT_TRUE(recorder->events.isEmpty()) << "the creation is reported after createCallWithInfo returned";
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"created"}));
    EXPECT_EQ(recorder->created, call);

    // The engine starts calls from a worker thread.
    dispatchGlobal([call] { call->start(); });
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->state() != KXCallState::Idle; }));
    settle();
    EXPECT_EQ(call->state(), KXCallState::Initiating);
    advance(0.5);
    EXPECT_EQ(call->state(), KXCallState::RemoteAlerting);
    EXPECT_EQ(call->remoteDisplayName(), QStringLiteral("Test Line"));
    advance(2.0);
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_TRUE(call->isAnswered());
    EXPECT_EQ(recorder->take(), QStringList({"start", "remoteAlerting", "establish"}));

    QStringList completions;
    EXPECT_FALSE(KXCapability::isAllowed(call->unholdCapability()));
    call->holdWithCompletionHandler(
        [&](const std::optional<Error>& error) { completions << (error ? "err" : "held"); });
    EXPECT_EQ(call->state(), KXCallState::Holding);
    EXPECT_TRUE(completions.isEmpty());
    settle();
    EXPECT_EQ(call->state(), KXCallState::Held);
    EXPECT_TRUE(server->isHeldByClient(server->lastDialogTo(QStringLiteral("5000"))));
    EXPECT_TRUE(KXCapability::isAllowed(call->unholdCapability()));
    EXPECT_FALSE(KXCapability::isAllowed(call->holdCapability()));

    call->unholdWithCompletionHandler(
        [&](const std::optional<Error>& error) { completions << (error ? "err" : "unheld"); });
    EXPECT_EQ(call->state(), KXCallState::Unholding);
    settle();
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_EQ(completions, QStringList({"held", "unheld"}));

    call->sendDigit(KXDTMFTone::One);
    call->sendDigit(KXDTMFTone::Pound);
    EXPECT_EQ(server->receivedDigits(server->lastDialogTo(QStringLiteral("5000"))), QStringLiteral("1#"));

    call->end();
    EXPECT_EQ(call->state(), KXCallState::Ending);
    settle();
    EXPECT_EQ(call->state(), KXCallState::Ended);
    EXPECT_EQ(recorder->take(), QStringList({"hold", "unhold", "end:0", "removed"}));
    EXPECT_EQ(server->dialogState(server->lastDialogTo(QStringLiteral("5000"))),
              SimulatedCallServer::DialogState::Ended);
    EXPECT_TRUE(user->callService()->calls().isEmpty());
    EXPECT_TRUE(recorder->onMainThreadOnly);
}

TEST_F(CallTest, CallsAskingForTheDialingRulesDialTheRewrittenNumber) {
    KXUserConfiguration configuration;
    configuration.address = Alice;
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    configuration.dialingRules.outsideLine = QStringLiteral("9");
    configuration.dialingRules.countryCode = QStringLiteral("1");
    configuration.dialingRules.longDistance = QStringLiteral("1");
    configuration.dialingRules.international = QStringLiteral("011");
    configuration.dialingRules.extensionLengths = {4};
    const auto remoteAddress = [&](bool enabled, bool apply, const QString& number) {
        configuration.dialingRulesEnabled = enabled;
        auto user = KXUser::create(configuration, server);
        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(number);
        info->setApplyDialingRules(apply);
        return user->callService()->createCallWithInfo(info)->remoteAddress();
    };
    EXPECT_EQ(remoteAddress(true, true, "+49 30 1234567"), QStringLiteral("901149301234567"));
    EXPECT_EQ(remoteAddress(true, true, "(212) 736-5000"), QStringLiteral("912127365000"));
    EXPECT_EQ(remoteAddress(true, true, "1002"), QStringLiteral("1002"));
    EXPECT_EQ(remoteAddress(true, true, "sip:bob@demo.lorimel.test"), QStringLiteral("sip:bob@demo.lorimel.test"));
    EXPECT_EQ(remoteAddress(true, false, "(212) 736-5000"), QStringLiteral("(212) 736-5000"));
    EXPECT_EQ(remoteAddress(false, true, "(212) 736-5000"), QStringLiteral("(212) 736-5000"));
    TestSupport::processEvents();
}

TEST_F(CallTest, CallIdsAreUniqueAmongLiveCallsAndMissingCapabilitiesAreNotAllowed) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    QSet<qint64> ids;
    for (int i = 0; i < 5; ++i) {
        ids.insert(dial(user, QStringLiteral("5000"), recorder)->callId());
    }
    EXPECT_EQ(ids.size(), 5);
    EXPECT_FALSE(KXCapability::isAllowed(nullptr));
    auto call = user->callService()->calls().first();
    EXPECT_FALSE(call->holdCapability()->allowed());
    EXPECT_EQ(call->holdCapability()->denialReason(), KXCapabilityDenialReason::InvalidState);
    EXPECT_EQ(call->joinCapability()->denialReason(), KXCapabilityDenialReason::CallIsNotRemote);
    EXPECT_TRUE(call->startCapability()->allowed());
}

TEST_F(CallTest, FailuresReportTheServersCodes) {
    struct Case {
        QString number;
        double wait;
        int code;
        int protocolCode;
    };
    const Case cases[] = {
        {QStringLiteral("5001"), 0.2, KXErrorBusy, 486},
        {QStringLiteral("5002"), 1.0, KXErrorRejected, 403},
        {QStringLiteral("no-such-user"), 0.0, KXErrorUserNotFound, 404},
        {Bob, 0.0, KXErrorUserTemporarilyUnavailable, 480}, // an account that is not signed in
    };
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        auto call = dial(user, c.number, recorder);
        call->start();
        settle();
        advance(c.wait);
        EXPECT_EQ(call->state(), KXCallState::Failed);
        ASSERT_TRUE(recorder->lastError);
        EXPECT_EQ(recorder->lastError->code(), c.code);
        EXPECT_EQ(recorder->lastError->userInfo().value(KXProtocolErrorCode).toInt(), c.protocolCode);
        EXPECT_TRUE(recorder->take().contains(QStringLiteral("fail:%1").arg(c.code)));
        // The failed call stays until it is ended.
        call->end();
        settle();
        EXPECT_EQ(recorder->take(), QStringList({"end:0", "removed"}));
    }
}

TEST_F(CallTest, AFailedCallThatNobodyEndsIsRemovedAfterAWhile) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto call = dial(user, QStringLiteral("5001"), recorder);
    call->start();
    advance(0.2);
    recorder->take();
    advance(30);
    EXPECT_EQ(recorder->take(), QStringList({"end:1", "removed"}));
}

TEST_F(CallTest, IncomingCallsAreAnsweredOrIgnored) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);

    const qint64 answered =
        server->placeIncomingCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"), Alice);
    ASSERT_NE(answered, 0);
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"incoming"}));
    auto call = recorder->incoming;
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->isIncoming());
    EXPECT_EQ(call->state(), KXCallState::Alerting);
    EXPECT_EQ(call->remoteDisplayName(), QStringLiteral("Carol Chen"));
    EXPECT_EQ(call->remoteNumber(), QStringLiteral("carol"));
    call->accept();
    settle();
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_EQ(server->dialogState(answered), SimulatedCallServer::DialogState::Connected);
    server->remoteHold(answered, true);
    settle();
    EXPECT_TRUE(call->isRemotelyHeld());
    server->remoteHangUp(answered);
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"establish", "remoteHold", "end:1", "removed"}));

    const qint64 ignored =
        server->placeIncomingCall(QStringLiteral("dave@elsewhere.test"), QStringLiteral("Dave Diaz"), Alice);
    settle();
    auto second = recorder->incoming;
    ASSERT_NE(second, call);
    second->ignore();
    settle();
    EXPECT_EQ(second->state(), KXCallState::Ignored);
    EXPECT_EQ(server->dialogState(ignored), SimulatedCallServer::DialogState::Alerting)
        << "ignoring only silences this client";
    server->remoteHangUp(ignored);
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"incoming", "ignored", "end:1", "removed"}));
}

TEST_F(CallTest, TwoSignedInUsersCallEachOtherAndDenyingReportsBusy) {
    auto alice = std::make_shared<TelephonyRecorder>();
    auto bob = std::make_shared<TelephonyRecorder>();
    auto aliceUser = signIn(Alice, QStringLiteral("alice-secret"), alice);
    auto bobUser = signIn(Bob, QStringLiteral("bob-secret"), bob);

    auto call = dial(aliceUser, QStringLiteral("bob"), alice);
    call->start();
    settle();
    ASSERT_TRUE(bob->incoming);
    EXPECT_EQ(bob->incoming->remoteDisplayName(), QStringLiteral("Alice Archer"));
    EXPECT_EQ(call->state(), KXCallState::RemoteAlerting);
    bob->incoming->accept();
    settle();
    EXPECT_EQ(call->state(), KXCallState::Established);
    call->holdWithCompletionHandler(nullptr);
    settle();
    EXPECT_TRUE(bob->incoming->isRemotelyHeld());
    bob->incoming->end();
    settle();
    EXPECT_EQ(call->state(), KXCallState::Ended);
    EXPECT_EQ(alice->take(),
              QStringList({"created", "start", "remoteAlerting", "establish", "hold", "end:1", "removed"}));
    EXPECT_EQ(bob->take(), QStringList({"incoming", "establish", "remoteHold", "end:0", "removed"}));

    auto second = dial(aliceUser, Bob, alice);
    second->start();
    settle();
    bob->incoming->denyWithReason(KXCallDenialReason::Busy, nullptr);
    settle();
    EXPECT_EQ(bob->take(), QStringList({"incoming", "deny", "removed"}));
    EXPECT_TRUE(alice->take().contains(QStringLiteral("fail:%1").arg(KXErrorBusy)));
}

TEST_F(CallTest, ScriptedFarEndsHangUpAndHoldOnTheirOwn) {
    SimulatedRemotePartyScript script;
    script.displayName = QStringLiteral("Impatient");
    script.answerDelay = 1.0;
    script.holdAfter = 2.0;
    script.unholdAfter = 1.0;
    script.hangUpAfter = 5.0;
    server->addRemoteParty(QStringLiteral("6000"), script);
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto call = dial(user, QStringLiteral("6000"), recorder);
    call->start();
    settle();
    for (int i = 0; i < 6; ++i) {
        advance(1.0);
    }
    EXPECT_EQ(recorder->take(), QStringList({"created", "start", "remoteAlerting", "establish", "remoteHold",
                                             "remoteUnhold", "end:1", "removed"}));
}

TEST_F(CallTest, MuteVideoTransferAndDetailsAnswerThroughCompletions) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto call = dial(user, QStringLiteral("5000"), recorder);
    call->setVideoMode(KXVideoMode::SendReceive, nullptr);
    call->start();
    advance(0.5);
    advance(2.0);
    ASSERT_EQ(call->state(), KXCallState::Established);
    ASSERT_EQ(call->videoChannels().size(), 1);
    EXPECT_EQ(call->videoChannels().first()->negotiatedDirection(), KXMediaDirection::SendReceive);

    call->muteAudio(true, nullptr);
    settle();
    EXPECT_TRUE(call->isAudioMuted());
    EXPECT_TRUE(KXCapability::isAllowed(call->unmuteCapability()));

    bool gotAudio = false;
    call->readAudioDetailsWithCompletionHandler(
        [&](const std::shared_ptr<KXAudioDetails>& details) { gotAudio = details != nullptr; });
    EXPECT_FALSE(gotAudio);
    settle();
    EXPECT_TRUE(gotAudio);

    std::optional<Error> tooMany;
    call->setReceiveVideoResolutionPreferences({}, [&](const std::optional<Error>& error) { tooMany = error; });
    settle();
    ASSERT_TRUE(tooMany);
    EXPECT_EQ(tooMany->code(), KXErrorInvalidParameter);

    QList<KXTransferStatus> statuses;
    call->transferToRemoteAddress(QStringLiteral("nobody-here"),
                                  [&](KXTransferStatus status, const std::optional<Error>&) { statuses << status; });
    settle();
    EXPECT_EQ(statuses.last(), KXTransferStatus::None);
    EXPECT_EQ(call->state(), KXCallState::Established);
    statuses.clear();
    call->transferToRemoteAddress(QStringLiteral("5001"),
                                  [&](KXTransferStatus status, const std::optional<Error>&) { statuses << status; });
    settle();
    EXPECT_EQ(statuses, QList<KXTransferStatus>({KXTransferStatus::Started, KXTransferStatus::Accepted,
                                                 KXTransferStatus::StatusCompleted}));
    EXPECT_EQ(call->state(), KXCallState::Ended);
    const QStringList events = recorder->take();
    EXPECT_TRUE(events.contains("transfer"));
    EXPECT_EQ(events.mid(events.indexOf("transfer")), QStringList({"transfer", "end:0", "removed"}));
}

TEST_F(CallTest, AnIncomingCallCarriesItsAlertTypeAutoAnswerVideoOfferAndForwarding) {
    struct Case {
        int alertType;
        bool canAutoAnswer;
        bool videoOffered;
        QString forwarder;
        int cause;
    };
    const QList<Case> cases = {
        {0, false, false, QString(), 0},
        {1, true, false, QString(), 0},
        {6, false, true, QString(), 0},
        {14, false, false, QStringLiteral("Bob Brandt"), 1},
        {15, true, true, QStringLiteral("Reception"), 5},
    };
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alertType);
        SimulatedIncomingCallDetails details;
        details.alertType = c.alertType;
        details.canAutoAnswer = c.canAutoAnswer;
        details.videoOffered = c.videoOffered;
        details.forwarderDisplayName = c.forwarder;
        details.forwardingCause = c.cause;
        const qint64 dialog =
            server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), QStringLiteral("Carol"), Alice, details);
        settle();
        auto call = recorder->incoming;
        ASSERT_TRUE(call);
        EXPECT_EQ(call->alertType(), KXCallAlertType(c.alertType));
        EXPECT_EQ(call->canAutoAnswer(), c.canAutoAnswer);
        EXPECT_EQ(call->incomingVideoStatus(),
                  c.videoOffered ? KXIncomingVideoStatus::Offered : KXIncomingVideoStatus::NotOffered);
        if (c.forwarder.isEmpty()) {
            EXPECT_FALSE(call->forwardingInformation());
        } else {
            ASSERT_TRUE(call->forwardingInformation());
            EXPECT_EQ(call->forwardingInformation()->forwarderDisplayName(), c.forwarder);
            EXPECT_EQ(call->forwardingInformation()->cause(), c.cause);
        }
        server->remoteHangUp(dialog);
        settle();
        recorder->incoming.reset();
    }
    recorder->take();

    // Only an established call hears the far end ask for video.
    const qint64 dialog =
        server->placeIncomingCall(QStringLiteral("carol@elsewhere.test"), QStringLiteral("Carol"), Alice);
    settle();
    EXPECT_FALSE(server->requestVideoAdd(dialog));
    recorder->incoming->accept();
    settle();
    EXPECT_TRUE(server->requestVideoAdd(dialog));
    EXPECT_FALSE(recorder->take().contains("videoAddRequest")) << "the request arrives later";
    settle();
    EXPECT_EQ(recorder->take(), QStringList({"videoAddRequest"}));
    recorder->incoming->acceptVideo(KXVideoMode::SendReceive, nullptr);
    settle();
    EXPECT_EQ(recorder->incoming->videoChannels().size(), 1);
    EXPECT_EQ(recorder->incoming->incomingVideoStatus(), KXIncomingVideoStatus::Offered);
}

TEST_F(CallTest, PlacingOrAnsweringAnotherCallHoldsTheRunningOne) {
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto first = dial(user, QStringLiteral("5000"), recorder);
    first->start();
    advance(3.0);
    ASSERT_EQ(first->state(), KXCallState::Established);
    const qint64 firstDialog = server->lastDialogTo(QStringLiteral("5000"));
    recorder->take();

    // A second call placed: the first is held as it goes out, with its hold reported.
    auto second = dial(user, QStringLiteral("5000"), recorder);
    second->start();
    settle();
    EXPECT_EQ(first->state(), KXCallState::Held);
    EXPECT_TRUE(server->isHeldByClient(firstDialog));
    EXPECT_TRUE(recorder->take().contains(QStringLiteral("hold")));
    advance(3.0);
    ASSERT_EQ(second->state(), KXCallState::Established);

    // An incoming call answered: the second is held too, the held first stays held.
    server->placeIncomingCall(QStringLiteral("sip:carol@elsewhere.test"), QStringLiteral("Carol Chen"), Alice);
    settle();
    auto third = recorder->incoming;
    ASSERT_TRUE(third);
    third->accept();
    settle();
    EXPECT_EQ(third->state(), KXCallState::Established);
    EXPECT_EQ(second->state(), KXCallState::Held);
    EXPECT_EQ(first->state(), KXCallState::Held);
}
