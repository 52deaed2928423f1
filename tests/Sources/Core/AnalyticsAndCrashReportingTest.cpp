#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/KXU/KXUAnalyticsTracker.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3AnalyticsAppRunningEventReporter.h"
#include "Sources/Core/VQX3CrashReporter.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>

namespace {

QList<QVariantMap> queuedHits() {
    QFile file(KXUAnalyticsTracker::sharedInstance().queueFilePath());
    QList<QVariantMap> hits;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                hits << QJsonDocument::fromJson(line).toVariant().toMap();
            }
        }
    }
    return hits;
}

} // namespace

TEST(AnalyticsTest, TrackingStartsPausedAndReportsCarryTheirFixedWords) {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    auto& tracker = KXUAnalyticsTracker::sharedInstance();
    ASSERT_TRUE(tracker.isInitialized());
    EXPECT_EQ(tracker.trackingIdentifier(), QStringLiteral("UA-TEST-1"));
    EXPECT_FALSE(tracker.isRunning()) << "nothing is sent before start";
    VQX3Analytics::reportAutoConfigurationResult(nullptr, false);
    EXPECT_TRUE(queuedHits().isEmpty());

    VQX3Analytics::start();
    const Error failure(KXErrorDomain, 736);
    VQX3Analytics::reportAutoConfigurationResult(nullptr, true);
    VQX3Analytics::reportAutoConfigurationResult(&failure, false);
    const auto hits = queuedHits();
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].value("category").toString(), QStringLiteral("configuration"));
    EXPECT_EQ(hits[0].value("action").toString(), QStringLiteral("autoConfigAttempt"));
    EXPECT_EQ(hits[0].value("label").toString(), QStringLiteral("successful_authReq"));
    EXPECT_EQ(hits[1].value("label").toString(), QStringLiteral("failed_KXErrorClientIdentityCertificateExpired"));
    EXPECT_EQ(VQX3Analytics::levelFromError(&failure), 0);
    EXPECT_EQ(VQX3Analytics::levelFromError(nullptr), 2);
}

TEST(AnalyticsTest, CallReportsCarryTheirCategoriesActionsAndLabels) {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    const Error busy(KXErrorDomain, 306);
    struct Row {
        std::function<void()> report;
        QString category;
        QString action;
        QString label;
        qint64 value;
    };
    const Row rows[] = {
        {[] { VQX3Analytics::reportCallAccepted(1); }, "call", "accepted", "audio", 0},
        {[] { VQX3Analytics::reportCallIgnored(); }, "call", "ignored", "", 0},
        {[] { VQX3Analytics::reportCallEndReason(2); }, "call", "callEnded",
         "KXCallEndReasonDisconnectedByConferenceModerator", 0},
        {[] { VQX3Analytics::reportCallEndReason(9); }, "call", "callEnded", "Unknown", 0},
        {[&] { VQX3Analytics::reportCallDidFail(busy); }, "call", "callFailed", "KXErrorBusy", 0},
        {[] { VQX3Analytics::reportNumberOfCalls(3); }, "call", "numberOfActiveCalls", "3", 3},
        {[] { VQX3Analytics::reportCallOrigination(8); }, "call", "originateCall", "visualVoicemail", 0},
        {[] { VQX3Analytics::reportMidCallFeature(1); }, "feature", "midCallFeature", "transfer", 0},
        {[] { VQX3Analytics::reportMidCallFeature(5); }, "feature", "midCallFeature", "", 0},
        {[&] { VQX3Analytics::reportHoldCallResult(&busy); }, "call_feature", "holdCall_result", "failed_KXErrorBusy",
         0},
        {[] { VQX3Analytics::reportMergeCallResult(nullptr); }, "call_feature", "mergeCall_result", "successful", 0},
        {[] { VQX3Analytics::reportCallDuration(1.2345); }, "call", "endCallDuration", "SIP", 1234},
        {[] { VQX3Analytics::reportTimeSinceLastRegistration(2.5); }, "feature", "timeSinceLastLogin", "SIP", 2500},
    };
    for (const Row& row : rows) {
        row.report();
    }
    // A negative duration is only logged.
    TestSupport::LogCapture log;
    VQX3Analytics::reportRegistrationDuration(-1.0);
    EXPECT_TRUE(log.contains("Duration is negative", KXULogLevel::Warn));
    const auto hits = queuedHits();
    ASSERT_EQ(hits.size(), static_cast<qsizetype>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].action.toStdString() + " " + rows[i].label.toStdString());
        EXPECT_EQ(hits[i].value("category").toString(), rows[i].category);
        EXPECT_EQ(hits[i].value(hits[i].value("type") == "timing" ? "name" : "action").toString(), rows[i].action);
        EXPECT_EQ(hits[i].value("label").toString(), rows[i].label);
        EXPECT_EQ(hits[i].value("value").toLongLong(), rows[i].value);
    }
    // The origination carries the line mode and the audio kind.
    EXPECT_EQ(hits[6].value("dimensions").toStringList(), QStringList({"VOIP", "defaultAudio"}));
    EXPECT_FALSE(hits[1].contains("label")) << "a missing label is sent as nothing";
}

TEST(AnalyticsTest, TheErrorCenterReportsHowLongTheWarningTriangleStayedUp) {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    auto& center = VQX3ErrorCenter::sharedInstance();
    center.addNotification(22);
    center.addNotification(106);
    clock->advance(3.0);
    center.removeNotification(22);
    center.removeNotification(106);
    Clock::setCurrent(nullptr);
    const auto hits = queuedHits();
    ASSERT_EQ(hits.size(), 2) << "one event on the first entry, one timing on the last removal";
    EXPECT_EQ(hits[0].value("category").toString(), QStringLiteral("error"));
    EXPECT_EQ(hits[0].value("action").toString(), QStringLiteral("serviceUnavailable"));
    EXPECT_EQ(hits[0].value("label").toString(), QStringLiteral("VQX3ErrorNotificationType_22"));
    EXPECT_EQ(hits[1].value("type").toString(), QStringLiteral("timing"));
    EXPECT_EQ(hits[1].value("name").toString(), QStringLiteral("serviceUnavailable"));
    EXPECT_EQ(hits[1].value("value").toLongLong(), 3000);
}

TEST(AnalyticsTest, OutcomesCarryTheLevelOfTheirErrorAndNamesOfTheirDomain) {
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    const Error sdk(KXErrorDomain, 306);
    const Error unnamed(KXErrorDomain, 404);
    const Error update(QStringLiteral("VQX3UpdateErrorDomain"), 5);
    struct Row {
        std::function<void()> report;
        int level;
        QString action;
        QString label;
    };
    const Row rows[] = {
        {[] { VQX3Analytics::reportEnableFeatureResult(0, true, nullptr); }, 2, "sendAllCalls_Enable_result",
         "successful"},
        {[&] { VQX3Analytics::reportEnableFeatureResult(1, false, &sdk); }, 0, "callForward_Disable_result",
         "failed_KXErrorBusy"},
        {[&] { VQX3Analytics::reportParkCallResult(&unnamed); }, 0, "parkCall_result", "failed_Unknown"},
        {[&] { VQX3Analytics::reportPickupCallResult(&update); }, 0, "pickupCall_result",
         "failed_VQX3UpdateErrorDomain_5"},
        {[] { VQX3Analytics::reportQIBMesssageSendResult(nullptr); }, 2, "sendMessage", "successful"},
        {[&] { VQX3Analytics::reportContactsSearchDidFail(1, update); }, 0, "directorySearchFailed",
         "enterpriseContacts_VQX3UpdateErrorDomain_5"},
        {[&] { VQX3Analytics::reportServiceUnavailable(sdk); }, 0, "serviceUnavailable", "KXErrorBusy"},
        {[] { VQX3Analytics::reportEWSErrorNotifcationType(21); }, 0, "ewsError",
         "VQX3ExchangeVersionUnsupportedErrorNotification"},
        {[] { VQX3Analytics::reportEWSDomainConfigured(false); }, 2, "ewsDomainConfigured", "no"},
        {[] { VQX3Analytics::reportServiceUnavailableDuration(2.0); }, 0, "serviceUnavailable",
         "durationOfWarningTriangle"},
    };
    for (const Row& row : rows) {
        row.report();
    }
    const auto hits = queuedHits();
    ASSERT_EQ(hits.size(), static_cast<qsizetype>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].action.toStdString());
        EXPECT_EQ(hits[i].value("level").toInt(), rows[i].level);
        EXPECT_EQ(hits[i].value(hits[i].value("type") == "timing" ? "name" : "action").toString(), rows[i].action);
        EXPECT_EQ(hits[i].value("label").toString(), rows[i].label);
    }
}

TEST(AnalyticsTest, DirectorySearchesAreThrottledAndContactCountsBucketed) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    VQX3Analytics::reportContactsSearch(0);
    VQX3Analytics::reportContactsSearch(1);
    clock->advance(3.0);
    VQX3Analytics::reportContactsSearch(0); // 3 s after: dropped
    clock->advance(0.5);
    VQX3Analytics::reportContactsSearch(0);
    VQX3Analytics::reportContactsSearch(2);
    VQX3Analytics::reportContactsSearch(2);
    QStringList labels;
    for (const QVariantMap& hit : queuedHits()) {
        labels << hit.value("label").toString();
    }
    EXPECT_EQ(labels, QStringList({"localContacts", "enterpriseContacts", "localContacts", "Unknown", "Unknown"}));

    const std::pair<qint64, QString> buckets[] = {
        {0, "0"}, {9, "1-9"}, {10, "10-99"}, {999, "100-999"}, {99999, "10000-99999"}, {100000, "100K +"}};
    for (const auto& [count, bucket] : buckets) {
        EXPECT_EQ(VQX3Analytics::contactCountBucket(count), bucket) << count;
    }
    VQX3Analytics::reportNumberOfContacts(1, 12);
    VQX3Analytics::reportNumberOfContacts(3, 12);
    const auto hits = queuedHits();
    EXPECT_EQ(hits[hits.size() - 2].value("action").toString(), QStringLiteral("enterpriseContacts"));
    EXPECT_EQ(hits[hits.size() - 2].value("label").toString(), QStringLiteral("10-99"));
    EXPECT_FALSE(hits.last().contains("action")) << "a kind above 2 has no action";
    Clock::setCurrent(nullptr);
}

TEST(AnalyticsTest, TheRunningTimeIsReportedEveryHourUntilStopped) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    UserDefaults::standardUserDefaults().setObject(VQX3UserDefaultsUtil::GoogleAnalyticsTrackingIDKey,
                                                   QStringLiteral("UA-TEST-1"));
    VQX3Analytics::initializeTracking();
    VQX3Analytics::start();
    auto reporter = std::make_shared<VQX3AnalyticsAppRunningEventReporter>();
    reporter->startReporting();
    clock->advance(3599);
    EXPECT_TRUE(queuedHits().isEmpty());
    clock->advance(1);
    clock->advance(3600);
    reporter->stopReporting();
    clock->advance(3600);
    const auto hits = queuedHits();
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].value("name").toString(), QStringLiteral("runningTime"));
    EXPECT_DOUBLE_EQ(hits[0].value("value").toDouble(), 3600.0);
    EXPECT_DOUBLE_EQ(hits[1].value("value").toDouble(), 7200.0);
    Clock::setCurrent(nullptr);
}

TEST(CrashReportingTest, TheSupportContactAndTheCrashCountAreKeptInTheirFiles) {
    auto reporter = VQX3CrashReporter::initializeWithConfig(VQX3CrashReporterConfiguration::initWithDefaults());
    EXPECT_EQ(VQX3CrashReporter::instance(), reporter);
    EXPECT_FALSE(reporter->savePendingCrashDataIfAvailable());
    auto config = reporter->config();
    config->setCrashCount(3);
    EXPECT_TRUE(reporter->shouldShowAlert());
    reporter->setUserLogged(true);
    EXPECT_TRUE(config->isUserLogged());
    EXPECT_EQ(config->crashCount(), 0);
    EXPECT_FALSE(reporter->shouldShowAlert());
    EXPECT_EQ(PropertyList::readFile(config->crashSupportFilename()).toMap().value("userLogged"), QVariant(true));

    const QString support = QDir(VQXLClient::crashDirectoryPath()).filePath(QStringLiteral("support.plist"));
    auto data = std::make_shared<VQXLXSDConfigurationData>();
    ASSERT_TRUE(data->setValueForKeyPath(QStringLiteral("administrationConfiguration.supportEmail"),
                                         QStringLiteral("help@demo.lorimel.test")));
    VQX3CrashReporterConfiguration::updateSupportContactInformation(data->administrationConfiguration());
    EXPECT_EQ(PropertyList::readFile(support).toMap(),
              QVariantMap({{QStringLiteral("email"), QStringLiteral("help@demo.lorimel.test")}}));
    // The wipe clears the contact.
    VQX3CrashReporterConfiguration::updateSupportContactInformation(nullptr);
    EXPECT_FALSE(QFile::exists(support));
}
