#pragma once

#include <QString>

// The call-feature manager's notifications, which the in-application notifications
// follow too, with the user-info keys of the pickup alert.

// The pickup alert's data.
inline const QString VQX3PickupAlertingCallbackTypeKey = QStringLiteral("VQX3PickupAlertingCallbackTypeKey");
inline const QString VQX3PickupAlertingCallingNameKey = QStringLiteral("VQX3PickupAlertingCallingNameKey");
inline const QString VQX3PickupAlertingCallingNumberKey = QStringLiteral("VQX3PickupAlertingCallingNumberKey");
inline const QString VQX3PickupAlertingCalledNameKey = QStringLiteral("VQX3PickupAlertingCalledNameKey");
inline const QString VQX3PickupAlertingCalledNumberKey = QStringLiteral("VQX3PickupAlertingCalledNumberKey");
inline const QString VQX3PickupAlertingRingPatternKey = QStringLiteral("VQX3PickupAlertingRingPatternKey");
inline const QString VQX3PickupAlertingRingTypeKey = QStringLiteral("VQX3PickupAlertingRingTypeKey");
inline const QString VQX3PickupAlertingRingAudioToneKey = QStringLiteral("VQX3PickupAlertingRingAudioToneKey");

// VQX3CallFeatureManagerDidBecomeAvailableNotification and
// VQX3CallFeatureManagerDidBecomeUnavailableNotification are declared by the call engine,
// which follows them (Sources/Calls/VQX3CallSessionManager.h).
inline const QString VQX3CallFeatureManagerDidChangeServiceAvailabilityNotification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeServiceAvailabilityNotification");
inline const QString VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification =
    QStringLiteral("VQX3CallFeatureServiceDidChangeAvailableFeaturesNotification");
inline const QString VQX3CallFeatureManagerDidChangeFeatureStatusNotification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeFeatureStatusNotification");
inline const QString VQX3CallFeatureManagerDidChangeSendAllCallsNotification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeSendAllCallsNotification");
inline const QString VQX3CallFeatureManagerDidChangeCallForwardingNotification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeCallForwardingNotification");
inline const QString VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeCallForwardingBusyNoAnswerNotification");
inline const QString VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeEnhancedCallForwardingNotification");
inline const QString VQX3CallFeatureManagerDidChangeQV900Notification =
    QStringLiteral("VQX3CallFeatureManagerDidChangeQV900Notification");
inline const QString VQX3CallFeatureDidChangeAutomaticCallback =
    QStringLiteral("VQX3CallFeatureDidChangeAutomaticCallback");
inline const QString VQX3CallFeatureDidChangeBusyIndicatorNotification =
    QStringLiteral("VQX3CallFeatureDidChangeBusyIndicatorNotification");
inline const QString VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification =
    QStringLiteral("VQX3CallFeatureManagerDidInitiaiteExtendActiveCallNotification");
inline const QString VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification =
    QStringLiteral("VQX3CallFeatureManagerDidCompleteExtendActiveCallNotification");
inline const QString VQX3CallFeatureManagerDidFailExtendActiveCallNotification =
    QStringLiteral("VQX3CallFeatureManagerDidFailExtendActiveCallNotification");
inline const QString VQX3CallFeatureManagerDidCancelExtendActiveCallNotification =
    QStringLiteral("VQX3CallFeatureManagerDidCancelExtendActiveCallNotification");
inline const QString VQX3CallFeatureDidChangeCallPickupAlertStatusNotification =
    QStringLiteral("VQX3CallFeatureDidChangeCallPickupAlertStatusNotification");
inline const QString VQX3CallFeatureCallPickupAlertingNotification =
    QStringLiteral("VQX3CallFeatureCallPickupAlertingNotification");
inline const QString VQX3CallFeatureCallEmptyPickupAlertingNotification =
    QStringLiteral("VQX3CallFeatureCallEmptyPickupAlertingNotification");
inline const QString VQX3CallFeatureCallPickupMultipleAlertingNotification =
    QStringLiteral("VQX3CallFeatureCallPickupMultipleAlertingNotification");
inline const QString VQX3CallFeatureCallPickupStoppedAlertingNotification =
    QStringLiteral("VQX3CallFeatureCallPickupStoppedAlertingNotification");
