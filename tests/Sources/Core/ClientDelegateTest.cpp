#include "Platform/Foundation/Error.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLErrorDomains.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3UtilsAssembly.h"
#include "Sources/Core/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Core/VQX3ClientDelegate.h"
#include "Sources/Core/VQX3DeviceData.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// A client delegate over the utilities of the object graph (the configuration
// factory and its local preferences) and a window manager whose sign-in steps the
// test answers.
class ClientDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQX3Container::containerWithAssemblies({std::make_shared<VQX3UtilsAssembly>()})->makeDefault();
        windows = std::make_shared<VQX3WindowManager>();
        windows->setLoginStepPresenter(
            [this](int type, const QVariantMap&, const VQX3WindowManager::LoginStepCompletion& done) {
                stepType = type;
                stepCompletion = done;
            });
        delegate = std::make_shared<VQX3ClientDelegate>(windows, nullptr, nullptr);
    }

    std::shared_ptr<VQX3Config> config() const {
        return VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->currentConfig();
    }

    QVariantMap requestPreferences() {
        QVariantMap answer;
        delegate->clientDidRequestUserPreferences(client,
                                                  [&](const QVariantMap& preferences) { answer = preferences; });
        return answer;
    }

    VQXLClient client{VQX3DeviceData::sharedInstance()};
    std::shared_ptr<VQX3WindowManager> windows;
    std::shared_ptr<VQX3ClientDelegate> delegate;
    int stepType = -1;
    VQX3WindowManager::LoginStepCompletion stepCompletion;
};

} // namespace

TEST_F(ClientDelegateTest, UserPreferencesAreTheCurrentLocalPreferencesWithTheAnalyticsOptOut) {
    config()->setMicrophone(QStringLiteral("Desk Microphone"));
    config()->setAutoAwayTime(42);
    ASSERT_TRUE(config()->save());
    VQX3UserDefaultsUtil::setAnalyticsManualOptOut(true);

    QVariantMap answer = requestPreferences();
    EXPECT_EQ(answer.value(VQX3Config::MicrophoneKey).toString(), QStringLiteral("Desk Microphone"));
    EXPECT_EQ(answer.value(VQX3Config::AutoAwayTimeKey).toLongLong(), 42);
    EXPECT_EQ(answer.value(VQXLClientUserPreferencesAnalyticsOptOutKey), QVariant(true));
    // Every key of the local preferences is in the answer.
    for (const QString& key : config()->toDictionary().keys()) {
        EXPECT_TRUE(answer.contains(key)) << key.toStdString();
    }

    // The saved preferences come back after a reload; the opt-out follows the user default.
    VQX3Container::defaultContainer()->component<VQX3ConfigFactory>()->reloadCurrentConfig();
    VQX3UserDefaultsUtil::setAnalyticsManualOptOut(false);
    answer = requestPreferences();
    EXPECT_EQ(answer.value(VQX3Config::MicrophoneKey).toString(), QStringLiteral("Desk Microphone"));
    EXPECT_EQ(answer.value(VQXLClientUserPreferencesAnalyticsOptOutKey), QVariant(false));
}

namespace {

struct PreferenceCase {
    const char* item;
    qint64 provisioned;
    qint64 (*read)(const VQX3Config&);
    qint64 expected; // -1: the local value stays
};

qint64 defaultNumber(const VQX3Config& c) { return c.contactDefaultNumber(); }
qint64 sortOrder(const VQX3Config& c) { return c.contactSortOrder(); }
qint64 displayOrder(const VQX3Config& c) { return static_cast<qint64>(c.contactDisplayOrder()); }
qint64 closeAction(const VQX3Config& c) { return c.mainWindowCloseAction(); }

} // namespace

TEST_F(ClientDelegateTest, AFinishedConfigurationInitializesTheUserPreferences) {
    constexpr qint64 Untouched = 7;
    const PreferenceCase cases[] = {
        {"phoneNumberPriority", 1, defaultNumber, 0},
        {"phoneNumberPriority", 6, defaultNumber, 5},
        {"phoneNumberPriority", 7, defaultNumber, -1},
        {"nameSortOrder", 2, sortOrder, 1},
        {"nameSortOrder", 1, sortOrder, 0},
        {"nameSortOrder", 3, sortOrder, -1},
        {"nameDisplayOrder", 2, displayOrder, 1},
        {"nameDisplayOrder", 0, displayOrder, -1},
        {"applicationCloseWindow", 1, closeAction, 0},
        {"applicationCloseWindow", 2, closeAction, 0},
        {"applicationCloseWindow", 3, closeAction, 1},
        {"applicationCloseWindow", 4, closeAction, -1},
    };
    for (const PreferenceCase& row : cases) {
        SCOPED_TRACE(std::string(row.item) + " " + std::to_string(row.provisioned));
        config()->setContactDefaultNumber(Untouched);
        config()->setContactSortOrder(Untouched);
        config()->setContactDisplayOrder(Untouched);
        config()->setMainWindowCloseAction(Untouched);
        auto data = std::make_shared<VQXLXSDConfigurationData>();
        ASSERT_TRUE(data->setValueForKeyPath(QStringLiteral("userPreferences.") + QString::fromLatin1(row.item),
                                             row.provisioned));
        ASSERT_TRUE(data->setValueForKeyPath(QStringLiteral("userPreferences.autoAwayTime"), 25));
        delegate->clientDidFinishConfiguration(client, data);
        EXPECT_EQ(row.read(*config()), row.expected < 0 ? Untouched : row.expected);
        EXPECT_EQ(config()->autoAwayTime(), 25);
    }

    // A reconfiguration leaves the user's preferences as they are, and clears its flags.
    config()->setAutoAwayTime(3);
    delegate->setReconfiguring(true);
    delegate->setConfigurationCancellable(true);
    delegate->clientDidFinishConfiguration(client, std::make_shared<VQXLXSDConfigurationData>());
    EXPECT_EQ(config()->autoAwayTime(), 3);
    EXPECT_FALSE(delegate->isReconfiguring());
    EXPECT_FALSE(delegate->isConfigurationCancellable());
    // Missing data is logged and touches nothing.
    TestSupport::LogCapture log;
    delegate->clientDidFinishConfiguration(client, nullptr);
    EXPECT_TRUE(log.contains("Configuration data object is nil!", KXULogLevel::Error));
    EXPECT_EQ(config()->autoAwayTime(), 3);
}

TEST_F(ClientDelegateTest, TheApplicationModeStepIsPublishedAsTemporaryMeetMeOnlyUntilAnswered) {
    const QString path = VQX3PublishedConfiguration().persistentFilePath();
    bool answer = false;
    int answers = 0;
    delegate->clientDidRequestApplicationMode(client, [&](bool meetingOnly) {
        answer = meetingOnly;
        ++answers;
    });
    ASSERT_EQ(stepType, VQX3ClientDelegate::StepApplicationMode);
    VQX3PublishedConfiguration published;
    ASSERT_TRUE(published.loadFromFile());
    EXPECT_TRUE(published.isTemporary());
    EXPECT_FALSE(published.SIPReady());

    stepCompletion(1, {});
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(answer);
    EXPECT_FALSE(QFile::exists(path)) << "the temporary configuration is removed before the library hears";
}

TEST_F(ClientDelegateTest, AnInvalidConfigurationIsPublishedAndItsErrorShownOnce) {
    TestSupport::LogCapture log;
    delegate->clientDidStopLogin(client, Error(VQXLClientConfigurationErrorDomain, 5, QStringLiteral("Bad data")));
    EXPECT_EQ(VQX3ConfigurationStateManager::sharedInstance()->state(), VQX3ConfigurationState::Invalid);
    EXPECT_TRUE(log.contains("Sign-out window error: Bad data"));
    EXPECT_FALSE(delegate->lastLogoutError()) << "shown and cleared";

    // A user that the connection manager refuses signs out with the configuration error 3.
    delegate->clientDidFinishLogin(client, nullptr);
    ASSERT_TRUE(delegate->lastLogoutError());
    EXPECT_EQ(delegate->lastLogoutError()->domain(), VQXLClientConfigurationErrorDomain);
    EXPECT_EQ(delegate->lastLogoutError()->code(), 3);
}

TEST_F(ClientDelegateTest, TheFirstInitializationStoresTheBundleVersionSoNoUpgradeCheckRuns) {
    ASSERT_TRUE(VQX3UserDefaultsUtil::previousBundleVersion().isEmpty());
    delegate->clientDidFinishInitialization(client);
    EXPECT_EQ(VQX3UserDefaultsUtil::previousBundleVersion(), VQX3ClientDelegate::currentBundleVersion());
    EXPECT_FALSE(delegate->runAutoconfigOnUpgrade(client.configurationUpdateManager()));

    VQX3UserDefaultsUtil::setPreviousBundleVersion(QStringLiteral("0.0.1"));
    EXPECT_TRUE(delegate->runAutoconfigOnUpgrade(client.configurationUpdateManager()));
}
