#include "TelephonyFixture.h"

#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoResolutionPreference.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QMap>
#include <QThread>

#include <algorithm>

namespace {

QStringList namesOf(const std::shared_ptr<KXDataSet>& dataSet) {
    QStringList names;
    for (const auto& participant : dataSet->array()) {
        names << participant->displayName();
    }
    return names;
}

// What the SDK's collaboration side hears of the far end, as "<call>:<kind>:<participant>".
class SharingRecorder : public SimulatedCollaborationServer::Listener {
public:
    void collaborationOpened(qint64 callId, int renderType) override {
        events << QStringLiteral("%1:open:%2").arg(callId).arg(renderType);
    }
    void collaborationClosed(qint64 callId) override { events << QStringLiteral("%1:close").arg(callId); }
    void sharingEvent(qint64 callId, const SimulatedSharingEvent& event) override {
        events << QStringLiteral("%1:%2:%3").arg(callId).arg(int(event.kind)).arg(event.participant);
        if (!event.picture.isNull()) {
            pictures << event.picture;
        }
    }
    QStringList events;
    QList<QImage> pictures;
};

SimulatedCollaborationServer& collaborationServer() {
    return SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
}

} // namespace

class ConferenceTest : public TelephonyTest {
protected:
    void SetUp() override {
        TelephonyTest::SetUp();
        bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
        avery = bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
        jordan = bridge->addParticipant(QStringLiteral("Jordan"), QStringLiteral("jordan@lorimel.test"));
        recorder = std::make_shared<TelephonyRecorder>();
        user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
        call = dial(user, QStringLiteral("7000"), recorder);
        call->conference()->setDelegate(recorder);
        call->conference()->activeParticipants()->addDelegate(recorder);
        call->start();
        settle();
    }

    std::shared_ptr<SimulatedConferenceBridge> bridge;
    QString avery;
    QString jordan;
    std::shared_ptr<TelephonyRecorder> recorder;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<KXCall> call;
};

TEST_F(ConferenceTest, AMeetMeCallShowsParticipantsJoiningAndLeavingInItsDataSets) {
    auto conference = call->conference();
    ASSERT_EQ(call->state(), KXCallState::Established);
    EXPECT_TRUE(call->isConference());
    EXPECT_EQ(conference->subject(), QStringLiteral("Weekly Planning"));
    EXPECT_EQ(namesOf(conference->activeParticipants()), QStringList({"Avery", "Jordan", "Alice Archer"}));
    ASSERT_TRUE(conference->localParticipant());
    EXPECT_EQ(conference->localParticipant()->displayName(), QStringLiteral("Alice Archer"));
    const QStringList joined = recorder->take();
    // Each addition is told by the data set first, then by the conference delegate.
    EXPECT_TRUE(joined.contains("conference"));
    EXPECT_TRUE(joined.contains("conferenceStart"));
    EXPECT_EQ(joined.filter("ds:"), QStringList({"ds:0:0:1", "ds:0:1:2", "ds:0:2:3"}));
    EXPECT_TRUE(joined.indexOf("establish") > joined.indexOf("conference"));

    const QString riley = bridge->addParticipant(QStringLiteral("Riley"), QStringLiteral("riley@lorimel.test"));
    bridge->removeParticipant(jordan);
    settle();
    // The deletion's index is Jordan's place before the change; the conference
    // delegate hears both changes after the data set.
    EXPECT_EQ(recorder->take(), QStringList({"ds:0:3:4", "ds:1:1:3", "participants:0:Riley", "participants:2:Jordan"}));
    EXPECT_EQ(namesOf(conference->activeParticipants()), QStringList({"Avery", "Alice Archer", "Riley"}));
    EXPECT_EQ(namesOf(conference->droppedParticipantsDS()), QStringList({"Jordan"}));

    bridge->updateParticipant(riley, [](SimulatedConferenceParticipant& p) { p.handRaised = true; });
    settle();
    EXPECT_EQ(recorder->take().first(), QStringLiteral("ds:2:2:3"));
    EXPECT_TRUE(conference->participants().at(2)->isHandRaised());
}

TEST_F(ConferenceTest, TalkersLobbyAndRecordingFollowTheBridge) {
    auto conference = call->conference();
    recorder->take();
    bridge->setTalking(avery, true);
    bridge->setTalking(jordan, true);
    settle();
    EXPECT_EQ(namesOf(conference->activeTalkerParticipants()), QStringList({"Jordan", "Avery"}));
    EXPECT_EQ(namesOf(conference->recentTalkerParticipants()), QStringList({"Jordan", "Avery"}));
    bridge->setTalking(jordan, false);
    settle();
    EXPECT_EQ(namesOf(conference->activeTalkerParticipants()), QStringList({"Avery"}));
    EXPECT_EQ(namesOf(conference->recentTalkerParticipants()), QStringList({"Jordan", "Avery"}));

    // Alice joined a meeting without a moderator passcode: she moderates.
    ASSERT_TRUE(conference->isLocalUserModerator());
    const QString guest =
        bridge->addPendingParticipant(QStringLiteral("Guest"), QStringLiteral("guest@elsewhere.test"));
    settle();
    ASSERT_EQ(conference->pendingParticipants().size(), 1);
    std::optional<Error> admitted = Error();
    conference->pendingParticipants().first()->acceptWithCompletionHandler(
        [&](const std::optional<Error>& error) { admitted = error; });
    settle();
    EXPECT_FALSE(admitted);
    EXPECT_TRUE(conference->pendingParticipants().isEmpty());
    EXPECT_TRUE(namesOf(conference->activeParticipants()).contains("Guest"));
    Q_UNUSED(guest);

    EXPECT_FALSE(KXCapability::isAllowed(conference->stopRecordingCapability()));
    conference->startRecordingWithCompletionHandler(nullptr);
    settle();
    EXPECT_TRUE(conference->isRecordingActive());
    EXPECT_TRUE(KXCapability::isAllowed(conference->pauseRecordingCapability()));
    EXPECT_TRUE(recorder->take().contains("recording:1"));
}

TEST_F(ConferenceTest, AnOrdinaryParticipantMayNotModerate) {
    bridge->setModeratorPasscode(QStringLiteral("4321"));
    auto other = std::make_shared<TelephonyRecorder>();
    auto bob = signIn(Bob, QStringLiteral("bob-secret"), other);
    auto bobCall = dial(bob, QStringLiteral("7000"), other);
    bobCall->start();
    settle();
    auto conference = bobCall->conference();
    EXPECT_FALSE(conference->isLocalUserModerator());
    EXPECT_EQ(conference->endConferenceCapability()->denialReason(), KXCapabilityDenialReason::InsufficientPermission);
    std::optional<Error> result;
    conference->requestToBecomeModerator(QStringLiteral("0000"), [&](const std::optional<Error>& e) { result = e; });
    settle();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->code(), KXErrorIncorrectPasscodeTryAgain);
    conference->requestToBecomeModerator(QStringLiteral("4321"), [&](const std::optional<Error>& e) { result = e; });
    settle();
    EXPECT_FALSE(result);
    EXPECT_TRUE(conference->isLocalUserModerator());
}

TEST_F(ConferenceTest, TheBridgeStartsTheMeetingsCollaborationAndSharesATestPictureOnRequest) {
    ASSERT_EQ(call->state(), KXCallState::Established);
    const qint64 id = call->callId();
    ASSERT_TRUE(collaborationServer().hasCollaboration(id)) << "the bridge starts the collaboration";
    EXPECT_EQ(collaborationServer().renderType(id), 0);
    EXPECT_EQ(collaborationServer().participants(id), QStringList({"Avery", "Jordan"}));
    EXPECT_FALSE(KXCapability::isAllowed(call->addCollaborationCapability()));

    auto far = std::make_shared<SharingRecorder>();
    collaborationServer().addListener(far);
    EXPECT_FALSE(bridge->shareTestPicture(QStringLiteral("nobody")));
    ASSERT_TRUE(bridge->shareTestPicture(jordan));
    settle();
    const QString started =
        QStringLiteral("%1:%2:Jordan").arg(id).arg(int(SimulatedSharingEvent::Kind::PeerStartedSharing));
    ASSERT_TRUE(far->events.contains(started)) << far->events.join(", ").toStdString();
    ASSERT_EQ(far->pictures.size(), 1);
    EXPECT_EQ(far->pictures.first().size(), QSize(1280, 720));
    EXPECT_NE(far->pictures.first().pixel(10, 10), far->pictures.first().pixel(1270, 10)) << "colour bars";
    EXPECT_TRUE(call->conference()->participants().at(1)->isApplicationSharingActive());

    // Another participant takes over; the one who leaves ends it.
    far->events.clear();
    ASSERT_TRUE(bridge->shareTestPicture(avery));
    bridge->removeParticipant(avery);
    settle();
    const QString ended = QStringLiteral("%1:%2:").arg(id).arg(int(SimulatedSharingEvent::Kind::PeerEndedSharing));
    EXPECT_EQ(far->events.filter(ended).size(), 2) << far->events.join(", ").toStdString();
    EXPECT_TRUE(bridge->sharingParticipantId().isEmpty());

    call->end();
    settle();
    EXPECT_FALSE(collaborationServer().hasCollaboration(id));
}

// Tells each channel's receive status as "<channel>:<receives>", and each change of the
// participant a channel shows.
class VideoChannelRecorder : public KXConferenceDelegate {
public:
    void conferenceVideoChannelReceiveStatusDidChange(const Conference&, const std::shared_ptr<KXVideoChannel>& channel,
                                                      bool receives) override {
        statuses.insert(channel->channelId(), receives);
    }
    void conferenceDidActiveVideoParticipantChange(const Conference&, const Participant& participant) override {
        moved << participant->displayName();
    }
    QMap<qint32, bool> statuses;
    QStringList moved;
};

TEST_F(ConferenceTest, TheBridgeSendsEachOtherParticipantOnAReceivedChannelOfItsOwn) {
    auto channels = std::make_shared<VideoChannelRecorder>();
    call->conference()->setDelegate(channels);
    QList<std::shared_ptr<KXVideoResolutionPreference>> four;
    for (int i = 0; i < 4; ++i) {
        four << std::make_shared<KXVideoResolutionPreference>(i == 0 ? 2 : 1);
    }
    call->setReceiveVideoResolutionPreferences(four, nullptr);
    call->setVideoMode(KXVideoMode::ReceiveOnly, nullptr);
    advance(1.0);
    ASSERT_EQ(call->videoChannels().size(), 4);
    auto receivers = [&] {
        QStringList names;
        for (const auto& participant : call->conference()->activeVideoSourceParticipants()) {
            if (channels->statuses.value(participant->videoChannelId())) {
                names << participant->displayName();
            }
        }
        return names;
    };
    EXPECT_EQ(receivers(), QStringList({"Avery", "Jordan"}));
    EXPECT_EQ(channels->statuses.size(), 4) << "every received channel is told";
    EXPECT_EQ(std::count(channels->statuses.begin(), channels->statuses.end(), true), 2);

    // Someone who joins gets the next free channel; one who leaves frees it, and those
    // after move up.
    const QString riley = bridge->addParticipant(QStringLiteral("Riley"), QStringLiteral("riley@lorimel.test"));
    settle();
    EXPECT_EQ(receivers(), QStringList({"Avery", "Jordan", "Riley"}));
    bridge->removeParticipant(avery);
    settle();
    EXPECT_EQ(receivers(), QStringList({"Jordan", "Riley"}));
    EXPECT_EQ(std::count(channels->statuses.begin(), channels->statuses.end(), true), 2);
    EXPECT_TRUE(channels->moved.contains(QStringLiteral("Jordan")));
    bridge->updateParticipant(riley, [](SimulatedConferenceParticipant& p) { p.sendsVideo = false; });
    settle();
    EXPECT_EQ(receivers(), QStringList({"Jordan"}));
}

TEST_F(ConferenceTest, ABridgeWithoutCollaborationStartsNoneAndASharerIsSeenOnArrival) {
    bridge->shareTestPicture(avery);
    auto far = std::make_shared<SharingRecorder>();
    collaborationServer().addListener(far);
    auto other = std::make_shared<TelephonyRecorder>();
    auto bob = signIn(Bob, QStringLiteral("bob-secret"), other);
    auto bobCall = dial(bob, QStringLiteral("7000"), other);
    bobCall->start();
    settle();
    ASSERT_TRUE(collaborationServer().hasCollaboration(bobCall->callId()));
    EXPECT_TRUE(far->events.contains(
        QStringLiteral("%1:%2:Avery").arg(bobCall->callId()).arg(int(SimulatedSharingEvent::Kind::PeerStartedSharing))))
        << far->events.join(", ").toStdString();

    bobCall->end();
    settle();
    bridge->setOffersCollaboration(false);
    auto again = dial(bob, QStringLiteral("7000"), other);
    again->start();
    settle();
    ASSERT_EQ(again->state(), KXCallState::Established);
    EXPECT_FALSE(collaborationServer().hasCollaboration(again->callId()));
    EXPECT_TRUE(KXCapability::isAllowed(again->addCollaborationCapability()));
}

using AdHocConferenceTest = TelephonyTest;

TEST_F(AdHocConferenceTest, MergingAHeldCallFromAWorkerThreadMakesAnAdHocConference) {
    SimulatedRemotePartyScript party;
    party.displayName = QStringLiteral("Second Line");
    party.answerDelay = 0.5;
    server->addRemoteParty(QStringLiteral("6000"), party);
    auto recorder = std::make_shared<TelephonyRecorder>();
    auto user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    auto first = dial(user, QStringLiteral("5000"), recorder);
    first->start();
    advance(0.5);
    advance(2.0);
    auto second = dial(user, QStringLiteral("6000"), recorder);
    second->start();
    advance(0.5);
    ASSERT_EQ(second->state(), KXCallState::Established);
    first->holdWithCompletionHandler(nullptr);
    settle();

    auto conference = second->conference();
    ASSERT_TRUE(KXCapability::isAllowed(conference->getAddParticipantFromCallCapability(first)));
    std::optional<Error> merged = Error();
    QThread* worker = QThread::create(
        [&] { conference->addParticipantFromCall(first, [&](const std::optional<Error>& e) { merged = e; }); });
    worker->start();
    worker->wait();
    delete worker;
    settle();
    EXPECT_FALSE(merged);
    EXPECT_TRUE(second->isConference());
    EXPECT_TRUE(conference->isAdHoc());
    EXPECT_EQ(first->state(), KXCallState::Ended);
    EXPECT_EQ(namesOf(conference->activeParticipants()), QStringList({"Alice Archer", "Second Line", "Test Line"}));
    EXPECT_TRUE(collaborationServer().hasCollaboration(second->callId())) << "the merged call's bridge starts one";

    // Dialling a further party in.
    std::optional<Error> added = Error();
    conference->addParticipant(QStringLiteral("5000"), [&](const std::optional<Error>& e) { added = e; });
    advance(2.5);
    EXPECT_FALSE(added);
    EXPECT_EQ(conference->participants().size(), 4);
    conference->addParticipant(QStringLiteral("5001"), [&](const std::optional<Error>& e) { added = e; });
    advance(0.2);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->code(), KXErrorBusy);
}

// Dialling into a meeting that asks something first.
class ConferenceEntryTest : public TelephonyTest {
protected:
    void SetUp() override {
        TelephonyTest::SetUp();
        bridge = server->addConference(QStringLiteral("7100"), QStringLiteral("Board"));
        bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
        bridge->setPasscode(QStringLiteral("1111"));
        bridge->setModeratorPasscode(QStringLiteral("9999"));
        recorder = std::make_shared<TelephonyRecorder>();
        user = signIn(Alice, QStringLiteral("alice-secret"), recorder);
    }

    std::shared_ptr<KXCall> dialIn() {
        auto call = dial(user, QStringLiteral("7100"), recorder);
        call->conference()->setDelegate(recorder);
        call->start();
        settle();
        return call;
    }

    std::optional<Error> sendPasscode(const std::shared_ptr<KXCall>& call, const QString& passcode) {
        std::optional<Error> result = Error();
        call->conference()->sendPasscode(passcode, [&](const std::optional<Error>& e) { result = e; });
        settle();
        return result;
    }

    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<TelephonyRecorder> recorder;
    std::shared_ptr<KXUser> user;
};

TEST_F(ConferenceEntryTest, ThePasscodeLetsAParticipantInAndThirdWrongOneEndsTheCall) {
    auto call = dialIn();
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_FALSE(call->isConference());
    EXPECT_EQ(recorder->take(), QStringList({"created", "start", "establish", "passcode?"}));
    EXPECT_EQ(sendPasscode(call, QStringLiteral("0000"))->code(), KXErrorIncorrectPasscodeTryAgain);
    EXPECT_FALSE(sendPasscode(call, QStringLiteral("1111")));
    EXPECT_TRUE(call->isConference());
    EXPECT_FALSE(call->conference()->isLocalUserModerator());
    EXPECT_EQ(bridge->participants().size(), 2);
    call->end();
    settle();

    auto second = dialIn();
    EXPECT_EQ(sendPasscode(second, QStringLiteral("1"))->code(), KXErrorIncorrectPasscodeTryAgain);
    EXPECT_EQ(sendPasscode(second, QStringLiteral("2"))->code(), KXErrorIncorrectPasscodeTryAgain);
    EXPECT_EQ(sendPasscode(second, QStringLiteral("3"))->code(), KXErrorIncorrectPasscodeDisconnecting);
    EXPECT_EQ(second->state(), KXCallState::Ended);
    EXPECT_EQ(bridge->participants().size(), 1);
}

TEST_F(ConferenceEntryTest, AHostEntersWithTheModeratorPasscodeAndStartsAWaitingMeeting) {
    bridge->setAsksForModeratorPasscode(true);
    bridge->setWaitingToStart(true);
    auto bobEvents = std::make_shared<TelephonyRecorder>();
    auto bob = signIn(Bob, QStringLiteral("bob-secret"), bobEvents);
    auto bobCall = dial(bob, QStringLiteral("7100"), bobEvents);
    bobCall->conference()->setDelegate(bobEvents);
    bobCall->start();
    settle();
    EXPECT_FALSE(sendPasscode(bobCall, QStringLiteral("1111"))) << "an ordinary participant answers with the passcode";
    EXPECT_TRUE(bobCall->conference()->isWaitingToStart());
    EXPECT_FALSE(bobCall->isConference());
    EXPECT_EQ(bobEvents->take(),
              QStringList({"created", "start", "establish", "moderatorPasscode?", "waitingToStart"}));

    auto call = dialIn();
    EXPECT_FALSE(sendPasscode(call, QStringLiteral("9999")));
    EXPECT_TRUE(call->conference()->isLocalUserModerator());
    settle();
    EXPECT_FALSE(bridge->isWaitingToStart());
    EXPECT_TRUE(bobCall->isConference()) << "the host's arrival lets the waiting participant in";
    EXPECT_FALSE(bobCall->conference()->isWaitingToStart());
    EXPECT_EQ(bridge->participants().size(), 3);
}

TEST_F(ConferenceEntryTest, ALockedMeetingKeepsTheCallInTheLobbyUntilAModeratorDecides) {
    bridge->setPasscode(QString());
    bridge->setLocked(true);
    auto call = dialIn();
    EXPECT_EQ(recorder->take(), QStringList({"created", "start", "establish", "permission?"}));
    std::optional<Error> asked;
    call->conference()->sendRequestToEnterLockedConferenceWithCompletionHandler(
        [&](const std::optional<Error>& e) { asked = e; });
    settle();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->code(), KXErrorPendingApproval);
    ASSERT_EQ(bridge->pendingParticipants().size(), 1);
    EXPECT_TRUE(
        server->admitToConference(QStringLiteral("7100"), bridge->pendingParticipants().first().participantId, true));
    settle();
    EXPECT_TRUE(call->isConference());
    EXPECT_EQ(bridge->participants().size(), 2);
    call->end();
    settle();
    EXPECT_EQ(bridge->participants().size(), 1);

    // Sent away from the lobby: the call ends.
    auto refused = dialIn();
    refused->conference()->sendRequestToEnterLockedConferenceWithCompletionHandler(nullptr);
    settle();
    server->admitToConference(QStringLiteral("7100"), bridge->pendingParticipants().value(0).participantId, false);
    settle();
    EXPECT_EQ(refused->state(), KXCallState::Ended);
    EXPECT_TRUE(bridge->pendingParticipants().isEmpty());
}

TEST_F(ConferenceEntryTest, AModeratorUnmutesAllAndSwitchesToneAndContinuationWhileStreamingIsReported) {
    bridge->setPasscode(QString());
    auto call = dialIn();
    auto conference = call->conference();
    conference->requestToBecomeModerator(QStringLiteral("9999"), nullptr);
    settle();
    ASSERT_TRUE(conference->isLocalUserModerator());
    bridge->muteAll();
    settle();
    recorder->take();
    std::optional<Error> result = Error();
    conference->unmuteAllParticipantsWithCompletionHandler([&](const std::optional<Error>& e) { result = e; });
    settle();
    EXPECT_FALSE(result);
    for (const auto& participant : bridge->participants()) {
        EXPECT_FALSE(participant.audioMutedByServer);
    }
    conference->setEntryExitToneActive(true, nullptr);
    conference->setContinuationActive(true, nullptr);
    bridge->setStreamingStatus(2);
    settle();
    EXPECT_TRUE(conference->isEntryExitToneActive());
    EXPECT_TRUE(conference->isContinuationActive());
    EXPECT_EQ(conference->streamingStatus(), KXConferenceStreamingStatus::Streamed);
    const QStringList events = recorder->take();
    for (const QString& expected :
         {QStringLiteral("tone:1"), QStringLiteral("continuation:1"), QStringLiteral("streaming:2")}) {
        EXPECT_TRUE(events.contains(expected)) << expected.toStdString();
    }
}
