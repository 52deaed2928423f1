/*
 * Reads and writes the properties of a VQX3Config by string key, so callers need not know which
 * getter or setter a name belongs to. A read tries three sources in order: library items held
 * under the mirrored keys, sub-item providers, then a static table that pairs a name with a kind,
 * a getter and a setter. A write skips the providers: it handles mirrored keys first, then fits
 * the incoming value to the kind of the table entry before the setter runs. A value that doesn't
 * fit is refused before a setter is reached, so a failed conversion leaves the configuration as it
 * was.
 */
#include "VQX3ConfigKeyValueCoding.h"

#include "VQX3Config.h"

#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"

#include <QHash>

#include <functional>

namespace VQX3ConfigKeyValueCoding {

namespace {

// Selects how an incoming value is fitted to a property. Integer and Number accept the same input,
// but a numeric value becomes a qint64 for Integer and a double for Number, and Number alone may
// also be written as null.
enum class Kind { Bool, Integer, Text, Number };

// One table entry. The configuration is passed in on each call instead of being captured, so a
// single table serves every VQX3Config. The setter relies on its value having gone through
// converted() for the same kind, except for the null that a Number accepts.
struct Property {
    Kind kind;
    std::function<QVariant(const VQX3Config&)> get;
    std::function<void(VQX3Config&, const QVariant&)> set;
};

// The value in the property's kind, or an invalid one when it does not fit.
QVariant converted(Kind kind, const QVariant& value) {
    // Null is turned away for every kind here; setValueForKey handles the one case where null is a
    // legal value before it calls this.
    if (!value.isValid() || value.isNull()) {
        return {};
    }
    const int type = value.typeId();
    // Bool counts as a number, so true written to an Integer property becomes 1. The test is on
    // the exact type: a variant holding a type outside this list, such as a short, is not taken as
    // a number.
    const bool isNumber = type == QMetaType::Bool || type == QMetaType::Int || type == QMetaType::LongLong ||
                          type == QMetaType::UInt || type == QMetaType::ULongLong || type == QMetaType::Double ||
                          type == QMetaType::Float;
    switch (kind) {
    case Kind::Bool:
        // Zero gives false and other numbers give true, so 2 is accepted as true.
        if (isNumber) {
            return value.toBool();
        }
        if (type == QMetaType::QString) {
            // A null result from the sanitizer means the text is no boolean and the value is
            // refused. Otherwise "1" is the one text that reads as true.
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
            // Text is read as a whole decimal number with blanks around it ignored: " 42 " gives
            // 42, while "4.5", "abc" and an empty text fail. The result is a qint64 for both
            // kinds.
            const qint64 number = value.toString().trimmed().toLongLong(&ok);
            return ok ? QVariant(number) : QVariant();
        }
        return {};
    }
    case Kind::Text:
        // A string passes unchanged, the empty one included; a number is not turned into text
        // here.
        return type == QMetaType::QString ? value : QVariant();
    }
    return {};
}

// The getter and setter arguments are pasted after "c." and get their own parentheses, so
// application().tutorialDisabled becomes c.application().tutorialDisabled(). Pass them without the
// final parentheses, and pass the name as a literal, which QStringLiteral requires.
#define LORIMEL_BOOL(name, getter, setter)                                                                             \
    {                                                                                                                  \
        QStringLiteral(name), {                                                                                        \
            Kind::Bool, [](const VQX3Config& c) { return QVariant(c.getter()); },                                      \
                [](VQX3Config& c, const QVariant& v) { c.setter(v.toBool()); }                                         \
        }                                                                                                              \
    }
// Reads widen to qint64 whatever the getter returns, so callers see one integer type. The last
// argument is the type the qint64 is cast to before the setter gets it; the cast makes no range
// check.
#define LORIMEL_INT(name, getter, setter, type)                                                                        \
    {                                                                                                                  \
        QStringLiteral(name), {                                                                                        \
            Kind::Integer, [](const VQX3Config& c) { return QVariant(qint64(c.getter())); },                           \
                [](VQX3Config& c, const QVariant& v) { c.setter(type(v.toLongLong())); }                               \
        }                                                                                                              \
    }
// Text needs no cast in either direction, as converted() has already made sure that the variant
// holds a QString.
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

// Built on the first call and constant afterwards. To add a property, add one line here;
// valueForKey, setValueForKey and keys() then pick it up. Names must be unique, because a later
// entry with the same name would replace the earlier one.
const QHash<QString, Property>& properties() {
    static const QHash<QString, Property> table{
        LORIMEL_INT("autoAwayTime", application().autoAwayTime, application().setAutoAwayTime, qint64),
        LORIMEL_BOOL("pauseITunesOnCall", calls().pauseITunesOnCall, calls().setPauseITunesOnCall),
        LORIMEL_BOOL("tutorialDisabled", application().tutorialDisabled, application().setTutorialDisabled),
        LORIMEL_BOOL("emojisAnimation", application().emojisAnimation, application().setEmojisAnimation),
        LORIMEL_BOOL("defaultApplicationForTelephoneServices", application().isDefaultApplicationForTelephoneServices,
                     application().setDefaultApplicationForTelephoneServices),
        LORIMEL_INT("contactDisplayOrder", contacts().contactDisplayOrder, contacts().setContactDisplayOrder, quint64),
        LORIMEL_INT("contactSortOrder", contacts().contactSortOrder, contacts().setContactSortOrder, qint64),
        LORIMEL_INT("contactDefaultNumber", contacts().contactDefaultNumber, contacts().setContactDefaultNumber,
                    qint64),
        LORIMEL_BOOL("useLocalContacts", contacts().useLocalContacts, contacts().setUseLocalContacts),
        LORIMEL_BOOL("messagingAddressValidation", contacts().messagingAddressValidation,
                     contacts().setMessagingAddressValidation),
        LORIMEL_BOOL("applicationAutoStart", application().applicationAutoStart, application().setApplicationAutoStart),
        LORIMEL_INT("mainWindowCloseAction", application().mainWindowCloseAction,
                    application().setMainWindowCloseAction, qint64),
        LORIMEL_INT("qibWindowAppearanceType", application().qibWindowAppearanceType,
                    application().setQibWindowAppearanceType, qint64),
        LORIMEL_INT("engagementBarVisibilityType", application().engagementBarVisibilityType,
                    application().setEngagementBarVisibilityType, qint64),
        LORIMEL_TEXT("microphone", devices().microphone, devices().setMicrophone),
        LORIMEL_TEXT("speaker", devices().speaker, devices().setSpeaker),
        LORIMEL_TEXT("camera", devices().camera, devices().setCamera),
        LORIMEL_TEXT("ringingDevice", devices().ringingDevice, devices().setRingingDevice),
        LORIMEL_TEXT("notificationDevice", devices().notificationDevice, devices().setNotificationDevice),
        LORIMEL_BOOL("nexboardVideoCalling", devices().nexboardVideoCalling, devices().setNexboardVideoCalling),
        LORIMEL_INT("maxVideoResolution", devices().maxVideoResolution, devices().setMaxVideoResolution, qint64),
        LORIMEL_BOOL("muteSpeakerWhenJoiningMeeting", calls().muteSpeakerWhenJoiningMeeting,
                     calls().setMuteSpeakerWhenJoiningMeeting),
        LORIMEL_BOOL("playQibNotificationSound", application().playQibNotificationSound,
                     application().setPlayQibNotificationSound),
        LORIMEL_INT("callPickupNotificationType", calls().callPickupNotificationType,
                    calls().setCallPickupNotificationType, qint64),
        LORIMEL_LEVEL("settingsScreenTemporaryMicrophoneSoundLevel",
                      devices().settingsScreenTemporaryMicrophoneSoundLevel,
                      devices().setSettingsScreenTemporaryMicrophoneSoundLevel),
        LORIMEL_LEVEL("settingsScreenTemporarySpeakerSoundLevel", devices().settingsScreenTemporarySpeakerSoundLevel,
                      devices().setSettingsScreenTemporarySpeakerSoundLevel),
        LORIMEL_LEVEL("settingsScreenTemporaryRingingSoundLevel", devices().settingsScreenTemporaryRingingSoundLevel,
                      devices().setSettingsScreenTemporaryRingingSoundLevel),
        LORIMEL_LEVEL("settingsScreenTemporaryNotificationSoundLevel",
                      devices().settingsScreenTemporaryNotificationSoundLevel,
                      devices().setSettingsScreenTemporaryNotificationSoundLevel),
        LORIMEL_TEXT("callAsBLAExtension", calls().callAsBLAExtension, calls().setCallAsBLAExtension),
        LORIMEL_BOOL("autoRevertToDefaultLineAppearance", calls().autoRevertToDefaultLineAppearance,
                     calls().setAutoRevertToDefaultLineAppearance),
        LORIMEL_INT("sharedControlMode", calls().sharedControlMode, calls().setSharedControlMode, quint64),
        LORIMEL_BOOL("sharedControlReminderNotificationEnabled", calls().sharedControlReminderNotificationEnabled,
                     calls().setSharedControlReminderNotificationEnabled),
        LORIMEL_BOOL("otherPhoneTCModeReminderNotificationEnabled", calls().otherPhoneTCModeReminderNotificationEnabled,
                     calls().setOtherPhoneTCModeReminderNotificationEnabled),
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

// Must cover the same keys as isMirroredKey: a key added there but not here would be reported as
// found with a null item.
std::shared_ptr<VQXLXSDConfigItem> mirroredItem(const VQX3Config& config, const QString& key) {
    if (key == VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector ||
        key == VQX3Config::BlockCameraWhenJoiningMeetingItemSelector) {
        return config.itemForSelector(key);
    }
    if (key == OutlookAddonKey) {
        return config.outlookAddon();
    }
    return nullptr;
}

// Decided from the key alone, so a mirrored key is recognised even when the configuration holds no
// item for it.
bool isMirroredKey(const QString& key) {
    return key == VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector ||
           key == VQX3Config::BlockCameraWhenJoiningMeetingItemSelector || key == OutlookAddonKey;
}

} // namespace

// Fills the one member of the result that suits the key and leaves the others empty. Callers
// should test found first, then see which member is set.
Value valueForKey(const VQX3Config& config, const QString& key) {
    Value result;
    if (isMirroredKey(key)) {
        // The item may be null while found is still true: the key is known even if its library
        // item is absent.
        result.item = mirroredItem(config, key);
        result.found = true;
        return result;
    }
    // Providers are asked before the table, so a provider kept under the name of a table property
    // would hide that property on reading.
    if (auto provider = config.subitemsProvider(key)) {
        result.provider = provider;
        result.found = true;
        return result;
    }
    // Both calls to properties() return the same static table, which is what makes comparing the
    // two iterators valid.
    const auto found = properties().constFind(key);
    if (found != properties().constEnd()) {
        // found is kept apart from the value, so a known property whose value is null can be told
        // from an unknown key.
        result.value = found->get(config);
        result.found = true;
    }
    return result;
}

// Works by elimination: mirrored keys return from their own branch, then the key must be in the
// table, then the value must fit. Providers are not consulted, so a key that names just a provider
// gives false.
bool setValueForKey(VQX3Config& config, const QString& key, const QVariant& value) {
    if (isMirroredKey(key)) {
        // The two meeting items take a whole library item in place of theirs; only a flag records a change.
        if (key != OutlookAddonKey && value.metaType() == QMetaType::fromType<std::shared_ptr<VQXLXSDConfigItem>>()) {
            config.setValue(value, key);
            return true;
        }
        const QVariant flag = converted(Kind::Bool, value);
        // Refuses null, unreadable text and unsupported types before either mirrored path below
        // changes something.
        if (!flag.isValid()) {
            return false;
        }
        // The add-on flag is written into the existing library item, not through the
        // configuration. The result is false when there is no item, or when the item reports that
        // it did not take the value.
        if (key == OutlookAddonKey) {
            auto item = config.outlookAddon();
            return item && item->setValue(flag);
        }
        // The key selects the item to write, while this second key is the one handed over for
        // recording the change. There are two meeting keys left at this point, so whatever is not
        // the microphone is the camera.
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
    // Has to come before converted(), which answers null with an invalid value and would make
    // clearing a level look like a failure. Bool, Integer and Text properties still refuse null.
    if (found->kind == Kind::Number && (!value.isValid() || value.isNull())) {
        found->set(config, QVariant());
        return true;
    }
    // For autoAwayTime, the text "15" becomes the qint64 15 and is stored, while "soon" gives an
    // invalid value and the setter is never called.
    const QVariant fitted = converted(found->kind, value);
    if (!fitted.isValid()) {
        return false;
    }
    found->set(config, fitted);
    return true;
}

// Lists the table names and the three mirrored keys. Provider keys are left out, although
// valueForKey answers them.
QStringList keys() {
    QStringList names = properties().keys();
    names << VQX3Config::MuteMicrophoneWhenJoiningMeetingItemSelector
          << VQX3Config::BlockCameraWhenJoiningMeetingItemSelector << OutlookAddonKey;
    // QHash returns its keys in no particular order, so sorting is what makes the list the same
    // from run to run.
    names.sort();
    return names;
}

} // namespace VQX3ConfigKeyValueCoding
