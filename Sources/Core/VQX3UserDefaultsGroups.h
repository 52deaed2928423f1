#pragma once

#include <QDateTime>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// The groups of the user defaults, one concern each, stored through the generic
// reader and writer of VQX3UserDefaultsUtil; each names its own keys. Class
// operations only.

// The devices the user chose for calls and their volumes, and what the video window
// remembers: its place, its layout, its channel count, the name banners and the
// dashboard's video-calling flyouts.
class VQX3DeviceDefaults {
public:
    VQX3DeviceDefaults() = delete;

    inline static const QString PreferredAudioInputDevicesKey = QStringLiteral("VQX3PreferredAudioInputDevices");
    inline static const QString PreferredAudioOutputDevicesKey = QStringLiteral("VQX3PreferredAudioOutputDevices");
    inline static const QString PreferredAudioRingingDevicesKey = QStringLiteral("VQX3PreferredAudioRingingDevices");
    inline static const QString PreferredCameraDevicesKey = QStringLiteral("VQX3PreferredCameraDevices");
    inline static const QString RingingDevicesVolumesKey = QStringLiteral("VQX3RingingDevicesVolumes");
    inline static const QString SpeakerDevicesVolumesKey = QStringLiteral("VQX3SpeakerDevicesVolumes");
    inline static const QString PreferredVideoWindowXPositionKey = QStringLiteral("VQX3PreferredVideoWindowXPosition");
    inline static const QString PreferredVideoWindowYPositionKey = QStringLiteral("VQX3PreferredVideoWindowYPosition");
    inline static const QString VerdakVideoLayoutKey = QStringLiteral("VQX3VerdakVideoLayout");
    inline static const QString NexboardVideoCallingMuteMicFlyoutDisabledKey =
        QStringLiteral("VQX3NexboardVideoCallingMuteMicFlyoutDisabled");
    inline static const QString NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey =
        QStringLiteral("VQX3NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabled");
    inline static const QString LastMaxPreferredVideoChannelCountKey =
        QStringLiteral("VQX3LastMaxPreferredVideoChannelCount");
    inline static const QString ShouldHideUserNameBannersKey = QStringLiteral("VQX3ShouldHideUserNameBanners");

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
    static bool isNexboardVideoCallingFlyoutDisabled();
    static void setNexboardVideoCallingFlyoutDisabled(bool disabled);
    static bool isNexboardVideoCallingModeratorUnmutedFlyoutDisabled();
    static void setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(bool disabled);
    static int lastMaxPreferredVideoChannelCount();
    static void setLastMaxPreferredVideoChannelCount(int count);
    static bool shouldHideUserNameBanners();
    static void setShouldHideUserNameBanners(bool hide);
};

// What the sign-in and meeting-join screens remember: the last meeting-service user
// and address, the room system, the presentation-only call-back numbers, the OAuth
// state and the last registration.
class VQX3AccountDefaults {
public:
    VQX3AccountDefaults() = delete;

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
    inline static const QString LastRegistrationDateKey = QStringLiteral("VQX3LastRegistrationDate");
    inline static constexpr qsizetype MaximumLastUsedCallbackNumbers = 5;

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
    static QDateTime lastRegistrationDate();
    static void setLastRegistrationDate(const QDateTime& date);
};

// How the lists were left: the contact filter, the expanded contact groups and
// sections, the call-log filters and the calendars shown.
class VQX3ListDefaults {
public:
    VQX3ListDefaults() = delete;

    inline static const QString SelectedCalendarsKey = QStringLiteral("VQX3SelectedCalendars");
    inline static const QString SelectedContactFilterKey = QStringLiteral("VQX3SelectedContactFilter");
    inline static const QString SelectedCallLogActionFilterKey = QStringLiteral("VQX3SelectedCallLogActionFilter");
    inline static const QString SelectedCallLogOwnerFilterKey = QStringLiteral("VQX3SelectedCallLogOwnerFilter");
    inline static const QString ContactGroupsExpandedKey = QStringLiteral("VQX3ContactGroupsExpanded");
    inline static const QString ContactGroupsSectionExpandedKey = QStringLiteral("VQX3ContactGroupsSectionExpanded");
    inline static const QString ContactsSectionExpandedKey = QStringLiteral("VQX3ContactsSectionExpanded");

    static std::optional<QStringList> selectedCalendars();
    static void saveSelectedCalendars(const std::optional<QStringList>& calendars);
    static int selectedContactFilter();
    static void saveSelectedContactFilter(int filter);
    static int selectedCallLogActionFilter();
    static void setSelectedCallLogActionFilter(int filter);
    static int selectedCallLogOwnerFilter();
    static void setSelectedCallLogOwnerFilter(int filter);
    static bool contactGroupExpandedWithIdentifier(const QString& identifier);
    static void setContactGroupExpanded(bool expanded, const QString& identifier);
    static bool groupsSectionExpanded();
    static void setGroupsSectionExpanded(bool expanded);
    static bool contactsSectionExpanded();
    static void setContactsSectionExpanded(bool expanded);
};

// The other phones of each user (the shared-control destinations) and the one
// last used.
class VQX3OtherPhoneDefaults {
public:
    VQX3OtherPhoneDefaults() = delete;

    inline static const QString OtherPhonesKey = QStringLiteral("VQX3OtherPhones");
    inline static const QString LastOtherPhonesKey = QStringLiteral("VQX3LastOtherPhones");
    // The two fields of one stored other-phone record.
    inline static const QString OtherPhonePhoneKey = QStringLiteral("phone");
    inline static const QString OtherPhoneLabelKey = QStringLiteral("label");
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
};
