#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Headset/SimulatedSpokesRuntime.h"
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

namespace {

using Runtime = SimulatedSpokesRuntime;
using Step = SimulatedSpokesRuntime::Step;

// The application's calls as a plain table, with every operation the bridge asks for.
class FakeCallEngine : public VQX3EnhancedAudioDeviceCallEngine {
public:
    std::optional<VQX3EnhancedAudioDeviceCallSnapshot> callSessionWithID(qint64 callId) const override {
        auto it = calls.find(callId);
        if (it == calls.end()) {
            return std::nullopt;
        }
        return it->second;
    }
    std::optional<qint64> findActiveCall() const override { return active; }
    void acceptAudioCallWithId(qint64 callId) override { log << QStringLiteral("accept:%1").arg(callId); }
    void ignoreOrEndCallWithId(qint64 callId) override { log << QStringLiteral("ignoreOrEnd:%1").arg(callId); }
    void ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion) override {
        log << QStringLiteral("end:%1").arg(callId);
        completion(endSucceeds);
    }
    void holdCallWithId(qint64 callId) override { log << QStringLiteral("hold:%1").arg(callId); }
    void unholdCallWithId(qint64 callId) override { log << QStringLiteral("unhold:%1").arg(callId); }
    void setAudioMuted(qint64 callId, bool muted) override {
        log << QStringLiteral("setMuted:%1:%2").arg(callId).arg(muted);
        calls[callId].isAudioMuted = muted;
    }

    void add(qint64 callId, const QString& name = QStringLiteral("Bob")) {
        VQX3EnhancedAudioDeviceCallSnapshot snapshot;
        snapshot.callId = callId;
        snapshot.remoteDisplayName = name;
        snapshot.remoteDisplayNumber = QStringLiteral("5000");
        snapshot.remoteAddress = QStringLiteral("sip:5000@lorimel.test");
        calls[callId] = snapshot;
    }

    std::map<qint64, VQX3EnhancedAudioDeviceCallSnapshot> calls;
    std::optional<qint64> active;
    bool endSucceeds = true;
    QStringList log;
};

class HeadsetSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
        engine = std::make_shared<FakeCallEngine>();
        VQX3EnhancedAudioDeviceInteractionController::setCallEngineProvider([this] { return engine; });
    }
    void TearDown() override {
        bridge.reset();
        deliver();
    }

    Runtime& runtime() { return Runtime::shared(); }
    // Lets the runtime's thread deliver what it queued and the main thread act on it.
    void deliver() {
        runtime().waitUntilIdle();
        TestSupport::processEvents(5);
    }
    void startWithHeadset() {
        runtime().attachDevice(QStringLiteral("headset-1"));
        bridge = VQX3EnhancedAudioDeviceInteractionController::create();
        ASSERT_TRUE(bridge->isSessionOpen());
        deliver();
        ASSERT_TRUE(bridge->deviceCallManager()->hasActiveDevice());
        runtime().takeCommands();
    }
    static void post(const QString& name, qint64 callId) {
        NotificationCenter::defaultCenter().post(name, QVariant::fromValue<qlonglong>(callId));
    }
    qint32 tokenOf(qint64 callId) const { return bridge->callTokens()->existingTokenForCallID(callId).value_or(0); }

    std::shared_ptr<ManualClock> clock;
    std::shared_ptr<FakeCallEngine> engine;
    std::shared_ptr<VQX3EnhancedAudioDeviceInteractionController> bridge;
};

} // namespace

TEST_F(HeadsetSessionTest, ASetUpFailingAtAnyStepLeavesNothingRegisteredWithTheRuntime) {
    runtime().attachDevice(QStringLiteral("headset-1"));
    deliver();
    VQX3EnhancedAudioDeviceCallManager::performSetUp();
    const std::vector<Step> steps = {
        Step::GetSessionManager, Step::RegisterSession,         Step::GetAuxiliary,
        Step::GetCallCommand,    Step::RegisterSessionCallback, Step::RegisterManagerCallback};
    for (Step step : steps) {
        SCOPED_TRACE(static_cast<int>(step));
        runtime().setFailure(step, SpokesFailure);
        EXPECT_EQ(VQX3EnhancedAudioDeviceCallManager::create(QStringLiteral("session"), nullptr), nullptr);
        EXPECT_EQ(runtime().registeredSessionCount(), 0);
        EXPECT_EQ(runtime().sessionCallbackCount(), 0);
        EXPECT_EQ(runtime().managerCallbackCount(), 0);
        EXPECT_EQ(runtime().deviceCallbackCount(), 0);
        EXPECT_EQ(runtime().outstandingReferences(), 0);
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
    bridge->cleanUp();
    EXPECT_FALSE(bridge->isSessionOpen());
    EXPECT_EQ(runtime().registeredSessionCount(), 0);
    bridge.reset();
    EXPECT_FALSE(runtime().isRunning());

    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    EXPECT_EQ(runtime().startCount(), 2);
    EXPECT_NE(runtime().selectedSession(), firstSession);
    EXPECT_EQ(bridge->deviceCallManager()->callIDOfCallInState(VQX3EnhancedAudioDeviceCallManager::Incoming),
              std::nullopt);
}

TEST_F(HeadsetSessionTest, CallIdsBeyondThirtyTwoBitsStillNameTheRightCall) {
    startWithHeadset();
    // Two calls whose ids share their low 32 bits.
    const qint64 big = (qint64(1) << 32) + 5;
    const qint64 small = 5;
    const qint64 huge = (qint64(1) << 31) + 7;
    engine->add(big);
    engine->add(small);
    engine->add(huge);
    post(QStringLiteral("VQX3IncomingCall"), big);
    post(QStringLiteral("VQX3IncomingCall"), small);
    post(QStringLiteral("VQX3IncomingCall"), huge);
    const auto commands = runtime().takeCommands();
    ASSERT_EQ(commands.size(), 3);
    EXPECT_NE(commands[0].call.callId, commands[1].call.callId);
    for (const auto& command : commands) {
        EXPECT_GT(command.call.callId, 0);
        EXPECT_EQ(command.contactName, QStringLiteral("Bob"));
    }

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
    post(QStringLiteral("VQX3IncomingCall"), 41);
    const qint32 token = tokenOf(41);
    post(QStringLiteral("VQX3CallDidEndNotification"), 41);
    EXPECT_EQ(runtime().takeCommandNames(), QStringList({QStringLiteral("incomingCall:%1").arg(token),
                                                         QStringLiteral("terminateCall:%1").arg(token)}));

    CallData unknown;
    unknown.callId = 9999;
    runtime().sendCallState(1, unknown);
    runtime().answer(token); // the call is gone: its token names nothing now
    runtime().end(0);
    deliver();
    EXPECT_TRUE(engine->log.isEmpty());
    EXPECT_EQ(bridge->deviceCallManager()->callIDOfCallInState(VQX3EnhancedAudioDeviceCallManager::Active),
              std::nullopt);

    // Ending a call the headset never knew sends nothing.
    post(QStringLiteral("VQX3CallDidEndNotification"), 77);
    EXPECT_TRUE(runtime().takeCommandNames().isEmpty());
}

TEST_F(HeadsetSessionTest, CommandsAreSentOnlyForRealChangesOfTheHeadsetSideState) {
    startWithHeadset();
    engine->add(1);
    const std::vector<std::pair<QString, QString>> steps = {
        {QStringLiteral("VQX3IncomingCall"), QStringLiteral("incomingCall")},
        {QStringLiteral("VQX3IncomingCall"), QString()},
        {QStringLiteral("VQX3NotificationCallDidEstablish"), QStringLiteral("answeredCall")},
        {QStringLiteral("VQX3NotificationRemoteCallJoinDidFinish"), QString()},
        {QStringLiteral("VQX3NotificationCallDidEstablish"), QString()},
        {QStringLiteral("VQX3CallDidEndNotification"), QStringLiteral("terminateCall")},
        {QStringLiteral("VQX3NotificationRemoteCallJoinDidFinish"), QStringLiteral("insertCall")},
    };
    for (const auto& [notification, command] : steps) {
        SCOPED_TRACE(notification.toStdString());
        post(notification, 1);
        QStringList names;
        for (const auto& sent : runtime().takeCommands()) {
            if (sent.name != QLatin1String("mute") && sent.name != QLatin1String("unmute")) {
                names << sent.name;
            }
        }
        EXPECT_EQ(names, command.isEmpty() ? QStringList() : QStringList({command}));
    }

    // A notification without a call id is only logged.
    TestSupport::LogCapture log;
    NotificationCenter::defaultCenter().post(QStringLiteral("VQX3IncomingCall"), QStringLiteral("one"));
    EXPECT_TRUE(log.contains(QStringLiteral("Unexpected call id: 'one' in notification 'VQX3IncomingCall'")));
    EXPECT_TRUE(runtime().takeCommands().isEmpty());
}

TEST_F(HeadsetSessionTest, AFailedEndOnTheHeadsetPutsTheCallBackAndHoldsFollowTheLastHeldCall) {
    startWithHeadset();
    engine->add(1);
    engine->add(2);
    post(QStringLiteral("VQX3NotificationCallDidEstablish"), 1);
    post(QStringLiteral("VQX3NotificationCallDidEstablish"), 2);
    auto manager = bridge->deviceCallManager();
    engine->calls[1].callIsHeld = true;
    post(QStringLiteral("VQX3CallDidHoldNotification"), 1);
    engine->calls[2].callIsHeld = true;
    post(QStringLiteral("VQX3CallDidHoldNotification"), 2);
    EXPECT_EQ(manager->lastHeldCallID(), 2);
    post(QStringLiteral("VQX3CallDidEndNotification"), 2);
    EXPECT_EQ(manager->lastHeldCallID(), 1);
    runtime().takeCommands();

    // The user declines to end the call that the headset ended: it comes back as active.
    engine->endSucceeds = false;
    runtime().end(tokenOf(1));
    deliver();
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("end:1")}));
    const auto names = runtime().takeCommandNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_TRUE(names.first().startsWith(QStringLiteral("insertCall:")));
    EXPECT_EQ(manager->stateOfCallID(1), VQX3EnhancedAudioDeviceCallManager::Active);
}

TEST_F(HeadsetSessionTest, TheMuteLockUndoesTheHeadsetsMuteWhileNoCallIsActive) {
    startWithHeadset();
    ASSERT_TRUE(bridge->deviceCallManager()->muteLock()->lockEnabled());
    runtime().pressMute();
    deliver();
    deliver();
    EXPECT_FALSE(runtime().isDeviceMuted());
    EXPECT_TRUE(engine->log.isEmpty());

    // A muted call put on hold: the headset keeps its mute while nothing else is active.
    engine->add(1);
    engine->active = 1;
    post(QStringLiteral("VQX3NotificationCallDidEstablish"), 1);
    engine->calls[1].isAudioMuted = true;
    post(QStringLiteral("VQX3CallDidChangeMuteStatusNotification"), 1);
    deliver();
    EXPECT_TRUE(runtime().isDeviceMuted());
    engine->calls[1].callIsHeld = true;
    engine->active.reset();
    post(QStringLiteral("VQX3CallDidHoldNotification"), 1);
    deliver();
    EXPECT_TRUE(bridge->deviceCallManager()->muteLock()->lockEnabled());
    runtime().pressMute();
    deliver();
    deliver();
    EXPECT_TRUE(runtime().isDeviceMuted());

    // The last call ends: the headset is unmuted and held so.
    post(QStringLiteral("VQX3CallDidEndNotification"), 1);
    deliver();
    EXPECT_FALSE(runtime().isDeviceMuted());
    EXPECT_TRUE(engine->log.isEmpty());
}

TEST_F(HeadsetSessionTest, ASkippedReportIsKeptOnlyForAHeadsetThatIsThereAndOnlyForAWhile) {
    bridge = VQX3EnhancedAudioDeviceInteractionController::create();
    auto manager = bridge->deviceCallManager();
    // Without a headset nothing can report the change: nothing is kept to skip.
    manager->requestMute();
    EXPECT_EQ(manager->pendingSkipCount(), 0);

    runtime().attachDevice(QStringLiteral("headset-1"));
    deliver();
    engine->add(1);
    engine->active = 1;
    post(QStringLiteral("VQX3NotificationCallDidEstablish"), 1);
    deliver();
    runtime().takeCommands();
    manager->requestMute();
    EXPECT_EQ(manager->pendingSkipCount(), 1);
    // The report comes too late: it is no longer taken for the application's own change.
    runtime().waitUntilIdle();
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
    runtime().waitUntilIdle();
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
    post(QStringLiteral("VQX3IncomingCall"), 1);
    runtime().answer(tokenOf(1));
    runtime().waitUntilIdle();
    bridge.reset();
    manager.reset();
    TestSupport::processEvents(5);
    EXPECT_TRUE(engine->log.isEmpty());
}

TEST_F(HeadsetSessionTest, TwoCallEventsReachTheSessionInTheOrderTheRuntimeReportedThem) {
    startWithHeadset();
    engine->add(1);
    post(QStringLiteral("VQX3IncomingCall"), 1);
    runtime().answer(tokenOf(1));
    runtime().hold(tokenOf(1));
    deliver();
    EXPECT_EQ(engine->log, QStringList({QStringLiteral("accept:1"), QStringLiteral("hold:1")}));
    EXPECT_EQ(bridge->deviceCallManager()->stateOfCallID(1), VQX3EnhancedAudioDeviceCallManager::Held);
}

TEST_F(HeadsetSessionTest, RecordsConvertTextsWithinTheirFixedCapacities) {
    // A call id beyond 32 bits reaches a record as its low 32 bits, and comes back sign-extended.
    const VQX3EnhancedAudioDeviceCallInfo info((qint64(1) << 32) + 0x80000001LL, 0, true);
    auto call = info.plantronicsCall();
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
    EXPECT_EQ(std::u32string(record->getName()), std::u32string(U"Zo\U0001F600"));
    record->setPhone(nullptr);
    EXPECT_EQ(record->getPhone()[0], U'\0');

    // A call request's name filling all 128 characters is read whole and no further.
    ContactData data;
    for (char32_t& c : data.name) {
        c = U'n';
    }
    data.friendlyName[0] = U'F';
    data.id = 12;
    const auto contact = VQX3EnhancedAudioDeviceContactInfo::contactInfoWithContactData(data);
    EXPECT_EQ(contact.name(), QString(128, QLatin1Char('n')));
    EXPECT_EQ(contact.friendlyName(), QStringLiteral("F"));
    EXPECT_EQ(contact.identifier(), 12);
    EXPECT_FALSE(contact.email().isNull());
    EXPECT_TRUE(contact.email().isEmpty());
    EXPECT_FALSE(contact.description().contains(QStringLiteral("nnnn")));
}
