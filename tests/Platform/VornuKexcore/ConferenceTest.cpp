#include "TelephonyFixture.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QThread>

namespace {

QStringList namesOf(const std::shared_ptr<KXDataSet>& dataSet) {
    QStringList names;
    for (const auto& participant : dataSet->array()) {
        names << participant->displayName();
    }
    return names;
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
