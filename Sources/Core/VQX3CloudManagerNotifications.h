#pragma once

#include <QString>

// Posted by the cloud manager when its connection status changes; the calendar's
// mail add-in provider follows it.
inline const QString VQX3CloudManagerDidChangeConnectionStatusNotification =
    QStringLiteral("VQX3CloudManagerDidChangeConnectionStatusNotification");
