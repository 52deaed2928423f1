// Signing out from the user popup of a signed-in client: in the meetings-only form of a
// named user the cloud and OAuth user tokens go with the sign-out, in memory and in
// the Secret Service; the full client keeps them. The popup's call-features row
// follows that service.

#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItem.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationSection.h"
#include "support/SecretStoreTesting.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace user_popup_sign_out {

// Each test launches its own client into app, and TearDown ends that run, also when an assertion
// stopped the test early.
class UserPopupSignOutAppTest : public ::testing::Test {
protected:
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    // Looked up on every call rather than kept, and null when there is no main window controller.
    // The app must have been launched first.
    VQX3UserDashboardViewController* strip() const {
        auto main = app->windowManager()->mainWindowController();
        return main ? main->userDashboardViewController() : nullptr;
    }
    // A user token held by the section and by its service's credential cache, stored.
    void storeToken(const std::shared_ptr<VQXLXSDConfigurationSection>& section, const QString& token) {
        ASSERT_TRUE(section);
        // The token is put in two places in memory, the section's item and the credential cache,
        // and then in the secret store, so that the sign-out can be checked in each of them.
        section->item(section->passwordKey())->setValue(token);
        auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
        auto cache = client->credentialMediator()->credentialCacheForService(section->credentialServiceName());
        cache->setAccount(QStringLiteral("alice"));
        cache->setPassword(token);
        bool saved = false;
        // The completion may come later, so the event loop runs until it reports success. A
        // completion with false leaves saved unset and ends in a timeout failure.
        cache->save([&](bool done) { saved = done; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return saved; }));
        // Reads the store itself, not the cache. Without this proof that the token arrived, a
        // later check that it is gone could pass for nothing.
        ASSERT_EQ(SecretStoreTesting::lookup(section->credentialServiceName(), QStringLiteral("alice")), token);
    }

    // The forgets argument is the expected outcome and changes nothing in the client. The mode
    // alone decides what the sign-out does.
    void signOutHoldingTokens(VQXLApplicationMode mode, bool forgets);

    std::shared_ptr<VQX3AppDelegate> app;
};

// Signs out from the popup of a client of the mode, holding both user tokens, and
// checks whether they are forgotten.
void UserPopupSignOutAppTest::signOutHoldingTokens(VQXLApplicationMode mode, bool forgets) {
    ASSERT_NO_FATAL_FAILURE(DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), mode, app));
    auto client = VQX3Container::defaultContainer()->component<VQXLClient>();
    ASSERT_TRUE(client);
    ASSERT_EQ(client->applicationMode(), mode);
    const auto data = client->configurationManager()->configurationData();
    // The two tokens differ, so a mix-up between the cloud and OAuth sections would show in the
    // comparisons.
    ASSERT_NO_FATAL_FAILURE(storeToken(data->prukConfiguration(), QStringLiteral("cloud-token")));
    ASSERT_NO_FATAL_FAILURE(storeToken(data->oAuthConfiguration(), QStringLiteral("oauth-token")));

    ASSERT_TRUE(strip());
    strip()->showUserPopupWindow(false);
    auto* popup = strip()->userPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    popup->signOutButton()->click();
    // The user becoming null marks the end of the sign-out. Erasing stored tokens may still be
    // under way then, so it gets a wait of its own below.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !app->connectionManager()->user(); }, 10000));
    // Both sections go through the same checks, and the trace adds the section's key to a failure
    // so that it is clear which one broke.
    for (const auto& [section, token] : {std::pair{data->prukConfiguration(), QStringLiteral("cloud-token")},
                                         std::pair{data->oAuthConfiguration(), QStringLiteral("oauth-token")}}) {
        SCOPED_TRACE(section->key().toStdString());
        const QString service = section->credentialServiceName();
        auto cache = client->credentialMediator()->credentialCacheForService(service);
        if (forgets) {
            // The store is polled first because erasing may finish late. The cache and the section
            // are read after that, once the queued events have run.
            ASSERT_TRUE(TestSupport::runUntil(
                [&] { return !SecretStoreTesting::lookup(service, QStringLiteral("alice")).has_value(); }, 5000));
            TestSupport::processEvents();
            EXPECT_TRUE(cache->password().isEmpty());
            EXPECT_TRUE(section->stringValue(section->passwordKey()).isEmpty());
        } else {
            // Nothing changes here that could be waited for. Running the queued events gives an
            // unwanted erasure the chance to happen before the values are compared.
            TestSupport::processEvents();
            EXPECT_EQ(SecretStoreTesting::lookup(service, QStringLiteral("alice")), token);
            EXPECT_EQ(cache->password(), token);
            EXPECT_EQ(section->stringValue(section->passwordKey()), token);
        }
    }
}

// The named user's meetings-only mode: each token must be gone from the store, the cache and the
// section.
TEST_F(UserPopupSignOutAppTest, AMeetingsOnlySignOutForgetsTheCloudAndOAuthTokens) {
    signOutHoldingTokens(VQXLApplicationMode::NamedMeetingOnly, true);
}

// The same steps in full mode, with the opposite outcome: all three places must still hold the
// token.
TEST_F(UserPopupSignOutAppTest, TheFullClientsSignOutKeepsThem) {
    signOutHoldingTokens(VQXLApplicationMode::Full, false);
}

TEST_F(UserPopupSignOutAppTest, TheCallFeaturesRowGoesWithItsServiceAndComesBackWithTheSameMenu) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    ASSERT_TRUE(strip());
    auto* popup = strip()->userPopup();
    ASSERT_TRUE(popup);
    // The row may appear some time after sign-in, so the test waits for the button before it asks
    // for the menu.
    ASSERT_TRUE(TestSupport::runUntil([&] { return popup->callFeaturesButton() != nullptr; }, 10000));
    const auto menu = popup->callFeatureMenuViewController();
    ASSERT_TRUE(menu);
    auto& centre = NotificationCenter::defaultCenter();
    // The notification is posted by hand while the service itself stays as it is. The popup has to
    // react before post returns, because no events are processed before the check.
    centre.post(VQX3CallFeatureManagerDidBecomeUnavailableNotification);
    EXPECT_FALSE(popup->callFeaturesButton());
    centre.post(VQX3CallFeatureManagerDidBecomeAvailableNotification);
    ASSERT_TRUE(popup->callFeaturesButton());
    // The controller has to outlive the row: the button that comes back must carry the options
    // menu of the controller taken before the row went.
    EXPECT_EQ(popup->callFeatureMenuViewController(), menu) << "the same menu controller";
    EXPECT_EQ(popup->callFeaturesButton()->menu(), menu->optionsMenu());
}

} // namespace user_popup_sign_out
