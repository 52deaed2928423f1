#include "VQX3ConferenceRosterParticipantTableView.h"

#include "VQX3ConferenceRosterParticipantListItemView.h"
#include "VQX3ConferenceRosterParticipantListRowView.h"
#include "Sources/Toolkit/VQX3Tables.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace {
// Rows made beyond the visible ones on either side, so a small scroll shows no gap.
constexpr int OverscanRows = 4;
} // namespace

VQX3ConferenceRosterParticipantTableView::VQX3ConferenceRosterParticipantTableView(QWidget* parent)
    : QScrollArea(parent) {
    setObjectName(AutomationIdentifier);
    setAccessibleName(QStringLiteral("Participants"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    m_content = new QWidget;
    m_content->setAutoFillBackground(false);
    setWidget(m_content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { layoutRows(false); });
}

void VQX3ConferenceRosterParticipantTableView::reloadData() {
    m_rowCount = m_dataSource ? m_dataSource->numberOfRowsInTableView() : 0;
    m_selected.clear();
    m_anchor = -1;
    m_content->resize(viewport()->width(), m_rowCount * RowHeight);
    layoutRows(false);
}

void VQX3ConferenceRosterParticipantTableView::reloadDataForRowIndexes(const QList<int>& rows) {
    for (int row : rows) {
        if (row >= 0 && row < m_rowCount && rowViewAtRow(row)) {
            configureRow(row);
        }
    }
}

void VQX3ConferenceRosterParticipantTableView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    m_content->resize(viewport()->width(), m_rowCount * RowHeight);
    layoutRows(false);
}

void VQX3ConferenceRosterParticipantTableView::layoutRows(bool reconfigureAll) {
    if (!m_dataSource) {
        return;
    }
    const int top = verticalScrollBar()->value();
    const int first = std::max(0, top / RowHeight - OverscanRows);
    const int last = std::min(m_rowCount - 1, (top + viewport()->height()) / RowHeight + OverscanRows);
    QHash<QString, QPointer<VQX3ConferenceRosterParticipantListRowView>> kept;
    QHash<int, QString> identifiers;
    QList<int> toConfigure;
    for (int row = first; row <= last; ++row) {
        const QString identifier = m_dataSource->identifierForRow(row);
        auto view = m_rowViews.take(identifier);
        const bool fresh = !view;
        if (fresh) {
            view = new VQX3ConferenceRosterParticipantListRowView(m_content);
            view->installEventFilter(this);
        }
        view->setGeometry(0, row * RowHeight, m_content->width(), RowHeight);
        view->show();
        kept.insert(identifier, view);
        identifiers.insert(row, identifier);
        if (fresh || reconfigureAll || m_identifierOfRow.value(row) != identifier) {
            toConfigure.append(row);
        }
    }
    for (const auto& stale : std::as_const(m_rowViews)) {
        if (stale) {
            stale->hide();
            stale->deleteLater();
        }
    }
    m_rowViews = kept;
    m_identifierOfRow = identifiers;
    for (int row : toConfigure) {
        configureRow(row);
    }
    for (auto it = m_identifierOfRow.cbegin(); it != m_identifierOfRow.cend(); ++it) {
        if (auto view = m_rowViews.value(it.value())) {
            view->setSelected(m_selected.contains(it.key()));
        }
    }
}

void VQX3ConferenceRosterParticipantTableView::configureRow(int row) {
    auto view = m_rowViews.value(m_identifierOfRow.value(row));
    if (!view) {
        return;
    }
    auto* cell = m_dataSource->viewForRow(row, view->cell());
    view->setCell(cell);
    view->setSelected(m_selected.contains(row));
}

VQX3ConferenceRosterParticipantListRowView* VQX3ConferenceRosterParticipantTableView::rowViewAtRow(int row) const {
    if (!m_identifierOfRow.contains(row)) {
        return nullptr;
    }
    return m_rowViews.value(m_identifierOfRow.value(row));
}

VQX3ConferenceRosterParticipantListItemView* VQX3ConferenceRosterParticipantTableView::viewAtRow(int row) const {
    auto* view = rowViewAtRow(row);
    return view ? view->cell() : nullptr;
}

int VQX3ConferenceRosterParticipantTableView::rowAtPoint(const QPoint& pointInViewport) const {
    const int row = (pointInViewport.y() + verticalScrollBar()->value()) / RowHeight;
    return row >= 0 && row < m_rowCount ? row : -1;
}

void VQX3ConferenceRosterParticipantTableView::scrollRowToVisible(int row) {
    ensureVisible(0, row * RowHeight + RowHeight / 2, 0, RowHeight / 2);
    layoutRows(false);
}

QList<int> VQX3ConferenceRosterParticipantTableView::selectedRowIndexes() const {
    QList<int> rows(m_selected.begin(), m_selected.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void VQX3ConferenceRosterParticipantTableView::selectRowIndexes(const QList<int>& rows, bool byExtendingSelection) {
    QSet<int> selection = byExtendingSelection ? m_selected : QSet<int>();
    for (int row : rows) {
        if (row >= 0 && row < m_rowCount) {
            selection.insert(row);
        }
    }
    setSelection(selection);
}

void VQX3ConferenceRosterParticipantTableView::deselectAll() { setSelection({}); }

void VQX3ConferenceRosterParticipantTableView::setSelection(const QSet<int>& rows) {
    if (rows == m_selected) {
        return;
    }
    m_selected = rows;
    for (auto it = m_identifierOfRow.cbegin(); it != m_identifierOfRow.cend(); ++it) {
        if (auto view = m_rowViews.value(it.value())) {
            view->setSelected(m_selected.contains(it.key()));
        }
    }
}

void VQX3ConferenceRosterParticipantTableView::clickRow(int row, Qt::KeyboardModifiers modifiers) {
    if (!m_dataSource || row < 0 || row >= m_rowCount) {
        return;
    }
    QSet<int> selection;
    if (modifiers & Qt::ShiftModifier && m_anchor >= 0) {
        selection = (modifiers & Qt::ControlModifier) ? m_selected : QSet<int>();
        for (int r = std::min(m_anchor, row); r <= std::max(m_anchor, row); ++r) {
            if (m_dataSource->shouldSelectRow(r)) {
                selection.insert(r);
            }
        }
    } else if (modifiers & Qt::ControlModifier) {
        selection = m_selected;
        if (selection.contains(row)) {
            selection.remove(row);
        } else if (m_dataSource->shouldSelectRow(row)) {
            selection.insert(row);
        }
        m_anchor = row;
    } else {
        if (m_dataSource->shouldSelectRow(row)) {
            selection.insert(row);
        }
        m_anchor = row;
    }
    const bool changed = selection != m_selected;
    setSelection(selection);
    if (changed) {
        m_dataSource->tableViewSelectionDidChange();
    }
}

void VQX3ConferenceRosterParticipantTableView::startDragFromRow(int row) {
    if (!m_dataSource || row < 0 || row >= m_rowCount) {
        return;
    }
    // A selected row takes the whole selection with it.
    QList<int> rows;
    if (m_selected.contains(row)) {
        rows = selectedRowIndexes();
    } else {
        rows = {row};
    }
    auto* data = new QMimeData;
    if (!m_dataSource->tableViewWriteRowsWithIndexes(rows, data)) {
        delete data;
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The drag shows the participant's picture instead of the row, at its own size and
    // centred on the row vertically; the pointer itself is hidden while it lasts.
    const QImage picture = QImage::fromData(data->data(data->formats().value(0)));
    if (!picture.isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture));
        drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2 + m_dragStartInRow.y() - RowHeight / 2));
    }
    QPixmap noPointer(1, 1);
    noPointer.fill(Qt::transparent);
    for (Qt::DropAction action : {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction, Qt::IgnoreAction}) {
        drag->setDragCursor(noPointer, action);
    }
    m_dataSource->tableViewDraggingSessionWillBegin(drag, mapFromGlobal(m_dragStart), rows);
    VQX3DragAndDropTableView::execRowDrag(drag);
    if (m_dataSource) {
        m_dataSource->tableViewDraggingSessionEnded();
    }
}

bool VQX3ConferenceRosterParticipantTableView::eventFilter(QObject* watched, QEvent* event) {
    auto* view = qobject_cast<VQX3ConferenceRosterParticipantListRowView*>(watched);
    if (!view) {
        return QScrollArea::eventFilter(watched, event);
    }
    const int row = view->y() / RowHeight;
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            clickRow(row, mouse->modifiers());
            m_dragRow = row;
            m_dragStart = mouse->globalPosition().toPoint();
            m_dragStartInRow = mouse->position().toPoint();
        }
    } else if (event->type() == QEvent::MouseMove) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_dragRow >= 0 && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->globalPosition().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
            const int dragged = std::exchange(m_dragRow, -1);
            startDragFromRow(dragged);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragRow = -1;
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int next = key->key() == Qt::Key_Down ? row + 1 : key->key() == Qt::Key_Up ? row - 1 : -2;
        if (next >= 0 && next < m_rowCount) {
            scrollRowToVisible(next);
            if (auto* target = rowViewAtRow(next)) {
                target->setFocus(Qt::TabFocusReason);
            }
            if (key->modifiers() & Qt::ShiftModifier) {
                clickRow(next, Qt::ShiftModifier);
            }
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            clickRow(row, key->modifiers() | Qt::ControlModifier);
            return true;
        }
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() & Qt::ShiftModifier)) {
            if (m_dataSource) {
                m_dataSource->contextMenuRequestedForRow(row);
            }
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
