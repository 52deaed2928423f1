#pragma once

#include <QString>

// Posted by the user-notification manager when the user acts on a delivered system
// notification; the object is the platform notification (UserNotificationPtr), the
// user info its own. Declared here so that every layer above the notifications
// library can observe them.
inline const QString VQX3UserNotificationDidActivateContentNotification =
    QStringLiteral("VQX3UserNotificationDidActivateContentNotification");
inline const QString VQX3UserNotificationDidActivateReplyButtonNotification =
    QStringLiteral("VQX3UserNotificationDidActivateReplyButtonNotification");
