// Windows open where the user can reach them: inside the available area of their screen.

#include "Sources/Toolkit/VQX3WindowPlacement.h"

#include "support/TestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

// Checks how windows are kept within reach, first as plain rectangle arithmetic and then on real
// widgets. The table tests hand frames and areas straight to the placement functions, so their
// results do not depend on the screen the tests run on. The widget tests start from the primary
// screen's available geometry, show windows and read back their frames. Two of them first install
// the object that corrects windows, and one also reserves a strip, which it has to clear again
// before it ends.
TEST(WindowPlacementTest, AFrameIsMovedAndShrunkIntoTheAvailableArea) {
    // A 1280×1024 screen whose top 24 pixels are the desktop's panel.
    const QRect available(0, 24, 1280, 1000);
    // A frame is moved first and cut only where a side is longer than the area: {100, 458, 420,
    // 640} ends at 1098, 74 past the area's end at 1024, so y becomes 384 and the size stays.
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
    // An empty area gives nothing to clamp against, so the frame comes back unchanged.
    EXPECT_EQ(VQX3WindowPlacement::clampedFrame({5, 5, 10, 10}, QRect()), QRect(5, 5, 10, 10));
}

TEST(WindowPlacementTest, ShownWindowsAreClampedButMenusAndEdgePanelsAreNot) {
    // The test owns the returned object and deletes it at the end of the scope, after the widgets
    // declared below it. A second call while it lives returns the same pointer, which must not be
    // owned twice.
    std::unique_ptr<QObject> clamping(VQX3WindowPlacement::keepAllWindowsOnScreen());
    ASSERT_TRUE(clamping);
    EXPECT_EQ(VQX3WindowPlacement::keepAllWindowsOnScreen(), clamping.get()) << "installed once";
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    QWidget window;
    // The top is 100 above the last row and the height is 400, so 299 rows would hang below the
    // screen. The check follows show() directly, so the move has to happen within that call.
    window.setGeometry(available.x() + 100, available.bottom() - 100, 300, 400);
    window.show();
    EXPECT_TRUE(available.contains(window.frameGeometry())) << "the window is moved up onto the screen";
    EXPECT_EQ(window.size(), QSize(300, 400));

    QWidget tall;
    tall.setGeometry(available.x(), available.y(), 200, available.height() + 300);
    tall.show();
    EXPECT_TRUE(available.contains(tall.frameGeometry()));

    QWidget panel(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    // 179 columns of this panel lie past the right edge, yet a frameless tool window must keep
    // exactly this geometry.
    const QRect edge(available.right() - 20, available.y() + 10, 200, 100);
    panel.setGeometry(edge);
    panel.show();
    EXPECT_EQ(panel.geometry(), edge) << "an edge panel slides in from outside on its own";
}

// The engagement bar's strip at a screen edge is not for windows: the area gives up the
// side the strip stands against, and a shown window moves out of it as the bar comes.
TEST(WindowPlacementTest, WindowsKeepOutOfTheStripTheEdgeBarHolds) {
    const QRect available(0, 24, 1280, 776);
    // The whole side is given up even where the bar covers only part of it: a bar from x 1230
    // leaves a width of 1230 over the full height. A strip that misses the area, or would use all
    // of it, changes nothing.
    const struct {
        const char* name;
        QRect reserved;
        QRect expected;
    } cases[] = {
        {"a bar at the right", {1230, 100, 50, 624}, {0, 24, 1230, 776}},
        {"a bar at the left", {0, 100, 50, 624}, {50, 24, 1230, 776}},
        {"a bar at the top", {328, 24, 624, 50}, {0, 74, 1280, 726}},
        {"a bar at the bottom", {328, 750, 624, 50}, {0, 24, 1280, 726}},
        {"an autohidden strip", {1276, 100, 4, 624}, {0, 24, 1276, 776}},
        {"none", {}, {0, 24, 1280, 776}},
        {"off this screen", {1300, 100, 50, 624}, {0, 24, 1280, 776}},
        {"one leaving nothing", {0, 24, 1280, 776}, {0, 24, 1280, 776}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3WindowPlacement::areaOutsideReserved(available, c.reserved), c.expected) << c.name;
    }

    std::unique_ptr<QObject> clamping(VQX3WindowPlacement::keepAllWindowsOnScreen());
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    QWidget window;
    // This fits the full area, ending one column before its right edge, but overlaps the last 50
    // columns that are reserved next.
    window.setGeometry(area.right() - 400, area.y() + 50, 400, 300);
    window.show();
    const QRect bar(area.right() - 49, area.y(), 50, std::min(624, area.height()));
    VQX3WindowPlacement::setReservedFrame(screen, bar);
    EXPECT_FALSE(window.frameGeometry().intersects(bar)) << "moved out of the bar's way";
    // QRect::right() is the last column inside the rectangle, so the usable area ends one before
    // the bar's left.
    EXPECT_EQ(VQX3WindowPlacement::availableArea(screen).right(), bar.left() - 1);
    QWidget later;
    later.setGeometry(area.right() - 100, area.y() + 400, 300, 200);
    later.show();
    EXPECT_FALSE(later.frameGeometry().intersects(bar)) << "a window shown later opens clear of it";
    // The window was already moved clear of the bar, so 200 more columns would take it underneath.
    // Events are processed before the check, as the correction may come after resize() returns.
    later.resize(later.width() + 200, later.height());
    TestSupport::processEvents();
    EXPECT_FALSE(later.frameGeometry().intersects(bar)) << "nor grows under it";
    // A null screen with an empty frame drops the reservation. It would otherwise outlast this
    // test and narrow the area for later ones.
    VQX3WindowPlacement::setReservedFrame(nullptr, QRect());
    EXPECT_EQ(VQX3WindowPlacement::availableArea(screen), area);
    // A window whose content asks for more room after it was placed comes back inside.
    QWidget growing;
    // At 200 high it ends 51 rows above the last one; at 400 it would end 149 rows below it.
    growing.setGeometry(area.x() + 20, area.bottom() - 250, 300, 200);
    growing.show();
    growing.resize(300, 400);
    TestSupport::processEvents();
    EXPECT_TRUE(area.contains(growing.frameGeometry())) << "grown past the screen's bottom";
}

TEST(WindowPlacementTest, AWindowOpensBesideItsOpenerAndClearOfTheOthersWhereThereIsRoom) {
    // A 1280×800 screen with a 24-pixel panel on top; the main window's frame at the left.
    const QRect available(0, 24, 1280, 776);
    const QRect main(40, 60, 422, 662);
    const int gap = VQX3WindowPlacement::Gap;
    // The places are tried in the order right, left, below, above. With no free place the right
    // one is pushed back onto the screen: 462 + gap + 900 overshoots 1280 by 82 + gap, so x is 380
    // whatever the gap.
    const struct {
        const char* name;
        QSize size;
        QRect opener;
        // The opener's own frame is listed here too whenever there is an opener.
        QList<QRect> others;
        QRect expected;
    } cases[] = {
        {"to the right, tops aligned", {722, 582}, main, {main}, {462 + gap, 60, 722, 582}},
        {"pushed up to fit below the screen's bottom", {722, 760}, main, {main}, {462 + gap, 40, 722, 760}},
        {"to the left where the right has no room",
         {500, 400},
         {760, 100, 422, 662},
         {{760, 100, 422, 662}},
         {760 - gap - 500, 100, 500, 400}},
        {"below a short opener when neither side has room",
         {1200, 300},
         {40, 30, 1000, 300},
         {{40, 30, 1000, 300}},
         {40, 330 + gap, 1200, 300}},
        {"above when below has no room",
         {1200, 300},
         {40, 480, 1000, 300},
         {{40, 480, 1000, 300}},
         {40, 480 - gap - 300, 1200, 300}},
        {"clear of a third window on the right: to the left",
         {280, 500},
         {300, 60, 422, 662},
         {{300, 60, 422, 662}, {930, 60, 350, 600}},
         {300 - gap - 280, 60, 280, 500}},
        {"no room anywhere: the least covered place, on the screen",
         {900, 700},
         main,
         {main},
         {462 + gap - (462 + gap + 900 - 1280), 60, 900, 700}},
        {"without an opener: centred", {400, 300}, {}, {}, {440, 262, 400, 300}},
        {"larger than the screen: shrunk into it", {1400, 900}, main, {main}, {0, 24, 1280, 776}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = VQX3WindowPlacement::besideFrame(c.size, c.opener, c.others, available);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(available.contains(placed));
    }
    // A second screen of its own: the window opens on it, beside the opener there.
    const QRect second(1280, 0, 1920, 1080);
    // Coordinates are global: the opener ends at 1400 + 422 = 1822, already within the second
    // screen.
    EXPECT_EQ(VQX3WindowPlacement::besideFrame({600, 400}, {1400, 100, 422, 662}, {{1400, 100, 422, 662}}, second),
              QRect(1822 + gap, 100, 600, 400));
}

TEST(WindowPlacementTest, AnUndecoratedWindowExpectsTheDecorationsOfTheWindowsShownBefore) {
    const QMargins title(1, 22, 1, 1);
    EXPECT_EQ(VQX3WindowPlacement::expectedFrameMargins({}, {}), QMargins());
    // The window has no margins of its own, so the title bar's are borrowed, passing over the
    // empty entry and the one with only a top of 4.
    EXPECT_EQ(VQX3WindowPlacement::expectedFrameMargins({}, {{}, title, {0, 4, 0, 0}}), title);
    EXPECT_EQ(VQX3WindowPlacement::expectedFrameMargins({2, 2, 2, 2}, {title}), QMargins(2, 2, 2, 2));
}

TEST(WindowPlacementTest, AShownWindowIsPlacedBesideItsOpenerOnTheOpenersScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect available = screen->availableGeometry();
    QWidget opener;
    opener.setGeometry(available.x() + 20, available.y() + 40, 300, 400);
    opener.show();
    QWidget settings;
    settings.resize(320, 300);
    // Called before show(), with the opener already visible. No clamping object is installed in
    // this test, so the placement itself must keep the window on the screen.
    VQX3WindowPlacement::placeBeside(&settings, &opener);
    settings.show();
    EXPECT_TRUE(available.contains(settings.frameGeometry()));
    EXPECT_FALSE(settings.frameGeometry().intersects(opener.frameGeometry())) << "beside the opener, not over it";
    EXPECT_GE(settings.frameGeometry().left(), opener.frameGeometry().right());
}
