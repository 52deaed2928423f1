#include "Sources/Core/VQX3ScreenStateMonitor.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

class ScreenStateMonitorTest : public testing::Test {
protected:
    void SetUp() override { ScreenStateSource::setCurrent(source); }
    std::shared_ptr<ScreenStateSource> source = std::make_shared<ScreenStateSource>();
};

struct Flags {
    bool locked, sleeps, saver, session;
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const VQX3ScreenStateMonitor& monitor) {
    return {monitor.screenLocked(), monitor.screenSleeps(), monitor.screenSaverStateActive(),
            monitor.userSessionStateActive()};
}

TEST_F(ScreenStateMonitorTest, EventsSetAndClearTheirFlag) {
    VQX3ScreenStateMonitor monitor;
    EXPECT_EQ(flagsOf(monitor), (Flags{false, false, false, true}));

    const struct {
        ScreenStateEvent event;
        const char* method;
        Flags after;
    } steps[] = {
        {ScreenStateEvent::ScreenLocked, "lockScreen:", {true, false, false, true}},
        {ScreenStateEvent::ScreensSlept, "sleepScreen:", {true, true, false, true}},
        {ScreenStateEvent::ScreenSaverStarted, "screenSaverStart:", {true, true, true, true}},
        {ScreenStateEvent::SessionResignedActive, "userSessionResignActive:", {true, true, true, false}},
        {ScreenStateEvent::ScreenUnlocked, "unlockScreen:", {false, true, true, false}},
        {ScreenStateEvent::ScreensWoke, "wakeScreen:", {false, false, true, false}},
        {ScreenStateEvent::ScreenSaverStopped, "screenSaverStop:", {false, false, false, false}},
        {ScreenStateEvent::SessionBecameActive, "userSessionBecomeActive:", {false, false, false, true}},
    };
    for (const auto& step : steps) {
        TestSupport::LogCapture log;
        source->deliver(step.event);
        EXPECT_EQ(flagsOf(monitor), step.after) << step.method;
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3ScreenStateMonitor] Called method: %1").arg(step.method),
                                 KXULogLevel::Debug));
    }
}

TEST_F(ScreenStateMonitorTest, MonitorThatWentAwayHearsNothing) {
    auto first = std::make_unique<VQX3ScreenStateMonitor>();
    VQX3ScreenStateMonitor second;
    first.reset();
    source->deliver(ScreenStateEvent::ScreenLocked);
    EXPECT_TRUE(second.screenLocked());
}

} // namespace
