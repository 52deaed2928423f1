/*
 * Connects a simulated headset to the call engine and checks that calls, mute and hold stay in
 * step whichever side starts the change. The application side acts through the call sessions and
 * the manager, the headset side through the simulated runtime, which also records the commands
 * sent to the device. Work passes back and forth between the two, so the tests pump both with
 * deliver or deliverUntil before they look. Reading the recorded commands also empties the record,
 * so each look covers only what was sent since the one before.
 */
#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Headset/SimulatedSpokesRuntime.h"
#include "Sources/Calls/VQX3HeadsetCallEngine.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceCallTokens.h"
#include "Sources/Devices/VQX3EnhancedAudioDeviceInteractionController.h"

#include "support/TestSupport.h"

// A headset on the simulated runtime, bridged to the call engine of a signed-in user
// on the simulated call server.
class HeadsetBridgeTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        // The provider builds a headset engine that asks the fixture for its manager when needed
        // instead of keeping a copy. It has to be set before the bridge is created below, and both
        // lambdas refer to this fixture.
        VQX3EnhancedAudioDeviceInteractionController::setCallEngineProvider(
            [this] { return std::make_shared<VQX3HeadsetCallEngine>([this] { return manager; }); });
        // The headset is attached before the bridge exists, so the bridge has to find a device
        // that is already there. The assertion at the end of SetUp stops a test whose bridge has
        // no active device.
        runtime().attachDevice(QStringLiteral("headset-1"));
        bridge = VQX3EnhancedAudioDeviceInteractionController::create();
        deliver();
        ASSERT_TRUE(bridge->deviceCallManager() && bridge->deviceCallManager()->hasActiveDevice());
    }
    void TearDown() override {
        // The bridge goes first and the runtime is drained next, while the manager and the rest of
        // the base fixture still exist. Tearing down the base earlier could leave pending headset
        // work with a call engine that is gone.
        bridge.reset();
        runtime().waitUntilIdle();
        CallEngineTest::TearDown();
    }

    static SimulatedSpokesRuntime& runtime() { return SimulatedSpokesRuntime::shared(); }
    void deliver() {
        // Two rounds are run because one side's reaction can create work for the other: a headset
        // event changes the call, and the changed call may send a command back.
        runtime().waitUntilIdle();
        settle();
        runtime().waitUntilIdle();
        settle();
    }
    bool deliverUntil(const std::function<bool()>& condition) {
        // The condition is tested before each delivery, so nothing is pumped once it holds. After
        // 50 rounds the loop gives up, and the last test of the condition becomes the result, so a
        // missing event fails the test instead of hanging it.
        for (int i = 0; i < 50 && !condition(); ++i) {
            deliver();
        }
        return condition();
    }
    qint32 tokenOf(const std::shared_ptr<VQX3CallSession>& session) const {
        // Only an existing token is looked up. A call without one yields 0, so asking never
        // creates a token as a side effect.
        return bridge->callTokens()->existingTokenForCallID(session->callId()).value_or(0);
    }
    // The call commands sent since the last look, mute requests included.
    QStringList commands() {
        QStringList names;
        for (const auto& command : runtime().takeCommands()) {
            names << command.name;
        }
        return names;
    }

    std::shared_ptr<VQX3EnhancedAudioDeviceInteractionController> bridge;
};

TEST_F(HeadsetBridgeTest, AnIncomingCallRingsTheHeadsetAndTheHeadsetAnswersIt) {
    auto session = receiveCall(QStringLiteral("5000"), QStringLiteral("Test Line"));
    ASSERT_TRUE(session);
    const auto sent = runtime().takeCommands();
    // The exact size checks that the call was announced once, and as a fatal assertion it also
    // guards the index used below.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].name, QStringLiteral("incomingCall"));
    EXPECT_EQ(sent[0].contactName, session->identity().remoteDisplayName());
    EXPECT_EQ(sent[0].phone, session->identity().remoteDisplayNumber());
    EXPECT_EQ(runtime().callState(tokenOf(session)), QStringLiteral("ringing"));

    runtime().answer(tokenOf(session));
    ASSERT_TRUE(deliverUntil([&] { return session->callState() == KXCallState::Established; }));
    deliver();
    // The engine's own "established" finds the headset already in step: nothing more is sent.
    EXPECT_EQ(commands(), QStringList());
    EXPECT_EQ(runtime().callState(tokenOf(session)), QStringLiteral("active"));

    // Ending it on the headset ends it in the application.
    const qint64 callId = session->callId();
    runtime().end(tokenOf(session));
    // The test still holds the session pointer, so the end of the call is judged by the manager no
    // longer finding its ID.
    ASSERT_TRUE(deliverUntil([&] { return !manager->callSessionWithID(callId); }));
    EXPECT_EQ(commands(), QStringList());
}

TEST_F(HeadsetBridgeTest, MuteGoesBothWaysWithoutAnEchoLoop) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    deliver();
    // Besides checking the setup commands, this empties the record, so the empty lists expected
    // below concern only the mute presses.
    EXPECT_EQ(commands(), QStringList({QStringLiteral("outgoingCall"), QStringLiteral("answeredCall")}));

    // The headset mutes: the call mutes, and nothing is sent back to the headset.
    runtime().pressMute();
    ASSERT_TRUE(deliverUntil([&] { return session->media().isAudioMuted(); }));
    // The extra delivery gives a wrong echo time to show up; checking right after the mute could
    // miss a command still on its way.
    deliver();
    EXPECT_EQ(commands(), QStringList());
    runtime().pressMute();
    ASSERT_TRUE(deliverUntil([&] { return !session->media().isAudioMuted(); }));
    deliver();
    EXPECT_EQ(commands(), QStringList());

    // The application mutes: the headset is told once, and its report is not applied back.
    session->setAudioMuted(true);
    ASSERT_TRUE(deliverUntil([&] { return runtime().isDeviceMuted(); }));
    deliver();
    EXPECT_EQ(commands(), QStringList({QStringLiteral("mute")}));
    EXPECT_TRUE(session->media().isAudioMuted());
    // No skip may be left pending after the headset has reported the mute it was told to make.
    // Otherwise the unmute that follows would start from a count that is out of step.
    EXPECT_EQ(bridge->deviceCallManager()->pendingSkipCount(), 0);
    session->setAudioMuted(false);
    ASSERT_TRUE(deliverUntil([&] { return !runtime().isDeviceMuted(); }));
    deliver();
    EXPECT_EQ(commands(), QStringList({QStringLiteral("unmute")}));
    EXPECT_FALSE(session->media().isAudioMuted());
}

TEST_F(HeadsetBridgeTest, HoldAndResumeFromEitherSideStayInStep) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    deliver();
    // Discards the commands from placing and answering the call.
    commands();
    const qint32 token = tokenOf(session);

    runtime().hold(token);
    ASSERT_TRUE(deliverUntil([&] { return session->callState() == KXCallState::Held; }));
    deliver();
    EXPECT_EQ(commands(), QStringList());
    runtime().resume(token);
    ASSERT_TRUE(deliverUntil([&] { return session->callState() == KXCallState::Established; }));
    deliver();
    EXPECT_EQ(commands(), QStringList());

    // From here the application starts the change, so exactly one command per step is expected,
    // where the headset's own hold and resume above expected none.
    manager->holdCallWithId(session->callId());
    ASSERT_TRUE(deliverUntil([&] { return session->callState() == KXCallState::Held; }));
    deliver();
    EXPECT_EQ(commands(), QStringList({QStringLiteral("holdCall")}));
    EXPECT_EQ(runtime().callState(token), QStringLiteral("held"));
    manager->unholdCallWithId(session->callId());
    ASSERT_TRUE(deliverUntil([&] { return session->callState() == KXCallState::Established; }));
    deliver();
    EXPECT_EQ(commands(), QStringList({QStringLiteral("resumeCall")}));
    EXPECT_EQ(runtime().callState(token), QStringLiteral("active"));
}

TEST_F(HeadsetBridgeTest, ACallIdBeyondThirtyTwoBitsStillNamesTheRightCall) {
    // This is 4294967299, whose low 32 bits are 3. Cut down to 32 bits, it could not be told from
    // the second call's ID.
    const qint64 bigId = (qint64(1) << 32) + 3;
    server->setNextClientCallId(bigId);
    auto first = receiveCall(QStringLiteral("5000"), QStringLiteral("Test Line"));
    ASSERT_TRUE(first);
    ASSERT_EQ(first->callId(), bigId);
    runtime().answer(tokenOf(first));
    ASSERT_TRUE(deliverUntil([&] { return first->callState() == KXCallState::Established; }));

    // A waiting call whose id has the same low 32 bits: the headset rejects that one only.
    server->setNextClientCallId(bigId & 0xffffffff);
    ASSERT_TRUE(receiveCall(QStringLiteral("5000"), QStringLiteral("Second Caller")));
    auto second = manager->callSessionWithID(3);
    ASSERT_TRUE(second);
    // Tokens are 32 bits wide while call IDs have 64, so they must come from a mapping. Plain
    // truncation would give 3 for both calls, and the reject could hit the wrong one.
    ASSERT_NE(tokenOf(first), tokenOf(second));
    runtime().reject(tokenOf(second));
    ASSERT_TRUE(deliverUntil([&] { return second->callState() == KXCallState::Ignored; }));
    // The established call must survive the rejection of the waiting one.
    EXPECT_EQ(first->callState(), KXCallState::Established);
}
