#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VQXLibrary/VQXLChallenge.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/SignIn/VQX3OAuthManager.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "fixtures/ComponentAssembly/ComponentAssembly.h"
#include "fixtures/ComponentAssembly/DefaultContainerSession.h"
#include "support/TestSupport.h"

#include <QLabel>

#include <gtest/gtest.h>

// The OAuth manager over a client that is not started, a main window for its alerts and
// a browser that the test answers itself.
class OAuthManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setCurrent(clock);
        client = std::make_shared<VQXLClient>(nullptr);
        VQX3Container::containerWithAssemblies(
            {std::make_shared<TestSupport::ComponentAssembly<VQXLClient>>(QStringLiteral("client"), client)})
            ->makeDefault();
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        VQX3AccountDefaults::setOAuthLocationURI(QString());
        main.setObjectName(VQX3MainWindowIdentifier);
        main.resize(480, 400);
        main.show();
        manager = std::make_shared<VQX3OAuthManager>(std::make_shared<TestSupport::DefaultContainerSession>());
        manager->setBrowserPresenter([this](const std::shared_ptr<VQXLChallenge>&, bool, bool,
                                            VQX3OAuthManager::CompletionHandler done) { browsers.append(done); });
        manager->setBrowserToFront([this] { ++toFront; });
        statusToken = NotificationCenter::defaultCenter().addObserver(
            VQX3OAuthManagerDidChangeConnectionStatusNotification, [this](const Notification&) { ++statusPosts; });
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        manager.reset();
        VQX3ErrorCenter::sharedInstance().clearNotifications();
        VQX3Container::resetDefaultContainer();
        Clock::setCurrent(nullptr);
    }

    std::shared_ptr<VQXLChallenge> challenge(const QUrl& location, bool skipAllowed = false) {
        VQXLAuthenticationChallenge inner;
        inner.setLocation(location);
        inner.setAuthTokenSupported(!location.isEmpty());
        QVariantMap options;
        if (skipAllowed) {
            options.insert(VQXLChallengeOptionIsSkipAllowedKey, true);
        }
        return std::make_shared<VQXLChallenge>(
            client->credentialMediator()->credentialCacheForService(QStringLiteral("VornuOAuthService")), inner,
            options);
    }

    struct Answer {
        int count = 0;
        int action = -1;
        QString secret;
    };
    static VQX3OAuthManager::CompletionHandler recorder(Answer& answer) {
        return [&answer](int action, const QString&, const QString& secret) {
            ++answer.count;
            answer.action = action;
            answer.secret = secret;
        };
    }
    QStringList openAlertMessages() const {
        QStringList messages;
        for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
            if (alert->panel() && alert->panel()->messageLabel()) {
                messages << alert->panel()->messageLabel()->text();
            }
        }
        return messages;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<VQXLClient> client;
    VQX3BaseWindow main;
    std::shared_ptr<VQX3OAuthManager> manager;
    QList<VQX3OAuthManager::CompletionHandler> browsers;
    int toFront = 0;
    int statusPosts = 0;
    ObserverToken statusToken;
    const QUrl location{QStringLiteral("https://sso.demo.lorimel.test/authorize")};
};

TEST_F(OAuthManagerTest, OneBrowserAtATimeAndABlankLocationIsAnsweredAtOnce) {
    Answer first, second;
    manager->requestAuthenticationForChallenge(challenge(location), false, recorder(first));
    ASSERT_EQ(browsers.size(), 1);
    EXPECT_TRUE(manager->showingBrowser());
    manager->requestAuthenticationForChallenge(challenge(location), false, recorder(second));
    EXPECT_EQ(browsers.size(), 1) << "the second only brings the window forward";
    EXPECT_EQ(toFront, 1);
    EXPECT_EQ(second.count, 0);
    browsers.first()(0, QString(), QStringLiteral("token"));
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(first.secret, QStringLiteral("token"));
    EXPECT_FALSE(manager->showingBrowser());
    EXPECT_EQ(VQX3AccountDefaults::oAuthLocationURI(), location.toString());
    EXPECT_EQ(statusPosts, 1);

    // No location to open: skip when allowed, else cancel.
    VQX3AccountDefaults::setOAuthLocationURI(QString());
    for (const bool skip : {true, false}) {
        Answer blank;
        manager->requestAuthenticationForChallenge(challenge(QUrl(QStringLiteral("   ")), skip), false,
                                                   recorder(blank));
        EXPECT_EQ(blank.count, 1);
        EXPECT_EQ(blank.action, skip ? 1 : 3);
    }
    EXPECT_EQ(browsers.size(), 1);
}

TEST_F(OAuthManagerTest, AClosedBrowserMeansSkipWhenAllowedOrTheSignedOutAlertLater) {
    // Closed while the caller asked to cancel on close: a skippable request hears skip.
    Answer closed;
    manager->requestAuthenticationForChallenge(challenge(location, true), true, recorder(closed));
    ASSERT_EQ(browsers.size(), 1);
    browsers.takeFirst()(3, QString(), QString());
    EXPECT_EQ(closed.count, 1);
    EXPECT_EQ(closed.action, 1);
    EXPECT_FALSE(manager->isUsingOAuth()) << "no token, no location";

    // Closed by the user outside sign-in: no answer, the alert follows a second later and
    // the same request cannot open the browser again for ten seconds.
    const auto pending = challenge(location);
    Answer later;
    VQX3ErrorCenter::sharedInstance().addNotification(
        VQX3OAuthManager::CredentialErrorType, VQX3CredentialErrorData::initWithChallenge(pending, recorder(later)));
    ASSERT_TRUE(manager->credentialErrorData());
    manager->requestAuthenticationForChallenge(pending, false, true, recorder(later));
    ASSERT_EQ(browsers.size(), 1);
    browsers.takeFirst()(3, QString(), QString());
    EXPECT_EQ(later.count, 0);
    clock->advance(1.0);
    EXPECT_EQ(openAlertMessages(), QStringList{QStringLiteral("You have been Signed Out.\nPlease Sign In again.")});
    EXPECT_TRUE(manager->showingCredentialErrorAlert());
    manager->requestAuthenticationForChallenge(pending, false, true, recorder(later));
    EXPECT_TRUE(browsers.isEmpty()) << "refused within ten seconds";
    clock->advance(9.0);
    // "Sign in" on the alert opens the browser for the parked request.
    VQX3AlertHandler::sharedInstance().openAlerts().first()->close(0);
    EXPECT_FALSE(manager->showingCredentialErrorAlert());
    ASSERT_EQ(browsers.size(), 1);
    browsers.takeFirst()(0, QString(), QStringLiteral("token"));
    EXPECT_EQ(later.count, 1);
    EXPECT_FALSE(VQX3ErrorCenter::sharedInstance().hasNotification(VQX3OAuthManager::CredentialErrorType));
    EXPECT_FALSE(manager->credentialErrorData());
}

TEST_F(OAuthManagerTest, AnUnavailableServiceReconnectsUntilSignInIsRequired) {
    auto& errorCenter = VQX3ErrorCenter::sharedInstance();
    errorCenter.addNotification(VQX3OAuthManager::ConnectionErrorType);
    EXPECT_TRUE(manager->connectionError());
    EXPECT_TRUE(manager->isReconnecting());
    EXPECT_EQ(openAlertMessages(),
              QStringList{QStringLiteral("The service is not currently available. If the problem persists please "
                                         "contact your support team.")});
    EXPECT_EQ(statusPosts, 1);
    // Requests wait for the service.
    Answer waiting;
    manager->requestAuthenticationForChallenge(challenge(location), false, recorder(waiting));
    EXPECT_TRUE(browsers.isEmpty());
    EXPECT_EQ(waiting.count, 0);

    // Sign-in required ends the connection error, its timer and its entry.
    Answer parked;
    errorCenter.addNotification(VQX3OAuthManager::CredentialErrorType,
                                VQX3CredentialErrorData::initWithChallenge(challenge(location), recorder(parked)));
    EXPECT_FALSE(manager->connectionError());
    EXPECT_FALSE(manager->isReconnecting());
    EXPECT_FALSE(errorCenter.hasNotification(VQX3OAuthManager::ConnectionErrorType));
    errorCenter.removeNotification(VQX3OAuthManager::CredentialErrorType);
    EXPECT_FALSE(manager->credentialErrorData());

    // A manager made later takes the error center's state over, and reconnects every 10 s.
    errorCenter.addNotification(VQX3OAuthManager::ConnectionErrorType);
    auto later = std::make_shared<VQX3OAuthManager>(std::make_shared<TestSupport::DefaultContainerSession>());
    EXPECT_TRUE(later->connectionError());
    auto cache = client->credentialMediator()->credentialCacheForService(QStringLiteral("VornuOAuthService"));
    const int reconnects = cache->reconnectCount();
    clock->advance(VQX3OAuthManager::ReconnectInterval);
    EXPECT_GE(cache->reconnectCount(), reconnects + 1);
    EXPECT_FALSE(VQX3CredentialErrorData::initWithChallenge(nullptr, recorder(parked)));
    EXPECT_FALSE(VQX3CredentialErrorData::initWithChallenge(challenge(location), nullptr));
}
