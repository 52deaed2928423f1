#include "VQX3UserDefaultsUtil.h"

#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Core/Container/VQX3Container.h"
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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

struct Providers {
    std::mutex mutex;
    std::function<QString()> currentUserId;
    std::function<QRect()> mainWindowScreenGeometry = primaryScreenGeometry;
};

// The SIP user name of the client's provisioned configuration, read fresh each time.
QString provisionedSipUserName() {
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->valueForKeyPath(QStringLiteral("sipConfiguration.sipUsername")).toString() : QString();
}

Providers& providers() {
    static SharedSlot<Providers> instance([](Providers&) {
        Util::setCurrentUserIdProvider(nullptr);
        Util::setMainWindowScreenGeometryProvider(nullptr);
    });
    return *instance;
}

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

// A null string is a missing value.
QVariant stringValue(const QString& text) { return text.isNull() ? QVariant() : QVariant(text); }

void setString(const QString& key, const QString& text) { defaults().setObject(key, stringValue(text)); }

bool boolValue(const QString& key, bool absent) {
    return defaults().contains(key) ? defaults().boolForKey(key) : absent;
}

int intValue(const QString& key, int absent) {
    return defaults().contains(key) ? static_cast<int>(defaults().integerForKey(key)) : absent;
}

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

QVariant optionalStringList(const std::optional<QStringList>& list) {
    return list ? QVariant(QVariantList(list->cbegin(), list->cend())) : QVariant();
}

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
        QVariantMap typed;
        for (const QString& field : {Util::OtherPhonePhoneKey, Util::OtherPhoneLabelKey}) {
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

void VQX3UserDefaultsUtil::setCurrentUserIdProvider(std::function<QString()> provider) {
    std::lock_guard lock(providers().mutex);
    providers().currentUserId = std::move(provider);
}

void VQX3UserDefaultsUtil::setMainWindowScreenGeometryProvider(std::function<QRect()> provider) {
    std::lock_guard lock(providers().mutex);
    providers().mainWindowScreenGeometry = provider ? std::move(provider) : primaryScreenGeometry;
}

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

std::optional<QStringList> VQX3UserDefaultsUtil::presentationOnlyModeCallbacks() {
    return stringList(PresentationOnlyModeCallbacksKey);
}

void VQX3UserDefaultsUtil::setPresentationOnlyModeCallbacks(const std::optional<QStringList>& callbacks) {
    setUserDefaultsValue(optionalStringList(callbacks), PresentationOnlyModeCallbacksKey,
                         NilValuePolicyKeepStoredValue);
}

std::optional<QStringList> VQX3UserDefaultsUtil::addLastUsedCallbackNumber(const QString& number) {
    if (!number.isEmpty()) {
        QStringList callbacks = presentationOnlyModeCallbacks().value_or(QStringList());
        callbacks.removeAll(number);
        callbacks.prepend(number);
        while (callbacks.size() > MaximumLastUsedCallbackNumbers) {
            callbacks.removeLast();
        }
        defaults().setObject(PresentationOnlyModeCallbacksKey, optionalStringList(callbacks));
    }
    return presentationOnlyModeCallbacks();
}

QString VQX3UserDefaultsUtil::lastUsedVerdakUserName() { return defaults().stringForKey(LastUsedVerdakUserNameKey); }

void VQX3UserDefaultsUtil::setLastUsedVerdakUserName(const QString& name) {
    setUserDefaultsValue(stringValue(name), LastUsedVerdakUserNameKey, NilValuePolicyRemoveKey);
}

QString VQX3UserDefaultsUtil::lastUsedVerdakURLString() { return defaults().stringForKey(LastUsedVerdakURLStringKey); }

void VQX3UserDefaultsUtil::setLastUsedVerdakURLString(const QString& urlString) {
    setUserDefaultsValue(stringValue(urlString), LastUsedVerdakURLStringKey, NilValuePolicyRemoveKey);
}

bool VQX3UserDefaultsUtil::dontShowBackButtonOnJoinMeetingView() {
    return boolValue(DontShowBackButtonOnJoinMeetingViewKey, false);
}

void VQX3UserDefaultsUtil::setDontShowBackButtonOnJoinMeetingView(bool dontShow) {
    setUserDefaultsValue(dontShow, DontShowBackButtonOnJoinMeetingViewKey, NilValuePolicyKeepStoredValue);
}

QString VQX3UserDefaultsUtil::lastUsedRoomSystemIP() { return defaults().stringForKey(LastUsedRoomSystemIPKey); }

void VQX3UserDefaultsUtil::setLastUsedRoomSystemIP(const QString& address) {
    setUserDefaultsValue(stringValue(address), LastUsedRoomSystemIPKey, NilValuePolicyRemoveKey);
}

bool VQX3UserDefaultsUtil::prukAccountExists() { return boolValue(PrukAccountExistsKey, false); }

void VQX3UserDefaultsUtil::setPrukAccountExists(bool exists) {
    setUserDefaultsValue(exists, PrukAccountExistsKey, NilValuePolicyRemoveKey);
}

QString VQX3UserDefaultsUtil::oAuthLocationURI() { return defaults().stringForKey(OAuthLocationURIKey); }

void VQX3UserDefaultsUtil::setOAuthLocationURI(const QString& uri) {
    setUserDefaultsValue(stringValue(uri), OAuthLocationURIKey, NilValuePolicyRemoveKey);
}

bool VQX3UserDefaultsUtil::oAuthCanShowBrowserByUserActionOnly() {
    return defaults().boolForKey(OAuthCanShowBrowserByUserActionOnlyKey);
}

void VQX3UserDefaultsUtil::setOAuthCanShowBrowserByUserActionOnly(bool userActionOnly) {
    defaults().setBool(OAuthCanShowBrowserByUserActionOnlyKey, userActionOnly);
    defaults().synchronize();
}

QVariantList VQX3UserDefaultsUtil::preferredAudioInputDevices() {
    return defaults().arrayForKey(PreferredAudioInputDevicesKey);
}

void VQX3UserDefaultsUtil::savePreferredAudioInputDevices(const QVariantList& devices) {
    defaults().setObject(PreferredAudioInputDevicesKey, devices);
}

QVariantList VQX3UserDefaultsUtil::preferredAudioOutputDevices() {
    return defaults().arrayForKey(PreferredAudioOutputDevicesKey);
}

void VQX3UserDefaultsUtil::savePreferredAudioOutputDevices(const QVariantList& devices) {
    defaults().setObject(PreferredAudioOutputDevicesKey, devices);
}

QVariantList VQX3UserDefaultsUtil::preferredAudioRingingDevices() {
    return defaults().arrayForKey(PreferredAudioRingingDevicesKey);
}

void VQX3UserDefaultsUtil::savePreferredAudioRingingDevices(const QVariantList& devices) {
    defaults().setObject(PreferredAudioRingingDevicesKey, devices);
}

QVariantList VQX3UserDefaultsUtil::preferredCameraDevices() {
    return defaults().arrayForKey(PreferredCameraDevicesKey);
}

void VQX3UserDefaultsUtil::savePreferredCameraDevices(const QVariantList& devices) {
    defaults().setObject(PreferredCameraDevicesKey, devices);
}

QVariantMap VQX3UserDefaultsUtil::ringingDevicesVolumes() {
    return defaults().dictionaryForKey(RingingDevicesVolumesKey);
}

void VQX3UserDefaultsUtil::saveRingingDevicesVolumes(const QVariantMap& volumes) {
    defaults().setObject(RingingDevicesVolumesKey, volumes);
}

QVariantMap VQX3UserDefaultsUtil::speakerDevicesVolumes() {
    return defaults().dictionaryForKey(SpeakerDevicesVolumesKey);
}

void VQX3UserDefaultsUtil::saveSpeakerDevicesVolumes(const QVariantMap& volumes) {
    defaults().setObject(SpeakerDevicesVolumesKey, volumes);
}

QPointF VQX3UserDefaultsUtil::preferredVideoWindowPosition() {
    logCalledMethod(__func__);
    auto& store = defaults();
    if (store.contains(PreferredVideoWindowXPositionKey) && store.contains(PreferredVideoWindowYPositionKey)) {
        const QPointF position(store.doubleForKey(PreferredVideoWindowXPositionKey),
                               store.doubleForKey(PreferredVideoWindowYPositionKey));
        VQX3Log::debug("[%@] Restoring position %@", ClassName, pointString(position));
        return position;
    }
    std::function<QRect()> screenGeometry;
    {
        std::lock_guard lock(providers().mutex);
        screenGeometry = providers().mainWindowScreenGeometry;
    }
    const QRect frame = screenGeometry ? screenGeometry() : QRect();
    const QPointF position =
        frame.isEmpty() ? QPointF(0, 0) : QPointF(frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0);
    VQX3Log::debug("[%@] Calculating new position %@", ClassName, pointString(position));
    return position;
}

void VQX3UserDefaultsUtil::savePreferredVideoWindowPosition(const QPointF& position) {
    logCalledMethod(__func__);
    VQX3Log::debug("[%@] Saving position %@", ClassName, pointString(position));
    defaults().setDouble(PreferredVideoWindowXPositionKey, position.x());
    defaults().setDouble(PreferredVideoWindowYPositionKey, position.y());
}

uint VQX3UserDefaultsUtil::selectedVideoLayout() {
    return static_cast<uint>(std::max<qint64>(0, defaults().integerForKey(VerdakVideoLayoutKey)));
}

void VQX3UserDefaultsUtil::saveSelectedVideoLayout(uint layout) {
    logCalledMethod(__func__);
    defaults().setInteger(VerdakVideoLayoutKey, layout);
}

std::optional<QStringList> VQX3UserDefaultsUtil::selectedCalendars() { return stringList(SelectedCalendarsKey); }

void VQX3UserDefaultsUtil::saveSelectedCalendars(const std::optional<QStringList>& calendars) {
    defaults().setObject(SelectedCalendarsKey, optionalStringList(calendars));
}

int VQX3UserDefaultsUtil::selectedContactFilter() { return intValue(SelectedContactFilterKey, 0); }

void VQX3UserDefaultsUtil::saveSelectedContactFilter(int filter) {
    logCalledMethod(__func__);
    defaults().setInteger(SelectedContactFilterKey, filter);
}

QDateTime VQX3UserDefaultsUtil::lastRegistrationDate() { return defaults().dateForKey(LastRegistrationDateKey); }

void VQX3UserDefaultsUtil::setLastRegistrationDate(const QDateTime& date) {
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

int VQX3UserDefaultsUtil::selectedCallLogActionFilter() { return intValue(SelectedCallLogActionFilterKey, 0); }

void VQX3UserDefaultsUtil::setSelectedCallLogActionFilter(int filter) {
    defaults().setInteger(SelectedCallLogActionFilterKey, filter);
}

int VQX3UserDefaultsUtil::selectedCallLogOwnerFilter() { return intValue(SelectedCallLogOwnerFilterKey, 0); }

void VQX3UserDefaultsUtil::setSelectedCallLogOwnerFilter(int filter) {
    defaults().setInteger(SelectedCallLogOwnerFilterKey, filter);
}

bool VQX3UserDefaultsUtil::isNexboardVideoCallingFlyoutDisabled() {
    return boolValue(NexboardVideoCallingMuteMicFlyoutDisabledKey, false);
}

void VQX3UserDefaultsUtil::setNexboardVideoCallingFlyoutDisabled(bool disabled) {
    defaults().setBool(NexboardVideoCallingMuteMicFlyoutDisabledKey, disabled);
}

bool VQX3UserDefaultsUtil::isNexboardVideoCallingModeratorUnmutedFlyoutDisabled() {
    return boolValue(NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey, false);
}

void VQX3UserDefaultsUtil::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled(bool disabled) {
    defaults().setBool(NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey, disabled);
}

int VQX3UserDefaultsUtil::lastMaxPreferredVideoChannelCount() {
    return intValue(LastMaxPreferredVideoChannelCountKey, 4);
}

void VQX3UserDefaultsUtil::setLastMaxPreferredVideoChannelCount(int count) {
    defaults().setInteger(LastMaxPreferredVideoChannelCountKey, count);
}

bool VQX3UserDefaultsUtil::shouldHideUserNameBanners() { return boolValue(ShouldHideUserNameBannersKey, false); }

void VQX3UserDefaultsUtil::setShouldHideUserNameBanners(bool hide) {
    setUserDefaultsValue(hide, ShouldHideUserNameBannersKey, NilValuePolicyKeepStoredValue);
}

bool VQX3UserDefaultsUtil::shouldSkipInApplicationTutorial() {
    const QString stored = defaults().stringForKey(InApplicationTutorialLastVersionKey);
    return !stored.isNull() && stored == Bundle::mainBundle().bundleVersion();
}

void VQX3UserDefaultsUtil::setShouldSkipInApplicationTutorial(bool skip) {
    setUserDefaultsValue(skip ? stringValue(Bundle::mainBundle().bundleVersion()) : QVariant(),
                         InApplicationTutorialLastVersionKey, NilValuePolicyRemoveKey);
}

bool VQX3UserDefaultsUtil::debugModeEnabled() { return defaults().boolForKey(EnableDebugModeKey); }

QString VQX3UserDefaultsUtil::currentUserId() {
    std::function<QString()> provider;
    {
        std::lock_guard lock(providers().mutex);
        provider = providers().currentUserId;
    }
    QString userId = provider ? provider() : provisionedSipUserName();
    if (userId.isEmpty()) {
        userId = QString(); // an empty name is no user
    }
    VQX3Log::debug("[%@] currentUserId: %@", ClassName, stringValue(userId));
    return userId;
}

QVariantMap VQX3UserDefaultsUtil::allOtherPhones() {
    QVariantMap phones;
    const QVariantMap stored = defaults().dictionaryForKey(OtherPhonesKey);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QVariantList) {
            phones.insert(it.key(), typedOtherPhones(it.value()));
        }
    }
    VQX3Log::debug("[%@] Getting all other phones %@", ClassName, phones);
    return phones;
}

QVariantList VQX3UserDefaultsUtil::otherPhones() {
    logCalledMethod(__func__);
    const QString userId = currentUserId();
    if (userId.isNull()) {
        return {};
    }
    return allOtherPhones().value(userId).toList();
}

void VQX3UserDefaultsUtil::saveOtherPhones(const QVariantList& phones) {
    logCalledMethod(__func__);
    const QString userId = currentUserId();
    if (userId.isNull()) {
        return;
    }
    QVariantMap all = allOtherPhones();
    all.insert(userId, typedOtherPhones(phones));
    VQX3Log::debug("[%@] Saving other phones %@", ClassName, all);
    defaults().setObject(OtherPhonesKey, all);
    defaults().synchronize();
}

QVariantMap VQX3UserDefaultsUtil::allLastOtherPhones() {
    QVariantMap destinations;
    const QVariantMap stored = defaults().dictionaryForKey(LastOtherPhonesKey);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (it.value().typeId() == QMetaType::QString) {
            destinations.insert(it.key(), it.value());
        }
    }
    VQX3Log::debug("[%@] Getting all last other phones %@", ClassName, destinations);
    return destinations;
}

QString VQX3UserDefaultsUtil::lastOtherPhone() {
    logCalledMethod(__func__);
    const QString userId = currentUserId();
    if (userId.isNull()) {
        return {};
    }
    return allLastOtherPhones().value(userId).toString();
}

void VQX3UserDefaultsUtil::saveLastOtherPhone(const QString& destination) {
    logCalledMethod(__func__);
    const QString userId = currentUserId();
    if (userId.isNull()) {
        return;
    }
    QVariantMap all = allLastOtherPhones();
    if (destination.isNull()) {
        all.remove(userId);
    } else {
        all.insert(userId, destination);
    }
    VQX3Log::debug("[%@] Saving last other phones %@", ClassName, all);
    defaults().setObject(LastOtherPhonesKey, all);
    defaults().synchronize();
}

bool VQX3UserDefaultsUtil::contactGroupExpandedWithIdentifier(const QString& identifier) {
    return defaults().dictionaryForKey(ContactGroupsExpandedKey).value(identifier).toBool();
}

void VQX3UserDefaultsUtil::setContactGroupExpanded(bool expanded, const QString& identifier) {
    if (identifier.isEmpty()) {
        return;
    }
    QVariantMap groups = defaults().dictionaryForKey(ContactGroupsExpandedKey);
    groups.insert(identifier, expanded);
    defaults().setObject(ContactGroupsExpandedKey, groups);
    defaults().synchronize();
}

bool VQX3UserDefaultsUtil::groupsSectionExpanded() { return boolValue(ContactGroupsSectionExpandedKey, true); }

void VQX3UserDefaultsUtil::setGroupsSectionExpanded(bool expanded) {
    defaults().setBool(ContactGroupsSectionExpandedKey, expanded);
    defaults().synchronize();
}

bool VQX3UserDefaultsUtil::contactsSectionExpanded() { return boolValue(ContactsSectionExpandedKey, true); }

void VQX3UserDefaultsUtil::setContactsSectionExpanded(bool expanded) {
    defaults().setBool(ContactsSectionExpandedKey, expanded);
    defaults().synchronize();
}

bool VQX3UserDefaultsUtil::isShowingAlertDisabledForKey(const QString& key) {
    return userDefaultsValueForKey(key).toBool();
}

void VQX3UserDefaultsUtil::disableShowingAlertForKey(const QString& key) {
    setUserDefaultsValue(true, key, NilValuePolicyRemoveKey);
}
