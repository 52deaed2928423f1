#include "VQX3GridView.h"

#include "VQX3NSViewExtension.h"

#include <QHash>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

// MARK: - Cell

VQX3GridCellView::VQX3GridCellView(double widthToHeightRatio, QWidget* parent)
    : QWidget(parent), m_ratio(widthToHeightRatio) {}

void VQX3GridCellView::setContentView(QWidget* view) {
    if (m_contentView == view) {
        return;
    }
    if (m_contentView) {
        m_contentView->setParent(nullptr);
        m_contentView->deleteLater();
    }
    m_contentView = view;
    if (view) {
        view->setParent(this);
        VQX3NSViewExtension::fitView(view, 0);
        view->show();
    }
}

// MARK: - Row

VQX3GridRowView::VQX3GridRowView(double cellWidthToHeightRatio, QWidget* parent)
    : QWidget(parent), m_ratio(cellWidthToHeightRatio) {}

QList<QWidget*> VQX3GridRowView::allViews() const {
    QList<QWidget*> views;
    for (VQX3GridCellView* cell : m_cells) {
        views.append(cell->contentView());
    }
    return views;
}

QWidget* VQX3GridRowView::viewAtIndex(qint64 index) const {
    VQX3GridCellView* cell = cellContainerViewAtIndex(index);
    return cell ? cell->contentView() : nullptr;
}

VQX3GridCellView* VQX3GridRowView::cellContainerViewAtIndex(qint64 index) const {
    return index >= 0 && index < cellCount() ? m_cells.at(index) : nullptr;
}

void VQX3GridRowView::insertViewAtIndex(QWidget* view, qint64 index) {
    if (index < 0 || index > cellCount()) {
        return;
    }
    auto* cell = new VQX3GridCellView(m_ratio, this);
    cell->setContentView(view);
    if (index > 0) {
        m_cells.at(index - 1)->setNextCellView(cell);
    }
    cell->setNextCellView(index < cellCount() ? m_cells.at(index) : nullptr);
    m_cells.insert(index, cell);
    cell->show();
    layoutCells();
}

void VQX3GridRowView::removeViewAtIndex(qint64 index) {
    if (index < 0 || index >= cellCount()) {
        return;
    }
    VQX3GridCellView* cell = m_cells.takeAt(index);
    if (index > 0) {
        m_cells.at(index - 1)->setNextCellView(index < cellCount() ? m_cells.at(index) : nullptr);
    }
    delete cell;
    layoutCells();
}

void VQX3GridRowView::removeView(QWidget* view) {
    for (qint64 index = 0; index < cellCount(); ++index) {
        if (m_cells.at(index)->contentView() == view) {
            removeViewAtIndex(index);
            return;
        }
    }
}

void VQX3GridRowView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!m_cellsPlacedByGrid) {
        layoutCells();
    }
}

QRect VQX3GridRowView::cellFrame(qint64 index, double rowHeight) const {
    const double cellWidth = rowHeight * m_ratio;
    return QRectF(double(index) * cellWidth, 0, cellWidth, rowHeight).toRect();
}

void VQX3GridRowView::layoutCells() {
    for (qint64 index = 0; index < cellCount(); ++index) {
        m_cells.at(index)->setGeometry(cellFrame(index, height()));
    }
}

// MARK: - Grid

VQX3GridView::VQX3GridView(double cellWidthToHeightRatio, QWidget* parent)
    : QWidget(parent), m_ratio(cellWidthToHeightRatio) {}

qint64 VQX3GridView::columnCount() const {
    qint64 columns = 0;
    for (VQX3GridRowView* row : m_rowViews) {
        columns = std::max(columns, row->cellCount());
    }
    return columns;
}

QList<QWidget*> VQX3GridView::allViews() const {
    QList<QWidget*> views;
    for (VQX3GridRowView* row : m_rowViews) {
        views.append(row->allViews());
    }
    return views;
}

qint64 VQX3GridView::viewCountAtRow(qint64 row) const {
    return isValidRowIndex(row) ? m_rowViews.at(row)->cellCount() : 0;
}

QWidget* VQX3GridView::viewAtRow(qint64 row, qint64 column) const {
    return isValidColumnIndex(column, row) ? m_rowViews.at(row)->viewAtIndex(column) : nullptr;
}

bool VQX3GridView::isValidColumnIndex(qint64 column, qint64 row) const {
    return isValidRowIndex(row) && column >= 0 && column < m_rowViews.at(row)->cellCount();
}

VQX3GridRowView* VQX3GridView::rowAtIndex(qint64 index) {
    if (isValidRowIndex(index)) {
        return m_rowViews.at(index);
    }
    auto* row = new VQX3GridRowView(m_ratio, this);
    m_rowViews.append(row);
    row->show();
    layoutRows();
    return row;
}

void VQX3GridView::addViewAtRow(QWidget* view, qint64 row, bool animated) {
    if (row > rowCount()) {
        return;
    }
    performLayoutChange(animated, [&] { rowAtIndex(row)->addView(view); });
}

void VQX3GridView::removeViewAtRow(qint64 row, qint64 column, bool animated) {
    if (!isValidColumnIndex(column, row)) {
        return;
    }
    performLayoutChange(animated, [&] {
        if (m_rowViews.at(row)->cellCount() == 1) {
            removeRowAtIndex(row);
        } else {
            m_rowViews.at(row)->removeViewAtIndex(column);
        }
    });
}

void VQX3GridView::removeAllItems() {
    stopAnimation();
    qDeleteAll(m_rowViews);
    m_rowViews.clear();
    layoutRows();
}

void VQX3GridView::removeRowAtIndex(qint64 index) {
    if (!isValidRowIndex(index)) {
        return;
    }
    if (!m_layoutDeferred) {
        stopAnimation();
    }
    delete m_rowViews.takeAt(index);
    layoutRows();
}

QRectF VQX3GridView::rowFrame(qint64 index, qint64 rows, qint64 cells, double height, double ratio) {
    if (rows <= 0) {
        return QRectF();
    }
    const double rowHeight = height / double(rows);
    return QRectF(0, double(index) * rowHeight, double(cells) * rowHeight * ratio, rowHeight);
}

double VQX3GridView::gridWidthForHeight(double height) const {
    return rowFrame(0, rowCount(), columnCount(), height, m_ratio).width();
}

QSize VQX3GridView::sizeHint() const { return QSize(int(std::lround(gridWidthForHeight(height()))), height()); }

void VQX3GridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The container follows the grid's width while the rows move; only a new height
    // moves them at once.
    if (m_animation && m_animation->state() == QAbstractAnimation::Running &&
        event->size().height() == event->oldSize().height()) {
        return;
    }
    stopAnimation();
    layoutRows();
}

namespace {
QRect between(const QRect& from, const QRect& to, double progress) {
    const auto mix = [progress](int a, int b) { return int(std::lround(a + (b - a) * progress)); };
    return QRect(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.width(), to.width()),
                 mix(from.height(), to.height()));
}
} // namespace

void VQX3GridView::performLayoutChange(bool animated, const std::function<void()>& layoutActivity) {
    stopAnimation();
    // Where everything is now, mid-way through an earlier change included.
    QHash<QWidget*, QRect> before;
    for (VQX3GridRowView* row : m_rowViews) {
        before.insert(row, row->geometry());
        for (qint64 index = 0; index < row->cellCount(); ++index) {
            before.insert(row->cellContainerViewAtIndex(index), row->cellContainerViewAtIndex(index)->geometry());
        }
    }
    m_layoutDeferred = true;
    layoutActivity();
    m_layoutDeferred = false;
    if (!animated || !isVisible()) {
        layoutRows();
        return;
    }
    struct Move {
        QPointer<QWidget> view;
        QRect from, to;
    };
    QList<Move> moves;
    const auto startOf = [&before](QWidget* view, int holderHeight) {
        // Made by this change: a zero frame at the holder's bottom-left corner.
        return before.value(view, QRect(0, holderHeight, 0, 0));
    };
    for (qint64 index = 0; index < rowCount(); ++index) {
        VQX3GridRowView* row = m_rowViews.at(index);
        const QRect target = rowFrame(index, rowCount(), row->cellCount(), height(), m_ratio).toRect();
        moves.append({row, startOf(row, height()), target});
        for (qint64 column = 0; column < row->cellCount(); ++column) {
            VQX3GridCellView* cell = row->cellContainerViewAtIndex(column);
            moves.append({cell, startOf(cell, target.height()), row->cellFrame(column, target.height())});
        }
    }
    updateGeometry();
    const bool moving =
        std::any_of(moves.cbegin(), moves.cend(), [](const Move& move) { return move.from != move.to; });
    if (!moving) {
        layoutRows();
        return;
    }
    for (VQX3GridRowView* row : m_rowViews) {
        row->setCellsPlacedByGrid(true);
    }
    // One animation of 0.2 s for the whole change; it belongs to the grid and ends with it.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(200);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    const auto place = [moves](double progress) {
        for (const Move& move : moves) {
            if (move.view) {
                move.view->setGeometry(between(move.from, move.to, progress));
            }
        }
    };
    place(0.0);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [place](const QVariant& value) { place(value.toDouble()); });
    connect(animation, &QAbstractAnimation::finished, this, [this] {
        for (VQX3GridRowView* row : m_rowViews) {
            row->setCellsPlacedByGrid(false);
        }
    });
    m_animation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3GridView::stopAnimation() {
    if (m_animation) {
        // Stopping lets the animation go; the rows and cells stay where they are until
        // laid out.
        QVariantAnimation* animation = m_animation;
        m_animation = nullptr;
        animation->stop();
    }
    for (VQX3GridRowView* row : m_rowViews) {
        row->setCellsPlacedByGrid(false);
    }
}

void VQX3GridView::layoutRows() {
    if (m_layoutDeferred) {
        return;
    }
    // Rows share the leading edge; each is as wide as its cells.
    for (qint64 index = 0; index < rowCount(); ++index) {
        const QRectF frame = rowFrame(index, rowCount(), m_rowViews.at(index)->cellCount(), height(), m_ratio);
        m_rowViews.at(index)->setGeometry(frame.toRect());
        m_rowViews.at(index)->layoutCells(); // a hidden row gets no resize event yet
    }
    updateGeometry();
}
