#include "VQX3ConfigKeyValueCoding.h"

#include "VQX3Config.h"

#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"

#include <QHash>

#include <functional>

namespace VQX3ConfigKeyValueCoding {

namespace {

enum class Kind { Bool, Integer, Text, Number };

struct Property {
    Kind kind;
    std::function<QVariant(const VQX3Config&)> get;
    std::function<void(VQX3Config&, const QVariant&)> set;
};

// The value in the property's kind, or an invalid one when it does not fit.
QVariant converted(Kind kind, const QVariant& value) {
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const int type = value.typeId();
    const bool isNumber = type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong ||
                          type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Double ||
                          type == QMetaType::Float;
    switch (kind) {
    case Kind::Bool:
        if (isNumber) {
            return value.toBool();
        }
        if (type == QMetaType::QString) {
            const QString text = VQX3Config::sanitizeBooleanString(value.toString());
            return text.isNull() ? QVariant() : QVariant(text == QLatin1String("1"));
        }
        return {};
    case Kind::Integer:
    case Kind::Number: {
        if (isNumber) {
            return kind == Kind::Integer ? QVariant(value.toLongLong()) : QVariant(value.toDouble());
        }
        if (type == QMetaType::QString) {
            bool ok = false;
            const qint64 number = value.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(number) : QVariant();
        }
        return {};
    }
    case Kind::Text:
        return type == QMetaType::QString ? value : QVariant();
    }
    return {};
}

#define LORIMEL_BOOL(name, getter, setter)                                                                             \
    {                                                                                                                  \
        QStringLiteral(name), {                                                                                        \
            Kind::Bool, [](const VQX3Config& c) { return QVariant(c.getter()); },                                      \
                [](VQX3Config& c, const QVariant& v) { c.setter(v.toBool()); }                                         \
        }                                                                                                              \
    }
#define LORIMEL_INT(name, getter, setter, type)                                                                        \
    {                                                                                                                  \
        QStringLiteral(name), {                                                                                        \
            Kind::Integer, [](const VQX3Config& c) { return QVariant(qint64(c.getter())); },                           \
                [](VQX3Config& c, const QVariant& v) { c.setter(type(v.toLongLong())); }                               \
        }                                                                                                              \
    }
#define LORIMEL_TEXT(name, getter, setter)                                                                             \
    {                                                                                                                  \
        QStringLiteral(name), {                                                                                        \
            Kind::Text, [](const VQX3Config& c) { return QVariant(c.getter()); },                                      \
                [](VQX3Config& c, const QVariant& v) { c.setter(v.toString()); }                                       \
        }                                                                                                              \
    }
#define LORIMEL_LEVEL(name, getter, setter)                                                                            \
    {                                                                                                                  \
        QStringLiteral(name), {                                                                                        \
            Kind::Number, [](const VQX3Config& c) { return c.getter(); },                                              \
                [](VQX3Config& c, const QVariant& v) { c.setter(v); }                                                  \
        }                                                                                                              \
    }

const QHash<QString, Property>& properties() {
    static const QHash<QString, Property> table{
        LORIMEL_INT("autoAwayTime", autoAwayTime, setAutoAwayTime, qint64),
        LORIMEL_BOOL("pauseITunesOnCall", pauseITunesOnCall, setPauseITunesOnCall),
        LORIMEL_BOOL("tutorialDisabled", tutorialDisabled, setTutorialDisabled),
        LORIMEL_BOOL("emojisAnimation", emojisAnimation, setEmojisAnimation),
        LORIMEL_BOOL("defaultApplicationForTelephoneServices", isDefaultApplicationForTelephoneServices,
                     setDefaultApplicationForTelephoneServices),
        LORIMEL_INT("contactDisplayOrder", contactDisplayOrder, setContactDisplayOrder, quint64),
        LORIMEL_INT("contactSortOrder", contactSortOrder, setContactSortOrder, qint64),
        LORIMEL_INT("contactDefaultNumber", contactDefaultNumber, setContactDefaultNumber, qint64),
        LORIMEL_BOOL("useLocalContacts", useLocalContacts, setUseLocalContacts),
        LORIMEL_BOOL("messagingAddressValidation", messagingAddressValidation, setMessagingAddressValidation),
        LORIMEL_BOOL("applicationAutoStart", applicationAutoStart, setApplicationAutoStart),
        LORIMEL_INT("mainWindowCloseAction", mainWindowCloseAction, setMainWindowCloseAction, qint64),
        LORIMEL_INT("qibWindowAppearanceType", qibWindowAppearanceType, setQibWindowAppearanceType, qint64),
        LORIMEL_INT("engagementBarVisibilityType", engagementBarVisibilityType, setEngagementBarVisibilityType, qint64),
        LORIMEL_TEXT("microphone", microphone, setMicrophone),
        LORIMEL_TEXT("speaker", speaker, setSpeaker),
        LORIMEL_TEXT("camera", camera, setCamera),
        LORIMEL_TEXT("ringingDevice", ringingDevice, setRingingDevice),
        LORIMEL_TEXT("notificationDevice", notificationDevice, setNotificationDevice),
        LORIMEL_BOOL("nexboardVideoCalling", nexboardVideoCalling, setNexboardVideoCalling),
        LORIMEL_INT("maxVideoResolution", maxVideoResolution, setMaxVideoResolution, qint64),
        LORIMEL_BOOL("muteSpeakerWhenJoiningMeeting", muteSpeakerWhenJoiningMeeting, setMuteSpeakerWhenJoiningMeeting),
        LORIMEL_BOOL("playQibNotificationSound", playQibNotificationSound, setPlayQibNotificationSound),
        LORIMEL_INT("callPickupNotificationType", callPickupNotificationType, setCallPickupNotificationType, qint64),
        LORIMEL_LEVEL("settingsScreenTemporaryMicrophoneSoundLevel", settingsScreenTemporaryMicrophoneSoundLevel,
                      setSettingsScreenTemporaryMicrophoneSoundLevel),
        LORIMEL_LEVEL("settingsScreenTemporarySpeakerSoundLevel", settingsScreenTemporarySpeakerSoundLevel,
                      setSettingsScreenTemporarySpeakerSoundLevel),
        LORIMEL_LEVEL("settingsScreenTemporaryRingingSoundLevel", settingsScreenTemporaryRingingSoundLevel,
                      setSettingsScreenTemporaryRingingSoundLevel),
        LORIMEL_LEVEL("settingsScreenTemporaryNotificationSoundLevel", settingsScreenTemporaryNotificationSoundLevel,
                      setSettingsScreenTemporaryNotificationSoundLevel),
        LORIMEL_TEXT("callAsBLAExtension", callAsBLAExtension, setCallAsBLAExtension),
        LORIMEL_BOOL("autoRevertToDefaultLineAppearance", autoRevertToDefaultLineAppearance,
                     setAutoRevertToDefaultLineAppearance),
        LORIMEL_INT("sharedControlMode", sharedControlMode, setSharedControlMode, quint64),
        LORIMEL_BOOL("sharedControlReminderNotificationEnabled", sharedControlReminderNotificationEnabled,
                     setSharedControlReminderNotificationEnabled),
        LORIMEL_BOOL("otherPhoneTCModeReminderNotificationEnabled", otherPhoneTCModeReminderNotificationEnabled,
                     setOtherPhoneTCModeReminderNotificationEnabled),
        LORIMEL_BOOL("muteMicrophoneWhenJoiningMeeting", muteMicrophoneWhenJoiningMeeting,
                     setMuteMicrophoneWhenJoiningMeeting),
        LORIMEL_BOOL("blockCameraWhenJoiningMeeting", blockCameraWhenJoiningMeeting, setBlockCameraWhenJoiningMeeting),
    };
    return table;
}

#undef LORIMEL_BOOL
#undef LORIMEL_INT
#undef LORIMEL_TEXT
#undef LORIMEL_LEVEL

const QString OutlookAddonKey = QStringLiteral("outlookAddon");

std::shared_ptr<VQXLXSDConfigItemBool> mirroredItem(const VQX3Config& config, const QString& key) {
    if (key == VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector ||
        key == VQX3Config::BlockCameraWhenJoiningMeetingItemSelector) {
        return config.itemForSelector(key);
    }
    if (key == OutlookAddonKey) {
        return config.outlookAddon();
    }
    return nullptr;
}

bool isMirroredKey(const QString& key) {
    return key == VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector ||
           key == VQX3Config::BlockCameraWhenJoiningMeetingItemSelector || key == OutlookAddonKey;
}

} // namespace

Value valueForKey(const VQX3Config& config, const QString& key) {
    Value result;
    if (isMirroredKey(key)) {
        result.item = mirroredItem(config, key);
        result.found = true;
        return result;
    }
    if (auto provider = config.subitemsProvider(key)) {
        result.provider = provider;
        result.found = true;
        return result;
    }
    const auto found = properties().constFind(key);
    if (found != properties().constEnd()) {
        result.value = found->get(config);
        result.found = true;
    }
    return result;
}

bool setValueForKey(VQX3Config& config, const QString& key, const QVariant& value) {
    if (isMirroredKey(key)) {
        const QVariant flag = converted(Kind::Bool, value);
        if (!flag.isValid()) {
            return false;
        }
        if (key == OutlookAddonKey) {
            auto item = config.outlookAddon();
            return item && item->setValue(flag);
        }
        const QString changedKey = key == VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector
                                       ? VQX3Config::MuteMicrophoneWhenJoiningMeetingKey
                                       : VQX3Config::BlockCameraWhenJoiningMeetingKey;
        config.setValue(flag, key, changedKey);
        return true;
    }
    const auto found = properties().constFind(key);
    if (found == properties().constEnd()) {
        return false;
    }
    if (found->kind == Kind::Number && (!value.isValid() || value.isNull())) {
        found->set(config, QVariant());
        return true;
    }
    const QVariant fitted = converted(found->kind, value);
    if (!fitted.isValid()) {
        return false;
    }
    found->set(config, fitted);
    return true;
}

QStringList keys() {
    QStringList names = properties().keys();
    names << VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector
          << VQX3Config::BlockCameraWhenJoiningMeetingItemSelector << OutlookAddonKey;
    names.sort();
    return names;
}

} // namespace VQX3ConfigKeyValueCoding
