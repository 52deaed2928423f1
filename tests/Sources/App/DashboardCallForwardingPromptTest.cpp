// The signed-in user turns call forwarding on from the dashboard's call-features menu:
// the destination prompt hangs from the dashboard's window, starts from the last
// destination used, takes only dial strings, and its OK reaches the server.

#include "Platform/Simulation/Telephony/SimulatedCallFeatures.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Services/KXCallFeatureService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserConfiguration.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/CallFeatures/VQX3CallFeatureManager.h"
#include "Sources/CallFeatures/VQX3CallFeaturesMenuController.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3UserDashboardCallFeatures.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/Windows/VQX3BaseWindow.h"
#include "Sources/MainWindow/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3InputAlert.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Turns on call forwarding for a signed-in user, from a click in the dashboard to the state held
// by the simulated server. The account and its feature button are set up first, then the app is
// launched and the user registers, because the menu is used only once forwarding is reported as
// allowed. The test finds the forwarding action, triggers it, checks the prompt it opens, and
// confirms a number. Success is read from the server rather than from the interface, so the whole
// path through the connection has to work.
TEST(DashboardCallForwardingPromptTest, TheDashboardsMenuAsksForADialStringAndTurnsForwardingOn) {
    const QString alice = QStringLiteral("carol@lorimel.test");
    auto server = SimulatedCallServer::sharedInstance();
    server->addAccount(alice, QStringLiteral("carol-secret"));
    // The button is given to the account before the user connects, because the wait for
    // registration below also waits until forwarding is allowed.
    server->callFeatures().setFeatureButtons(
        alice, {SimulatedFeatureButton{1, KXCallFeatureService::CallForwarding, QString(), QString(), 0, true}});

    // The delegate is installed as the instance before its launch callbacks run, so anything that
    // looks it up during launch gets this one.
    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    KXUserConfiguration configuration;
    configuration.address = alice;
    configuration.password = QStringLiteral("carol-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    auto user = KXUser::create(configuration, server);
    auto connection = delegate->connectionManager();
    ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("carol"), nullptr));
    connection->connectToServer(false, {});
    // Registration alone is not enough: the feature manager must exist and report forwarding as
    // allowed. The null check comes before the call on the manager, because this condition is
    // evaluated repeatedly while things are still arriving.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return user->isRegistered() && connection->callFeatureManager() &&
               connection->callFeatureManager()->isCallForwardingAllowed();
    }));
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    ASSERT_TRUE(factory && factory->currentConfig());
    // This is stored before the menu is opened because the prompt is expected to start with this
    // value.
    factory->currentConfig()->setLastCallForwardingDestination(QStringLiteral("+1 (555) 010-2000"));

    VQX3BaseWindow window;
    window.setObjectName(VQX3MainWindowIdentifier);
    // The layout and the strip are children of the window, which lives on the stack, so Qt deletes
    // them with it and they need no delete here.
    auto* column = new QVBoxLayout(&window);
    auto* strip = new VQX3UserDashboardViewController(VQX3UserDashboardViewController::FullModeNibName, &window);
    column->addWidget(strip);
    column->addStretch(1);
    window.resize(420, 560);
    window.show();

    auto* status = strip->findChild<QWidget*>(QStringLiteral("VQX3AutomationDashboardCallFeatures"));
    ASSERT_TRUE(status);
    QTest::mouseClick(status, Qt::LeftButton);
    auto controller = strip->callFeatures()->callFeaturesMenuController();
    ASSERT_TRUE(controller);
    QMenu* menu = controller->optionsMenu();
    ASSERT_TRUE(menu);
    // The action is recognised by its item type property, not by its text, so a changed title does
    // not break the search. The pointer stays null when no entry matches, which the assertion
    // after the loop catches.
    QAction* forwarding = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->property(VQX3CallFeaturesMenuController::ItemTypeProperty).toInt() ==
            VQX3CallFeaturesMenuController::CallForwardingItem) {
            forwarding = action;
        }
    }
    ASSERT_TRUE(forwarding) << "forwarding is offered";
    // Triggering the action directly does not close the menu as a user's click would, so it is
    // closed by hand.
    forwarding->trigger();
    menu->close();

    // A QPointer turns null when the prompt is destroyed. The wait after OK depends on that, and a
    // plain pointer would be left dangling.
    QPointer<VQX3InputAlertViewController> prompt;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The search is repeated on each poll, since the prompt may not exist yet. It looks
            // only among the window's descendants, so finding it also proves which window the
            // prompt belongs to.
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
    // These two calls only ask whether a text would be accepted. Letters are refused, while a
    // star, digits, a space and a hash pass together.
    EXPECT_FALSE(prompt->shouldChangeText(QStringLiteral("bob"))) << "letters are no destination";
    EXPECT_TRUE(prompt->shouldChangeText(QStringLiteral("*72 6000#")));
    // The picture is written only when the variable names a folder; unset and empty both read as
    // an empty string and skip it.
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        prompt->window()->grab().save(folder + QStringLiteral("/dashboard-forwarding-prompt.png"));
    }

    prompt->setInputValue(QStringLiteral("6000"));
    prompt->okButtonTapped();
    // The prompt has to be destroyed, not merely hidden, for this condition to hold.
    EXPECT_TRUE(TestSupport::runUntil([&] { return !prompt; }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return server->callFeatures().callForwarding(alice) == "6000"; }))
        << "forwarding is on, to 6000";

    // Alerts are closed and the connection is cleared before the user is stopped. Events are then
    // processed while the window and the delegate still exist, so pending work can finish before
    // the locals go out of scope.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    connection->clearConfiguration();
    user->stop();
    TestSupport::processEvents();
}
