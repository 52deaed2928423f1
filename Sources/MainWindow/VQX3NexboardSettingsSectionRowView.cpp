#include "VQX3NexboardSettingsSectionRowView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>
#include <QVBoxLayout>

VQX3NexboardSettingsSectionRowView::VQX3NexboardSettingsSectionRowView(QWidget* cell, QWidget* parent)
    : QWidget(parent), m_cell(cell) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, Gap);
    column->setSpacing(0);
    if (m_cell) {
        m_cell->setParent(this);
        column->addWidget(m_cell);
    }
}

void VQX3NexboardSettingsSectionRowView::setDrawSeparator(bool draw) {
    if (m_drawSeparator != draw) {
        m_drawSeparator = draw;
        update();
    }
}

void VQX3NexboardSettingsSectionRowView::paintEvent(QPaintEvent*) {
    if (!m_drawSeparator) {
        return;
    }
    QPainter painter(this);
    painter.setPen(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    const int y = height() - Gap / 2 - 1;
    painter.drawLine(0, y, width() - 1, y);
}
