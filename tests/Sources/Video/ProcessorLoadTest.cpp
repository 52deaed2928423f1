#include "Sources/Video/VQX3ProcessorLoad.h"

#include <gtest/gtest.h>

TEST(ProcessorLoad, SharesComeFromTheCpuLineDeltas) {
    using namespace VQX3ProcessorLoad;
    const auto before = parseStat(QStringLiteral("cpu  100 0 50 800 50 0 0 0 0 0\ncpu0 1 2 3 4\nintr 5\n"));
    const auto after = parseStat(QStringLiteral("cpu  130 10 60 880 50 5 5 0 0 0\n"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->user, 100u);
    EXPECT_EQ(before->total, 1000u);
    // 140 ticks passed: 40 in user mode, 20 in system mode.
    EXPECT_NEAR(userShare(*before, *after), 40.0 * 100 / 140, 1e-9);
    EXPECT_NEAR(systemShare(*before, *after), 20.0 * 100 / 140, 1e-9);
    EXPECT_EQ(userShare(*after, *after), 0.0) << "no time passed";
    EXPECT_FALSE(parseStat(QStringLiteral("intr 5\n")));
    EXPECT_FALSE(parseStat(QStringLiteral("cpu 1 x 3 4")));
    EXPECT_EQ(formatShare(0.0), QStringLiteral("-"));
    EXPECT_EQ(formatShare(12.3), QStringLiteral("12.30%"));
    EXPECT_EQ(formatShare(0.000001), QStringLiteral("-")) << "below 1e-5 counts as none";
    EXPECT_EQ(formatShare(0.001), QStringLiteral("0.00%"));
}
