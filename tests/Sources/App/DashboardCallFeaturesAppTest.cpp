// The signed-in user turns forwarding on from the dashboard's call-features menu: the
// status line opens the menu of the user's own extension; call forwarding asks for a
// destination in a prompt hanging from the dashboard's window (starting from the last
// destination used, dial strings only), enhanced forwarding opens its dialog there;
// either OK reaches the server.

#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/CallFeatures/VQX3EnhancedCallForwardingViewController.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhoneManager.h"
#include "Sources/Configuration/VQX3ConfigurationUtils.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3UserDashboardCallFeatures.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "Sources/UserNotifications/VQX3UserNotification.h"
#include "Sources/UserNotifications/VQX3UserNotificationManager.h"
#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A user signed in on the simulated call server with one feature button, and the
// dashboard strip in a main window of its own.
class DashboardCallFeaturesAppTest : public ::testing::Test {
protected:
    // Brings up the application and signs one user in, returning once the ready condition holds.
    // The account and its feature button are set up on the server before the user connects. A
    // failed ASSERT leaves this helper alone, not the test that called it, which is why each test
    // checks HasFatalFailure straight afterwards.
    void signIn(const QString& name, int featureType, const std::function<bool(VQX3CallFeatureManager&)>& ready) {
        alice = name + QStringLiteral("@lorimel.test");
        // The server is one shared object, so each test signs in under a name of its own;
        // forwarding left on for one account then does not show up in another test.
        server = SimulatedCallServer::sharedInstance();
        server->addAccount(alice, name + QStringLiteral("-secret"));
        server->callFeatures().setFeatureButtons(
            alice, {SimulatedFeatureButton{1, featureType, QString(), QString(), 0, true}});
        delegate = std::make_shared<VQX3AppDelegate>();
        VQX3AppDelegate::setInstance(delegate);
        delegate->applicationWillFinishLaunching();
        delegate->applicationDidFinishLaunching(
            {QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
        KXUserConfiguration configuration;
        configuration.address = alice;
        configuration.password = name + QStringLiteral("-secret");
        configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
        user = KXUser::create(configuration, server);
        // Taken from the delegate, so the test works with the connection the application itself
        // uses. It is configured for the user first and told to connect afterwards.
        connection = delegate->connectionManager();
        ASSERT_TRUE(connection->configureConnectionForUser(user, name, nullptr));
        connection->connectToServer(false, {});
        // The order of the conditions matters: the call-feature manager may still be null while
        // sign-in is under way, and the && keeps ready from being called before it exists.
        // Registration by itself is not enough, as the features have to be allowed as well.
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return user->isRegistered() && connection->callFeatureManager() && ready(*connection->callFeatureManager());
        }));
    }

    // Comes after signIn in the tests that use it. The strip gets the window as its parent, so the
    // window deletes it; the raw pointer is for access alone.
    void showStrip() {
        window.setObjectName(VQX3MainWindowIdentifier);
        auto* column = new QVBoxLayout(&window);
        strip = new VQX3UserDashboardViewController(TestSupport::defaultContainerMainWindowSession(),
                                                    VQX3UserDashboardViewController::FullModeNibName, &window);
        column->addWidget(strip);
        // Takes up the spare height, which keeps the strip at the top of the window at its own
        // size.
        column->addStretch(1);
        window.resize(420, 560);
        window.show();
    }

    // Clicks the status line and answers the menu's item of the type, with the menu.
    QAction* menuItem(int itemType, QMenu*& menu) {
        // The checks in this helper are EXPECT followed by an explicit return, because the ASSERT
        // macros return without a value and do not compile in a function that returns a pointer.
        // The caller gets null for any failure and asserts on it.
        auto* status = strip->findChild<QWidget*>(VQX3AutomationDashboardCallFeaturesIdentifier);
        EXPECT_TRUE(status);
        if (!status) {
            return nullptr;
        }
        QTest::mouseClick(status, Qt::LeftButton);
        auto controller = strip->callFeatures()->callFeaturesMenuController();
        EXPECT_TRUE(controller);
        if (!controller) {
            return nullptr;
        }
        EXPECT_TRUE(controller->extension().isEmpty()) << "the user's own extension";
        menu = controller->optionsMenu();
        EXPECT_TRUE(menu);
        if (!menu) {
            return nullptr;
        }
        // The click may open the menu with a delay, so visibility is waited for before the actions
        // are read.
        EXPECT_TRUE(TestSupport::runUntil([&] { return menu->isVisible(); }));
        for (QAction* action : menu->actions()) {
            if (action->property(VQX3CallFeaturesMenuController::ItemTypeProperty).toInt() == itemType) {
                return action;
            }
        }
        return nullptr;
    }

    // Also runs when signIn has failed half-way, so connection and user may still be null. Open
    // alerts are closed first, then the configuration is cleared and the user stopped; the last
    // call lets queued events run while the fixture's members still exist.
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (connection) {
            connection->clearConfiguration();
        }
        if (user) {
            user->stop();
        }
        TestSupport::processEvents();
    }

    QString alice;
    std::shared_ptr<SimulatedCallServer> server;
    std::shared_ptr<VQX3AppDelegate> delegate;
    std::shared_ptr<KXUser> user;
    std::shared_ptr<VQX3ConnectionManager> connection;
    // Declared after the shared pointers and therefore destroyed before them: the window and the
    // strip inside it go while the connection, the user and the delegate are still held here.
    VQX3BaseWindow window;
    VQX3UserDashboardViewController* strip = nullptr;
};

} // namespace

TEST_F(DashboardCallFeaturesAppTest, CallForwardingAsksForADialStringAndTurnsForwardingOn) {
    signIn(QStringLiteral("carol"), KXCallFeatureService::CallForwarding,
           [](VQX3CallFeatureManager& features) { return features.isCallForwardingAllowed(); });
    if (HasFatalFailure()) {
        return;
    }
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    ASSERT_TRUE(factory && factory->currentConfig());
    // Must be stored before the prompt opens, because the prompt takes its starting text from it.
    factory->currentConfig()->calls().setLastCallForwardingDestination(QStringLiteral("+1 (555) 010-2000"));

    showStrip();
    QMenu* menu = nullptr;
    QAction* forwarding = menuItem(VQX3CallFeaturesMenuController::CallForwardingItem, menu);
    ASSERT_TRUE(forwarding) << "forwarding is offered";
    // Triggering an action from code does not close its popup as a click would, so the menu is
    // closed by hand on the next line.
    forwarding->trigger();
    menu->close();

    // A QPointer turns null when its object is deleted, which is how the test later sees that the
    // prompt has closed.
    QPointer<VQX3InputAlertViewController> prompt;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // Searched again on each round, since the prompt may not exist yet on the first ones.
            // The search goes through the children of the dashboard's window, so finding it also
            // shows where the prompt hangs.
            prompt = window.findChild<VQX3InputAlertViewController*>();
            return prompt && prompt->window()->isVisible();
        },
        2000))
        << "a prompt on the dashboard's window";
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("Forward all incoming calls to:"));
    EXPECT_EQ(prompt->inputValue(), QStringLiteral("+1 (555) 010-2000")) << "the last destination used";
    EXPECT_EQ(prompt->textView()->text(), prompt->inputValue());
    EXPECT_EQ(prompt->fixedViewWidth(), VQX3UserDashboardCallFeatures::CallForwardingPromptWidth);
    EXPECT_EQ(prompt->textToButtonVerticalSpacing(), VQX3UserDashboardCallFeatures::CallForwardingPromptSpacing);
    EXPECT_TRUE(prompt->window()->objectName().isEmpty()) << "the dashboard's prompt has no identifier";
    EXPECT_FALSE(prompt->shouldChangeText(QStringLiteral("bob"))) << "letters are no destination";
    // Digits, star, hash and the space between them pass as a dial string, while the letters above
    // are refused.
    EXPECT_TRUE(prompt->shouldChangeText(QStringLiteral("*72 6000#")));
    // Unset, the variable reads as an empty string and no picture is saved; the checks do not
    // depend on it.
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        prompt->window()->grab().save(folder + QStringLiteral("/dashboard-forwarding-prompt.png"));
    }

    // An emptied field cannot be confirmed, by OK or by Return.
    prompt->clearButtonTapped();
    EXPECT_FALSE(prompt->okButton()->isEnabled());
    // Calls the handler directly, because a disabled button would swallow a click and the
    // handler's own refusal would go untested. Return is the second way in and must be refused
    // too.
    prompt->okButtonTapped();
    QTest::keyClick(prompt->textView(), Qt::Key_Return);
    // Lets a close that was merely queued take effect, so that the next check does not pass just
    // because the deletion was still pending.
    TestSupport::processEvents();
    ASSERT_TRUE(prompt) << "the prompt stays open";
    // No request of this kind has gone out so far, so neither the empty confirmation nor opening
    // the prompt reached the server.
    EXPECT_EQ(server->callFeatures().requestCount(alice, SimulatedCallFeatures::Request::CallForwarding), 0);
    prompt->setInputValue(QStringLiteral("6000"));
    EXPECT_TRUE(prompt->okButton()->isEnabled());
    prompt->okButtonTapped();
    // Closing and the server's answer are waited for separately, since the request may finish
    // after the prompt has gone.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !prompt; }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return server->callFeatures().callForwarding(alice) == "6000"; }))
        << "forwarding is on, to 6000";
}

TEST_F(DashboardCallFeaturesAppTest, EnhancedForwardingOpensTheDialogAndItsOKReachesTheServer) {
    signIn(QStringLiteral("alice"), KXCallFeatureService::EnhancedCallForwarding,
           [](VQX3CallFeatureManager& features) { return features.isEnhancedCallForwardingAllowed(); });
    if (HasFatalFailure()) {
        return;
    }
    showStrip();
    QMenu* menu = nullptr;
    QAction* enhanced = menuItem(VQX3CallFeaturesMenuController::EnhancedCallForwardingItem, menu);
    ASSERT_TRUE(enhanced) << "enhanced forwarding is offered";
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        menu->grab().save(folder + QStringLiteral("/dashboard-call-features-menu.png"));
    }
    enhanced->trigger();
    menu->close();

    // Looked up once, without waiting: the dialog has to exist as soon as the trigger returns,
    // unlike the forwarding prompt, which is polled for.
    QPointer<VQX3EnhancedCallForwardingViewController> dialog =
        window.findChild<VQX3EnhancedCallForwardingViewController*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), VQX3EnhancedCallForwardingWindowIdentifier);
    EXPECT_EQ(dialog->size(), QSize(270, 440));
    // Row 1 is the busy condition, as the stored result at the end shows. Ticking its box is what
    // enables the destination field beside it.
    QTest::mouseClick(dialog->internalCallsCheckBox(1), Qt::LeftButton);
    // Fatal on purpose: a disabled field would ignore the typed keys, and the test would then fail
    // later with a less telling message.
    ASSERT_TRUE(dialog->internalCallsDestinationTextField(1)->isEnabled());
    QTest::keyClicks(dialog->internalCallsDestinationTextField(1), QStringLiteral("2002"));
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !dialog; }));
    // Three things must hold in the same stored record: forwarding as a whole is on, the busy
    // condition is on for internal calls, and its destination is the typed number.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        const auto stored = server->callFeatures().enhancedForwarding(alice);
        return stored.enabled && stored.busy.internalEnabled && stored.busy.internalDestination == "2002";
    })) << "the busy condition is on for internal calls, to 2002";
}

// What the server reports back is announced: the notification window says where calls go.
TEST_F(DashboardCallFeaturesAppTest, ForwardingTurnedOnIsAnnouncedWithItsDestination) {
    signIn(QStringLiteral("dave"), KXCallFeatureService::CallForwarding,
           [](VQX3CallFeatureManager& features) { return features.isCallForwardingAllowed(); });
    if (HasFatalFailure()) {
        return;
    }
    auto notifications = VQX3Container::defaultContainer()->component<VQX3UserNotificationManager>();
    ASSERT_TRUE(notifications);
    // Reads the current list anew at each call, so it can serve both as the check beforehand and
    // as the condition waited for. The text is compared whole, including the line break before the
    // number.
    const auto announced = [&] {
        for (const auto& notification : notifications->currentCustomUserNotifications()) {
            if (notification->message() == QStringLiteral("Calls are being forwarded to\n6100")) {
                return true;
            }
        }
        return false;
    };
    // Rules out a notice left from sign-in; without this, the wait below could succeed before the
    // request had done anything.
    ASSERT_FALSE(announced());
    // Goes to the feature manager directly instead of through the menu, as the subject here is the
    // announcement and not the prompt.
    connection->callFeatureManager()->enableCallForwarding(true, QString(), QStringLiteral("6100"));
    EXPECT_TRUE(TestSupport::runUntil(announced)) << "the forwarding notice with its destination";
}

// A wipe of the configuration leaves other-phone mode first: the calls' answers reach the
// signed-in user's other-phone manager.
TEST_F(DashboardCallFeaturesAppTest, TheConfigurationsWipeLeavesOtherPhoneMode) {
    signIn(QStringLiteral("erin"), KXCallFeatureService::CallForwarding,
           [](VQX3CallFeatureManager& features) { return features.isCallForwardingAllowed(); });
    if (HasFatalFailure()) {
        return;
    }
    auto otherPhone = connection->otherPhoneManager();
    ASSERT_TRUE(otherPhone);
    auto calls = VQX3ConfigurationUtils::calls();
    // The precondition of the test: signing in must have given the configuration's calls a
    // manager, or the wipe would have nothing to switch off.
    ASSERT_TRUE(calls->hasOtherPhoneManager());
    bool activated = false;
    // The callback sets the flag whether or not an error is passed, so the wait that follows also
    // asks the manager for its real state.
    otherPhone->activateOtherPhoneModeWithNumber(QStringLiteral("+49301234567"),
                                                 [&](const std::optional<Error>&) { activated = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return activated && otherPhone->isOtherPhoneActivated(); }));
    bool done = false;
    // Both are needed again: the completion must be called and the mode must be off by then. The
    // callback refers to a local variable, and the wait keeps that variable alive while the answer
    // is on its way.
    calls->deactivateOtherPhoneMode([&] { done = true; });
    EXPECT_TRUE(TestSupport::runUntil([&] { return done && !otherPhone->isOtherPhoneActivated(); }));
}
