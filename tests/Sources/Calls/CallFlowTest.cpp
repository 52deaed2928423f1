// Calls placed and received through the simulated call server, checked by the
// notifications, sounds and alerts the application sees.

#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "support/TestSupport.h"
#include "Sources/Configuration/VQX3Config.h"

#include <QWidget>

using CallFlowTest = CallEngineTest;

// Follows one call through its whole life and compares what the player and the recorder collected
// at each stage. Both take() calls hand back what came in since the previous take() and empty it,
// so each exact list covers just the stage before it, and moving a take() shifts entries into the
// next comparison.
TEST_F(CallFlowTest, AnOutgoingCallIsAnsweredHeldResumedAndEnded) {
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    EXPECT_EQ(manager->callSessionWithID(callId), session);
    EXPECT_TRUE(session->createdLocally());
    EXPECT_EQ(manager->remoteNumberForCallId(callId), AnswersNumber);
    settle();
    ASSERT_TRUE(waitUntilStarted(session));
    EXPECT_EQ(player->take(), QStringList({"play:3"})) << "the ringback";
    // Time is simulated, in seconds. At 0.5 the far end is still alerting, and by 2.5 the call is
    // established, so the two checks sit on either side of the answer.
    advance(0.5);
    EXPECT_EQ(session->callState(), KXCallState::RemoteAlerting);
    advance(2.0);
    ASSERT_EQ(session->callState(), KXCallState::Established);
    EXPECT_EQ(player->take(), QStringList({"stop:3"}));
    EXPECT_TRUE(session->progress().timeCounter().isRunning());
    // The recorder has not been emptied since the call was started, so this list runs from
    // creation to establishment and fixes the order of all four notifications.
    EXPECT_EQ(recorder->take(),
              QStringList({VQX3CallSessionManagerDidCreateCallNotification, VQX3CallDidStartNotification,
                           VQX3CallDidBeginRemoteAlertingNotification, VQX3NotificationCallDidEstablish}));

    manager->holdCallWithId(callId);
    // Has to be read before settle(): the transition exists between the hold request and its
    // outcome, and three lines further down it is already over.
    EXPECT_TRUE(manager->anyCallInTransition());
    settle();
    EXPECT_EQ(session->callState(), KXCallState::Held);
    EXPECT_FALSE(manager->anyCallInTransition());
    EXPECT_TRUE(manager->hasHeldCalls());
    EXPECT_TRUE(session->progress().holdTimeCounter().isRunning());
    // The request's outcome, then the SDK's state change.
    EXPECT_EQ(recorder->take(),
              QStringList({kNotificationCallHoldRequested, VQX3CallDidHoldNotification, VQX3CallDidHoldNotification}));

    manager->unholdCallWithId(callId);
    settle();
    EXPECT_EQ(session->callState(), KXCallState::Established);
    EXPECT_FALSE(session->progress().holdTimeCounter().isRunning());
    EXPECT_EQ(recorder->take(), QStringList({kNotificationCallUnholdRequested, VQX3CallDidUnholdNotification,
                                             VQX3CallDidUnholdNotification}));

    // With 65 seconds added the title reads 1:05, that is one minute and five seconds. The hold
    // and resume before it contribute nothing, because settle() let no measurable call time pass.
    advance(65);
    EXPECT_EQ(session->progress().timeCounter().title(), "1:05");
    manager->endCallWithId(callId);
    settle();
    EXPECT_EQ(recorder->take(), QStringList({VQX3CallEndRequestedNotification, VQX3CallDidEndNotification,
                                             VQX3CallDidRemoveNotification}));
    EXPECT_FALSE(manager->callSessionWithID(callId));
    EXPECT_EQ(manager->numberOfCallsIncludingPreparativeCalls(true), 0);
    // The local session handle keeps the object usable after the manager has dropped it. The total
    // is still 65 seconds, within 0.01, so ending the call neither resets the counter nor adds to
    // it.
    EXPECT_NEAR(session->progress().timeCounter().totalTimeInterval(), 65.0, 0.01);
    EXPECT_TRUE(player->onMainThreadOnly) << "the ringback starts on the main thread";
}

// Covers the incoming side, where ignoring and ending are separate steps: the ignore silences the
// ring and changes the state, and the session is gone after the caller hangs up.
TEST_F(CallFlowTest, AnIncomingCallRingsAndIgnoringItStopsTheRing) {
    auto session = receiveCall(QStringLiteral("5000"), QStringLiteral("Test Line"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->callState(), KXCallState::Alerting);
    EXPECT_FALSE(session->createdLocally());
    EXPECT_EQ(session->videoType(), VQX3VideoType::NoVideo);
    EXPECT_FALSE(session->phoneNumbers());
    EXPECT_EQ(session->progress().callAlertMode(), VQX3CallAlertMode::Normal);
    EXPECT_EQ(recorder->take(), QStringList({VQX3IncomingCall}));
    EXPECT_EQ(player->take(), QStringList({"play:1"}));
    EXPECT_EQ(manager->findIncomingCall(), session);

    // The same method ends calls too. For a call that is still alerting the result is the Ignored
    // state, with the ring stopped.
    manager->ignoreOrEndCallWithId(session->callId());
    settle();
    EXPECT_EQ(session->callState(), KXCallState::Ignored);
    EXPECT_EQ(player->take(), QStringList({"stop:1"}));
    // An exact comparison, so it also shows that ignoring posts no end notification. That one is
    // looked for below, after the remote hang-up.
    EXPECT_EQ(recorder->take(), QStringList({VQX3NotificationCallWasIgnored}));

    // The caller gives up: the session leaves.
    server->remoteHangUp(server->dialogIds().last());
    settle();
    EXPECT_FALSE(manager->callSessionWithID(session->callId()));
    EXPECT_TRUE(recorder->take().contains(VQX3CallDidEndNotification));
}

// A second call must not ring over a conversation. It gets sound 2 in place of ring 1, and it can
// be answered once the first call is on hold.
TEST_F(CallFlowTest, ACallArrivingDuringACallPlaysTheWaitingToneAndIsAnswered) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    // Throws away the ringback and the notifications of the first call, so that the exact lists
    // below hold just what the second call causes.
    player->take();
    recorder->take();

    auto waiting = receiveCall(QStringLiteral("5000"), QStringLiteral("Second Caller"));
    ASSERT_TRUE(waiting);
    EXPECT_NE(waiting, first);
    EXPECT_EQ(recorder->take(), QStringList({VQX3IncomingCall}));
    EXPECT_EQ(player->take(), QStringList({"play:2"})) << "the call-waiting tone once, no ring";

    // The first call is put on hold and settled before the answer, which leaves one active and one
    // held call for findActiveCall() and findHeldCall() to tell apart.
    manager->holdCallWithId(first->callId());
    settle();
    manager->acceptAudioCallWithId(waiting->callId());
    // The flag is up from the answer request until the call is established. The second accept
    // falls into that window, which is why there is no settle() between the two.
    EXPECT_TRUE(waiting->progress().isAcceptRequested());
    manager->acceptAudioCallWithId(waiting->callId()); // a second answer is refused
    settle();
    EXPECT_EQ(waiting->callState(), KXCallState::Established);
    EXPECT_FALSE(waiting->progress().isAcceptRequested());
    EXPECT_EQ(manager->findActiveCall(), waiting);
    EXPECT_EQ(manager->findHeldCall(), first);
    // One hold request with its two hold notifications, then a single establishment: the repeated
    // answer left no trace in the list.
    EXPECT_EQ(recorder->take(), QStringList({kNotificationCallHoldRequested, VQX3CallDidHoldNotification,
                                             VQX3CallDidHoldNotification, VQX3NotificationCallDidEstablish}));
}

// Runs one table of failures through the same steps. For each number it checks the reported
// reason, the tone, the alert and who ends the call, then clears up so that the next row starts
// with no alert, sound or session left over.
TEST_F(CallFlowTest, FailedCallsGiveTheirTonesAlertsAndEnds) {
    struct Case {
        QString number;
        // Simulated seconds to let pass after the call has started, for numbers whose failure
        // comes with a delay. Zero means the failure is expected as soon as the call has settled.
        double wait;
        QString tone;         // started by the failure
        bool alert;           // an alert waits over the main window
        bool endedAtOnce;     // the engine ends the call without the user
        QString alertMessage; // part of the alert's text, when one is expected
        int code;             // the reason's code
    };
    const QString mediaFails = QStringLiteral("5005");
    // Makes the server fail calls to this number with code 400, the same code the last row expects
    // back in the reason.
    server->setCallFailure(mediaFails, 400);
    // Rows two and three share reason code 305 and still differ: the first plays tone 5, shows an
    // alert and waits for the user, the second shows no alert and is ended by the engine. The code
    // alone therefore does not decide how a failure is presented. The unknown user has both an
    // alert and an immediate end.
    const Case cases[] = {
        {BusyNumber, 0.2, "play:4", false, false, {}, 306},
        {Rejects403Number, 1.0, "play:5", true, false, {}, 305},
        {DeclinesNumber, 1.0, {}, false, true, {}, 305},
        {QStringLiteral("no-such-user"), 0.0, {}, true, true, QStringLiteral("no-such-user"), 309},
        {mediaFails, 0.0, {}, true, false, {}, 400},
    };
    auto& alerts = VQX3AlertHandler::sharedInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        player->take();
        recorder->take();
        // An index found in the list from take() is used below to read this container, so both
        // must start empty for every row. Entries left from an earlier row would shift the
        // positions and the wrong reason would be read.
        recorder->notifications.clear();
        auto session = manager->startCallWithNumber(c.number, std::nullopt, nullptr);
        ASSERT_TRUE(session);
        settle();
        ASSERT_TRUE(waitUntilStarted(session));
        advance(c.wait);
        const QStringList posted = recorder->take();
        const qsizetype failed = posted.indexOf(VQX3NotificationCallDidFail);
        ASSERT_GE(failed, 0) << posted.join(' ').toStdString();
        // The notification carrying the reason must follow the plain failure directly. value()
        // gives an empty string past the end of the list, so a missing successor fails this check
        // rather than reading out of range, and the at() below is reached with a valid index.
        ASSERT_EQ(posted.value(failed + 1), VQX3NotificationCallDidFailWithReason);
        const Error reason =
            recorder->notifications.at(failed + 1).userInfo.value(VQX3CallFailedReasonKey).value<Error>();
        EXPECT_EQ(reason.domain(), KXErrorDomain);
        EXPECT_EQ(reason.code(), c.code);
        const QStringList sounds = player->take();
        // A row without a tone makes no statement about sounds; it does not demand silence. Rows
        // with a tone ask that it is among the sounds, so others, such as a ringback, may be there
        // too.
        if (!c.tone.isEmpty()) {
            EXPECT_TRUE(sounds.contains(c.tone)) << sounds.join(' ').toStdString();
        }
        const auto open = alerts.openAlerts();
        EXPECT_EQ(open.size(), c.alert ? 1 : 0);
        if (c.alert && !c.alertMessage.isEmpty() && !open.isEmpty()) {
            EXPECT_TRUE(open.first()->message().contains(c.alertMessage)) << open.first()->message().toStdString();
        }
        // An end request in the list shows that the engine ended the call, since the test itself
        // has asked for no end up to this point.
        EXPECT_EQ(posted.contains(VQX3CallEndRequestedNotification), c.endedAtOnce);
        if (!c.endedAtOnce) {
            // A failed call that is not ended at once stays registered until the user acts, either
            // through the alert or, where there is none, by ending the call.
            EXPECT_TRUE(manager->callSessionWithID(session->callId()));
            if (c.alert) {
                // Dismissing the alert ends the call and silences the reorder tone.
                open.first()->pressButton(0);
            } else {
                manager->endCallWithId(session->callId());
            }
            settle();
        }
        // Needed for a row like the unknown user, where the call has ended and its alert is still
        // open. Left there, it would be counted in the next row, which expects exactly one alert
        // or none.
        alerts.closeAllAlerts();
        settle();
        EXPECT_FALSE(manager->callSessionWithID(session->callId()));
        // Whichever way the call ended, its failure tone must be off, otherwise it would play on
        // into the next row.
        EXPECT_TRUE(VQX3AudioHelper::sharedInstance().playingTypes().isEmpty());
    }
}

// Builds up one call in each of four situations, held, dialling, ringing and still a placeholder,
// so that endAllCalls() is tried on all of them together.
TEST_F(CallFlowTest, CallsEndByIdAndAllAtOnceWhateverTheirState) {
    auto held = placeAnsweredCall();
    ASSERT_TRUE(held);
    manager->holdCallWithId(held->callId());
    settle();
    auto dialling = manager->startCallWithNumber(NeverAnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(dialling);
    settle();
    ASSERT_TRUE(waitUntilStarted(dialling));
    auto incoming = receiveCall(QStringLiteral("5000"), QStringLiteral("Caller"));
    ASSERT_TRUE(incoming);
    auto placeholder = manager->preparativeCallForAddress(QStringLiteral("meeting-1"));
    // The argument asks for placeholders to be included: three sessions and one preparative call
    // make 4.
    EXPECT_EQ(manager->numberOfCallsIncludingPreparativeCalls(true), 4);
    EXPECT_TRUE(manager->logoutAffectingCallsExist());
    recorder->take();

    // An unknown id asks nothing of anybody.
    manager->endCallWithId(987654);
    manager->holdCallWithId(987654);
    EXPECT_TRUE(recorder->take().isEmpty());

    manager->endAllCalls();
    // Checked before settle(), so the placeholder is cancelled within endAllCalls() itself, while
    // the real calls are looked at after settling.
    EXPECT_TRUE(placeholder->isCancelled());
    settle();
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    EXPECT_TRUE(manager->preparativeCallSessions().isEmpty());
    EXPECT_FALSE(manager->logoutAffectingCallsExist());
    const QStringList posted = recorder->take();
    // Three ends for four entries: the held, the dialling and the incoming call each post one, and
    // the placeholder posts none of this kind.
    EXPECT_EQ(posted.count(VQX3CallDidEndNotification), 3) << posted.join(' ').toStdString();
    // The manager dropping its session is not enough. The unanswered call must also be over on the
    // server, or the far end would go on ringing.
    EXPECT_EQ(server->dialogState(server->lastDialogTo(NeverAnswersNumber)), SimulatedCallServer::DialogState::Ended);
}

// Covers the numbering of placeholders and the handover from a placeholder to the real call,
// watched through the created and removed notifications, whose object is the placeholder's id.
TEST_F(CallFlowTest, APreparativeCallIsReplacedByTheRealCall) {
    // The observers below write into these lists by reference. Being declared before the tokens,
    // the lists are destroyed after them.
    QList<qint64> created, removed;
    auto createdToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallSessionManagerDidCreatePreparativeCallNotification,
        [&](const Notification& n) { created << n.object.toLongLong(); });
    auto removedToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallSessionManagerDidRemovePreparativeCallNotification,
        [&](const Notification& n) { removed << n.object.toLongLong(); });

    auto first = manager->preparativeCallForAddress(QStringLiteral("meeting-1"));
    auto second = manager->preparativeCallForAddress(QStringLiteral("meeting-2"));
    auto third = manager->preparativeCallForAddress(QStringLiteral("meeting-3"));
    EXPECT_EQ(created, QList<qint64>({1, 2, 3}));
    manager->endPreparativeCallWithId(2);
    EXPECT_TRUE(second->isCancelled());
    // With 1 and 3 still registered the new id is 4, so the gap left by 2 is not filled. Once 4
    // and 3 are removed and 1 is left, the next id is 2 again. Ids are therefore reused, and an
    // old one may later stand for another placeholder.
    EXPECT_EQ(manager->preparativeCallForAddress(QStringLiteral("meeting-4"))->callId(), 4);
    manager->removePreparativeCallForId(4);
    manager->removePreparativeCallForId(3);
    EXPECT_EQ(manager->preparativeCallForAddress(QStringLiteral("meeting-5"))->callId(), 2);
    manager->removePreparativeCallForId(2);
    // Forgets the removals made by hand above, so that the list checked at the end can hold
    // nothing but the replacement. Placeholder 1 is the one still registered.
    removed.clear();
    EXPECT_TRUE(manager->logoutAffectingCallsExist()) << "a placeholder alone counts";

    // The portal answered: the real call replaces the placeholder once the SDK reports it.
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(session);
    // The link is made before settle(), while the real call is not yet reported. Both count until
    // then, giving 2, and afterwards the placeholder is removed and the count drops to 1.
    manager->setPreparativeCallForCallId(session->callId(), first);
    EXPECT_EQ(manager->numberOfCallsIncludingPreparativeCalls(true), 2);
    settle();
    EXPECT_EQ(removed, QList<qint64>({1}));
    EXPECT_FALSE(manager->preparativeCallSessionWithId(1));
    EXPECT_EQ(manager->numberOfCallsIncludingPreparativeCalls(true), 1);
    (void)third;
}

// Without a user the start must fail cleanly: a null session, nothing in the manager's list, and
// one alert that names the number the user tried to reach.
TEST_F(CallFlowTest, ACallTheSdkCannotCreateIsReportedAndNothingIsRegistered) {
    manager->setUser(nullptr); // signed out: no call service
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    EXPECT_FALSE(session);
    EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    const auto open = VQX3AlertHandler::sharedInstance().openAlerts();
    ASSERT_EQ(open.size(), 1);
    EXPECT_TRUE(open.first()->message().contains(AnswersNumber));
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    manager->setUser(user);
}

// Sends lobby notifications in wrong and right forms to a meeting with two waiting guests. The
// ones that must have no effect go first, while both guests are still waiting and any change would
// show.
TEST_F(CallFlowTest, LobbyNotificationsActOnlyOnTheirOwnCallAndOnlyAnAdmitLetsSomebodyIn) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
    auto meeting = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(meeting);
    settle();
    ASSERT_TRUE(waitUntilStarted(meeting));
    ASSERT_TRUE(TestSupport::runUntil([&] { return meeting->callState() == KXCallState::Established; }));
    // A second, ordinary call supplies a valid id that belongs to a different session, which is
    // needed to show that the call id in a notification is respected.
    auto other = placeAnsweredCall();
    ASSERT_TRUE(other);
    auto conference = meeting->call()->conference();
    ASSERT_TRUE(conference);
    const QString guest =
        bridge->addPendingParticipant(QStringLiteral("Guest"), QStringLiteral("guest@elsewhere.test"));
    const QString crasher =
        bridge->addPendingParticipant(QStringLiteral("Crasher"), QStringLiteral("crasher@elsewhere.test"));
    settle();
    ASSERT_EQ(conference->pendingParticipants().size(), 2);
    // Reads the conference afresh at each call, so the same helper serves before and after the
    // guests are dealt with.
    auto pendingNames = [&] {
        QStringList names;
        for (const auto& participant : conference->pendingParticipants()) {
            names << participant->displayName();
        }
        return names;
    };
    auto lobbyInfo = [](qint64 callId, const QString& participant, const QString& action) {
        QVariantMap info{{VQX3UserNotificationTypeKey, 1},
                         {VQX3UserNotificationCallIdKey, callId},
                         {VQX3UserNotificationParticipantIdKey, participant}};
        // Without an action the key is left out altogether instead of being stored empty. The
        // dismissal and the refusal below are both sent in this form.
        if (!action.isEmpty()) {
            info.insert(VQX3UserNotificationActionKey, action);
        }
        return info;
    };
    // The buttons come as the user-notification manager re-posts them: the system
    // notification as the object, its user info with the button pressed.
    auto post = [](const QString& name, const QVariantMap& info) {
        auto notification = std::make_shared<UserNotification>();
        notification->userInfo = info;
        NotificationCenter::defaultCenter().post(name, QVariant::fromValue(notification), info);
    };

    // Dismissed or expired: nobody is let in.
    post(VQX3UserNotificationDidDismissNotification, lobbyInfo(meeting->callId(), guest, {}));
    // Another call's notification: this conference is not touched.
    post(VQX3UserNotificationDidActivateActionButtonNotification,
         lobbyInfo(other->callId(), guest, VQX3UserNotificationAdmitAction));
    // Without the system notification it stands for, a button is not acted on.
    NotificationCenter::defaultCenter().post(VQX3UserNotificationDidActivateActionButtonNotification, QVariant(),
                                             lobbyInfo(meeting->callId(), guest, VQX3UserNotificationAdmitAction));
    settle();
    // One settle() follows all three notifications, and both guests are still waiting in their
    // original order, so none of the three admitted or refused anybody.
    EXPECT_EQ(pendingNames(), QStringList({"Guest", "Crasher"}));

    // An activated button with the admit action lets the guest in; the same notification without
    // an action turns the other one away. Both lists are needed to see it, since both people leave
    // the lobby and one of them appears among the participants.
    post(VQX3UserNotificationDidActivateActionButtonNotification,
         lobbyInfo(meeting->callId(), guest, VQX3UserNotificationAdmitAction));
    post(VQX3UserNotificationDidActivateActionButtonNotification, lobbyInfo(meeting->callId(), crasher, {}));
    settle();
    EXPECT_TRUE(pendingNames().isEmpty());
    QStringList active;
    for (const auto& participant : conference->participants()) {
        active << participant->displayName();
    }
    const bool guestIn = active.contains("Guest");
    const bool crasherIn = active.contains("Crasher");
    EXPECT_TRUE(guestIn);
    EXPECT_FALSE(crasherIn);
    manager->endAllCalls();
    settle();
}

// Sets up two held calls and an active one, then asks in different directions whether one can be
// added to another. The meeting and the two-party call are both held, so their different answers
// do not come from the call state.
TEST_F(CallFlowTest, AMergeIsOfferedOnlyWhereTheSdkAllowsIt) {
    server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    auto meeting = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(meeting);
    settle();
    ASSERT_TRUE(waitUntilStarted(meeting));
    ASSERT_TRUE(TestSupport::runUntil([&] { return meeting->callState() == KXCallState::Established; }));
    manager->holdCallWithId(meeting->callId());
    settle();
    auto held = placeAnsweredCall();
    ASSERT_TRUE(held);
    manager->holdCallWithId(held->callId());
    settle();
    auto active = placeAnsweredCall();
    ASSERT_TRUE(active);
    ASSERT_EQ(meeting->callState(), KXCallState::Held);
    ASSERT_EQ(held->callState(), KXCallState::Held);

    // The held call is the one asked and the active call is the argument. Swapping them, as done
    // below, gives false, and so does asking a held call about itself.
    EXPECT_TRUE(held->transfers().callCanBeAddedToCall(*active));
    // The SDK answers a capability for the meeting, but refuses it.
    EXPECT_FALSE(meeting->transfers().callCanBeAddedToCall(*active));
    EXPECT_FALSE(active->transfers().callCanBeAddedToCall(*held)) << "only into a held call";
    EXPECT_FALSE(held->transfers().callCanBeAddedToCall(*held));
    manager->endAllCalls();
    settle();
}

TEST_F(CallFlowTest, MeetingCredentialsOfACreationInfoNeverReachTheLog) {
    // Has to exist before the creation info, so that lines logged while the info is being built
    // are captured as well as those logged by the calls.
    TestSupport::LogCapture log;
    auto info = KXCallCreationInfo::initRazuRuCallWithConferenceId(
        QStringLiteral("room-7"), QStringLiteral("passcode-4711"), QStringLiteral("token-secret-99"),
        QUrl(QStringLiteral("https://portal.lorimel.test/vqxp")), QUrl(QStringLiteral("https://gw.lorimel.test")),
        QUrl(QStringLiteral("https://portal.lorimel.test")), QStringLiteral("alice"), QStringLiteral("7000"), false);
    auto session = manager->startCallWithCallCreationInfo(info);
    // The same info is used a second time next to an explicit number, so both ways of handing
    // credentials to the manager are covered by one search of the log.
    auto withLine = manager->startCallWithNumber(AnswersNumber, std::nullopt, info);
    settle();
    for (const auto& [level, line] : log.lines()) {
        // Pointers and encoded values are hex: the passcode is looked for by its word.
        EXPECT_FALSE(line.contains("passcode") || line.contains("token-secret")) << line.toStdString();
    }
    (void)session;
    (void)withLine;
    manager->endAllCalls();
    settle();
}

// The preference is set before the meeting is joined, and stays on for the two-party call that
// follows, so the second call shows that the choice depends on the kind of call.
TEST_F(CallFlowTest, AMeetingJoinedAsAConferenceIsMutedWhenTheUserAskedForIt) {
    ASSERT_TRUE(preferences());
    preferences()->setMuteMicrophoneWhenJoiningMeeting(true);
    server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    auto meeting = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(meeting);
    settle();
    ASSERT_TRUE(waitUntilStarted(meeting));
    ASSERT_TRUE(TestSupport::runUntil([&] { return meeting->callState() == KXCallState::Established; }));
    settle();
    // The value is optional, and comparing with an engaged true fails both for false and for a
    // value that has not been determined yet.
    EXPECT_EQ(meeting->transfers().hasAlwaysBeenConference(), std::optional<bool>(true));
    EXPECT_TRUE(meeting->media().isAudioMuted());
    // Zero stands for no number. A meeting holds one while it lasts, and the list in the manager
    // must be empty again when it has ended.
    EXPECT_NE(meeting->transfers().conferenceNumber(), 0u);
    EXPECT_EQ(meeting->identity().remoteDisplayName(), "Weekly Planning");

    // A two-party call is never muted for it.
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    EXPECT_FALSE(call->media().isAudioMuted());
    manager->endAllCalls();
    settle();
    EXPECT_TRUE(manager->conferenceNumbers().isEmpty()) << "the ended meeting gave its number back";
}

TEST_F(CallFlowTest, WhileTheDeskPhoneIsNotConnectedAWaitingCallGivesNoTone) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    ASSERT_TRUE(preferences());
    // Switched on after the first call is established and before the second arrives, so it is the
    // second call whose alert mode is decided under shared control.
    preferences()->calls().setSharedControlMode(1);
    player->take();
    auto waiting = receiveCall(QStringLiteral("5000"), QStringLiteral("Second Caller"));
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->progress().callAlertMode(), VQX3CallAlertMode::SharedControlNotConnected);
    EXPECT_TRUE(player->take().isEmpty()) << "no tone, no ring";
    EXPECT_TRUE(recorder->take().contains(VQX3IncomingCall));

    // Shared control gives up on the desk phone: the waiting call presents itself again.
    preferences()->calls().setSharedControlMode(0);
    NotificationCenter::defaultCenter().post(VQX3SharedControlManagerDidFailToConnectToEndpointNotification);
    // No settle() between the post and these checks: the alert mode changes and the incoming call
    // is announced again while the notification is being delivered.
    EXPECT_EQ(waiting->progress().callAlertMode(), VQX3CallAlertMode::Normal);
    EXPECT_EQ(recorder->take(), QStringList({VQX3IncomingCall}));
    // Nothing changed the second time: nothing is posted.
    NotificationCenter::defaultCenter().post(VQX3SharedControlManagerDidConnectToEndpointNotification);
    // The mode is already Normal, so this connection notification leaves it unchanged, and an
    // announcement is posted for a change only.
    EXPECT_TRUE(recorder->take().isEmpty());
    manager->endAllCalls();
    settle();
}

// Takes one audio call to video and back. Video must be enabled in the configuration and the
// simulated camera set up before the call is placed; the call itself still begins without video.
TEST_F(CallFlowTest, VideoIsAddedAndRemovedWithItsNotificationsAndChannels) {
    configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
    auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
    ASSERT_TRUE(devices);
    devices->setupMediaInterfaces(); // the simulated camera
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    EXPECT_FALSE(session->media().callHasVideo());
    recorder->take();

    EXPECT_TRUE(manager->videoFeatureManager()->allowsSettingsCameraPreview());
    EXPECT_FALSE(manager->videoFeatureManager()->allowsChangeCameraSettings()) << "not during a call";
    session->media().escalateCallToVideo();
    settle();
    EXPECT_TRUE(session->media().callHasVideo());
    EXPECT_FALSE(manager->videoFeatureManager()->allowsSettingsCameraPreview()) << "the call sends the camera";
    EXPECT_TRUE(devices->isVideoCapturerRunning());
    const QStringList escalated = recorder->take();
    // The announcement must come first. The order of the rest is left open, and just their
    // presence, and the absence of the failure, is checked.
    EXPECT_EQ(escalated.first(), VQX3CallWillEscalateToVideoNotification);
    EXPECT_TRUE(escalated.contains(VQX3CallDidEscalateToVideoNotification));
    EXPECT_TRUE(escalated.contains(VQX3CallDidUpdateVideoChannelsNotification));
    EXPECT_FALSE(escalated.contains(VQX3CallDidFailToEscalateToVideoNotification));
    const QList<qint32> shown = session->videoChannels().remoteVideoChannelIDs();
    ASSERT_EQ(shown.size(), 1) << "one tile without several channels";
    EXPECT_TRUE(session->videoChanelHasActiveVideo(shown.first()));
    // A second escalation of a call with video is refused and posts nothing.
    session->media().escalateCallToVideo();
    settle();
    EXPECT_TRUE(recorder->take().isEmpty());

    // The user's received-channel choice is stored once the SDK took it.
    EXPECT_EQ(VQX3CallVideoChannels::preferredVideoChannelCount(), 4);
    // Starts out holding an error on purpose. The check for no error can then pass only if the
    // callback ran and reported success; an empty start value would also pass if it were never
    // called.
    std::optional<Error> answer = Error();
    session->videoChannels().setMaxVideoChannelCount(2, [&](const std::optional<Error>& error) { answer = error; });
    settle();
    EXPECT_FALSE(answer);
    EXPECT_EQ(VQX3CallVideoChannels::preferredVideoChannelCount(), 2);
    recorder->take(); // the channels set up again for the new count

    session->media().deescalateCallToAudio();
    // The session's type falls back at once, before settle(), while callHasVideo() and the camera
    // are checked after the change has gone through.
    EXPECT_EQ(session->videoType(), VQX3VideoType::NoVideo);
    settle();
    EXPECT_FALSE(session->media().callHasVideo());
    EXPECT_FALSE(devices->isVideoCapturerRunning()) << "no call sends video any more";
    const QStringList deescalated = recorder->take();
    EXPECT_EQ(deescalated.first(), VQX3CallWillDeescalateToAudioNotification);
    EXPECT_TRUE(deescalated.contains(VQX3CallDidDeescalateToAudioNotification));

    session->media().sendDTMF(KXDTMFTone::One);
    session->media().sendDTMF(KXDTMFTone::Pound);
    // Both digits are at the server without a settle(), in the order in which they were sent, with
    // Pound arriving as the # character.
    EXPECT_EQ(server->receivedDigits(server->lastDialogTo(AnswersNumber)), "1#");
    manager->endAllCalls();
    settle();
}

// Ends a meeting as moderator twice, first cancelling the question and then ending it for
// everyone. The alert's choice decides both what the completion reports and whether the bridge
// lives on.
TEST_F(CallFlowTest, AModeratorEndingAMeetingChoosesForHimselfOrForEveryone) {
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->setModeratorPasscode(QStringLiteral("2468"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
    auto meeting = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(meeting);
    settle();
    ASSERT_TRUE(waitUntilStarted(meeting));
    ASSERT_TRUE(TestSupport::runUntil([&] { return meeting->callState() == KXCallState::Established; }));
    auto conference = meeting->call()->conference();
    // The passcode must match the one set on the bridge above. The step is skipped when the role
    // is already held, and the check that follows makes sure of it, because the alert's choices
    // depend on it.
    if (!conference->isLocalUserModerator()) {
        conference->requestToBecomeModerator(QStringLiteral("2468"), nullptr);
        settle();
    }
    ASSERT_TRUE(meeting->localUserModerator());
    auto& alerts = VQX3AlertHandler::sharedInstance();

    QList<bool> answers;
    manager->ignoreOrEndCallWithId(meeting->callId(), [&](bool ended) { answers << ended; });
    ASSERT_EQ(alerts.openAlerts().size(), 1);
    alerts.openAlerts().first()->pressButton(2); // Cancel
    settle();
    // Cancelling still answers the caller, with false, and leaves the call established, so the
    // same question can be raised again.
    EXPECT_EQ(answers, QList<bool>({false}));
    EXPECT_EQ(meeting->callState(), KXCallState::Established);

    manager->ignoreOrEndCallWithId(meeting->callId(), [&](bool ended) { answers << ended; });
    ASSERT_EQ(alerts.openAlerts().size(), 1);
    alerts.openAlerts().first()->pressButton(1); // End for Everyone
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->callSessionWithID(meeting->callId()); }));
    EXPECT_EQ(answers, QList<bool>({false, true}));
    // Tells the two ways of ending apart: the session would leave the manager when just the
    // moderator goes, but the bridge being ended means it is over for everyone.
    EXPECT_TRUE(bridge->isEnded());
}

// The way a waiting call presents itself is decided again when the conversation ends: silent after
// its tone at first, it now gets the normal ring, and that ring stops when it is answered.
TEST_F(CallFlowTest, AWaitingCallRingsOnceTheActiveCallIsGone) {
    auto active = placeAnsweredCall();
    ASSERT_TRUE(active);
    auto waiting = receiveCall(QStringLiteral("5000"), QStringLiteral("Second Caller"));
    ASSERT_TRUE(waiting);
    // Drops the tone played on arrival, so that the next list shows what ending the active call
    // sets off.
    player->take();
    manager->endCallWithId(active->callId());
    settle();
    EXPECT_EQ(player->take(), QStringList({"play:1"})) << "the waiting call rings now";
    EXPECT_EQ(manager->findIncomingCall(), waiting);
    manager->acceptAudioCallWithId(waiting->callId());
    settle();
    EXPECT_EQ(player->take(), QStringList({"stop:1"}));
    EXPECT_EQ(waiting->callState(), KXCallState::Established);
    manager->endAllCalls();
    settle();
}

// Compares two ways in which invited numbers fail. Three bad numbers and an empty entry queued for
// a meeting give one alert together; numbers given for an ad hoc conference give none while it is
// being set up.
TEST_F(CallFlowTest, QueuedParticipantsThatFailShowOneAlertUnlessAnAdHocConferenceIsBeingSetUp) {
    server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // Participants are asked for before the call starts; the bridge refuses them then.
    auto meeting = manager->startCallWithNumber(QStringLiteral("7000"),
                                                QStringList({"no-such-1", "", "no-such-2", "no-such-3"}), nullptr);
    ASSERT_TRUE(meeting);
    settle();
    ASSERT_TRUE(waitUntilStarted(meeting));
    EXPECT_EQ(alerts.openAlerts().size(), 1) << "one alert for the whole batch";
    alerts.closeAllAlerts();
    manager->endAllCalls();
    settle();

    // The ad hoc conference is started through the configured address, here the bridge added
    // above, so this must be in place before startConferenceWithNumbers().
    configuration.insert(QStringLiteral("conferenceConfiguration.conferenceFactoryUri"), QStringLiteral("7000"));
    auto adHoc = manager->startConferenceWithNumbers({"no-such-1", "no-such-2"});
    ASSERT_TRUE(adHoc);
    EXPECT_TRUE(adHoc->transfers().isAdHocConference());
    EXPECT_TRUE(manager->hasStartedConference());
    EXPECT_EQ(manager->conferenceParticipantNumbers(), QStringList({"no-such-1", "no-such-2"}));
    settle();
    ASSERT_TRUE(waitUntilStarted(adHoc));
    EXPECT_TRUE(alerts.openAlerts().isEmpty()) << "no alert per participant while the conference is set up";
    manager->endAllCalls();
    settle();
}

TEST_F(CallFlowTest, DialOutListsKeepTheFiveMostRecentNumbers) {
    // Six numbers go into a list of five, newest first, so 6 leads and 1 has dropped out.
    for (const char* number : {"1", "2", "3", "4", "5", "6"}) {
        manager->addDialoutNumber(number, false);
    }
    EXPECT_EQ(manager->lastDialoutConferenceNumbers(), QStringList({"6", "5", "4", "3", "2"}));
    // A number already in the list moves to the front without a second entry: 6, 5, 4, 3, 2
    // becomes 4, 6, 5, 3, 2, and nothing is pushed out.
    manager->addDialoutNumber("4", false);
    EXPECT_EQ(manager->lastDialoutConferenceNumbers(), QStringList({"4", "6", "5", "3", "2"}));
    manager->addDialoutNumber(QString(), false);
    manager->addDialoutNumber("9", true);
    // A login clears the first list and leaves the second, to which the true flag sent 9, as it
    // was.
    NotificationCenter::defaultCenter().post(QStringLiteral("VQXLClientDidLoginNotification"));
    EXPECT_TRUE(manager->lastDialoutConferenceNumbers().isEmpty());
    EXPECT_EQ(manager->lastDialoutYQConferenceNumbers(), QStringList({"9"}));
}

TEST_F(CallFlowTest, AStartingCallStopsAMessageRecordingAndAnEndingOneClosesThePasscodePopover) {
    // The handlers installed below capture locals of this test by reference, and the object
    // holding them is shared. Resetting it in a destructor keeps them from staying behind, also
    // when an ASSERT leaves the test early.
    struct Reset {
        ~Reset() { CallWindowAnswers::shared() = {}; }
    } reset;
    bool recording = true;
    int stops = 0;
    int popoverCloses = 0;
    auto& windows = CallWindowAnswers::shared();
    windows.isMediaCaptureActive = [&] { return recording; };
    // Stopping also turns the active answer to false, so a later question finds no recording. The
    // counter then shows whether the stop is asked for once or again.
    windows.stopRecording = [&] {
        ++stops;
        recording = false;
    };
    windows.closePasscodePopover = [&] { ++popoverCloses; };
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    EXPECT_EQ(stops, 1) << "the recording stops before the call is made";
    EXPECT_EQ(popoverCloses, 0);
    manager->endCallWithId(session->callId());
    settle();
    EXPECT_FALSE(manager->callSessionWithID(session->callId()));
    EXPECT_EQ(popoverCloses, 1);
    // Still one after the call has ended: the end closes the popover and does not stop a recording
    // a second time.
    EXPECT_EQ(stops, 1);
}
