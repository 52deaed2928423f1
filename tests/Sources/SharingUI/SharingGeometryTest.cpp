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
    // No screen for the frame: no room above it.
    EXPECT_FALSE(G::toolbarPlacement({100, 200, 600, 400}, QRect(), false).up);
    EXPECT_EQ(G::pointerWindowFrame({100, 100, 600, 400}), QRect(400, 252, 72, 48));
}

TEST(SharingGeometryTest, TheFrameShowsOnlyItsBorderAndLabel) {
    const QSize window(600, 400);
    const QRect label(250, 4, 100, 20);
    struct Case {
        bool region;
        QPoint point;
        bool inside;
        const char* why;
    };
    const Case cases[] = {
        {false, {0, 200}, true, "a display's border lies on the window's edge"},
        {false, {3, 200}, true, "it is 4 wide"},
        {false, {4, 200}, false, "and no wider"},
        {false, {300, 200}, false, "the shared content shows through"},
        {false, {300, 10}, true, "the state label"},
        {true, {1, 200}, false, "a region's border starts 3 in"},
        {true, {3, 200}, true, "its band"},
        {true, {596, 200}, true, "the band on the right"},
        {true, {7, 200}, false, "ends 7 in"},
        {true, {1, 1}, false, "outside the corner marker's disc"},
        {true, {6, 6}, true, "the marker"},
        {true, {594, 394}, true, "the bottom right marker"},
        {true, {300, 200}, false, "the region's content shows through"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(G::frameShape(window, c.region, label).contains(c.point), c.inside) << c.why;
    }
    EXPECT_FALSE(G::frameShape(window, false, QRect()).contains(QPoint(300, 10))) << "no label";
}

TEST(SharingGeometryTest, ARegionResizesByItsBorderAndMarkers) {
    const QSize window(600, 400);
    struct Case {
        QPoint point;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {{5, 200}, Qt::LeftEdge},
        {{595, 200}, Qt::RightEdge},
        {{300, 4}, Qt::TopEdge},
        {{300, 396}, Qt::BottomEdge},
        {{2, 2}, Qt::LeftEdge | Qt::TopEdge},
        {{590, 392}, Qt::RightEdge | Qt::BottomEdge},
        {{300, 200}, {}},
        {{20, 200}, {}},
        {{700, 200}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(G::resizeEdges(c.point, window), c.edges) << c.point.x() << "," << c.point.y();
    }
    const QRect start(100, 100, 600, 400);
    const QSize minimum(540, 300);
    EXPECT_EQ(G::resizedFrame(start, Qt::RightEdge, {50, 80}, minimum), QRect(100, 100, 650, 400));
    EXPECT_EQ(G::resizedFrame(start, Qt::LeftEdge | Qt::TopEdge, {-40, -30}, minimum), QRect(60, 70, 640, 430));
    EXPECT_EQ(G::resizedFrame(start, Qt::BottomEdge, {0, -300}, minimum), QRect(100, 100, 600, 300))
        << "not below the smallest height";
    EXPECT_EQ(G::resizedFrame(start, Qt::LeftEdge, {200, 0}, minimum), QRect(160, 100, 540, 400))
        << "the right edge stays where it was";
}

TEST(SharingGeometryTest, TheGrantListHangsCentredUnderTheToolbar) {
    using VQX3SharingGeometry::grantListFrame;
    const struct {
        QRect toolbar;
        QRect list;
    } cases[] = {
        {QRect(492, 140, 295, 60), QRect(519, 230, 240, 280)},
        {QRect(0, 0, 295, 60), QRect(27, 90, 240, 280)},
        {QRect(100, 50, 295, 42), QRect(127, 113, 240, 280)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grantListFrame(c.toolbar), c.list) << c.toolbar.x() << "," << c.toolbar.y();
    }
}

TEST(SharingGeometryTest, TheMenusRegionIsCentredByTheMainScreensSizeInTheDisplaysCoordinates) {
    EXPECT_EQ(G::menuRegion({1280, 720}), QRect(360, 210, 560, 300));
    EXPECT_EQ(G::menuRegion({1920, 1080}), QRect(680, 390, 560, 300));
}
