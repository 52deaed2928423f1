#include "VQX3NexboardSettingsSectionRowView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>
#include <QVBoxLayout>

VQX3NexboardSettingsSectionRowView::VQX3NexboardSettingsSectionRowView(QWidget* cell, QWidget* parent)
    : QWidget(parent), m_cell(cell) {
    auto* column = new QVBoxLayout(this);
    m_column = column;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (m_cell) {
        m_cell->setParent(this);
        column->addWidget(m_cell);
    }
}

void VQX3NexboardSettingsSectionRowView::setDrawSeparator(bool draw) {
    if (m_drawSeparator != draw) {
        m_drawSeparator = draw;
        // Every row but the last ends in the gap to the next one.
        m_column->setContentsMargins(0, 0, 0, draw ? Gap : 0);
        update();
    }
}

void VQX3NexboardSettingsSectionRowView::paintEvent(QPaintEvent*) {
    if (!m_drawSeparator) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(QRect(0, height() - Gap, width(), Gap),
                     VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
}
