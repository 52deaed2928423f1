#include "VQX3SliderChevronView.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QPainter>

VQX3SliderChevronView::VQX3SliderChevronView(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationSliderChevronViewIdentifier);
    setFixedSize(ChevronSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QColor VQX3SliderChevronView::chevronColor() const {
    if (!m_color.isValid()) {
        m_color = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
        m_color.setAlphaF(0.75);
    }
    return m_color;
}

void VQX3SliderChevronView::setChevronColor(const QColor& color) {
    m_color = color;
    update();
}

QPolygonF VQX3SliderChevronView::triangleForRect(const QRectF& rect) {
    return QPolygonF({rect.bottomLeft(), rect.bottomRight(), QPointF(rect.center().x(), rect.top())});
}

void VQX3SliderChevronView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(chevronColor());
    painter.drawPolygon(triangleForRect(QRectF(rect())));
}
