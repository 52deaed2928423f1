/*
 * Launches the program against a simulated call server, signs a user in and sets up one call, then
 * checks what quitting and signing out do to it. The fixture reaches this state step by step, each
 * step waiting for the one before. The tests then ask the application delegate or a logout manager
 * to act, find the resulting question in the shared alert handler and answer it by button index.
 * Results come back through callbacks, some during the answer itself and some only after events
 * have run, which is why certain checks are immediate and others wait. The call server, media
 * devices and alert handler are shared instances, so their state can reach beyond one test.
 */
#include "Platform/Foundation/Clock.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedMediaDevices.h"
#include "Platform/Simulation/Telephony/SimulatedRemotePartyScript.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Contacts/Presence/VQX3ConfigFollowersProvider.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/SignIn/VQX3LogoutManager.h"
#include "Sources/MainWindow/VQX3ClientDelegate.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Notifications/VQX3AlertView.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Settings/VQX3SettingsHosts.h"

#include "MainWindowForAlerts.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A launched application whose signed-in user has one established call, and the
// main window that quit alerts are shown over.
class SignedInAppTest : public ::testing::Test {
protected:
    // The account and the far end are added to the server before anything uses them. Assertions in
    // here are fatal, so a test body starts only with a registered user and an established call.
    void SetUp() override {
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(QStringLiteral("alice@lorimel.test"), QStringLiteral("alice-secret"));
        SimulatedRemotePartyScript answers;
        // Virtual, so the splash fixture can choose its own delay. This works because SetUp runs
        // after construction; in a constructor the base version would be called.
        answers.answerDelay = answerDelay();
        server->addRemoteParty(QStringLiteral("5000"), answers);

        delegate = std::make_shared<VQX3AppDelegate>();
        VQX3AppDelegate::setInstance(delegate);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching(
            {QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});

        KXUserConfiguration configuration;
        // Address and password must match the account added to the server above, or the
        // registration below would not succeed.
        configuration.address = QStringLiteral("alice@lorimel.test");
        configuration.password = QStringLiteral("alice-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        // The user is given the same simulated server that holds the account and the far end 5000.
        user = KXUser::create(configuration, server);
        auto connection = delegate->connectionManager();
        ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("alice"), nullptr));
        connection->connectToServer(false, {});
        // The call is created only after registration is complete, since connectToServer returns
        // before it is known.
        ASSERT_TRUE(TestSupport::runUntil([&] { return user->isRegistered(); }));

        auto info = std::make_shared<KXCallCreationInfo>();
        info->setRemoteAddress(QStringLiteral("5000"));
        call = user->callService()->createCallWithInfo(info);
        call->start();
        ASSERT_TRUE(TestSupport::runUntil([&] { return call->state() == KXCallState::Established; }));
        // The quit and sign-out questions depend on this answer. Checked here, a failed setup does
        // not turn up later as a missing alert.
        ASSERT_TRUE(delegate->callSessionManager()->logoutAffectingCallsExist());

        // Made last, as the host for the alerts; the splash test takes it away again to get the
        // other host.
        mainWindow = showMainWindowForAlerts();
    }

    // The alerts are closed before the window they are shown over is destroyed, and the events run
    // while the fixture's other members still exist. The handler is shared, so an alert left open
    // would be counted by the next test's onlyOpenAlert.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        mainWindow.reset();
        TestSupport::processEvents();
    }

    // Null for no alert and also for several, so a non-null result proves that exactly one
    // question is open.
    std::shared_ptr<VQX3Alert> onlyOpenAlert() const {
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        return alerts.size() == 1 ? alerts.first() : nullptr;
    }

    // For a failure's message: the alerts open now.
    static std::string openAlertTitles() {
        QStringList titles;
        for (const auto& alert : VQX3AlertHandler::sharedInstance().openAlerts()) {
            titles << alert->title();
        }
        return QStringLiteral("open alerts: [%1]").arg(titles.join(QStringLiteral("; "))).toStdString();
    }

    // Members are released in reverse order: the window first, then the call, its user, the
    // delegate and last the server they work with.
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<VQX3AppDelegate> delegate;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<KXCall> call;
    std::unique_ptr<VQX3BaseWindow> mainWindow;

    virtual double answerDelay() const { return 0.05; }
};

// The same while the splash screen still stands: it stands until the main window's
// appearance delay is over, and the clock stands still, so the program's own main window
// has not come however long the sign-in and the call took. The far end answers at once,
// on no timer.
class SplashSignedInAppTest : public SignedInAppTest {
protected:
    double answerDelay() const override { return 0; }
    void SetUp() override {
        // Must come before the base SetUp, because the program launched there has to measure its
        // main window delay on the stopped clock from the start.
        Clock::setCurrent(clock);
        SignedInAppTest::SetUp();
    }
    void TearDown() override {
        // The base cleanup still runs on the stopped clock; only then is the clock taken out, so
        // that it does not stay current after this fixture is gone.
        SignedInAppTest::TearDown();
        Clock::setCurrent(nullptr);
    }

    // Nothing here moves it forward, so a wait measured on it does not end during the test.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

} // namespace

// The settings' service rows read the call server's connection from the program, not a
// default that would always say "not connected".
TEST_F(SignedInAppTest, TheSettingsSeeTheCallServerConnection) {
    EXPECT_EQ(VQX3SettingsHosts::calls().connectionState(), VQX3ConnectionState::Connected);
    EXPECT_EQ(VQX3SettingsHosts::portal().unifiedPortalLastErrorCode(), 0);
}

// Both quits write to one list. Its final content, false then true, shows that each question was
// answered once and in order.
TEST_F(SignedInAppTest, CancellingTheCallAlertKeepsEverythingAndALaterQuitAsksAgain) {
    // The list outlives the test: the delegate keeps the reply of a question left open.
    auto replies = std::make_shared<QList<bool>>();
    delegate->applicationShouldTerminate([replies](bool terminate) { *replies << terminate; });
    auto alert = onlyOpenAlert();
    ASSERT_TRUE(alert) << openAlertTitles();
    EXPECT_EQ(alert->title(), QStringLiteral("You have active calls, are you sure you want to quit?"));
    EXPECT_EQ(alert->message(), QStringLiteral("All active calls will be disconnected"));
    ASSERT_EQ(alert->buttonModels().size(), 2);
    EXPECT_EQ(alert->buttonModels().at(0).title, QStringLiteral("Quit"));
    EXPECT_EQ(alert->buttonModels().at(1).title, QStringLiteral("Cancel"));
    EXPECT_FALSE(delegate->isTerminateInProgress());
    EXPECT_TRUE(replies->isEmpty()) << "the answer waits for the user";

    // Button 1 is Cancel and button 0 is Quit, as checked above. The reply comes during close, so
    // it can be read without running events.
    alert->close(1);
    EXPECT_EQ(*replies, QList<bool>({false}));
    EXPECT_FALSE(delegate->isTerminateInProgress());
    EXPECT_TRUE(delegate->enhancedDeviceInteractionController()) << "the headset integration is untouched";
    // Lets any queued hang-up take effect first, so that the call still being established means
    // something.
    TestSupport::processEvents();
    EXPECT_EQ(call->state(), KXCallState::Established);

    delegate->applicationShouldTerminate([replies](bool terminate) { *replies << terminate; });
    alert = onlyOpenAlert();
    ASSERT_TRUE(alert) << "a later quit asks again";
    alert->close(0);
    EXPECT_TRUE(delegate->isTerminateInProgress());
    // The headset controller and the call are already gone when close returns, while the final
    // reply may come later and is waited for.
    EXPECT_FALSE(delegate->enhancedDeviceInteractionController());
    EXPECT_NE(call->state(), KXCallState::Established) << "quitting ends the call";
    ASSERT_TRUE(TestSupport::runUntil([&] { return replies->size() == 2; }));
    EXPECT_EQ(*replies, QList<bool>({false, true}));
}

TEST_F(SignedInAppTest, WithSharedControlOnTheQuitAsksNothingAndLeavesTheCalls) {
    // Set after the call is up and without a restart, so the quit has to read the mode at the
    // moment it is asked.
    delegate->configFactory()->currentConfig()->calls().setSharedControlMode(1);
    int yes = 0;
    delegate->applicationShouldTerminate([&](bool terminate) { yes += terminate ? 1 : 0; });
    EXPECT_FALSE(onlyOpenAlert());
    EXPECT_TRUE(delegate->isTerminateInProgress());
    EXPECT_EQ(call->state(), KXCallState::Established) << "the desk phone keeps its calls";
    // The callback holds a reference to the local counter, so this wait also makes sure the reply
    // has come before the counter goes out of scope.
    ASSERT_TRUE(TestSupport::runUntil([&] { return yes == 1; }));
}

TEST_F(SignedInAppTest, WithoutCallsTheQuitAsksNothing) {
    call->end();
    // The question depends on the session manager's view of the calls, which may follow the end of
    // the call with a delay; quitting earlier could still ask.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !delegate->callSessionManager()->logoutAffectingCallsExist(); }));
    int yes = 0;
    delegate->applicationShouldTerminate([&](bool terminate) { yes += terminate ? 1 : 0; });
    EXPECT_FALSE(onlyOpenAlert());
    ASSERT_TRUE(TestSupport::runUntil([&] { return yes == 1; }));
}

// The controller has to go when the other application registers and come back when it leaves. Both
// changes are waited for, and the last step also returns the shared media devices to their
// unregistered state.
TEST_F(SignedInAppTest, TheHeadsetVendorsOwnApplicationTakesTheHeadsetWhileItIsRegistered) {
    ASSERT_TRUE(delegate->enhancedDeviceInteractionController());
    SimulatedMediaDevices::sharedInstance().setExternalAppRegistered(QStringLiteral("Plantronics"), true);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !delegate->enhancedDeviceInteractionController(); }));
    SimulatedMediaDevices::sharedInstance().setExternalAppRegistered(QStringLiteral("Plantronics"), false);
    ASSERT_TRUE(TestSupport::runUntil([&] { return delegate->enhancedDeviceInteractionController() != nullptr; }));
}

// Two relogins are declined and one logout is confirmed on the same manager, with the call still
// up until the last. The single counter ends at 1, so neither a declined question nor a late
// callback continued the work.
TEST_F(SignedInAppTest, SigningOutDuringACallAsksFirstAndEndsTheCallOnlyWhenConfirmed) {
    auto clientDelegate = delegate->clientDelegate();
    ASSERT_TRUE(clientDelegate);
    // Built on the program's own client delegate and session, so autoRelogin below reads the flag
    // that the program itself uses.
    auto manager = std::make_shared<VQX3LogoutManager>(clientDelegate, delegate->userSession());
    int continued = 0;
    manager->reloginWithCustomDialogTitle(QString(), QStringLiteral("Sign in again?"), QStringLiteral("Yes"), QString(),
                                          [&] { ++continued; });
    auto alert = onlyOpenAlert();
    ASSERT_TRUE(alert);
    ASSERT_EQ(alert->buttonModels().size(), 2) << "a missing button title is an empty button";
    EXPECT_EQ(alert->buttonModels().at(1).title, QString());
    alert->close(1);
    // Runs events before the counter and the call are read, so that an action queued in spite of
    // the refusal would be seen.
    TestSupport::processEvents();
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(call->state(), KXCallState::Established);
    EXPECT_FALSE(clientDelegate->autoRelogin()) << "a declined relogin leaves the automatic sign-in alone";

    // Nor does the plain relogin set it before the user agrees.
    manager->relogin();
    alert = onlyOpenAlert();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(clientDelegate->autoRelogin());
    alert->close(1);
    TestSupport::processEvents();
    EXPECT_FALSE(clientDelegate->autoRelogin());

    manager->logoutWithCustomDialogTitle(QStringLiteral("t"), QStringLiteral("m"), QStringLiteral("Log out"),
                                         QStringLiteral("Cancel"), [&] {
                                             // The calls are gone before the client is asked to log out.
                                             EXPECT_NE(call->state(), KXCallState::Established);
                                             // Runs inside close(0), which is why the counter is
                                             // checked right after it without waiting.
                                             ++continued;
                                         });
    alert = onlyOpenAlert();
    ASSERT_TRUE(alert);
    alert->close(0);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(clientDelegate->autoRelogin());
}

// With shared control on, ending the calls asks nothing and leaves the call alone, yet the handler
// still has to run, and does so before the function returns.
TEST_F(SignedInAppTest, SigningOutWithTheDeskPhoneHoldingTheCallsAsksNothing) {
    delegate->configFactory()->currentConfig()->calls().setSharedControlMode(1);
    auto manager = std::make_shared<VQX3LogoutManager>(delegate->clientDelegate(), delegate->userSession());
    int continued = 0;
    manager->endCallsWithCompletionHandler([&] { ++continued; });
    EXPECT_FALSE(onlyOpenAlert());
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(call->state(), KXCallState::Established);
}

// The test gives up its own reference while the question is open; the answer must still reach the
// manager and carry out the relogin it was asked for.
TEST_F(SignedInAppTest, TheOpenConfirmationKeepsTheLogoutManagerAliveUntilAnswered) {
    auto manager = std::make_shared<VQX3LogoutManager>(delegate->clientDelegate(), delegate->userSession());
    int completions = 0;
    manager->logoutWithRelogin(true, [&] { ++completions; });
    auto alert = onlyOpenAlert();
    ASSERT_TRUE(alert);
    // The open alert keeps the manager alive; the client delegate may replace it meanwhile.
    std::weak_ptr<VQX3LogoutManager> weak = manager;
    // From here the weak pointer only watches: it would expire at once if nothing but the test
    // held the manager.
    manager.reset();
    EXPECT_FALSE(weak.expired());
    alert->close(0);
    TestSupport::processEvents();
    // The flag comes from the true passed to logoutWithRelogin, and it is set after the user
    // agreed.
    EXPECT_TRUE(delegate->clientDelegate()->autoRelogin());
}

TEST_F(SplashSignedInAppTest, WithoutAMainWindowTheQuitQuestionIsAskedOverTheSplashScreen) {
    // Removes the window the base SetUp made for alerts, which leaves the splash as the place for
    // the question.
    mainWindow.reset();
    TestSupport::processEvents();
    QWidget* splash = delegate->windowManager()->splashScreenWindow();
    ASSERT_TRUE(splash && splash->isVisible());
    // The splash fades in from clear; a window no one can see yet holds no question (the
    // alert would wait for a host on the stopped clock). The fade runs on real time.
    ASSERT_TRUE(TestSupport::runUntil([&] { return splash->windowOpacity() > 0; }));
    // The list outlives the test: the delegate keeps the reply of a question left open.
    auto replies = std::make_shared<QList<bool>>();
    delegate->applicationShouldTerminate([replies](bool terminate) { *replies << terminate; });
    auto alert = onlyOpenAlert();
    ASSERT_TRUE(alert) << openAlertTitles() << " terminating: " << delegate->isTerminateInProgress();
    // Being open is not enough: an alert can be listed while it waits for a host, so the test also
    // checks that it is shown and over which window.
    EXPECT_TRUE(alert->isShown());
    EXPECT_EQ(alert->windowToDisplayAlert(), splash);
    EXPECT_TRUE(splash->rect().contains(alert->panel()->geometry())) << "the whole question fits the splash";
    alert->pressButton(0);
    EXPECT_TRUE(delegate->isTerminateInProgress());
    ASSERT_TRUE(TestSupport::runUntil([&] { return replies->size() == 1; }));
    EXPECT_EQ(*replies, QList<bool>({true}));
}

// Signing out detaches the user's presence service from the manager but does not replace the
// manager. The follower lists therefore keep a valid object, which reports presence as unavailable
// until there is a service again.
TEST_F(SignedInAppTest, ThePresenceManagerIsEmptiedAtSignOutAndKeptUntilTheNextSignIn) {
    auto presence = user->presenceService();
    ASSERT_TRUE(presence);
    EXPECT_TRUE(presence->hasDelegate());
    // The settings' list of followers, as the program made it.
    const auto following = std::dynamic_pointer_cast<VQX3ConfigFollowersProvider>(
        delegate->configFactory()->currentConfig()->subitemsProvider(
            VQX3ConfigFollowersProvider::FollowingMeConfigKey));
    // The cast gives null if the configuration holds another kind of provider under this key.
    ASSERT_TRUE(following);
    ASSERT_TRUE(following->presenceManager());
    EXPECT_EQ(following->presenceManager()->presenceService(), presence);

    // The fixture still holds the user, so its presence service can be examined after the program
    // has let go of it.
    delegate->connectionManager()->clearConfiguration();
    EXPECT_FALSE(presence->hasDelegate());
    EXPECT_FALSE(presence->presenceAccessControlList()->hasDelegates());
    // The lists still reach the signed-out user's manager, which holds no service.
    ASSERT_TRUE(following->presenceManager());
    // The same object as the connection manager's, so a list made before the sign-out does not
    // point to a manager left behind.
    EXPECT_EQ(following->presenceManager(), delegate->connectionManager()->presenceManager());
    EXPECT_FALSE(following->presenceManager()->presenceService());
    EXPECT_FALSE(following->presenceManager()->isPresenceAvailable());
}
