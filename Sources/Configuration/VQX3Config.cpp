/*
 * Converts the user's preferences between the calls, devices, contacts and application groups and
 * one property list dictionary, and saves that dictionary to disk. A failed save is kept in a
 * process-wide table by path and tried again later, independent of the config object. Two
 * settings, muting the microphone and blocking the camera on joining, live in config items that
 * mirror the library's configuration. For these, m_configurationsWithChanges remembers whether the
 * user chose the value, which decides if a soft reset may replace it.
 */
#include "VQX3Config.h"
#include "VQX3NexboardSettingsModel.h"

#include <QFile>

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "VQX3ConfigSubitemsProvider.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QHash>

#include <mutex>

namespace {

QString textOrEmpty(const QString& text) { return text.isNull() ? QString(QLatin1String("")) : text; }

// A missing key gives a null string. Values that convert to text are accepted too, so a stored
// number 5 reads as "5".
QString textFrom(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    return value.canConvert<QString>() && value.isValid() ? value.toString() : QString();
}

// The preferences each Config.plist holds in memory only, because its last write failed.
struct UnsavedConfigurations {
    // Guards values. It is not recursive, so it must be free before calling unsavedValues, which
    // locks it again.
    std::mutex mutex;
    QHash<QString, QVariantMap> values;
};
UnsavedConfigurations& unsavedConfigurations() {
    static UnsavedConfigurations unsaved;
    return unsaved;
}

// A later try of a failed save: the newest unsaved preferences of the file.
bool writeUnsaved(const QString& path, const QVariantMap& values) {
    if (!PropertyList::writeFile(path, values)) {
        // The retry looks up the waiting values when it runs instead of capturing them, so a save
        // made in the meantime supplies the newer map. If nothing waits any more, it reports
        // success without writing.
        AtomicFile::saveLater(path, [path] {
            const auto waiting = VQX3Config::unsavedValues(path);
            return !waiting || writeUnsaved(path, *waiting);
        });
        return false;
    }
    std::lock_guard lock(unsavedConfigurations().mutex);
    // The file was written without holding the lock, so a newer failed save may have replaced the
    // entry meanwhile. Only the map that was actually written is removed; a newer one keeps
    // waiting.
    if (unsavedConfigurations().values.value(path) == values) {
        unsavedConfigurations().values.remove(path);
    }
    return true;
}

} // namespace

// A null file manager is replaced by a new one, so save() can use m_fileManager without a check.
// The local items are created here, before any value is set.
VQX3Config::VQX3Config(std::shared_ptr<VQX3FileManager> fileManager)
    : m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<VQX3FileManager>()) {
    setupLocalVQXItems();
}

// Delegating first matters: the mute and camera values in the dictionary are stored inside the
// local items and would be dropped if those did not exist yet.
VQX3Config::VQX3Config(const QVariantMap& dictionary, std::shared_ptr<VQX3FileManager> fileManager)
    : VQX3Config(std::move(fileManager)) {
    updatePropertiesFromDictionary(dictionary);
}

VQX3Config::~VQX3Config() = default;

namespace {
VQX3Config::LocalItemsSetup& localItemsSetup() {
    static SharedSlot<VQX3Config::LocalItemsSetup> setup;
    return *setup;
}
} // namespace

// The function is read while a config is being constructed, so it has to be set before that.
// Configs that already exist are not touched.
void VQX3Config::setLocalItemsSetup(LocalItemsSetup setup) { localItemsSetup() = std::move(setup); }

void VQX3Config::setupLocalVQXItems() {
    m_outlookAddon = std::make_shared<VQXLXSDConfigItemBool>();
    m_muteMicItem = std::make_shared<VQXLXSDConfigItemBool>();
    m_blockCameraItem = std::make_shared<VQXLXSDConfigItemBool>();
    // Runs after the default items are in place, so the setup function can adjust or replace them.
    // An empty function leaves the defaults.
    if (const auto& setup = localItemsSetup()) {
        setup(*this);
    }
}

// Loads every preference, not just those present: a missing key resets its value to false, 0 or a
// null string, except where a default is given below. A partial dictionary therefore does not
// merge with the current values.
void VQX3Config::updatePropertiesFromDictionary(const QVariantMap& d) {
    auto flag = [&d](const QString& key) { return d.value(key).toBool(); };
    auto integer = [&d](const QString& key) { return d.value(key).toLongLong(); };

    m_application.setAutoAwayTime(integer(AutoAwayTimeKey));
    m_calls.setPauseITunesOnCall(flag(PauseITunesOnCallKey));
    m_application.setTutorialDisabled(flag(TutorialDisabledKey));
    // Animation is on unless the dictionary says otherwise, unlike the other flags, which are off
    // when their key is missing.
    m_application.setEmojisAnimation(d.contains(EmojisAnimationKey) ? flag(EmojisAnimationKey) : true);
    m_application.setDefaultApplicationForTelephoneServices(flag(DefaultApplicationForTelephoneServicesKey));
    m_contacts.setContactDisplayOrder(d.value(ContactDisplayOrderKey).toULongLong());
    m_contacts.setContactSortOrder(integer(ContactSortOrderKey));
    m_contacts.setContactDefaultNumber(integer(ContactDefaultNumberKey));
    m_contacts.setUseLocalContacts(flag(UseLocalContactsKey));
    m_contacts.setMessagingAddressValidation(flag(MessagingAddressValidationKey));
    m_application.setApplicationAutoStart(flag(ApplicationAutoStartKey));
    m_application.setMainWindowCloseAction(integer(MainWindowCloseActionKey));
    m_application.setQibWindowAppearanceType(integer(QibWindowAppearanceTypeKey));
    // The restoring call is used here, because setEngagementBarVisibilityType posts a notification
    // whenever the value differs.
    m_application.restoreEngagementBarVisibilityType(integer(EngagementBarVisibilityTypeKey));
    m_devices.setMicrophone(textFrom(d, MicrophoneKey));
    m_devices.setSpeaker(textFrom(d, SpeakerKey));
    m_devices.setCamera(textFrom(d, CameraKey));
    m_devices.setRingingDevice(textFrom(d, RingingDeviceKey));
    m_devices.setNotificationDevice(textFrom(d, NotificationDeviceKey));
    m_devices.setNexboardVideoCalling(flag(NexboardVideoCallingKey));
    m_devices.setMaxVideoResolution(integer(MaxVideoResolutionKey));
    m_calls.setMuteSpeakerWhenJoiningMeeting(flag(MuteSpeakerWhenJoiningMeetingKey));
    m_application.setPlayQibNotificationSound(flag(PlayQibNotificationSoundKey));
    m_calls.setCallPickupNotificationType(integer(CallPickupNotificationTypeKey));

    // Entries that are not maps are skipped, and a setting that is no map at all leaves the result
    // empty. The previous settings of all users are replaced.
    QVariantMap nexboardSettings;
    const QVariant nexboard = d.value(NexboardSettingsKey);
    if (nexboard.typeId() == QMetaType::QVariantMap) {
        const QVariantMap users = nexboard.toMap();
        for (auto it = users.begin(); it != users.end(); ++it) {
            if (it.value().typeId() == QMetaType::QVariantMap) {
                // Each user's settings as the model reads and writes them.
                nexboardSettings.insert(it.key(), VQX3NexboardSettingsModel(it.value().toMap()).dictionary());
            }
        }
    }
    m_application.setNexboardSettings(nexboardSettings);

    m_calls.setCallAsBLAExtension(textFrom(d, CallAsBLAExtensionsKey));
    m_calls.setAutoRevertToDefaultLineAppearance(flag(AutoRevertToDefaultLineAppearanceKey));
    // A missing key gives edge 3, where a plain integer would fall to 0.
    m_application.setEngagementBarEdge(d.contains(EngagementBarEdgeKey)
                                           ? std::optional<qint64>(integer(EngagementBarEdgeKey))
                                           : std::optional<qint64>(3));
    m_calls.setSharedControlMode(d.value(SharedControlModeKey).toULongLong());
    m_application.setFirstLogIn(flag(ApplicationFirstLogInKey));
    m_calls.setSharedControlReminderNotificationEnabled(flag(SharedControlReminderNotificationEnabledKey));
    m_calls.setOtherPhoneTCModeReminderNotificationEnabled(flag(OtherPhoneTCModeReminderNotificationEnabledKey));
    m_calls.setLastCallForwardingDestination(textFrom(d, LastCallForwardingDestinationKey));

    // These setters pass no changed key, so loading a value does not mark it as the user's choice.
    // The marks themselves come from the dictionary just below; without them both settings count
    // as not chosen.
    setMuteMicrophoneWhenJoiningMeeting(flag(MuteMicrophoneWhenJoiningMeetingKey));
    setBlockCameraWhenJoiningMeeting(flag(BlockCameraWhenJoiningMeetingKey));
    m_configurationsWithChanges = d.value(ConfigurationHasUIChangesKey).toMap();
}

// The counterpart of updatePropertiesFromDictionary, so a new preference has to be added to both.
// The result also serves save() as the text to compare with the file, so every preference put in
// here can cause a rewrite.
QVariantMap VQX3Config::toDictionary() const {
    QVariantMap d;
    d.insert(MicrophoneKey, textOrEmpty(m_devices.microphone()));
    d.insert(SpeakerKey, textOrEmpty(m_devices.speaker()));
    d.insert(RingingDeviceKey, textOrEmpty(m_devices.ringingDevice()));
    d.insert(CameraKey, textOrEmpty(m_devices.camera()));
    d.insert(NotificationDeviceKey, textOrEmpty(m_devices.notificationDevice()));
    d.insert(LastCallForwardingDestinationKey, textOrEmpty(m_calls.lastCallForwardingDestination()));

    d.insert(UseLocalContactsKey, m_contacts.useLocalContacts());
    d.insert(MessagingAddressValidationKey, m_contacts.messagingAddressValidation());
    d.insert(ApplicationAutoStartKey, m_application.applicationAutoStart());
    d.insert(ApplicationFirstLogInKey, m_application.firstLogIn());
    d.insert(PlayQibNotificationSoundKey, m_application.playQibNotificationSound());
    d.insert(PauseITunesOnCallKey, m_calls.pauseITunesOnCall());
    d.insert(EmojisAnimationKey, m_application.emojisAnimation());
    d.insert(DefaultApplicationForTelephoneServicesKey, m_application.isDefaultApplicationForTelephoneServices());
    d.insert(SharedControlReminderNotificationEnabledKey, m_calls.sharedControlReminderNotificationEnabled());
    d.insert(OtherPhoneTCModeReminderNotificationEnabledKey, m_calls.otherPhoneTCModeReminderNotificationEnabled());
    d.insert(TutorialDisabledKey, m_application.tutorialDisabled());
    d.insert(NexboardVideoCallingKey, m_devices.nexboardVideoCalling());
    d.insert(MuteMicrophoneWhenJoiningMeetingKey, muteMicrophoneWhenJoiningMeeting());
    d.insert(MuteSpeakerWhenJoiningMeetingKey, m_calls.muteSpeakerWhenJoiningMeeting());
    d.insert(BlockCameraWhenJoiningMeetingKey, blockCameraWhenJoiningMeeting());
    d.insert(AutoRevertToDefaultLineAppearanceKey, m_calls.autoRevertToDefaultLineAppearance());

    d.insert(AutoAwayTimeKey, m_application.autoAwayTime());
    d.insert(MainWindowCloseActionKey, m_application.mainWindowCloseAction());
    d.insert(QibWindowAppearanceTypeKey, m_application.qibWindowAppearanceType());
    d.insert(ContactSortOrderKey, m_contacts.contactSortOrder());
    d.insert(ContactDefaultNumberKey, m_contacts.contactDefaultNumber());
    d.insert(CallPickupNotificationTypeKey, m_calls.callPickupNotificationType());
    d.insert(EngagementBarVisibilityTypeKey, m_application.engagementBarVisibilityType());
    d.insert(MaxVideoResolutionKey, m_devices.maxVideoResolution());
    // The two unsigned values are stored as signed 64-bit integers like the other numbers, and
    // read back with toULongLong.
    d.insert(ContactDisplayOrderKey, qint64(m_contacts.contactDisplayOrder()));
    d.insert(SharedControlModeKey, qint64(m_calls.sharedControlMode()));

    // An edge or extension that is not set leaves its key out, so loading falls back to what a
    // missing key means there: edge 3 and a null extension.
    if (m_application.engagementBarEdge()) {
        d.insert(EngagementBarEdgeKey, *m_application.engagementBarEdge());
    }
    if (!m_calls.callAsBLAExtension().isNull()) {
        d.insert(CallAsBLAExtensionsKey, m_calls.callAsBLAExtension());
    }
    d.insert(NexboardSettingsKey, m_application.nexboardSettings());
    d.insert(ConfigurationHasUIChangesKey, m_configurationsWithChanges);
    return d;
}

bool VQX3Config::save() const {
    const QString path = m_fileManager->configurationFilePath();
    // Held writes return before the table of unsaved values is touched, so this save is not tried
    // again later either.
    if (m_writesHeld) {
        VQX3Log::error("[%@] Not saving configuration over '%@', which could not be read", ClassName, path);
        return false;
    }
    // A file that already holds these preferences is left alone: no rewrite, no sync.
    const QByteArray xml = path.isEmpty() ? QByteArray() : PropertyList::toXml(toDictionary());
    if (!xml.isEmpty()) {
        QFile current(path);
        // The size is compared first, so a file of another length is rejected without reading it.
        // Asking for one byte more than expected makes a file that grew in between compare as
        // different.
        if (current.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && current.size() == xml.size() &&
            current.read(xml.size() + 1) == xml) {
            return true;
        }
    }
    const QVariantMap values = toDictionary();
    if (path.isEmpty() || !PropertyList::writeFile(path, values)) {
        VQX3Log::error("[%@] Failed to save configuration to '%@'", ClassName, path);
        // Without a path there is no file to try again for, so nothing is kept and no notification
        // is posted.
        if (path.isEmpty()) {
            return false;
        }
        // Kept in memory and saved once a write succeeds again (a full disk has room),
        // even once the object that was saved is gone: the newest save of the file
        // replaces an older one waiting. Until then a reload reads these, not the file.
        bool told = false;
        {
            // The lock ends with this block, before saveLater is called, because the retry takes
            // the same mutex. Whether an entry was already there is read before inserting, since
            // afterwards there always is one.
            std::lock_guard lock(unsavedConfigurations().mutex);
            told = unsavedConfigurations().values.contains(path);
            unsavedConfigurations().values.insert(path, values);
        }
        AtomicFile::saveLater(path, [path] {
            const auto waiting = unsavedValues(path);
            return !waiting || writeUnsaved(path, *waiting);
        });
        // Only the first failure for a path is announced. Further failures stay quiet until a
        // successful write has removed the entry, after which a new failure is announced again.
        if (!told) {
            NotificationCenter::defaultCenter().post(DidFailToSaveNotification, QVariant(),
                                                     QVariantMap{{DiskFullKey, AtomicFile::diskFull()}});
        }
        return false;
    }
    {
        // The file now holds newer values than any waiting map. With the entry gone, a retry still
        // scheduled finds nothing and does not write old preferences over these.
        std::lock_guard lock(unsavedConfigurations().mutex);
        unsavedConfigurations().values.remove(path);
    }
    return true;
}

// Returns a copy, so the caller can use it after the lock is released. No value means that no
// failed save is waiting for this path.
std::optional<QVariantMap> VQX3Config::unsavedValues(const QString& path) {
    std::lock_guard lock(unsavedConfigurations().mutex);
    const auto found = unsavedConfigurations().values.constFind(path);
    return found == unsavedConfigurations().values.cend() ? std::nullopt : std::optional<QVariantMap>(*found);
}

QList<VQX3Config::MirrorEntry>
VQX3Config::localAndVQXLItemsMapWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    const auto preferences = configuration ? configuration->userPreferences() : nullptr;
    auto library = [&preferences](const QString& key) { return preferences ? preferences->item(key) : nullptr; };
    // Pairs each library item with its local item, the value used when the library's text is
    // empty, the selector and the key of the user's mark. An empty library text thus means camera
    // not blocked but microphone muted. Without a configuration the library side is null, and the
    // entry changes nothing later on.
    return {{library(QStringLiteral("blockCameraWhenJoiningMeeting")), m_blockCameraItem, false,
             BlockCameraWhenJoiningMeetingItemSelector, BlockCameraWhenJoiningMeetingKey},
            {library(QStringLiteral("muteMicWhenJoiningMeeting")), m_muteMicItem, true,
             MuteMicrophoneWhenJoiningMeetingItemSelector, MuteMicrophoneWhenJoiningMeetingKey}};
}

// Copies only whether the item is hidden or locked; the value is left to
// resetIfNeededLocalAndVQXLMap.
void VQX3Config::syncLocalAndVQXLMap(const MirrorEntry& entry) {
    if (entry.local && entry.vqxl) {
        entry.local->setObscured(entry.vqxl->obscured());
        entry.local->setLocked(entry.vqxl->locked());
    }
}

// Takes over the library's value if it is text and the local item is boolean. "Yes" becomes "1"
// and sets true, empty text sets the entry's default, and an unknown word such as "maybe" changes
// neither the value nor the user's mark.
void VQX3Config::resetIfNeededLocalAndVQXLMap(const MirrorEntry& entry, bool fullReset) {
    const auto library = std::dynamic_pointer_cast<VQXLXSDConfigItemString>(entry.vqxl);
    if (entry.selector.isEmpty() || !std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(entry.local) || !library ||
        library->value().typeId() != QMetaType::QString) {
        return;
    }
    const bool userChanged = !entry.changed.isEmpty() && m_configurationsWithChanges.value(entry.changed).toBool();
    // A soft reset keeps what the user chose, whatever the library says.
    if (!fullReset && userChanged) {
        return;
    }
    const QString text = library->value().toString();
    bool newValue = entry.defaultValue;
    if (!text.isEmpty()) {
        const QString sanitized = sanitizeBooleanString(text);
        if (sanitized.isNull()) {
            return;
        }
        newValue = sanitized == QLatin1String("1");
    }
    setValue(QVariant(newValue), entry.selector);
    // The value now comes from the library, so the mark is cleared and a later soft reset may
    // replace it again.
    if (!entry.changed.isEmpty()) {
        m_configurationsWithChanges.insert(entry.changed, false);
    }
}

// Ignores case and returns "0", "1" or a null string. Null stands for text that is not understood,
// which the caller must tell apart from "0".
QString VQX3Config::sanitizeBooleanString(const QString& text) {
    const QString lower = text.toLower();
    if (lower == QLatin1String("no") || lower == QLatin1String("0") || lower == QLatin1String("false")) {
        return QStringLiteral("0");
    }
    if (lower == QLatin1String("yes") || lower == QLatin1String("1") || lower == QLatin1String("true")) {
        return QStringLiteral("1");
    }
    return QString();
}

void VQX3Config::syncAndReset(std::shared_ptr<VQXLXSDConfigurationData> configuration, bool fullReset) {
    const QList<MirrorEntry> map = localAndVQXLItemsMapWithVQXLConfig(std::move(configuration));
    for (const MirrorEntry& entry : map) {
        syncLocalAndVQXLMap(entry);
    }
    for (const MirrorEntry& entry : map) {
        resetIfNeededLocalAndVQXLMap(entry, fullReset);
    }
    // One save after both passes covers all entries. It is called even if nothing changed, and
    // then a file with the same content is not rewritten.
    save();
}

void VQX3Config::syncVQXItemsAndResetValuesWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    syncAndReset(std::move(configuration), true);
}

void VQX3Config::syncVQXItemsAndSoftResetValuesWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    syncAndReset(std::move(configuration), false);
}

// An updated configuration resets softly, so settings the user has changed survive it.
void VQX3Config::autoconfigDidUpdate(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    syncVQXItemsAndSoftResetValuesWithVQXLConfig(std::move(configuration));
}

std::shared_ptr<VQXLXSDConfigItem> VQX3Config::itemForSelector(const QString& selector) const {
    if (selector == MuteMicrophoneWhenJoiningMeetingItemSelector) {
        return m_muteMicItem;
    }
    if (selector == BlockCameraWhenJoiningMeetingItemSelector) {
        return m_blockCameraItem;
    }
    return nullptr;
}

// Returns the address of the member, not the item, so that setValue can empty the slot or put
// another item in it. An unknown selector gives null.
std::shared_ptr<VQXLXSDConfigItem>* VQX3Config::slotForSelector(const QString& selector) {
    if (selector == MuteMicrophoneWhenJoiningMeetingItemSelector) {
        return &m_muteMicItem;
    }
    if (selector == BlockCameraWhenJoiningMeetingItemSelector) {
        return &m_blockCameraItem;
    }
    return nullptr;
}

// What happens depends on the variant: an invalid or null one empties the slot, an item replaces
// the one there, and a number or bool is stored as a bool in the existing item, so 3 becomes true.
// Other types, text included, are ignored.
void VQX3Config::setValue(const QVariant& value, const QString& selector, const QString& changedKey) {
    auto* slot = slotForSelector(selector);
    if (!slot) {
        return;
    }
    if (!value.isValid() || value.isNull()) {
        slot->reset();
        return;
    }
    if (value.metaType() == QMetaType::fromType<std::shared_ptr<VQXLXSDConfigItem>>()) {
        *slot = value.value<std::shared_ptr<VQXLXSDConfigItem>>();
        return;
    }
    const int type = value.typeId();
    const bool isNumber = type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong ||
                          type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Double;
    if (isNumber && std::dynamic_pointer_cast<VQXLXSDConfigItemBool>(*slot)) {
        (*slot)->setValue(QVariant(value.toBool()));
        // Only this branch marks a user's choice, and only if the caller names a key. Replacing or
        // removing the item leaves the mark as it was.
        if (!changedKey.isEmpty()) {
            m_configurationsWithChanges.insert(changedKey, true);
        }
    }
}

// The item setters pass the changed key, so a number or bool given here counts as the user's
// choice and withstands a soft reset. setMuteMicrophoneWhenJoiningMeeting stores the value without
// that mark.
void VQX3Config::setMuteMicrophoneWhenJoiningMeetingItem(const QVariant& value) {
    setValue(value, MuteMicrophoneWhenJoiningMeetingItemSelector, MuteMicrophoneWhenJoiningMeetingKey);
}

void VQX3Config::setBlockCameraWhenJoiningMeetingItem(const QVariant& value) {
    setValue(value, BlockCameraWhenJoiningMeetingItemSelector, BlockCameraWhenJoiningMeetingKey);
}

// An emptied slot reads as false.
bool VQX3Config::muteMicrophoneWhenJoiningMeeting() const { return m_muteMicItem && m_muteMicItem->value().toBool(); }

void VQX3Config::setMuteMicrophoneWhenJoiningMeeting(bool value) {
    setValue(QVariant(value), MuteMicrophoneWhenJoiningMeetingItemSelector);
}

bool VQX3Config::blockCameraWhenJoiningMeeting() const {
    return m_blockCameraItem && m_blockCameraItem->value().toBool();
}

void VQX3Config::setBlockCameraWhenJoiningMeeting(bool value) {
    setValue(QVariant(value), BlockCameraWhenJoiningMeetingItemSelector);
}

QString VQX3ConfigCalls::lastOtherPhoneDestination() const { return VQX3OtherPhoneDefaults::lastOtherPhone(); }

// The destination is stored through VQX3OtherPhoneDefaults and not in this object. A non-empty one
// also switches the shared control mode to 2, while clearing it leaves the mode alone.
void VQX3ConfigCalls::setLastOtherPhoneDestination(const QString& destination) {
    VQX3OtherPhoneDefaults::saveLastOtherPhone(destination);
    if (!destination.isEmpty()) {
        m_sharedControlMode = 2;
    }
}

void VQX3ConfigApplication::setEngagementBarVisibilityType(qint64 v) {
    // Setting the same value again posts nothing, so observers hear only of real changes.
    if (v == m_engagementBarVisibilityType) {
        return;
    }
    m_engagementBarVisibilityType = v;
    NotificationCenter::defaultCenter().post(VQX3ConfigEngagementBarVisibilityTypeDidChangeNotification);
}

// Leaves saving to each provider in turn; the preferences file itself is written by save(), which
// is not called here.
void VQX3Config::saveLocalVQXItems() {
    for (const auto& provider : subitemsProviders()) {
        provider->saveSubitems();
    }
}
