/*
 * Joins a simulated conference as an ordinary participant, lets the server mute the room and then
 * extends the active call. The extend has to lift the remote mute before it finishes, send a
 * single extend request and post its completion notification.
 */
#include "CallFeaturesFixture.h"

#include "support/TestSupport.h"

#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/Container/VQX3Container.h"

TEST_F(CallFeaturesTest, ExtendingAConferenceTheServerMutedUnmutesFirst) {
    provision({KXCallFeatureService::ExtendCall});
    auto bridge = server->addConference(QStringLiteral("7000"), QStringLiteral("Weekly Planning"));
    bridge->addParticipant(QStringLiteral("Avery"), QStringLiteral("avery@lorimel.test"), true);
    bridge->setModeratorPasscode(QStringLiteral("9999")); // Alice joins as a participant
    auto calls = VQX3Container::defaultContainer()->component<VQX3CallSessionManager>();
    auto session = calls->startCallWithNumber(QStringLiteral("7000"), std::nullopt, nullptr);
    ASSERT_TRUE(session);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return session->callState() == KXCallState::Established && session->conferenceLocalParticipant(); }));
    bridge->muteAll();
    // The mute has to arrive from the server, and the session has to be allowed to lift it.
    // Without both, the unmute check after the extend would prove nothing.
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->media().isAudioMutedByRemote(); }));
    ASSERT_TRUE(session->moderation().unmuteLocalParticipantCapabilityAllowed());

    manager->extendActiveCall();
    // The mute state, the request count and the notification are read after the pending flag
    // clears, because extendActiveCall returns before its work is done.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !manager->isExtendActiveCallRequestPending(); }));
    EXPECT_FALSE(session->media().isAudioMutedByRemote()) << "unmuted before the extend";
    EXPECT_EQ(features().requestCount(Alice, SimulatedCallFeatures::Request::ExtendCall), 1);
    EXPECT_FALSE(recorder->named(VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification).isEmpty());
    session->endCall();
    settle();
}
