#pragma once

#include <QString>

// The call engine's notifications that the layers below it listen to (the devices and
// the headset bridge among them). Each is posted with the call id as its object.

// A call arrived, started, was established or ended.
inline const QString VQX3IncomingCall = QStringLiteral("VQX3IncomingCall");
inline const QString VQX3CallDidStartNotification = QStringLiteral("VQX3CallDidStartNotification");
inline const QString VQX3NotificationCallDidEstablish = QStringLiteral("VQX3NotificationCallDidEstablish");
inline const QString VQX3NotificationRemoteCallJoinDidFinish =
    QStringLiteral("VQX3NotificationRemoteCallJoinDidFinish");
inline const QString VQX3CallDidEndNotification = QStringLiteral("VQX3CallDidEndNotification");

// Hold and resume, by this client, by the far end or of the conference.
inline const QString VQX3CallDidHoldNotification = QStringLiteral("VQX3CallDidHoldNotification");
inline const QString VQX3CallDidFailToHoldNotification = QStringLiteral("VQX3CallDidFailToHoldNotification");
inline const QString VQX3CallDidUnholdNotification = QStringLiteral("VQX3CallDidUnholdNotification");
inline const QString VQX3CallDidFailToUnholdNotification = QStringLiteral("VQX3CallDidFailToUnholdNotification");
inline const QString VQX3NotificationCallDidRemoteHold = QStringLiteral("VQX3NotificationCallDidRemoteHold");
inline const QString VQX3NotificationCallDidRemoteUnhold = QStringLiteral("VQX3NotificationCallDidRemoteUnhold");
inline const QString VQX3NotificationConferenceDidHold = QStringLiteral("VQX3NotificationConferenceDidHold");
inline const QString VQX3NotificationConferenceDidUnhold = QStringLiteral("VQX3NotificationConferenceDidUnhold");

// The microphone of the call was muted or unmuted, or the change failed.
inline const QString VQX3CallDidChangeMuteStatusNotification =
    QStringLiteral("VQX3CallDidChangeMuteStatusNotification");
inline const QString VQX3CallDidFailToChangeMuteStatusNotification =
    QStringLiteral("VQX3CallDidFailToChangeMuteStatusNotification");

// Shared control of a desk phone was turned on or off, and the audio of a conference
// participant changed: the headset bridge follows the mute state without a call too.
inline const QString VQX3SharedControlManagerDidEnableSharedControlNotification =
    QStringLiteral("VQX3SharedControlManagerDidEnableSharedControlNotification");
inline const QString VQX3SharedControlManagerDidDisableSharedControlNotification =
    QStringLiteral("VQX3SharedControlManagerDidDisableSharedControlNotification");
inline const QString VQX3ActiveParticipantDidChangeAudioStatus =
    QStringLiteral("VQX3ActiveParticipantDidChangeAudioStatus");
