/*
 * Dials into a simulated conference bridge, changes the bridge or calls the manager's conference
 * callbacks directly, and checks what reaches the user: windows, alerts, system notifications and
 * in-app postings. The fixture swaps the window answers and the notification centre for recording
 * ones and restores both at teardown. Tests about life inside the meeting wait for inMeeting()
 * before they touch the conference, while the passcode and locked-meeting tests first have to get
 * past the entry check.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Desktop/UserNotificationCenter.h"

#include <QDBusConnection>
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "fixtures/CallEngine/CallWindowAnswers.h"
#include "Sources/Calls/VQX3VideoChannelInfo.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include "support/TestSupport.h"

// Getting into a conference (passcode, locked meeting, moderator rights) and what the
// conference tells a call on the way: streaming, raised hands, video channels.
class ConferenceEntryTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // A centre of the test's own, on no bus: it only records what is delivered.
        UserNotificationCenter::setDefaultUserNotificationCenter(
            std::make_shared<UserNotificationCenter>(QDBusConnection(QString())));
        // The lambdas below write to members of this test through this, so they must be removed
        // again before the test object is destroyed.
        auto& windows = CallWindowAnswers::shared();
        windows.isPasscodePopoverVisible = [this] { return passcodePopoverVisible; };
        windows.showPasscodeWindowForCallSession = [this](const std::shared_ptr<VQX3CallSession>& s) {
            passcodeWindows << s->callId();
        };
        windows.showBecomeModeratorWindowForCallId = [this](qint64 callId) { moderatorWindows << callId; };
        bridge = server->addConference(QStringLiteral("7200"), QStringLiteral("All Hands"));
        avery = bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
        token = NotificationCenter::defaultCenter().addObserver(QString(), [this](const Notification& n) {
            // Only admission and streaming postings are kept, so tests can compare whole lists
            // without unrelated traffic. Name and flag are appended together and the two lists
            // stay in step.
            if (n.name.contains(QStringLiteral("Admission")) || n.name.contains(QStringLiteral("Streaming"))) {
                posted << n.name;
                streamingFlags << n.userInfo.value(VQX3StreamingEnabledNotificationKey);
            }
        });
    }
    void TearDown() override {
        // The session may be empty here, either because the test never dialled in or because it
        // dropped a call that had already ended.
        if (session) {
            session->endCall();
        }
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        CallWindowAnswers::shared() = {};
        CallEngineTest::TearDown();
        // Done after the base teardown, so notifications caused by calls ending there still go to
        // the test's own centre.
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }
    // Returns nothing because ASSERT requires a void function; the call is handed over in the
    // session member, replacing the one from an earlier dial-in.
    void dialIn(VQX3VideoType videoType = VQX3VideoType::NoVideo) {
        session = videoType != VQX3VideoType::NoVideo
                      ? manager->startVideoCallWithNumber(QStringLiteral("7200"), std::nullopt, nullptr, videoType)
                      : manager->startCallWithNumber(QStringLiteral("7200"), std::nullopt, nullptr);
        ASSERT_TRUE(session);
        // Waits only for the call to start. Waiting for an established meeting would not work for
        // tests in which a passcode or a lock stands in the way.
        ASSERT_TRUE(waitUntilStarted(session));
    }
    // An established call is not enough: the conference object and the local participant must be
    // there too, since tests use both right after this.
    bool inMeeting() {
        return TestSupport::runUntil([&] {
            return session->callState() == KXCallState::Established && session->conference() &&
                   session->conference()->localParticipant();
        });
    }
    std::shared_ptr<VQX3Alert> openAlert(const QString& message) { return openAlertWithMessage(message); }

    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<VQX3CallSession> session;
    QString avery;
    bool passcodePopoverVisible = false;
    QList<qint64> passcodeWindows;
    QList<qint64> moderatorWindows;
    QStringList posted;
    QVariantList streamingFlags;
    ObserverToken token;
};

TEST_F(ConferenceEntryTest, APasscodeIsAskedForOnceAndARightOneLetsTheCallIn) {
    bridge->setPasscode(QStringLiteral("2468"));
    dialIn();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !passcodeWindows.isEmpty(); }));
    // Comparing the whole list checks both that the window is for this call and that it opened
    // just once.
    EXPECT_EQ(passcodeWindows, QList<qint64>({session->callId()}));
    EXPECT_EQ(posted, QStringList({VQX3ConferenceDidRequireAdmissionNotification}));

    // The popover is up already: the prompt is not opened a second time.
    passcodePopoverVisible = true;
    // The demand is repeated by calling the manager directly, as the bridge has already made its
    // own.
    manager->conferenceDidRequirePasscode(session->conference(), false);
    EXPECT_EQ(passcodeWindows.size(), 1);
    posted.clear();

    // The outer optional tells whether an answer has come, the inner one whether that answer is an
    // error. A right passcode therefore gives an outer value with an empty inner one.
    std::optional<std::optional<Error>> answer;
    session->moderation().sendPasscode(QStringLiteral("1111"),
                                       [&](const std::optional<Error>& error) { answer = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
    ASSERT_TRUE(answer->has_value()) << "a wrong passcode";
    EXPECT_TRUE(posted.isEmpty()) << "a wrong passcode is neither accepted nor pending";

    // Without this reset the next wait would end at once on the answer to the wrong passcode.
    answer.reset();
    session->moderation().sendPasscode(QStringLiteral("2468"),
                                       [&](const std::optional<Error>& error) { answer = error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return answer.has_value(); }));
    EXPECT_FALSE(answer->has_value());
    EXPECT_EQ(posted, QStringList({VQX3ConferenceDidAcceptAdmissionNotification}));
    EXPECT_TRUE(inMeeting());
}

TEST_F(ConferenceEntryTest, ALockedMeetingOffersToRequestJoiningAndCancelEndsTheCall) {
    bridge->setLocked(true);
    bridge->setModeratorPasscode(QStringLiteral("9999")); // so the user enters as an ordinary participant
    // The request comes first because cancelling is the end of the test: that branch drops the
    // session and leaves the loop.
    for (const bool request : {true, false}) {
        SCOPED_TRACE(request ? "request to join" : "cancel");
        posted.clear();
        dialIn();
        auto alert = openAlert(QStringLiteral("The meeting is locked."));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QString());
        EXPECT_EQ(posted, QStringList({VQX3ConferenceDidRequireAdmissionNotification}));
        if (!request) {
            alert->pressButton(1);
            // Cancel has to end the call completely, so the test waits until the manager no longer
            // knows its id.
            EXPECT_TRUE(TestSupport::runUntil([&] { return !manager->callSessionWithID(session->callId()); }));
            // Dropped so that teardown does not end the same call again.
            session.reset();
            break;
        }
        alert->pressButton(0);
        // The request waits in the lobby (20): only the request is posted, the call waits.
        ASSERT_TRUE(TestSupport::runUntil([&] { return bridge->pendingParticipants().size() == 1; }));
        // Lets a wrongly posted acceptance or a refusal alert arrive before the exact list and the
        // open alerts are checked.
        settle();
        EXPECT_EQ(posted, QStringList({VQX3ConferenceDidRequireAdmissionNotification,
                                       VQX3ConferenceDidRequestAdmissionNotification}));
        for (const auto& open : VQX3AlertHandler::sharedInstance().openAlerts()) {
            EXPECT_NE(open->message(), QStringLiteral("Sorry, your request to join was not granted."));
        }
        ASSERT_TRUE(
            server->admitToConference(QStringLiteral("7200"), bridge->pendingParticipants().at(0).participantId, true));
        EXPECT_TRUE(inMeeting());
        session->endCall();
        // The next pass dials the same number and overwrites the session, so this call must be
        // gone from the manager first.
        ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->callSessionWithID(session->callId()); }));
    }
}

TEST_F(ConferenceEntryTest, StreamingIsPostedOnlyWhenItStartsOrStops) {
    dialIn();
    ASSERT_TRUE(inMeeting());
    posted.clear();
    streamingFlags.clear();
    struct Step {
        int status;
        QVariantList flags; // what is posted for it
    };
    // Only moving into or out of status 2 is posted. Going to 1 posts nothing, 1 to 2 posts true,
    // 2 to 1 posts false, 1 to 0 nothing, 0 to 2 true, and 2 to 0 false.
    const QList<Step> steps{{1, {}}, {2, {true}}, {1, {false}}, {0, {}}, {2, {true}}, {0, {false}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.status);
        bridge->setStreamingStatus(step.status);
        // The manager must have taken over the new status first; otherwise an empty list could
        // just mean that the change had not arrived yet.
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return int(manager->streamingStatusForCallId(session->callId())) == step.status; }));
        EXPECT_EQ(streamingFlags, step.flags);
        posted.clear();
        streamingFlags.clear();
    }
}

TEST_F(ConferenceEntryTest, AFailedModeratorRequestOffersRetryWhichOpensThePinDialog) {
    bridge->setModeratorPasscode(QStringLiteral("9999"));
    dialIn();
    ASSERT_TRUE(inMeeting());
    // Depends on the moderator passcode set before dialling in. Without one the user enters this
    // meeting as moderator, as the raised-hand test asserts.
    ASSERT_FALSE(session->localUserModerator());
    ASSERT_TRUE(session->moderation().requestToBecomeModeratorCapabilityAllowed());

    // Cancel (1) goes first, so the window count must still be 0 after it; Retry (0) then brings
    // it to 1. The other order would leave a window from Retry in the count for Cancel.
    for (const int button : {1, 0}) {
        session->moderation().requestToBecomeModeratorWithPasscode(QStringLiteral("0000"));
        auto alert = openAlert(QStringLiteral("Moderator request failed."));
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), QString());
        alert->pressButton(button);
        settle();
        EXPECT_EQ(moderatorWindows.size(), button == 0 ? 1 : 0) << "Retry asks for the PIN again; Cancel nothing";
    }
    EXPECT_EQ(moderatorWindows, QList<qint64>({session->callId()}));

    session->moderation().requestToBecomeModeratorWithPasscode(QStringLiteral("9999"));
    EXPECT_TRUE(TestSupport::runUntil([&] { return session->localUserModerator(); }));
    // Once the user is moderator there is nothing left to request.
    EXPECT_FALSE(session->moderation().requestToBecomeModeratorCapabilityAllowed());
}

TEST_F(ConferenceEntryTest, LoweringAHandWithdrawsItsNotificationAlsoWhenTheRequestFails) {
    dialIn();
    ASSERT_TRUE(inMeeting());
    ASSERT_TRUE(session->localUserModerator());
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    // Looks the participant up afresh at each use, so checks read the conference's current entry;
    // null if Avery is not in it.
    auto averyParticipant = [&] {
        for (const auto& p : session->conference()->participants()) {
            if (p->participantId() == avery) {
                return p;
            }
        }
        return std::shared_ptr<KXActiveParticipant>();
    };
    // True once exactly one notification is delivered, so the previous one must have been
    // withdrawn before a hand is raised again.
    auto raise = [&] {
        bridge->updateParticipant(avery, [](SimulatedConferenceParticipant& p) { p.handRaised = true; });
        return TestSupport::runUntil([&] { return center->deliveredNotifications().size() == 1; });
    };

    session->moderation().lowerParticipantHand(averyParticipant());
    settle();
    EXPECT_TRUE(center->deliveredNotifications().isEmpty()) << "no hand raised: nothing sent";

    ASSERT_TRUE(raise());
    EXPECT_EQ(center->deliveredNotifications().at(0)->informativeText, QStringLiteral("Avery's hand is raised."));
    session->moderation().lowerParticipantHand(averyParticipant());
    // Two separate effects are awaited: the notification goes away and the participant's own state
    // changes.
    ASSERT_TRUE(TestSupport::runUntil([&] { return center->deliveredNotifications().isEmpty(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !averyParticipant()->isHandRaised(); }));

    ASSERT_TRUE(raise());
    // Armed after the hand is up, so it is the lowering that is refused. The user gets an alert
    // and the notification is still withdrawn, although the hand stays raised.
    bridge->setModerationFailure(KXErrorInvalidState);
    session->moderation().lowerParticipantHand(averyParticipant());
    EXPECT_TRUE(openAlert(QStringLiteral("The participant\u2019s hand could not be lowered.")));
    EXPECT_TRUE(center->deliveredNotifications().isEmpty());
    EXPECT_TRUE(averyParticipant()->isHandRaised());
    bridge->clearModerationFailure();
}

TEST_F(ConferenceEntryTest, AParticipantWhoStopsSendingVideoStopsItsChannelReceiving) {
    dialIn(VQX3VideoType::VideoEnabled);
    ASSERT_TRUE(inMeeting());
    std::shared_ptr<KXActiveParticipant> shown;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        for (const auto& p : session->conference()->participants()) {
            // A channel id below 0 means that Avery has no video channel yet, so being in the
            // participant list is not enough.
            if (p->participantId() == avery && p->videoChannelId() >= 0) {
                shown = p;
            }
        }
        return shown != nullptr;
    }));
    // The id is kept because the channel is looked up by it after Avery has stopped sending and
    // again after she resumes.
    const qint32 channelId = shown->videoChannelId();
    int updates = 0;
    auto updatesToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidUpdateVideoChannelsNotification, [&](const Notification& n) {
            // The posting carries the call id as its object; updates of other calls are not
            // counted.
            if (n.object.toLongLong() == session->callId()) {
                ++updates;
            }
        });

    bridge->updateParticipant(avery, [](SimulatedConferenceParticipant& p) { p.sendsVideo = false; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return updates > 0; }));
    // The channel's entry stays available under its id after the video stops; only its receiving
    // state changes, and it turns back on with the video.
    EXPECT_FALSE(session->videoChannels().remoteVideoChannelInfoForID(channelId)->receivesVideo());
    bridge->updateParticipant(avery, [](SimulatedConferenceParticipant& p) { p.sendsVideo = true; });
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return session->videoChannels().remoteVideoChannelInfoForID(channelId)->receivesVideo(); }));
}

TEST_F(ConferenceEntryTest, ASettingChangeReplacesItsNotificationAndTheFirstReportShowsNothing) {
    dialIn();
    ASSERT_TRUE(inMeeting());
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    // Reads the texts in delivery order, so one comparison covers which notifications are present,
    // how many, and their sequence.
    auto texts = [&] {
        QStringList list;
        for (const auto& n : center->deliveredNotifications()) {
            list << n->informativeText;
        }
        return list;
    };
    auto conference = session->conference();

    manager->conferenceDidChangeLockStatus(conference, false);
    EXPECT_TRUE(texts().isEmpty()) << "the setting as the meeting had it";
    manager->conferenceDidChangeLockStatus(conference, true);
    manager->conferenceDidChangeLockStatus(conference, true);
    // Three reports were made and one text remains: the first showed nothing, and the third took
    // the place of the second.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Meeting is locked")})) << "the later one replaced the earlier";
    EXPECT_EQ(center->deliveredNotifications().at(0)->userInfo.value(VQX3UserNotificationTypeKey).toInt(), 7);

    int muteControlUpdates = 0;
    auto muteToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidChangeMuteStatusNotification, [&](const Notification&) { ++muteControlUpdates; });
    manager->conferenceDidChangeLectureModeStatus(conference, true);
    manager->conferenceDidChangeLectureModeStatus(conference, false);
    // Each lecture mode report refreshes the mute controls, here once for on and once for off,
    // whether or not it leaves a notification.
    EXPECT_EQ(muteControlUpdates, 2);
    manager->conferenceDidChangeRecordingStatus(conference, KXConferenceRecordingStatus(3));
    // The lowest bit of the flag must still be clear: a status outside the known ones may not mark
    // the recording setting as reported.
    EXPECT_EQ(session->moderation().initializedConferenceCapabilitiesFlag() & 1, 0)
        << "an unknown recording status is no report";
    manager->conferenceDidChangeRecordingStatus(conference, KXConferenceRecordingStatus::Recording);
    manager->conferenceDidChangeRecordingStatus(conference, KXConferenceRecordingStatus::Paused);
    // One entry per setting is left, each with its latest state: nothing remains of lecture mode
    // being on or of the recording that ran before the pause.
    EXPECT_EQ(texts(), QStringList({QStringLiteral("Meeting is locked"), QStringLiteral("Lecture Mode is off."),
                                    QStringLiteral("Recording is paused")}));
}

TEST_F(ConferenceEntryTest, ALobbyRequestIsASystemNotificationUntilTheParticipantLeavesTheLobby) {
    dialIn();
    ASSERT_TRUE(inMeeting());
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    const QString guest =
        bridge->addPendingParticipant(QStringLiteral("Guest"), QStringLiteral("guest@elsewhere.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return center->deliveredNotifications().size() == 1; }));
    // Copied out of the centre's list, so the fields can be checked independently of the entry,
    // which disappears when the guest is admitted.
    const UserNotification request = *center->deliveredNotifications().at(0);
    EXPECT_EQ(request.title, QStringLiteral("Guest"));
    EXPECT_EQ(request.informativeText, QStringLiteral("sent a request for permission."));
    EXPECT_EQ(request.actionButtonTitle, QStringLiteral("Refuse"));
    ASSERT_EQ(request.additionalActions.size(), 1);
    EXPECT_EQ(request.additionalActions.at(0).first, VQX3UserNotificationAdmitAction);
    EXPECT_EQ(request.additionalActions.at(0).second, QStringLiteral("Admit"));
    // The participant id travels in the notification, which lets the session find the waiting
    // guest again from the notification alone.
    EXPECT_EQ(request.userInfo.value(VQX3UserNotificationParticipantIdKey).toString(), guest);
    EXPECT_TRUE(session->pendingParticipantForUserNotification(request));

    ASSERT_TRUE(server->admitToConference(QStringLiteral("7200"), guest, true));
    // Nobody presses a button here: admitting the guest on the server is enough to withdraw the
    // request.
    EXPECT_TRUE(TestSupport::runUntil([&] { return center->deliveredNotifications().isEmpty(); }));
}

TEST_F(ConferenceEntryTest, FailureAlertsOfStartingACallAndOfRecording) {
    auto& alerts = VQX3AlertHandler::sharedInstance();
    struct Case {
        QVariant address;
        QString title;
        QString message;
    };
    // A string is quoted in the message as it stands, even an empty one, which leaves the trailing
    // space. An invalid variant and the number 42 are not strings, so both get the general "Not
    // Found" alert and 42 is not turned into text.
    const QList<Case> cases{
        {QStringLiteral("5555"), QString(), QStringLiteral("Unable to start a call with 5555")},
        {QString(""), QString(), QStringLiteral("Unable to start a call with ")},
        {QVariant(), QStringLiteral("Not Found"), QStringLiteral("The user could not be found.")},
        {QVariant(42), QStringLiteral("Not Found"), QStringLiteral("The user could not be found.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        manager->alertUnableToStartCall(c.address);
        ASSERT_TRUE(TestSupport::runUntil([&] { return alerts.openAlerts().size() == 1; }));
        EXPECT_EQ(alerts.openAlerts().first()->title(), c.title);
        EXPECT_EQ(alerts.openAlerts().first()->message(), c.message);
        // Closed in each pass, because the wait above counts open alerts and expects exactly one.
        alerts.closeAllAlerts();
        settle();
    }

    dialIn();
    ASSERT_TRUE(inMeeting());
    QString asked;
    // Records which call the recording failure asks a window for; the text stays null if the
    // question is never put.
    CallWindowAnswers::shared().conferenceWindowIdentifierForCallId = [&](qint64 callId) {
        asked = QString::number(callId);
        return QString(VQX3ConferenceWindowIdentifier);
    };
    manager->conferenceRecordingDidFail(session->conference());
    EXPECT_TRUE(openAlert(QStringLiteral("Recording failed.")));
    EXPECT_EQ(asked, QString::number(session->callId()));

    // Starts as an invalid variant, so a posting that never came cannot pass for the value true.
    QVariant namesObject;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ConferenceDidChangeDisplayParticipantNameOnVideoNotification,
        [&](const Notification& n) { namesObject = n.object; });
    manager->conferenceDidChangeDisplayParticipantNameOnVideo(session->conference(), true);
    EXPECT_EQ(namesObject, QVariant(true)) << "the new state, not the call id";
}
