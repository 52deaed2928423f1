#include "VQX3GridView.h"

#include "VQX3NSViewExtension.h"

#include <QHash>
#include <QPropertyAnimation>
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
    layoutCells();
}

void VQX3GridRowView::layoutCells() {
    const double cellWidth = double(height()) * m_ratio;
    for (qint64 index = 0; index < cellCount(); ++index) {
        const QRectF frame(double(index) * cellWidth, 0, cellWidth, height());
        m_cells.at(index)->setGeometry(frame.toRect());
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

void VQX3GridView::performLayoutChange(bool animated, const std::function<void()>& layoutActivity) {
    stopAnimation();
    QHash<VQX3GridRowView*, QRect> before;
    for (VQX3GridRowView* row : m_rowViews) {
        before.insert(row, row->geometry());
    }
    m_layoutDeferred = true;
    layoutActivity();
    m_layoutDeferred = false;
    if (!animated || !isVisible()) {
        layoutRows();
        return;
    }
    // Rows that were there glide from where they were; a new row starts in its place.
    // The animation belongs to the grid and ends with it.
    auto* group = new QParallelAnimationGroup(this);
    for (qint64 index = 0; index < rowCount(); ++index) {
        VQX3GridRowView* row = m_rowViews.at(index);
        const QRect target = rowFrame(index, rowCount(), row->cellCount(), height(), m_ratio).toRect();
        const QRect start = before.value(row);
        if (!before.contains(row) || start.isEmpty() || start == target) {
            row->setGeometry(target);
            row->layoutCells();
            continue;
        }
        auto* move = new QPropertyAnimation(row, "geometry", group);
        move->setDuration(200);
        move->setStartValue(start);
        move->setEndValue(target);
        group->addAnimation(move);
    }
    updateGeometry();
    if (group->animationCount() == 0) {
        delete group;
        return;
    }
    m_animation = group;
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3GridView::stopAnimation() {
    if (m_animation) {
        // Stopping lets the group go; the rows stay where they are until laid out.
        m_animation->stop();
        m_animation = nullptr;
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
