/*
 * Stacks three child labels in one widget: a background filling it, a foreground picture inset
 * within it and a badge at the left on top. The setters change pictures and accessible names,
 * while layoutViews() places the labels, first from the constructor and then on each resize.
 */
#include "VQX3PresenceButton.h"

#include <QLabel>
#include <QPixmap>

VQX3PresenceButton::VQX3PresenceButton(QWidget* parent) : QWidget(parent) {
    setObjectName(VQX3AutomationPresenceButtonIdentifier);
    setAccessibleName(QStringLiteral("Presence"));
    m_background = new QLabel(this);
    m_background->setObjectName(VQX3AutomationPresenceButtonBackgroundImageViewIdentifier);
    m_foreground = new QLabel(this);
    m_foreground->setObjectName(VQX3AutomationPresenceButtonForegroundImageViewIdentifier);
    m_foreground->setScaledContents(true);
    m_badge = new QLabel(this);
    m_badge->setObjectName(VQX3AutomationPresenceButtonPresenceBadgeViewIdentifier);
    m_badge->setScaledContents(true);
    resize(36, 36);
    // Qt holds back the resize event of a widget not yet shown, so the first layout is run by
    // hand.
    layoutViews();
}

void VQX3PresenceButton::setPresenceStatusImage(const QImage& image) {
    // Kept beside the pixmap so that presenceStatusImage() returns the image as it was given.
    m_statusImage = image;
    m_badge->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void VQX3PresenceButton::setPresenceStatusImageAccessibilityDescription(const QString& text) {
    m_badge->setAccessibleName(text);
}

void VQX3PresenceButton::setForegroundImage(const QImage& image) {
    m_foreground->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void VQX3PresenceButton::setForegroundImageAccessibilityDescription(const QString& text) {
    m_foreground->setAccessibleName(text);
}

void VQX3PresenceButton::setBackgroundImageAccessibilityDescription(const QString& text) {
    m_background->setAccessibleName(text);
}

QRectF VQX3PresenceButton::foregroundFrame(const QRectF& bounds) { return bounds.adjusted(6, 6, -6, -6); }

QRectF VQX3PresenceButton::badgeFrame() { return {0, 22, 14, 14}; }

void VQX3PresenceButton::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutViews();
}

void VQX3PresenceButton::layoutViews() {
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    m_background->setGeometry(rect());
    m_foreground->setGeometry(foregroundFrame(bounds).toRect());
    // Bottom-left origin to Qt's top-left one.
    const QRectF badge = badgeFrame();
    // At height 36 the top is 36 - 22 - 14 = 0; at height 50 it is 14, as the distance from the
    // bottom stays fixed.
    m_badge->setGeometry(
        QRectF(badge.x(), bounds.height() - badge.y() - badge.height(), badge.width(), badge.height()).toRect());
    // The badge overlaps the foreground's corner and must stay above it.
    m_badge->raise();
}
