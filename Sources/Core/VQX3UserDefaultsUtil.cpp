/*
 * Reads and writes the application's settings in the standard user defaults, giving typed results
 * and a default where a key is absent. Most accessors go straight to the store through small
 * helpers; others pass through setUserDefaultsValue, whose policy decides what an invalid value
 * does. The per-user phone settings first ask currentUserId() and then rewrite one map that holds
 * all users. Two replaceable functions, for the user id and the screen area, sit behind a mutex
 * that guards them and not the stored settings.
 */
#include "VQX3UserDefaultsUtil.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/VQX3Log.h"

#include <QGuiApplication>
#include <QScreen>

#include <mutex>

namespace {

using Util = VQX3UserDefaultsUtil;

QRect primaryScreenGeometry() {
    // QGuiApplication::primaryScreen() needs a GUI application. With a plain core application, or
    // none at all, the result is an empty rectangle, which the video window position turns into
    // (0, 0).
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// The mutex guards the two functions themselves. Readers copy a function under the lock and call
// the copy after releasing it.
struct Providers {
    std::mutex mutex;
    std::function<QString()> currentUserId;
    std::function<QRect()> mainWindowScreenGeometry = primaryScreenGeometry;
};

Providers& providers() {
    // The function given to the slot puts both providers back to their starting state: no user id,
    // and the primary screen's area.
    static SharedSlot<Providers> instance([](Providers&) {
        Util::setCurrentUserIdProvider(nullptr);
        Util::setMainWindowScreenGeometryProvider(nullptr);
    });
    return *instance;
}

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

// A null string is a missing value.
QVariant stringValue(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }

// The text goes to the store directly, so none of the nil policies of setUserDefaultsValue applies
// here.
void setString(const QString& key, const QString& text) { defaults().setObject(key, stringValue(text)); }

// Asking contains() first tells a stored false from an absent key. With absent set to true, a
// stored false still gives false.
bool boolValue(const QString& key, bool absent) {
    return defaults().contains(key) ? defaults().boolForKey(key) : absent;
}

// As with boolValue, a stored 0 is returned as 0 and does not fall back to the absent value.
int intValue(const QString& key, int absent) {
    return defaults().contains(key) ? static_cast<int>(defaults().integerForKey(key)) : absent;
}

// Gives nullopt when the value is absent or no list, and an empty list when a list without strings
// is stored, so callers can tell the two apart. Items that are not strings are left out: "a", 5,
// "b" gives "a", "b".
std::optional<QStringList> stringList(const QString& key) {
    const QVariant value = defaults().objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList) {
        return std::nullopt;
    }
    QStringList result;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() == QMetaType::QString) {
            result.append(item.toString());
        }
    }
    return result;
}

// A nullopt becomes an invalid variant, which setUserDefaultsValue treats as nil. An empty list
// becomes a valid variant and is written like any other value.
QVariant optionalStringList(const std::optional<QStringList>& list) {
    return list ? QVariant(QVariantList(list->cbegin(), list->cend())) : QVariant();
}

// Meant for the log: QString::number keeps six significant digits, so 1234.5678 appears as
// 1234.57. The stored coordinates do not pass through here.
QString pointString(const QPointF& point) {
    return QStringLiteral("{%1, %2}").arg(QString::number(point.x()), QString::number(point.y()));
}

void logCalledMethod(const char* method) { VQX3Log::debug("[%@] Called method: %@", Util::ClassName, method); }

// Other-phone records as stored: dictionaries with a string "phone" (absent for an
// entry not filled in yet) and a string "label"; anything else is dropped.
QVariantList typedOtherPhones(const QVariant& value) {
    QVariantList phones;
    if (value.typeId() != QMetaType::QVariantList) {
        return phones;
    }
    for (const QVariant& item : value.toList()) {
        if (item.typeId() != QMetaType::QVariantMap) {
            continue;
        }
        const QVariantMap record = item.toMap();
        // Building a new record drops unknown fields and fields that are not strings. A record
        // with the number 12 as "phone" and the string "Home" as "label" keeps only the label, and
        // one with neither field still stays in the list as an empty map.
        QVariantMap typed;
        for (const QString& field :
             {VQX3OtherPhoneDefaults::OtherPhonePhoneKey, VQX3OtherPhoneDefaults::OtherPhoneLabelKey}) {
            const QVariant text = record.value(field);
            if (text.typeId() == QMetaType::QString) {
                typed.insert(field, text);
            }
        }
        phones.append(typed);
    }
    return phones;
}

} // namespace

// A null function means that there is no current user. A call that has already copied the previous
// function still finishes with that one.
void VQX3UserDefaultsUtil::setCurrentUserIdProvider(std::function<QString()> provider) {
    std::lock_guard lock(providers().mutex);
    providers().currentUserId = std::move(provider);
}

void VQX3UserDefaultsUtil::setMainWindowScreenGeometryProvider(std::function<QRect()> provider) {
    std::lock_guard lock(providers().mutex);
    // Null restores the primary screen's area, so the position code normally has a function to
    // call.
    providers().mainWindowScreenGeometry = provider ? std::move(provider) : primaryScreenGeometry;
}

// The policy matters only for an invalid value; a valid one is written under either policy. Empty
// strings and empty lists are valid variants and so replace what is stored.
void VQX3UserDefaultsUtil::setUserDefaultsValue(const QVariant& value, const QString& key, int nilValuePolicy) {
    if (key.isEmpty()) {
        VQX3Log::error("[%@] Key  cannot be nil when writing to NSUserDefaults. { Called from: %@ }", ClassName,
                       ClassName);
        return;
    }
    if (value.isValid()) {
        defaults().setObject(key, value);
    } else if (nilValuePolicy == NilValuePolicyKeepStoredValue) {
        VQX3Log::debug("[%@] Attempt to write nil into NSUserDefaults. { Called from: %@ }", ClassName, ClassName);
    } else if (nilValuePolicy == NilValuePolicyRemoveKey) {
        defaults().removeObject(key);
    }
}

QVariant VQX3UserDefaultsUtil::userDefaultsValueForKey(const QString& key) {
    if (key.isEmpty()) {
        VQX3Log::error("[%@] Key cannot be nil when reading from NSUserDefaults. { Called from: %@ }", ClassName,
                       ClassName);
        return {};
    }
    return defaults().objectForKey(key);
}

std::optional<QStringList> VQX3AccountDefaults::presentationOnlyModeCallbacks() {
    return stringList(PresentationOnlyModeCallbacksKey);
}

// Passing nullopt leaves the stored list as it is. To empty it, pass an empty list.
void VQX3AccountDefaults::setPresentationOnlyModeCallbacks(const std::optional<QStringList>& callbacks) {
    Util::setUserDefaultsValue(optionalStringList(callbacks), PresentationOnlyModeCallbacksKey,
                               Util::NilValuePolicyKeepStoredValue);
}

std::optional<QStringList> VQX3AccountDefaults::addLastUsedCallbackNumber(const QString& number) {
    if (!number.isEmpty()) {
        QStringList callbacks = presentationOnlyModeCallbacks().value_or(QStringList());
        // Removing the number before putting it in front moves it instead of doubling it. With 1,
        // 2, 3, 4, 5 stored, adding 3 gives 3, 1, 2, 4, 5, and adding 6 gives 6, 1, 2, 3, 4.
        callbacks.removeAll(number);
        callbacks.prepend(number);
        // A loop rather than a single removal, because the stored list may already be longer than
        // the limit.
        while (callbacks.size() > MaximumLastUsedCallbackNumbers) {
            callbacks.removeLast();
        }
        defaults().setObject(PresentationOnlyModeCallbacksKey, optionalStringList(callbacks));
    }
    // The list is read back from the store, so an empty number returns the present list unchanged,
    // or nullopt if there is none.
    return presentationOnlyModeCallbacks();
}

QString VQX3AccountDefaults::lastUsedVerdakUserName() { return defaults().stringForKey(LastUsedVerdakUserNameKey); }

// A null name removes the key, while an empty but non-null name is stored as an empty string. The
// address, room system and OAuth location setters below work the same way.
void VQX3AccountDefaults::setLastUsedVerdakUserName(const QString& name) {
    Util::setUserDefaultsValue(stringValue(name), LastUsedVerdakUserNameKey, Util::NilValuePolicyRemoveKey);
}

QString VQX3AccountDefaults::lastUsedVerdakURLString() { return defaults().stringForKey(LastUsedVerdakURLStringKey); }

void VQX3AccountDefaults::setLastUsedVerdakURLString(const QString& urlString) {
    Util::setUserDefaultsValue(stringValue(urlString), LastUsedVerdakURLStringKey, Util::NilValuePolicyRemoveKey);
}

bool VQX3AccountDefaults::dontShowBackButtonOnJoinMeetingView() {
    return boolValue(DontShowBackButtonOnJoinMeetingViewKey, false);
}

void VQX3AccountDefaults::setDontShowBackButtonOnJoinMeetingView(bool dontShow) {
    // A bool always makes a valid variant, so the policy passed here has no effect; false is
    // written as a value. The same holds for the other bool setters that go through
    // setUserDefaultsValue.
    Util::setUserDefaultsValue(dontShow, DontShowBackButtonOnJoinMeetingViewKey, Util::NilValuePolicyKeepStoredValue);
}

QString VQX3AccountDefaults::lastUsedRoomSystemIP() { return defaults().stringForKey(LastUsedRoomSystemIPKey); }

void VQX3AccountDefaults::setLastUsedRoomSystemIP(const QString& address) {
    Util::setUserDefaultsValue(stringValue(address), LastUsedRoomSystemIPKey, Util::NilValuePolicyRemoveKey);
}

bool VQX3AccountDefaults::prukAccountExists() { return boolValue(PrukAccountExistsKey, false); }

void VQX3AccountDefaults::setPrukAccountExists(bool exists) {
    Util::setUserDefaultsValue(exists, PrukAccountExistsKey, Util::NilValuePolicyRemoveKey);
}

QString VQX3AccountDefaults::oAuthLocationURI() { return defaults().stringForKey(OAuthLocationURIKey); }

void VQX3AccountDefaults::setOAuthLocationURI(const QString& uri) {
    Util::setUserDefaultsValue(stringValue(uri), OAuthLocationURIKey, Util::NilValuePolicyRemoveKey);
}

bool VQX3AccountDefaults::oAuthCanShowBrowserByUserActionOnly() {
    // Unlike the getters built on boolValue, this one asks the store directly, so an absent key
    // gives whatever boolForKey returns for it.
    return defaults().boolForKey(OAuthCanShowBrowserByUserActionOnlyKey);
}

void VQX3AccountDefaults::setOAuthCanShowBrowserByUserActionOnly(bool userActionOnly) {
    defaults().setBool(OAuthCanShowBrowserByUserActionOnlyKey, userActionOnly);
    // This is the only setter of the account group that calls synchronize() right after writing.
    defaults().synchronize();
}

QVariantList VQX3DeviceDefaults::preferredAudioInputDevices() {
    return defaults().arrayForKey(PreferredAudioInputDevicesKey);
}

// The device lists are passed on as given, without a look at their entries, and an empty list
// replaces the former one.
void VQX3DeviceDefaults::savePreferredAudioInputDevices(const QVariantList& devices) {
    defaults().setObject(PreferredAudioInputDevicesKey, devices);
}

QVariantList VQX3DeviceDefaults::preferredAudioOutputDevices() {
    return defaults().arrayForKey(PreferredAudioOutputDevicesKey);
}

void VQX3DeviceDefaults::savePreferredAudioOutputDevices(const QVariantList& devices) {
    defaults().setObject(PreferredAudioOutputDevicesKey, devices);
}

QVariantList VQX3DeviceDefaults::preferredAudioRingingDevices() {
    return defaults().arrayForKey(PreferredAudioRingingDevicesKey);
}

void VQX3DeviceDefaults::savePreferredAudioRingingDevices(const QVariantList& devices) {
    defaults().setObject(PreferredAudioRingingDevicesKey, devices);
}

QVariantList VQX3DeviceDefaults::preferredCameraDevices() { return defaults().arrayForKey(PreferredCameraDevicesKey); }

void VQX3DeviceDefaults::savePreferredCameraDevices(const QVariantList& devices) {
    defaults().setObject(PreferredCameraDevicesKey, devices);
}

QVariantMap VQX3DeviceDefaults::ringingDevicesVolumes() {
    return defaults().dictionaryForKey(RingingDevicesVolumesKey);
}

// The whole map is replaced. A caller that changes one device's volume has to pass the volumes of
// the others too, or they are lost.
void VQX3DeviceDefaults::saveRingingDevicesVolumes(const QVariantMap& volumes) {
    defaults().setObject(RingingDevicesVolumesKey, volumes);
}

QVariantMap VQX3DeviceDefaults::speakerDevicesVolumes() {
    return defaults().dictionaryForKey(SpeakerDevicesVolumesKey);
}

void VQX3DeviceDefaults::saveSpeakerDevicesVolumes(const QVariantMap& volumes) {
    defaults().setObject(SpeakerDevicesVolumesKey, volumes);
}

QPointF VQX3DeviceDefaults::preferredVideoWindowPosition() {
    logCalledMethod(__func__);
    auto& store = defaults();
    // One coordinate alone is not enough: unless both are stored, the position is computed afresh.
    if (store.contains(PreferredVideoWindowXPositionKey) && store.contains(PreferredVideoWindowYPositionKey)) {
        const QPointF position(store.doubleForKey(PreferredVideoWindowXPositionKey),
                               store.doubleForKey(PreferredVideoWindowYPositionKey));
        VQX3Log::debug("[%@] Restoring position %@", Util::ClassName, pointString(position));
        return position;
    }
    // The function is copied under the lock and called outside it. The mutex is not recursive, so
    // a provider that set a new provider while the lock was held would block on it.
    std::function<QRect()> screenGeometry;
    {
        std::lock_guard lock(providers().mutex);
        screenGeometry = providers().mainWindowScreenGeometry;
    }
    const QRect frame = screenGeometry ? screenGeometry() : QRect();
    // Dividing by 2.0 keeps halves: an area at (0, 25) of 1440 by 875 gives (720, 462.5). An empty
    // area gives (0, 0).
    const QPointF position =
        frame.isEmpty() ? QPointF(0, 0) : QPointF(frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0);
    VQX3Log::debug("[%@] Calculating new position %@", Util::ClassName, pointString(position));
    return position;
}

void VQX3DeviceDefaults::savePreferredVideoWindowPosition(const QPointF& position) {
    logCalledMethod(__func__);
    VQX3Log::debug("[%@] Saving position %@", Util::ClassName, pointString(position));
    // Both coordinates have to be written, since the reader ignores one without the other.
    defaults().setDouble(PreferredVideoWindowXPositionKey, position.x());
    defaults().setDouble(PreferredVideoWindowYPositionKey, position.y());
}

uint VQX3DeviceDefaults::selectedVideoLayout() {
    // A negative number in the store becomes 0. Cast directly, -1 would turn into 4294967295.
    return static_cast<uint>(std::max<qint64>(0, defaults().integerForKey(VerdakVideoLayoutKey)));
}

void VQX3DeviceDefaults::saveSelectedVideoLayout(uint layout) {
    logCalledMethod(__func__);
    defaults().setInteger(VerdakVideoLayoutKey, layout);
}

std::optional<QStringList> VQX3ListDefaults::selectedCalendars() { return stringList(SelectedCalendarsKey); }

void VQX3ListDefaults::saveSelectedCalendars(const std::optional<QStringList>& calendars) {
    // This setter bypasses the nil policies: nullopt reaches the store as an invalid variant, and
    // an empty list as a valid, empty one.
    defaults().setObject(SelectedCalendarsKey, optionalStringList(calendars));
}

int VQX3ListDefaults::selectedContactFilter() { return intValue(SelectedContactFilterKey, 0); }

void VQX3ListDefaults::saveSelectedContactFilter(int filter) {
    logCalledMethod(__func__);
    defaults().setInteger(SelectedContactFilterKey, filter);
}

QDateTime VQX3AccountDefaults::lastRegistrationDate() { return defaults().dateForKey(LastRegistrationDateKey); }

void VQX3AccountDefaults::setLastRegistrationDate(const QDateTime& date) {
    // A variant that holds an invalid QDateTime still counts as valid itself, so an invalid date
    // is replaced by an empty variant before it reaches the store.
    defaults().setObject(LastRegistrationDateKey, date.isValid() ? QVariant(date) : QVariant());
}

QString VQX3UserDefaultsUtil::googleAnalyticsTrackingID() {
    return defaults().stringForKey(GoogleAnalyticsTrackingIDKey);
}

bool VQX3UserDefaultsUtil::analyticsManualOptOut() { return boolValue(GoogleAnalyticsManualOptOutKey, false); }

void VQX3UserDefaultsUtil::setAnalyticsManualOptOut(bool optOut) {
    defaults().setBool(GoogleAnalyticsManualOptOutKey, optOut);
}

bool VQX3UserDefaultsUtil::qibAddressValidationManualOptOut() {
    return boolValue(QIBAddressValidationManualOptOutKey, false);
}

void VQX3UserDefaultsUtil::setQibAddressValidationManualOptOut(bool optOut) {
    defaults().setBool(QIBAddressValidationManualOptOutKey, optOut);
}

bool VQX3UserDefaultsUtil::checkForConfigurationUpdatesOnStartup() {
    return boolValue(CheckForConfigurationUpdatesOnStartupKey, false);
}

void VQX3UserDefaultsUtil::setCheckForConfigurationUpdatesOnStartup(bool check) {
    defaults().setBool(CheckForConfigurationUpdatesOnStartupKey, check);
}

QString VQX3UserDefaultsUtil::previousBundleVersion() { return defaults().stringForKey(PreviousBundleVersionKey); }

void VQX3UserDefaultsUtil::setPreviousBundleVersion(const QString& version) {
    setString(PreviousBundleVersionKey, version);
}

bool VQX3UserDefaultsUtil::checkForApplicationUpdatesOnStartup() {
    return boolValue(CheckForApplicationUpdatesOnStartupKey, false);
}

void VQX3UserDefaultsUtil::setCheckForApplicationUpdatesOnStartup(bool check) {
    defaults().setBool(CheckForApplicationUpdatesOnStartupKey, check);
}

int VQX3ListDefaults::selectedCallLogActionFilter() { return intValue(SelectedCallLogActionFilterKey, 0); }

void VQX3ListDefaults::setSelectedCallLogActionFilter(int filter) {
    defaults().setInteger(SelectedCallLogActionFilterKey, filter);
}

int VQX3ListDefaults::selectedCallLogOwnerFilter() { return intValue(SelectedCallLogOwnerFilterKey, 0); }

void VQX3ListDefaults::setSelectedCallLogOwnerFilter(int filter) {
    defaults().setInteger(SelectedCallLogOwnerFilterKey, filter);
}

bool VQX3DeviceDefaults::isNexboardVideoCallingFlyoutDisabled() {
    return boolValue(NexboardVideoCallingMuteMicFlyoutDisabledKey, false);
}

void VQX3DeviceDefaults::setNexboardVideoCallingFlyoutDisabled(bool disabled) {
    defaults().setBool(NexboardVideoCallingMuteMicFlyoutDisabledKey, disabled);
}

bool VQX3DeviceDefaults::isNexboardVideoCallingModeratorUnmutedFlyoutDisabled() {
    return boolValue(NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey, false);
}

void VQX3DeviceDefaults::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(bool disabled) {
    defaults().setBool(NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey, disabled);
}

int VQX3DeviceDefaults::lastMaxPreferredVideoChannelCount() {
    // The 4 applies only until a count has been stored; after that the stored number is returned
    // without a range check.
    return intValue(LastMaxPreferredVideoChannelCountKey, 4);
}

void VQX3DeviceDefaults::setLastMaxPreferredVideoChannelCount(int count) {
    defaults().setInteger(LastMaxPreferredVideoChannelCountKey, count);
}

bool VQX3DeviceDefaults::shouldHideUserNameBanners() { return boolValue(ShouldHideUserNameBannersKey, false); }

void VQX3DeviceDefaults::setShouldHideUserNameBanners(bool hide) {
    Util::setUserDefaultsValue(hide, ShouldHideUserNameBannersKey, Util::NilValuePolicyKeepStoredValue);
}

bool VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial() {
    const QString stored = defaults().stringForKey(InApplicationTutorialLastVersionKey);
    // The tutorial is skipped only for the very version that was stored, so a new bundle version
    // brings it back: stored "10" against a running "11" gives false. The null test is needed
    // because an absent entry would otherwise equal an empty bundle version.
    return !stored.isNull() && stored == Bundle::mainBundle().bundleVersion();
}

void VQX3UserDefaultsUtil::setShouldSkipInApplicationTutorial(bool skip) {
    // Skipping stores the present version, and not skipping removes the key. A null bundle version
    // also gives an invalid variant and so removes the key.
    setUserDefaultsValue(skip ? stringValue(Bundle::mainBundle().bundleVersion()) : QVariant(),
                         InApplicationTutorialLastVersionKey, NilValuePolicyRemoveKey);
}

bool VQX3UserDefaultsUtil::debugModeEnabled() { return defaults().boolForKey(EnableDebugModeKey); }

QString VQX3UserDefaultsUtil::currentUserId() {
    std::function<QString()> provider;
    {
        // The lock covers only the copy, so the provider may take its time or call back into this
        // class.
        std::lock_guard lock(providers().mutex);
        provider = providers().currentUserId;
    }
    QString userId = provider ? provider() : QString();
    // Callers test the result with isNull(). An empty but non-null id would pass that test and be
    // used as a key in the per-user maps.
    if (userId.isEmpty()) {
        userId = QString(); // an empty name is no user
    }
    VQX3Log::debug("[%@] currentUserId: %@", ClassName, stringValue(userId));
    return userId;
}

QVariantMap VQX3OtherPhoneDefaults::allOtherPhones() {
    QVariantMap phones;
    const QVariantMap stored = defaults().dictionaryForKey(OtherPhonesKey);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Users whose value is not a list are left out here, and the records of the others are
        // filtered by typedOtherPhones.
        if (it.value().typeId() == QMetaType::QVariantList) {
            phones.insert(it.key(), typedOtherPhones(it.value()));
        }
    }
    VQX3Log::debug("[%@] Getting all other phones %@", Util::ClassName, phones);
    return phones;
}

QVariantList VQX3OtherPhoneDefaults::otherPhones() {
    logCalledMethod(__func__);
    const QString userId = Util::currentUserId();
    if (userId.isNull()) {
        return {};
    }
    // A user without an entry gives an invalid variant, which toList() turns into an empty list.
    return allOtherPhones().value(userId).toList();
}

void VQX3OtherPhoneDefaults::saveOtherPhones(const QVariantList& phones) {
    logCalledMethod(__func__);
    const QString userId = Util::currentUserId();
    if (userId.isNull()) {
        return;
    }
    // All users share one stored map, so it is read, changed for this user and written back whole;
    // writing only the current list would drop everyone else's. Entries that the reader filtered
    // out disappear from the store with this write.
    QVariantMap all = allOtherPhones();
    // An empty list is kept under the user's id; the entry itself is not removed.
    all.insert(userId, typedOtherPhones(phones));
    VQX3Log::debug("[%@] Saving other phones %@", Util::ClassName, all);
    defaults().setObject(OtherPhonesKey, all);
    defaults().synchronize();
}

QVariantMap VQX3OtherPhoneDefaults::allLastOtherPhones() {
    QVariantMap destinations;
    const QVariantMap stored = defaults().dictionaryForKey(LastOtherPhonesKey);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        // Values that are not strings are skipped, so saveLastOtherPhone, which starts from this
        // map, also drops them from the store.
        if (it.value().typeId() == QMetaType::QString) {
            destinations.insert(it.key(), it.value());
        }
    }
    VQX3Log::debug("[%@] Getting all last other phones %@", Util::ClassName, destinations);
    return destinations;
}

QString VQX3OtherPhoneDefaults::lastOtherPhone() {
    logCalledMethod(__func__);
    const QString userId = Util::currentUserId();
    if (userId.isNull()) {
        return {};
    }
    // Without an entry for the user the result is a null string, the same as without a user.
    return allLastOtherPhones().value(userId).toString();
}

void VQX3OtherPhoneDefaults::saveLastOtherPhone(const QString& destination) {
    logCalledMethod(__func__);
    const QString userId = Util::currentUserId();
    if (userId.isNull()) {
        return;
    }
    QVariantMap all = allLastOtherPhones();
    // Only a null destination removes the entry. An empty, non-null string is stored as the user's
    // last destination.
    if (destination.isNull()) {
        all.remove(userId);
    } else {
        all.insert(userId, destination);
    }
    VQX3Log::debug("[%@] Saving last other phones %@", Util::ClassName, all);
    defaults().setObject(LastOtherPhonesKey, all);
    defaults().synchronize();
}

bool VQX3ListDefaults::contactGroupExpandedWithIdentifier(const QString& identifier) {
    // A group that was never stored counts as collapsed, because an invalid variant converts to
    // false. The two sections below start expanded instead.
    return defaults().dictionaryForKey(ContactGroupsExpandedKey).value(identifier).toBool();
}

void VQX3ListDefaults::setContactGroupExpanded(bool expanded, const QString& identifier) {
    if (identifier.isEmpty()) {
        return;
    }
    // The map holds the state of all groups, so it is read first and only this group's entry
    // changes.
    QVariantMap groups = defaults().dictionaryForKey(ContactGroupsExpandedKey);
    groups.insert(identifier, expanded);
    defaults().setObject(ContactGroupsExpandedKey, groups);
    defaults().synchronize();
}

// The section shows expanded until a state is stored; a stored false is respected because
// boolValue checks for the key first.
bool VQX3ListDefaults::groupsSectionExpanded() { return boolValue(ContactGroupsSectionExpandedKey, true); }

void VQX3ListDefaults::setGroupsSectionExpanded(bool expanded) {
    defaults().setBool(ContactGroupsSectionExpandedKey, expanded);
    defaults().synchronize();
}

bool VQX3ListDefaults::contactsSectionExpanded() { return boolValue(ContactsSectionExpandedKey, true); }

void VQX3ListDefaults::setContactsSectionExpanded(bool expanded) {
    defaults().setBool(ContactsSectionExpandedKey, expanded);
    defaults().synchronize();
}

bool VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(const QString& key) {
    // The caller chooses the key. An absent key gives false, and so does an empty one, after an
    // error in the log.
    return userDefaultsValueForKey(key).toBool();
}

void VQX3UserDefaultsUtil::disableShowingAlertForKey(const QString& key) {
    // This only ever writes true. Showing the alert again takes a call to setUserDefaultsValue
    // with the same key, for example with an invalid value and NilValuePolicyRemoveKey.
    setUserDefaultsValue(true, key, NilValuePolicyRemoveKey);
}
