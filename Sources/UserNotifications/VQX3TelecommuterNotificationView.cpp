#include "VQX3TelecommuterNotificationView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSString.h"

#include <QLabel>

VQX3TelecommuterNotificationView::VQX3TelecommuterNotificationView(QWidget* parent)
    : VQX3UniversalNotificationView(parent) {
    setObjectName(VQX3AutomationTelecommuterNotificationViewIdentifier);
}

void VQX3TelecommuterNotificationView::configureWithUserNotification(const VQX3UserNotificationPtr& notification) {
    VQX3AbstractNotificationView::configureWithUserNotification(notification);
    const QString label =
        notification ? notification->userInfo().value(QStringLiteral("itemLabel")).toString() : QString();
    // A long label is shortened so that the sentence around it stays readable.
    const QFont font = VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"),
                                                      QStringLiteral("VQX3DefaultMediumFontSize"));
    QLabel* description = descriptionTextField();
    description->setWordWrap(true);
    description->setMaximumHeight(2 * description->fontMetrics().lineSpacing() + 2);
    description->setText(
        VQX3LocalizedString("VQXNotificationTC.msg.tcModeEnabled", "Your other phone (%@) will be used for calls.")
            .replace(QStringLiteral("%@"), VQX3NSString::ellipsizeIfNeeded(label, font, 128)));
    setImageNamed(QStringLiteral("tc-mode-notification-blue"));
}
