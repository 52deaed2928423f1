#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Util = VQX3UserDefaultsUtil;
using Devices = VQX3DeviceDefaults;
using Accounts = VQX3AccountDefaults;
using Lists = VQX3ListDefaults;
using OtherPhones = VQX3OtherPhoneDefaults;

namespace {

UserDefaults& store() { return UserDefaults::standardUserDefaults(); }

// What the file holds now, without waiting for the event loop's save.
QVariantMap fileContents() { return PropertyList::readFile(store().filePath()).toMap(); }

QVariantMap phone(const QString& number, const QString& label) {
    return {{OtherPhones::OtherPhonePhoneKey, number}, {OtherPhones::OtherPhoneLabelKey, label}};
}

} // namespace

TEST(VQX3UserDefaultsUtilTest, ReadsWithNothingStored) {
    EXPECT_EQ(Devices::lastMaxPreferredVideoChannelCount(), 4);
    EXPECT_TRUE(Lists::groupsSectionExpanded());
    EXPECT_TRUE(Lists::contactsSectionExpanded());
    EXPECT_FALSE(Lists::contactGroupExpandedWithIdentifier("group-1"));
    EXPECT_TRUE(Devices::preferredCameraDevices().isEmpty());
    EXPECT_FALSE(Lists::selectedCalendars().has_value());
    EXPECT_FALSE(Accounts::presentationOnlyModeCallbacks().has_value());
    EXPECT_TRUE(Devices::ringingDevicesVolumes().isEmpty());
    EXPECT_EQ(Devices::selectedVideoLayout(), 0u);
    EXPECT_EQ(Lists::selectedContactFilter(), 0);
    EXPECT_TRUE(Accounts::lastUsedVerdakUserName().isNull());
    EXPECT_TRUE(Accounts::lastRegistrationDate().isNull());
    EXPECT_FALSE(Util::debugModeEnabled());
    EXPECT_FALSE(Util::shouldSkipInApplicationTutorial());
    EXPECT_TRUE(Util::currentUserId().isNull());
    EXPECT_TRUE(OtherPhones::otherPhones().isEmpty());
    EXPECT_TRUE(OtherPhones::lastOtherPhone().isNull());
}

TEST(VQX3UserDefaultsUtilTest, FlagsLandUnderTheirKeys) {
    const struct {
        const QString& key;
        void (*set)(bool);
        bool (*get)();
        bool absent;
    } flags[] = {
        {Accounts::DontShowBackButtonOnJoinMeetingViewKey, Accounts::setDontShowBackButtonOnJoinMeetingView,
         Accounts::dontShowBackButtonOnJoinMeetingView, false},
        {Accounts::PrukAccountExistsKey, Accounts::setPrukAccountExists, Accounts::prukAccountExists, false},
        {Accounts::OAuthCanShowBrowserByUserActionOnlyKey, Accounts::setOAuthCanShowBrowserByUserActionOnly,
         Accounts::oAuthCanShowBrowserByUserActionOnly, false},
        {Util::GoogleAnalyticsManualOptOutKey, Util::setAnalyticsManualOptOut, Util::analyticsManualOptOut, false},
        {Util::QIBAddressValidationManualOptOutKey, Util::setQibAddressValidationManualOptOut,
         Util::qibAddressValidationManualOptOut, false},
        {Util::CheckForConfigurationUpdatesOnStartupKey, Util::setCheckForConfigurationUpdatesOnStartup,
         Util::checkForConfigurationUpdatesOnStartup, false},
        {Util::CheckForApplicationUpdatesOnStartupKey, Util::setCheckForApplicationUpdatesOnStartup,
         Util::checkForApplicationUpdatesOnStartup, false},
        {Devices::NexboardVideoCallingMuteMicFlyoutDisabledKey, Devices::setNexboardVideoCallingFlyoutDisabled,
         Devices::isNexboardVideoCallingFlyoutDisabled, false},
        {Devices::NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey,
         Devices::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled,
         Devices::isNexboardVideoCallingModeratorUnmutedFlyoutDisabled, false},
        {Devices::ShouldHideUserNameBannersKey, Devices::setShouldHideUserNameBanners,
         Devices::shouldHideUserNameBanners, false},
        {Lists::ContactGroupsSectionExpandedKey, Lists::setGroupsSectionExpanded, Lists::groupsSectionExpanded, true},
        {Lists::ContactsSectionExpandedKey, Lists::setContactsSectionExpanded, Lists::contactsSectionExpanded, true},
    };
    for (const auto& flag : flags) {
        flag.set(!flag.absent);
        EXPECT_EQ(flag.get(), !flag.absent) << flag.key.toStdString();
        EXPECT_EQ(store().objectForKey(flag.key), QVariant(!flag.absent)) << flag.key.toStdString();
        flag.set(flag.absent);
        EXPECT_EQ(flag.get(), flag.absent) << flag.key.toStdString();
    }
    // the writes that synchronise reach the file at once
    const QVariantMap file = fileContents();
    for (const QString& key : {Accounts::OAuthCanShowBrowserByUserActionOnlyKey, Lists::ContactGroupsSectionExpandedKey,
                               Lists::ContactsSectionExpandedKey}) {
        EXPECT_TRUE(file.contains(key)) << key.toStdString();
    }
    store().setObject(Util::EnableDebugModeKey, true); // placed in the store from outside
    EXPECT_TRUE(Util::debugModeEnabled());
}

TEST(VQX3UserDefaultsUtilTest, TextsAndNumbersLandUnderTheirKeys) {
    const struct {
        const QString& key;
        void (*set)(const QString&);
        QString (*get)();
    } texts[] = {
        {Accounts::LastUsedVerdakUserNameKey, Accounts::setLastUsedVerdakUserName, Accounts::lastUsedVerdakUserName},
        {Accounts::LastUsedVerdakURLStringKey, Accounts::setLastUsedVerdakURLString, Accounts::lastUsedVerdakURLString},
        {Accounts::LastUsedRoomSystemIPKey, Accounts::setLastUsedRoomSystemIP, Accounts::lastUsedRoomSystemIP},
        {Accounts::OAuthLocationURIKey, Accounts::setOAuthLocationURI, Accounts::oAuthLocationURI},
        {Util::PreviousBundleVersionKey, Util::setPreviousBundleVersion, Util::previousBundleVersion},
    };
    for (const auto& text : texts) {
        text.set("value");
        EXPECT_EQ(text.get(), "value") << text.key.toStdString();
        EXPECT_EQ(store().stringForKey(text.key), "value") << text.key.toStdString();
        text.set(QString()); // a null string removes the key
        EXPECT_FALSE(store().contains(text.key)) << text.key.toStdString();
    }

    const struct {
        const QString& key;
        void (*set)(int);
        int (*get)();
    } numbers[] = {
        {Lists::SelectedContactFilterKey, Lists::saveSelectedContactFilter, Lists::selectedContactFilter},
        {Lists::SelectedCallLogActionFilterKey, Lists::setSelectedCallLogActionFilter,
         Lists::selectedCallLogActionFilter},
        {Lists::SelectedCallLogOwnerFilterKey, Lists::setSelectedCallLogOwnerFilter, Lists::selectedCallLogOwnerFilter},
        {Devices::LastMaxPreferredVideoChannelCountKey, Devices::setLastMaxPreferredVideoChannelCount,
         Devices::lastMaxPreferredVideoChannelCount},
    };
    for (const auto& number : numbers) {
        number.set(0);
        EXPECT_EQ(number.get(), 0) << number.key.toStdString();
        number.set(9);
        EXPECT_EQ(store().integerForKey(number.key), 9) << number.key.toStdString();
    }
    Devices::saveSelectedVideoLayout(3);
    EXPECT_EQ(Devices::selectedVideoLayout(), 3u);
    EXPECT_EQ(store().integerForKey(Devices::VerdakVideoLayoutKey), 3);

    const QDateTime registered(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC);
    Accounts::setLastRegistrationDate(registered);
    EXPECT_EQ(Accounts::lastRegistrationDate(), registered);
    Accounts::setLastRegistrationDate(QDateTime());
    EXPECT_FALSE(store().contains(Accounts::LastRegistrationDateKey));

    Lists::saveSelectedCalendars(QStringList{"cal-1", "cal-2"});
    EXPECT_EQ(Lists::selectedCalendars(), QStringList({"cal-1", "cal-2"}));
    Lists::saveSelectedCalendars(std::nullopt);
    EXPECT_FALSE(store().contains(Lists::SelectedCalendarsKey));

    Devices::saveRingingDevicesVolumes({{"Speakers", 0.5}});
    EXPECT_EQ(Devices::ringingDevicesVolumes().value("Speakers").toDouble(), 0.5);
    Devices::savePreferredCameraDevices({"cam-1"});
    EXPECT_EQ(Devices::preferredCameraDevices(), QVariantList({"cam-1"}));
    store().setObject(Util::GoogleAnalyticsTrackingIDKey, "UA-1");
    EXPECT_EQ(Util::googleAnalyticsTrackingID(), "UA-1");
}

TEST(VQX3UserDefaultsUtilTest, GenericWriterRefusesEmptyKeysAndAppliesTheNilPolicy) {
    TestSupport::LogCapture log;
    Util::setUserDefaultsValue(1, QString(), Util::NilValuePolicyRemoveKey);
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] Key  cannot be nil when writing to NSUserDefaults. { Called "
                             "from: VQX3UserDefaultsUtil }",
                             KXULogLevel::Error));
    EXPECT_FALSE(Util::userDefaultsValueForKey(QString()).isValid());
    EXPECT_TRUE(
        log.contains("[VQX3UserDefaultsUtil] Key cannot be nil when reading from NSUserDefaults.", KXULogLevel::Error));

    Accounts::setPresentationOnlyModeCallbacks(QStringList{"555"});
    Accounts::setPresentationOnlyModeCallbacks(std::nullopt);
    EXPECT_EQ(Accounts::presentationOnlyModeCallbacks(), QStringList({"555"}));
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] Attempt to write nil into NSUserDefaults. { Called from: "
                             "VQX3UserDefaultsUtil }",
                             KXULogLevel::Debug));

    Util::setUserDefaultsValue("kept", "VQX3Other", Util::NilValuePolicyKeepStoredValue);
    Util::setUserDefaultsValue(QVariant(), "VQX3Other", 7);
    EXPECT_EQ(Util::userDefaultsValueForKey("VQX3Other").toString(), "kept");
    Util::setUserDefaultsValue(QVariant(), "VQX3Other", Util::NilValuePolicyRemoveKey);
    EXPECT_FALSE(store().contains("VQX3Other"));

    EXPECT_FALSE(Util::isShowingAlertDisabledForKey(Util::DontShowAgainCallControlLockedAlertKey));
    Util::disableShowingAlertForKey(Util::DontShowAgainCallControlLockedAlertKey);
    EXPECT_TRUE(Util::isShowingAlertDisabledForKey(Util::DontShowAgainCallControlLockedAlertKey));
}

TEST(VQX3UserDefaultsUtilTest, LastUsedCallbackNumbers) {
    EXPECT_FALSE(Accounts::addLastUsedCallbackNumber("").has_value());
    for (const char* number : {"1", "2", "3", "4", "5"}) {
        Accounts::addLastUsedCallbackNumber(number);
    }
    EXPECT_EQ(Accounts::addLastUsedCallbackNumber(""), QStringList({"5", "4", "3", "2", "1"}));
    EXPECT_EQ(Accounts::addLastUsedCallbackNumber("3"), QStringList({"3", "5", "4", "2", "1"}));
    EXPECT_EQ(Accounts::addLastUsedCallbackNumber("6"), QStringList({"6", "3", "5", "4", "2"}));
    EXPECT_EQ(store().stringArrayForKey(Accounts::PresentationOnlyModeCallbacksKey),
              QStringList({"6", "3", "5", "4", "2"}));
}

TEST(VQX3UserDefaultsUtilTest, VideoWindowPosition) {
    Util::setMainWindowScreenGeometryProvider([] { return QRect(100, 50, 801, 600); });
    EXPECT_EQ(Devices::preferredVideoWindowPosition(), QPointF(500.5, 350));
    store().setDouble(Devices::PreferredVideoWindowXPositionKey, 10);
    EXPECT_EQ(Devices::preferredVideoWindowPosition(), QPointF(500.5, 350)); // one coordinate alone does not count
    EXPECT_FALSE(store().contains(Devices::PreferredVideoWindowYPositionKey));

    TestSupport::LogCapture log;
    Devices::savePreferredVideoWindowPosition(QPointF(12.5, 30));
    EXPECT_EQ(Devices::preferredVideoWindowPosition(), QPointF(12.5, 30));
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] Saving position {12.5, 30}", KXULogLevel::Debug));
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] Restoring position {12.5, 30}", KXULogLevel::Debug));

    store().removeObject(Devices::PreferredVideoWindowXPositionKey);
    Util::setMainWindowScreenGeometryProvider([] { return QRect(); });
    EXPECT_EQ(Devices::preferredVideoWindowPosition(), QPointF(0, 0));
    Util::setMainWindowScreenGeometryProvider(nullptr);
    const QRectF primary = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Devices::preferredVideoWindowPosition(),
              primary.topLeft() + QPointF(primary.width(), primary.height()) / 2);
}

TEST(VQX3UserDefaultsUtilTest, OtherPhonesArePerUserTypedDictionaries) {
    OtherPhones::saveOtherPhones({phone("555", "Home")}); // no user yet: nothing stored
    OtherPhones::saveLastOtherPhone("555");
    EXPECT_FALSE(store().contains(OtherPhones::OtherPhonesKey));
    EXPECT_FALSE(store().contains(OtherPhones::LastOtherPhonesKey));

    QString user = "alice";
    Util::setCurrentUserIdProvider([&] { return user; });
    OtherPhones::saveOtherPhones({phone("555", "Home"), phone("777", "Mobile")});
    OtherPhones::saveLastOtherPhone("777");
    user = "bob";
    OtherPhones::saveOtherPhones({phone("999", "Other")});
    OtherPhones::saveLastOtherPhone("999");
    OtherPhones::saveOtherPhones({}); // bob's list emptied, alice's untouched
    OtherPhones::saveLastOtherPhone(QString());
    EXPECT_TRUE(OtherPhones::otherPhones().isEmpty());
    EXPECT_TRUE(OtherPhones::lastOtherPhone().isNull());

    // synchronised at once, as plain property-list values
    const QVariantMap file = fileContents();
    const QVariantMap expectedPhones{{"alice", QVariantList{phone("555", "Home"), phone("777", "Mobile")}},
                                     {"bob", QVariantList{}}};
    EXPECT_EQ(file.value(OtherPhones::OtherPhonesKey).toMap(), expectedPhones);
    EXPECT_EQ(file.value(OtherPhones::LastOtherPhonesKey).toMap(), QVariantMap({{"alice", "777"}}));

    user = "alice";
    EXPECT_EQ(OtherPhones::otherPhones(), expectedPhones.value("alice").toList());
    EXPECT_EQ(OtherPhones::lastOtherPhone(), "777");
    user = QString();
    EXPECT_TRUE(OtherPhones::otherPhones().isEmpty());
}

TEST(VQX3UserDefaultsUtilTest, StoredValuesOfAnotherShapeReadAsEmpty) {
    Util::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    store().setObject(OtherPhones::OtherPhonesKey, QByteArray("bplist00 archived object graph"));
    store().setObject(OtherPhones::LastOtherPhonesKey, QByteArray("bplist00"));
    EXPECT_TRUE(OtherPhones::allOtherPhones().isEmpty());
    EXPECT_TRUE(OtherPhones::lastOtherPhone().isNull());

    store().setObject(OtherPhones::OtherPhonesKey,
                      QVariantMap{{"alice", QVariantList{QVariantMap{{"phone", "555"}, {"label", 3}, {"extra", "x"}},
                                                         "not a record"}},
                                  {"bob", "not a list"}});
    store().setObject(OtherPhones::LastOtherPhonesKey, QVariantMap{{"alice", QVariantList{"555"}}});
    EXPECT_EQ(OtherPhones::allOtherPhones(), QVariantMap({{"alice", QVariantList{QVariantMap{{"phone", "555"}}}}}));
    EXPECT_TRUE(OtherPhones::lastOtherPhone().isNull());
    store().setObject(Accounts::PresentationOnlyModeCallbacksKey, "555");
    EXPECT_FALSE(Accounts::presentationOnlyModeCallbacks().has_value());
}

TEST(VQX3UserDefaultsUtilTest, ContactGroupExpansion) {
    Lists::setContactGroupExpanded(true, "g1");
    Lists::setContactGroupExpanded(false, "g2");
    EXPECT_TRUE(Lists::contactGroupExpandedWithIdentifier("g1"));
    EXPECT_FALSE(Lists::contactGroupExpandedWithIdentifier("g2"));
    EXPECT_FALSE(Lists::contactGroupExpandedWithIdentifier("g3"));
    EXPECT_EQ(fileContents().value(Lists::ContactGroupsExpandedKey).toMap(),
              QVariantMap({{"g1", true}, {"g2", false}}));
}

TEST(VQX3UserDefaultsUtilTest, TutorialIsSkippedOnlyForTheVersionItWasCompletedIn) {
    Util::setShouldSkipInApplicationTutorial(true);
    EXPECT_EQ(store().stringForKey(Util::InApplicationTutorialLastVersionKey), Bundle::mainBundle().bundleVersion());
    EXPECT_TRUE(Util::shouldSkipInApplicationTutorial());

    QTemporaryDir resources;
    QVariantMap info = Bundle::mainBundle().infoDictionary();
    info.insert("CFBundleVersion", "9.9.9.9");
    ASSERT_TRUE(PropertyList::writeFile(resources.filePath("Info.plist"), info));
    Bundle::setMainBundle(resources.path());
    EXPECT_FALSE(Util::shouldSkipInApplicationTutorial());

    Util::setShouldSkipInApplicationTutorial(true);
    EXPECT_TRUE(Util::shouldSkipInApplicationTutorial());
    Util::setShouldSkipInApplicationTutorial(false);
    EXPECT_FALSE(store().contains(Util::InApplicationTutorialLastVersionKey));
}

TEST(VQX3UserDefaultsUtilTest, CurrentUserIdIsReadFreshAndLogged) {
    TestSupport::LogCapture log;
    int calls = 0;
    Util::setCurrentUserIdProvider([&] { return QStringLiteral("sip-%1").arg(++calls); });
    EXPECT_EQ(Util::currentUserId(), "sip-1");
    EXPECT_EQ(Util::currentUserId(), "sip-2");
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] currentUserId: sip-2", KXULogLevel::Debug));
    Util::setCurrentUserIdProvider([] { return QStringLiteral(""); });
    EXPECT_TRUE(Util::currentUserId().isNull());
}
