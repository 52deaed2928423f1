/*
 * Paints the rounded backing of an edge window as a child widget that follows its parent's size.
 * An event filter on the parent answers each resize by applying the stored edge again, which makes
 * the view 30 pixels larger on the attached side; the parent clips that excess. Painting goes
 * through the virtual drawRound, so a subclass can change the shape drawn while the frame and
 * radius stay shared.
 */
#include "VQX3EngagementBarRoundView.h"

#include "VQX3WindowCalculator.h"

#include "Sources/Support/VQX3ColorExtension.h"

#include <QEvent>
#include <QPainter>

VQX3EngagementBarRoundView::VQX3EngagementBarRoundView(QWidget* window) : QWidget(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents); // the window under it takes the drags
    window->installEventFilter(this);
    lower();
    resetConstraints();
}

void VQX3EngagementBarRoundView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

QRect VQX3EngagementBarRoundView::frameForViewType(int edge, const QSize& windowSize) {
    const QRect window(QPoint(0, 0), windowSize);
    switch (edge) {
    case VQX3WindowCalculator::Bottom:
        // At the bottom, a window of 400 by 80 gives a view of 400 by 110, whose last 30 rows hold
        // both lower corners and are clipped.
        return window.adjusted(0, 0, 0, CornerRadius);
    case VQX3WindowCalculator::Top:
        return window.adjusted(0, -CornerRadius, 0, 0);
    case VQX3WindowCalculator::Left:
        return window.adjusted(-CornerRadius, 0, 0, 0);
    case VQX3WindowCalculator::Right:
        return window.adjusted(0, 0, CornerRadius, 0);
    default:
        return window;
    }
}

void VQX3EngagementBarRoundView::resetConstraints() {
    if (parentWidget()) {
        setGeometry(parentWidget()->rect());
    }
}

void VQX3EngagementBarRoundView::setViewType(int edge) {
    m_viewType = edge;
    resetConstraints();
    if (parentWidget()) {
        setGeometry(frameForViewType(edge, parentWidget()->size()));
    }
}

bool VQX3EngagementBarRoundView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setViewType(m_viewType);
    }
    return QWidget::eventFilter(watched, event);
}

void VQX3EngagementBarRoundView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the shorter side is the limit for a corner: a view 38 wide and 400 high gets 19, not
    // 30.
    const double radius = qMin(double(CornerRadius), qMin(width(), height()) / 2.0);
    drawRound(painter, QRectF(rect()), radius);
}

void VQX3EngagementBarRoundView::drawRound(QPainter& painter, const QRectF& area, double radius) {
    if (m_backgroundColor.alpha() == 0) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawRoundedRect(area, radius, radius);
}

VQX3EngagementBarSpaceRoundView::VQX3EngagementBarSpaceRoundView(QWidget* window)
    : VQX3EngagementBarRoundView(window),
      m_borderColor(VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3EngagementBarSpaceBorderColor"))) {}

void VQX3EngagementBarSpaceRoundView::drawRound(QPainter& painter, const QRectF& area, double radius) {
    painter.setPen(QPen(m_borderColor, 4));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so an inset of 2 keeps the whole 4-wide line inside the
    // view, and a path radius of 28 puts its outer edge at 30.
    painter.drawRoundedRect(area.adjusted(2, 2, -2, -2), radius - 2, radius - 2);
}
