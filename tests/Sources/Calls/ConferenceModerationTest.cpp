/*
 * Runs a moderator's calls against a simulated conference bridge and checks both ends: what the
 * bridge holds and what the session reports through its counts, notifications, log lines and
 * alerts. The fixture dials one room and hands over the session once it is established and the
 * local user moderates it. Tests act either through session->moderation() or on the bridge itself,
 * then poll with runUntil, because the other end learns of a change later. Where nothing is
 * supposed to happen there is nothing to wait for, so the pinning checks let the call settle and
 * look at the log.
 */
#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "support/TestSupport.h"

// The bridge is the far end of the call and the session is the local end. With Avery and the local
// user Alice, each test starts from two participants, which is why one more arrival makes three in
// the counts below.
class ConferenceModerationTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // The room and its first participant have to exist before the number is dialled, because
        // the call is placed to this very number.
        bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
        bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
        session = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
        ASSERT_TRUE(session);
        ASSERT_TRUE(waitUntilStarted(session));
        // An established call is not enough to start on: the conference object and the moderator
        // role are awaited as well. conference() is tested before it is used, since it can still
        // be null while polling.
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return session->callState() == KXCallState::Established && session->conference() &&
                   session->conference()->isLocalUserModerator();
        }));
    }
    void TearDown() override {
        // The room system test has already ended this session itself, so for that test this is a
        // second endCall on the same session.
        session->endCall();
        CallEngineTest::TearDown();
    }
    // Adds a guest at the bridge and waits until the session's own conference lists somebody as
    // pending. The wait is met by whichever entry is there and the first one is returned, so the
    // lobby should be empty beforehand. On a timeout value(0) yields a null pointer, which callers
    // must check; a function that returns a value cannot use ASSERT_TRUE.
    std::shared_ptr<KXPendingParticipant> waitingGuest() {
        bridge->addPendingParticipant(QStringLiteral("Guest"), QStringLiteral("guest@elsewhere.test"));
        EXPECT_TRUE(TestSupport::runUntil([&] { return !session->conference()->pendingParticipants().isEmpty(); }));
        return session->conference()->pendingParticipants().value(0);
    }

    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<VQX3CallSession> session;
};

TEST_F(ConferenceModerationTest, TheLobbyAdmitsAndDeniesAndAnIdAskedTwiceLeavesOncePerAnswer) {
    auto guest = waitingGuest();
    ASSERT_TRUE(guest);
    session->moderation().acceptPendingParticipant(guest);
    session->moderation().acceptPendingParticipant(guest);
    // Checked straight after the two calls, with no polling between: an id is listed when the
    // request is made, not when it is answered, and a repeated request is listed again.
    EXPECT_EQ(session->pendingParticipantIdsWithLocalModeratorAdmittanceRequests(),
              QStringList({guest->participantId(), guest->participantId()}));
    // Each answer takes one listing away; the list empties only once both are answered.
    QList<int> seen;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const int left = session->pendingParticipantIdsWithLocalModeratorAdmittanceRequests().size();
        if (seen.isEmpty() || seen.last() != left) {
            seen << left;
        }
        return left == 0;
    }));
    EXPECT_TRUE(bridge->pendingParticipants().isEmpty());
    // Three also shows that accepting the same guest twice did not seat the guest twice.
    EXPECT_EQ(bridge->participants().size(), 3) << "Avery, Alice and the admitted guest";

    auto second = waitingGuest();
    ASSERT_TRUE(second);
    session->moderation().denyPendingParticipant(second);
    ASSERT_TRUE(TestSupport::runUntil([&] { return bridge->pendingParticipants().isEmpty(); }));
    EXPECT_EQ(bridge->participants().size(), 3) << "the refused guest stays out";
    // The properties are refreshed before each reading, so the count does not depend on some other
    // event having updated it.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        session->moderation().updateConferenceProperties();
        return session->moderation().conferencePendingParticipantsCount() == 0;
    }));
    EXPECT_EQ(session->moderation().conferenceActiveParticipantsCount(), 3u);
}

// One toggle both starts and stops a recording, so what it does depends on the current state. Each
// state is therefore awaited before the next toggle is sent.
TEST_F(ConferenceModerationTest, RecordingStartsAndStops) {
    session->moderation().toggleConferenceRecording();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->conference()->isRecordingActive(); }));
    session->moderation().togglePauseConferenceRecording();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->conference()->isRecordingPaused(); }));
    session->moderation().toggleConferenceRecording();
    // The last toggle is sent while the recording is paused. Both flags must clear, which tells a
    // stop from a mere resume.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return !session->conference()->isRecordingActive() && !session->conference()->isRecordingPaused(); }));
}

TEST_F(ConferenceModerationTest, OnlyALayoutTheConferenceTookIsSaved) {
    // Gives the saved choice a known value, so that finding 0 again after the refused request
    // shows that nothing was written.
    VQX3DeviceDefaults::saveSelectedVideoLayout(0);
    TestSupport::LogCapture log;
    // Not offered by this conference: the request fails and the choice stays unsaved.
    session->moderation().setVideoLayout(int(KXVideoLayout::OneVideoWindowOptionTwoWithPresentation));
    // The failure has to be awaited before the saved value is read. Before the answer arrives the
    // value would still be 0 whatever the code did with it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return log.contains(QStringLiteral("failed with error")); }));
    EXPECT_EQ(VQX3DeviceDefaults::selectedVideoLayout(), 0u);

    session->moderation().setVideoLayout(int(KXVideoLayout::TwoVideoWindowsOptionOne));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return VQX3DeviceDefaults::selectedVideoLayout() == uint(KXVideoLayout::TwoVideoWindowsOptionOne); }));
    EXPECT_EQ(session->conference()->videoLayout(), KXVideoLayout::TwoVideoWindowsOptionOne);
    // Already in force: a warning, nothing sent.
    session->moderation().setVideoLayout(int(KXVideoLayout::TwoVideoWindowsOptionOne));
    // Read without polling, so the warning must be logged during the call itself.
    EXPECT_TRUE(log.contains(QStringLiteral("Video layout is already set to"), KXULogLevel::Warn));
}

TEST_F(ConferenceModerationTest, TheRosterFollowsJoinsDropsAndTalkersAndEveryChangeIsPosted) {
    auto names = [](const std::shared_ptr<KXDataSet>& dataSet) {
        QStringList list;
        for (const auto& participant : dataSet->array()) {
            list << participant->displayName();
        }
        return list;
    };
    // The conference is held for the whole test, but its data sets are fetched anew in each check.
    auto conference = session->conference();
    int participantChanges = 0;
    auto participantsToken = NotificationCenter::defaultCenter().addObserver(
        VQX3ConferenceDidChangeParticipants, [&](const Notification&) { ++participantChanges; });
    QList<int> recordingStatuses;
    // The notification's object is the call id and the new status travels in userInfo. Keeping the
    // statuses in a list preserves their order as well as their number.
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3NotificationConferenceDidChangeRecordingStatus, [&](const Notification& notification) {
            EXPECT_EQ(notification.object.toLongLong(), session->callId());
            recordingStatuses << notification.userInfo.value(QStringLiteral("KXConferenceRecordingStatus")).toInt();
        });

    const QString riley = bridge->addParticipant(QStringLiteral("Riley"), QStringLiteral("riley@lorimel.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->moderation().conferenceActiveParticipantsCount() == 3; }));
    EXPECT_TRUE(names(conference->activeParticipants()).contains(QStringLiteral("Riley")));
    // A lower bound only: the join must be posted, but how many posts it takes is left open.
    EXPECT_GE(participantChanges, 1);

    bridge->setTalking(riley, true);
    // The whole list is compared, so this also fails if someone besides Riley is shown as talking.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return names(conference->activeTalkerParticipants()) == QStringList({QStringLiteral("Riley")}); }));
    bridge->setTalking(riley, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference->activeTalkerParticipants()->array().isEmpty(); }));

    bridge->removeParticipant(riley);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->moderation().conferenceActiveParticipantsCount() == 2; }));
    EXPECT_TRUE(names(conference->droppedParticipantsDS()).contains(QStringLiteral("Riley")));

    // Both statuses are set back to back with no wait between. Two notifications must still come,
    // 1 and then 0, rather than one carrying the final value.
    bridge->setRecordingStatus(1);
    bridge->setRecordingStatus(0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return recordingStatuses.size() == 2; }));
    EXPECT_EQ(recordingStatuses, QList<int>({1, 0}));
}

TEST_F(ConferenceModerationTest, PinningSendsOnlyAMoveAndShowsTheServersRefusal) {
    auto& alerts = VQX3AlertHandler::sharedInstance();
    struct Case {
        QPointF from;
        QPointF to;
        const char* outcome; // "" nothing sent, else the log line's start
    };
    // The first move ends where it began, so it is dropped without a request. The second changes y
    // from 0.2 to 0.8 and succeeds. The third asks for x = 1.5, is refused, and opens the one
    // alert counted after the loop.
    const QList<Case> cases{
        {{0.2, 0.2}, {0.2, 0.2}, ""},
        {{0.2, 0.2}, {0.2, 0.8}, "Video pin success"},
        {{0.2, 0.2}, {1.5, 0.8}, "Video pinning error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // A fresh capture for each case keeps a line logged by an earlier move from satisfying a
        // later check.
        TestSupport::LogCapture log;
        session->moderation().pinVideoWithSourcePoint(c.from, c.to);
        if (QString::fromLatin1(c.outcome).isEmpty()) {
            settle();
            EXPECT_FALSE(log.contains(QStringLiteral("Video pin success")) ||
                         log.contains(QStringLiteral("pinning error")));
            continue;
        }
        EXPECT_TRUE(TestSupport::runUntil([&] { return log.contains(QString::fromLatin1(c.outcome)); }));
    }
    ASSERT_EQ(alerts.openAlerts().size(), 1);
    EXPECT_EQ(alerts.openAlerts().first()->message(), QStringLiteral("The participant's video could not be pinned."));
    // The alert handler is shared by the whole process, so an alert left open here would be
    // counted by the next test that expects exactly one.
    alerts.closeAllAlerts();

    TestSupport::LogCapture log;
    session->moderation().pinVideoWithDestinationPoint({0.5, 0.5});
    settle();
    EXPECT_FALSE(log.contains(QStringLiteral("pin success")) || log.contains(QStringLiteral("pin video error")))
        << "nobody selected";
    // The same call that did nothing a moment ago now pins, because this form takes its
    // participants from the selection instead of from a source point.
    session->participants().setSelectedConferenceParticipants(session->conference()->participants());
    session->moderation().pinVideoWithDestinationPoint({0.5, 0.5});
    EXPECT_TRUE(TestSupport::runUntil([&] { return log.contains(QStringLiteral("Participant video pin success")); }));
}

// Ending a conference whose room system is connected asks whether the room system
// leaves too; Cancel keeps the call, either disconnection ends it.
TEST_F(ConferenceModerationTest, EndingWithAConnectedRoomSystemAsksHowToDisconnectIt) {
    // One way of ending the call: the room system's state, the index of the alert button to press,
    // the arguments expected in the disconnect request, whether the call ends, and the answer
    // given to the caller. A button of -1 skips the alert, so the answer must come without a
    // press.
    struct Case {
        VQX3RoomSystemConnectionStatus status;
        int button;
        QStringList disconnects;
        bool ends;
        bool answer;
    };
    using S = VQX3RoomSystemConnectionStatus;
    const QList<Case> cases = {
        {S::Connected, 2, {}, false, false},
        {S::Connected, 1, {"true"}, true, true},
        {S::Connected, 0, {"false"}, true, true},
        {S::Connecting, -1, {}, true, true},
    };
    // The fixture's call was started before any of the room system answers below were installed,
    // so it is ended and each case dials a call of its own.
    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Ended; }));
    QStringList disconnects;
    const auto handle = std::make_shared<int>(0);
    for (const Case& c : cases) {
        disconnects.clear();
        VQX3CallSessionHosts::install(CallSessionAnswers::roomSystems([&](const std::shared_ptr<KXConferenceDrovik>&) {
            return VQX3CallSession::RoomSystemSharing{
                .manager = handle,
                .connectionStatus = [&c] { return c.status; },
                .requestDisconnectIncludingRoomSystem =
                    [&disconnects](bool including) { disconnects << (including ? "true" : "false"); }};
        }));
        auto call = manager->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
        ASSERT_TRUE(call);
        ASSERT_TRUE(waitUntilStarted(call));
        ASSERT_TRUE(
            TestSupport::runUntil([&] { return call->callState() == KXCallState::Established && call->conference(); }));
        // Left empty until the callback runs, so a callback that never came cannot be mistaken for
        // an answer of false.
        std::optional<bool> answer;
        this->manager->endCallWithID(call->callId(), VQX3MainWindowIdentifier, [&](bool ended) { answer = ended; });
        if (c.button >= 0) {
            const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts.first()->message(), "Disconnect");
            QStringList titles;
            for (const auto& model : alerts.first()->buttonModels()) {
                titles << model.title;
            }
            // The titles fix what the indices in the table mean: 0 leaves the endpoint connected
            // and sends "false", 1 includes it and sends "true", 2 cancels and sends nothing.
            EXPECT_EQ(titles, QStringList({"Disconnect Desktop", "Disconnect Desktop & Endpoint", "CANCEL"}));
            alerts.first()->pressButton(c.button);
        }
        EXPECT_EQ(answer, std::optional<bool>(c.answer)) << c.button;
        EXPECT_EQ(disconnects, c.disconnects) << c.button;
        // For Cancel the expected result is that this wait runs out, so the limit is given
        // explicitly. It bounds how long the call is watched for an unwanted ending.
        EXPECT_EQ(TestSupport::runUntil([&] { return call->callState() == KXCallState::Ended; }, 1500), c.ends)
            << c.button;
        // A cancelled case leaves its call up, and it has to be gone before the next case dials
        // the same room.
        if (!c.ends) {
            call->endCall();
            ASSERT_TRUE(TestSupport::runUntil([&] { return call->callState() == KXCallState::Ended; }));
        }
    }
    // The installed answers hold references to the list of cases and to disconnects, both locals
    // of this test, so they must not stay in use after it returns.
    CallSessionAnswers::reset<VQX3CallSessionHosts::RoomSystems>();
}
