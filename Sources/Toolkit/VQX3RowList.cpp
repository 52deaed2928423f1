#include "VQX3RowList.h"

#include "VQX3RowListAccessibility.h"

#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QResizeEvent>

int VQX3RowDelegate::hoverViewKind(const QModelIndex& index) const { return index.isValid() ? 0 : -1; }

VQX3RowHoverView* VQX3RowDelegate::createHoverView(int, QWidget*) const { return nullptr; }

QList<VQX3RowPart> VQX3RowDelegate::rowParts(const QRect&, const QModelIndex&) const { return {}; }

QRect VQX3RowDelegate::hoverViewRect(const QRect& rowRect, const QModelIndex&) const { return rowRect; }

VQX3RowListView::VQX3RowListView(QWidget* parent) : QListView(parent) {
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(false);
    setLayoutMode(QListView::Batched);
    setBatchSize(500);
    // The rows hang from the top: a list made shorter or taller (a call's stack coming
    // and going below it) draws only what it newly shows; a new width draws it all.
    viewport()->setAttribute(Qt::WA_StaticContents);
    VQX3RowListAccessibility::install();
}

VQX3RowListView::~VQX3RowListView() = default;

void VQX3RowListView::setRowDelegate(VQX3RowDelegate* delegate) {
    m_delegate = delegate;
    setItemDelegate(delegate);
    qDeleteAll(m_hoverViews);
    m_hoverViews.clear();
    m_hoverView = nullptr;
    resetHover();
}

void VQX3RowListView::setModel(QAbstractItemModel* model) {
    for (const auto& connection : m_modelConnections) {
        disconnect(connection);
    }
    m_modelConnections.clear();
    QListView::setModel(model);
    if (model) {
        m_modelConnections << connect(model, &QAbstractItemModel::dataChanged, this,
                                      &VQX3RowListView::handleDataChanged);
        // Rows that come or go move the row under the pointer.
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, &VQX3RowListView::resetHover);
        m_modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this, &VQX3RowListView::resetHover);
        m_modelConnections << connect(model, &QAbstractItemModel::rowsInserted, this, &VQX3RowListView::resetHover);
        m_modelConnections << connect(model, &QAbstractItemModel::rowsRemoved, this, &VQX3RowListView::resetHover);
    }
    resetHover();
}

VQX3RowHoverView* VQX3RowListView::hoverViewOfKind(int kind) {
    if (kind < 0 || !m_delegate) {
        return nullptr;
    }
    auto it = m_hoverViews.find(kind);
    if (it == m_hoverViews.end()) {
        VQX3RowHoverView* view = m_delegate->createHoverView(kind, viewport());
        if (view) {
            view->hide();
        }
        it = m_hoverViews.insert(kind, view);
    }
    return it.value();
}

QModelIndex VQX3RowListView::hoveredIndex() const { return m_delegate ? m_delegate->hoveredIndex() : QModelIndex(); }

bool VQX3RowListView::focusInside() const {
    return hasFocus() || (m_hoverView && m_hoverView->isAncestorOf(QWidget::focusWidget()));
}

void VQX3RowListView::setHoveredIndex(const QModelIndex& index) {
    m_pointerIndex = index;
    placeHoverView();
}

void VQX3RowListView::updateHoverFromCursor() {
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    m_pointerIndex = viewport()->rect().contains(point) && viewport()->underMouse() ? indexAt(point) : QModelIndex();
    placeHoverView();
}

void VQX3RowListView::placeHoverView() {
    if (!m_delegate) {
        return;
    }
    QModelIndex target = m_pointerIndex;
    if (!target.isValid() && focusInside()) {
        target = currentIndex();
    }
    const int kind = target.isValid() ? m_delegate->hoverViewKind(target) : -1;
    VQX3RowHoverView* view = hoverViewOfKind(kind);
    if (target.isValid() && kind < 0) {
        target = QModelIndex();
    }
    const QModelIndex previous = m_delegate->m_hovered;
    const bool moved = previous != target;
    m_delegate->m_hovered = target;
    if (moved) {
        if (previous.isValid()) {
            viewport()->update(visualRect(previous));
        }
        if (target.isValid()) {
            viewport()->update(visualRect(target));
        }
    }
    // The view of another kind leaves; the view keeps the keyboard focus only while it
    // is on a row.
    if (m_hoverView && m_hoverView != view) {
        if (m_hoverView->isAncestorOf(QWidget::focusWidget())) {
            setFocus(Qt::OtherFocusReason);
        }
        m_hoverView->hide();
        m_hoverView->m_index = QPersistentModelIndex();
    }
    m_hoverView = target.isValid() ? view : nullptr;
    if (m_hoverView) {
        if (moved || m_hoverView->m_index != target) {
            m_hoverView->m_index = target;
            m_hoverView->configure(target);
        }
        m_hoverView->setGeometry(m_delegate->hoverViewRect(visualRect(target), target));
        m_hoverView->show();
        m_hoverView->raise();
    }
    if (moved) {
        emit hoveredIndexChanged(target);
    }
}

void VQX3RowListView::handleDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    const QModelIndex hovered = hoveredIndex();
    if (m_hoverView && hovered.isValid() && hovered.row() >= topLeft.row() && hovered.row() <= bottomRight.row()) {
        m_hoverView->configure(hovered);
    }
}

void VQX3RowListView::resetHover() {
    ++m_rowsGeneration;
    if (m_delegate) {
        m_delegate->m_hovered = QPersistentModelIndex();
    }
    for (auto* view : std::as_const(m_hoverViews)) {
        if (view) {
            view->m_index = QPersistentModelIndex();
            view->hide();
        }
    }
    m_hoverView = nullptr;
    m_pointerIndex = QPersistentModelIndex();
    if (isVisible() && model()) {
        updateHoverFromCursor();
    }
}

bool VQX3RowListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        m_pointerIndex = indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        placeHoverView();
        break;
    case QEvent::Resize: {
        const auto* resize = static_cast<QResizeEvent*>(event);
        if (resize->size().width() != resize->oldSize().width()) {
            viewport()->update();
        }
        break;
    }
    case QEvent::Leave: {
        // Moving onto the hover view (a child of the viewport) is no leave.
        const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
        if (!(m_hoverView && m_hoverView->isVisible() && m_hoverView->geometry().contains(point))) {
            m_pointerIndex = QPersistentModelIndex();
            placeHoverView();
        }
        break;
    }
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void VQX3RowListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    // The pointer stays where it is: another row comes to lie under it.
    if (m_pointerIndex.isValid()) {
        updateHoverFromCursor();
    } else {
        placeHoverView();
    }
}

void VQX3RowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    placeHoverView();
}

void VQX3RowListView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    placeHoverView();
}

void VQX3RowListView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    placeHoverView();
}

void VQX3RowListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    placeHoverView();
}
