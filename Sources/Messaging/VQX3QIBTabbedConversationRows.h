#pragma once

#include <QObject>
#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

class QAbstractItemView;
class QToolButton;

// The tab rows of the messaging window: the conversation's name and its unread count
// ("99+" above 99) painted from the item's data, a new conversation in bold, the
// selected tab on "VQX3OffWhite" and the others on "VQX3White", 34 points high.
class VQX3QIBTabbedConversationRowDelegate : public QStyledItemDelegate {
public:
    enum Role { UnreadRole = Qt::UserRole + 10, NewRole };
    static constexpr int RowHeight = 34;
    using QStyledItemDelegate::QStyledItemDelegate;
    // The badge text of an unread count: empty for none, "99+" above 99.
    static QString badgeText(int unread);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// One close button that appears over the row under the pointer (never over the
// others) and tells which row was asked to close.
class VQX3RowHoverCloseButton : public QObject {
public:
    inline static const QString Identifier = QStringLiteral("VQX3AutomationQIBCloseTabButtonIdentifier");
    VQX3RowHoverCloseButton(QAbstractItemView* view, std::function<void(int row)> close);
    QToolButton* button() const;
    // The row the button stands over, or -1.
    int row() const { return m_row; }
    void showForRow(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractItemView> m_view;
    // Compared with the watched object alone: the viewport is destroyed inside the view's
    // own destruction, when the view may no longer be reached as a view.
    QPointer<QWidget> m_viewport;
    QPointer<QToolButton> m_button;
    std::function<void(int)> m_close;
    int m_row = -1;
};
