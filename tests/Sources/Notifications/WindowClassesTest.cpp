/*
 * Checks the main window, the overlay window, the participant view and the sliding tooltip strip
 * as real widgets. The main window is locked and unlocked through the default notification centre,
 * where the window named in the user info decides whom a post concerns, and the lock in turn
 * decides whether the window can be moved. The mouse tests send events to child widgets and look
 * at where they end up: in a window move, in a delegate, or nowhere.
 */
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/Windows/VQX3OverlayWindow.h"
#include "Sources/Windows/VQX3ParticipantView.h"
#include "Sources/Notifications/VQX3TooltipViewController.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, ScreenForAFrame) {
    const QList<QRectF> screens{QRectF(0, 0, 1000, 800), QRectF(1000, 0, 1000, 800)};
    struct Case {
        const char* name;
        QRectF frame;
        std::optional<qsizetype> expected;
    };
    // The screens meet at x = 1000, and the larger overlap wins. A frame from 900 to 1200 has 100
    // on the first and 200 on the second, which gives index 1. From 850 to 1150 it has 150 on
    // both, and the lower index is taken. Without any overlap there is no index.
    const Case cases[] = {
        {"inside the first", QRectF(10, 10, 300, 300), 0},
        {"inside the second", QRectF(1200, 10, 300, 300), 1},
        {"straddles, more on the second", QRectF(900, 10, 300, 300), 1},
        {"straddles evenly: the earlier", QRectF(850, 10, 300, 300), 0},
        {"off every screen", QRectF(5000, 5000, 10, 10), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3MainWindow::screenContainingFrame(screens, c.frame), c.expected) << c.name;
    }
}

TEST(MainWindow, SizeBoundsAndLockByAGluedAlert) {
    VQX3MainWindow window;
    // Called by hand, before the name and sizes are read. The dragging test below does without it,
    // as the window flags and the moving don't depend on it.
    window.awakeFromNib();
    EXPECT_EQ(window.objectName(), VQX3MainWindowIdentifier);
    EXPECT_EQ(window.size(), QSize(350, 466));
    EXPECT_EQ(window.minimumSize(), QSize(330, 166));
    // There may be no primary screen, and then the maximum size has nothing to be compared with.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        EXPECT_EQ(window.maximumSize(), screen->availableGeometry().size());
    }
    window.show();

    auto& center = NotificationCenter::defaultCenter();
    QWidget other;
    // The parameter type matters: the variant holds a QWidget* even when a main window is passed,
    // and a QVariant is read back by its exact pointer type. The dragging test names the type
    // explicitly for the same reason.
    const auto post = [&](QWidget* target, const QVariant& status) {
        center.post(VQX3WindowChangedLockedByAlertStatus, QVariant(),
                    {{VQX3WindowChangedLockedByAlertWindowKey, QVariant::fromValue(target)},
                     {VQX3WindowChangedLockedByAlertStatusKey, status}});
    };
    // A lock meant for another window passes through the same centre and must leave this one
    // unlocked.
    post(&other, true);
    EXPECT_FALSE(window.isLockedByAlert());
    post(&window, QStringLiteral("yes")); // not a number
    EXPECT_FALSE(window.isLockedByAlert());
    post(&window, true);
    EXPECT_TRUE(window.isLockedByAlert());
    EXPECT_FALSE(VQX3NSWindowExtension::isMovable(&window));
    post(&window, false);
    EXPECT_FALSE(window.isLockedByAlert());
    EXPECT_TRUE(VQX3NSWindowExtension::isMovable(&window));
}

TEST(MainWindow, NoShadowAndMovedByDraggingItsBackgroundButNotAControlNorWhileLocked) {
    VQX3MainWindow window;
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::NoDropShadowWindowHint));
    auto* background = new QWidget(&window);
    background->setGeometry(0, 0, 200, 100);
    auto* button = new QPushButton(QStringLiteral("Call"), &window);
    button->setGeometry(0, 120, 80, 30);
    window.move(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The press goes to the view under the pointer and on up to the first that takes
    // it; the moves and the release go where the press went. Offscreen no window
    // manager takes the move, so the window follows the pointer itself.
    const auto drag = [&](QWidget* on) {
        const QPoint start = window.pos();
        const QPointF at(10, 10);
        const QPointF global = on->mapToGlobal(at);
        const QPointF by(30, 20);
        // The three events are built by hand so that local and global positions move together by
        // (30, 20). A move has no button that changed, hence NoButton, but lists the left one as
        // held; the release names the left button and lists none as held.
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(on, &press);
        QMouseEvent move(QEvent::MouseMove, at + by, global + by, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(on, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, at + by, global + by, Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(on, &release);
        // The distance is measured from where this drag began, so a drag doesn't depend on where
        // the one before left the window.
        return window.pos() - start;
    };
    EXPECT_EQ(drag(background), QPoint(30, 20));
    EXPECT_EQ(drag(button), QPoint(0, 0)) << "a control keeps its press";

    NotificationCenter::defaultCenter().post(
        VQX3WindowChangedLockedByAlertStatus, QVariant(),
        {{VQX3WindowChangedLockedByAlertWindowKey, QVariant::fromValue<QWidget*>(&window)},
         {VQX3WindowChangedLockedByAlertStatusKey, true}});
    ASSERT_TRUE(window.isLockedByAlert());
    EXPECT_EQ(drag(background), QPoint(0, 0)) << "locked by an alert";
}

TEST(OverlayWindow, CoversItsWindowAndSwallowsTheMouse) {
    QWidget beneath;
    beneath.setGeometry(200, 150, 300, 240);
    beneath.show();
    VQX3OverlayWindow overlay(&beneath);
    overlay.show();
    // It lies over the window's area, and its view over all of it, also after a resize.
    EXPECT_EQ(overlay.geometry(), QRect(beneath.frameGeometry().topLeft(), beneath.size()));
    EXPECT_EQ(overlay.windowBeneath(), &beneath);
    // A window of its own, held by the window beneath, so that it stays above it.
    EXPECT_TRUE(overlay.isWindow());
    EXPECT_EQ(overlay.parentWidget(), &beneath);
    ASSERT_TRUE(overlay.overlayView());
    EXPECT_EQ(overlay.overlayView()->geometry(), overlay.rect());
    // A size other than the first 300 x 240, so the view has to follow the resize to pass.
    overlay.resize(320, 260);
    EXPECT_EQ(overlay.overlayView()->geometry(), overlay.rect());

    // Practically invisible: what it draws is all but transparent.
    TestSupport::processEvents();
    const QImage drawn = overlay.grab().toImage();
    // An alpha of 3 out of 255 is little more than one percent.
    EXPECT_LE(drawn.pixelColor(drawn.rect().center()).alpha(), 3);

    // The window takes the pointer, and its view keeps every press, release and move to itself.
    EXPECT_FALSE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
    struct Passed : QObject {
        QList<QEvent::Type> events;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                event->type() == QEvent::MouseMove) {
                events << event->type();
            }
            return false;
        }
    } passed;
    // The filter sits on the overlay, not on its view. Qt hands a mouse event that a child doesn't
    // accept on to its parent, so whatever the view lets through is recorded here. Returning false
    // keeps the filter from changing the outcome.
    overlay.installEventFilter(&passed);
    QTest::mouseClick(overlay.overlayView(), Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseClick(overlay.overlayView(), Qt::RightButton, {}, QPoint(200, 100));
    EXPECT_TRUE(passed.events.isEmpty());
    overlay.removeEventFilter(&passed);

    overlay.remove();
    TestSupport::processEvents();
    EXPECT_FALSE(overlay.overlayView());
    EXPECT_FALSE(overlay.isVisible());
}

// Keeps each reported location, so a test can check the number of requests as well as their
// coordinates.
struct MenuDelegate : VQX3ParticipantViewDelegate {
    QList<QPointF> points;
    void menuRequestedAtLocation(const QPointF& location) override { points << location; }
};

TEST(ParticipantView, RightClickGoesToTheDelegate) {
    QWidget window;
    window.resize(200, 200);
    auto* view = new VQX3ParticipantView(&window);
    view->setGeometry(20, 30, 60, 40);
    window.show();
    auto delegate = std::make_shared<MenuDelegate>();
    view->setDelegate(delegate);
    QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, 6));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, 6));
    // The location is in the window's coordinates: (5, 6) in the view plus the view's origin (20,
    // 30) is (25, 36). The list has one entry, so the left click asked for no menu.
    EXPECT_EQ(delegate->points, QList<QPointF>({QPointF(25, 36)}));
    // With this policy Qt makes no context menu of its own and delivers the right press to the
    // view as an ordinary mouse press.
    EXPECT_EQ(view->contextMenuPolicy(), Qt::PreventContextMenu);
}

TEST(TooltipStrip, SlidesInAndOut) {
    VQX3TooltipViewController strip;
    strip.resize(300, 40);
    // The qualified name calls QWidget's own show(), which puts up the strip itself and leaves the
    // sliding view where it is.
    strip.QWidget::show();
    // The constant is the sliding view's offset from the bottom edge: -40 puts it one full strip
    // height too low, at y = 40 or more and so out of sight, and 0 puts it in place.
    EXPECT_EQ(strip.slidingViewBottomEdgeConstant(), -40);
    EXPECT_GE(strip.slidingView()->y(), 40); // out of sight
    strip.showViewAnimated(false, "Recording has started");
    EXPECT_EQ(strip.slidingViewBottomEdgeConstant(), 0);
    EXPECT_EQ(strip.slidingView()->y(), 0);
    EXPECT_EQ(strip.infoLabel()->text(), "Recording has started");
    strip.hideViewAnimated(true);
    // The animated hiding takes time, so it gets up to two seconds. The result isn't used here,
    // because the check after it reports a timeout along with the value that was reached.
    TestSupport::runUntil([&] { return strip.slidingViewBottomEdgeConstant() == -40; }, 2000);
    EXPECT_EQ(strip.slidingViewBottomEdgeConstant(), -40);
}

} // namespace
