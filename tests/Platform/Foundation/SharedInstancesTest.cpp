#include "Platform/Foundation/SharedInstances.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

TEST(SharedSlotTest, AResetBringsEverySlotBackToItsFirstState) {
    SharedSlot<QString> plain;
    *plain = QStringLiteral("left over");

    int resets = 0;
    SharedSlot<int> counted([&resets](int& value) {
        ++resets;
        value = -1;
    });
    *counted = 7;

    SharedSlot<QString> started(std::make_shared<QString>(QStringLiteral("first")),
                                [](QString& value) { value = QStringLiteral("first"); });
    EXPECT_EQ(*started, QStringLiteral("first"));
    *started = QStringLiteral("changed");

    std::mutex guard;
    SharedSlot<std::shared_ptr<int>> guarded(guard);
    *guarded = std::make_shared<int>(3);
    const std::weak_ptr<int> made = *guarded;

    resetSharedInstances();
    EXPECT_TRUE(plain->isNull());
    EXPECT_EQ(*counted, -1);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(*started, QStringLiteral("first"));
    EXPECT_FALSE(*guarded);
    EXPECT_TRUE(made.expired()) << "the old value goes at the reset";
    EXPECT_TRUE(guard.try_lock()) << "and the mutex is free again";
    guard.unlock();
}

TEST(SharedSlotTest, AResetAfterTheSlotIsGoneDoesNothing) {
    int resets = 0;
    {
        SharedSlot<int> gone([&resets](int&) { ++resets; });
    }
    resetSharedInstances();
    EXPECT_EQ(resets, 0);
}
