// The telephony headsets' off-hook, ring and mute lamps follow the calls, as the
// simulated HID service records them.

#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Sources/Calls/VQX3CallSession.h"

#include "support/TestSupport.h"

namespace {

class HeadsetLampsTest : public CallEngineTest {
protected:
    // "offHook ringing muted" as 0s and 1s.
    static QString lamps() {
        const auto lamps = SimulatedMediaDevices::sharedInstance().hidLamps();
        return QStringLiteral("%1%2%3").arg(int(lamps.offHook)).arg(int(lamps.ringing)).arg(int(lamps.muted));
    }
    // Counts the lamp updates the service has received, which lets a test tell a repeated send
    // from no send when the lamps look the same.
    static int updates() { return SimulatedMediaDevices::sharedInstance().hidLamps().updates; }
};

TEST_F(HeadsetLampsTest, RingOffHookAndMuteFollowAnIncomingCallUntilItEnds) {
    const auto incoming = receiveCall(QStringLiteral("5100"), QStringLiteral("Bob"));
    ASSERT_TRUE(incoming);
    ASSERT_EQ(incoming->callState(), KXCallState::Alerting);
    EXPECT_EQ(lamps(), QStringLiteral("010")) << "ringing";

    manager->acceptAudioCallWithId(incoming->callId());
    // The wait settles inside the condition, so the engine's pending work is carried out at every
    // poll and not just once before waiting.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        settle();
        return incoming->callState() == KXCallState::Established;
    }));
    EXPECT_EQ(lamps(), QStringLiteral("100")) << "answered: off hook, the ring stops";

    incoming->media().muteCall();
    ASSERT_TRUE(TestSupport::runUntil([&] {
        settle();
        return incoming->media().isAudioMuted();
    }));
    // Mute adds its digit and leaves the off-hook one alone: 100 becomes 101.
    EXPECT_EQ(lamps(), QStringLiteral("101"));

    // Holding keeps the line in use; only what changed is sent again.
    const int before = updates();
    manager->holdCallWithId(incoming->callId());
    settle();
    ASSERT_EQ(incoming->callState(), KXCallState::Held);
    // Only the first two digits are compared; what the mute lamp shows during a hold is left open.
    EXPECT_EQ(lamps().left(2), QStringLiteral("10")) << "held: still off hook";

    manager->endCallWithId(incoming->callId());
    settle();
    EXPECT_EQ(lamps(), QStringLiteral("000")) << "hung up: every lamp off";
    const int afterEnd = updates();
    EXPECT_GT(afterEnd, before);
    // Asks for a refresh when nothing has changed. The counter must stay where it is, since the
    // lamps would read 000 either way.
    manager->updateHeadsetLamps();
    EXPECT_EQ(updates(), afterEnd) << "an unchanged state is not sent again";
}

TEST_F(HeadsetLampsTest, AnOutgoingCallIsOffHookWhileItRingsAtTheFarEnd) {
    auto session = manager->startCallWithNumber(AnswersNumber, std::nullopt, nullptr);
    ASSERT_TRUE(session);
    settle();
    ASSERT_TRUE(waitUntilStarted(session));
    // Time is moved on by half a second so that the far end is ringing and has not answered yet,
    // which the next assertion confirms.
    advance(0.5);
    ASSERT_EQ(session->callState(), KXCallState::RemoteAlerting);
    EXPECT_EQ(lamps(), QStringLiteral("100")) << "the far end's ringing does not light the ring lamp";
    manager->endCallWithId(session->callId());
    settle();
    EXPECT_EQ(lamps(), QStringLiteral("000"));
}

} // namespace
