#pragma once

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
// which writes reach the file at once. Class operations only.
//
// Missing values: a null QString, an invalid QVariant or an empty std::optional.
// Per-user values are typed property-list dictionaries keyed by the current user
// id (the provisioned SIP user name); stored data of any other shape reads as empty.
class VQX3UserDefaultsUtil {
public:
    VQX3UserDefaultsUtil() = delete;

    inline static const QString ClassName = QStringLiteral("VQX3UserDefaultsUtil");

    inline static const QString PresentationOnlyModeCallbacksKey = QStringLiteral("VQX3PresentationOnlyModeCallbacks");
    inline static const QString LastUsedVerdakUserNameKey = QStringLiteral("VQX3LastUsedVerdakUserName");
    inline static const QString LastUsedVerdakURLStringKey = QStringLiteral("VQX3LastUsedVerdakURLString");
    inline static const QString DontShowBackButtonOnJoinMeetingViewKey =
        QStringLiteral("VQX3DontShowBackButtonOnJoinMeetingView");
    inline static const QString LastUsedRoomSystemIPKey = QStringLiteral("VQX3LastUsedRoomSystemIP");
    inline static const QString PrukAccountExistsKey = QStringLiteral("VQX3PrukAccountExists");
    inline static const QString OAuthLocationURIKey = QStringLiteral("VQX3OAuthLocationURI");
    inline static const QString OAuthCanShowBrowserByUserActionOnlyKey =
        QStringLiteral("VQX3OAuthCanShowBrowserByUserActionOnly");
    inline static const QString PreferredAudioInputDevicesKey = QStringLiteral("VQX3PreferredAudioInputDevices");
    inline static const QString PreferredAudioOutputDevicesKey = QStringLiteral("VQX3PreferredAudioOutputDevices");
    inline static const QString PreferredAudioRingingDevicesKey = QStringLiteral("VQX3PreferredAudioRingingDevices");
    inline static const QString PreferredCameraDevicesKey = QStringLiteral("VQX3PreferredCameraDevices");
    inline static const QString RingingDevicesVolumesKey = QStringLiteral("VQX3RingingDevicesVolumes");
    inline static const QString SpeakerDevicesVolumesKey = QStringLiteral("VQX3SpeakerDevicesVolumes");
    inline static const QString PreferredVideoWindowXPositionKey = QStringLiteral("VQX3PreferredVideoWindowXPosition");
    inline static const QString PreferredVideoWindowYPositionKey = QStringLiteral("VQX3PreferredVideoWindowYPosition");
    inline static const QString VerdakVideoLayoutKey = QStringLiteral("VQX3VerdakVideoLayout");
    inline static const QString SelectedCalendarsKey = QStringLiteral("VQX3SelectedCalendars");
    inline static const QString SelectedContactFilterKey = QStringLiteral("VQX3SelectedContactFilter");
    inline static const QString LastRegistrationDateKey = QStringLiteral("VQX3LastRegistrationDate");
    inline static const QString GoogleAnalyticsTrackingIDKey = QStringLiteral("VQX3GoogleAnalyticsTrackingID");
    inline static const QString GoogleAnalyticsManualOptOutKey = QStringLiteral("VQX3GoogleAnalyticsManualOptOut");
    inline static const QString QIBAddressValidationManualOptOutKey =
        QStringLiteral("VQX3QIBAddressValidationManualOptOut");
    inline static const QString CheckForConfigurationUpdatesOnStartupKey =
        QStringLiteral("VQX3CheckForConfigurationUpdatesOnStartup");
    inline static const QString PreviousBundleVersionKey = QStringLiteral("VQX3PreviousBundleVersion");
    inline static const QString CheckForApplicationUpdatesOnStartupKey =
        QStringLiteral("VQX3CheckForApplicationUpdatesOnStartup");
    inline static const QString SelectedCallLogActionFilterKey = QStringLiteral("VQX3SelectedCallLogActionFilter");
    inline static const QString SelectedCallLogOwnerFilterKey = QStringLiteral("VQX3SelectedCallLogOwnerFilter");
    inline static const QString NexboardVideoCallingMuteMicFlyoutDisabledKey =
        QStringLiteral("VQX3NexboardVideoCallingMuteMicFlyoutDisabled");
    inline static const QString NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey =
        QStringLiteral("VQX3NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabled");
    inline static const QString LastMaxPreferredVideoChannelCountKey =
        QStringLiteral("VQX3LastMaxPreferredVideoChannelCount");
    inline static const QString ShouldHideUserNameBannersKey = QStringLiteral("VQX3ShouldHideUserNameBanners");
    inline static const QString InApplicationTutorialLastVersionKey =
        QStringLiteral("VQX3InApplicationTutorialLastVersion");
    inline static const QString EnableDebugModeKey = QStringLiteral("VQX3EnableDebugMode");
    inline static const QString OtherPhonesKey = QStringLiteral("VQX3OtherPhones");
    inline static const QString LastOtherPhonesKey = QStringLiteral("VQX3LastOtherPhones");
    inline static const QString ContactGroupsExpandedKey = QStringLiteral("VQX3ContactGroupsExpanded");
    inline static const QString ContactGroupsSectionExpandedKey = QStringLiteral("VQX3ContactGroupsSectionExpanded");
    inline static const QString ContactsSectionExpandedKey = QStringLiteral("VQX3ContactsSectionExpanded");

    // Keys of "do not show again" alerts, passed in by their callers.
    inline static const QString DontShowAddLocalContactToFavoritesAlertKey =
        QStringLiteral("VQX3DontShowAddLocalContactToFavoritesAlert");
    inline static const QString DontShowAddLocalContactToGroupAlertKey =
        QStringLiteral("VQX3DontShowAddLocalContactToGroupAlert");
    inline static const QString DontShowAgainCallControlLockedAlertKey =
        QStringLiteral("VQX3DontShowAgainCallControlLockedAlert");

    // The two fields of one stored other-phone record.
    inline static const QString OtherPhonePhoneKey = QStringLiteral("phone");
    inline static const QString OtherPhoneLabelKey = QStringLiteral("label");

    // What the generic writer does with a missing value.
    inline static constexpr int NilValuePolicyKeepStoredValue = 0;
    inline static constexpr int NilValuePolicyRemoveKey = 1;

    inline static constexpr qsizetype MaximumLastUsedCallbackNumbers = 5;

    // Where the accessor learns the current user and the main window's screen. By
    // default the user id is the SIP user name of the client's provisioned
    // configuration (a null string while nothing is provisioned); a provider given
    // here answers instead. The screen provider gives the available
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

    static std::optional<QStringList> presentationOnlyModeCallbacks();
    static void setPresentationOnlyModeCallbacks(const std::optional<QStringList>& callbacks);
    // Puts a non-empty number first in the list (moving it when present, keeping at
    // most five) and returns the list as stored afterwards.
    static std::optional<QStringList> addLastUsedCallbackNumber(const QString& number);

    static QString lastUsedVerdakUserName();
    static void setLastUsedVerdakUserName(const QString& name);
    static QString lastUsedVerdakURLString();
    static void setLastUsedVerdakURLString(const QString& urlString);
    static bool dontShowBackButtonOnJoinMeetingView();
    static void setDontShowBackButtonOnJoinMeetingView(bool dontShow);
    static QString lastUsedRoomSystemIP();
    static void setLastUsedRoomSystemIP(const QString& address);
    static bool prukAccountExists();
    static void setPrukAccountExists(bool exists);
    static QString oAuthLocationURI();
    static void setOAuthLocationURI(const QString& uri);
    static bool oAuthCanShowBrowserByUserActionOnly();
    static void setOAuthCanShowBrowserByUserActionOnly(bool userActionOnly);

    static QVariantList preferredAudioInputDevices();
    static void savePreferredAudioInputDevices(const QVariantList& devices);
    static QVariantList preferredAudioOutputDevices();
    static void savePreferredAudioOutputDevices(const QVariantList& devices);
    static QVariantList preferredAudioRingingDevices();
    static void savePreferredAudioRingingDevices(const QVariantList& devices);
    static QVariantList preferredCameraDevices();
    static void savePreferredCameraDevices(const QVariantList& devices);
    static QVariantMap ringingDevicesVolumes();
    static void saveRingingDevicesVolumes(const QVariantMap& volumes);
    static QVariantMap speakerDevicesVolumes();
    static void saveSpeakerDevicesVolumes(const QVariantMap& volumes);

    // The stored position when both coordinates are stored, else the centre of the
    // main window's screen's available area (not stored), else (0, 0). Positions are
    // global desktop coordinates.
    static QPointF preferredVideoWindowPosition();
    static void savePreferredVideoWindowPosition(const QPointF& position);

    static uint selectedVideoLayout();
    static void saveSelectedVideoLayout(uint layout);
    static std::optional<QStringList> selectedCalendars();
    static void saveSelectedCalendars(const std::optional<QStringList>& calendars);
    static int selectedContactFilter();
    static void saveSelectedContactFilter(int filter);
    static QDateTime lastRegistrationDate();
    static void setLastRegistrationDate(const QDateTime& date);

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
    static int selectedCallLogActionFilter();
    static void setSelectedCallLogActionFilter(int filter);
    static int selectedCallLogOwnerFilter();
    static void setSelectedCallLogOwnerFilter(int filter);
    static bool isNexboardVideoCallingFlyoutDisabled();
    static void setNexboardVideoCallingFlyoutDisabled(bool disabled);
    static bool isNexboardVideoCallingModeratorUnmutedFlyoutDisabled();
    static void setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(bool disabled);
    static int lastMaxPreferredVideoChannelCount();
    static void setLastMaxPreferredVideoChannelCount(int count);
    static bool shouldHideUserNameBanners();
    static void setShouldHideUserNameBanners(bool hide);
    // True only while the stored version is the main bundle's current one.
    static bool shouldSkipInApplicationTutorial();
    static void setShouldSkipInApplicationTutorial(bool skip);
    static bool debugModeEnabled();

    // The provisioned SIP user name, read fresh on every call; null while nothing
    // is provisioned.
    static QString currentUserId();

    // User id -> list of {"phone", "label"} records (strings).
    static QVariantMap allOtherPhones();
    static QVariantList otherPhones();
    // Stores the current user's list (an empty list clears it); without a current
    // user nothing is stored.
    static void saveOtherPhones(const QVariantList& phones);
    // User id -> last used other-phone destination; empty when nothing is stored.
    static QVariantMap allLastOtherPhones();
    static QString lastOtherPhone();
    // A null destination removes the current user's entry.
    static void saveLastOtherPhone(const QString& destination);

    static bool contactGroupExpandedWithIdentifier(const QString& identifier);
    static void setContactGroupExpanded(bool expanded, const QString& identifier);
    static bool groupsSectionExpanded();
    static void setGroupsSectionExpanded(bool expanded);
    static bool contactsSectionExpanded();
    static void setContactsSectionExpanded(bool expanded);

    static bool isShowingAlertDisabledForKey(const QString& key);
    static void disableShowingAlertForKey(const QString& key);
};
