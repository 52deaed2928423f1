#pragma once

#include <QString>

// The status bar's daily reminder: the system notification it schedules, and the
// notification posted when that reminder is due (from the status bar's own timer,
// or when the notification centre delivers the scheduled notification).
inline const QString VQX3StatusBarDidReciveScheduledNotification =
    QStringLiteral("VQX3StatusBarDidReciveScheduledNotification");
inline const QString VQX3StatusBarPresenceNotificationIdentifier =
    QStringLiteral("VQX3StatusBarPresenceNotificationIdentifier");
