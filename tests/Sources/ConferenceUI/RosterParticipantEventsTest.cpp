#include "RosterFixture.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipantAdmissionCancellationReason.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "support/TestSupport.h"

#include <QDBusConnection>
#include <QWidget>

namespace {

// The call as the manager sees it: records local mutes and withdrawals.
class RecordingCall : public VQX3ParticipantStateManagerDelegate {
public:
    qint64 callId() const override { return 77; }
    bool localUserModerator() const override { return moderator; }
    bool shouldMuteLocallyIfMutedByServer() const override { return true; }
    void setAudioMuted(bool muted) override { localMutes << muted; }
    QStringList pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const override { return asked; }
    void removeUserNotificationsWithType(quint64 type, const QString& participantId) override {
        withdrawn << QStringLiteral("%1:%2").arg(type).arg(participantId);
    }
    bool moderator = true;
    QList<bool> localMutes;
    QStringList asked;
    QStringList withdrawn;
};

} // namespace

class RosterParticipantEventsTest : public RosterTest {
protected:
    void SetUp() override {
        RosterTest::SetUp();
        UserNotificationCenter::setDefaultUserNotificationCenter(
            std::make_shared<UserNotificationCenter>(QDBusConnection(QString())));
        manager = std::make_shared<VQX3ParticipantStateManager>(call);
        byServer = NotificationCenter::defaultCenter().addObserver(VQX3LocalParticipantDidChangeAudioStatusByServer,
                                                                   [this](const Notification&) { ++byServerPosts; });
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        RosterTest::TearDown();
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }
    QStringList delivered() const {
        QStringList texts;
        for (const auto& n : UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications()) {
            if (n->userInfo.value(VQX3UserNotificationCallIdKey).toLongLong() == 77) {
                texts << QStringLiteral("%1 %2")
                             .arg(n->userInfo.value(VQX3UserNotificationTypeKey).toInt())
                             .arg(n->informativeText);
            }
        }
        return texts;
    }

    std::shared_ptr<RecordingCall> call = std::make_shared<RecordingCall>();
    std::shared_ptr<VQX3ParticipantStateManager> manager;
    int byServerPosts = 0;
    ObserverToken byServer;
};

TEST_F(RosterParticipantEventsTest, AServerMuteSequenceMutesLocallyEachTimeAndTellsOnceEachWay) {
    auto local = conference()->localParticipant();
    ASSERT_TRUE(local);
    // This manager alone hears of the local user: the call's own would see the same
    // participant object, whose flags they share.
    local->setDelegate(std::weak_ptr<KXActiveParticipantDelegate>());
    struct Step {
        bool mutedByServer;
        quint64 status;
        QList<bool> localMutes;
        int byServerPosts; // by this report
        QStringList delivered;
    };
    const QString muted = QStringLiteral("9 The moderator muted your microphone");
    const QString unmuted = QStringLiteral("10 The moderator unmuted your microphone");
    const QList<Step> steps = {
        {true, 4, {true}, 1, {muted}},
        {true, 4, {true, true}, 0, {muted}},           // muted again locally, told once
        {false, 3, {true, true}, 1, {muted, unmuted}}, // the server lifts it
        {false, 2, {true, true}, 0, {muted, unmuted}}, // receive only: nothing
        {true, 4, {true, true, true}, 1, {muted, unmuted, muted}},
    };
    for (int i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& step = steps.at(i);
        change(local->participantId(),
               [&](SimulatedConferenceParticipant& p) { p.audioMutedByServer = step.mutedByServer; });
        const int postsBefore = byServerPosts;
        manager->activeParticipantDidChangeAudioStatus(local, step.status);
        EXPECT_EQ(call->localMutes, step.localMutes);
        EXPECT_EQ(byServerPosts - postsBefore, step.byServerPosts);
        EXPECT_EQ(delivered(), step.delivered);
    }

    // A remote participant muted by the server only changes its own row.
    const QString avery = join("Avery", [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    manager->activeParticipantDidChangeAudioStatus(participant(avery), 4);
    EXPECT_EQ(call->localMutes.size(), 3);
    EXPECT_EQ(delivered().size(), 3);

    // The flags belong to the SDK object: one that replaces it under the same id
    // starts with none, so its server mute is told again.
    auto replaced = std::make_shared<KXActiveParticipant>(local->participantId(), local->displayName(),
                                                          local->address(), true, conference());
    manager->activeParticipantDidChangeAudioStatus(replaced, 4);
    EXPECT_EQ(delivered().size(), 4);
}

TEST_F(RosterParticipantEventsTest, RolesHandsAndTheLobbyTellTheRightPeople) {
    auto local = conference()->localParticipant();
    const QString avery = join("Avery");
    manager->activeParticipantDidAssignAsPresenter(local);
    manager->activeParticipantDidAssignAsLecturer(local);
    manager->activeParticipantDidAssignAsModerator(participant(avery));
    EXPECT_EQ(delivered(), QStringList({"15 You have been promoted to presenter"}))
        << "a lecturer change and another's role tell nobody";

    manager->activeParticipantDidRaiseHand(participant(avery));
    call->moderator = false;
    manager->activeParticipantDidRaiseHand(participant(avery));
    const auto all = UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.last()->informativeText, QStringLiteral("Avery's hand is raised."));
    EXPECT_EQ(all.last()->userInfo.value(VQX3UserNotificationParticipantIdKey).toString(), avery);
    manager->activeParticipantDidLowerHand(participant(avery));
    EXPECT_EQ(call->withdrawn, QStringList({QStringLiteral("2:") + avery}));

    // The lobby: an answer by another moderator is told only for a request this one was asked about.
    QWidget conferenceWindow;
    conferenceWindow.setObjectName(VQX3ConferenceWindowIdentifier);
    conferenceWindow.resize(300, 200);
    conferenceWindow.show();
    call->moderator = true;
    const QString guest = waitInLobby("Guest");
    const QString other = waitInLobby("Other");
    call->asked = {guest};
    auto pendingGuest = conference()->pendingParticipants().value(0);
    auto pendingOther = conference()->pendingParticipants().value(1);
    manager->pendingParticipantWasCancelled(
        pendingOther, std::make_shared<KXPendingParticipantAdmissionCancellationReason>(2, QStringLiteral("Rory")));
    settle();
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());
    manager->pendingParticipantWasCancelled(
        pendingGuest, std::make_shared<KXPendingParticipantAdmissionCancellationReason>(3, QStringLiteral("Rory")));
    settle();
    ASSERT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 1);
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().at(0)->message(),
              QStringLiteral("Participant request has been rejected by Rory."));

    // The bridge carries another moderator's answer to the waiting participant's delegate.
    pendingGuest->setDelegate(manager);
    bridge->answerPendingParticipant(guest, true, QStringLiteral("Rory"));
    settle();
    ASSERT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().size(), 2);
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().at(1)->message(),
              QStringLiteral("Participant request has been accepted by Rory."));
    EXPECT_TRUE(participantNamed("Guest"));
}
