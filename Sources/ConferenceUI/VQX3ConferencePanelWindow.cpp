#include "VQX3ConferencePanelWindow.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

VQX3ConferencePanelWindow::VQX3ConferencePanelWindow(double cornerRadius, const QString& closeButtonName)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint), m_cornerRadius(cornerRadius) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_closeButton = new QToolButton(this);
    m_closeButton->setObjectName(closeButtonName);
    m_closeButton->setText(QStringLiteral("\u2715"));
    m_closeButton->setAccessibleName(VQX3LocalizedString("VQX3ConferencePanelWindow.close", "Close"));
    m_closeButton->setAutoRaise(true);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);
}

void VQX3ConferencePanelWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    painter.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
}

void VQX3ConferencePanelWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        m_dragging = true;
    }
}

void VQX3ConferencePanelWindow::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
    }
}

void VQX3ConferencePanelWindow::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }
