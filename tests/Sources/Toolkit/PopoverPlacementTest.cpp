#include "Sources/Toolkit/VQX3Popover.h"

#include "support/TestSupport.h"

#include <QLabel>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace VQX3PopoverPlacement;

namespace {
Input input(QRectF anchor, QSizeF content, qint64 mask = 15, QRectF limit = QRectF(0, 0, 1000, 800)) {
    Input in;
    in.anchor = anchor;
    in.limit = limit;
    in.content = content;
    in.edgeMask = mask;
    return in;
}

struct PlacementCase {
    const char* name;
    Input in;
    int edge;
    double position;
    QRectF frame;
};
} // namespace

// Rectangles are bottom-up: y grows upward, as the placement rules are written.
TEST(PopoverPlacementTest, EdgesAreTriedInOrderUnshiftedBeforeShifted) {
    Input arrowless = input(QRectF(990, 400, 10, 20), QSizeF(200, 100), Below);
    arrowless.arrowWidth = 0;
    Input wideArrow = arrowless;
    wideArrow.arrowWidth = 18;
    Input menu = input(QRectF(100, 500, 252, 30), QSizeF(252, 90), Left | Right);
    menu.defaultEdge = Right;
    menu.arrowHeight = 1;
    menu.arrowWidth = 30;
    menu.preferredPosition = 1.0;
    Input offset = input(QRectF(400, 400, 40, 20), QSizeF(200, 100));
    offset.verticalOffset = 10;
    Input nothingFits = input(QRectF(100, 60, 100, 30), QSizeF(200, 100), 15, QRectF(0, 0, 300, 150));
    Input tooTall = input(QRectF(100, 60, 100, 30), QSizeF(200, 200), 15, QRectF(0, 0, 300, 150));
    Input noScreen = input(QRectF(100, 60, 100, 30), QSizeF(200, 100), 15, QRectF());

    const std::vector<PlacementCase> cases = {
        {"below wins over above", input(QRectF(400, 400, 40, 20), QSizeF(200, 100)), Below, 0.5,
         QRectF(320, 292, 200, 108)},
        {"above when below lacks depth", input(QRectF(400, 50, 40, 20), QSizeF(200, 100)), Above, 0.5,
         QRectF(320, 70, 200, 108)},
        {"below only, near the right edge: shifted", input(QRectF(950, 400, 40, 20), QSizeF(200, 100), Below), Below,
         0.85, QRectF(800, 292, 200, 108)},
        {"all edges, near the right edge: left before any shift", input(QRectF(950, 400, 40, 20), QSizeF(200, 100)),
         Left, 0.5, QRectF(742, 360, 208, 100)},
        {"shifted left end lands on the limit", input(QRectF(10, 400, 40, 20), QSizeF(200, 100), Below), Below, 0.15,
         QRectF(0, 292, 200, 108)},
        {"no arrow: shifted body ends exactly at the limit", arrowless, Below, 0.975, QRectF(800, 292, 200, 108)},
        {"an arrow keeps its base on the body", wideArrow, Below, 0.975, QRectF(804, 292, 200, 108)},
        {"menu: right of the row, top 15 above its middle", menu, Right, 1.0, QRectF(352, 440, 253, 90)},
        {"vertical offset moves up", offset, Below, 0.5, QRectF(320, 302, 200, 108)},
        {"nothing fits: default edge, moved up into the limit", nothingFits, Below, 0.5, QRectF(50, 0, 200, 108)},
        {"nothing fits and too tall: cut at the top", tooTall, Below, 0.5, QRectF(50, 0, 200, 150)},
        {"no screen: frame left as placed", noScreen, Below, 0.5, QRectF(50, -48, 200, 108)},
    };
    for (const PlacementCase& c : cases) {
        const Result result = place(c.in);
        EXPECT_EQ(result.edge, c.edge) << c.name;
        EXPECT_NEAR(result.position, c.position, 1e-9) << c.name;
        EXPECT_EQ(result.frame, c.frame) << c.name;
        // The window size before any cut to the limit.
        EXPECT_EQ(result.windowBounds, QRectF(QPointF(0, 0), windowSize(c.edge, c.in.content, c.in.arrowHeight)))
            << c.name;
    }
}

TEST(PopoverPlacementTest, ShiftedArrowStillPointsAtTheAnchorCentre) {
    const Input in = input(QRectF(950, 400, 40, 20), QSizeF(200, 100), Below);
    const Result result = place(in);
    EXPECT_DOUBLE_EQ(result.frame.left() + result.position * result.frame.width(), in.anchor.center().x());
    EXPECT_DOUBLE_EQ(result.frame.right(), in.limit.right());
}

TEST(PopoverPlacementTest, FrameViewRectanglesPutTheArrowOnTheAnchorSide) {
    struct Case {
        int edge;
        QSizeF size;
        double position;
        QRectF arrow;
        QRectF body;
    };
    const std::vector<Case> cases = {
        {Below, QSizeF(200, 108), 0.5, QRectF(91, 100, 18, 8), QRectF(0, 0, 200, 100)},
        {Above, QSizeF(200, 108), 0.5, QRectF(91, 0, 18, 8), QRectF(0, 8, 200, 100)},
        {Left, QSizeF(208, 100), 0.5, QRectF(200, 41, 8, 18), QRectF(0, 0, 200, 100)},
        {Right, QSizeF(208, 100), 0.5, QRectF(0, 41, 8, 18), QRectF(8, 0, 200, 100)},
        {Below, QSizeF(200, 108), 1.0, QRectF(182, 100, 18, 8), QRectF(0, 0, 200, 100)},
        {Below, QSizeF(200, 108), -0.3, QRectF(0, 100, 18, 8), QRectF(0, 0, 200, 100)},
        {0, QSizeF(200, 108), 0.5, QRectF(91, 100, 18, 8), QRectF(0, 0, 200, 100)},
    };
    for (const Case& c : cases) {
        const ViewRects rects = viewRects(c.size, 18, 8, c.position, c.edge);
        EXPECT_EQ(rects.arrow, c.arrow) << c.edge << " " << c.position;
        EXPECT_EQ(rects.body, c.body) << c.edge << " " << c.position;
    }
    EXPECT_EQ(flipped(flipped(QRectF(3, 4, 5, 6))), QRectF(3, 4, 5, 6));
    EXPECT_EQ(flipped(QRectF(3, 4, 5, 6)), QRectF(3, -10, 5, 6));
}

namespace {
struct Recorder : VQX3PopoverDelegate {
    int opened = 0;
    int closedByUser = 0;
    int closed = 0;
    void popoverDidOpen(VQX3Popover*) override { ++opened; }
    void popoverDidCloseByUserInteraction(VQX3Popover*) override { ++closedByUser; }
    void popoverDidClose(VQX3Popover*) override { ++closed; }
};

struct PopoverFixture : ::testing::Test {
    QWidget anchorWindow;
    QLabel* anchor = nullptr;
    VQX3Popover popover;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    void SetUp() override {
        anchorWindow.setGeometry(100, 100, 400, 300);
        anchor = new QLabel("anchor", &anchorWindow);
        anchor->setGeometry(150, 100, 60, 20);
        anchorWindow.show();
        auto* content = new QLabel("content");
        content->resize(120, 80);
        popover.setSubViewController(content);
        popover.setPopoverBackgroundColor(Qt::white);
        popover.setPopoverDelegate(recorder);
    }
};
} // namespace

TEST_F(PopoverFixture, ShowsBelowTheAnchorWithTheArrowOnTop) {
    popover.showRelativeToRect(anchor->rect(), anchor);
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(popover.chosenEdge(), Below);
    EXPECT_EQ(popover.shownRelativeToView(), anchor);
    const QPoint anchorBottom = anchor->mapToGlobal(QPoint(0, anchor->height()));
    EXPECT_EQ(popover.geometry().top(), anchorBottom.y());
    EXPECT_EQ(popover.geometry().size(), QSize(120, 88));
    EXPECT_EQ(popover.geometry().center().x(), anchor->mapToGlobal(anchor->rect().center()).x());
    EXPECT_EQ(recorder->opened, 1);
    // The content sits under the arrow, inset by its height at the top only.
    EXPECT_EQ(popover.subViewController()->mapTo(&popover, QPoint(0, 0)), QPoint(0, 8));

    popover.setPreferredArrowPosition(1.5);
    EXPECT_DOUBLE_EQ(popover.preferredArrowPosition(), 0.5);
    popover.setPreferredArrowPosition(0.25);
    EXPECT_DOUBLE_EQ(popover.frameView()->arrowPosition(), 0.25);
}

TEST_F(PopoverFixture, RoundCornersClipTheFrameViewAndItsContent) {
    popover.showRelativeToRect(anchor->rect(), anchor);
    EXPECT_TRUE(popover.frameView()->mask().isEmpty());
    popover.setRoundCorners(true);
    popover.showRelativeToRect(anchor->rect(), anchor);
    VQX3PopoverView* frame = popover.frameView();
    EXPECT_DOUBLE_EQ(frame->cornerRadius(), 5);
    const QRegion clip = frame->mask();
    EXPECT_FALSE(clip.contains(QPoint(0, 0)));
    EXPECT_FALSE(clip.contains(QPoint(frame->width() - 1, frame->height() - 1)));
    EXPECT_TRUE(clip.contains(frame->rect().center()));
    EXPECT_TRUE(clip.contains(QPoint(5, 0)));
}

TEST_F(PopoverFixture, AdjustingTheContentHeightKeepsTheTopEdge) {
    popover.showRelativeToRect(anchor->rect(), anchor);
    const QRect before = popover.geometry();
    popover.adjustContentHeight(80, false);
    EXPECT_EQ(popover.geometry(), before);
    popover.adjustContentHeight(120, false);
    EXPECT_EQ(popover.geometry().top(), before.top());
    EXPECT_EQ(popover.geometry().height(), before.height() + 40);
}

TEST_F(PopoverFixture, ClosingRulesFollowTheFlags) {
    QWidget other;
    QWidget ignored;
    popover.showRelativeToRect(anchor->rect(), anchor);

    popover.didResignKey(); // no flag: stays open, the delegate hears popoverDidClose
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(recorder->closed, 1);
    popover.windowDidBecomeKey(&other);
    popover.windowWillClose(&other);
    popover.applicationDidResignActiveNotification();
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 0);

    popover.setClosesWhenOtherWindowsAcceptKey(true);
    popover.windowsIgnoredForClosing().insert(&ignored);
    popover.windowDidBecomeKey(&ignored);
    EXPECT_TRUE(popover.isVisible());
    popover.windowDidBecomeKey(&other);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 1);

    popover.setClosesWhenOtherWindowsAcceptKey(false);
    popover.setClosesWhenAnyWindowDisappears(true);
    popover.showRelativeToRect(anchor->rect(), anchor);
    other.show();
    other.close(); // a real close event of another window
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 2);

    popover.setClosesWhenAnyWindowDisappears(false);
    popover.setClosesWhenResignsKey(true);
    popover.showRelativeToRect(anchor->rect(), anchor);
    popover.didResignKey();
    EXPECT_FALSE(popover.isVisible());
    popover.showRelativeToRect(anchor->rect(), anchor);
    popover.applicationDidResignActiveNotification();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 4);
}

TEST_F(PopoverFixture, OpenPopoversShareOneWatchOfOtherWindows) {
    // Made but not open: nothing watches the other windows.
    VQX3Popover second;
    second.setSubViewController(new QLabel("second"));
    auto secondRecorder = std::make_shared<Recorder>();
    second.setPopoverDelegate(secondRecorder);
    second.setClosesWhenAnyWindowDisappears(true);
    popover.setClosesWhenAnyWindowDisappears(true);
    EXPECT_FALSE(VQX3Popover::isWatchingOtherWindows());

    popover.showRelativeToRect(anchor->rect(), anchor);
    second.showRelativeToRect(anchor->rect(), anchor);
    EXPECT_TRUE(VQX3Popover::isWatchingOtherWindows());
    // Closing one popover leaves the watch to the other, which still hears of a window closing.
    second.close();
    EXPECT_TRUE(VQX3Popover::isWatchingOtherWindows());
    QWidget other;
    other.show();
    other.close();
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 1);
    EXPECT_EQ(secondRecorder->closedByUser, 1); // its own close only
    // With the last popover closed the watch is off, and a closed popover hears nothing.
    EXPECT_FALSE(VQX3Popover::isWatchingOtherWindows());
    other.show();
    other.close();
    EXPECT_EQ(recorder->closedByUser, 1);

    // A popover destroyed while open ends its part of the watch.
    {
        VQX3Popover third;
        third.setSubViewController(new QLabel("third"));
        third.showRelativeToRect(anchor->rect(), anchor);
        EXPECT_TRUE(VQX3Popover::isWatchingOtherWindows());
    }
    EXPECT_FALSE(VQX3Popover::isWatchingOtherWindows());
}

TEST_F(PopoverFixture, EscapeClosesAndAnAnimatedCloseTellsAfterTheFade) {
    popover.showRelativeToRect(anchor->rect(), anchor);
    QTest::keyClick(&popover, Qt::Key_Escape);
    EXPECT_FALSE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 1);

    popover.setShowAndHideAnimated(true);
    popover.showRelativeToRect(anchor->rect(), anchor);
    EXPECT_EQ(recorder->opened, 1); // after the fade-in
    ASSERT_TRUE(TestSupport::runUntil([&] { return recorder->opened == 2; }));
    popover.closePopover();
    EXPECT_TRUE(popover.isVisible());
    EXPECT_EQ(recorder->closedByUser, 1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return recorder->closedByUser == 2; }));
    EXPECT_FALSE(popover.isVisible());
}
