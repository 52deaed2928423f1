#include "VQX3CellWithCheckBox.h"

#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3Switch.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

VQX3CellWithCheckBox::VQX3CellWithCheckBox(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationCellWithCheckBoxIdentifier);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 0, 10, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    m_menuItemLabel = new QLabel(this);
    m_switchCheckBox = new VQX3Switch(this);
    m_switchCheckBox->setFixedSize(44, 22);
    row->addWidget(m_menuItemLabel, 1);
    row->addWidget(m_switchCheckBox);
    column->addLayout(row, 1);
    m_rowSeparatorView = new VQX3LineView(this);
    m_rowSeparatorView->setFixedHeight(1);
    m_rowSeparatorView->setBackgroundColorKey(QStringLiteral("VQX3LightGray"));
    column->addWidget(m_rowSeparatorView);
    setEnabled(true);
}

void VQX3CellWithCheckBox::setEnabled(bool enabled) {
    m_switchCheckBox->setEnabled(enabled);
    m_menuItemLabel->setEnabled(enabled);
    QColor color = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    color.setAlphaF(enabled ? 1.0 : 0.4);
    QPalette palette = m_menuItemLabel->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, color);
    m_menuItemLabel->setPalette(palette);
}

void VQX3CellWithCheckBox::setRowSeparatorVisibility(bool visible) { m_rowSeparatorView->setVisible(visible); }

void VQX3CellWithCheckBox::setMenuLabel(const QString& text) {
    m_menuItemLabel->setText(text);
    m_switchCheckBox->setAccessibleName(text);
}

void VQX3CellWithCheckBox::setChecked(bool checked) { m_switchCheckBox->setChecked(checked); }
