#pragma once

#include <QString>

// Posted by the portal manager when its connection status changes; the join screens
// and the settings window follow it.
inline const QString VQX3UnifiedPortalManagerDidChangeConnectionStatusNotification =
    QStringLiteral("VQX3UnifiedPortalManagerDidChangeConnectionStatusNotification");
