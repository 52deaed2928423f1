#include "Platform/Desktop/SystemClockSource.h"

#include <gtest/gtest.h>

#include <cstdint>

// The kernel cancels the clock timer for every adjustment of the wall clock, down to a
// few microseconds; only a step someone would notice reaches the subscribers (each one
// reconnects the calendar and reloads the history).
TEST(SystemClockSourceTest, OnlyAStepOfASecondOrMoreSinceTheLastOneToldIsAChange) {
    constexpr std::int64_t second = 1'000'000'000;
    const std::int64_t told = 1'700'000'000 * second;
    struct Case {
        std::int64_t offset;
        bool step;
    };
    const Case cases[] = {
        {told, false},         {told + 3'000, false}, {told - 3'000, false},        {told + second - 1, false},
        {told + second, true}, {told - second, true}, {told + 3600 * second, true}, {told - 86400 * second, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimerfdSystemClockSource::isStep(told, c.offset), c.step) << (c.offset - told);
    }
    // Read twice in a row, the offset has not moved by a step.
    const std::int64_t first = TimerfdSystemClockSource::wallClockOffset();
    EXPECT_FALSE(TimerfdSystemClockSource::isStep(first, TimerfdSystemClockSource::wallClockOffset()));
}
