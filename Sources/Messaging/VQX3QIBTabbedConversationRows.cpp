#include "VQX3QIBTabbedConversationRows.h"

#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include "Platform/Foundation/Localization.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

namespace {
QColor tabColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }
} // namespace

QString VQX3QIBTabbedConversationRowDelegate::badgeText(int unread) {
    if (unread <= 0) {
        return QString();
    }
    return unread > 99 ? QStringLiteral("99+") : QString::number(unread);
}

QSize VQX3QIBTabbedConversationRowDelegate::sizeHint(const QStyleOptionViewItem& option,
                                                     const QModelIndex& index) const {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), VQX3FontExtension::scaledLength(RowHeight));
}

void VQX3QIBTabbedConversationRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, selected ? tabColor("VQX3OffWhite") : tabColor("VQX3White"));
    if (selected) {
        painter->fillRect(QRect(option.rect.left(), option.rect.top(), 3, option.rect.height()),
                          tabColor("VQX3MidBlue"));
    }
    const QString badge = badgeText(index.data(UnreadRole).toInt());
    QRect text = option.rect.adjusted(12, 0, -34, 0);
    if (!badge.isEmpty()) {
        const int width = painter->fontMetrics().horizontalAdvance(badge) + 12;
        const QRect pill(text.right() - width, option.rect.center().y() - 9, width, 18);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(tabColor("VQX3UnreadMessageIndicatorColor"));
        painter->setPen(Qt::NoPen);
        painter->drawRoundedRect(pill, 9, 9);
        painter->setPen(tabColor("VQX3White"));
        painter->drawText(pill, Qt::AlignCenter, badge);
        text.setRight(pill.left() - 6);
    }
    QFont font = option.font;
    font.setBold(index.data(NewRole).toBool());
    painter->setFont(font);
    painter->setPen(tabColor("VQX3NavyBlue"));
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignVCenter,
        painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
    painter->restore();
}

VQX3RowHoverCloseButton::VQX3RowHoverCloseButton(QAbstractItemView* view, std::function<void(int)> close)
    : QObject(view), m_view(view), m_viewport(view->viewport()), m_close(std::move(close)) {
    m_button = new QToolButton(view->viewport());
    m_button->setObjectName(Identifier);
    m_button->setText(QStringLiteral("\u2715"));
    m_button->setAutoRaise(true);
    m_button->setAccessibleName(VQX3LocalizedString("VQX3QIBCloseConversationTab", "Close the conversation"));
    m_button->setToolTip(m_button->accessibleName());
    m_button->hide();
    view->viewport()->setMouseTracking(true);
    view->viewport()->installEventFilter(this);
    connect(m_button, &QToolButton::clicked, this, [this] {
        const int row = m_row;
        showForRow(-1);
        if (row >= 0 && m_close) {
            m_close(row);
        }
    });
}

void VQX3RowHoverCloseButton::showForRow(int row) {
    if (row < 0) {
        m_row = -1;
        if (m_button) {
            m_button->hide();
        }
        return;
    }
    if (!m_view || !m_button) {
        return;
    }
    const QModelIndex index = row >= 0 && m_view->model() ? m_view->model()->index(row, 0) : QModelIndex();
    m_row = index.isValid() ? row : -1;
    if (m_row < 0) {
        m_button->hide();
        return;
    }
    const QRect rect = m_view->visualRect(index);
    m_button->setGeometry(rect.right() - 28, rect.top() + (rect.height() - 24) / 2, 24, 24);
    m_button->show();
    m_button->raise();
}

bool VQX3RowHoverCloseButton::eventFilter(QObject* watched, QEvent* event) {
    if (m_viewport && watched == m_viewport.data()) {
        if (event->type() == QEvent::MouseMove && m_view) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QModelIndex index = m_view->indexAt(move->position().toPoint());
            if ((index.isValid() ? index.row() : -1) != m_row) {
                showForRow(index.isValid() ? index.row() : -1);
            }
        } else if (event->type() == QEvent::Leave) {
            if (m_button && !m_button->underMouse()) {
                showForRow(-1);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

QToolButton* VQX3RowHoverCloseButton::button() const { return m_button; }
