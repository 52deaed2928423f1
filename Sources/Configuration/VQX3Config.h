#pragma once

#include <QString>
#include <QVariant>
#include <QList>
#include <QVariantMap>
#include <QHash>

#include "Sources/Configuration/VQX3ConfigGroups.h"

#include <functional>
#include <memory>
#include <optional>

class VQX3ConfigSubitemsProvider;
class VQX3FileManager;
class VQXLClient;
class VQXLXSDConfigItem;
class VQXLXSDConfigItemBool;
class VQXLXSDConfigurationData;

// Posted by the library's configuration update manager after a configuration update.
inline const QString VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWillReloginClientNotification =
    QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWillReloginClientNotification");
inline const QString VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification =
    QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification");

// The application's own preferences for this desktop and user, stored as Config.plist.
// Setters only change memory; every writer calls save(). Only the object that the
// configuration factory currently hands out follows library updates (the factory
// forwards them to autoconfigDidUpdate()).
// Posted when the engagement bar's visibility preference changed; no object.
inline const QString VQX3ConfigEngagementBarVisibilityTypeDidChangeNotification =
    QStringLiteral("VQX3ConfigEngagementBarVisibilityTypeDidChangeNotification");

class VQX3Config : public std::enable_shared_from_this<VQX3Config> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3Config");

    // File keys.
    inline static const QString AutoAwayTimeKey = QStringLiteral("autoAwayTime");
    inline static const QString PauseITunesOnCallKey = QStringLiteral("pauseITunesOnCall");
    inline static const QString TutorialDisabledKey = QStringLiteral("tutorialDisabled");
    inline static const QString EmojisAnimationKey = QStringLiteral("emojisAnimation");
    inline static const QString DefaultApplicationForTelephoneServicesKey =
        QStringLiteral("defaultApplicationForTelephoneServices");
    inline static const QString ContactDisplayOrderKey = QStringLiteral("contactDisplayOrder");
    inline static const QString ContactSortOrderKey = QStringLiteral("contactSortOrder");
    inline static const QString ContactDefaultNumberKey = QStringLiteral("contactDefaultNumber");
    inline static const QString UseLocalContactsKey = QStringLiteral("useLocalContacts");
    inline static const QString MessagingAddressValidationKey = QStringLiteral("messagingAddressValidation");
    inline static const QString ApplicationAutoStartKey = QStringLiteral("applicationAutoStart");
    inline static const QString MainWindowCloseActionKey = QStringLiteral("mainWindowCloseAction");
    inline static const QString QibWindowAppearanceTypeKey = QStringLiteral("qibWindowAppearanceType");
    inline static const QString EngagementBarVisibilityTypeKey = QStringLiteral("engagementBarVisibilityType");
    inline static const QString MicrophoneKey = QStringLiteral("microphone");
    inline static const QString SpeakerKey = QStringLiteral("speaker");
    inline static const QString CameraKey = QStringLiteral("camera");
    inline static const QString RingingDeviceKey = QStringLiteral("ringingDevice");
    inline static const QString NotificationDeviceKey = QStringLiteral("notificationDevice");
    inline static const QString NexboardVideoCallingKey = QStringLiteral("nexboardVideoCalling");
    inline static const QString MaxVideoResolutionKey = QStringLiteral("maxVideoResolution");
    inline static const QString MuteSpeakerWhenJoiningMeetingKey = QStringLiteral("muteSpeakerWhenJoiningMeeting");
    inline static const QString PlayQibNotificationSoundKey = QStringLiteral("playQibNotificationSound");
    inline static const QString CallPickupNotificationTypeKey = QStringLiteral("callPickupNotificationType");
    inline static const QString NexboardSettingsKey = QStringLiteral("nexboardSettings");
    inline static const QString CallAsBLAExtensionsKey = QStringLiteral("callAsBLAExtensions");
    inline static const QString AutoRevertToDefaultLineAppearanceKey =
        QStringLiteral("autoRevertToDefaultLineAppearance");
    inline static const QString EngagementBarEdgeKey = QStringLiteral("engagementBarEdge");
    inline static const QString SharedControlModeKey = QStringLiteral("sharedControlMode");
    inline static const QString ApplicationFirstLogInKey = QStringLiteral("applicationFirstLogIn");
    inline static const QString SharedControlReminderNotificationEnabledKey =
        QStringLiteral("sharedControlReminderNotificationEnabled");
    inline static const QString OtherPhoneTCModeReminderNotificationEnabledKey =
        QStringLiteral("otherPhoneTCModeReminderNotificationEnabled");
    inline static const QString LastCallForwardingDestinationKey = QStringLiteral("lastCallForwardingDestination");
    inline static const QString MuteMicrophoneWhenJoiningMeetingKey =
        QStringLiteral("muteMicrophoneWhenJoiningMeeting");
    inline static const QString BlockCameraWhenJoiningMeetingKey = QStringLiteral("blockCameraWhenJoiningMeeting");
    inline static const QString ConfigurationHasUIChangesKey = QStringLiteral("configurationHasUIChanges");

    // Property names of the two mirrored local items (their local key paths).
    inline static const QString MuteMicrophoneWhenJoiningMeetingItemSelector =
        QStringLiteral("muteMicrophoneWhenJoiningMeetingItem");
    inline static const QString BlockCameraWhenJoiningMeetingItemSelector =
        QStringLiteral("blockCameraWhenJoiningMeetingItem");

    // One mirrored setting: the library item (null when absent), the local item,
    // the local default, the local property name and the change key.
    struct MirrorEntry {
        std::shared_ptr<VQXLXSDConfigItem> vqxl;
        std::shared_ptr<VQXLXSDConfigItem> local;
        bool defaultValue = false;
        QString selector;
        QString changed;
    };

    explicit VQX3Config(std::shared_ptr<VQX3FileManager> fileManager = {});
    VQX3Config(const QVariantMap& dictionary, std::shared_ptr<VQX3FileManager> fileManager = {});
    ~VQX3Config();
    VQX3Config(const VQX3Config&) = delete;
    VQX3Config& operator=(const VQX3Config&) = delete;

    void updatePropertiesFromDictionary(const QVariantMap& dictionary);
    QVariantMap toDictionary() const;
    // Writes Config.plist atomically; false (logged) when the write failed or writes are held.
    // Preferences a failed write (a full disk) kept from the file stay what
    // unsavedValues() answers for it, and are written again as soon as a write
    // succeeds; the failure is posted (DidFailToSaveNotification).
    bool save() const;
    inline static const QString DidFailToSaveNotification = QStringLiteral("VQX3ConfigDidFailToSaveNotification");
    inline static const QString DiskFullKey = QStringLiteral("diskFull");
    static std::optional<QVariantMap> unsavedValues(const QString& path);
    // What stands at the file's path could not be read and was not kept aside: the
    // preferences stay in memory and save() writes nothing over it.
    void holdWrites() { m_writesHeld = true; }

    // Copy the locked and obscured flags of the mirrored items from the library, reset
    // their values, then save. A null configuration mirrors nothing (the flags and
    // values stay), and still saves.
    void syncVQXItemsAndResetValuesWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration = {});
    void syncVQXItemsAndSoftResetValuesWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration = {});
    // A library update: a soft reset with the client's current configuration.
    void autoconfigDidUpdate(std::shared_ptr<VQXLXSDConfigurationData> configuration);

    // The mirror table: one entry per mirrored setting.
    QList<MirrorEntry> localAndVQXLItemsMapWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration);
    void syncLocalAndVQXLMap(const MirrorEntry& entry);
    void resetIfNeededLocalAndVQXLMap(const MirrorEntry& entry, bool fullReset);
    // "0" for no/0/false, "1" for yes/1/true (any case), a null string otherwise.
    static QString sanitizeBooleanString(const QString& text);

    // The single writer of the mirrored item properties, by property name. A null
    // value removes the item, a number sets a boolean item's value (and records a user
    // change under changedKey when one is given); anything else is ignored.
    void setValue(const QVariant& value, const QString& selector, const QString& changedKey = QString());
    // A library settings item replaces the local item.
    std::shared_ptr<VQXLXSDConfigItem> itemForSelector(const QString& selector) const;

    std::shared_ptr<VQXLXSDConfigItem> muteMicrophoneWhenJoiningMeetingItem() const { return m_muteMicItem; }
    void setMuteMicrophoneWhenJoiningMeetingItem(const QVariant& value);
    std::shared_ptr<VQXLXSDConfigItem> blockCameraWhenJoiningMeetingItem() const { return m_blockCameraItem; }
    void setBlockCameraWhenJoiningMeetingItem(const QVariant& value);
    bool muteMicrophoneWhenJoiningMeeting() const;
    void setMuteMicrophoneWhenJoiningMeeting(bool value);
    bool blockCameraWhenJoiningMeeting() const;
    void setBlockCameraWhenJoiningMeeting(bool value);
    QVariantMap configurationsWithChanges() const { return m_configurationsWithChanges; }
    std::shared_ptr<VQXLXSDConfigItemBool> outlookAddon() const { return m_outlookAddon; }

    // The settings sub-item providers that other parts keep here by key (the follower
    // lists, the other phones); not saved.
    std::shared_ptr<VQX3ConfigSubitemsProvider> subitemsProvider(const QString& key) const {
        return m_subitemsProviders.value(key);
    }
    QList<std::shared_ptr<VQX3ConfigSubitemsProvider>> subitemsProviders() const {
        return m_subitemsProviders.values();
    }
    // Run whenever preferences set up their local items: the layers above hand in the
    // providers of run-time rows (other phones) here.
    using LocalItemsSetup = std::function<void(VQX3Config&)>;
    static void setLocalItemsSetup(LocalItemsSetup setup);
    void setSubitemsProvider(const QString& key, const std::shared_ptr<VQX3ConfigSubitemsProvider>& provider) {
        m_subitemsProviders.insert(key, provider);
    }

    // Saves what the local items keep elsewhere (the other phones in user defaults).
    void saveLocalVQXItems();

    std::shared_ptr<VQX3FileManager> fileManager() const { return m_fileManager; }

    // The groups of the preferences.
    VQX3ConfigDevices& devices() { return m_devices; }
    const VQX3ConfigDevices& devices() const { return m_devices; }
    VQX3ConfigContacts& contacts() { return m_contacts; }
    const VQX3ConfigContacts& contacts() const { return m_contacts; }
    VQX3ConfigCalls& calls() { return m_calls; }
    const VQX3ConfigCalls& calls() const { return m_calls; }
    VQX3ConfigApplication& application() { return m_application; }
    const VQX3ConfigApplication& application() const { return m_application; }

private:
    void setupLocalVQXItems();
    std::shared_ptr<VQXLXSDConfigItem>* slotForSelector(const QString& selector);
    void syncAndReset(std::shared_ptr<VQXLXSDConfigurationData> configuration, bool fullReset);

    std::shared_ptr<VQX3FileManager> m_fileManager;
    bool m_writesHeld = false;
    VQX3ConfigDevices m_devices;
    VQX3ConfigContacts m_contacts;
    VQX3ConfigCalls m_calls;
    VQX3ConfigApplication m_application;
    std::shared_ptr<VQXLXSDConfigItemBool> m_outlookAddon;
    std::shared_ptr<VQXLXSDConfigItem> m_muteMicItem;
    std::shared_ptr<VQXLXSDConfigItem> m_blockCameraItem;
    QVariantMap m_configurationsWithChanges;
    QHash<QString, std::shared_ptr<VQX3ConfigSubitemsProvider>> m_subitemsProviders;
};
