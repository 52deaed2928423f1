#include "VQX3Tables.h"

#include "VQX3Accessibility.h"

#include <QAccessible>

#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWindow>

#include <map>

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

// The marked drag, with the picture it started with and its pointers for the answers
// that take it, as its source set them.
struct VQX3RunningDrag::Marked {
    QPointer<QDrag> drag;
    QImage firstPicture;
    std::map<Qt::DropAction, QPixmap> ownPointers;
    bool drawsPictureAsPointer = false;
};

namespace {
constexpr Qt::DropAction takingAnswers[] = {Qt::CopyAction, Qt::MoveAction, Qt::LinkAction};

// The windows in which Qt draws the picture of a running drag.
QList<QWindow*> dragPictureWindows() {
    QList<QWindow*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (QByteArrayView(window->metaObject()->className()) == "QShapedPixmapWindow") {
            windows << window;
        }
    }
    return windows;
}
} // namespace

VQX3RunningDrag::Marked& VQX3RunningDrag::running() {
    static Marked marked;
    return marked;
}

// A drag in a drag: the outer one comes back when this one ends.
VQX3RunningDrag::VQX3RunningDrag(QDrag* drag) : m_outer(std::make_unique<Marked>(running())) {
    Marked& marked = running();
    marked = {};
    marked.drag = drag;
    if (drag) {
        marked.firstPicture = drag->pixmap().toImage();
        for (const Qt::DropAction answer : takingAnswers) {
            marked.ownPointers[answer] = drag->dragCursor(answer);
        }
    }
}

VQX3RunningDrag::~VQX3RunningDrag() { running() = *m_outer; }

QDrag* VQX3RunningDrag::carrying(const QMimeData* data) {
    QDrag* drag = running().drag;
    return data && drag && drag->mimeData() == data ? drag : nullptr;
}

void VQX3RunningDrag::hidePointerWhereTaken(QDrag* drag) {
    if (!drag) {
        return;
    }
    QPixmap hidden(1, 1);
    hidden.fill(Qt::transparent);
    for (const Qt::DropAction answer : takingAnswers) {
        drag->setDragCursor(hidden, answer);
    }
    drag->setDragCursor(QPixmap(), Qt::IgnoreAction); // the platform's own
}

QPixmap VQX3RunningDrag::pictureAsPointer(const QDrag* drag) {
    const QPixmap picture = drag ? drag->pixmap() : QPixmap();
    if (picture.isNull()) {
        return {};
    }
    const QSize size = picture.deviceIndependentSize().toSize();
    const QPoint hotSpot = drag->hotSpot();
    const QSize padded(2 * std::max(hotSpot.x(), size.width() - hotSpot.x()),
                       2 * std::max(hotSpot.y(), size.height() - hotSpot.y()));
    const qreal ratio = picture.devicePixelRatio();
    QPixmap pointer((QSizeF(padded) * ratio).toSize());
    pointer.setDevicePixelRatio(ratio);
    pointer.fill(Qt::transparent);
    QPainter painter(&pointer);
    painter.drawPixmap(QPoint(padded.width() / 2 - hotSpot.x(), padded.height() / 2 - hotSpot.y()), picture);
    return pointer;
}

void VQX3RunningDrag::showPicture(QDrag* drag) {
    Marked& marked = running();
    if (!drag || marked.drag != drag) {
        return;
    }
    const bool first = drag->pixmap().toImage() == marked.firstPicture;
    if (first && !marked.drawsPictureAsPointer) {
        return;
    }
    const QPixmap pointer = first ? QPixmap() : pictureAsPointer(drag);
    for (const Qt::DropAction answer : takingAnswers) {
        drag->setDragCursor(first ? marked.ownPointers[answer] : pointer, answer);
    }
    marked.drawsPictureAsPointer = !first;
    for (QWindow* window : dragPictureWindows()) {
        window->setVisible(first);
    }
}

Qt::DropAction VQX3DragAndDropTableView::execRowDrag(QDrag* drag) {
    const VQX3RunningDrag running(drag);
    return drag->exec(sourceOperationMaskForDraggingContext(DraggingContext::WithinApplication), Qt::CopyAction);
}
