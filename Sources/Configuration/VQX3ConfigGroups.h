/*
 * Holds the preference values in memory as four groups that VQX3Config owns by value and hands out
 * by reference, so a change made through an accessor such as devices() lands directly in the
 * owner. Apart from the engagement bar's visibility and the last other phone, setters only store
 * what they are given, with no range check and no side effect. A change reaches the disk only when
 * the owner's save() runs afterwards. The groups have no lock of their own, so callers that share
 * one between threads must serialize access.
 */
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// A forward declaration is enough here, and including the header of VQX3Config would be circular,
// since that header needs these complete types for its members.
class VQX3Config;

// The groups of the preferences in Config.plist; VQX3Config owns one of each and
// reads and writes them with the rest of the file.

// The devices chosen for calls (microphone, speaker, camera, ringing and notification
// devices), the video limits, and the sound levels the settings screen tries out (not saved).
class VQX3ConfigDevices {
public:
    // The device strings are null until set and are not checked against the devices present, so a
    // reader must cope with one that matches nothing attached.
    QString microphone() const { return m_microphone; }
    void setMicrophone(const QString& v) { m_microphone = v; }
    QString speaker() const { return m_speaker; }
    void setSpeaker(const QString& v) { m_speaker = v; }
    QString camera() const { return m_camera; }
    void setCamera(const QString& v) { m_camera = v; }
    // Ringing and notification devices are stored apart from the speaker; changing one leaves the
    // others as they are.
    QString ringingDevice() const { return m_ringingDevice; }
    void setRingingDevice(const QString& v) { m_ringingDevice = v; }
    QString notificationDevice() const { return m_notificationDevice; }
    void setNotificationDevice(const QString& v) { m_notificationDevice = v; }
    bool nexboardVideoCalling() const { return m_nexboardVideoCalling; }
    void setNexboardVideoCalling(bool v) { m_nexboardVideoCalling = v; }
    qint64 maxVideoResolution() const { return m_maxVideoResolution; }
    // Accepts 7 as well, although the factory's savedConfig() turns a loaded 7 into 6, so a 7 set
    // here does not survive saving and loading again.
    void setMaxVideoResolution(qint64 v) { m_maxVideoResolution = v; }
    QVariant settingsScreenTemporaryMicrophoneSoundLevel() const { return m_tempMicrophoneLevel; }
    void setSettingsScreenTemporaryMicrophoneSoundLevel(const QVariant& v) { m_tempMicrophoneLevel = v; }
    QVariant settingsScreenTemporarySpeakerSoundLevel() const { return m_tempSpeakerLevel; }
    void setSettingsScreenTemporarySpeakerSoundLevel(const QVariant& v) { m_tempSpeakerLevel = v; }
    QVariant settingsScreenTemporaryRingingSoundLevel() const { return m_tempRingingLevel; }
    void setSettingsScreenTemporaryRingingSoundLevel(const QVariant& v) { m_tempRingingLevel = v; }
    QVariant settingsScreenTemporaryNotificationSoundLevel() const { return m_tempNotificationLevel; }
    void setSettingsScreenTemporaryNotificationSoundLevel(const QVariant& v) { m_tempNotificationLevel = v; }

private:
    QString m_microphone;
    QString m_speaker;
    QString m_camera;
    QString m_ringingDevice;
    QString m_notificationDevice;
    bool m_nexboardVideoCalling = false;
    qint64 m_maxVideoResolution = 0;
    // The four levels are QVariants so that an invalid one, the state before any setter runs, can
    // be told from a real level of 0.
    QVariant m_tempMicrophoneLevel;
    QVariant m_tempSpeakerLevel;
    QVariant m_tempRingingLevel;
    QVariant m_tempNotificationLevel;
};

// How the contact lists order and show names and numbers, and where contacts come from.
class VQX3ConfigContacts {
public:
    quint64 contactDisplayOrder() const { return m_contactDisplayOrder; }
    // The parameter is unsigned, unlike the sort order's: passing -1 would store
    // 18446744073709551615 rather than a negative number.
    void setContactDisplayOrder(quint64 v) { m_contactDisplayOrder = v; }
    qint64 contactSortOrder() const { return m_contactSortOrder; }
    void setContactSortOrder(qint64 v) { m_contactSortOrder = v; }
    qint64 contactDefaultNumber() const { return m_contactDefaultNumber; }
    void setContactDefaultNumber(qint64 v) { m_contactDefaultNumber = v; }
    bool useLocalContacts() const { return m_useLocalContacts; }
    // Only records the choice; contacts already loaded are not touched from here.
    void setUseLocalContacts(bool v) { m_useLocalContacts = v; }
    bool messagingAddressValidation() const { return m_messagingAddressValidation; }
    void setMessagingAddressValidation(bool v) { m_messagingAddressValidation = v; }

private:
    quint64 m_contactDisplayOrder = 0;
    qint64 m_contactSortOrder = 0;
    qint64 m_contactDefaultNumber = 0;
    bool m_useLocalContacts = false;
    bool m_messagingAddressValidation = false;
};

// What calls do on this desktop: pausing the player, muting when joining, pickup
// notifications, the line appearance and the shared-control (other phone) mode.
class VQX3ConfigCalls {
public:
    bool pauseITunesOnCall() const { return m_pauseITunesOnCall; }
    void setPauseITunesOnCall(bool v) { m_pauseITunesOnCall = v; }
    bool muteSpeakerWhenJoiningMeeting() const { return m_muteSpeakerWhenJoiningMeeting; }
    void setMuteSpeakerWhenJoiningMeeting(bool v) { m_muteSpeakerWhenJoiningMeeting = v; }
    qint64 callPickupNotificationType() const { return m_callPickupNotificationType; }
    // Stored as a bare number, so a reader has to handle values it does not know, for example from
    // an edited file.
    void setCallPickupNotificationType(qint64 v) { m_callPickupNotificationType = v; }
    QString callAsBLAExtension() const { return m_callAsBLAExtension; }
    void setCallAsBLAExtension(const QString& v) { m_callAsBLAExtension = v; }
    bool autoRevertToDefaultLineAppearance() const { return m_autoRevertToDefaultLineAppearance; }
    void setAutoRevertToDefaultLineAppearance(bool v) { m_autoRevertToDefaultLineAppearance = v; }
    quint64 sharedControlMode() const { return m_sharedControlMode; }
    // Changes the mode alone and leaves the remembered other phone as it was.
    void setSharedControlMode(quint64 v) { m_sharedControlMode = v; }
    bool sharedControlReminderNotificationEnabled() const { return m_sharedControlReminderNotificationEnabled; }
    void setSharedControlReminderNotificationEnabled(bool v) { m_sharedControlReminderNotificationEnabled = v; }
    bool otherPhoneTCModeReminderNotificationEnabled() const { return m_otherPhoneTCModeReminderNotificationEnabled; }
    void setOtherPhoneTCModeReminderNotificationEnabled(bool v) { m_otherPhoneTCModeReminderNotificationEnabled = v; }
    QString lastCallForwardingDestination() const { return m_lastCallForwardingDestination; }
    void setLastCallForwardingDestination(const QString& v) { m_lastCallForwardingDestination = v; }
    // The other phone last used, kept in the user defaults; setting one turns the other-phone
    // mode on.
    QString lastOtherPhoneDestination() const;
    // Because this also affects the shared-control mode, a caller that wants another mode must
    // call setSharedControlMode() after it, not before.
    void setLastOtherPhoneDestination(const QString& destination);

private:
    bool m_pauseITunesOnCall = false;
    bool m_muteSpeakerWhenJoiningMeeting = false;
    qint64 m_callPickupNotificationType = 0;
    QString m_callAsBLAExtension;
    bool m_autoRevertToDefaultLineAppearance = false;
    quint64 m_sharedControlMode = 0;
    bool m_sharedControlReminderNotificationEnabled = false;
    bool m_otherPhoneTCModeReminderNotificationEnabled = false;
    // The last other phone has no member beside this one, because it lives in the user defaults
    // and not in this group.
    QString m_lastCallForwardingDestination;
};

// The application's own behaviour: auto-away, start-up, the main window's close
// action, the messaging window and the engagement bar's edge, the tutorial and emojis.
class VQX3ConfigApplication {
public:
    qint64 autoAwayTime() const { return m_autoAwayTime; }
    // Zero and negative times are stored as given, so whoever starts a timer from this must check
    // the range.
    void setAutoAwayTime(qint64 v) { m_autoAwayTime = v; }
    bool tutorialDisabled() const { return m_tutorialDisabled; }
    void setTutorialDisabled(bool v) { m_tutorialDisabled = v; }
    bool emojisAnimation() const { return m_emojisAnimation; }
    void setEmojisAnimation(bool v) { m_emojisAnimation = v; }
    bool isDefaultApplicationForTelephoneServices() const { return m_defaultApplicationForTelephoneServices; }
    // Records the preference only; registering with the system is a separate step, and this flag
    // can differ from the system's actual setting.
    void setDefaultApplicationForTelephoneServices(bool v) { m_defaultApplicationForTelephoneServices = v; }
    bool applicationAutoStart() const { return m_applicationAutoStart; }
    // Likewise just a stored flag: setting it does not add or remove a start-up entry.
    void setApplicationAutoStart(bool v) { m_applicationAutoStart = v; }
    qint64 mainWindowCloseAction() const { return m_mainWindowCloseAction; }
    void setMainWindowCloseAction(qint64 v) { m_mainWindowCloseAction = v; }
    qint64 qibWindowAppearanceType() const { return m_qibWindowAppearanceType; }
    void setQibWindowAppearanceType(qint64 v) { m_qibWindowAppearanceType = v; }
    bool playQibNotificationSound() const { return m_playQibNotificationSound; }
    void setPlayQibNotificationSound(bool v) { m_playQibNotificationSound = v; }
    std::optional<qint64> engagementBarEdge() const { return m_engagementBarEdge; }
    // Passing nullopt clears the edge, which is not the same as edge 0, so readers must test for a
    // value before using it.
    void setEngagementBarEdge(std::optional<qint64> v) { m_engagementBarEdge = v; }
    bool firstLogIn() const { return m_firstLogIn; }
    void setFirstLogIn(bool v) { m_firstLogIn = v; }
    qint64 engagementBarVisibilityType() const { return m_engagementBarVisibilityType; }
    // Posts VQX3ConfigEngagementBarVisibilityTypeDidChangeNotification when the value changes.
    void setEngagementBarVisibilityType(qint64 v);
    // The value as read back from the file, without the notification.
    void restoreEngagementBarVisibilityType(qint64 v) { m_engagementBarVisibilityType = v; }
    // User name → the dictionary form of that user's dashboard layout.
    QVariantMap nexboardSettings() const { return m_nexboardSettings; }
    // Replaces the map for all users. The getter returns a copy, so to change one user's layout,
    // take the copy, change that entry and set the whole map back; passing a map with only that
    // user would drop the others.
    void setNexboardSettings(const QVariantMap& v) { m_nexboardSettings = v; }

private:
    qint64 m_autoAwayTime = 0;
    bool m_tutorialDisabled = false;
    // The one flag in these groups that starts as true, so animation is on unless something turns
    // it off.
    bool m_emojisAnimation = true;
    bool m_defaultApplicationForTelephoneServices = false;
    bool m_applicationAutoStart = false;
    qint64 m_mainWindowCloseAction = 0;
    qint64 m_qibWindowAppearanceType = 0;
    bool m_playQibNotificationSound = false;
    // Starts with a value, so a new group has edge 3 and becomes empty only through the setter.
    std::optional<qint64> m_engagementBarEdge = 3;
    bool m_firstLogIn = false;
    // Restoring also sets the value that later changes are compared with: after restoring 2,
    // setting 2 posts nothing, while setting 1 does.
    qint64 m_engagementBarVisibilityType = 0;
    QVariantMap m_nexboardSettings;
};
