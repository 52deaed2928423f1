#pragma once

#include <QString>

// The identifiers by which windows are found (each window carries its identifier as
// its object name), and the notification of a window locked by a glued alert.
inline const QString VQX3MainWindowIdentifier = QStringLiteral("VQX3MainWindowIdentifier");
inline const QString VQX3ConferenceWindowIdentifier = QStringLiteral("VQX3ConferenceWindowIdentifier");
inline const QString VQX3P2PVideoCallWindowIdentifier = QStringLiteral("VQX3P2PVideoCallWindowIdentifier");
inline const QString VQX3RoomSystemWindowIdentifier = QStringLiteral("VQX3RoomSystemWindowIdentifier");
inline const QString VQX3ConfigurationWindowIdentifier = QStringLiteral("VQX3ConfigurationWindowIdentifier");
inline const QString VQX3LoginWindowIdentifier = QStringLiteral("VQX3LoginWindowIdentifier");
inline const QString VQX3SplashScreenWindowIdentifier = QStringLiteral("VQX3SplashScreenWindowIdentifier");
inline const QString VQX3ConversationWindowIdentifier = QStringLiteral("VQX3ConversationWindowIdentifier");
inline const QString VQX3DeviceSettingsWindowIdentifier = QStringLiteral("VQX3DeviceSettingsWindowIdentifier");
inline const QString VQX3FeaturesManagerAlertIdentifier = QStringLiteral("VQX3FeaturesManagerAlertIdentifier");
inline const QString VQX3RecordingMenuWindowIdentifier = QStringLiteral("VQX3RecordingMenuWindowIdentifier");
inline const QString VQX3EnhancedCallForwardingWindowIdentifier =
    QStringLiteral("VQX3EnhancedCallForwardingWindowIdentifier");
inline const QString VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier =
    QStringLiteral("VQX3FeatureManagerEnhancedCallForwardingWindowIdentifier");

// Posted by the alert handler when a glued headset alert locks or unlocks its window.
inline const QString VQX3WindowChangedLockedByAlertStatus = QStringLiteral("VQX3WindowChangedLockedByAlertStatus");
inline const QString VQX3WindowChangedLockedByAlertStatusKey =
    QStringLiteral("VQX3WindowChangedLockedByAlertStatusKey");
inline const QString VQX3WindowChangedLockedByAlertWindowKey =
    QStringLiteral("VQX3WindowChangedLockedByAlertWindowKey");
