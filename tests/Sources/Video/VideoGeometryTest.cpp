#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/Video/VQX3LayoutCalculator.h"
#include "Sources/Video/VQX3VerdakLayoutsTableViewController.h"
#include "Sources/Video/VQX3VerdakLayoutsViewController.h"
#include "Sources/Video/VQX3VideoGeometry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace VQX3VideoGeometry;

namespace {
constexpr double WideRatio = 16.0 / 9.0;
constexpr double Classic = 4.0 / 3.0;

::testing::AssertionResult sameRect(const QRectF& actual, const QRectF& expected) {
    const bool close = std::abs(actual.x() - expected.x()) < 0.01 && std::abs(actual.y() - expected.y()) < 0.01 &&
                       std::abs(actual.width() - expected.width()) < 0.01 &&
                       std::abs(actual.height() - expected.height()) < 0.01;
    if (close) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "got " << actual.x() << "," << actual.y() << " " << actual.width() << "x"
                                         << actual.height();
}
} // namespace

TEST(VideoGeometry, FramesKeepTheirShapeInsideTheirTiles) {
    EXPECT_DOUBLE_EQ(ratioForFrameSize(1280, 720), WideRatio);
    EXPECT_DOUBLE_EQ(ratioForFrameSize(640, 0), WideRatio);
    EXPECT_DOUBLE_EQ(ratioForFrameSize(std::numeric_limits<double>::infinity(), 10), WideRatio);
    EXPECT_DOUBLE_EQ(ratioForFrameSize(640, 480), Classic);
    struct Case {
        QSizeF tile;
        double tileRatio;
        double videoRatio;
        QRectF placed;
    };
    const QList<Case> cases{
        // A wide tile showing 4:3 fills the height, centred across.
        {{640, 360}, WideRatio, Classic, {80, 0, 480, 360}},
        // A 4:3 tile showing 16:9 fills the width, centred up and down.
        {{480, 360}, Classic, WideRatio, {0, 45, 480, 270}},
        // Equal shapes fill the width.
        {{640, 360}, WideRatio, WideRatio, {0, 0, 640, 360}},
        {{0, 360}, WideRatio, WideRatio, {}},
        {{640, 360}, WideRatio, 0.0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(sameRect(videoRectInContainer(c.tile, c.tileRatio, c.videoRatio), c.placed))
            << c.tile.width() << "x" << c.tile.height() << " video " << c.videoRatio;
    }
}

TEST(VideoGeometry, PinPointsRunFromTheTopLeftAndPinningNeedsRoom) {
    const QSizeF view(640, 360);
    EXPECT_EQ(normalisedPoint({0, 0}, view), QPointF(0, 0));
    EXPECT_EQ(normalisedPoint({640, 360}, view), QPointF(1, 1));
    EXPECT_EQ(normalisedPoint({320, 180}, view), QPointF(0.5, 0.5));
    EXPECT_EQ(normalisedPoint({160, 270}, view), QPointF(0.25, 0.75)) << "y grows downwards, as the server counts";
    EXPECT_EQ(normalisedPoint({-5, 400}, view), QPointF(0, 1)) << "a release outside stays on the surface";
    EXPECT_EQ(normalisedPoint({10, 10}, QSizeF(0, 0)), QPointF(0, 0));

    EXPECT_FALSE(isVideoPinningAllowed(true, false, 469));
    EXPECT_TRUE(isVideoPinningAllowed(true, false, 470));
    EXPECT_FALSE(isVideoPinningAllowed(true, true, 800)) << "not while the self-view is under the pointer";
    EXPECT_FALSE(isVideoPinningAllowed(false, false, 800)) << "only on the server's composed picture";
}

TEST(VideoGeometry, TheSelfViewSizesByModeAndSnapsToTheNearestCorner) {
    EXPECT_NEAR(selfViewHeight(ComponentMode::Detached, 270), 72.0, 0.001);
    EXPECT_NEAR(selfViewHeight(ComponentMode::Main, 600), 0.13333334 * 600 + 36, 0.001);
    EXPECT_DOUBLE_EQ(selfViewHeight(ComponentMode::Roster, 600), 65.0);
    EXPECT_NEAR(selfViewSize(ComponentMode::Roster, 600, {1280, 720}).width(), 65 * WideRatio, 0.001);
    EXPECT_NEAR(selfViewSize(ComponentMode::Roster, 600, {1280, 0}).width(), 65 * WideRatio, 0.001);

    const QPointF centre(320, 180);
    struct Case {
        QPointF selfCentre;
        Corner corner;
    };
    const QList<Case> cases{
        {{100, 300}, Corner::BottomLeft},  {{500, 300}, Corner::BottomRight}, {{100, 50}, Corner::TopLeft},
        {{500, 50}, Corner::TopRight},     {{320, 180}, Corner::TopRight},    {{319, 181}, Corner::BottomLeft},
        {{320, 181}, Corner::BottomRight}, {{319, 180}, Corner::TopLeft},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cornerForCenter(c.selfCentre, centre), c.corner) << c.selfCentre.x() << "," << c.selfCentre.y();
    }
    // Resting places: 6 from the edges, under the overlay's top edge, above the bottom bar.
    const QSizeF component(640, 360);
    const QSizeF self(128, 72);
    EXPECT_EQ(selfViewRectInCorner(Corner::TopLeft, component, self, 40, 360), QRectF(6, 46, 128, 72));
    EXPECT_EQ(selfViewRectInCorner(Corner::TopRight, component, self, 0, 360), QRectF(506, 6, 128, 72));
    EXPECT_EQ(selfViewRectInCorner(Corner::BottomRight, component, self, 0, 320), QRectF(506, 242, 128, 72));
    EXPECT_EQ(selfViewRectInCorner(Corner::BottomLeft, component, self, 0, 360), QRectF(6, 282, 128, 72));

    EXPECT_TRUE(isBadgeClick({10, 10}, {14.9, 10}));
    EXPECT_FALSE(isBadgeClick({10, 10}, {15, 10}));
    EXPECT_FALSE(isBadgeClick({10, 10}, {13, 14})) << "a 3-4-5 move is a drag";
}

TEST(VideoGeometry, TheTwoPartyWindowTakesTheVideosShapeAtLeast480By270) {
    struct Case {
        double ratio;
        QSizeF size;
    };
    const QList<Case> cases{
        {WideRatio, {480, 270}}, {Classic, {480, 360}}, {9.0 / 16.0, {480, 853.333}},
        {2.0, {540, 270}},       {0.0, {480, 270}},     {std::numeric_limits<double>::quiet_NaN(), {480, 270}},
    };
    for (const Case& c : cases) {
        const QSizeF size = VQX3P2PVideoCallWindowController::contentSizeForRatio(c.ratio);
        EXPECT_NEAR(size.width(), c.size.width(), 0.01) << c.ratio;
        EXPECT_NEAR(size.height(), c.size.height(), 0.01) << c.ratio;
    }
}

TEST(VideoGeometry, ASqueezedGridDoesNotWalkForever) {
    const auto started = std::chrono::steady_clock::now();
    const VQX3GridSize grid = VQX3LayoutCalculator::sharedLayoutCalculator().gridSizeCoveringMaxAreaOfBoundingRectSize(
        {1600, 1e-9}, 4, WideRatio);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_EQ(grid, VQX3GridSize(1, 4));
}

TEST(VerdakLayouts, RowsKeepOnlySupportedLayoutsInTheirOrder) {
    using Table = VQX3VerdakLayoutsTableViewController;
    EXPECT_EQ(Table::dataModel().size(), 15);
    EXPECT_EQ(Table::filterDataModel(Table::dataModel(), std::nullopt), Table::dataModel());
    const auto filtered = Table::filterDataModel(Table::dataModel(), QList<int>{10, 8, 33});
    ASSERT_EQ(filtered.size(), 2);
    EXPECT_EQ(filtered[0], (Table::Row{QStringLiteral("3"), {8, 10}}));
    EXPECT_EQ(filtered[1], (Table::Row{QStringLiteral("16"), {33}}));
    EXPECT_TRUE(Table::filterDataModel(Table::dataModel(), QList<int>{}).isEmpty());
    EXPECT_EQ(Table::imageNameForVideoLayout(10, false, true), Table::imageNameForVideoLayout(7, false, true))
        << "layout 10 draws as layout 7";
    EXPECT_EQ(Table::imageNameForVideoLayout(1, true, false),
              QStringLiteral("conference_verdak_layouts_fixed_button_on"));
    EXPECT_EQ(Table::imageNameForVideoLayout(13, false, false),
              QStringLiteral("conference_verdak_layouts_four_windows_option_two_off_normal"));
}

// The panel's parts: content 10 in from the clear panel's top and bottom, the container
// 19 in and 18 down, the choices 11 below the label's baseline, the line 11 below them,
// the check box 8 below a container that ends 21 above the description's bottom.
TEST(VerdakLayouts, ThePanelPlacesItsPartsByTheirMargins) {
    using Panel = VQX3VerdakLayoutsViewController;
    const auto g = Panel::panelGeometry(/*labelAscent*/ 14, /*labelHeight*/ 18, /*popupHeight*/ 24,
                                        /*descriptionTextHeight*/ 32, /*bannersHeight*/ 22);
    EXPECT_EQ(g.content, QRect(0, 10, 282, g.content.height()));
    EXPECT_EQ(g.close, QRect(263, 9, 10, 10));
    EXPECT_EQ(g.automaticButton, QRect(19, 18 + 14 + 11, 122, 100));
    EXPECT_EQ(g.fixedButton, QRect(141, 43, 122, 100));
    EXPECT_EQ(g.line, QRect(19, 143 + 11, 244, 1));
    EXPECT_EQ(g.myVideoLabel.top(), 155 + 15);
    EXPECT_EQ(g.myVideoPopup, QRect(19, 188 + 10, 244, 24));
    EXPECT_EQ(g.description, QRect(19 + 13, 222 + 10, 218, 32 + 24));
    EXPECT_EQ(g.nameBanners.top(), 288 - 21 + 8);
    EXPECT_EQ(g.content.height(), g.nameBanners.bottom() + 1 + 21);
    EXPECT_EQ(g.panel, QSize(282, g.content.height() + 20));
}
