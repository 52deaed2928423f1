// Windows open where the user can reach them: inside the available area of their screen.

#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

TEST(WindowPlacementTest, AFrameIsMovedAndShrunkIntoTheAvailableArea) {
    // A 1280×1024 screen whose top 24 pixels are the desktop's panel.
    const QRect available(0, 24, 1280, 1000);
    const struct {
        const char* name;
        QRect frame;
        QRect expected;
    } cases[] = {
        {"inside stays", {100, 100, 420, 640}, {100, 100, 420, 640}},
        {"below the bottom edge moves up", {100, 458, 420, 640}, {100, 384, 420, 640}},
        {"under the panel moves down", {0, 0, 800, 600}, {0, 24, 800, 600}},
        {"off the right edge moves left", {1200, 100, 420, 640}, {860, 100, 420, 640}},
        {"off the left and top edges", {-300, -50, 420, 640}, {0, 24, 420, 640}},
        {"taller than the area shrinks", {100, 100, 420, 1400}, {100, 24, 420, 1000}},
        {"wider and taller fills the area", {-10, -10, 2000, 2000}, {0, 24, 1280, 1000}},
        {"past the right edge", {1500, 100, 400, 300}, {880, 100, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VQX3WindowPlacement::clampedFrame(c.frame, available), c.expected);
    }
    // A second screen to the right has an area of its own.
    EXPECT_EQ(VQX3WindowPlacement::clampedFrame({2400, 900, 400, 300}, {1280, 0, 1920, 1080}),
              QRect(2400, 780, 400, 300));
    EXPECT_EQ(VQX3WindowPlacement::clampedFrame({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10));
}

TEST(WindowPlacementTest, ShownWindowsAreClampedButMenusAndEdgePanelsAreNot) {
    std::unique_ptr<QObject> clamping(VQX3WindowPlacement::keepAllWindowsOnScreen());
    ASSERT_TRUE(clamping);
    EXPECT_EQ(VQX3WindowPlacement::keepAllWindowsOnScreen(), clamping.get()) << "installed once";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    QWidget window;
    window.setGeometry(available.x() + 100, available.bottom() - 100, 300, 400);
    window.show();
    EXPECT_TRUE(available.contains(window.frameGeometry())) << "the window is moved up onto the screen";
    EXPECT_EQ(window.size(), QSize(300, 400));

    QWidget tall;
    tall.setGeometry(available.x(), available.y(), 200, available.height() + 300);
    tall.show();
    EXPECT_TRUE(available.contains(tall.frameGeometry()));

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    const QRect edge(available.right() - 20, available.y() + 10, 200, 100);
    panel.setGeometry(edge);
    panel.show();
    EXPECT_EQ(panel.geometry(), edge) << "an edge panel slides in from outside on its own";
}
