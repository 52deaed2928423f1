#include "VQX3MessageListView.h"

#include "VQX3QIBMessagesDataProvider.h"

#include <QScopedValueRollback>
#include <QScrollBar>

void VQX3MessageListView::doItemsLayout() {
    if (!m_fitting && model() && model()->rowCount(rootIndex()) > 0) {
        // A list laid out for the first time, or at either end, has its end's rows
        // measured first: they are the ones it shows, and no second layout is needed.
        const QScrollBar* bar = verticalScrollBar();
        const bool first = contentsSize().height() == 0;
        if (first || bar->value() == bar->maximum()) {
            measureRowsAtBottom();
        }
        if (first || bar->value() == 0) {
            measureRowsAtTop();
        }
    }
    {
        const QScopedValueRollback fitting(m_fitting, true);
        QListView::doItemsLayout();
    }
    fitShownRows();
}

void VQX3MessageListView::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    fitShownRows();
}

void VQX3MessageListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                      const QList<int>& roles) {
    QListView::dataChanged(topLeft, bottomRight, roles);
    // A shown row whose text or neighbour changed takes its new height at the next layout.
    if (!m_fitting && shownRowsNeedLayout()) {
        scheduleDelayedItemsLayout();
    }
}

int VQX3MessageListView::laidOutHeight(const QModelIndex& index) const {
    // A row's rectangle is placed by the last layout but sized by its size hint now:
    // the height it was laid out at is the distance to the next row's top.
    const QModelIndex next = index.sibling(index.row() + 1, index.column());
    const int top = visualRect(index).top();
    return next.isValid() ? visualRect(next).top() - top : contentsSize().height() - verticalOffset() - top;
}

QModelIndex VQX3MessageListView::firstShownIndex() const {
    if (!model() || model()->rowCount(rootIndex()) == 0) {
        return {};
    }
    const QModelIndex atTop = indexAt(QPoint(1, 0));
    if (atTop.isValid()) {
        return atTop;
    }
    // The rows of a short list start below the top of its viewport.
    const QModelIndex first = model()->index(0, modelColumn(), rootIndex());
    return visualRect(first).top() >= 0 ? first : QModelIndex();
}

bool VQX3MessageListView::shownRowsNeedLayout() const {
    const int bottom = viewport()->height();
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    for (QModelIndex index = firstShownIndex(); index.isValid() && index.row() < rows;
         index = index.sibling(index.row() + 1, index.column())) {
        if (visualRect(index).top() >= bottom) {
            break;
        }
        const int laidOut = laidOutHeight(index);
        const QVariant measured = index.data(VQX3QIBMessagesDataProvider::MeasuredHeightRole);
        if (measured.isValid() && measured.toInt() != laidOut) {
            return true;
        }
    }
    return false;
}

int VQX3MessageListView::screenHeight() const {
    // A list not placed in its window yet measures as much as a short window shows.
    return std::max(viewport()->height(), MinimumMeasuredHeight);
}

bool VQX3MessageListView::measureRowsAround(const QModelIndex& first) const {
    // The rows in view, measured from the first one down, and a screenful either side
    // of them, so that a scroll of less than a screen finds its rows measured.
    const int screen = screenHeight();
    const int rows = model()->rowCount(rootIndex());
    bool differs = false;
    const auto measure = [&](int row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        const int laidOut = laidOutHeight(index);
        const QVariant measured = index.data(VQX3QIBMessagesDataProvider::MeasuredHeightRole);
        const int height = measured.isValid() ? measured.toInt() : laidOut;
        differs = differs || height != laidOut;
        return std::max(1, height);
    };
    int y = visualRect(first).top();
    int row = first.row();
    for (; row < rows && y < 2 * screen; ++row) {
        y += measure(row);
    }
    for (int above = first.row() - 1, covered = 0; above >= 0 && covered < screen; --above) {
        covered += measure(above);
    }
    return differs;
}

bool VQX3MessageListView::measureRowsAtBottom() const {
    const int screen = screenHeight();
    const int rows = model()->rowCount(rootIndex());
    bool differs = false;
    for (int row = rows - 1, covered = 0; row >= 0 && covered < 2 * screen; --row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        const int laidOut = laidOutHeight(index);
        const QVariant measured = index.data(VQX3QIBMessagesDataProvider::MeasuredHeightRole);
        const int height = measured.isValid() ? measured.toInt() : laidOut;
        differs = differs || height != laidOut;
        covered += std::max(1, height);
    }
    return differs;
}

void VQX3MessageListView::measureRowsAtTop() const {
    const int rows = model()->rowCount(rootIndex());
    for (int row = 0, covered = 0; row < rows && covered < 2 * screenHeight(); ++row) {
        const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
        covered += std::max(1, index.data(VQX3QIBMessagesDataProvider::MeasuredHeightRole).toInt());
    }
}

void VQX3MessageListView::fitShownRows() {
    if (m_fitting || !model() || model()->rowCount(rootIndex()) == 0) {
        return;
    }
    const QScopedValueRollback fitting(m_fitting, true);
    // A pass lays out again with the rows around the view measured; another is needed
    // only when the view then shows rows beyond them.
    for (int pass = 0; pass < 3; ++pass) {
        QScrollBar* bar = verticalScrollBar();
        const bool atBottom = bar->value() == bar->maximum();
        const QPersistentModelIndex anchor = firstShownIndex();
        if (atBottom ? !measureRowsAtBottom() : (!anchor.isValid() || !measureRowsAround(anchor))) {
            return;
        }
        const int anchorTop = anchor.isValid() ? visualRect(anchor).top() : 0;
        QListView::doItemsLayout();
        if (atBottom) {
            bar->setValue(bar->maximum());
        } else if (anchor.isValid()) {
            bar->setValue(bar->value() + visualRect(anchor).top() - anchorTop);
        }
    }
}
