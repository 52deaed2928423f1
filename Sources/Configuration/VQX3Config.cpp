#include "VQX3Config.h"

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
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3FileManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QHash>

#include <mutex>

namespace {

QString textOrEmpty(const QString& text) { return text.isNull() ? QString(QLatin1String("")) : text; }

QString textFrom(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    return value.canConvert<QString>() && value.isValid() ? value.toString() : QString();
}

// The preferences each Config.plist holds in memory only, because its last write failed.
struct UnsavedConfigurations {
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
        AtomicFile::saveLater(path, [path] {
            const auto waiting = VQX3Config::unsavedValues(path);
            return !waiting || writeUnsaved(path, *waiting);
        });
        return false;
    }
    std::lock_guard lock(unsavedConfigurations().mutex);
    if (unsavedConfigurations().values.value(path) == values) {
        unsavedConfigurations().values.remove(path);
    }
    return true;
}

} // namespace

VQX3Config::VQX3Config(std::shared_ptr<VQX3FileManager> fileManager)
    : m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<VQX3FileManager>()) {
    setupLocalVQXItems();
}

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

void VQX3Config::setLocalItemsSetup(LocalItemsSetup setup) { localItemsSetup() = std::move(setup); }

void VQX3Config::setupLocalVQXItems() {
    m_outlookAddon = std::make_shared<VQXLXSDConfigItemBool>();
    m_muteMicItem = std::make_shared<VQXLXSDConfigItemBool>();
    m_blockCameraItem = std::make_shared<VQXLXSDConfigItemBool>();
    if (const auto& setup = localItemsSetup()) {
        setup(*this);
    }
}

void VQX3Config::updatePropertiesFromDictionary(const QVariantMap& d) {
    auto flag = [&d](const QString& key) { return d.value(key).toBool(); };
    auto integer = [&d](const QString& key) { return d.value(key).toLongLong(); };

    m_application.m_autoAwayTime = integer(AutoAwayTimeKey);
    m_calls.m_pauseITunesOnCall = flag(PauseITunesOnCallKey);
    m_application.m_tutorialDisabled = flag(TutorialDisabledKey);
    m_application.m_emojisAnimation = d.contains(EmojisAnimationKey) ? flag(EmojisAnimationKey) : true;
    m_application.m_defaultApplicationForTelephoneServices = flag(DefaultApplicationForTelephoneServicesKey);
    m_contacts.m_contactDisplayOrder = d.value(ContactDisplayOrderKey).toULongLong();
    m_contacts.m_contactSortOrder = integer(ContactSortOrderKey);
    m_contacts.m_contactDefaultNumber = integer(ContactDefaultNumberKey);
    m_contacts.m_useLocalContacts = flag(UseLocalContactsKey);
    m_contacts.m_messagingAddressValidation = flag(MessagingAddressValidationKey);
    m_application.m_applicationAutoStart = flag(ApplicationAutoStartKey);
    m_application.m_mainWindowCloseAction = integer(MainWindowCloseActionKey);
    m_application.m_qibWindowAppearanceType = integer(QibWindowAppearanceTypeKey);
    m_application.m_engagementBarVisibilityType = integer(EngagementBarVisibilityTypeKey);
    m_devices.m_microphone = textFrom(d, MicrophoneKey);
    m_devices.m_speaker = textFrom(d, SpeakerKey);
    m_devices.m_camera = textFrom(d, CameraKey);
    m_devices.m_ringingDevice = textFrom(d, RingingDeviceKey);
    m_devices.m_notificationDevice = textFrom(d, NotificationDeviceKey);
    m_devices.m_nexboardVideoCalling = flag(NexboardVideoCallingKey);
    m_devices.m_maxVideoResolution = integer(MaxVideoResolutionKey);
    m_calls.m_muteSpeakerWhenJoiningMeeting = flag(MuteSpeakerWhenJoiningMeetingKey);
    m_application.m_playQibNotificationSound = flag(PlayQibNotificationSoundKey);
    m_calls.m_callPickupNotificationType = integer(CallPickupNotificationTypeKey);

    m_application.m_nexboardSettings.clear();
    const QVariant nexboard = d.value(NexboardSettingsKey);
    if (nexboard.typeId() == QMetaType::QVariantMap) {
        const QVariantMap users = nexboard.toMap();
        for (auto it = users.begin(); it != users.end(); ++it) {
            if (it.value().typeId() == QMetaType::QVariantMap) {
                m_application.m_nexboardSettings.insert(it.key(), it.value());
            }
        }
    }

    m_calls.m_callAsBLAExtension = textFrom(d, CallAsBLAExtensionsKey);
    m_calls.m_autoRevertToDefaultLineAppearance = flag(AutoRevertToDefaultLineAppearanceKey);
    m_application.m_engagementBarEdge = d.contains(EngagementBarEdgeKey)
                                            ? std::optional<qint64>(integer(EngagementBarEdgeKey))
                                            : std::optional<qint64>(3);
    m_calls.m_sharedControlMode = d.value(SharedControlModeKey).toULongLong();
    m_application.m_firstLogIn = flag(ApplicationFirstLogInKey);
    m_calls.m_sharedControlReminderNotificationEnabled = flag(SharedControlReminderNotificationEnabledKey);
    m_calls.m_otherPhoneTCModeReminderNotificationEnabled = flag(OtherPhoneTCModeReminderNotificationEnabledKey);
    m_calls.m_lastCallForwardingDestination = textFrom(d, LastCallForwardingDestinationKey);

    setMuteMicrophoneWhenJoiningMeeting(flag(MuteMicrophoneWhenJoiningMeetingKey));
    setBlockCameraWhenJoiningMeeting(flag(BlockCameraWhenJoiningMeetingKey));
    m_configurationsWithChanges = d.value(ConfigurationHasUIChangesKey).toMap();
}

QVariantMap VQX3Config::toDictionary() const {
    QVariantMap d;
    d.insert(MicrophoneKey, textOrEmpty(m_devices.m_microphone));
    d.insert(SpeakerKey, textOrEmpty(m_devices.m_speaker));
    d.insert(RingingDeviceKey, textOrEmpty(m_devices.m_ringingDevice));
    d.insert(CameraKey, textOrEmpty(m_devices.m_camera));
    d.insert(NotificationDeviceKey, textOrEmpty(m_devices.m_notificationDevice));
    d.insert(LastCallForwardingDestinationKey, textOrEmpty(m_calls.m_lastCallForwardingDestination));

    d.insert(UseLocalContactsKey, m_contacts.m_useLocalContacts);
    d.insert(MessagingAddressValidationKey, m_contacts.m_messagingAddressValidation);
    d.insert(ApplicationAutoStartKey, m_application.m_applicationAutoStart);
    d.insert(ApplicationFirstLogInKey, m_application.m_firstLogIn);
    d.insert(PlayQibNotificationSoundKey, m_application.m_playQibNotificationSound);
    d.insert(PauseITunesOnCallKey, m_calls.m_pauseITunesOnCall);
    d.insert(EmojisAnimationKey, m_application.m_emojisAnimation);
    d.insert(DefaultApplicationForTelephoneServicesKey, m_application.m_defaultApplicationForTelephoneServices);
    d.insert(SharedControlReminderNotificationEnabledKey, m_calls.m_sharedControlReminderNotificationEnabled);
    d.insert(OtherPhoneTCModeReminderNotificationEnabledKey, m_calls.m_otherPhoneTCModeReminderNotificationEnabled);
    d.insert(TutorialDisabledKey, m_application.m_tutorialDisabled);
    d.insert(NexboardVideoCallingKey, m_devices.m_nexboardVideoCalling);
    d.insert(MuteMicrophoneWhenJoiningMeetingKey, muteMicrophoneWhenJoiningMeeting());
    d.insert(MuteSpeakerWhenJoiningMeetingKey, m_calls.m_muteSpeakerWhenJoiningMeeting);
    d.insert(BlockCameraWhenJoiningMeetingKey, blockCameraWhenJoiningMeeting());
    d.insert(AutoRevertToDefaultLineAppearanceKey, m_calls.m_autoRevertToDefaultLineAppearance);

    d.insert(AutoAwayTimeKey, m_application.m_autoAwayTime);
    d.insert(MainWindowCloseActionKey, m_application.m_mainWindowCloseAction);
    d.insert(QibWindowAppearanceTypeKey, m_application.m_qibWindowAppearanceType);
    d.insert(ContactSortOrderKey, m_contacts.m_contactSortOrder);
    d.insert(ContactDefaultNumberKey, m_contacts.m_contactDefaultNumber);
    d.insert(CallPickupNotificationTypeKey, m_calls.m_callPickupNotificationType);
    d.insert(EngagementBarVisibilityTypeKey, m_application.m_engagementBarVisibilityType);
    d.insert(MaxVideoResolutionKey, m_devices.m_maxVideoResolution);
    d.insert(ContactDisplayOrderKey, qint64(m_contacts.m_contactDisplayOrder));
    d.insert(SharedControlModeKey, qint64(m_calls.m_sharedControlMode));

    if (m_application.m_engagementBarEdge) {
        d.insert(EngagementBarEdgeKey, *m_application.m_engagementBarEdge);
    }
    if (!m_calls.m_callAsBLAExtension.isNull()) {
        d.insert(CallAsBLAExtensionsKey, m_calls.m_callAsBLAExtension);
    }
    d.insert(NexboardSettingsKey, m_application.m_nexboardSettings);
    d.insert(ConfigurationHasUIChangesKey, m_configurationsWithChanges);
    return d;
}

bool VQX3Config::save() const {
    const QString path = m_fileManager->configurationFilePath();
    if (m_writesHeld) {
        VQX3Log::error("[%@] Not saving configuration over '%@', which could not be read", ClassName, path);
        return false;
    }
    // A file that already holds these preferences is left alone: no rewrite, no sync.
    const QByteArray xml = path.isEmpty() ? QByteArray() : PropertyList::toXml(toDictionary());
    if (!xml.isEmpty()) {
        QFile current(path);
        if (current.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && current.size() == xml.size() &&
            current.read(xml.size() + 1) == xml) {
            return true;
        }
    }
    const QVariantMap values = toDictionary();
    if (path.isEmpty() || !PropertyList::writeFile(path, values)) {
        VQX3Log::error("[%@] Failed to save configuration to '%@'", ClassName, path);
        if (path.isEmpty()) {
            return false;
        }
        // Kept in memory and saved once a write succeeds again (a full disk has room),
        // even once the object that was saved is gone: the newest save of the file
        // replaces an older one waiting. Until then a reload reads these, not the file.
        bool told = false;
        {
            std::lock_guard lock(unsavedConfigurations().mutex);
            told = unsavedConfigurations().values.contains(path);
            unsavedConfigurations().values.insert(path, values);
        }
        AtomicFile::saveLater(path, [path] {
            const auto waiting = unsavedValues(path);
            return !waiting || writeUnsaved(path, *waiting);
        });
        if (!told) {
            NotificationCenter::defaultCenter().post(DidFailToSaveNotification, QVariant(),
                                                     QVariantMap{{DiskFullKey, AtomicFile::diskFull()}});
        }
        return false;
    }
    {
        std::lock_guard lock(unsavedConfigurations().mutex);
        unsavedConfigurations().values.remove(path);
    }
    return true;
}

std::optional<QVariantMap> VQX3Config::unsavedValues(const QString& path) {
    std::lock_guard lock(unsavedConfigurations().mutex);
    const auto found = unsavedConfigurations().values.constFind(path);
    return found == unsavedConfigurations().values.cend() ? std::nullopt : std::optional<QVariantMap>(*found);
}

std::shared_ptr<VQXLClient> VQX3Config::client() const {
    return VQX3Container::defaultContainer()->component<VQXLClient>();
}

QList<VQX3Config::MirrorEntry>
VQX3Config::localAndVQXLItemsMapWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    if (!configuration) {
        if (auto c = client(); c && c->configurationManager()) {
            configuration = c->configurationManager()->configurationData();
        }
    }
    const auto preferences = configuration ? configuration->userPreferences() : nullptr;
    auto library = [&preferences](const QString& key) { return preferences ? preferences->item(key) : nullptr; };
    return {{library(QStringLiteral("blockCameraWhenJoiningMeeting")), m_blockCameraItem, false,
             BlockCameraWhenJoiningMeetingItemSelector, BlockCameraWhenJoiningMeetingKey},
            {library(QStringLiteral("muteMicWhenJoiningMeeting")), m_muteMicItem, true,
             MuteMicrophoneWhenJoiningMeetingItemSelector, MuteMicrophoneWhenJoiningMeetingKey}};
}

void VQX3Config::syncLocalAndVQXLMap(const MirrorEntry& entry) {
    if (entry.local && entry.vqxl) {
        entry.local->setObscured(entry.vqxl->obscured());
        entry.local->setLocked(entry.vqxl->locked());
    }
}

void VQX3Config::resetIfNeededLocalAndVQXLMap(const MirrorEntry& entry, bool fullReset) {
    const auto library = std::dynamic_pointer_cast<VQXLXSDConfigItemString>(entry.vqxl);
    if (entry.selector.isEmpty() || !entry.local || !library || library->value().typeId() != QMetaType::QString) {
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
    if (!entry.changed.isEmpty()) {
        m_configurationsWithChanges.insert(entry.changed, false);
    }
}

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
    save();
}

void VQX3Config::syncVQXItemsAndResetValuesWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    syncAndReset(std::move(configuration), true);
}

void VQX3Config::syncVQXItemsAndSoftResetValuesWithVQXLConfig(std::shared_ptr<VQXLXSDConfigurationData> configuration) {
    syncAndReset(std::move(configuration), false);
}

void VQX3Config::autoconfigDidUpdate() { syncVQXItemsAndSoftResetValuesWithVQXLConfig(); }

std::shared_ptr<VQXLXSDConfigItemBool> VQX3Config::itemForSelector(const QString& selector) const {
    if (selector == MuteMicrophoneWhenJoiningMeetingItemSelector) {
        return m_muteMicItem;
    }
    if (selector == BlockCameraWhenJoiningMeetingItemSelector) {
        return m_blockCameraItem;
    }
    return nullptr;
}

std::shared_ptr<VQXLXSDConfigItemBool>* VQX3Config::slotForSelector(const QString& selector) {
    if (selector == MuteMicrophoneWhenJoiningMeetingItemSelector) {
        return &m_muteMicItem;
    }
    if (selector == BlockCameraWhenJoiningMeetingItemSelector) {
        return &m_blockCameraItem;
    }
    return nullptr;
}

void VQX3Config::setItem(const std::shared_ptr<VQXLXSDConfigItemBool>& item, const QString& selector) {
    if (auto* slot = slotForSelector(selector)) {
        *slot = item;
    }
}

void VQX3Config::setValue(const QVariant& value, const QString& selector, const QString& changedKey) {
    auto* slot = slotForSelector(selector);
    if (!slot) {
        return;
    }
    if (!value.isValid() || value.isNull()) {
        slot->reset();
        return;
    }
    const int type = value.typeId();
    const bool isNumber = type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong ||
                          type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Double;
    if (isNumber && *slot) {
        (*slot)->setValue(QVariant(value.toBool()));
        if (!changedKey.isEmpty()) {
            m_configurationsWithChanges.insert(changedKey, true);
        }
    }
}

void VQX3Config::setMuteMicrophoneWhenJoiningMeetingItem(const QVariant& value) {
    setValue(value, MuteMicrophoneWhenJoiningMeetingItemSelector, MuteMicrophoneWhenJoiningMeetingKey);
}

void VQX3Config::setBlockCameraWhenJoiningMeetingItem(const QVariant& value) {
    setValue(value, BlockCameraWhenJoiningMeetingItemSelector, BlockCameraWhenJoiningMeetingKey);
}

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

void VQX3ConfigCalls::setLastOtherPhoneDestination(const QString& destination) {
    VQX3OtherPhoneDefaults::saveLastOtherPhone(destination);
    if (!destination.isEmpty()) {
        m_sharedControlMode = 2;
    }
}

void VQX3ConfigApplication::setEngagementBarVisibilityType(qint64 v) {
    if (v == m_engagementBarVisibilityType) {
        return;
    }
    m_engagementBarVisibilityType = v;
    NotificationCenter::defaultCenter().post(VQX3ConfigEngagementBarVisibilityTypeDidChangeNotification);
}

void VQX3Config::saveLocalVQXItems() {
    for (const auto& provider : subitemsProviders()) {
        provider->saveSubitems();
    }
}
