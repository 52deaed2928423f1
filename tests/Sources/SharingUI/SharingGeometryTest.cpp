#include "Sources/SharingUI/VQX3SharingGeometry.h"

#include <gtest/gtest.h>

namespace G = VQX3SharingGeometry;

TEST(SharingGeometryTest, ARegionIsKeptOnItsScreen) {
    const QRect screen(0, 0, 1280, 720);
    struct Case {
        QRect frame;
        QRect expected;
        const char* why;
    };
    const Case cases[] = {
        {{100, 100, 600, 400}, {100, 100, 600, 400}, "inside: unchanged"},
        {{100, 5, 600, 400}, {100, 23, 600, 400}, "top stays 23 below the screen's top"},
        {{900, 100, 600, 400}, {680, 100, 600, 400}, "right edge pulled in"},
        {{-50, 100, 600, 400}, {0, 100, 600, 400}, "left edge pulled in"},
        {{100, 500, 600, 400}, {100, 320, 600, 400}, "bottom edge pulled in"},
        {{0, 0, 2000, 1000}, {0, 23, 1280, 697}, "larger than the screen: cut to it, less the 23"},
        {{100, 100, 300, 200}, {100, 100, 540, 300}, "both sides below the smallest: enlarged"},
        {{100, 100, 500, 400}, {100, 100, 500, 400}, "one side below the smallest: left as it is"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(G::clampRegion(c.frame, screen), c.expected) << c.why;
    }
    // A second screen to the right, in the desktop's coordinates.
    EXPECT_EQ(G::clampRegion({1300, 0, 600, 400}, {1280, 0, 1920, 1080}), QRect(1300, 23, 600, 400));
}

TEST(SharingGeometryTest, TheRegionSentIsTheFrameInsetRelativeToItsDisplay) {
    EXPECT_EQ(G::regionToSend({100, 100, 580, 320}, {0, 0, 1280, 720}), QRect(110, 110, 560, 300));
    EXPECT_EQ(G::regionToSend({1380, 100, 580, 320}, {1280, 0, 1920, 1080}), QRect(110, 110, 560, 300));
    EXPECT_EQ(G::initialRegion({0, 0, 1280, 720}), QRect(360, 210, 560, 300));
    EXPECT_EQ(G::initialRegion({1280, 0, 1920, 1080}), QRect(1960, 390, 560, 300));
    // The display holding the frame's centre, else the one it overlaps most.
    const QList<QRect> displays{{0, 0, 1280, 720}, {1280, 0, 1920, 1080}};
    EXPECT_EQ(G::displayIndexForFrame({1300, 100, 400, 300}, displays), 1);
    EXPECT_EQ(G::displayIndexForFrame({1000, 100, 200, 300}, displays), 0);
    EXPECT_EQ(G::displayIndexForFrame({-900, -900, 100, 100}, displays), -1);
}

TEST(SharingGeometryTest, TheToolbarSitsAboveTheFrameWhenThereIsRoomElseInside) {
    const QRect screen(0, 0, 1280, 720);
    struct Case {
        QRect frame;
        bool region;
        QRect window;
        bool up;
    };
    const Case cases[] = {
        {{100, 200, 600, 400}, false, {253, 158, 295, 60}, true},
        {{100, 200, 600, 400}, true, {253, 161, 295, 60}, true},
        {{0, 0, 1280, 720}, false, {493, 0, 295, 60}, false},
        {{100, 30, 600, 400}, false, {253, 30, 295, 60}, false},
    };
    for (const auto& c : cases) {
        const auto placement = G::toolbarPlacement(c.frame, screen, c.region);
        EXPECT_EQ(placement.window, c.window) << c.frame.x() << "," << c.frame.y();
        EXPECT_EQ(placement.up, c.up);
    }
    EXPECT_EQ(G::pointerWindowFrame({100, 100, 600, 400}), QRect(399, 299, 72, 48));
}
