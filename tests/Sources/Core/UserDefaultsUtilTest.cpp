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

namespace {

UserDefaults& store() { return UserDefaults::standardUserDefaults(); }

// What the file holds now, without waiting for the event loop's save.
QVariantMap fileContents() { return PropertyList::readFile(store().filePath()).toMap(); }

QVariantMap phone(const QString& number, const QString& label) {
    return {{Util::OtherPhonePhoneKey, number}, {Util::OtherPhoneLabelKey, label}};
}

} // namespace

TEST(VQX3UserDefaultsUtilTest, ReadsWithNothingStored) {
    EXPECT_EQ(Util::lastMaxPreferredVideoChannelCount(), 4);
    EXPECT_TRUE(Util::groupsSectionExpanded());
    EXPECT_TRUE(Util::contactsSectionExpanded());
    EXPECT_FALSE(Util::contactGroupExpandedWithIdentifier("group-1"));
    EXPECT_TRUE(Util::preferredCameraDevices().isEmpty());
    EXPECT_FALSE(Util::selectedCalendars().has_value());
    EXPECT_FALSE(Util::presentationOnlyModeCallbacks().has_value());
    EXPECT_TRUE(Util::ringingDevicesVolumes().isEmpty());
    EXPECT_EQ(Util::selectedVideoLayout(), 0u);
    EXPECT_EQ(Util::selectedContactFilter(), 0);
    EXPECT_TRUE(Util::lastUsedVerdakUserName().isNull());
    EXPECT_TRUE(Util::lastRegistrationDate().isNull());
    EXPECT_FALSE(Util::debugModeEnabled());
    EXPECT_FALSE(Util::shouldSkipInApplicationTutorial());
    EXPECT_TRUE(Util::currentUserId().isNull());
    EXPECT_TRUE(Util::otherPhones().isEmpty());
    EXPECT_TRUE(Util::lastOtherPhone().isNull());
}

TEST(VQX3UserDefaultsUtilTest, FlagsLandUnderTheirKeys) {
    const struct {
        const QString& key;
        void (*set)(bool);
        bool (*get)();
        bool absent;
    } flags[] = {
        {Util::DontShowBackButtonOnJoinMeetingViewKey, Util::setDontShowBackButtonOnJoinMeetingView,
         Util::dontShowBackButtonOnJoinMeetingView, false},
        {Util::PrukAccountExistsKey, Util::setPrukAccountExists, Util::prukAccountExists, false},
        {Util::OAuthCanShowBrowserByUserActionOnlyKey, Util::setOAuthCanShowBrowserByUserActionOnly,
         Util::oAuthCanShowBrowserByUserActionOnly, false},
        {Util::GoogleAnalyticsManualOptOutKey, Util::setAnalyticsManualOptOut, Util::analyticsManualOptOut, false},
        {Util::QIBAddressValidationManualOptOutKey, Util::setQibAddressValidationManualOptOut,
         Util::qibAddressValidationManualOptOut, false},
        {Util::CheckForConfigurationUpdatesOnStartupKey, Util::setCheckForConfigurationUpdatesOnStartup,
         Util::checkForConfigurationUpdatesOnStartup, false},
        {Util::CheckForApplicationUpdatesOnStartupKey, Util::setCheckForApplicationUpdatesOnStartup,
         Util::checkForApplicationUpdatesOnStartup, false},
        {Util::NexboardVideoCallingMuteMicFlyoutDisabledKey, Util::setNexboardVideoCallingFlyoutDisabled,
         Util::isNexboardVideoCallingFlyoutDisabled, false},
        {Util::NexboardVideoCallingMuteMicModeratorUnmutedFlyoutDisabledKey,
         Util::setNexboardVideoCallingModeratorUnmutedFlyoutDisabled,
         Util::isNexboardVideoCallingModeratorUnmutedFlyoutDisabled, false},
        {Util::ShouldHideUserNameBannersKey, Util::setShouldHideUserNameBanners, Util::shouldHideUserNameBanners,
         false},
        {Util::ContactGroupsSectionExpandedKey, Util::setGroupsSectionExpanded, Util::groupsSectionExpanded, true},
        {Util::ContactsSectionExpandedKey, Util::setContactsSectionExpanded, Util::contactsSectionExpanded, true},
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
    for (const QString& key : {Util::OAuthCanShowBrowserByUserActionOnlyKey, Util::ContactGroupsSectionExpandedKey,
                               Util::ContactsSectionExpandedKey}) {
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
        {Util::LastUsedVerdakUserNameKey, Util::setLastUsedVerdakUserName, Util::lastUsedVerdakUserName},
        {Util::LastUsedVerdakURLStringKey, Util::setLastUsedVerdakURLString, Util::lastUsedVerdakURLString},
        {Util::LastUsedRoomSystemIPKey, Util::setLastUsedRoomSystemIP, Util::lastUsedRoomSystemIP},
        {Util::OAuthLocationURIKey, Util::setOAuthLocationURI, Util::oAuthLocationURI},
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
        {Util::SelectedContactFilterKey, Util::saveSelectedContactFilter, Util::selectedContactFilter},
        {Util::SelectedCallLogActionFilterKey, Util::setSelectedCallLogActionFilter, Util::selectedCallLogActionFilter},
        {Util::SelectedCallLogOwnerFilterKey, Util::setSelectedCallLogOwnerFilter, Util::selectedCallLogOwnerFilter},
        {Util::LastMaxPreferredVideoChannelCountKey, Util::setLastMaxPreferredVideoChannelCount,
         Util::lastMaxPreferredVideoChannelCount},
    };
    for (const auto& number : numbers) {
        number.set(0);
        EXPECT_EQ(number.get(), 0) << number.key.toStdString();
        number.set(9);
        EXPECT_EQ(store().integerForKey(number.key), 9) << number.key.toStdString();
    }
    Util::saveSelectedVideoLayout(3);
    EXPECT_EQ(Util::selectedVideoLayout(), 3u);
    EXPECT_EQ(store().integerForKey(Util::VerdakVideoLayoutKey), 3);

    const QDateTime registered(QDate(2026, 2, 3), QTime(4, 5, 6), Qt::UTC);
    Util::setLastRegistrationDate(registered);
    EXPECT_EQ(Util::lastRegistrationDate(), registered);
    Util::setLastRegistrationDate(QDateTime());
    EXPECT_FALSE(store().contains(Util::LastRegistrationDateKey));

    Util::saveSelectedCalendars(QStringList{"cal-1", "cal-2"});
    EXPECT_EQ(Util::selectedCalendars(), QStringList({"cal-1", "cal-2"}));
    Util::saveSelectedCalendars(std::nullopt);
    EXPECT_FALSE(store().contains(Util::SelectedCalendarsKey));

    Util::saveRingingDevicesVolumes({{"Speakers", 0.5}});
    EXPECT_EQ(Util::ringingDevicesVolumes().value("Speakers").toDouble(), 0.5);
    Util::savePreferredCameraDevices({"cam-1"});
    EXPECT_EQ(Util::preferredCameraDevices(), QVariantList({"cam-1"}));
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

    Util::setPresentationOnlyModeCallbacks(QStringList{"555"});
    Util::setPresentationOnlyModeCallbacks(std::nullopt);
    EXPECT_EQ(Util::presentationOnlyModeCallbacks(), QStringList({"555"}));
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
    EXPECT_FALSE(Util::addLastUsedCallbackNumber("").has_value());
    for (const char* number : {"1", "2", "3", "4", "5"}) {
        Util::addLastUsedCallbackNumber(number);
    }
    EXPECT_EQ(Util::addLastUsedCallbackNumber(""), QStringList({"5", "4", "3", "2", "1"}));
    EXPECT_EQ(Util::addLastUsedCallbackNumber("3"), QStringList({"3", "5", "4", "2", "1"}));
    EXPECT_EQ(Util::addLastUsedCallbackNumber("6"), QStringList({"6", "3", "5", "4", "2"}));
    EXPECT_EQ(store().stringArrayForKey(Util::PresentationOnlyModeCallbacksKey),
              QStringList({"6", "3", "5", "4", "2"}));
}

TEST(VQX3UserDefaultsUtilTest, VideoWindowPosition) {
    Util::setMainWindowScreenGeometryProvider([] { return QRect(100, 50, 801, 600); });
    EXPECT_EQ(Util::preferredVideoWindowPosition(), QPointF(500.5, 350));
    store().setDouble(Util::PreferredVideoWindowXPositionKey, 10);
    EXPECT_EQ(Util::preferredVideoWindowPosition(), QPointF(500.5, 350)); // one coordinate alone does not count
    EXPECT_FALSE(store().contains(Util::PreferredVideoWindowYPositionKey));

    TestSupport::LogCapture log;
    Util::savePreferredVideoWindowPosition(QPointF(12.5, 30));
    EXPECT_EQ(Util::preferredVideoWindowPosition(), QPointF(12.5, 30));
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] Saving position {12.5, 30}", KXULogLevel::Debug));
    EXPECT_TRUE(log.contains("[VQX3UserDefaultsUtil] Restoring position {12.5, 30}", KXULogLevel::Debug));

    store().removeObject(Util::PreferredVideoWindowXPositionKey);
    Util::setMainWindowScreenGeometryProvider([] { return QRect(); });
    EXPECT_EQ(Util::preferredVideoWindowPosition(), QPointF(0, 0));
    Util::setMainWindowScreenGeometryProvider(nullptr);
    const QRectF primary = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(Util::preferredVideoWindowPosition(), primary.topLeft() + QPointF(primary.width(), primary.height()) / 2);
}

TEST(VQX3UserDefaultsUtilTest, OtherPhonesArePerUserTypedDictionaries) {
    Util::saveOtherPhones({phone("555", "Home")}); // no user yet: nothing stored
    Util::saveLastOtherPhone("555");
    EXPECT_FALSE(store().contains(Util::OtherPhonesKey));
    EXPECT_FALSE(store().contains(Util::LastOtherPhonesKey));

    QString user = "alice";
    Util::setCurrentUserIdProvider([&] { return user; });
    Util::saveOtherPhones({phone("555", "Home"), phone("777", "Mobile")});
    Util::saveLastOtherPhone("777");
    user = "bob";
    Util::saveOtherPhones({phone("999", "Other")});
    Util::saveLastOtherPhone("999");
    Util::saveOtherPhones({}); // bob's list emptied, alice's untouched
    Util::saveLastOtherPhone(QString());
    EXPECT_TRUE(Util::otherPhones().isEmpty());
    EXPECT_TRUE(Util::lastOtherPhone().isNull());

    // synchronised at once, as plain property-list values
    const QVariantMap file = fileContents();
    const QVariantMap expectedPhones{{"alice", QVariantList{phone("555", "Home"), phone("777", "Mobile")}},
                                     {"bob", QVariantList{}}};
    EXPECT_EQ(file.value(Util::OtherPhonesKey).toMap(), expectedPhones);
    EXPECT_EQ(file.value(Util::LastOtherPhonesKey).toMap(), QVariantMap({{"alice", "777"}}));

    user = "alice";
    EXPECT_EQ(Util::otherPhones(), expectedPhones.value("alice").toList());
    EXPECT_EQ(Util::lastOtherPhone(), "777");
    user = QString();
    EXPECT_TRUE(Util::otherPhones().isEmpty());
}

TEST(VQX3UserDefaultsUtilTest, StoredValuesOfAnotherShapeReadAsEmpty) {
    Util::setCurrentUserIdProvider([] { return QStringLiteral("alice"); });
    store().setObject(Util::OtherPhonesKey, QByteArray("bplist00 archived object graph"));
    store().setObject(Util::LastOtherPhonesKey, QByteArray("bplist00"));
    EXPECT_TRUE(Util::allOtherPhones().isEmpty());
    EXPECT_TRUE(Util::lastOtherPhone().isNull());

    store().setObject(Util::OtherPhonesKey,
                      QVariantMap{{"alice", QVariantList{QVariantMap{{"phone", "555"}, {"label", 3}, {"extra", "x"}},
                                                         "not a record"}},
                                  {"bob", "not a list"}});
    store().setObject(Util::LastOtherPhonesKey, QVariantMap{{"alice", QVariantList{"555"}}});
    EXPECT_EQ(Util::allOtherPhones(), QVariantMap({{"alice", QVariantList{QVariantMap{{"phone", "555"}}}}}));
    EXPECT_TRUE(Util::lastOtherPhone().isNull());
    store().setObject(Util::PresentationOnlyModeCallbacksKey, "555");
    EXPECT_FALSE(Util::presentationOnlyModeCallbacks().has_value());
}

TEST(VQX3UserDefaultsUtilTest, ContactGroupExpansion) {
    Util::setContactGroupExpanded(true, "g1");
    Util::setContactGroupExpanded(false, "g2");
    EXPECT_TRUE(Util::contactGroupExpandedWithIdentifier("g1"));
    EXPECT_FALSE(Util::contactGroupExpandedWithIdentifier("g2"));
    EXPECT_FALSE(Util::contactGroupExpandedWithIdentifier("g3"));
    EXPECT_EQ(fileContents().value(Util::ContactGroupsExpandedKey).toMap(), QVariantMap({{"g1", true}, {"g2", false}}));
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
