#include "VQX3Tables.h"

#include "VQX3Accessibility.h"

#include <QAccessible>

#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// The rows' widgets, in row order, for the rows shown.
class RowWidgetsInterface : public VQX3Accessibility::ChildListInterface {
public:
    explicit RowWidgetsInterface(VQX3ClickableTableView* table) : ChildListInterface(table, QAccessible::List) {}
    QWidgetList shownChildren() const override {
        auto* table = static_cast<VQX3ClickableTableView*>(widget());
        QWidgetList rows;
        const QAbstractItemModel* model = table->model();
        for (int row = 0; model && row < model->rowCount(); ++row) {
            QWidget* cell = table->isRowHidden(row) ? nullptr : table->indexWidget(model->index(row, 0));
            if (cell && !cell->isHidden()) {
                rows << cell;
            }
        }
        return rows;
    }
};

QAccessibleInterface* tableFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("VQX3ClickableTableView") || !object || !object->isWidgetType()) {
        return nullptr;
    }
    auto* table = static_cast<VQX3ClickableTableView*>(object);
    return table->rowsAreWidgets() ? new RowWidgetsInterface(table) : nullptr;
}

} // namespace

VQX3ClickableTableView::VQX3ClickableTableView(QWidget* parent, bool rowsAreWidgets)
    : QTableView(parent), m_rowsAreWidgets(rowsAreWidgets) {
    static const bool installed = [] {
        QAccessible::installFactory(&tableFactory);
        return true;
    }();
    (void)installed;
}

qint64 VQX3ClickableTableView::rowIndexForPoint(const QPoint& viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

void VQX3ClickableTableView::setReportsHoverEvents(bool reports) {
    m_reportsHoverEvents = reports;
    viewport()->setMouseTracking(reports);
    setMouseTracking(reports);
}

void VQX3ClickableTableView::mousePressEvent(QMouseEvent* event) {
    m_pressedRow = rowIndexForPoint(event->position().toPoint());
    QTableView::mousePressEvent(event);
}

void VQX3ClickableTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    const qint64 row = m_pressedRow;
    m_pressedRow = -1;
    if (row != -1 && m_userInteractionEnabled) {
        if (const auto delegate = m_delegate.lock()) {
            delegate->tableViewDidClickedRow(this, row);
        }
    }
}

void VQX3ClickableTableView::handleHover(qint64 row) {
    if (!m_reportsHoverEvents || !m_userInteractionEnabled) {
        return;
    }
    if (const auto delegate = m_delegate.lock()) {
        delegate->tableViewMouseDidHoverAtRowIndex(this, row, m_currentHoveredRowIndex);
    }
    m_currentHoveredRowIndex = row;
}

void VQX3ClickableTableView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    handleHover(rowIndexForPoint(event->position().toPoint()));
}

void VQX3ClickableTableView::enterEvent(QEnterEvent* event) {
    QTableView::enterEvent(event);
    handleHover(rowIndexForPoint(viewport()->mapFromGlobal(event->globalPosition().toPoint())));
}

void VQX3ClickableTableView::leaveEvent(QEvent* event) {
    QTableView::leaveEvent(event);
    handleHover(-1);
}

VQX3DragAndDropTableView::VQX3DragAndDropTableView(QWidget* parent) : QTableView(parent) {
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
}

Qt::DropActions VQX3DragAndDropTableView::sourceOperationMaskForDraggingContext(DraggingContext context) {
    return context == DraggingContext::WithinApplication ? Qt::CopyAction : Qt::IgnoreAction;
}

void VQX3DragAndDropTableView::startDrag(Qt::DropActions) {
    const QModelIndexList indexes = selectedIndexes();
    if (indexes.isEmpty() || !model()) {
        return;
    }
    QMimeData* data = model()->mimeData(indexes);
    if (!data) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(QPixmap(dragImageSize())); // an empty picture: nothing follows the pointer
    execRowDrag(drag);
}

namespace {
QPointer<QDrag>& runningDrag() {
    static QPointer<QDrag> running;
    return running;
}
} // namespace

VQX3RunningDrag::VQX3RunningDrag(QDrag* drag) : m_outer(runningDrag()) { runningDrag() = drag; }

VQX3RunningDrag::~VQX3RunningDrag() { runningDrag() = m_outer; }

QDrag* VQX3RunningDrag::carrying(const QMimeData* data) {
    QDrag* drag = runningDrag();
    return data && drag && drag->mimeData() == data ? drag : nullptr;
}

Qt::DropAction VQX3DragAndDropTableView::execRowDrag(QDrag* drag) {
    const VQX3RunningDrag running(drag);
    return drag->exec(sourceOperationMaskForDraggingContext(DraggingContext::WithinApplication), Qt::CopyAction);
}
