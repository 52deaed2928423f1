#include "VQX3NotificationTableView.h"

#include <QResizeEvent>

#include <cmath>

VQX3NotificationTableView::VQX3NotificationTableView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationNotificationTableIdentifier);
    setAttribute(Qt::WA_TranslucentBackground);
}

void VQX3NotificationTableView::reloadData() {
    for (const auto& view : std::as_const(m_rows)) {
        if (view) {
            view->hide();
        }
    }
    m_rows.clear();
    m_heights.clear();
    const int count = m_dataSource ? m_dataSource->numberOfRowsInTableView(*this) : 0;
    for (int row = 0; row < count; ++row) {
        // The provider may reload again while a row configures itself; the newest
        // reload wins.
        const int height = int(std::lround(m_dataSource->tableViewHeightOfRow(*this, row)));
        QWidget* view = m_dataSource->tableViewViewForRow(*this, row);
        if (row >= count || m_rows.size() != row) {
            return;
        }
        m_rows.append(view);
        m_heights.append(height);
    }
    layoutRows();
}

QWidget* VQX3NotificationTableView::viewAtRow(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].data() : nullptr;
}

QList<QWidget*> VQX3NotificationTableView::visibleRowViews() const {
    QList<QWidget*> views;
    for (const auto& view : m_rows) {
        if (view) {
            views << view.data();
        }
    }
    return views;
}

QWidget* VQX3NotificationTableView::makeViewWithIdentifier(const QString& identifier) {
    for (const auto& [id, view] : std::as_const(m_pool)) {
        if (id == identifier && view && !m_rows.contains(view)) {
            return view.data();
        }
    }
    return nullptr;
}

void VQX3NotificationTableView::adoptView(QWidget* view, const QString& identifier) {
    view->setParent(this);
    m_pool.append({identifier, view});
}

void VQX3NotificationTableView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutRows();
}

void VQX3NotificationTableView::layoutRows() {
    int y = 0;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (QWidget* view = m_rows[row]) {
            view->setGeometry(0, y, width(), m_heights[row]);
            view->show();
        }
        y += m_heights[row];
    }
    m_contentHeight = y;
    if (y != height()) {
        resize(width(), y);
    }
}
