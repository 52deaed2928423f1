#include "VQX3LayoutCalculator.h"

#include "Platform/Foundation/CocoaFormat.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString VQX3GridSize::description() const {
    // The object's own default description first: its class and address.
    const QString object = QStringLiteral("<VQX3GridSize: 0x%1>").arg(quintptr(this), 0, 16);
    return cocoaFormat(QStringLiteral("%@: {rowCount = %ld, columnCount = %ld}"), object, m_rowCount, m_columnCount);
}

VQX3LayoutCalculator& VQX3LayoutCalculator::sharedLayoutCalculator() {
    static VQX3LayoutCalculator calculator;
    return calculator;
}

namespace {
// The start of a walk, or 0 when it is not a positive finite number. A walk never
// starts beyond the cell count: more columns (or rows) than cells only repeat the
// grid of one row (or column) with empty places, and a bounding size squeezed to
// almost nothing during an animation would otherwise walk billions of steps.
qint64 startValue(double value, quint64 cellCount) {
    if (!std::isfinite(value) || value <= 0) {
        return 0;
    }
    const double start = std::ceil(value);
    if (start >= double(std::numeric_limits<qint64>::max())) {
        return qint64(std::min<quint64>(cellCount, quint64(std::numeric_limits<qint64>::max())));
    }
    return std::min<qint64>(qint64(start),
                            qint64(std::min<quint64>(cellCount, quint64(std::numeric_limits<qint64>::max()))));
}
} // namespace

void VQX3LayoutCalculator::enumeratePossibleGridSizesVerticallyFittingBoundingRectSize(const QSizeF& size,
                                                                                       quint64 cellCount, double r,
                                                                                       const GridBlock& block) const {
    const double n = double(cellCount);
    const double w = size.width();
    const double h = size.height();
    for (qint64 k = startValue(std::sqrt((n * w) / (h * r)), cellCount); k >= 1; --k) {
        const qint64 rows = qint64(std::ceil(n / double(k)));
        const double cellHeight = h / double(rows);
        const double needed = (double(k) * cellHeight) * r;
        if (w >= needed) {
            block(rows, k, cellHeight);
        }
    }
}

void VQX3LayoutCalculator::enumeratePossibleGridSizesHorizontallyFittingBoundingRectSize(const QSizeF& size,
                                                                                         quint64 cellCount, double r,
                                                                                         const GridBlock& block) const {
    const double n = double(cellCount);
    const double w = size.width();
    const double h = size.height();
    for (qint64 k = startValue(std::sqrt(((n * h) * r) / w), cellCount); k >= 1; --k) {
        const qint64 columns = qint64(std::ceil(n / double(k)));
        const double cellHeight = w / (double(columns) * r);
        const double needed = double(k) * cellHeight;
        if (h >= needed) {
            block(k, columns, cellHeight);
        }
    }
}

QList<VQX3GridSize> VQX3LayoutCalculator::allPossibleGridSizesCoveringMaxAreaOfBoundingRectSize(const QSizeF& size,
                                                                                                quint64 cellCount,
                                                                                                double ratio) const {
    QList<VQX3GridSize> best;
    if (cellCount == 0) {
        return best;
    }
    double bestHeight = 0.0;
    const GridBlock collect = [&](qint64 rows, qint64 columns, double cellHeight) {
        if (std::isnan(cellHeight)) {
            return;
        }
        const VQX3GridSize grid(rows, columns);
        if (cellHeight > bestHeight) {
            best = {grid};
            bestHeight = cellHeight;
        } else if (cellHeight == bestHeight && !best.contains(grid)) {
            best.append(grid);
        }
    };
    enumeratePossibleGridSizesVerticallyFittingBoundingRectSize(size, cellCount, ratio, collect);
    enumeratePossibleGridSizesHorizontallyFittingBoundingRectSize(size, cellCount, ratio, collect);
    return best;
}

VQX3GridSize VQX3LayoutCalculator::gridSizeCoveringMaxAreaOfBoundingRectSize(const QSizeF& size, quint64 cellCount,
                                                                             double ratio) const {
    VQX3GridSize choice;
    if (cellCount > 0) {
        const qint64 rows = qint64(std::ceil(std::sqrt(double(cellCount))));
        choice = VQX3GridSize(rows, qint64(std::ceil(double(cellCount) / double(rows))));
    }
    qint64 fewest = std::numeric_limits<qint64>::max();
    bool chosen = false;
    for (const VQX3GridSize& candidate :
         allPossibleGridSizesCoveringMaxAreaOfBoundingRectSize(size, cellCount, ratio)) {
        const qint64 places = candidate.rowCount() * candidate.columnCount();
        // Ties of the same number of places go to the grid with fewer rows.
        if (places < fewest || (places == fewest && chosen && candidate.rowCount() < choice.rowCount())) {
            choice = candidate;
            fewest = places;
            chosen = true;
        }
    }
    return choice;
}
