#include "VQX3TileLayoutView.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Video/VQX3LayoutCalculator.h"
#include "Sources/Toolkit/VQX3GridView.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

#include <cmath>

VQX3TileLayoutView::VQX3TileLayoutView(double cellWidthToHeightRatio, QWidget* parent)
    : QWidget(parent),
      m_ratio(std::abs(cellWidthToHeightRatio) < 1e-5 ? DefaultCellWidthToHeightRatio : cellWidthToHeightRatio) {
    setObjectName(VQX3AutomationTileLayoutViewIdentifier);
    m_gridView = new VQX3GridView(m_ratio, this);
    m_gridView->setObjectName(VQX3AutomationTileLayoutGridViewIdentifier);
    m_liveResizeEnd = new QTimer(this);
    m_liveResizeEnd->setSingleShot(true);
    m_liveResizeEnd->setInterval(LiveResizeSettleMilliseconds);
    connect(m_liveResizeEnd, &QTimer::timeout, this, [this] { refreshLayoutAnimated(true); });
    setUp();
}

VQX3TileLayoutView::~VQX3TileLayoutView() {
    if (m_observedWindow) {
        m_observedWindow->removeEventFilter(this);
    }
}

QWidget* VQX3TileLayoutView::contentHolderView() const { return m_gridView; }

qint64 VQX3TileLayoutView::rowCount() const { return m_gridView->rowCount(); }

qint64 VQX3TileLayoutView::columnCount() const { return m_gridView->columnCount(); }

QList<QWidget*> VQX3TileLayoutView::allViews() const {
    const QList<QWidget*> views = m_gridView->allViews();
    VQX3Log::info("[%@] Returning all tile views. Count: %@. { Called from: %@ }", ClassName, views.size(),
                  objectName());
    return views;
}

VQX3GridSize VQX3TileLayoutView::gridSizeForElementCount(qint64 count) const {
    switch (m_layoutMode) {
    case LayoutMode::OneColumn:
        return VQX3GridSize(count, 1);
    case LayoutMode::OneRow:
        return VQX3GridSize(1, count);
    case LayoutMode::Automatic:
        break;
    }
    return VQX3LayoutCalculator::sharedLayoutCalculator().gridSizeCoveringMaxAreaOfBoundingRectSize(
        QSizeF(size()), quint64(std::max<qint64>(count, 0)), m_ratio);
}

void VQX3TileLayoutView::keepView(QWidget* view) {
    if (view) {
        view->hide();
        view->setParent(this);
    }
}

void VQX3TileLayoutView::fillGridWithViews(const QList<QWidget*>& views, qint64 rows, qint64 columns, bool animated) {
    VQX3Log::info("[%@] Filling grid of row count: %d, column count: %d with viewes: %@ animated: %d. { Called "
                  "from: %@ }",
                  ClassName, rows, columns, views.size(), animated, objectName());
    ++m_fillCount;
    for (QWidget* view : m_gridView->allViews()) {
        keepView(view);
    }
    m_gridView->removeAllItems();
    qint64 next = 0;
    for (qint64 row = 0; row < rows && next < views.size(); ++row) {
        for (qint64 column = 0; column < columns && next < views.size(); ++column) {
            m_gridView->addViewAtRow(views.at(next++), row, animated);
        }
    }
    layoutGridView();
}

void VQX3TileLayoutView::setViews(const QList<QWidget*>& views, bool animated) {
    const VQX3GridSize size = gridSizeForElementCount(views.size());
    fillGridWithViews(views, size.rowCount(), size.columnCount(), animated);
}

void VQX3TileLayoutView::addView(QWidget* view, bool animated) {
    VQX3Log::info("[%@] Requested adding view: %@ animated: %d. { Called from: %@ }", ClassName,
                  view ? view->objectName() : QString(), animated, objectName());
    if (!view) {
        return;
    }
    const qint64 rows = m_gridView->rowCount();
    const qint64 count =
        rows == 0 ? 1 : (rows - 1) * m_gridView->columnCount() + m_gridView->viewCountAtRow(rows - 1) + 1;
    const VQX3GridSize size = gridSizeForElementCount(count);
    QList<QWidget*> views = m_gridView->allViews();
    views.append(view);
    fillGridWithViews(views, size.rowCount(), size.columnCount(), animated);
}

void VQX3TileLayoutView::removeViewAtRow(qint64 row, qint64 column, bool animated) {
    VQX3Log::info("[%@] Requested removing at row: %d, column: %d, animated: %d. { Called from: %@ }", ClassName, row,
                  column, animated, objectName());
    if (row < 0 || row >= m_gridView->rowCount() || column < 0 || column >= m_gridView->viewCountAtRow(row)) {
        return;
    }
    QList<QWidget*> views = m_gridView->allViews();
    QWidget* removed = m_gridView->viewAtRow(row, column);
    views.removeOne(removed);
    const VQX3GridSize size = gridSizeForElementCount(views.size());
    VQX3Log::info("[%@] New grid size: %@. { Called from: %@ }", ClassName, size.description(), objectName());
    if (size.rowCount() != m_gridView->rowCount() || size.columnCount() != m_gridView->columnCount()) {
        VQX3Log::info("[%@] Will reset grid and fill it with all the views except removed one.. { Called from: %@ }",
                      ClassName, objectName());
        fillGridWithViews(views, size.rowCount(), size.columnCount(), animated);
    } else {
        VQX3Log::info("[%@] Will remove requested view and adjust other grid to fill gap for removed view.. { Called "
                      "from: %@ }",
                      ClassName, objectName());
        keepView(removed);
        m_gridView->removeViewAtRow(row, column, animated);
        // Each following row gives its first tile to the end of the row above; a row
        // left empty goes, which ends the walk.
        for (qint64 next = row + 1; next < m_gridView->rowCount(); ++next) {
            QWidget* moving = m_gridView->viewAtRow(next, 0);
            keepView(moving);
            const qint64 before = m_gridView->rowCount();
            m_gridView->removeViewAtRow(next, 0, false);
            m_gridView->addViewAtRow(moving, next - 1, animated);
            if (m_gridView->rowCount() < before) {
                break;
            }
        }
        layoutGridView();
    }
    if (removed) {
        removed->deleteLater();
    }
}

void VQX3TileLayoutView::refreshLayoutAnimated(bool animated) {
    const QList<QWidget*> views = m_gridView->allViews();
    const VQX3GridSize size = gridSizeForElementCount(views.size());
    if (size.rowCount() != m_gridView->rowCount() || size.columnCount() != m_gridView->columnCount()) {
        fillGridWithViews(views, size.rowCount(), size.columnCount(), animated);
    }
    layoutGridView();
}

void VQX3TileLayoutView::enumerateAllViewsUsingBlock(
    const std::function<void(QWidget*, qint64 row, qint64 column, bool* stop)>& block) {
    if (!block) {
        return;
    }
    bool stop = false;
    for (qint64 row = 0; row < m_gridView->rowCount(); ++row) {
        for (qint64 column = 0; column < m_gridView->viewCountAtRow(row); ++column) {
            block(m_gridView->viewAtRow(row, column), row, column, &stop);
            if (stop) {
                return;
            }
        }
    }
}

void VQX3TileLayoutView::layoutGridView() {
    // Centred, never beyond this view: as wide as its rows need at this height, or as
    // high as fits the width.
    const double h = height();
    double width = m_gridView->gridWidthForHeight(h);
    double gridHeight = h;
    if (width > this->width() && width > 0) {
        gridHeight = h * this->width() / width;
        width = this->width();
    }
    const QRect frame(int((this->width() - width) / 2.0), int((h - gridHeight) / 2.0), int(width), int(gridHeight));
    m_gridView->setGeometry(frame);
}

void VQX3TileLayoutView::setUp() {
    QWidget* top = window() == this ? nullptr : window();
    if (top == m_observedWindow) {
        return;
    }
    if (m_observedWindow) {
        m_observedWindow->removeEventFilter(this);
    }
    m_observedWindow = top;
    if (top) {
        m_windowStates = top->windowState();
        top->installEventFilter(this);
    }
}

void VQX3TileLayoutView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setUp();
}

bool VQX3TileLayoutView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_observedWindow && event->type() == QEvent::WindowStateChange) {
        const bool wasFull = m_windowStates.testFlag(Qt::WindowFullScreen);
        m_windowStates = m_observedWindow->windowState();
        if (wasFull != m_windowStates.testFlag(Qt::WindowFullScreen)) {
            m_liveResizeEnd->stop();
            viewSizeDidChange(false);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3TileLayoutView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A window dragged by its edge resizes many times in a row: the tiles are arranged
    // again, with animation, once the drag has settled; a single change at once.
    const bool liveResize = m_liveResizeEnd->isActive();
    m_liveResizeEnd->start();
    viewSizeDidChange(liveResize);
}

void VQX3TileLayoutView::viewSizeDidChange(bool liveResize) {
    if (width() < 1e-5 || height() < 1e-5) {
        return;
    }
    if (liveResize) {
        layoutGridView();
        return;
    }
    refreshLayoutAnimated(false);
}
