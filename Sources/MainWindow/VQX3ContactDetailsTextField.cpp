#include "VQX3ContactDetailsTextField.h"

#include <QScrollArea>

VQX3ContactDetailsTextField::VQX3ContactDetailsTextField(QWidget* parent) : QLineEdit(parent) {}

void VQX3ContactDetailsTextField::mousePressEvent(QMouseEvent* event) {
    if (m_textFieldDelegate) {
        m_textFieldDelegate->inEditMode(isEditable());
    }
    QLineEdit::mousePressEvent(event);
}

void VQX3ContactDetailsTextField::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(ancestor)) {
            scroll->ensureWidgetVisible(this, 0, 0);
            break;
        }
    }
}
