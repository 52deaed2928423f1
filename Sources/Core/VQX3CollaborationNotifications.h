#pragma once

#include <QString>

// Notifications of the collaboration service that the call menus and the window
// manager follow.
inline const QString VQX3CollaborationServiceDidCreateCollaborationNotification =
    QStringLiteral("VQX3CollaborationServiceDidCreateCollaborationNotification");
inline const QString VQX3CollaborationServiceDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3CollaborationServiceDidChangeCapabilitiesNotification");
// Posted with the call id when a call's sharing becomes active (presenting side) or a
// two-party call starts receiving content; the window manager moves the call into its
// conference window.
inline const QString VQX3NotificationEscalationToBFCPConference =
    QStringLiteral("VQX3NotificationEscalationToBFCPConference");
