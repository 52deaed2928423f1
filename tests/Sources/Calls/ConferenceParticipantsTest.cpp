/*
 * Checks how a call session passes conference roster, lobby, talker, mute and menu state on to its
 * delegate, to notification observers and to the system notification centre. Changes are made at a
 * simulated bridge, travel through the session's conference, and are recorded by a roster delegate
 * that keeps events in the order they came. The fixture attaches its observer and delegate early
 * enough to catch what happens during joining, and gives the tests a notification centre of their
 * own. Talker batches depend on time, so those tests move the clock with advance() instead of
 * waiting.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Desktop/UserNotificationCenter.h"

#include <QDBusConnection>
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Sources/Calls/VQX3CallMenuFeatureIdentifiers.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ConferenceParticipantsDelegate.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "support/TestSupport.h"

namespace {

// The names are sorted, so comparisons built on this say who is in a list but nothing about the
// order they were in.
QStringList namesOf(const QList<std::shared_ptr<KXParticipant>>& participants) {
    QStringList names;
    for (const auto& participant : participants) {
        names << participant->displayName();
    }
    names.sort();
    return names;
}

// The roster as the session feeds it: one line per call, talker batches by name.
class RecordingRoster : public VQX3ConferenceParticipantsDelegate {
public:
    // Names are joined to the event, as in "updated:Riley", so a test can tell which participants
    // an update carried. Talker calls go to lists of their own below and leave the sequence in
    // events undisturbed.
    void didUpdateActiveParticipants(const Participants& participants) override {
        events << QStringLiteral("updated:") + namesOf(participants).join(QLatin1Char(','));
    }
    void didChangeActiveParticipants() override { events << QStringLiteral("active"); }
    void didChangePendingParticipants() override { events << QStringLiteral("pending"); }
    void didChangeDroppedParticipants() override { events << QStringLiteral("dropped"); }
    void didChangeActiveTalkerParticipants(const Participants& participants) override {
        talkerBatches << namesOf(participants);
    }
    void didChangeRecentTalkerParticipants() override { ++recentTalkerRefreshes; }
    // Returns the events so far and leaves the list empty, so the next check sees only what came
    // after.
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
    QList<QStringList> talkerBatches;
    int recentTalkerRefreshes = 0;
};

} // namespace

// The call starts with two participants, Avery and the local user Alice, and the roster delegate
// is attached from the beginning. Role changes are kept by display name for the whole life of the
// fixture.
class ConferenceParticipantsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // A centre of the test's own, on no bus: it only records what is delivered.
        UserNotificationCenter::setDefaultUserNotificationCenter(
            std::make_shared<UserNotificationCenter>(QDBusConnection(QString())));
        // Registered before the call is started, because the local user's role is posted while
        // joining and the first test expects to find it.
        roleToken = NotificationCenter::defaultCenter().addObserver(
            VQX3ActiveParticipantDidChangeRoleNotification, [this](const Notification& notification) {
                auto participant = notification.object.value<std::shared_ptr<KXActiveParticipant>>();
                // An object that holds no active participant is recorded as an empty name rather
                // than skipped, so it still shows up in the count.
                roleChanges << (participant ? participant->displayName() : QString());
            });
        bridge = server->addConference(QStringLiteral("7100"), QStringLiteral("Design Review"));
        avery = bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"));
        session = manager->startCallWithNumber(QStringLiteral("7100"), std::nullopt, nullptr);
        ASSERT_TRUE(session);
        // Set before the wait for the call to start, so that changes made while joining reach the
        // roster too.
        session->participants().setConferenceParticipantsDelegate(roster);
        ASSERT_TRUE(waitUntilStarted(session));
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return session->callState() == KXCallState::Established && session->conference() &&
                   session->conference()->localParticipant();
        }));
        // Lets work still queued from joining finish, so that it does not mix with the events a
        // test provokes.
        settle();
    }
    void TearDown() override {
        // The test of an ended call drops its session, so there may be none left to end.
        if (session) {
            session->endCall();
        }
        CallEngineTest::TearDown();
        // Done after the base teardown, so the test's own centre is still the default one while
        // the call engine is being taken down.
        UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    }
    // Finds the local user in the bridge's list by an address that starts with "alice" and returns
    // the id the bridge knows them by. The result is empty if there is no such entry, so callers
    // check it before use.
    QString localParticipantId() const {
        for (const auto& participant : bridge->participants()) {
            if (participant.address.startsWith(QStringLiteral("alice"))) {
                return participant.participantId;
            }
        }
        return QString();
    }

    std::shared_ptr<RecordingRoster> roster = std::make_shared<RecordingRoster>();
    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<VQX3CallSession> session;
    QString avery;
    QStringList roleChanges;
    ObserverToken roleToken;
};

TEST_F(ConferenceParticipantsTest, TheRosterFollowsJoinsUpdatesDropsAndTheLobby) {
    // Joining: the local user's entry pushed its role once, and each participant now
    // reports to the call's participant state manager.
    EXPECT_EQ(roleChanges, QStringList({QStringLiteral("Alice Archer")}));
    for (const auto& participant : session->conference()->participants()) {
        EXPECT_EQ(participant->delegate(), std::static_pointer_cast<KXActiveParticipantDelegate>(
                                               session->participants().participantStateManager()));
    }
    // Throws away the events of joining, so that the exact sequence compared further down begins
    // with Riley's arrival.
    roster->take();
    int updates = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3ConferenceDidUpdateActiveParticipantsNotification, [&](const Notification& notification) {
            EXPECT_EQ(notification.object.toLongLong(), session->callId());
            ++updates;
        });

    const QString riley = bridge->addParticipant(QStringLiteral("Riley"), QStringLiteral("riley@lorimel.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return roster->events.contains(QStringLiteral("active")); }));
    EXPECT_EQ(roleChanges.size(), 1) << "a remote participant's arrival is no role change of the local user";

    bridge->updateParticipant(riley, [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    // Two events so far: "active" for the join and "updated:Riley" for the mute. Waiting for the
    // exact number keeps the removal below from overtaking the update.
    ASSERT_TRUE(TestSupport::runUntil([&] { return roster->events.size() == 2; }));
    EXPECT_EQ(roster->events.last(), QStringLiteral("updated:Riley"));

    bridge->removeParticipant(riley);
    ASSERT_TRUE(TestSupport::runUntil([&] { return roster->events.contains(QStringLiteral("dropped")); }));
    bridge->addPendingParticipant(QStringLiteral("Guest"), QStringLiteral("guest@elsewhere.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return roster->events.contains(QStringLiteral("pending")); }));
    // The removal reports twice, first the active list that lost Riley and then the dropped list
    // that gained her. The guest in the lobby touches the pending list alone.
    EXPECT_EQ(roster->take(),
              QStringList({QStringLiteral("active"), QStringLiteral("updated:Riley"), QStringLiteral("active"),
                           QStringLiteral("dropped"), QStringLiteral("pending")}));
    EXPECT_EQ(updates, 3) << "join, update and drop of the active list";
    // The lookup is by address within one data set. Together the two checks show that Riley moved
    // from the active set to the dropped one instead of standing in both.
    EXPECT_TRUE(VQX3CallParticipants::participantsSet(session->conference()->droppedParticipantsDS(),
                                                      QStringLiteral("riley@lorimel.test")));
    EXPECT_FALSE(VQX3CallParticipants::participantsSet(session->conference()->activeParticipants(),
                                                       QStringLiteral("riley@lorimel.test")));
}

TEST_F(ConferenceParticipantsTest, TalkerChangesReachTheRosterAtOnceThenAtMostOnceASecond) {
    const QString riley = bridge->addParticipant(QStringLiteral("Riley"), QStringLiteral("riley@lorimel.test"));
    // Riley has to be known to the session's conference before she starts talking below.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->conference()->participants().size() == 3; }));
    int posted = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(VQX3NotificationConferenceDidUpdateActiveTalker,
                                                                 [&](const Notification&) { ++posted; });

    // The first change after a quiet second is delivered at once.
    bridge->setTalking(avery, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return roster->talkerBatches.size() == 1; }));
    EXPECT_EQ(roster->talkerBatches.at(0), QStringList({QStringLiteral("Avery")}));

    // Riley starts in front of Avery, then Avery stops: both wait for the window to close.
    bridge->setTalking(riley, true);
    bridge->setTalking(avery, false);
    // Waits until the conference itself is up to date, so that the roster's silence checked next
    // comes from the open window and not from changes still on their way.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->conference()->activeTalkerParticipants()->count() == 1; }));
    settle();
    // The batch is held back but the session's own list of talkers is not: it already shows Riley
    // alone while the roster has still heard only of Avery.
    EXPECT_EQ(roster->talkerBatches.size(), 1);
    EXPECT_EQ(namesOf(session->participants().activeTalkers()), QStringList({QStringLiteral("Riley")}))
        << "the copy keeps the set's order, so Avery's deletion removes Avery";

    advance(1.0);
    ASSERT_EQ(roster->talkerBatches.size(), 2);
    // A batch names those whose talking changed during the window, not those talking at its end.
    // Avery is in it because she stopped and Riley because she started; the third batch names
    // Riley although nobody is talking by then.
    EXPECT_EQ(roster->talkerBatches.at(1), QStringList({QStringLiteral("Avery"), QStringLiteral("Riley")}));

    // That delivery opened a new window: a change inside it waits for its end.
    bridge->setTalking(riley, false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->participants().activeTalkers().isEmpty(); }));
    settle();
    EXPECT_EQ(roster->talkerBatches.size(), 2);
    advance(1.0);
    ASSERT_EQ(roster->talkerBatches.size(), 3);
    EXPECT_EQ(roster->talkerBatches.at(2), QStringList({QStringLiteral("Riley")}));

    // A quiet window delivers nothing and opens none.
    advance(1.0);
    advance(1.0);
    EXPECT_EQ(roster->talkerBatches.size(), 3);
    // The notification and the refresh of recent talkers keep step with the batches: three
    // deliveries, three of each, however many changes went into them.
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(roster->recentTalkerRefreshes, 3);
}

TEST_F(ConferenceParticipantsTest, AServerMuteOfTheLocalUserMutesTheCallAndTellsTheUserOnce) {
    const QString alice = localParticipantId();
    ASSERT_FALSE(alice.isEmpty());
    // Asks the centre again on each call, so the polling below sees new deliveries instead of an
    // old copy.
    auto delivered = [] { return UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications(); };
    ASSERT_TRUE(delivered().isEmpty());
    // The call must be heard first. If it were already muted, finding it muted later would not
    // show that the server's mute had any effect.
    session->setAudioMuted(false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !session->media().isAudioMuted(); }));

    bridge->updateParticipant(alice, [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return !delivered().isEmpty(); }));
    // The mute of the call is awaited separately from the notification, so the test does not rely
    // on which of the two comes first.
    EXPECT_TRUE(TestSupport::runUntil([&] { return session->media().isAudioMuted(); }));
    ASSERT_EQ(delivered().size(), 1);
    EXPECT_EQ(delivered().at(0)->informativeText, QStringLiteral("The moderator muted your microphone"));
    EXPECT_EQ(delivered().at(0)->userInfo.value(VQX3UserNotificationCallIdKey).toLongLong(), session->callId());

    bridge->updateParticipant(alice, [](SimulatedConferenceParticipant& p) { p.audioMutedByServer = false; });
    // Two in all: the first notification stays delivered and the unmute adds its own, so the newer
    // one is at index 1.
    ASSERT_TRUE(TestSupport::runUntil([&] { return delivered().size() == 2; }));
    EXPECT_EQ(delivered().at(1)->informativeText, QStringLiteral("The moderator unmuted your microphone"));
}

TEST_F(ConferenceParticipantsTest, SystemNotificationsAreRemovedByKindAndParticipantOfThisCallOnly) {
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    // The text spells out call, type and participant, as in "5/1/p1" for call 5, so what remains
    // after a removal can be read from the texts alone. The participant key is left out altogether
    // when no id is given.
    auto deliver = [&](qint64 callId, int type, const QString& participantId) {
        auto notification = std::make_shared<UserNotification>();
        notification->informativeText = QStringLiteral("%1/%2/%3").arg(callId).arg(type).arg(participantId);
        notification->userInfo = {{VQX3UserNotificationCallIdKey, callId}, {VQX3UserNotificationTypeKey, type}};
        if (!participantId.isEmpty()) {
            notification->userInfo.insert(VQX3UserNotificationParticipantIdKey, participantId);
        }
        center->deliverNotification(notification);
    };
    const qint64 own = session->callId();
    const qint64 other = own + 100;
    deliver(own, 1, QStringLiteral("p1"));
    deliver(own, 1, QStringLiteral("p2"));
    deliver(own, 2, QStringLiteral("p1"));
    deliver(other, 1, QStringLiteral("p1"));
    deliver(own, 3, QString());
    // The texts are compared as a list, so the order of delivery has to survive a removal too.
    auto left = [&] {
        QStringList texts;
        for (const auto& notification : center->deliveredNotifications()) {
            texts << notification->informativeText;
        }
        return texts;
    };

    // With call 5 as the own call, 5/1/p1 goes. 5/1/p2 stays for its participant, 5/2/p1 for its
    // type and 105/1/p1 for its call.
    session->removeUserNotificationsWithType(1, QStringLiteral("p1"));
    EXPECT_EQ(left(), QStringList({QStringLiteral("%1/1/p2").arg(own), QStringLiteral("%1/2/p1").arg(own),
                                   QStringLiteral("%1/1/p1").arg(other), QStringLiteral("%1/3/").arg(own)}));
    // Without a participant id the type alone decides within this call, so 5/1/p2 goes now.
    // 105/1/p1 has the same type but belongs to the other call and stays.
    session->removeUserNotificationsWithType(1);
    EXPECT_EQ(left(), QStringList({QStringLiteral("%1/2/p1").arg(own), QStringLiteral("%1/1/p1").arg(other),
                                   QStringLiteral("%1/3/").arg(own)}));
}

TEST_F(ConferenceParticipantsTest, ALobbyNotificationStandsForItsWaitingParticipant) {
    bridge->addPendingParticipant(QStringLiteral("Guest"), QStringLiteral("guest@elsewhere.test"));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return !session->participants().conferencePendingDataSetParticipants().isEmpty(); }));
    // The id is taken from the session's pending list, the place where the guest was just seen to
    // arrive.
    const QString guestId = session->participants().conferencePendingDataSetParticipants().at(0)->participantId();
    struct Case {
        QVariant participantId;
        bool found;
    };
    // One id that is waiting, one that is unknown, and one notification with no participant key at
    // all. The last two must give a null participant rather than the first one in the lobby.
    for (const Case& c : {Case{guestId, true}, Case{QStringLiteral("nobody"), false}, Case{QVariant(), false}}) {
        UserNotification notification;
        notification.userInfo = {{VQX3UserNotificationTypeKey, 1}, {VQX3UserNotificationCallIdKey, session->callId()}};
        if (c.participantId.isValid()) {
            notification.userInfo.insert(VQX3UserNotificationParticipantIdKey, c.participantId);
        }
        auto participant = session->pendingParticipantForUserNotification(notification);
        EXPECT_EQ(bool(participant), c.found) << c.participantId.toString().toStdString();
        if (participant) {
            EXPECT_EQ(participant->displayName(), QStringLiteral("Guest"));
        }
    }
}

TEST_F(ConferenceParticipantsTest, MenuTablesReadTheCurrentStateAndVisibilitySettersAlwaysPost) {
    EXPECT_EQ(VQX3CallMenuFeatures::featuresToDisable().size(), 21);
    // Checked in one direction: an identifier that has a query must be in the list, while a listed
    // identifier may have no query.
    for (const auto& [identifier, query] : VQX3CallMenuFeatures::featuresToDisableSelectorMap()) {
        EXPECT_TRUE(VQX3CallMenuFeatures::featuresToDisable().contains(identifier)) << identifier.toStdString();
    }
    for (const auto& [identifier, query] : VQX3CallMenuFeatures::featureStatesToUpdateSelectorMap()) {
        EXPECT_TRUE(VQX3CallMenuFeatures::featureStatesToUpdate().contains(identifier)) << identifier.toStdString();
    }
    // The query takes the session as its argument, so the same entry can be asked before and after
    // the bridge locks the meeting.
    const auto& lockState =
        VQX3CallMenuFeatures::featureStatesToUpdateSelectorMap().at(VQX3LockMeetingFeatureIdentifier);
    EXPECT_FALSE(lockState(*session));
    bridge->setLocked(true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return lockState(*session); })) << "the query is asked, not a copy";
    EXPECT_TRUE(VQX3CallMenuFeatures::featuresToDisableSelectorMap().at(VQX3LockMeetingFeatureIdentifier)(*session))
        << "the local user moderates this meeting";

    QStringList posted;
    // The observer outlives this call, so it copies the name; posted is shared by reference and
    // must outlive both tokens.
    auto record = [&](const QString& name) {
        return NotificationCenter::defaultCenter().addObserver(name, [&posted, name](const Notification& n) {
            posted << name;
            EXPECT_TRUE(n.object.isValid());
        });
    };
    auto t1 = record(VQX3CallCameraPreviewVisibilityDidChangeNotification);
    auto t2 = record(VQX3ConferenceNameBannersVisibilityDidChangeNotification);
    // Writes back the value just read, so nothing changes and the post must come all the same.
    session->media().setCameraPreviewVisible(session->media().cameraPreviewVisible());
    session->participants().setMSSConferenceNameBannersHidden(true);
    session->participants().setMSSConferenceNameBannersHidden(true);
    // One post for the preview and two for the banners, the second of which repeated a value
    // already set.
    EXPECT_EQ(posted.size(), 3);
    EXPECT_TRUE(VQX3DeviceDefaults::shouldHideUserNameBanners()) << "kept for every call, not in the session";
    EXPECT_TRUE(session->participants().MSSConferenceNameBannersHidden());
    // The setting is kept in the device defaults and outlasts this session, so it is put back for
    // the tests that follow.
    session->participants().setMSSConferenceNameBannersHidden(false);
}

// Delivers one notification for this call and one for an id 100 higher. After the call ends the
// second must be the one left, which shows that the removal goes by call id and does not clear the
// centre.
TEST_F(ConferenceParticipantsTest, AnEndedCallTakesItsSystemNotificationsAlong) {
    const auto center = UserNotificationCenter::defaultUserNotificationCenter();
    for (const qint64 callId : {session->callId(), session->callId() + 100}) {
        auto notification = std::make_shared<UserNotification>();
        notification->userInfo = {{VQX3UserNotificationCallIdKey, callId}, {VQX3UserNotificationTypeKey, 7}};
        center->deliverNotification(notification);
    }
    // Worked out while the session still exists, because the session is dropped below before the
    // id is compared.
    const qint64 other = session->callId() + 100;
    session->endCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->callSessionWithID(session->callId()); }));
    // Gives up the fixture's own reference once the manager no longer finds the session. TearDown
    // then has no session to end.
    session.reset();
    settle();
    ASSERT_EQ(center->deliveredNotifications().size(), 1);
    EXPECT_EQ(center->deliveredNotifications().at(0)->userInfo.value(VQX3UserNotificationCallIdKey).toLongLong(),
              other);
}

TEST_F(ConferenceParticipantsTest, ATalkerListReadAgainAsAWholeIsFollowed) {
    const QString riley = bridge->addParticipant(QStringLiteral("Riley"), QStringLiteral("riley@lorimel.test"));
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->conference()->participants().size() == 3; }));
    bridge->setTalking(avery, true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return roster->talkerBatches.size() == 1; }));
    // Closes the window opened by Avery's batch. The replacement below then falls into a quiet
    // time and is delivered at once, which is why it is checked without waiting.
    advance(1.0);

    auto talkers = session->conference()->activeTalkerParticipants();
    // The bridge returned only Riley's id, but the data set holds participant objects, so the
    // conference's own object for that id is looked up.
    std::shared_ptr<KXParticipant> rileyParticipant;
    for (const auto& p : session->conference()->participants()) {
        if (p->participantId() == riley) {
            rileyParticipant = p;
        }
    }
    ASSERT_TRUE(rileyParticipant);
    // Replaces the whole list in the conference's data set directly instead of sending single
    // starts and stops through the bridge.
    talkers->replaceAll({rileyParticipant});
    EXPECT_EQ(namesOf(session->participants().activeTalkers()), QStringList({QStringLiteral("Riley")}));
    ASSERT_EQ(roster->talkerBatches.size(), 2);
    // The batch is the difference between the two lists: Avery, who is no longer in it, and Riley,
    // who is new.
    EXPECT_EQ(roster->talkerBatches.at(1), QStringList({QStringLiteral("Avery"), QStringLiteral("Riley")}));
}
