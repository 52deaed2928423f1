/*
 * Checks a process-wide register of slots, each holding one value reached through * and ->. A slot
 * takes part from its construction to its destruction. resetSharedInstances() brings the slots
 * still alive back to their first state, and filledSharedInstances() names those that hold
 * something such a reset would empty.
 */
#include "Platform/Foundation/SharedInstances.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>
#include <memory>
#include <mutex>

TEST(SharedSlotTest, AResetBringsEverySlotBackToItsFirstState) {
    SharedSlot<QString> plain;
    *plain = QStringLiteral("left over");

    int resets = 0;
    // Sets -1 and not int's default 0, so the check below shows that the slot keeps what this
    // function leaves.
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

namespace {
struct ProbedHooks {
    std::function<void()> first;
    std::function<int()> second;
    // std::tie makes a tuple of references; a hook added to the struct must be added here as well
    // to be seen through it.
    auto entries() const { return std::tie(first, second); }
};

ProbedHooks defaultHooks() {
    ProbedHooks hooks;
    hooks.second = [] { return 0; };
    return hooks;
}
} // namespace

// The probes name what a slot still holds: hooks, pointers and tables that one reset
// empties; a slot with a first state of its own is not asked.
TEST(SharedSlotTest, ProbesNameTheSlotsThatHoldSomethingUntilAReset) {
    SharedSlot<std::function<void()>> hook;
    SharedSlot<std::weak_ptr<int>> weak;
    SharedSlot<ProbedHooks> table;
    SharedSlot<ProbedHooks> defaulted(defaultHooks);
    SharedSlot<QString> started(std::make_shared<QString>(QStringLiteral("first")),
                                [](QString& value) { value = QStringLiteral("first"); });
    const auto pointee = std::make_shared<int>(1);
    const auto filledCount = [] { return filledSharedInstances().size(); };
    // Taken when defaulted already holds its second hook. Were that counted, it would be in this
    // number, and changing it below would not bring the total to before + 4.
    const size_t before = filledCount();

    *hook = [] {};
    *weak = pointee;
    table->second = [] { return 2; };
    EXPECT_EQ(filledCount(), before + 3) << "a default is not counted";
    defaulted->second = [] { return 2; };
    EXPECT_EQ(filledCount(), before + 4);
    const auto names = filledSharedInstances();
    EXPECT_NE(std::find_if(names.cbegin(), names.cend(),
                           [](const std::string& name) { return name.find("ProbedHooks") != std::string::npos; }),
              names.cend());

    resetSharedInstances();
    // pointee still lives, so the weak slot is empty because of the reset, not because its pointer
    // expired.
    EXPECT_TRUE(filledSharedInstances().empty());
    EXPECT_EQ(defaulted->second(), 0) << "the default is back";
}
