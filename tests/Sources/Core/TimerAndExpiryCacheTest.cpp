#include "Sources/Core/VQX3TimedExpiryCache.h"
#include "Sources/Core/VQX3Timer.h"

#include "Platform/Foundation/Clock.h"

#include <gtest/gtest.h>

namespace {

class ManualClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setCurrent(clock);
    }
    std::shared_ptr<ManualClock> clock;
};

struct Owner {
    int fired = 0;
};

} // namespace

using VQX3TimerTest = ManualClockTest;

TEST_F(VQX3TimerTest, RepeatingTimerNeverKeepsItsOwnerAndStopsWhenLetGo) {
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weakOwner = owner;
    auto timer = VQX3Timer::scheduledTimerWithTimeInterval(10, true, [weakOwner] {
        if (auto strong = weakOwner.lock()) {
            ++strong->fired;
        }
    });
    EXPECT_TRUE(timer->isValid());
    EXPECT_EQ(timer->fireDate(), clock->now().addSecs(10));
    clock->advance(25);
    EXPECT_EQ(owner->fired, 2);
    EXPECT_EQ(timer->fireDate(), clock->now().addSecs(5));

    owner.reset();
    EXPECT_TRUE(weakOwner.expired()); // the timer's chain held no reference to it
    timer.reset();
    EXPECT_EQ(clock->pendingCount(), 0);
}

TEST_F(VQX3TimerTest, StopAndFire) {
    int runs = 0;
    auto repeating = VQX3Timer::scheduledTimerWithTimeInterval(1, true, [&] { ++runs; });
    repeating->fire(); // a repeating timer keeps its schedule
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(repeating->isValid());
    repeating->stopTimer();
    repeating->stopTimer();
    EXPECT_FALSE(repeating->isValid());
    EXPECT_TRUE(repeating->fireDate().isNull());
    repeating->fire();
    clock->advance(5);
    EXPECT_EQ(runs, 1);

    auto oneShot = VQX3Timer::scheduledTimerWithTimeInterval(1, false, [&] { ++runs; });
    oneShot->fire();
    EXPECT_EQ(runs, 2);
    EXPECT_FALSE(oneShot->isValid());
    clock->advance(5);
    EXPECT_EQ(runs, 2);

    auto due = VQX3Timer::scheduledTimerWithTimeInterval(1, false, [&] { ++runs; });
    clock->advance(1);
    EXPECT_EQ(runs, 3);
    EXPECT_FALSE(due->isValid());
}

TEST_F(VQX3TimerTest, BlockMayReleaseItsOwnTimer) {
    std::unique_ptr<VQX3Timer> timer;
    int runs = 0;
    timer = VQX3Timer::scheduledTimerWithTimeInterval(1, true, [&] {
        ++runs;
        timer.reset();
    });
    timer->fire();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(timer, nullptr);
    clock->advance(3);
    EXPECT_EQ(runs, 1);
}

using VQX3TimedExpiryCacheTest = ManualClockTest;

TEST_F(VQX3TimedExpiryCacheTest, StoresReplacesAndRemoves) {
    VQX3TimedExpiryCache cache;
    cache.setObject(QStringLiteral("one"), QStringLiteral("k"));
    EXPECT_EQ(cache.objectForKey(QStringLiteral("k")).toString(), "one");
    cache.setObjectForKeyedSubscript(2, QStringLiteral("k"));
    EXPECT_EQ(cache.objectForKeyedSubscript(QStringLiteral("k")).toInt(), 2);
    cache.setObject(QVariant(), QStringLiteral("k"));
    EXPECT_FALSE(cache.objectForKey(QStringLiteral("k")).isValid());

    cache.setObject(1, QString());
    EXPECT_FALSE(cache.objectForKey(QString()).isValid());
    cache.setObject(3, QStringLiteral("")); // an empty key is still a key
    EXPECT_EQ(cache.objectForKey(QStringLiteral("")).toInt(), 3);
}

TEST_F(VQX3TimedExpiryCacheTest, SweepRemovesOnlyEntriesOlderThanTheInterval) {
    VQX3TimedExpiryCache cache(3600, 3600); // sweeps at 3600 s and 7200 s
    struct Case {
        const char* key;
        double storedAt;
        bool survivesSecondSweep;
    };
    const Case cases[] = {
        {"age 7200 at sweep", 0, false}, {"age 3601", 3599, false}, {"age 3600", 3600, true}, {"age 3599", 3601, true}};
    double now = 0;
    for (const Case& c : cases) {
        clock->advance(c.storedAt - now);
        now = c.storedAt;
        cache.setObject(true, QString::fromUtf8(c.key));
    }
    clock->advance(7199 - now);
    for (const Case& c : cases) {
        // reads ignore the age: everything is there until the sweep
        EXPECT_TRUE(cache.objectForKey(QString::fromUtf8(c.key)).isValid()) << c.key;
    }
    clock->advance(1);
    for (const Case& c : cases) {
        EXPECT_EQ(cache.objectForKey(QString::fromUtf8(c.key)).isValid(), c.survivesSecondSweep) << c.key;
    }
}

TEST_F(VQX3TimedExpiryCacheTest, StoringAgainRestartsTheAgeAndDefaultsKeepSevenDays) {
    VQX3TimedExpiryCache cache;
    EXPECT_EQ(cache.expiryTimeInterval(), 604800);
    cache.setObject(1, QStringLiteral("kept"));
    cache.setObject(1, QStringLiteral("refreshed"));
    clock->advance(604800 - 3600);
    cache.setObject(2, QStringLiteral("refreshed"));
    clock->advance(3600); // the sweep at seven days keeps what is exactly seven days old
    EXPECT_TRUE(cache.objectForKey(QStringLiteral("kept")).isValid());
    clock->advance(3600);
    EXPECT_FALSE(cache.objectForKey(QStringLiteral("kept")).isValid());
    EXPECT_EQ(cache.objectForKey(QStringLiteral("refreshed")).toInt(), 2);
}

TEST_F(VQX3TimedExpiryCacheTest, SweepTimerEndsWithTheCache) {
    {
        VQX3TimedExpiryCache cache(10, 1);
        EXPECT_EQ(clock->pendingCount(), 1);
    }
    EXPECT_EQ(clock->pendingCount(), 0);
    clock->advance(5);
}
