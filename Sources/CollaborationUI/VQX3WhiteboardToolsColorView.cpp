#include "VQX3WhiteboardToolsColorView.h"

#include "Sources/Toolkit/VQX3Accessibility.h"

#include <QPainter>

VQX3WhiteboardToolsColorView::VQX3WhiteboardToolsColorView(const QColor& color,
                                                           VQX3WhiteboardToolsColorViewDelegate* delegate,
                                                           QWidget* pickedColorIndicator, QWidget* parent)
    : QAbstractButton(parent), m_color(color), m_delegate(delegate), m_indicator(pickedColorIndicator) {
    setFixedSize(24, 24);
    setFocusPolicy(Qt::StrongFocus);
    VQX3Accessibility::installButtonActions();
    connect(this, &QAbstractButton::clicked, this, &VQX3WhiteboardToolsColorView::addSelectedIndicator);
}

void VQX3WhiteboardToolsColorView::addSelectedIndicator() {
    if (m_indicator) {
        m_indicator->setParent(this);
        m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
        m_indicator->show();
    }
    if (m_delegate) {
        m_delegate->setPickedColor(m_color);
    }
}

void VQX3WhiteboardToolsColorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    if (hasFocus()) {
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
