#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "Platform/VQXLibrary/VQXLAuthenticationChallenge.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Sources/SignIn/VQX3ConfigurationUpdateDelegate.h"
#include "Sources/SignIn/VQX3LoginConfigurationUtils.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3ErrorNotification.h"

#include "MainWindowForAlerts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The update delegates of the three kinds, driven the way the library's update manager
// drives them, over a window that hosts their alerts.
class ConfigurationUpdateDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        client = std::make_shared<VQXLClient>(nullptr);
        mainWindow = showMainWindowForAlerts();
        settingsWindow = std::make_unique<VQX3BaseWindow>();
        settingsWindow->setObjectName(VQX3ConfigurationWindowIdentifier);
        settingsWindow->show();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        TestSupport::processEvents();
    }
    std::shared_ptr<VQX3ConfigurationUpdateDelegate> make(VQX3ConfigurationUpdateDelegate::UpdateType type) {
        auto delegate = std::make_shared<VQX3ConfigurationUpdateDelegate>(type, VQX3AlertHandler::sharedInstance(),
                                                                          VQX3ErrorCenter::sharedInstance(), client);
        VQX3ConfigurationUpdateDelegate::Windows windows;
        windows.showLoginStep = [this](int stepType, const QVariantMap& options,
                                       VQX3ConfigurationUpdateDelegate::StepCompletion completion) {
            steps.append(stepType);
            stepOptions = options;
            stepCompletion = std::move(completion);
            return true;
        };
        windows.closeLoginWindow = [this] { ++loginWindowClosed; };
        delegate->setWindows(windows);
        return delegate;
    }
    std::shared_ptr<VQX3Alert> onlyOpenAlert() const {
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        return alerts.size() == 1 ? alerts.first() : nullptr;
    }
    std::shared_ptr<VQXLChallenge> challenge() {
        return std::make_shared<VQXLChallenge>(
            client->credentialMediator()->credentialCacheForService(QStringLiteral("VornuAutoConfig")),
            VQXLAuthenticationChallenge(), QVariantMap());
    }
    VQXLConfigurationUpdateManager& manager() { return *client->configurationUpdateManager(); }

    std::shared_ptr<VQXLClient> client;
    std::unique_ptr<VQX3BaseWindow> mainWindow;
    std::unique_ptr<VQX3BaseWindow> settingsWindow;
    QList<int> steps;
    QVariantMap stepOptions;
    VQX3ConfigurationUpdateDelegate::StepCompletion stepCompletion;
    int loginWindowClosed = 0;
};

} // namespace

TEST_F(ConfigurationUpdateDelegateTest, AnAutomaticCheckIsSilentAndParksItsQuestionsInTheErrorCenter) {
    auto automatic = make(VQX3ConfigurationUpdateDelegate::Automatic);
    int proceed = -1;
    automatic->configurationUpdateManagerDidRequestClientUpdate(manager(), [&](bool go) { proceed = go; });
    EXPECT_EQ(proceed, 0) << "signed out: the check does not run";
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    int answers = 0;
    int action = -1;
    automatic->configurationUpdateManagerDidRequestClientCredential(
        manager(), challenge(), [&](int a, const QString&, const QString& password) {
            ++answers;
            action = a;
            EXPECT_EQ(password, QStringLiteral("pw"));
        });
    EXPECT_TRUE(steps.isEmpty()) << "no prompt of its own";
    const auto entry = VQX3ErrorCenter::sharedInstance().notification(12);
    ASSERT_TRUE(entry);
    const QVariantMap data = entry->data().toMap();
    EXPECT_TRUE(data.value(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationOptionsKey)
                    .toMap()
                    .value(VQX3ChallengeForceShowCancelButtonKey)
                    .toBool());
    const auto answer =
        data.value(VQXLCredentialsAreRequiredToCheckForConfigurationUpdateNotificationCompletionHandlerKey)
            .value<VQX3CredentialsAnswerCallback>();
    ASSERT_TRUE(answer);
    answer(false, QStringLiteral("alice"), QStringLiteral("pw"));
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(action, 0);

    bool relogin = false;
    int reloginAnswers = 0;
    automatic->configurationUpdateManagerDidRequestClientRelogin(manager(), {}, [&](bool r) {
        relogin = r;
        ++reloginAnswers;
    });
    EXPECT_TRUE(VQX3ErrorCenter::sharedInstance().hasNotification(11));
    EXPECT_FALSE(VQX3ErrorCenter::sharedInstance().hasNotification(12));
    EXPECT_EQ(reloginAnswers, 0);
    EXPECT_TRUE(VQX3AlertHandler::sharedInstance().openAlerts().isEmpty());

    int wantRelogin = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        VQXLConfigurationUpdateManagerDidUpdateConfigurationAndWantReloginClientNotification,
        [&](const Notification&) { ++wantRelogin; });
    automatic->configurationUpdateManagerDidFinishClientUpdate(manager(), VQXLConfigurationUpdateManager::StatusUpdated,
                                                               {});
    EXPECT_EQ(wantRelogin, 1);
    EXPECT_FALSE(VQX3ErrorCenter::sharedInstance().hasNotification(11));
}

TEST_F(ConfigurationUpdateDelegateTest, AManualCheckShowsProgressAsksInTheSignInWindowAndReportsTheResult) {
    auto manual = make(VQX3ConfigurationUpdateDelegate::Manual);
    int proceed = -1;
    manual->configurationUpdateManagerDidRequestClientUpdate(manager(), [&](bool go) { proceed = go; });
    EXPECT_EQ(proceed, 1);
    auto progress = onlyOpenAlert();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->message(), QStringLiteral("Checking for configuration updates..."));

    int answers = 0;
    int action = -1;
    manual->configurationUpdateManagerDidRequestClientCredential(manager(), challenge(),
                                                                 [&](int a, const QString& user, const QString&) {
                                                                     ++answers;
                                                                     action = a;
                                                                     EXPECT_EQ(user, QStringLiteral("alice"));
                                                                 });
    ASSERT_EQ(steps, QList<int>{VQX3LoginConfigurationUtils::Credentials});
    EXPECT_EQ(stepOptions.value(VQX3ChallengeCustomLoadingMessageKey).toString(),
              QStringLiteral("Checking for configuration updates..."));
    stepCompletion(0, {{QStringLiteral("user"), QStringLiteral("alice")}, {QStringLiteral("password"), QString()}});
    stepCompletion(3, {});
    EXPECT_EQ(answers, 1) << "one answer per request";
    EXPECT_EQ(action, 0);

    // Relogin question: Later parks it without answering; the library is answered once.
    int reloginAnswers = 0;
    manual->configurationUpdateManagerDidRequestClientRelogin(manager(), {}, [&](bool) { ++reloginAnswers; });
    auto question = onlyOpenAlert();
    ASSERT_TRUE(question);
    ASSERT_EQ(question->buttonModels().size(), 3);
    question->pressButton(1);
    TestSupport::processEvents();
    EXPECT_EQ(reloginAnswers, 0);
    EXPECT_TRUE(VQX3ErrorCenter::sharedInstance().hasNotification(11));

    manual->configurationUpdateManagerDidFinishClientUpdate(manager(), VQXLConfigurationUpdateManager::StatusUpToDate,
                                                            {});
    auto result = onlyOpenAlert();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->message(), QStringLiteral("Configuration is up to date."));
    EXPECT_FALSE(VQX3ErrorCenter::sharedInstance().hasNotification(11));
    EXPECT_GE(loginWindowClosed, 1);
}

TEST_F(ConfigurationUpdateDelegateTest, AnUpdateAsksInTheBrowserOnlyForAnOAuthAccountOrALocatedChallenge) {
    const struct {
        const char* name;
        bool oAuthAccount;
        bool located;
        bool browser;
    } cases[] = {
        {"password account, no location", false, false, false},
        {"OAuth account, authentication address only", true, false, true},
        {"password account, located challenge", false, true, true},
    };
    const QUrl authorize(QStringLiteral("https://sso.demo.lorimel.test/authorize"));
    auto oAuth = std::make_shared<VQX3OAuthManager>(std::make_shared<TestSupport::DefaultContainerSession>());
    for (const auto& request : cases) {
        SCOPED_TRACE(request.name);
        steps.clear();
        VQX3AccountDefaults::setOAuthLocationURI(request.oAuthAccount ? authorize.toString() : QString());
        int browsers = 0;
        oAuth->setBrowserPresenter(
            [&](const std::shared_ptr<VQXLChallenge>&, bool, bool, const VQX3OAuthManager::CompletionHandler& done) {
                ++browsers;
                done(0, QString(), QStringLiteral("token"));
            });
        auto manual = make(VQX3ConfigurationUpdateDelegate::Manual);
        manual->setOAuthManager(oAuth);
        VQXLAuthenticationChallenge inner;
        inner.setAuthTokenSupported(true);
        if (request.located) {
            inner.setLocation(authorize);
        }
        auto located = std::make_shared<VQXLChallenge>(
            client->credentialMediator()->credentialCacheForService(QStringLiteral("VornuAutoConfig")), inner,
            QVariantMap{{VQXLChallengeOptionAuthenticationURLKey, authorize}});
        int answers = 0;
        manual->configurationUpdateManagerDidRequestClientCredential(
            manager(), located, [&](int, const QString&, const QString&) { ++answers; });
        EXPECT_EQ(browsers, request.browser ? 1 : 0);
        EXPECT_EQ(steps.isEmpty(), request.browser) << "else the sign-in window asks";
        EXPECT_EQ(answers, request.browser ? 1 : 0);
    }
}

// The result line logs the output dictionary (an error by its description); a status
// other than up to date, updated or failed changes nothing.
TEST_F(ConfigurationUpdateDelegateTest, TheResultLogsItsOutputAndAnotherStatusIsIgnored) {
    auto manual = make(VQX3ConfigurationUpdateDelegate::Manual);
    manual->configurationUpdateManagerDidRequestClientUpdate(manager(), [](bool) {});
    const auto progress = onlyOpenAlert();
    ASSERT_TRUE(progress);
    VQX3ErrorCenter::sharedInstance().addNotification(11, QVariantMap());

    TestSupport::LogCapture log;
    manual->configurationUpdateManagerDidFinishClientUpdate(
        manager(), VQXLConfigurationUpdateManager::StatusSkipped,
        {{VQXLConfigurationUpdateOutputArgumentErrorKey,
          QVariant::fromValue(Error(QStringLiteral("Updates"), 7, QStringLiteral("Not now")))}});
    EXPECT_TRUE(log.contains(QStringLiteral("with status: 'Skipped' and arguments:\n{\n"
                                            "    VQXLConfigurationUpdateOutputArgumentErrorKey = "
                                            "\"Error Domain=Updates Code=7 \\\"Not now\\\"\";\n}\n."),
                             KXULogLevel::Debug));
    EXPECT_EQ(onlyOpenAlert(), progress) << "the progress alert stays open";
    EXPECT_TRUE(VQX3ErrorCenter::sharedInstance().hasNotification(11));
    EXPECT_EQ(loginWindowClosed, 0);
}
