#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/TimerCoalescing.h"

#include "support/TestSupport.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

TEST(ManualClockTest, RunsDueWorkInTimeOrderWithNowAtTheDueTime) {
    auto clock = std::make_shared<ManualClock>();
    const QDateTime start = clock->now();
    QStringList order;
    QList<qint64> at;
    clock->schedule(2.0, false, [&] {
        order << "two";
        at << start.secsTo(clock->now());
    });
    clock->schedule(1.0, false, [&] {
        order << "one";
        at << start.secsTo(clock->now());
    });
    auto repeating = clock->schedule(1.5, true, [&] { order << "tick"; });
    clock->advance(3.0);
    EXPECT_EQ(order, QStringList({"one", "tick", "two", "tick"}));
    EXPECT_EQ(at, QList<qint64>({1, 2}));
    EXPECT_EQ(repeating->fireDate(), start.addMSecs(4500));
    repeating->cancel();
    clock->advance(10);
    EXPECT_EQ(order.size(), 4);
    EXPECT_FALSE(repeating->isActive());
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST(DispatchTest, MainQueueWorkRunsLaterNeverInsideTheCall) {
    bool ran = false;
    dispatchMain([&] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(TestSupport::runUntil([&] { return ran; }));
}

TEST(DispatchTest, GlobalWorkHandsItsResultBackToTheMainThread) {
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    QThread* mainThread = QThread::currentThread();
    dispatchGlobal([&] {
        dispatchMain([&] {
            onMain = QThread::currentThread() == mainThread;
            done = true;
        });
    });
    EXPECT_TRUE(TestSupport::runUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(DispatchTest, AfterFollowsTheInstalledClockAndRespectsItsContext) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    int fired = 0;
    auto context = std::make_unique<QObject>();
    dispatchAfter(10.0, [&] { ++fired; });
    dispatchAfter(10.0, context.get(), [&] { ++fired; });
    clock->advance(9.9);
    EXPECT_EQ(fired, 0);
    context.reset();
    clock->advance(0.2);
    EXPECT_EQ(fired, 1);
}

TEST(DispatchTest, SystemClockTimersFireOnTheEventLoop) {
    bool fired = false;
    auto timer = dispatchAfter(0.01, [&] { fired = true; });
    ASSERT_TRUE(timer);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(TestSupport::runUntil([&] { return fired; }));
    EXPECT_FALSE(timer->isActive());

    // Dropping the handle leaves the work scheduled; cancelling stops it.
    int runs = 0;
    dispatchAfter(0.01, [&] { ++runs; });
    auto cancelled = dispatchAfter(0.01, [&] { runs += 100; });
    cancelled->cancel();
    EXPECT_TRUE(TestSupport::runUntil([&] { return runs > 0; }));
    TestSupport::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(DispatchTest, LongOneShotsEndOnTheWholeSecondWhenThatIsAtMostFivePercentLater) {
    struct Case {
        qint64 delay;
        qint64 now;
        qint64 expected;
    };
    const Case cases[] = {
        {500, 10'700, 500},       // under a second: as asked
        {5'000, 10'000, 5'000},   // a whole second away: 20% later, kept
        {5'000, 10'300, 5'000},   // 14% later, kept
        {5'000, 10'800, 5'200},   // 4% later: on the second
        {5'000, 10'750, 5'250},   // exactly 5%
        {1'000, 10'999, 1'001},   // on the second, never before the asked time
        {1'000, 10'000, 1'000},   // the next second is 100% later
        {55'000, 10'123, 55'877}, // long delays always reach a second
        {20'000, 10'000, 21'000}, // already on a second: the next one, 5% later
        {20'000, 10'500, 20'500}, // asked for the half second: the whole one after it
        {30'000, 10'999, 30'001}, // just before a second
        {20'000, 10'499, 20'501}, // just before the half second
    };
    // Where Qt ends a coarse one-shot of 20 s or more, started a hair after the millisecond
    // now of the monotonic clock: very coarse, the interval rounded to the nearest second
    // (half a second up), one second more when now is past its half.
    const auto qtVeryCoarseEnd = [](qint64 intervalMs, qint64 nowMs) {
        const qint64 seconds = (intervalMs / 500 + 1) / 2;
        return (nowMs / 1000 + seconds + (nowMs % 1000 >= 500 ? 1 : 0)) * 1000;
    };
    for (const Case& c : cases) {
        const qint64 delay = coalescedOneShotDelay(c.delay, c.now);
        EXPECT_EQ(delay, c.expected) << c.delay << " ms from " << c.now;
        EXPECT_GE(delay, c.delay);
        if (delay >= 20'000) {
            // Qt ends it on the very second asked for, not a second later.
            EXPECT_EQ(qtVeryCoarseEnd(coarseOneShotInterval(delay), c.now), c.now + delay)
                << c.delay << " ms from " << c.now;
        }
    }
}
