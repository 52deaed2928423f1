/*
 * Gives the call menus and the call session a common set of string keys, so that both sides name a
 * menu item by the same constant. A menu item carries one of these strings, and
 * VQX3CallMenuFeatures has maps keyed by such strings that lead to the session query for the item.
 * The constants are inline, so the source files that include this header share one object for
 * each.
 */
#pragma once

#include <QString>

// The identifiers the call menus give their items; the call session answers whether
// each is available and, for some, whether it is on.
inline const QString VQX3HoldFeatureIdentifier = QStringLiteral("VQX3HoldFeatureIdentifier");
// The text of a constant repeats its own name. Keep the texts distinct: in a map keyed by QString,
// two equal texts would be one key, and one of the two items would lose its query.
inline const QString VQX3DialNewParticipantFeatureIdentifier =
    QStringLiteral("VQX3DialNewParticipantFeatureIdentifier");
inline const QString VQX3DropLastParticipantFeatureIdentifier =
    QStringLiteral("VQX3DropLastParticipantFeatureIdentifier");
inline const QString VQX3ExtendCallFeatureIdentifier = QStringLiteral("VQX3ExtendCallFeatureIdentifier");
inline const QString VQX3ExclusionFeatureIdentifier = QStringLiteral("VQX3ExclusionFeatureIdentifier");
inline const QString VQX3TransferCallFeatureIdentifier = QStringLiteral("VQX3TransferCallFeatureIdentifier");
inline const QString VQX3TransferToExtensionCallFeatureIdentifier =
    QStringLiteral("VQX3TransferToExtensionCallFeatureIdentifier");
// Muting and unmuting everyone are two items with a key each, matching the two separate capability
// queries in VQX3CallModeration.
inline const QString VQX3MuteEveryoneFeatureIdentifier = QStringLiteral("VQX3MuteEveryoneFeatureIdentifier");
inline const QString VQX3UnmuteEveryoneFeatureIdentifier = QStringLiteral("VQX3UnmuteEveryoneFeatureIdentifier");
inline const QString VQX3RecordingFeatureIdentifier = QStringLiteral("VQX3RecordingFeatureIdentifier");
inline const QString VQX3LecturerModeFeatureIdentifier = QStringLiteral("VQX3LecturerModeFeatureIdentifier");
inline const QString VQX3EntryTonesFeatureIdentifier = QStringLiteral("VQX3EntryTonesFeatureIdentifier");
inline const QString VQX3ContinuationFeatureIdentifier = QStringLiteral("VQX3ContinuationFeatureIdentifier");
inline const QString VQX3LockMeetingFeatureIdentifier = QStringLiteral("VQX3LockMeetingFeatureIdentifier");
inline const QString VQX3AddCollaborationFeatureIdentifier = QStringLiteral("VQX3AddCollaborationFeatureIdentifier");
inline const QString VQX3CallParkFeatureIdentifier = QStringLiteral("VQX3CallParkFeatureIdentifier");
inline const QString VQX3TerminateConferenceFeatureIdentifier =
    QStringLiteral("VQX3TerminateConferenceFeatureIdentifier");
inline const QString VQX3AutomaticCallbackFeatureIdentifier = QStringLiteral("VQX3AutomaticCallbackFeatureIdentifier");
inline const QString VQX3CameraControlIdentifier = QStringLiteral("VQX3CameraControlIdentifier");
inline const QString VQX3DialInInformationIdentifier = QStringLiteral("VQX3DialInInformationIdentifier");
inline const QString VQX3ExtendMeetingFeatureIdentifier = QStringLiteral("VQX3ExtendMeetingFeatureIdentifier");
