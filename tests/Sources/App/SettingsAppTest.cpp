// The settings window in the running program: what Done saves reaches the signed-in
// user's services, and the rows fill in what the program knows of the user.

#include "Platform/Foundation/Notifications.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationUpdateManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLUserDefaultsUtil.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Settings/VQX3SettingsCells.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Platform/Simulation/Presence/SimulatedPresenceServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetails.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Settings/VQX3ConfigurationMenuTableView.h"
#include "Sources/Settings/VQX3ConfigurationRightSettingDataSource.h"
#include "Sources/Settings/VQX3ConfigurationViewController.h"
#include "Sources/Settings/VQX3ConfigurationWindowController.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Settings/VQX3SettingsHosts.h"
#include "Sources/SignIn/VQX3LoginViewsProvider.h"
#include "Sources/Toolkit/VQX3CustomComboBox.h"
#include "support/TestSupport.h"

#include "DemoClientLaunch.h"
#include "SignInWindowSteps.h"

#include <QAbstractButton>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

namespace settings_app {

// Drives the settings window of a running program signed in against simulated servers. Each test
// launches the program into the shared app pointer, opens the window at a category, finds a row by
// its title key and works that row's control, then checks the services, the servers or the
// settings model for the effect. The lookups dereference the open window, so launching and opening
// have to come first. Effects that arrive through the event loop are waited for by polling, and
// simulated state changed for a test is set again before the test ends.
class SettingsAppTest : public ::testing::Test {
protected:
    // Runs after a fatal assertion in the test body too, so a test that stops halfway still has
    // its signed-in run ended.
    void TearDown() override { DemoClientLaunch::endSignedInRun(app); }

    // Null while the window does not exist or is hidden, which lets openSettingsAt poll it. The
    // other helpers use the result unchecked and so need the window to be showing.
    VQX3ConfigurationViewController* settings() const {
        auto* window = app->windowManager()->configurationWindowController();
        return window && window->isVisible() ? window->configurationViewController().get() : nullptr;
    }
    // A fatal assertion leaves only the function it stands in, so callers wrap this in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well. An empty subcategory opens the category
    // itself.
    void openSettingsAt(const QString& category, const QString& subcategory) {
        app->windowManager()->showConfigurationWindowWithSelectedCategoryKey(category, subcategory, std::nullopt, {});
        ASSERT_TRUE(TestSupport::runUntil(
            [&] { return settings() && !settings()->rightSettingsDataSource()->rows().isEmpty(); }));
        // Work still queued when the first rows appear gets its turn before the caller looks for
        // controls.
        TestSupport::processEvents();
    }
    // Searches only the rows of the page now showing and gives the first match, or null. Rows
    // without an item are passed over. The item is shared, so it outlives a rebuild of the rows,
    // but it may then no longer belong to the page on screen.
    std::shared_ptr<VQX3XSDConfigurationItem> itemWithTitleKey(const QString& key) const {
        for (const auto& row : settings()->rightSettingsDataSource()->rows()) {
            if (row.item && row.item->titleKey() == key) {
                return row.item;
            }
        }
        return nullptr;
    }
    QWidget* window() const { return app->windowManager()->configurationWindowController()->window(); }

    // Null until launchSignedIn fills it at the start of a test.
    std::shared_ptr<VQX3AppDelegate> app;
};

TEST_F(SettingsAppTest, TheAutoAwayTimeChosenInTheSettingsReachesTheUsersPresenceServiceInSeconds) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    // Taken before the settings open and checked here, because the wait at the end dereferences
    // the service on every poll.
    const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
    ASSERT_TRUE(presence && presence->presenceService());

    ASSERT_NO_FATAL_FAILURE(
        openSettingsAt(QStringLiteral("userPreferencesCategoryTitleKey"), QStringLiteral("generalCategoryTitleKey")));
    const auto item = itemWithTitleKey(QStringLiteral("presenceAutoAwayTitleKey"));
    ASSERT_TRUE(item);
    // The control is searched for by object name, which has to equal the description its item
    // gives; the other tests find their buttons the same way.
    auto* box = window()->findChild<VQX3CustomComboBox*>(item->controlAccessibilityDescription());
    ASSERT_TRUE(box) << "the Auto Set to Away choice";
    // The second choice is 5 minutes.
    box->showPopOver();
    // Rows count from 0, so 1 is the second choice.
    box->tableViewDidClickedRow(1);
    auto* done = window()->findChild<QAbstractButton*>(VQX3AutomationConfigurationDoneButtonIdentifier);
    ASSERT_TRUE(done);
    done->click();
    // The page offers minutes and the service keeps seconds: 5 * 60 = 300. If the wait runs out,
    // the message shows the value the service had instead.
    ASSERT_TRUE(TestSupport::runUntil([&] { return presence->presenceService()->autoAwayTimeout() == 300; }))
        << presence->presenceService()->autoAwayTimeout();
}

TEST_F(SettingsAppTest, TheSettingsReadTheUsersOwnAddressAndNameFromTheContacts) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    const auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>();
    ASSERT_TRUE(contacts && contacts->userDetailsProvider());
    // The details can still be missing or have an empty address just after sign-in. Without this
    // wait the comparison below could pass with two empty strings.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto details = contacts->userDetailsProvider()->userDetails();
        return details && !details->emailAddress().isEmpty();
    }));
    const QString own = contacts->userDetailsProvider()->userDetails()->emailAddress();
    EXPECT_EQ(VQX3SettingsHosts::contacts().userEmailAddress(), own);
    EXPECT_EQ(VQX3SettingsHosts::contacts().userDisplayName(),
              contacts->userDetailsProvider()->userDetails()->displayName());
}

// The Refresh Configuration button of the Services page: pressed, it waits for its check
// (also in a page built again meanwhile), and only an update found is announced.
TEST_F(SettingsAppTest, ACheckForConfigurationUpdatesHoldsItsButtonAndAnnouncesOnlyAnUpdateFound) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    // Counts over both checks: the first has to bring it to 1 and the second has to leave it
    // there.
    int announced = 0;
    auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("VQXLConfigurationUpdateManagerDidUpdateNotification"),
        [&](const Notification&) { ++announced; });
    // Looks the button up anew on each call, since a page built again has other widgets. Null when
    // the row or its button is not there.
    const auto refreshButton = [&]() -> QAbstractButton* {
        const auto item = itemWithTitleKey(QStringLiteral("refreshConfigurationTitleKey"));
        return item ? window()->findChild<QAbstractButton*>(item->controlAccessibilityDescription()) : nullptr;
    };
    const bool settingsFile = !app->client()
                                   ->configurationManager()
                                   ->configurationData()
                                   ->valueForKeyPath(QStringLiteral("administrationConfiguration.settingsFileUrl"))
                                   .toString()
                                   .isEmpty();

    // Staged before the first check so that this check has an update to find. Nothing is staged
    // again before the second one, which therefore ends without news.
    SimulatedProvisioning::shared().setPendingUpdate(QStringLiteral("carol@demo.lorimel.test"),
                                                     QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"),
                                                     QStringLiteral("+15550100"));
    ASSERT_NO_FATAL_FAILURE(
        openSettingsAt(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("autoConfigureCategoryTitleKey")));
    // A QPointer becomes null when its button is destroyed, so a rebuild of the page cannot leave
    // it dangling.
    QPointer<QAbstractButton> button = refreshButton();
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    // No events are processed between the click and this line, so the button has to be disabled
    // within the click itself.
    EXPECT_FALSE(button->isEnabled()) << "no second check while the first runs";
    ASSERT_TRUE(settingsFile) << "the demo account names its settings file";
    // Built again before the check can answer (no turn of the event loop between).
    app->windowManager()->showConfigurationWindowWithSelectedCategoryKey(
        QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("autoConfigureCategoryTitleKey"), std::nullopt, {});
    // The page was just asked for again, so the button is fetched from what the window holds now.
    button = refreshButton();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled()) << "a page built while the check runs waits for it too";
    // The wait ends at the first announcement; the equality after it catches a second one that
    // came in the same stretch.
    ASSERT_TRUE(TestSupport::runUntil([&] { return announced > 0; }, 10000));
    EXPECT_EQ(announced, 1);
    // The update rebuilt the window at its category; the button is free again.
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return !app->client()->configurationUpdateManager()->hasPendingOperations(); }));
    ASSERT_NO_FATAL_FAILURE(
        openSettingsAt(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("autoConfigureCategoryTitleKey")));
    button = refreshButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());

    // Nothing new: the check ends with the button free and nothing announced.
    button->click();
    // Also shows that the second check has begun. Otherwise the wait below could be met at once by
    // a button that was never disabled.
    EXPECT_FALSE(button->isEnabled());
    // The pointer is tested first because it turns null if the page is rebuilt. In that case the
    // wait runs out and the test fails, as a check without news should leave this button standing.
    ASSERT_TRUE(TestSupport::runUntil([&] { return button && button->isEnabled(); }, 10000));
    // An announcement queued behind the release of the button gets its chance to arrive before the
    // last count.
    TestSupport::processEvents();
    EXPECT_EQ(announced, 1);
}

// A check the user starts whose settings server refuses the stored password asks in the
// sign-in window, and what the user types there reaches the check.
TEST_F(SettingsAppTest, ACheckForConfigurationUpdatesAsksForRefusedCredentialsInTheSignInWindow) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    const QString email = QStringLiteral("carol@demo.lorimel.test");
    const QString service = SimulatedProvisioning::AutoConfigService;
    const auto cache = app->client()->credentialMediator()->credentialCacheForService(service);
    // Kept to give the server its password back at the end, since the simulated provisioning is
    // shared and not owned by this test.
    const QString stored = cache->password();
    // Only the server's side changes. The client's cache still holds the old password, so the
    // check is refused and has to ask.
    SimulatedProvisioning::shared().setPassword(email, service, QStringLiteral("changed-elsewhere"));

    ASSERT_NO_FATAL_FAILURE(
        openSettingsAt(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("autoConfigureCategoryTitleKey")));
    const auto item = itemWithTitleKey(QStringLiteral("refreshConfigurationTitleKey"));
    ASSERT_TRUE(item);
    auto* button = window()->findChild<QAbstractButton*>(item->controlAccessibilityDescription());
    ASSERT_TRUE(button && button->isEnabled());
    button->click();
    const bool asked = SignInWindowSteps::asks(*app, QStringLiteral("Enter your credentials for auto-configuration"));
    // The result is held in a variable and the password put back first, because the assertion
    // below leaves the test at once when it fails.
    if (!asked) {
        SimulatedProvisioning::shared().setPassword(email, service, stored);
    }
    ASSERT_TRUE(asked) << "the credential request opens the sign-in window's credentials step";
    auto* signIn = SignInWindowSteps::window(*app);
    ASSERT_NO_FATAL_FAILURE(
        SignInWindowSteps::type(SignInWindowSteps::field(*app, VQX3AutomationLoginPasswordTextFieldIdentifier),
                                QStringLiteral("changed-elsewhere")));
    ASSERT_TRUE(signIn->loginButton()->isEnabled());
    QTest::mouseClick(signIn->loginButton(), Qt::LeftButton);

    auto& alerts = VQX3SettingsHosts::alerts().alertHandler();
    // Either outcome counts: the test is about the check getting past the refusal, not about
    // whether it finds an update. The open alerts are read afresh on each poll.
    const auto resultShown = [&] {
        for (const auto& alert : alerts.openAlerts()) {
            if (alert->message() == QStringLiteral("Configuration is up to date.") ||
                alert->message() == QStringLiteral("Configuration was successfully updated.")) {
                return true;
            }
        }
        return false;
    };
    const bool finished = TestSupport::runUntil(resultShown, 10000);
    // Put back before the outcome is judged, so it happens whether or not the result appeared.
    SimulatedProvisioning::shared().setPassword(email, service, stored);
    EXPECT_TRUE(finished) << "the check went on with the typed password";
    // The same cache object that gave the old password before the click now has to give the typed
    // one, so the password was stored and not merely used for this check.
    EXPECT_EQ(cache->password(), QStringLiteral("changed-elsewhere"));
    EXPECT_FALSE(signIn->isVisible()) << "the result closes the sign-in window";
}

// Report a Problem on the Support page builds the problem report and hands it to the
// mail program, as the menu's Send Logs does.
TEST_F(SettingsAppTest, ReportAProblemInTheSupportPageSendsTheProblemReport) {
    const QString recorded = TestSupport::homeDirectory() + QStringLiteral("/xdg-email.args");
    ASSERT_FALSE(TestSupport::installFakeTool(
                     QStringLiteral("xdg-email"),
                     QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '%1'\n").arg(recorded))
                     .isEmpty());
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    ASSERT_NO_FATAL_FAILURE(openSettingsAt(QStringLiteral("supportCategoryTitleKey"), QString()));
    const auto rows = settings()->rightSettingsDataSource()->rows();
    // Stays -1 when no row carries the action. The row is recognised by what it does when clicked,
    // not by its title.
    int row = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows[i].item && rows[i].item->onClickActionType() == VQX3XSDConfigurationItem::ActionReportAProblem) {
            row = i;
        }
    }
    ASSERT_GE(row, 0) << "the Support page offers Report a Problem";
    // The index into the data source's rows serves as the table's row number, so both have to
    // count the same rows from 0.
    settings()->rightMenuTableView()->clickRow(row);
    // The fake mail program writes its arguments one a line; the archive follows "--attach".
    const auto arguments = [&recorded] {
        // Until the script has run there is no file, and the empty list simply keeps the wait
        // going.
        QFile file(recorded);
        return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
    };
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // One read per poll, so that the index and the entry come from the same list.
            const auto written = arguments();
            const qsizetype attach = written.indexOf("--attach");
            // The file may be read half written. If it ends in "--attach", then attach + 1 equals
            // the size and the bounds test stops the access; if a line break follows, the next
            // entry is empty and does not end in ".zip".
            return attach >= 0 && attach + 1 < written.size() && written[attach + 1].endsWith(".zip");
        },
        30000))
        << arguments().join(' ').toStdString();
}

// Check for Services on the named meeting-only Services page opens the e-mail row of the
// check, filled with the user's own address when no configuration address is stored.
TEST_F(SettingsAppTest, CheckForServicesOpensItsEmailRowWithTheStoredOrTheUsersOwnAddress) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeNamedMeetingOnly, app));
    ASSERT_NO_FATAL_FAILURE(openSettingsAt(QStringLiteral("servicesCategoryTitleKey"), QString()));
    const auto check = itemWithTitleKey(QStringLiteral("checkForServices"));
    ASSERT_TRUE(check) << "the Services page offers Check for Services";
    auto* button = window()->findChild<QAbstractButton*>(check->controlAccessibilityDescription());
    ASSERT_TRUE(button);
    button->click();
    // The e-mail row is not among the rows until the button has been pressed, and its cell is
    // asked for only once it is.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return itemWithTitleKey(QStringLiteral("checkForServicesEmail")) != nullptr;
    })) << "the check's e-mail row shows";
    auto* cell = settings()->rightSettingsDataSource()->checkForServiceCell();
    ASSERT_TRUE(cell);
    const QString stored = VQXLUserDefaultsUtil::configurationEmailAddress();
    const QString own = VQX3SettingsHosts::contacts().userEmailAddress();
    // A stored address wins over the user's own; the own one is expected only when nothing is
    // stored.
    EXPECT_EQ(cell->textFieldStringValue(), stored.isEmpty() ? own : stored);
    // Needed beside the equality, which would also hold if both addresses and the field were
    // empty.
    EXPECT_FALSE(cell->textFieldStringValue().isEmpty());
}

// What the settings read of the signed-in user's services: the presence access policy
// decides whether the people following the user are listed (policies 0 and 1 list none,
// and a policy change rebuilds the shown rows), and a deployment that keeps video from
// the user locks the video switch.
TEST_F(SettingsAppTest, FollowersFollowTheUsersPresencePolicyAndVideoTheUsersVideoCapability) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    const auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    ASSERT_TRUE(connection && connection->user());
    // The key under which both the presence server and the call server are told about this user.
    const QString address = connection->user()->address();
    const auto presence = VQX3MainWindowHosts::ownUser().presenceManager();
    ASSERT_TRUE(presence && presence->presenceService());
    auto& presenceServer = SimulatedDeployment::shared().store<SimulatedPresenceServer>();

    ASSERT_NO_FATAL_FAILURE(
        openSettingsAt(QStringLiteral("servicesCategoryTitleKey"), QStringLiteral("presenceCategoryTitleKey")));
    // Walks the settings model from the root through Services and Presence to the followers
    // category; a missing step on the way counts as not listed. The model is fetched on every call
    // because a policy change rebuilds it.
    const auto followingMeListed = [this] {
        const auto root = settings()->settingsModel()->viewModel();
        const auto services = root ? VQX3ConfigurationUtils::configItemWithTitle(
                                         QStringLiteral("servicesCategoryTitleKey"), root->subItems())
                                   : nullptr;
        const auto category = services ? VQX3ConfigurationUtils::configItemWithTitle(
                                             QStringLiteral("presenceCategoryTitleKey"), services->subItems())
                                       : nullptr;
        return category && VQX3ConfigurationUtils::configItemWithTitle(
                               QStringLiteral("presenceFollowingMeCategoryTitleKey"), category->subItems());
    };
    // The order alternates between listed and not listed, so from the second step on a list left
    // over from the previous policy gives the wrong answer.
    const struct {
        int policy;
        bool listed;
    } policies[] = {{2, true}, {1, false}, {3, true}, {0, false}};
    for (const auto& step : policies) {
        SCOPED_TRACE(step.policy);
        presenceServer.setPolicy(address, step.policy);
        // Waits first for the client to learn the policy and then for the settings to follow,
        // which tells a lost policy from a missing rebuild. The first is fatal; the second lets
        // the remaining policies still be tried.
        ASSERT_TRUE(TestSupport::runUntil([&] { return presence->presenceACLPolicy() == step.policy; }));
        EXPECT_TRUE(TestSupport::runUntil([&] { return followingMeListed() == step.listed; }));
    }
    // The last step left the followers hidden; the shared server is left with a policy that lists
    // them.
    presenceServer.setPolicy(address, 2);

    const auto callServer = SimulatedDeployment::shared().callServer();
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "video allowed" : "video kept from the user");
        // Set before the page is opened, so that the rows are filled with the new permission in
        // force.
        callServer->setVideoAllowed(address, allowed);
        ASSERT_NO_FATAL_FAILURE(openSettingsAt(QStringLiteral("userPreferencesCategoryTitleKey"),
                                               QStringLiteral("audioVideoCategoryTitleKey")));
        const auto video = itemWithTitleKey(QStringLiteral("enableVideoTitleKey"));
        ASSERT_TRUE(video);
        // An item without a forced lock counts as unlocked. With video allowed this expects false
        // and an enabled switch, with video kept away true and a disabled one.
        EXPECT_EQ(video->forceLock().value_or(false), !allowed);
        auto* control = window()->findChild<QWidget*>(video->controlAccessibilityDescription());
        ASSERT_TRUE(control) << "the Enable Video switch";
        EXPECT_EQ(control->isEnabled(), allowed);
    }
    // The loop ends with video kept from the user, so the shared call server is set to allow it
    // again.
    callServer->setVideoAllowed(address, true);
}

} // namespace settings_app
