#include "Sources/Video/VQX3LayoutCalculator.h"
#include "Sources/Video/VQX3TileLayoutView.h"
#include "Sources/Toolkit/VQX3GridView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

namespace {
constexpr double Wide = 16.0 / 9.0;

struct GridCase {
    QSizeF bounds;
    quint64 count;
    double ratio;
    qint64 rows;
    qint64 columns;
};
} // namespace

TEST(LayoutCalculator, ChoosesTheLargestCellsThenTheFewestPlaces) {
    const QList<GridCase> cases{
        {{1600, 900}, 1, Wide, 1, 1},  {{1600, 900}, 3, Wide, 2, 2},  {{1600, 900}, 4, Wide, 2, 2},
        {{1600, 900}, 9, Wide, 3, 3},  {{1600, 900}, 5, Wide, 2, 3},  {{1600, 900}, 2, Wide, 1, 2},
        {{1000, 1000}, 3, Wide, 3, 1}, {{1000, 1000}, 4, Wide, 2, 2}, {{1000, 1000}, 11, Wide, 4, 3},
        {{900, 1600}, 6, Wide, 6, 1},  {{800, 600}, 7, Wide, 4, 2},   {{800, 600}, 9, Wide, 3, 3},
        {{0, 900}, 5, Wide, 3, 2},     {{1600, 0}, 5, Wide, 3, 2},    {{1600, 900}, 5, 0.0, 3, 2},
        {{1600, 900}, 0, Wide, 0, 0},
    };
    const auto& calculator = VQX3LayoutCalculator::sharedLayoutCalculator();
    for (const GridCase& c : cases) {
        const VQX3GridSize grid = calculator.gridSizeCoveringMaxAreaOfBoundingRectSize(c.bounds, c.count, c.ratio);
        EXPECT_EQ(grid, VQX3GridSize(c.rows, c.columns)) << c.bounds.width() << "x" << c.bounds.height() << " count "
                                                         << c.count << " gave " << grid.description().toStdString();
    }
    const auto both = calculator.allPossibleGridSizesCoveringMaxAreaOfBoundingRectSize({1600, 900}, 5, Wide);
    EXPECT_EQ(QSet<VQX3GridSize>(both.begin(), both.end()), (QSet<VQX3GridSize>{{3, 2}, {2, 3}}));
    EXPECT_EQ(qHash(VQX3GridSize(2, 3)), qHash(VQX3GridSize(3, 2)));
    EXPECT_NE(VQX3GridSize(2, 3), VQX3GridSize(3, 2));
}

class TileLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        tiles = std::make_unique<VQX3TileLayoutView>(Wide);
        tiles->resize(1600, 900);
    }
    QList<QWidget*> makeTiles(int count) {
        QList<QWidget*> made;
        for (int i = 0; i < count; ++i) {
            auto* tile = new QLabel(QString::number(next));
            tile->setObjectName(QStringLiteral("tile%1").arg(next++));
            made << tile;
        }
        return made;
    }
    // The tiles' names, one string per row.
    QStringList rows() const {
        QStringList result;
        for (qint64 row = 0; row < tiles->rowCount(); ++row) {
            QStringList names;
            for (qint64 column = 0; column < tiles->gridView()->viewCountAtRow(row); ++column) {
                names << tiles->gridView()->viewAtRow(row, column)->objectName();
            }
            result << names.join(' ');
        }
        return result;
    }

    std::unique_ptr<VQX3TileLayoutView> tiles;
    int next = 1;
};

TEST_F(TileLayoutTest, FiveTilesFillThreeAndTwoAndARemovalClosesTheGap) {
    tiles->setViews({});
    EXPECT_EQ(tiles->rowCount(), 0);
    tiles->addView(makeTiles(1).first());
    EXPECT_EQ(rows(), QStringList{"tile1"});

    tiles->setViews(makeTiles(6));
    EXPECT_EQ(rows(), (QStringList{"tile2 tile3 tile4", "tile5 tile6 tile7"}));
    const int fills = tiles->fillCount();
    QPointer<QWidget> removed = tiles->gridView()->viewAtRow(0, 1);

    // Five still give 2 x 3: the gap closes without a rebuild.
    tiles->removeViewAtRow(0, 1);
    EXPECT_EQ(rows(), (QStringList{"tile2 tile4 tile5", "tile6 tile7"}));
    EXPECT_EQ(tiles->fillCount(), fills);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull()) << "the removed tile is released";

    // Outside the grid: nothing.
    tiles->removeViewAtRow(2, 0);
    tiles->removeViewAtRow(1, 2);
    EXPECT_EQ(rows(), (QStringList{"tile2 tile4 tile5", "tile6 tile7"}));

    // Four give 2 x 2: rebuilt from the rest in their order.
    tiles->removeViewAtRow(0, 0);
    EXPECT_EQ(rows(), (QStringList{"tile4 tile5", "tile6 tile7"}));
    EXPECT_EQ(tiles->fillCount(), fills + 1);

    int calls = 0;
    tiles->enumerateAllViewsUsingBlock([&](QWidget*, qint64, qint64, bool* stop) {
        ++calls;
        *stop = true;
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(TileLayoutTest, ModesFixTheShapeAndRemovalsShiftAcrossRows) {
    // 1000 x 1000 with three tiles: three rows of one; the shape follows a removal.
    tiles->resize(1000, 1000);
    tiles->setViews(makeTiles(3));
    EXPECT_EQ(rows(), (QStringList{"tile1", "tile2", "tile3"}));
    tiles->setLayoutMode(VQX3TileLayoutView::LayoutMode::OneRow);
    tiles->refreshLayoutAnimated(false);
    EXPECT_EQ(rows(), QStringList{"tile1 tile2 tile3"});
    tiles->setLayoutMode(VQX3TileLayoutView::LayoutMode::OneColumn);
    tiles->addView(makeTiles(1).first());
    EXPECT_EQ(rows(), (QStringList{"tile1", "tile2", "tile3", "tile4"}));

    tiles->setLayoutMode(VQX3TileLayoutView::LayoutMode::Automatic);
    tiles->resize(1600, 900);
    tiles->setViews(makeTiles(9));
    EXPECT_EQ(tiles->rowCount(), 3);
    // Nine to eight keeps 3 x 3: each following row gives up its first tile.
    tiles->removeViewAtRow(0, 0);
    EXPECT_EQ(rows(), (QStringList{"tile6 tile7 tile8", "tile9 tile10 tile11", "tile12 tile13"}));
    // Seven of them give 3 x 3 as 3 + 3 + 1, six give 2 x 3 again.
    tiles->removeViewAtRow(2, 1);
    EXPECT_EQ(rows(), (QStringList{"tile6 tile7 tile8", "tile9 tile10 tile11", "tile12"}));
    tiles->removeViewAtRow(2, 0);
    EXPECT_EQ(rows(), (QStringList{"tile6 tile7 tile8", "tile9 tile10 tile11"}));

    // A zero-sized view is not re-arranged.
    const auto before = rows();
    tiles->resize(0, 900);
    EXPECT_EQ(rows(), before);
}
