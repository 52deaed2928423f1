#pragma once

#include "Sources/Core/VQX3UserDefaultsGroups.h"

#include <QDateTime>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

// The one place that names the keys of the small user-interface preferences and
// per-user facts kept in the standard user defaults, with each value's type, what
// a read gives when nothing is stored, how a missing value is treated and
// which writes reach the file at once. Class operations only. The devices, the
// accounts, the lists and the other phones are classes of their own, called by
// their own names (VQX3UserDefaultsGroups.h); this class keeps the generic reader
// and writer they use, the current user, the start-up checks and the alerts.
//
// Missing values: a null QString, an invalid QVariant or an empty std::optional.
// Per-user values are typed property-list dictionaries keyed by the current user
// id (the provisioned SIP user name); stored data of any other shape reads as empty.
class VQX3UserDefaultsUtil {
public:
    VQX3UserDefaultsUtil() = delete;

    inline static const QString ClassName = QStringLiteral("VQX3UserDefaultsUtil");

    inline static const QString GoogleAnalyticsTrackingIDKey = QStringLiteral("VQX3GoogleAnalyticsTrackingID");
    inline static const QString GoogleAnalyticsManualOptOutKey = QStringLiteral("VQX3GoogleAnalyticsManualOptOut");
    inline static const QString QIBAddressValidationManualOptOutKey =
        QStringLiteral("VQX3QIBAddressValidationManualOptOut");
    inline static const QString CheckForConfigurationUpdatesOnStartupKey =
        QStringLiteral("VQX3CheckForConfigurationUpdatesOnStartup");
    inline static const QString PreviousBundleVersionKey = QStringLiteral("VQX3PreviousBundleVersion");
    inline static const QString CheckForApplicationUpdatesOnStartupKey =
        QStringLiteral("VQX3CheckForApplicationUpdatesOnStartup");
    inline static const QString InApplicationTutorialLastVersionKey =
        QStringLiteral("VQX3InApplicationTutorialLastVersion");
    inline static const QString EnableDebugModeKey = QStringLiteral("VQX3EnableDebugMode");

    // Keys of "do not show again" alerts, passed in by their callers.
    inline static const QString DontShowAddLocalContactToFavoritesAlertKey =
        QStringLiteral("VQX3DontShowAddLocalContactToFavoritesAlert");
    inline static const QString DontShowAddLocalContactToGroupAlertKey =
        QStringLiteral("VQX3DontShowAddLocalContactToGroupAlert");
    inline static const QString DontShowAgainCallControlLockedAlertKey =
        QStringLiteral("VQX3DontShowAgainCallControlLockedAlert");

    // What the generic writer does with a missing value.
    inline static constexpr int NilValuePolicyKeepStoredValue = 0;
    inline static constexpr int NilValuePolicyRemoveKey = 1;

    // Where the accessor learns the current user and the main window's screen. The
    // user id is the provider's answer (the application's gives the SIP user name of
    // its client's provisioned configuration); without a provider there is no user
    // (a null string), as while nothing is provisioned. The screen provider gives the available
    // geometry of the main window's screen, or of the primary screen when the window
    // has none, or an empty rectangle without any screen; the default gives the
    // primary screen's. An empty function restores the default.
    static void setCurrentUserIdProvider(std::function<QString()> provider);
    static void setMainWindowScreenGeometryProvider(std::function<QRect()> provider);

    // The generic writer and reader. An empty key is refused and logged; a missing
    // value is treated by the policy: keep the stored value and log, remove the key,
    // or (any other number) nothing.
    static void setUserDefaultsValue(const QVariant& value, const QString& key, int nilValuePolicy);
    static QVariant userDefaultsValueForKey(const QString& key);

    static QString googleAnalyticsTrackingID();
    static bool analyticsManualOptOut();
    static void setAnalyticsManualOptOut(bool optOut);
    static bool qibAddressValidationManualOptOut();
    static void setQibAddressValidationManualOptOut(bool optOut);
    static bool checkForConfigurationUpdatesOnStartup();
    static void setCheckForConfigurationUpdatesOnStartup(bool check);
    static QString previousBundleVersion();
    static void setPreviousBundleVersion(const QString& version);
    static bool checkForApplicationUpdatesOnStartup();
    static void setCheckForApplicationUpdatesOnStartup(bool check);
    // True only while the stored version is the main bundle's current one.
    static bool shouldSkipInApplicationTutorial();
    static void setShouldSkipInApplicationTutorial(bool skip);
    static bool debugModeEnabled();

    // The provider's user id, read fresh on every call; null while there is none.
    static QString currentUserId();

    static bool isShowingAlertDisabledForKey(const QString& key);
    static void disableShowingAlertForKey(const QString& key);
};
