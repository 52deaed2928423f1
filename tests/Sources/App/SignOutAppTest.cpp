// A sign-out holds: signed out from the user popup or from the Accounts settings, the
// next start of the program shows the signed-out window and signs nobody in; from that
// window the Sign In Service page of the settings signs in another user.

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/VQX3UserPopupViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Settings/VQX3ConfigurationMenuTableView.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginConfigurationWindowController.h"
#include "Sources/SignIn/VQX3LoginViews.h"
#include "Sources/SignIn/VQX3LoginViewsProvider.h"
#include "Sources/SignIn/VQX3LogoutWindowController.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"
#include "SignInWindowSteps.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace sign_out_app {

// The test holds one running program at a time in app, and the helpers look up windows and the
// client through it at every call. That way they follow startAgain, which puts a new delegate in
// app. A window or widget pointer taken before a restart belongs to the old program and must be
// fetched again.
class SignOutAppTest : public ::testing::Test {
protected:
    // Ends whichever program app holds now, which after startAgain is not the one the test
    // launched first.
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    // Quits the program (signed out, nothing asks) and starts it again over the same files.
    void startAgain() {
        // The windows and the client are shut down and the pending events run while the delegate
        // still exists; only then is it released. Dropping the delegate first would leave that
        // queued work to run without it.
        app->windowManager()->shutdown();
        app->client()->shutdown();
        TestSupport::processEvents();
        app.reset();
        UserDefaults::resetStandardUserDefaults(); // the next process reads what this one wrote
        app = std::make_shared<VQX3AppDelegate>();
        // The new delegate becomes the shared instance before the launch calls, so that the launch
        // does not run against the old one.
        VQX3AppDelegate::setInstance(app);
        app->applicationWillFinishLaunching();
        app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    }

    // Null while there is no such window, so callers that wait for it test the pointer first.
    VQX3LogoutWindowController* signedOutWindow() const {
        return app->windowManager()->signInWindows().logoutWindowController();
    }
    bool showsSignedOutWindow() const {
        return TestSupport::runUntil(
            [&] {
                // All three are needed: the window may stand while its button is still disabled or
                // the client has not come back to its initial state. The pointer is read anew at
                // each poll, since the window may appear only during the wait.
                return signedOutWindow() && signedOutWindow()->isVisible() &&
                       signedOutWindow()->loginButton()->isEnabled() &&
                       app->client()->state() == VQXLClientState::Initial;
            },
            10000);
    }
    bool signedIn() const {
        return TestSupport::runUntil(
            [&] {
                // The controller is null until a sign-in brings up the main window. The client's
                // state alone is not enough, because the tests go on to click in a window that
                // must have finished showing.
                auto main = app->windowManager()->mainWindowController();
                return main && main->didFinishShowing() && app->client()->state() == VQXLClientState::SignedIn;
            },
            10000);
    }
    // Null when there is no main window or when it is not the full mode one, so it is meant for
    // use after a completed sign-in in full mode.
    std::shared_ptr<VQX3FullModeMainWindowController> mainWindow() const {
        return std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(
            app->windowManager()->mainWindowController());
    }
    VQX3ConfigurationViewController* settings() const {
        auto* window = app->windowManager()->configurationWindowController();
        // A hidden window counts as no settings. The pointer is not owning, so it is fetched again
        // for each use and not kept.
        return window && window->isVisible() ? window->configurationViewController().get() : nullptr;
    }
    // Needs the settings open. Gives the first row with the key, or -1 when none has it; rows
    // without an item are passed over but still counted, so the index also fits the table view.
    int rowWithTitleKey(const QString& key) const {
        const auto rows = settings()->rightSettingsDataSource()->rows();
        for (int row = 0; row < rows.size(); ++row) {
            if (rows[row].item && rows[row].item->titleKey() == key) {
                return row;
            }
        }
        return -1;
    }
    // A failed assertion here leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void openSettingsAt(const QString& category, const QString& subcategory) {
        app->windowManager()->showConfigurationWindowWithSelectedCategoryKey(category, subcategory, std::nullopt, {});
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return settings() && !settings()->rightSettingsDataSource()->rows().isEmpty(); }));
        TestSupport::processEvents();
    }
    VQX3LoginConfigurationWindowController* signInWindow() const { return SignInWindowSteps::window(*app); }
    bool signInWindowAsks(const QString& header) const { return SignInWindowSteps::asks(*app, header); }
    QLineEdit* signInField(const QString& name) const { return SignInWindowSteps::field(*app, name); }
    static void type(QLineEdit* field, const QString& text) { SignInWindowSteps::type(field, text); }

    std::shared_ptr<VQX3AppDelegate> app;
};

// The loop makes two passes, each a sign-out, a check, a restart and the same check. The first
// pass ends by signing Alice in again, which gives the second a main window to start from; the
// second ends signed out, which is where the part for the other user begins.
TEST_F(SignOutAppTest, ASignOutHoldsAtTheNextStartAndTheSignInServicePageSignsInAnotherUser) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));

    // Signed out from the user popup, then (signed in again from the signed-out window)
    // from the Accounts settings: each holds at the next start.
    for (const char* way : {"the user popup", "the Accounts settings"}) {
        SCOPED_TRACE(way);
        // Wrapped in QLatin1String to compare the text; comparing the bare pointers with == would
        // compare addresses.
        if (QLatin1String(way) == QLatin1String("the user popup")) {
            auto* strip = mainWindow()->userDashboardViewController();
            ASSERT_TRUE(strip && strip->presenceButton());
            QTest::mouseClick(strip->presenceButton(), Qt::LeftButton);
            // Fetched only after the click on the presence button, then waited for until visible,
            // before its sign-out button is used.
            auto* popup = strip->userPopup();
            ASSERT_TRUE(popup);
            ASSERT_TRUE(TestSupport::runUntil([&] { return popup->isVisible(); }));
            popup->signOutButton()->click();
        } else {
            ASSERT_NO_FATAL_FAILURE(openSettingsAt(QStringLiteral("accountsCategoryTitleKey"), QString()));
            const int row = rowWithTitleKey(QStringLiteral("signOutTitleKey"));
            ASSERT_GE(row, 0);
            // The index found in the data source is used as the row of the view, and the cell is
            // searched for its button by type, not by name.
            QWidget* cell = settings()->rightMenuTableView()->viewAtRow(row);
            ASSERT_TRUE(cell);
            auto* button = cell->findChild<QAbstractButton*>();
            ASSERT_TRUE(button);
            button->click();
        }
        // The sign-out must be complete before the restart; otherwise the next start could find
        // files written halfway through it.
        ASSERT_TRUE(showsSignedOutWindow());

        startAgain();
        ASSERT_TRUE(showsSignedOutWindow());
        // Gives a sign-in that was already queued the chance to show itself before the checks that
        // nobody is signed in.
        TestSupport::processEvents();
        EXPECT_FALSE(app->windowManager()->mainWindowController()) << "nobody was signed in by the start";
        EXPECT_FALSE(app->connectionManager()->user());
        if (QLatin1String(way) == QLatin1String("the user popup")) {
            // One click and no typing: the sign-out ends the session but keeps what is needed to
            // sign Alice in again.
            QTest::mouseClick(signedOutWindow()->loginButton(), Qt::LeftButton);
            ASSERT_TRUE(signedIn());
            EXPECT_EQ(app->connectionManager()->user()->displayName(), QStringLiteral("Alice Archer"));
        }
    }

    // Another user: the signed-out window's settings, Accounts, Sign In Service, Use a Web Address.
    QTest::mouseClick(signedOutWindow()->settingsButton(), Qt::LeftButton);
    ASSERT_TRUE(TestSupport::runUntil([&] { return settings() != nullptr; }));
    ASSERT_NO_FATAL_FAILURE(
        openSettingsAt(QStringLiteral("accountsCategoryTitleKey"), QStringLiteral("signinServiceTitleKey")));
    const int row = rowWithTitleKey(QStringLiteral("configureWithWebAddressTitleKey"));
    ASSERT_GE(row, 0);
    // The click is handed to the data source directly, so the row need not be scrolled into view.
    settings()->rightSettingsDataSource()->tableViewDidClickedRow(*settings()->rightMenuTableView(), row);

    ASSERT_TRUE(signInWindowAsks(QStringLiteral("Enter your web address")));
    type(signInField(VQX3AutomationLoginTextFieldIdentifier),
         QStringLiteral("https://provisioning.demo.lorimel.test/lorimel/settings"));
    QTest::mouseClick(signInWindow()->loginButton(), Qt::LeftButton);
    // The stored user's credentials are offered, not sent by themselves.
    ASSERT_TRUE(signInWindowAsks(QStringLiteral("Enter your credentials for auto-configuration")));
    // Looked up only once the credentials are asked for, because the web address field had the
    // same identifier and an earlier pointer would be the wrong one.
    QLineEdit* user = signInField(VQX3AutomationLoginTextFieldIdentifier);
    QLineEdit* password = signInField(VQX3AutomationLoginPasswordTextFieldIdentifier);
    ASSERT_TRUE(user && password);
    EXPECT_EQ(user->text(), QStringLiteral("alice@demo.lorimel.test"));
    // The name goes in before the password: the check that follows expects the change of name to
    // leave the password field empty.
    type(user, QStringLiteral("bob@demo.lorimel.test"));
    EXPECT_TRUE(password->text().isEmpty()) << "Alice's password does not stay for Bob";
    type(password, QStringLiteral("bob-demo"));
    QTest::mouseClick(signInWindow()->loginButton(), Qt::LeftButton);
    ASSERT_TRUE(signedIn());
    ASSERT_TRUE(app->connectionManager()->user());
    EXPECT_EQ(app->connectionManager()->user()->displayName(), QStringLiteral("Bob Brennan"));
    // The address differs from the name typed, bob@ against 1002@, so this checks what the sign-in
    // obtained and not an echo of the input.
    EXPECT_EQ(app->connectionManager()->user()->address(), QStringLiteral("1002@demo.lorimel.test"));
}

} // namespace sign_out_app
