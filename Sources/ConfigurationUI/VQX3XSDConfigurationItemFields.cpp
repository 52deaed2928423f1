// A settings cell's text field fed into its item: the field's text and identifier go to
// the item's own text editing, and a refused text puts the field back with a beep.

#include "Sources/Configuration/VQX3XSDConfigurationItem.h"

#include <QApplication>
#include <QLineEdit>

void VQX3XSDConfigurationItem::controlTextDidBeginEditing(QLineEdit* field) {
    if (field) {
        controlTextDidBeginEditing(field->text());
    }
}

bool VQX3XSDConfigurationItem::controlTextDidChange(QLineEdit* field) {
    if (!field) {
        return false;
    }
    if (controlTextDidChange(field->text(), field->objectName())) {
        return true;
    }
    field->setText(m_currentTextFieldStringValue);
    QApplication::beep();
    return false;
}
