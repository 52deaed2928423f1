#include "VQX3AbstractNotificationView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

VQX3AbstractNotificationView::VQX3AbstractNotificationView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCardColors(QStringLiteral("VQX3White"), QStringLiteral("VQX3White"));
}

void VQX3AbstractNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    m_userNotification = notification;
}

void VQX3AbstractNotificationView::closeAction() {
    if (m_delegate && m_userNotification) {
        m_delegate->discardUserNotification(m_userNotification);
    }
}

void VQX3AbstractNotificationView::setCardColors(const QString& borderKey, const QString& backgroundKey) {
    m_border = VQX3ColorExtension::colorForKeyPath(borderKey);
    m_background = VQX3ColorExtension::colorForKeyPath(backgroundKey);
    update();
}

void VQX3AbstractNotificationView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_border, 1));
    painter.setBrush(m_background);
    // A card with a small gap below it, so that stacked rows stand apart.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -4.5), 6, 6);
}

QLabel* VQX3AbstractNotificationView::makeTextLabel(const QString& objectName, const QString& colorKey) {
    auto* label = new QLabel(this);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, VQX3ColorExtension::colorForKeyPath(colorKey));
    label->setPalette(palette);
    return label;
}

QPushButton* VQX3AbstractNotificationView::makeButton(const QString& objectName, const QString& title,
                                                      const QString& accessibleName) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(objectName);
    button->setAccessibleName(accessibleName);
    button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3DefaultFontName"),
                                                   QStringLiteral("VQX3DefaultButtonFontSize")));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QPushButton* VQX3AbstractNotificationView::makeCloseButton() {
    auto* button = makeButton(VQX3AutomationNotificationCloseButtonIdentifier, QStringLiteral("\u00D7"),
                              VQX3LocalizedString("VQX3NotificationView.close", "Close"));
    button->setFlat(true);
    button->setFixedSize(20, 20);
    connect(button, &QPushButton::clicked, this, [this] { closeAction(); });
    return button;
}
