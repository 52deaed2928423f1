/*
 * Runs a table of remembered points, window sizes and screen lists through the placement function,
 * compares each resulting frame, and checks that an empty screen list gives the index -1.
 */
#include "Sources/MainWindow/VQX3VideoWindowPlacement.h"

#include <gtest/gtest.h>

namespace {

struct PlacementCase {
    const char* name;
    QPointF remembered;
    QSize size;
    QList<QRect> screens;
    QRect expected;
};

} // namespace

TEST(VideoWindowPlacementTest, OpensOnTheNearestScreenClampedIntoItsVisibleFrame) {
    const QRect left(0, 0, 1280, 800);
    const QRect right(1280, 0, 1280, 800);
    // The remembered point is the window's centre: (1500, 300) with 480 by 360 starts at (1260,
    // 120), and x is then raised to 1280 to stay on the second screen.
    const PlacementCase cases[] = {
        {"inside one screen", {640, 400}, {480, 360}, {left}, {400, 220, 480, 360}},
        {"nearer the second screen", {1500, 300}, {480, 360}, {left, right}, {1280, 120, 480, 360}},
        {"a tie picks the first screen", {1280, 400}, {480, 360}, {left, right}, {800, 220, 480, 360}},
        {"off the right and bottom edges", {1270, 790}, {480, 360}, {left}, {800, 440, 480, 360}},
        {"off the left and top edges", {-50, -50}, {480, 360}, {left}, {0, 0, 480, 360}},
        {"larger than the frame keeps the left and top edges", {640, 400}, {1600, 900}, {left}, {0, 0, 1600, 900}},
        {"no screen puts it at the origin", {640, 400}, {480, 360}, {}, {0, 0, 480, 360}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3VideoWindowPlacement::frameForWindow(c.remembered, c.size, c.screens), c.expected) << c.name;
    }
    EXPECT_EQ(VQX3VideoWindowPlacement::nearestScreenIndex({0, 0}, {}), -1);
}
