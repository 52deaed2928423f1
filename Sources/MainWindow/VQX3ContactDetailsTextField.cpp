#include "VQX3ContactDetailsTextField.h"

#include <QPainter>
#include <QScrollArea>
#include <QStyleOptionFrame>

namespace {

// The line edit's own inner margins around its text.
constexpr int HorizontalTextMargin = 2;

} // namespace

VQX3ContactDetailsTextField::VQX3ContactDetailsTextField(QWidget* parent) : QLineEdit(parent) {}

void VQX3ContactDetailsTextField::mousePressEvent(QMouseEvent* event) {
    if (m_textFieldDelegate) {
        m_textFieldDelegate->inEditMode(isEditable());
    }
    QLineEdit::mousePressEvent(event);
}

void VQX3ContactDetailsTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    scrollToVisible();
}

void VQX3ContactDetailsTextField::scrollToVisible() {
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(ancestor);
        if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(this)) {
            // The field's whole frame, not only its text cursor.
            const QPoint origin = mapTo(scroll->widget(), QPoint(0, 0));
            scroll->ensureVisible(origin.x() + width() / 2, origin.y() + height() / 2, (width() + 1) / 2,
                                  (height() + 1) / 2);
            return;
        }
    }
}

QRect VQX3ContactDetailsTextField::textRect() const {
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect rect = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    rect = rect.marginsRemoved(margins);
    return rect.adjusted(HorizontalTextMargin, 0, -HorizontalTextMargin, 0);
}

QString VQX3ContactDetailsTextField::displayedText() const {
    // While the field has the focus its text scrolls as the user types; otherwise a text
    // too long for the field ends in an ellipsis.
    if (hasFocus() || echoMode() != QLineEdit::Normal) {
        return text();
    }
    return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(0, textRect().width()));
}

void VQX3ContactDetailsTextField::paintEvent(QPaintEvent* event) {
    const QString shown = displayedText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), int(Qt::AlignVCenter | Qt::AlignLeft) | Qt::TextSingleLine, shown);
}
