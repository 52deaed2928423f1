#include "VQX3CellWithCheckBox.h"

#include "Sources/Toolkit/VQX3Switch.h"

#include <QHBoxLayout>

VQX3CellWithCheckBox::VQX3CellWithCheckBox(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithCheckBoxIdentifier);
    auto* row = new QHBoxLayout(this);
    m_menuItemLabel = new QLabel(this);
    m_switchCheckBox = new VQX3Switch(this);
    m_switchCheckBox->setFixedSize(44, 22);
    row->addWidget(m_menuItemLabel, 1);
    row->addWidget(m_switchCheckBox);
}

void VQX3CellWithCheckBox::setMenuLabel(const QString& text) {
    m_menuItemLabel->setText(text);
    m_switchCheckBox->setAccessibleName(text);
}

void VQX3CellWithCheckBox::setChecked(bool checked) { m_switchCheckBox->setChecked(checked); }
