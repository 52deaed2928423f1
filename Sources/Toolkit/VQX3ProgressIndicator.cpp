#include "VQX3ProgressIndicator.h"

#include <QPainter>

#include <algorithm>

VQX3ProgressIndicator::VQX3ProgressIndicator(QWidget* parent) : QWidget(parent), m_color(Qt::gray) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(80);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    hide();
}

void VQX3ProgressIndicator::startAnimation() {
    m_timer.start();
    show();
}

void VQX3ProgressIndicator::stopAnimation() {
    m_timer.stop();
    hide();
}

void VQX3ProgressIndicator::setColor(const QColor& color) {
    m_color = color;
    update();
}

void VQX3ProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(m_color, side / 10.0, Qt::SolidLine, Qt::RoundCap);
    for (int spoke = 0; spoke < 12; ++spoke) {
        const int behind = (m_step - spoke + 12) % 12;
        QColor shade = m_color;
        shade.setAlphaF(std::max(0.15, 1.0 - behind / 12.0));
        pen.setColor(shade);
        painter.setPen(pen);
        painter.save();
        painter.rotate(spoke * 30.0);
        painter.drawLine(QPointF(0, -side * 0.22), QPointF(0, -side * 0.42));
        painter.restore();
    }
}
