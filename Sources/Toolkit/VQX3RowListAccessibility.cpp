#include "VQX3RowListAccessibility.h"

#include "VQX3RowList.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>
#include <optional>

namespace VQX3RowListAccessibility {

namespace {

class RowListInterface;

QString rowText(const QModelIndex& index) {
    const QString spoken = index.data(Qt::AccessibleTextRole).toString();
    return spoken.isEmpty() ? index.data(Qt::DisplayRole).toString() : spoken;
}

// A painted element of a row: it reads its part from the row's delegate each time, by
// its number among the row's parts.
class PartInterface : public QAccessibleInterface {
public:
    PartInterface(QAccessibleInterface* row, VQX3RowListView* view, int rowNumber, int part)
        : m_rowId(QAccessible::uniqueId(row)), m_view(view), m_row(rowNumber), m_part(part) {}

    std::optional<VQX3RowPart> part() const {
        auto* row = QAccessible::accessibleInterface(m_rowId);
        if (!row || !row->isValid() || !m_view || !m_view->rowDelegate()) {
            return std::nullopt;
        }
        const QModelIndex index = m_view->model()->index(m_row, m_view->modelColumn(), m_view->rootIndex());
        const QList<VQX3RowPart> parts = m_view->rowDelegate()->rowParts(m_view->visualRect(index), index);
        return m_part < parts.size() ? std::optional<VQX3RowPart>(parts.at(m_part)) : std::nullopt;
    }
    bool isValid() const override { return part().has_value(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        auto* row = parent();
        return row ? row->window() : nullptr;
    }
    QAccessibleInterface* parent() const override { return QAccessible::accessibleInterface(m_rowId); }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        const auto shown = part();
        if (!shown) {
            return {};
        }
        if (kind == QAccessible::Name) {
            return shown->text;
        }
        return kind == IdentifierText ? shown->identifier : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const auto shown = part();
        if (!shown || !m_view) {
            return {};
        }
        return QRect(m_view->viewport()->mapToGlobal(shown->rect.topLeft()), shown->rect.size());
    }
    QAccessible::Role role() const override {
        const auto shown = part();
        return shown ? shown->role : QAccessible::NoRole;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        const auto shown = part();
        if (!shown) {
            state.invalid = true;
        } else if (!m_view->viewport()->rect().intersects(shown->rect)) {
            state.offscreen = true;
        }
        return state;
    }

private:
    const QAccessible::Id m_rowId;
    QPointer<VQX3RowListView> m_view;
    const int m_row;
    const int m_part;
};

// One row of the list. It has no object of its own: it reads its row from the list each
// time, and says it is gone once the list's rows changed under it.
class RowInterface : public QAccessibleInterface,
                     public QAccessibleActionInterface,
                     public QAccessibleTableCellInterface {
public:
    RowInterface(VQX3RowListView* view, int row, quint64 generation)
        : m_view(view), m_row(row), m_generation(generation) {}
    ~RowInterface() override {
        for (const QAccessible::Id id : std::as_const(m_parts)) {
            if (QAccessible::accessibleInterface(id)) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
    }

    QModelIndex index() const {
        if (!isValid()) {
            return {};
        }
        return m_view->model()->index(m_row, m_view->modelColumn(), m_view->rootIndex());
    }
    int row() const { return m_row; }

    bool isValid() const override {
        return m_view && m_view->model() && m_view->rowsGeneration() == m_generation &&
               m_row < m_view->model()->rowCount(m_view->rootIndex());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        auto* list = parent();
        return list ? list->window() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    VQX3RowHoverView* hoverView() const {
        auto* view = m_view ? m_view->hoverView() : nullptr;
        return view && view->isVisible() && view->index().isValid() && view->index().row() == m_row &&
                       view->index().parent() == m_view->rootIndex()
                   ? view
                   : nullptr;
    }
    int partCount() const {
        const QModelIndex item = index();
        auto* delegate = m_view ? m_view->rowDelegate() : nullptr;
        return item.isValid() && delegate ? int(delegate->rowParts(m_view->visualRect(item), item).size()) : 0;
    }
    QAccessibleInterface* partInterface(int part) const {
        auto* self = const_cast<RowInterface*>(this);
        auto it = m_parts.constFind(part);
        if (it != m_parts.constEnd()) {
            if (auto* existing = QAccessible::accessibleInterface(it.value())) {
                return existing;
            }
        }
        auto* made = new PartInterface(self, m_view, m_row, part);
        self->m_parts.insert(part, QAccessible::registerAccessibleInterface(made));
        return made;
    }
    int childCount() const override { return (hoverView() ? 1 : 0) + partCount(); }
    QAccessibleInterface* child(int index) const override {
        auto* view = hoverView();
        if (view && index == 0) {
            return QAccessible::queryAccessibleInterface(view);
        }
        const int part = index - (view ? 1 : 0);
        return part >= 0 && part < partCount() ? partInterface(part) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        auto* view = hoverView();
        if (view && child && child->object() == view) {
            return 0;
        }
        for (auto it = m_parts.constBegin(); it != m_parts.constEnd(); ++it) {
            if (child && QAccessible::accessibleInterface(it.value()) == child) {
                return it.key() < partCount() ? it.key() + (view ? 1 : 0) : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        auto* view = hoverView();
        if (auto* interface = view ? QAccessible::queryAccessibleInterface(view) : nullptr) {
            if (interface->rect().contains(x, y)) {
                return interface;
            }
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        auto* view = hoverView();
        auto* interface = view ? QAccessible::queryAccessibleInterface(view) : nullptr;
        return interface ? interface->focusChild() : nullptr;
    }
    QString text(QAccessible::Text kind) const override {
        const QModelIndex item = index();
        switch (kind) {
        case QAccessible::Name:
            return item.isValid() ? rowText(item) : QString();
        case QAccessible::Description:
            return item.isValid() ? item.data(Qt::AccessibleDescriptionRole).toString() : QString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        const QModelIndex item = index();
        if (!item.isValid()) {
            return {};
        }
        const QRect local = m_view->visualRect(item);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const QModelIndex item = index();
        if (!item.isValid()) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        state.selectable = true;
        state.selected = m_view->selectionModel() && m_view->selectionModel()->isSelected(item);
        state.focused = m_view->hasFocus() && m_view->currentIndex() == item;
        state.active = state.focused;
        if (m_view->isRowHidden(m_row)) {
            state.invisible = true;
        } else if (!m_view->viewport()->rect().intersects(m_view->visualRect(item))) {
            state.offscreen = true;
        }
        if (!(item.flags() & Qt::ItemIsEnabled)) {
            state.disabled = true;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        switch (type) {
        case QAccessible::ActionInterface:
            return static_cast<QAccessibleActionInterface*>(this);
        case QAccessible::TableCellInterface:
            return static_cast<QAccessibleTableCellInterface*>(this);
        default:
            return nullptr;
        }
    }

    // A cell of the list's one column.
    bool isSelected() const override {
        const QModelIndex item = index();
        return item.isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(item);
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

    // A press opens the row as Return does; the focus action makes it the current row.
    QStringList actionNames() const override {
        const QModelIndex item = index();
        if (!item.isValid() || !(item.flags() & Qt::ItemIsEnabled)) {
            return {};
        }
        return {pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override {
        const QModelIndex item = index();
        if (!item.isValid() || !(item.flags() & Qt::ItemIsEnabled)) {
            return;
        }
        if (action == setFocusAction() || action == pressAction()) {
            m_view->setFocus(Qt::OtherFocusReason);
            m_view->setCurrentIndex(item);
        }
        if (action == pressAction()) {
            emit m_view->activated(item);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<VQX3RowListView> m_view;
    const int m_row;
    const quint64 m_generation;
    QHash<int, QAccessible::Id> m_parts;
};

// The list: its rows are its children, made on demand and kept until its rows change.
// It is also a table of one column whose cells are the rows: the desktop's bridge tells
// screen readers that such a list manages its descendants, so they ask for the rows in
// view or in focus instead of reading a list of many thousands whole.
class RowListInterface : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit RowListInterface(VQX3RowListView* view) : QAccessibleWidget(view, QAccessible::List) {}
    ~RowListInterface() override { dropRows(); }

    VQX3RowListView* view() const { return static_cast<VQX3RowListView*>(widget()); }

    int childCount() const override {
        auto* model = view()->model();
        return model ? model->rowCount(view()->rootIndex()) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        auto* self = const_cast<RowListInterface*>(this);
        if (m_generation != view()->rowsGeneration()) {
            self->dropRows();
            self->m_generation = view()->rowsGeneration();
        }
        auto it = m_rows.constFind(index);
        if (it != m_rows.constEnd()) {
            if (auto* row = QAccessible::accessibleInterface(it.value())) {
                return row;
            }
        }
        auto* row = new RowInterface(view(), index, m_generation);
        self->m_rows.insert(index, QAccessible::registerAccessibleInterface(row));
        return row;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (auto it = m_rows.constBegin(); it != m_rows.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == child) {
                return child->isValid() ? it.key() : -1;
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = view()->indexAt(point);
        return index.isValid() && index.parent() == view()->rootIndex() ? child(index.row()) : nullptr;
    }
    QAccessibleInterface* focusChild() const override {
        if (view()->hasFocus()) {
            const QModelIndex current = view()->currentIndex();
            return current.isValid() ? child(current.row()) : nullptr;
        }
        auto* hover = view()->hoverView();
        if (hover && hover->isAncestorOf(QApplication::focusWidget()) && hover->index().isValid()) {
            auto* row = child(hover->index().row());
            return row ? row->focusChild() : nullptr;
        }
        return nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TableInterface) {
            return static_cast<QAccessibleTableInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // --- QAccessibleTableInterface: one column, a row a cell ---
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override { return column == 0 ? child(row) : nullptr; }
    int selectedCellCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override {
        QList<QAccessibleInterface*> cells;
        for (const int row : selectedRows()) {
            if (auto* cell = child(row)) {
                cells.append(cell);
            }
        }
        return cells;
    }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int columnCount() const override { return view()->model() ? 1 : 0; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override {
        QList<int> rows;
        if (auto* selection = view()->selectionModel()) {
            for (const QModelIndex& index : selection->selectedIndexes()) {
                if (index.parent() == view()->rootIndex() && index.column() == view()->modelColumn()) {
                    rows.append(index.row());
                }
            }
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override {
        auto* model = view()->model();
        auto* selection = view()->selectionModel();
        return model && selection &&
               selection->isSelected(model->index(row, view()->modelColumn(), view()->rootIndex()));
    }
    // Selects as a click does: one row replaces the selection unless the list takes several.
    bool selectRow(int row) override { return changeSelection(row, true); }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override { return changeSelection(row, false); }
    bool unselectColumn(int) override { return false; }
    // Rows added, moved or removed are followed by the list's count of its row changes
    // (child()); a row whose data changed stays the same row, read afresh.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    bool changeSelection(int row, bool select) {
        auto* model = view()->model();
        auto* selection = view()->selectionModel();
        if (!model || !selection || view()->selectionMode() == QAbstractItemView::NoSelection || row < 0 ||
            row >= childCount()) {
            return false;
        }
        const QModelIndex item = model->index(row, view()->modelColumn(), view()->rootIndex());
        if (!(item.flags() & Qt::ItemIsSelectable)) {
            return false;
        }
        const bool single = view()->selectionMode() == QAbstractItemView::SingleSelection;
        selection->select(item, select ? (single ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select)
                                       : QItemSelectionModel::Deselect);
        return true;
    }
    void dropRows() {
        for (const QAccessible::Id id : std::as_const(m_rows)) {
            if (QAccessible::accessibleInterface(id)) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
        m_rows.clear();
    }

    QHash<int, QAccessible::Id> m_rows;
    quint64 m_generation = 0;
};

// The hover view sits in the list's viewport; to a screen reader it belongs to its row.
class HoverViewInterface : public QAccessibleWidget {
public:
    explicit HoverViewInterface(VQX3RowHoverView* view) : QAccessibleWidget(view, QAccessible::Grouping) {}

    QAccessibleInterface* parent() const override {
        auto* view = static_cast<VQX3RowHoverView*>(widget());
        auto* viewport = view->parentWidget();
        auto* list = viewport ? qobject_cast<VQX3RowListView*>(viewport->parentWidget()) : nullptr;
        if (list && list->hoverView() == view && view->index().isValid()) {
            if (auto* rows = QAccessible::queryAccessibleInterface(list)) {
                if (auto* row = rows->child(view->index().row())) {
                    return row;
                }
            }
        }
        return QAccessibleWidget::parent();
    }
};

QAccessibleInterface* rowListFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    if (className == QLatin1String("VQX3RowListView")) {
        if (auto* view = qobject_cast<VQX3RowListView*>(object)) {
            return new RowListInterface(view);
        }
    }
    if (className == QLatin1String("VQX3RowHoverView")) {
        if (auto* view = qobject_cast<VQX3RowHoverView*>(object)) {
            return new HoverViewInterface(view);
        }
    }
    return nullptr;
}

} // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(&rowListFactory);
        return true;
    }();
    (void)installed;
}

} // namespace VQX3RowListAccessibility
