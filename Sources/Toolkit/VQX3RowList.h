#pragma once

#include <QAccessible>
#include <QHash>
#include <QList>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

// The one row pattern of the program's lists (contacts, favorites, conversations,
// messages, history, search results):
//
// - a model (QAbstractItemModel) holds what every row shows, by role; a change to one
//   item emits dataChanged() for that one row, so only that row repaints;
// - a VQX3RowDelegate paints each row from its index alone (no per-row widgets, no
//   state kept between paints), so a row scrolled into another item's place cannot show
//   anything of the item before;
// - at most one live widget, a VQX3RowHoverView the delegate makes (one per kind of row
//   that has buttons, made once and moved), sits on the row under the pointer (or on the current row while the list or
//   the widget has the keyboard focus): the buttons a row offers on hover. Every time it moves to a row, or that row's
//   data changes, the list calls configure(index), which must set every piece of its state from the index (texts,
//   tooltips, enabled and shown states, images), never only the pieces that differ from the previous row.
//
// Use: subclass VQX3RowDelegate (paint(), sizeHint() or a Qt::SizeHintRole in the model,
// hoverViewKind(), createHoverView(), hoverViewRect()), set it with VQX3RowListView::setRowDelegate() and
// set the model. The delegate paints the hovered row's highlight by asking
// isHoveredIndex().
class VQX3RowHoverView : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Shows the item of index; sets all of the view's state.
    virtual void configure(const QModelIndex& index) = 0;
    QPersistentModelIndex index() const { return m_index; }

private:
    friend class VQX3RowListView;
    QPersistentModelIndex m_index;
};

// A painted element of a row (a label, a colour mark, a line): to screen readers and
// automation tools it is a child of its row, carrying the element's identifier, role,
// text and place in the viewport.
struct VQX3RowPart {
    QString identifier;
    QAccessible::Role role = QAccessible::StaticText;
    QString text;
    QRect rect;
};

class VQX3RowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The painted elements of the row of index at rowRect (viewport coordinates); none by
    // default.
    virtual QList<VQX3RowPart> rowParts(const QRect& rowRect, const QModelIndex& index) const;
    // Which hover view the row of index takes: -1 none (headers, notices), else a kind
    // the delegate makes a view for. 0 for every valid index by default.
    virtual int hoverViewKind(const QModelIndex& index) const;
    // The widget of a kind that sits on the row under the pointer; none by default.
    virtual VQX3RowHoverView* createHoverView(int kind, QWidget* parent) const;
    // Where on the row the hover view sits, in viewport coordinates; the whole row by
    // default. Clicks outside it reach the list.
    virtual QRect hoverViewRect(const QRect& rowRect, const QModelIndex& index) const;
    bool isHoveredIndex(const QModelIndex& index) const { return index.isValid() && index == m_hovered; }
    QModelIndex hoveredIndex() const { return m_hovered; }

private:
    friend class VQX3RowListView;
    QPersistentModelIndex m_hovered;
};

// The list of the pattern: a QListView that tracks the row under the pointer and keeps
// the delegate's hover view on it.
class VQX3RowListView : public QListView {
    Q_OBJECT
public:
    explicit VQX3RowListView(QWidget* parent = nullptr);
    ~VQX3RowListView() override;

    void setRowDelegate(VQX3RowDelegate* delegate);
    VQX3RowDelegate* rowDelegate() const { return m_delegate; }
    void setModel(QAbstractItemModel* model) override;
    // The row under the pointer (or the focused current row); invalid for none.
    QModelIndex hoveredIndex() const;
    // The hover view shown now (none while no row takes one), and the view of a kind,
    // made on first use.
    VQX3RowHoverView* hoverView() const { return m_hoverView; }
    VQX3RowHoverView* hoverViewOfKind(int kind);
    // Puts the hover view on the row of index (an invalid index takes it away), as a
    // pointer entering that row does.
    void setHoveredIndex(const QModelIndex& index);
    // Follows the pointer again: the row under it takes the hover view.
    void updateHoverFromCursor();
    // Counts the times the rows were replaced, moved, added or removed (a model set or
    // reset, rows inserted or removed, a new layout): what was learnt of a row by its
    // number holds only while this stays the same.
    quint64 rowsGeneration() const { return m_rowsGeneration; }

signals:
    void hoveredIndexChanged(const QModelIndex& index);

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeHoverView();
    void handleDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void resetHover();
    bool focusInside() const;

    QPointer<VQX3RowDelegate> m_delegate;
    VQX3RowHoverView* m_hoverView = nullptr;
    QHash<int, VQX3RowHoverView*> m_hoverViews;
    QPersistentModelIndex m_pointerIndex;
    QList<QMetaObject::Connection> m_modelConnections;
    quint64 m_rowsGeneration = 0;
};
