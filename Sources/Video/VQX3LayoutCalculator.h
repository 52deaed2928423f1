#pragma once

#include "Sources/Video/VQX3GridSize.h"

#include <QList>
#include <QSizeF>

#include <functional>

// Chooses how many rows and columns a number of equally shaped tiles takes so that
// each tile, fitted into a bounding size, is as large as it can be.
class VQX3LayoutCalculator {
public:
    using GridBlock = std::function<void(qint64 rowCount, qint64 columnCount, double cellHeight)>;

    static VQX3LayoutCalculator& sharedLayoutCalculator();

    // The largest cells; among grids as large, the one with the fewest places, and
    // among those the one with the fewest rows. Without any fitting grid
    // ceil(sqrt(count)) rows of ceil(count / rows); 0 rows for no cells.
    VQX3GridSize gridSizeCoveringMaxAreaOfBoundingRectSize(const QSizeF& size, quint64 cellCount,
                                                           double cellWidthToHeightRatio) const;
    // Every grid whose cells reach the largest height, in the order they were found.
    QList<VQX3GridSize> allPossibleGridSizesCoveringMaxAreaOfBoundingRectSize(const QSizeF& size, quint64 cellCount,
                                                                              double cellWidthToHeightRatio) const;
    void enumeratePossibleGridSizesVerticallyFittingBoundingRectSize(const QSizeF& size, quint64 cellCount,
                                                                     double ratio, const GridBlock& block) const;
    void enumeratePossibleGridSizesHorizontallyFittingBoundingRectSize(const QSizeF& size, quint64 cellCount,
                                                                       double ratio, const GridBlock& block) const;

private:
    VQX3LayoutCalculator() = default;
};
