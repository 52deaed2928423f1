// Incoming calls as the call server offers them: automatic answering, the ring chosen
// by the alert type, calls on bridged lines and on the user's other device; and the
// hold, answer and video requests the server refuses.

#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3LineAppearanceGroup.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "support/TestSupport.h"

namespace {

// Adds a controllable screen state and a way to offer calls with chosen details to the call engine
// fixture. The sound player and the notification recorder come from the base and are emptied by
// take, so a test calls it first to drop what earlier steps left behind.
class IncomingCallTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // A fresh source per test keeps a lock event delivered in one test from reaching the next.
        screen = std::make_shared<ScreenStateSource>();
        ScreenStateSource::setCurrent(screen);
    }

    void TearDown() override {
        // The alert handler is shared between tests and some of them end with an alert still open.
        // Closing them here keeps the checks for exactly one open alert correct in later tests.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        CallEngineTest::TearDown();
        ScreenStateSource::setCurrent(nullptr);
    }

    void enableVideo() {
        // The setting is stored before the media interfaces are set up again, so that the setup
        // runs with video already enabled.
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->setupMediaInterfaces();
        }
    }

    // Places a call to Alice and returns its session, or null when the server gives no dialog or
    // no session appears. The dialog ID is kept in dialogId so that a test can act for the caller
    // afterwards.
    std::shared_ptr<VQX3CallSession> offer(const SimulatedIncomingCallDetails& details) {
        const auto before = manager->sortedCallSessions().size();
        dialogId = server->placeIncomingCall(QStringLiteral("5000"), QStringLiteral("Test Line"), Alice, details);
        if (dialogId == 0) {
            return nullptr;
        }
        // The result of the wait is not used; the size comparison below decides, so a timeout
        // comes back as null and fails the caller's assertion.
        TestSupport::runUntil([&] { return manager->sortedCallSessions().size() > before; });
        settle();
        const auto after = manager->sortedCallSessions();
        // The new call is expected at the front of the sorted list, even when another call is
        // already there, as in the waiting call test.
        return after.size() > before ? after.first() : nullptr;
    }

    std::shared_ptr<ScreenStateSource> screen;
    qint64 dialogId = 0;
};

SimulatedIncomingCallDetails autoAnswered(bool video) {
    SimulatedIncomingCallDetails details;
    details.canAutoAnswer = true;
    details.videoOffered = video;
    return details;
}

TEST_F(IncomingCallTest, AutoAnswerTakesVideoAtOnceAndAudioAfterASecondWhereAllowed) {
    struct Case {
        const char* name;
        bool videoOffered;
        bool screenLocked;
        QStringList soundsAtOnce;
        bool establishedAtOnce;
        bool establishedAfterASecond;
    };
    // Read each row as offer, lock state, sounds, then whether the call is established at once and
    // after a second. Video is answered immediately and without a sound, audio plays type 14 and
    // is answered a second later, and a locked screen gets the ordinary ring and no answer.
    const Case cases[] = {
        {"video", true, false, {}, true, true},
        {"audio", false, false, {"play:14"}, false, true},
        {"locked screen", false, true, {"play:1"}, false, false},
    };
    enableVideo();
    // The window answers are shared and outlive this test, while the hook below refers to a local
    // counter. A destructor resets them on every way out, including the early return of a failed
    // ASSERT.
    struct Reset {
        ~Reset() { CallWindowAnswers::shared() = {}; }
    } reset;
    int activations = 0;
    CallWindowAnswers::shared().activateApplication = [&] { ++activations; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        activations = 0;
        screen->deliver(c.screenLocked ? ScreenStateEvent::ScreenLocked : ScreenStateEvent::ScreenUnlocked);
        // Sounds and notifications left from the previous case are dropped, so the lists below
        // belong to this call alone.
        player->take();
        recorder->take();
        auto session = offer(autoAnswered(c.videoOffered));
        ASSERT_TRUE(session);
        EXPECT_EQ(player->take(), c.soundsAtOnce);
        EXPECT_EQ(activations, c.screenLocked ? 0 : 1) << "a call answered by itself brings the application forward";
        EXPECT_EQ(session->callState() == KXCallState::Established, c.establishedAtOnce);
        // The delay is bracketed from both sides: at 0.9 seconds nothing may have changed since
        // the offer, and at 1.0 the audio call must be answered.
        advance(0.9);
        EXPECT_EQ(session->callState() == KXCallState::Established, c.establishedAtOnce);
        advance(0.1);
        EXPECT_EQ(session->callState() == KXCallState::Established, c.establishedAfterASecond);
        const QStringList posted = recorder->take();
        // The announcement of the call has to come before everything else, even when the call is
        // answered at once.
        EXPECT_EQ(posted.first(), VQX3IncomingCall);
        EXPECT_EQ(posted.contains(VQX3NotificationCallDidEstablish), c.establishedAfterASecond);
        if (c.videoOffered) {
            EXPECT_TRUE(session->media().callHasVideo()) << "answered with video";
            EXPECT_EQ(session->call()->videoMode(), KXVideoMode::SendReceive);
        } else {
            EXPECT_FALSE(session->media().callHasVideo());
        }
        // The next case needs an engine without calls: automatic answering is not expected while
        // another call is up.
        manager->endAllCalls();
        settle();
        EXPECT_TRUE(manager->sortedCallSessions().isEmpty());
    }
}

TEST_F(IncomingCallTest, TheDelayedAnswerIsCancelledByIgnoreAndByTheCallerHangingUp) {
    for (const bool ignore : {true, false}) {
        SCOPED_TRACE(ignore ? "ignored" : "caller hung up");
        auto session = offer(autoAnswered(false));
        ASSERT_TRUE(session);
        const qint64 callId = session->callId();
        // Half a second is inside the one-second delay, so the answer is still pending when the
        // call is ignored or the caller hangs up. The further 0.6 seconds bring the total to 1.1,
        // past the moment at which it would have been answered.
        advance(0.5);
        if (ignore) {
            manager->ignoreOrEndCallWithId(callId);
        } else {
            server->remoteHangUp(dialogId);
        }
        advance(0.6);
        if (ignore) {
            EXPECT_EQ(session->callState(), KXCallState::Ignored) << "still ignored, not answered";
            EXPECT_FALSE(session->progress().isAcceptRequested());
        } else {
            // A caller's hang-up removes the call from the manager, whereas an ignored call stays
            // and keeps its Ignored state.
            EXPECT_FALSE(manager->callSessionWithID(callId));
        }
        // The server's view is checked as well, since an answer could have gone out without the
        // local session showing it.
        EXPECT_NE(server->dialogState(dialogId), SimulatedCallServer::DialogState::Connected);
        EXPECT_FALSE(recorder->take().contains(VQX3NotificationCallDidEstablish));
        manager->endAllCalls();
        settle();
    }
}

TEST_F(IncomingCallTest, TheAlertTypeChoosesTheRingAndIgnoringStopsIt) {
    struct Case {
        int alertType;
        QStringList atOnce;
        QStringList afterASecond;
        VQX3CallAlertMode alertMode;
    };
    using M = VQX3CallAlertMode;
    // Type 15 is the delayed ring: silent at first, then play:1 after a second. Type 14 plays its
    // own sound once, and type 1 stays silent throughout. Types 14 and 15 both report the Normal
    // mode, so the mode alone does not tell which sound is played or when.
    const Case cases[] = {
        {0, {"play:1"}, {}, M::Normal},
        {1, {}, {}, M::NoRing},
        {14, {"play:7"}, {}, M::Normal},
        {15, {}, {"play:1"}, M::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alertType);
        SimulatedIncomingCallDetails details;
        details.alertType = c.alertType;
        player->take();
        auto session = offer(details);
        ASSERT_TRUE(session);
        EXPECT_EQ(session->progress().callAlertMode(), c.alertMode);
        EXPECT_EQ(player->take(), c.atOnce);
        // The first take emptied the player, so this second look shows only sounds started during
        // the following second, not the ring from the offer.
        advance(1.0);
        EXPECT_EQ(player->take(), c.afterASecond);

        manager->ignoreOrEndCallWithId(session->callId());
        settle();
        // For the types that ring, this shows that ignoring the call ends the sound; for type 1
        // nothing was playing to begin with.
        EXPECT_TRUE(VQX3AudioHelper::sharedInstance().playingTypes().isEmpty()) << "every ring stopped";
        manager->endAllCalls();
        settle();
    }

    // A delayed ring whose call is ignored or answered before it starts never starts; an
    // answer stops the coverage ring.
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "answered" : "ignored");
        for (const int alertType : {14, 15}) {
            SimulatedIncomingCallDetails details;
            details.alertType = alertType;
            auto session = offer(details);
            ASSERT_TRUE(session);
            // Stops halfway through the delay of type 15, whose ring would start at 1.0 seconds.
            // The later advance takes the clock to 1.5, so a ring that was not cancelled would be
            // seen.
            advance(0.5);
            if (answer) {
                manager->acceptAudioCallWithId(session->callId());
            } else {
                manager->ignoreOrEndCallWithId(session->callId());
            }
            // Drops whatever was played up to the answer or the ignore; only a ring that starts
            // afterwards counts as a failure.
            player->take();
            advance(1.0);
            EXPECT_FALSE(player->take().contains("play:1"));
            EXPECT_TRUE(VQX3AudioHelper::sharedInstance().playingTypes().isEmpty());
            EXPECT_EQ(session->callState(), answer ? KXCallState::Established : KXCallState::Ignored);
            manager->endAllCalls();
            settle();
        }
    }
}

TEST_F(IncomingCallTest, AWaitingCallWithAlertTypeOneGivesNoWaitingTone) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    player->take();
    recorder->take();
    SimulatedIncomingCallDetails silent;
    silent.alertType = 1;
    silent.canAutoAnswer = true; // no automatic answer during a call either
    auto waiting = offer(silent);
    ASSERT_TRUE(waiting);
    advance(1.0);
    EXPECT_TRUE(player->take().isEmpty());
    // The exact list shows that the call was announced and nothing more: an automatic answer would
    // have added a notification that the call was established.
    EXPECT_EQ(recorder->take(), QStringList({VQX3IncomingCall}));
    EXPECT_EQ(waiting->callState(), KXCallState::Alerting);
}

TEST_F(IncomingCallTest, ARingingCallOnABridgedLineIsShownAsSuchAndJoinedOnAnswer) {
    const QString bob = QStringLiteral("bob@lorimel.test");
    server->addAccount(bob, QStringLiteral("bob-secret"), QStringLiteral("Bob Baker"));
    // Alice gets Bob's line with a single appearance; the next test passes 2 and finds two
    // appearances in the group.
    server->shareBridgedLine(Alice, bob, 1);
    configuration.insert(QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("alice"));
    // The last argument tells whether the call is already talking. Here it is false, so the line
    // is still ringing; the test for the user's other device passes true.
    const qint64 remote =
        server->placeRemoteLineCall(bob, 1, QStringLiteral("5000"), QStringLiteral("Test Line"), false);
    ASSERT_NE(remote, 0);
    // The call arrives through the shared line and not through offer, so the test waits for a
    // session to appear and then takes the only one.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedCallSessions().isEmpty(); }));
    settle();
    auto session = manager->sortedCallSessions().first();
    EXPECT_TRUE(session->callIsRemote());
    EXPECT_TRUE(session->identity().isBLACall());
    // A ringing shared line has an alert mode of its own, separate from the Normal mode of a call
    // to the user's own number.
    EXPECT_EQ(session->progress().callAlertMode(), VQX3CallAlertMode::RemoteBridgedLine);
    recorder->take();

    manager->acceptAudioCallWithId(session->callId());
    settle();
    EXPECT_EQ(session->callState(), KXCallState::Established);
    EXPECT_FALSE(session->callIsRemote()) << "the call now runs here";
    const QStringList posted = recorder->take();
    // Answering a call that rings on another line is carried out as a join, so the join
    // notifications are looked for here.
    EXPECT_TRUE(posted.contains(VQX3NotificationRemoteCallJoinRequested)) << posted.join(' ').toStdString();
    EXPECT_TRUE(posted.contains(VQX3NotificationRemoteCallJoinDidFinish));
    EXPECT_TRUE(VQX3AudioHelper::sharedInstance().playingTypes().isEmpty());
}

TEST_F(IncomingCallTest, CallsPlacedOnABridgedLineTakeItsFreeAppearancesAndOfferNoVideo) {
    const QString bob = QStringLiteral("bob@lorimel.test");
    server->addAccount(bob, QStringLiteral("bob-secret"), QStringLiteral("Bob Baker"));
    server->shareBridgedLine(Alice, bob, 2);
    enableVideo();
    auto preferences = CallEngineTest::preferences();
    ASSERT_TRUE(preferences);
    const auto groups = manager->bridgedLineAppearanceGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first()->lineAppearances().size(), 2);
    // Checked first to show that video is available on the own line. Without this, the refusal
    // below could simply mean that video was never enabled.
    EXPECT_TRUE(manager->videoFeatureManager()->videoCallCanBeStarted());
    // With the automatic return off, the chosen group stays active for all three calls of the
    // loop.
    preferences->calls().setAutoRevertToDefaultLineAppearance(false);
    manager->setActiveLineAppearanceGroup(groups.first());
    EXPECT_FALSE(manager->videoFeatureManager()->videoCallCanBeStarted()) << "no video on someone else's line";

    QList<qint64> lines;
    for (int i = 0; i < 3; ++i) {
        // The number never answers and no call is ended inside the loop, so each call keeps its
        // appearance occupied when the next one is placed.
        auto session = manager->startCallWithNumber(NeverAnswersNumber, std::nullopt, nullptr);
        ASSERT_TRUE(session);
        // Both addresses are normalised first, so a difference in notation does not count as a
        // different owner.
        EXPECT_EQ(VQX3CallSessionManager::normalizedOwnerNumber(session->identity().lineAppearanceOwnerAddress()),
                  VQX3CallSessionManager::normalizedOwnerNumber(bob));
        lines << session->identity().lineAppearanceId();
        settle();
    }
    // Both appearances, then the first again once none is free.
    EXPECT_EQ(lines, QList<qint64>({1, 2, 1}));
    manager->endAllCalls();
    settle();

    // With the automatic return to the own line, the next call goes out on it again.
    preferences->calls().setAutoRevertToDefaultLineAppearance(true);
    auto bridged = manager->startCallWithNumber(NeverAnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(bridged);
    // The active group is expected to be dropped once this call has started, so the check below
    // has to wait for that.
    ASSERT_TRUE(waitUntilStarted(bridged));
    EXPECT_FALSE(manager->activeLineAppearanceGroup());
    auto own = manager->startCallWithNumber(NeverAnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(own);
    EXPECT_NE(VQX3CallSessionManager::normalizedOwnerNumber(own->identity().lineAppearanceOwnerAddress()),
              VQX3CallSessionManager::normalizedOwnerNumber(bob));
    manager->endAllCalls();
    settle();
}

TEST_F(IncomingCallTest, ACallOfTheUsersOtherDeviceIsJoinedHere) {
    configuration.insert(QStringLiteral("sipConfiguration.sipUsername"), QStringLiteral("alice"));
    // The line is Alice's own, and the call on it is already established elsewhere. That makes it
    // a call of her other device and not one on a bridged line.
    const qint64 remote =
        server->placeRemoteLineCall(Alice, 1, QStringLiteral("5000"), QStringLiteral("Test Line"), true);
    ASSERT_NE(remote, 0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->sortedCallSessions().isEmpty(); }));
    settle();
    auto session = manager->sortedCallSessions().first();
    EXPECT_TRUE(session->callIsRemote());
    EXPECT_TRUE(session->identity().isMDACall());
    EXPECT_FALSE(session->identity().isBLACall());
    EXPECT_FALSE(VQX3AudioHelper::sharedInstance().playingTypes().contains(VQX3AudioHelper::Ring))
        << "a call talking elsewhere does not ring here";
    // The exact list also shows that a call already talking elsewhere is not announced as an
    // incoming one.
    EXPECT_EQ(recorder->take(),
              QStringList({VQX3NotificationRemoteCallEstablished, VQX3CallSessionManagerDidCreateCallNotification}));

    session->joinCall();
    settle();
    EXPECT_FALSE(session->callIsRemote());
    EXPECT_EQ(session->callState(), KXCallState::Established);
    // Only the first two entries are compared, because the order of request and finish matters
    // here and later notifications are left open.
    EXPECT_EQ(recorder->take().mid(0, 2),
              QStringList({VQX3NotificationRemoteCallJoinRequested, VQX3NotificationRemoteCallJoinDidFinish}));
}

TEST_F(IncomingCallTest, RefusedHoldAndAnswerAreReported) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    recorder->take();
    // The refusal stays in force until it is cleared, so it must be lifted before the second try.
    server->setRequestFailure(SimulatedCallServer::CallRequest::Hold, 400);
    manager->holdCallWithId(session->callId());
    settle();
    EXPECT_EQ(session->callState(), KXCallState::Established);
    EXPECT_TRUE(recorder->take().contains(VQX3CallDidFailToHoldNotification));
    // A transition left open after the refusal would make the engine look busy although the call
    // is simply still established.
    EXPECT_FALSE(manager->anyCallInTransition());
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    // Closing this alert brings the count back to zero, so the single alert expected after the
    // refused answer can only come from that answer.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    server->clearRequestFailure(SimulatedCallServer::CallRequest::Hold);
    manager->holdCallWithId(session->callId());
    settle();
    EXPECT_EQ(session->callState(), KXCallState::Held) << "a second try goes through";
    EXPECT_FALSE(manager->anyCallInTransition());
    manager->endAllCalls();
    settle();

    server->setRequestFailure(SimulatedCallServer::CallRequest::Answer, 401);
    auto incoming = offer({});
    ASSERT_TRUE(incoming);
    // Drops the notifications of the offer, so that the following check concerns only the attempt
    // to answer.
    recorder->take();
    manager->acceptAudioCallWithId(incoming->callId());
    settle();
    EXPECT_NE(incoming->callState(), KXCallState::Established);
    EXPECT_FALSE(recorder->take().contains(VQX3NotificationCallDidEstablish));
    // The accept request has to be withdrawn after a refusal; the second acceptAudioCallWithId
    // below relies on the call being open to a new answer.
    EXPECT_FALSE(incoming->progress().isAcceptRequested()) << "the user may try again";
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    server->clearRequestFailure(SimulatedCallServer::CallRequest::Answer);
    manager->acceptAudioCallWithId(incoming->callId());
    settle();
    EXPECT_EQ(incoming->callState(), KXCallState::Established);
}

TEST_F(IncomingCallTest, AVideoEscalationTheServerRefusesIsReportedAsAFailure) {
    enableVideo();
    // The call starts as audio although video is enabled, so the escalation is a separate media
    // change that the server can refuse.
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    recorder->take();
    server->setRequestFailure(SimulatedCallServer::CallRequest::MediaChange, 400);
    session->media().escalateCallToVideo();
    settle();
    const QStringList posted = recorder->take();
    // The announcement comes before the server has replied, so it is posted even though the change
    // then fails. Reading with value gives an empty string for an empty list, which fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(posted.value(0), VQX3CallWillEscalateToVideoNotification);
    EXPECT_TRUE(posted.contains(VQX3CallDidFailToEscalateToVideoNotification)) << posted.join(' ').toStdString();
    EXPECT_FALSE(posted.contains(VQX3CallDidEscalateToVideoNotification));
    EXPECT_FALSE(session->media().callHasVideo());
    // A refused escalation costs only the video: the audio call goes on as before.
    EXPECT_EQ(session->callState(), KXCallState::Established);
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
}

} // namespace
