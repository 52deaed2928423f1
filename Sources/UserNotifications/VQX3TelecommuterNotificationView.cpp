#include "VQX3TelecommuterNotificationView.h"

#include "Platform/Foundation/Localization.h"

#include <QLabel>

VQX3TelecommuterNotificationView::VQX3TelecommuterNotificationView(QWidget* parent)
    : VQX3UniversalNotificationView(parent) {
    setObjectName(VQX3AutomationTelecommuterNotificationViewIdentifier);
}

void VQX3TelecommuterNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    const QString label =
        notification ? notification->userInfo().value(QStringLiteral("itemLabel")).toString() : QString();
    descriptionTextField()->setText(
        VQX3LocalizedString("VQX3TelecommuterNotificationView.message", "Other phone mode is active: %@")
            .replace(QStringLiteral("%@"), label));
    setImageNamed(QStringLiteral("tc-mode-notification-blue"));
}
