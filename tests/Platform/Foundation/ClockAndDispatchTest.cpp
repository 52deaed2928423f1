#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"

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
