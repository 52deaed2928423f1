#include "Platform/Foundation/Clock.h"
#include "Sources/Meetings/VQX3EWSProvider.h"

#include <gtest/gtest.h>

namespace {

struct Provider : VQX3EWSProvider {
    using VQX3EWSProvider::setState;
};

} // namespace

TEST(EWSProviderTest, StopWaitsForAStartingProviderAndStopsARunningOne) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto provider = std::make_shared<Provider>();
    provider->stop();
    EXPECT_EQ(provider->state(), VQX3EWSProvider::StateIdle) << "an idle provider has nothing to stop";

    provider->setState(VQX3EWSProvider::StateStarting);
    provider->stop();
    EXPECT_EQ(provider->state(), VQX3EWSProvider::StateStarting);
    provider->setState(VQX3EWSProvider::StateRunning);
    clock->advance(0.9);
    EXPECT_EQ(provider->state(), VQX3EWSProvider::StateRunning);
    clock->advance(0.2);
    EXPECT_EQ(provider->state(), VQX3EWSProvider::StateStopped) << "the retry a second later stops it";

    // A retry pending when the provider goes away does nothing.
    auto gone = std::make_shared<Provider>();
    gone->setState(VQX3EWSProvider::StateStarting);
    gone->stop();
    gone.reset();
    clock->advance(2.0);
    EXPECT_EQ(clock->pendingCount(), 0);
    Clock::setCurrent(nullptr);
}
