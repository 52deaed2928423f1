/*
 * Runs the bridge between the application's calls and a headset against a simulated headset
 * runtime, in both directions. Call notifications posted by a test go through the bridge and come
 * out as runtime commands, while button presses on the simulated headset come back as operations
 * in the fake engine's log. Runtime events are queued from the runtime's own thread and take
 * effect only when the main thread processes events, so tests call deliver before they check the
 * result. Calls are named by 64-bit ids in the application and by 32-bit tokens towards the
 * runtime. The later tests also cover mute handling, changes of headset and the conversion of call
 * and contact records.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Headset/SimulatedSpokesRuntime.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceCallManager.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceCallTokens.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceContactInfo.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceInteractionController.h"
#include "Sources/Devices/VQX3PlantronicsCall.h"
#include "Sources/Devices/VQX3PlantronicsCallStatusChangeInfo.h"
#include "Sources/Devices/VQX3PlantronicsContact.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <map>

// The application's calls as a plain table, with every operation the bridge asks for.
class HeadsetFakeCallEngine : public VQX3EnhancedAudioDeviceCallEngine {
public:
    // Hands out a copy, so a snapshot taken earlier does not follow later edits of the table. An
    // unknown id gives nullopt, which is how tests play a call whose session is gone.
    std::optional<VQX3EnhancedAudioDeviceCallSnapshot> callSessionWithID(qint64 callId) const override {
        auto it = calls.find(callId);
        if (it == calls.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    // Set by hand and not derived from the table: a test that holds or ends the active call must
    // change this field as well.
    std::optional<qint64> findActiveCall() const override { return active; }
    // Like ending, holding and unholding, accepting is only written down. The table keeps its old
    // state, so tests set callIsHeld themselves.
    void acceptAudioCallWithId(qint64 callId) override { log << QStringLiteral("accept:%1").arg(callId); }
    void ignoreOrEndCallWithId(qint64 callId) override { log << QStringLiteral("ignoreOrEnd:%1").arg(callId); }
    // Logs "end" where the overload without completion logs "ignoreOrEnd", so a test can tell
    // which one the bridge chose. The completion runs before this method returns, with the result
    // the test has set in endSucceeds.
    void ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion) override {
        log << QStringLiteral("end:%1").arg(callId);
        completion(endSucceeds);
    }
    void holdCallWithId(qint64 callId) override { log << QStringLiteral("hold:%1").arg(callId); }
    void unholdCallWithId(qint64 callId) override { log << QStringLiteral("unhold:%1").arg(callId); }
    // Unlike the other operations this one also updates the table, so the next snapshot shows the
    // new mute. The flag is logged as a number: muting call 1 gives "setMuted:1:1".
    void setAudioMuted(qint64 callId, bool muted) override {
        log << QStringLiteral("setMuted:%1:%2").arg(callId).arg(muted);
        calls[callId].isAudioMuted = muted;
    }

    std::optional<VQX3EnhancedAudioDeviceRemoteContact> remoteContactForCallID(qint64 callId) const override {
        auto it = contacts.find(callId);
        if (it == contacts.end()) {
            return std::nullopt;
        }
        return it->second;
    }

    // Replaces an entry with the same id, which also resets its held, muted and conference flags
    // to their defaults.
    void add(qint64 callId, const QString& name = QStringLiteral("Bob")) {
        VQX3EnhancedAudioDeviceCallSnapshot snapshot;
        snapshot.callId = callId;
        snapshot.remoteDisplayName = name;
        snapshot.remoteDisplayNumber = QStringLiteral("5000");
        snapshot.remoteAddress = QStringLiteral("sip:5000@lorimel.test");
        calls[callId] = snapshot;
    }

    std::map<qint64, VQX3EnhancedAudioDeviceCallSnapshot> calls;
    std::map<qint64, VQX3EnhancedAudioDeviceRemoteContact> contacts;
    std::optional<qint64> active;
    bool endSucceeds = true;
    QStringList log;
};

class HeadsetSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        engine = std::make_shared<HeadsetFakeCallEngine>();
        // The provider reads the engine field through the fixture whenever it is called, so the
        // fixture has to outlive the bridge that uses it.
        VQX3EnhancedAudioDeviceInteractionController::setCallEngineProvider([this] { return engine; });
    }
    // The bridge goes first, and then what the runtime still had queued is processed while the
    // engine exists, so no event is left over for the next test.
    void TearDown() override {
        bridge.reset();
        deliver();
    }

    SimulatedSpokesRuntime& runtime() { return SimulatedSpokesRuntime::shared(); }
    // Lets the runtime's thread deliver what it queued and the main thread act on it.
    void deliver() {
        // The order matters: waiting first makes sure the runtime's events are already queued when
        // the main thread starts to process them. The other way round, an event could stay behind
        // and the next check would see the old state.
        runtime().waitUntilIdle();
        TestSupport::processEvents(5);
    }
    void startWithHeadset() {
        runtime().attachDevice(QStringLiteral("headset-1"));
        bridge = VQX3EnhancedAudioDeviceInteractionController::create();
        ASSERT_TRUE(bridge->isSessionOpen());
        deliver();
        ASSERT_TRUE(bridge->deviceCallManager()->hasActiveDevice());
        // Throws away the commands sent during start-up, so that tests count only those they cause
        // themselves.
        runtime().takeCommands();
    }
    // The id travels as a 64-bit number in the notification's object. A text in its place is
    // rejected, as a later test shows.
    static void post(const QString& name, qint64 callId) {
        NotificationCenter::defaultCenter().post(name, QVariant::fromValue<qlonglong>(callId));
    }
    // Gives 0 for a call without a token. Tokens sent with commands are above 0, so the two cannot
    // be mixed up.
    qint32 tokenOf(qint64 callId) const { return bridge->callTokens()->existingTokenForCallID(callId).value_or(0); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<HeadsetFakeCallEngine> engine;
    std::shared_ptr<VQX3EnhancedAudioDeviceInteractionController> bridge;
};

TEST_F(HeadsetSessionTest, ASetUpFailingAtAnyStepLeavesNothingRegisteredWithTheRuntime) {
    runtime().attachDevice(QStringLiteral("headset-1"));
    deliver();
    // The manager is created directly here and not through the bridge, so the test calls the
    // set-up itself.
    VQX3EnhancedAudioDeviceCallManager::performSetUp();
    const std::vector<SimulatedSpokesRuntime::Step> steps = {SimulatedSpokesRuntime::Step::GetSessionManager,
                                                             SimulatedSpokesRuntime::Step::RegisterSession,
                                                             SimulatedSpokesRuntime::Step::GetAuxiliary,
                                                             SimulatedSpokesRuntime::Step::GetCallCommand,
                                                             SimulatedSpokesRuntime::Step::RegisterSessionCallback,
                                                             SimulatedSpokesRuntime::Step::RegisterManagerCallback};
    for (SimulatedSpokesRuntime::Step step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        runtime().setFailure(step, SpokesFailure);
        // A failed creation returns null, so the caller has no object to clean up with. Whatever
        // the earlier steps obtained must be released by create itself, which the five counters
        // below confirm for each step.
        EXPECT_EQ(VQX3EnhancedAudioDeviceCallManager::create(QStringLiteral("session"), nullptr), nullptr);
        EXPECT_EQ(runtime().registeredSessionCount(), 0);
        EXPECT_EQ(runtime().sessionCallbackCount(), 0);
        EXPECT_EQ(runtime().managerCallbackCount(), 0);
        EXPECT_EQ(runtime().deviceCallbackCount(), 0);
        EXPECT_EQ(runtime().outstandingReferences(), 0);
        // Put back to success, so that the next round fails at its own step and not at this one
        // again.
        runtime().setFailure(step, SpokesSuccess);
    }

    // A session that works registers everything, and its teardown alone gives it all back.
    auto manager = VQX3EnhancedAudioDeviceCallManager::create(QStringLiteral("session"), nullptr);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(runtime().registeredSessionCount(), 1);
    EXPECT_EQ(runtime().sessionCallbackCount(), 1);
    EXPECT_EQ(runtime().managerCallbackCount(), 1);
    EXPECT_EQ(runtime().deviceCallbackCount(), 1);
    EXPECT_TRUE(manager->hasActiveDevice());
    // Dropping the last pointer is the whole teardown: no clean-up method is called before it.
    manager.reset();
    EXPECT_EQ(runtime().registeredSessionCount(), 0);
    EXPECT_EQ(runtime().sessionCallbackCount() + runtime().managerCallbackCount() + runtime().deviceCallbackCount(), 0);
    EXPECT_EQ(runtime().outstandingReferences(), 0);
}

TEST_F(HeadsetSessionTest, StoppingAndStartingAgainMakesANewRuntimeStartAndSession) {
    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    EXPECT_TRUE(runtime().isRunning());
    EXPECT_EQ(runtime().registeredSessionCount(), 1);
    const std::int32_t firstSession = runtime().selectedSession();
    // cleanUp closes the session while the bridge object still exists. The runtime is expected to
    // be stopped once the bridge itself is released.
    bridge->cleanUp();
    EXPECT_FALSE(bridge->isSessionOpen());
    EXPECT_EQ(runtime().registeredSessionCount(), 0);
    bridge.reset();
    EXPECT_FALSE(runtime().isRunning());

    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    // A second start and a different session number show that nothing of the first run is reused.
    EXPECT_EQ(runtime().startCount(), 2);
    EXPECT_NE(runtime().selectedSession(), firstSession);
    EXPECT_EQ(bridge->deviceCallManager()->callIDOfCallInState(VQX3EnhancedAudioDeviceCallManager::Incoming),
              std::nullopt);
}

TEST_F(HeadsetSessionTest, CallIdsBeyondThirtyTwoBitsStillNameTheRightCall) {
    startWithHeadset();
    // Two calls whose ids share their low 32 bits.
    const qint64 big = (qint64(1) << 32) + 5;
    // The first id is 4294967301, whose low 32 bits are 5, the same as this one. The third,
    // 2147483655, is just above the signed 32-bit maximum and would turn negative if it were cut
    // down.
    const qint64 small = 5;
    const qint64 huge = (qint64(1) << 31) + 7;
    engine->add(big);
    engine->add(small);
    engine->add(huge);
    post(VQX3IncomingCall, big);
    post(VQX3IncomingCall, small);
    post(VQX3IncomingCall, huge);
    const auto commands = runtime().takeCommands();
    ASSERT_EQ(commands.size(), 3);
    EXPECT_NE(commands[0].call.callId, commands[1].call.callId);
    for (const auto& command : commands) {
        EXPECT_GT(command.call.callId, 0);
        EXPECT_EQ(command.contactName, QStringLiteral("Bob"));
    }

    // Answering and rejecting go by token. Were calls looked up by their low 32 bits, rejecting
    // the big id could hit the small one, which must stay Incoming.
    runtime().answer(tokenOf(huge));
    runtime().reject(tokenOf(big));
    deliver();
    EXPECT_EQ(engine->log,
              QStringList({QStringLiteral("accept:%1").arg(huge), QStringLiteral("ignoreOrEnd:%1").arg(big)}));
    EXPECT_EQ(bridge->deviceCallManager()->stateOfCallID(huge), VQX3EnhancedAudioDeviceCallManager::Active);
    EXPECT_EQ(bridge->deviceCallManager()->stateOfCallID(big), VQX3EnhancedAudioDeviceCallManager::Absent);
    EXPECT_EQ(bridge->deviceCallManager()->stateOfCallID(small), VQX3EnhancedAudioDeviceCallManager::Incoming);
}

TEST_F(HeadsetSessionTest, EventsForCallsTheHeadsetWasNeverOfferedActOnNothing) {
    startWithHeadset();
    engine->add(41);
    post(VQX3IncomingCall, 41);
    // Read while the call still exists, because the token is used again below, after the call has
    // ended.
    const qint32 token = tokenOf(41);
    post(VQX3CallDidEndNotification, 41);
    EXPECT_EQ(runtime().takeCommandNames(), QStringList({QStringLiteral("incomingCall:%1").arg(token),
                                                         QStringLiteral("terminateCall:%1").arg(token)}));

    CallData unknown;
    unknown.callId = 9999;
    // Three ways to name no call: an id that was never given out, the token of an ended call, and
    // 0. None of them may reach the engine or make a call active.
    runtime().sendCallState(1, unknown);
    runtime().answer(token); // the call is gone: its token names nothing now
    runtime().end(0);
    deliver();
    EXPECT_TRUE(engine->log.isEmpty());
    EXPECT_EQ(bridge->deviceCallManager()->callIDOfCallInState(VQX3EnhancedAudioDeviceCallManager::Active),
              std::nullopt);

    // Ending a call the headset never knew sends nothing.
    post(VQX3CallDidEndNotification, 77);
    EXPECT_TRUE(runtime().takeCommandNames().isEmpty());
}

TEST_F(HeadsetSessionTest, CommandsAreSentOnlyForRealChangesOfTheHeadsetSideState) {
    startWithHeadset();
    engine->add(1);
    // Each row is a notification for call 1 and the command it should cause, empty for none. The
    // rows build on each other: a second incoming call changes nothing, and a finished join is
    // silent while the call is active but inserts the call once it has ended. Reordering them
    // changes the expected commands.
    const std::vector<std::pair<QString, QString>> steps = {
        {VQX3IncomingCall, QStringLiteral("incomingCall")},
        {VQX3IncomingCall, QString()},
        {VQX3NotificationCallDidEstablish, QStringLiteral("answeredCall")},
        {VQX3NotificationRemoteCallJoinDidFinish, QString()},
        {VQX3NotificationCallDidEstablish, QString()},
        {VQX3CallDidEndNotification, QStringLiteral("terminateCall")},
        {VQX3NotificationRemoteCallJoinDidFinish, QStringLiteral("insertCall")},
    };
    for (const auto& [notification, command] : steps) {
        SCOPED_TRACE(notification.toStdString());
        post(notification, 1);
        QStringList names;
        for (const auto& sent : runtime().takeCommands()) {
            // Mute commands may come along with a change of call state. They are left out, since
            // this table is about the call commands only.
            if (sent.name != QLatin1String("mute") && sent.name != QLatin1String("unmute")) {
                names << sent.name;
            }
        }
        EXPECT_EQ(names, command.isEmpty() ? QStringList() : QStringList({command}));
    }

    // A hold of a call whose session is gone, and a mute of a call that is not the
    // active one, send nothing.
    post(VQX3CallDidHoldNotification, 99);
    engine->add(5);
    engine->calls[5].isAudioMuted = true;
    engine->active = 1;
    // Call 5 is muted in the table while call 1 is the active one, so the headset, which follows
    // the active call, must not be touched.
    post(VQX3CallDidChangeMuteStatusNotification, 5);
    EXPECT_TRUE(runtime().takeCommands().isEmpty());

    // A notification without a call id is only logged.
    TestSupport::LogCapture log;
    NotificationCenter::defaultCenter().post(VQX3IncomingCall, QStringLiteral("one"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unexpected call id: 'one' in notification 'VQX3IncomingCall'")));
    EXPECT_TRUE(runtime().takeCommands().isEmpty());
}

TEST_F(HeadsetSessionTest, AFailedEndOnTheHeadsetPutsTheCallBackAndHoldsFollowTheLastHeldCall) {
    startWithHeadset();
    engine->add(1);
    engine->add(2);
    post(VQX3NotificationCallDidEstablish, 1);
    post(VQX3NotificationCallDidEstablish, 2);
    auto manager = bridge->deviceCallManager();
    // The table changes before the notification is posted, so that a handler looking up the call
    // already sees it as held.
    engine->calls[1].callIsHeld = true;
    post(VQX3CallDidHoldNotification, 1);
    engine->calls[2].callIsHeld = true;
    post(VQX3CallDidHoldNotification, 2);
    EXPECT_EQ(manager->lastHeldCallID(), 2);
    post(VQX3CallDidEndNotification, 2);
    // Ending call 2 brings call 1 back as the last held one, so the manager has to remember
    // earlier holds and not just the latest.
    EXPECT_EQ(manager->lastHeldCallID(), 1);
    runtime().takeCommands();

    // The user declines to end the call that the headset ended: it comes back as active.
    engine->endSucceeds = false;
    runtime().end(tokenOf(1));
    deliver();
    // Ending from the headset uses the overload with a completion, since the bridge needs the
    // answer. With false it must insert the call again, because the headset already regards it as
    // ended.
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("end:1")}));
    const auto names = runtime().takeCommandNames();
    // An assertion that stops the test, because first() on an empty list is not allowed.
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.first().startsWith(QStringLiteral("insertCall:")));
    EXPECT_EQ(manager->stateOfCallID(1), VQX3EnhancedAudioDeviceCallManager::Active);
}

TEST_F(HeadsetSessionTest, TheMuteLockUndoesTheHeadsetsMuteWhileNoCallIsActive) {
    startWithHeadset();
    ASSERT_TRUE(bridge->deviceCallManager()->muteLock()->lockEnabled());
    runtime().pressMute();
    deliver();
    // Two rounds are needed: the first brings the button press to the lock, the second handles
    // what the lock's correction causes in turn.
    deliver();
    EXPECT_FALSE(runtime().isDeviceMuted());
    // The press and its correction stay between headset and lock; no call is muted on the way.
    EXPECT_TRUE(engine->log.isEmpty());

    // A muted call put on hold: the headset keeps its mute while nothing else is active.
    engine->add(1);
    engine->active = 1;
    post(VQX3NotificationCallDidEstablish, 1);
    engine->calls[1].isAudioMuted = true;
    post(VQX3CallDidChangeMuteStatusNotification, 1);
    deliver();
    EXPECT_TRUE(runtime().isDeviceMuted());
    engine->calls[1].callIsHeld = true;
    // A held call is not an active one, so the engine has to report no active call before the hold
    // is posted. Otherwise the lock's condition would not be met.
    engine->active.reset();
    post(VQX3CallDidHoldNotification, 1);
    deliver();
    EXPECT_TRUE(bridge->deviceCallManager()->muteLock()->lockEnabled());
    runtime().pressMute();
    deliver();
    deliver();
    // The lock keeps a given state and not always "unmuted": here the button press is undone
    // towards muted, the state of the held call.
    EXPECT_TRUE(runtime().isDeviceMuted());

    // The last call ends: the headset is unmuted and held so.
    post(VQX3CallDidEndNotification, 1);
    deliver();
    EXPECT_FALSE(runtime().isDeviceMuted());
    EXPECT_TRUE(engine->log.isEmpty());
}

TEST_F(HeadsetSessionTest, ASkippedReportIsKeptOnlyForAHeadsetThatIsThereAndOnlyForAWhile) {
    // Started without a headset, unlike in startWithHeadset, so that the first mute request finds
    // no device.
    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    auto manager = bridge->deviceCallManager();
    // Without a headset nothing can report the change: nothing is kept to skip.
    manager->requestMute();
    EXPECT_EQ(manager->pendingSkipCount(), 0);

    runtime().attachDevice(QStringLiteral("headset-1"));
    deliver();
    engine->add(1);
    engine->active = 1;
    post(VQX3NotificationCallDidEstablish, 1);
    deliver();
    runtime().takeCommands();
    // A request the runtime refuses changes nothing on the headset: nothing to skip either.
    runtime().setFailure(SimulatedSpokesRuntime::Step::MuteCall, SpokesFailure);
    manager->requestMute();
    // The entry is tied to a request that succeeded. One kept after a refusal would wait for a
    // report that does not come, and could swallow the user's next real mute.
    EXPECT_EQ(manager->pendingSkipCount(), 0);
    runtime().setFailure(SimulatedSpokesRuntime::Step::MuteCall, SpokesSuccess);
    manager->requestMute();
    EXPECT_EQ(manager->pendingSkipCount(), 1);
    // The report comes too late: it is no longer taken for the application's own change.
    runtime().waitUntilIdle();
    // The report is already queued but not yet handled when the clock passes the lifetime. On
    // delivery the entry has expired, so the mute counts as the user's own and is passed on to
    // call 1.
    clock->advance(VQX3EnhancedAudioDeviceCallManager::SkipEntryLifetime + 1);
    deliver();
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("setMuted:1:1")}));
    EXPECT_EQ(manager->pendingSkipCount(), 0);
}

TEST_F(HeadsetSessionTest, ObserversRunOnTheRuntimesThreadAndHandOverWithoutWaiting) {
    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    auto manager = bridge->deviceCallManager();
    // The runtime's thread finishes the device event although the main thread is busy.
    runtime().attachDevice(QStringLiteral("headset-1"));
    // The main thread processes no events here, so an observer that waited for it would keep the
    // runtime busy until this limit of 1000 ran out.
    ASSERT_TRUE(runtime().waitUntilIdle(1000));
    // Still false, since the event is only queued: the manager's state changes on the main thread,
    // in the next line.
    EXPECT_FALSE(manager->hasActiveDevice());
    TestSupport::processEvents(5);
    EXPECT_TRUE(manager->hasActiveDevice());
    EXPECT_EQ(manager->deviceID(), QStringLiteral("headset-1"));

    // A state other than added or removed refreshes the device and nothing else.
    runtime().sendDeviceState(7, QStringLiteral("headset-1"));
    deliver();
    EXPECT_TRUE(manager->hasActiveDevice());

    // Events queued just before the bridge goes reach nobody.
    engine->add(1);
    post(VQX3IncomingCall, 1);
    runtime().answer(tokenOf(1));
    runtime().waitUntilIdle();
    bridge.reset();
    // The test holds the manager too, so both pointers must go before the queued answer is
    // processed. With one left, the event would still find a manager to act on.
    manager.reset();
    TestSupport::processEvents(5);
    EXPECT_TRUE(engine->log.isEmpty());
}

TEST_F(HeadsetSessionTest, TwoCallEventsReachTheSessionInTheOrderTheRuntimeReportedThem) {
    startWithHeadset();
    engine->add(1);
    post(VQX3IncomingCall, 1);
    runtime().answer(tokenOf(1));
    // Sent without a delivery in between, so both events are queued together. Swapped, they would
    // log the hold first and leave the call Active instead of Held.
    runtime().hold(tokenOf(1));
    deliver();
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("accept:1"), QStringLiteral("hold:1")}));
    EXPECT_EQ(bridge->deviceCallManager()->stateOfCallID(1), VQX3EnhancedAudioDeviceCallManager::Held);
}

TEST_F(HeadsetSessionTest, RecordsConvertTextsWithinTheirFixedCapacities) {
    // A call id beyond 32 bits reaches a record as its low 32 bits, and comes back sign-extended.
    const VQX3EnhancedAudioDeviceCallInfo info((qint64(1) << 32) + 0x80000001LL, 0, true);
    auto call = info.plantronicsCall();
    // The id is 6442450945. Its low 32 bits are 0x80000001, which as a signed number is
    // -2147483647, the value expected again after the way back to 64 bits.
    EXPECT_EQ(call->getID(), static_cast<std::int32_t>(0x80000001u));
    EXPECT_TRUE(call->getInConference());
    CallStateEventArgs args;
    args.callState = 3;
    args.kind = 2;
    args.call.callId = call->getID();
    const auto change = VQX3PlantronicsCallStatusChangeInfo::statusChangeInfoWithCallStateEvent(args);
    EXPECT_EQ(change.callInfo().identifier(), -2147483647LL);
    EXPECT_TRUE(change.description().contains(QStringLiteral("new call state: 3 change kind: 2")));

    // Null texts become empty runtime strings; others keep characters beyond 16 bits.
    VQX3EnhancedAudioDeviceContactInfo empty;
    auto blank = empty.plantronicsContact();
    EXPECT_EQ(blank->getID(), 0);
    for (const char32_t* text :
         {blank->getName(), blank->getFriendlyName(), blank->getSipUri(), blank->getEmail(), blank->getPhone(),
          blank->getWorkPhone(), blank->getMobilePhone(), blank->getHomePhone()}) {
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text[0], U'\0');
    }
    VQX3EnhancedAudioDeviceContactInfo named(QString::fromUcs4(U"Zo\U0001F600"), QStringLiteral("5000"));
    auto record = named.plantronicsContact();
    // The last character takes two units in a QString but a single one in the record. Comparing
    // whole strings shows that the pair was joined and not copied as two halves.
    EXPECT_EQ(std::u32string(record->getName()), std::u32string(U"Zo\U0001F600"));
    // Setting null clears the text but leaves a valid pointer, so code reading the record needs no
    // null check.
    record->setPhone(nullptr);
    EXPECT_EQ(record->getPhone()[0], U'\0');

    // A call request's name filling all 128 characters is read whole and no further.
    ContactData data;
    // Fills the field to its end and leaves no terminator, so the reader has to stop at the
    // capacity. Looking for a zero instead would run past the field.
    for (char32_t& c : data.name) {
        c = U'n';
    }
    data.friendlyName[0] = U'F';
    data.id = 12;
    const auto contact = VQX3EnhancedAudioDeviceContactInfo::contactInfoWithContactData(data);
    EXPECT_EQ(contact.name(), QString(128, QLatin1Char('n')));
    EXPECT_EQ(contact.friendlyName(), QStringLiteral("F"));
    EXPECT_EQ(contact.identifier(), 12);
    // Empty but not null: a text read from a record differs here from one that was never set, such
    // as the conference fields in a later test.
    EXPECT_FALSE(contact.email().isNull());
    EXPECT_TRUE(contact.email().isEmpty());
    // The description must not carry the contact's name, so the name does not end up wherever
    // descriptions are written.
    EXPECT_FALSE(contact.description().contains(QStringLiteral("nnnn")));
}

TEST_F(HeadsetSessionTest, HeadsetChangesReplaceObserverAndLockAndAlignWithTheCalls) {
    startWithHeadset();
    auto manager = bridge->deviceCallManager();
    const auto firstLock = manager->muteLock();
    runtime().sendDeviceState(7, QStringLiteral("headset-1"));
    deliver();
    EXPECT_EQ(manager->muteLock(), firstLock) << "the same headset again keeps its lock";
    // Still one callback: refreshing the same headset must not register a second observer, or its
    // events would arrive twice.
    EXPECT_EQ(runtime().deviceCallbackCount(), 1);

    // A muted active call, then the headset is unplugged: calls go on, commands are still sent.
    engine->add(1);
    engine->active = 1;
    post(VQX3NotificationCallDidEstablish, 1);
    engine->calls[1].isAudioMuted = true;
    post(VQX3CallDidChangeMuteStatusNotification, 1);
    deliver();
    runtime().detachDevice();
    deliver();
    EXPECT_FALSE(manager->hasActiveDevice());
    // The lock belongs to the plugged headset and goes with it, so code using muteLock has to
    // expect null while no device is there.
    EXPECT_EQ(manager->muteLock(), nullptr);
    EXPECT_EQ(runtime().deviceCallbackCount(), 0);
    runtime().takeCommands();
    engine->add(2);
    post(VQX3IncomingCall, 2);
    EXPECT_EQ(runtime().takeCommandNames(), QStringList({QStringLiteral("incomingCall:%1").arg(tokenOf(2))}));

    // Without a headset its events change its own state only.
    runtime().answer(tokenOf(2));
    deliver();
    EXPECT_EQ(manager->stateOfCallID(2), VQX3EnhancedAudioDeviceCallManager::Active);
    // With a headset attached the same answer would log "accept:2". Here only the manager's own
    // state moves to Active.
    EXPECT_TRUE(engine->log.isEmpty());

    // Another headset plugged during the muted call takes the call's mute.
    runtime().attachDevice(QStringLiteral("headset-2"));
    deliver();
    EXPECT_EQ(manager->deviceID(), QStringLiteral("headset-2"));
    // The new headset is brought to the mute of the active call, not the call to the state of the
    // headset. The engine's log stays empty to the end of the test.
    EXPECT_TRUE(runtime().isDeviceMuted());
    EXPECT_NE(manager->muteLock(), firstLock);

    // Only held calls left: the headset is locked at the mute of the call held last.
    engine->calls[1].callIsHeld = true;
    post(VQX3CallDidHoldNotification, 1);
    post(VQX3CallDidEndNotification, 2);
    deliver();
    EXPECT_TRUE(manager->muteLock()->lockEnabled());
    // Call 1 is muted in the table and is the only call left, so its mute becomes the locked
    // state.
    EXPECT_TRUE(manager->muteLock()->lockedMuteState());
    EXPECT_TRUE(runtime().isDeviceMuted());
    EXPECT_TRUE(engine->log.isEmpty());
}

TEST_F(HeadsetSessionTest, ContactRecordsComeFromTheSessionAndItsResolvedContact) {
    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    // A null name, so that the name has to come from somewhere else.
    engine->add(1, QString());
    VQX3EnhancedAudioDeviceRemoteContact bob;
    bob.displayName = QStringLiteral("Bob Builder");
    bob.emailAddress = QStringLiteral("bob@lorimel.test");
    bob.callEndpoints = {{QStringLiteral("Work"), QStringLiteral("100")},
                         {QStringLiteral("Mobile"), QStringLiteral("200")},
                         {QStringLiteral("Work"), QStringLiteral("101")},
                         {QStringLiteral("Home"), QStringLiteral("300")},
                         {QStringLiteral("Other"), QStringLiteral("sips:bob@elsewhere.test")}};
    engine->contacts[1] = bob;
    const auto first = bridge->contactInfoForCallID(1);
    EXPECT_EQ(first.name(), QStringLiteral("5000")) << "the number stands in for a missing name";
    EXPECT_EQ(first.phone(), QStringLiteral("5000"));
    EXPECT_EQ(first.sipURI(), QStringLiteral("sip:5000@lorimel.test"));
    EXPECT_EQ(first.friendlyName(), QStringLiteral("Bob Builder"));
    EXPECT_EQ(first.email(), QStringLiteral("bob@lorimel.test"));
    // Of the two Work endpoints the later one wins, 101 over 100.
    EXPECT_EQ(first.workPhone(), QStringLiteral("101"));
    EXPECT_EQ(first.mobilePhone(), QStringLiteral("200"));
    EXPECT_EQ(first.homePhone(), QStringLiteral("300"));
    EXPECT_EQ(first.identifier(), 0);

    // Without a SIP remote address, the contact's first SIP endpoint is taken.
    engine->calls[1].remoteAddress = QStringLiteral("5000");
    // "5000" has no SIP scheme, so it does not count as an address. The endpoint is found by its
    // text and not its label, and "sips:" is accepted as well as "sip:".
    EXPECT_EQ(bridge->contactInfoForCallID(1).sipURI(), QStringLiteral("sips:bob@elsewhere.test"));

    // A conference gets name, number and SIP address only, and its id as conference id.
    engine->add(2, QStringLiteral("Weekly Planning"));
    engine->calls[2].isConference = true;
    // The conference gets the same contact on purpose: the null fields below then show that a
    // contact is ignored for conferences, not that none was found.
    engine->contacts[2] = bob;
    const auto conference = bridge->contactInfoForCallID(2);
    EXPECT_EQ(conference.name(), QStringLiteral("Weekly Planning"));
    EXPECT_TRUE(conference.friendlyName().isNull());
    EXPECT_TRUE(conference.workPhone().isNull());
    EXPECT_EQ(bridge->callInfoForCallID(2), VQX3EnhancedAudioDeviceCallInfo(2, 2, true));
    EXPECT_EQ(bridge->callInfoForCallID(1), VQX3EnhancedAudioDeviceCallInfo(1, 0, false));

    // A call with no session gives empty texts.
    const auto none = bridge->contactInfoForCallID(9);
    EXPECT_TRUE(none.name().isNull());
    EXPECT_TRUE(none.phone().isNull());
}

TEST_F(HeadsetSessionTest, ASkippedReportIsKeyedByItsCall) {
    startWithHeadset();
    auto manager = bridge->deviceCallManager();
    engine->add(1);
    engine->add(2);
    engine->active = 1;
    post(VQX3NotificationCallDidEstablish, 1);
    post(VQX3IncomingCall, 2);
    deliver();
    runtime().takeCommands();
    manager->requestMute();
    ASSERT_EQ(manager->pendingSkipCount(), 1);
    // A mute report naming another call, before the headset's report of the request,
    // is not taken for it: it is acted on, and the request's report is still skipped.
    manager->notifyCallDidChangeStateWithChangeInfo(
        VQX3PlantronicsCallStatusChangeInfo(11, 0, VQX3EnhancedAudioDeviceCallInfo(tokenOf(2))));
    // The report above was handed straight to the manager, so it is sure to come before the one
    // the runtime has queued. It names call 2, and the entry for call 1 stays. The mute still goes
    // to call 1, the active call.
    EXPECT_EQ(manager->pendingSkipCount(), 1);
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("setMuted:1:1")}));
    deliver();
    EXPECT_EQ(manager->pendingSkipCount(), 0);
    // The log has not grown: the queued report used up the entry instead of muting the call a
    // second time.
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("setMuted:1:1")}));
}
