#include "VQX3PresenceButton.h"

#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

VQX3PresenceButton::VQX3PresenceButton(const QString& imageBaseName, QWidget* parent)
    : VQX3EngagementBarButton(imageBaseName, parent) {
    const auto part = [this](const QString& objectName) {
        auto* label = new QLabel(this);
        label->setObjectName(objectName);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        return label;
    };
    m_background = part(VQX3AutomationPresenceButtonBackgroundImageViewIdentifier);
    // The user's picture, round, scaled proportionally up or down and centred.
    m_foreground = new VQX3RoundImageView(this);
    m_foreground->setObjectName(VQX3AutomationPresenceButtonForegroundImageViewIdentifier);
    m_foreground->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_foreground->setImage(VQX3ToolkitImages::imageNamed(QStringLiteral("current_user_avatar")));
    m_badge = part(VQX3AutomationPresenceButtonPresenceBadgeViewIdentifier);
    m_badge->setScaledContents(true);
    layoutViews();
}

void VQX3PresenceButton::setPresenceStatusImage(const QImage& image) {
    VQX3EngagementBarButton::setPresenceStatusImage(image);
    m_badge->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void VQX3PresenceButton::setPresenceStatusImageAccessibilityDescription(const QString& text) {
    m_badge->setAccessibleName(text);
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
    VQX3EngagementBarButton::resizeEvent(event);
    layoutViews();
}

void VQX3PresenceButton::layoutViews() {
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    m_background->setGeometry(rect());
    m_foreground->setGeometry(foregroundFrame(bounds).toRect());
    // Bottom-left origin to Qt's top-left one.
    const QRectF badge = badgeFrame();
    m_badge->setGeometry(
        QRectF(badge.x(), bounds.height() - badge.y() - badge.height(), badge.width(), badge.height()).toRect());
    m_badge->raise();
}

QImage VQX3PresenceButton::backgroundPicture() const {
    return VQX3ToolkitImages::imageNamed(QStringLiteral("engbar-avatar") + stateSuffix());
}

void VQX3PresenceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The state's background over the whole button, or a round fill without one; the
    // picture and the badge are views of their own.
    const QImage background = backgroundPicture();
    if (!background.isNull()) {
        painter.drawImage(QRectF(rect()), background);
    } else {
        paintBackground(painter, QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    if (m_foreground->image().isNull()) {
        paintForeground(painter, foregroundFrame(QRectF(rect())));
    }
}
