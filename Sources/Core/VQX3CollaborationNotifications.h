#pragma once

#include <QString>

// Notifications of the collaboration service that the call menus, the window manager
// and the call statistics follow.
inline const QString VQX3CollaborationServiceDidCreateCollaborationNotification =
    QStringLiteral("VQX3CollaborationServiceDidCreateCollaborationNotification");
// Posted by a call's collaboration (as object) when the SDK's collaboration service
// comes and goes.
inline const QString VQX3CollaborationServiceDidBecomeAvailableNotification =
    QStringLiteral("VQX3CollaborationServiceDidBecomeAvailableNotification");
inline const QString VQX3CollaborationServiceDidBecomeUnavailableNotification =
    QStringLiteral("VQX3CollaborationServiceDidBecomeUnavailableNotification");
inline const QString VQX3CollaborationServiceDidRemoveCollaborationNotification =
    QStringLiteral("VQX3CollaborationServiceDidRemoveCollaborationNotification");
// A call's content sharing started or ended, its whiteboard sharing was switched on or
// off (no object).
inline const QString VQX3ContentSharingDidStartSharingNotification =
    QStringLiteral("VQX3ContentSharingDidStartSharingNotification");
inline const QString VQX3ContentSharingDidEndSharingNotification =
    QStringLiteral("VQX3ContentSharingDidEndSharingNotification");
inline const QString VQX3WhiteboardDidChangeWhiteboardSharingEnabledNotification =
    QStringLiteral("VQX3WhiteboardDidChangeWhiteboardSharingEnabledNotification");
inline const QString VQX3CollaborationServiceDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3CollaborationServiceDidChangeCapabilitiesNotification");
// Posted with the call id when a call's sharing becomes active (presenting side) or a
// two-party call starts receiving content; the window manager moves the call into its
// conference window.
inline const QString VQX3NotificationEscalationToBFCPConference =
    QStringLiteral("VQX3NotificationEscalationToBFCPConference");
