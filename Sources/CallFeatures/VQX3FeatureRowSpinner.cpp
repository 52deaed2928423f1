#include "VQX3FeatureRowSpinner.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
constexpr int Spokes = 12;
// The platform's spinning indicator turns once a second.
constexpr int StepMilliseconds = 1000 / Spokes;
} // namespace

VQX3FeatureRowSpinner::VQX3FeatureRowSpinner(const QColor& color, QWidget* parent) : QWidget(parent), m_color(color) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer.setInterval(StepMilliseconds);
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % Spokes;
        update();
    });
}

void VQX3FeatureRowSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_timer.start();
}

void VQX3FeatureRowSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_timer.stop();
}

void VQX3FeatureRowSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    for (int i = 0; i < Spokes; ++i) {
        // The spoke m_step is solid; the ones before it fade out.
        const int age = (m_step - i + Spokes) % Spokes;
        QColor spoke = m_color;
        spoke.setAlphaF(std::max(0.15, 1.0 - age / double(Spokes)));
        painter.setPen(QPen(spoke, std::max(1.5, side / 9.0), Qt::SolidLine, Qt::RoundCap));
        const double angle = i * 2 * M_PI / Spokes;
        painter.drawLine(QPointF(inner * std::sin(angle), -inner * std::cos(angle)),
                         QPointF(outer * 0.9 * std::sin(angle), -outer * 0.9 * std::cos(angle)));
    }
}
