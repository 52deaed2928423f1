#include "fixtures/CallEngine/CallEngineFixture.h"

#include "Sources/CallUI/VQX3CallMenuRecordingState.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using CallMenuRecordingStateTest = CallEngineTest;

TEST_F(CallMenuRecordingStateTest, TheRecordingEntryReadsItsCallWithoutHoldingItAndForgetsAnEndedCall) {
    auto call = placeAnsweredCall();
    ASSERT_TRUE(call);
    const long holders = call.use_count();
    auto entry = VQX3MenuNode::make({.identifier = VQX3MenuNode::RecordingFeatureIdentifier,
                                     .callSession = VQX3CallMenuRecordingState::make(call)});
    EXPECT_EQ(call.use_count(), holders) << "the entry holds its call weakly";
    EXPECT_EQ(VQX3CallMenuRecordingState::sessionOf(*entry), call);
    // A two-party call has no recording to pause or resume: the plain row.
    entry->updateMenuItemHeight();
    EXPECT_EQ(entry->heightOfView(), 30);

    std::weak_ptr<VQX3CallSession> ended = call;
    call->endCall();
    call.reset();
    ASSERT_TRUE(TestSupport::runUntil([&] { return ended.expired(); }, 10000));
    EXPECT_FALSE(VQX3CallMenuRecordingState::sessionOf(*entry));
    const auto state = entry->callSession();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->pauseRecordingCapabilityAllowed());
    EXPECT_FALSE(state->resumeRecordingCapabilityAllowed());
    EXPECT_FALSE(state->isConferenceRecordingPaused());
    entry->updateMenuItemHeight();
    EXPECT_EQ(entry->heightOfView(), 30);

    // An entry without a call's state has no call.
    EXPECT_FALSE(VQX3CallMenuRecordingState::sessionOf(*VQX3MenuNode::make(VQX3MenuNode::Values{})));
}
