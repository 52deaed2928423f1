// The signed-in user turns enhanced forwarding on from the dashboard's call-features
// menu; the dialog hangs from the dashboard's window and its OK reaches the server.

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
#include "Sources/MainWindow/VQX3UserDashboardCallFeatures.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"
#include "Sources/MainWindow/Windows/VQX3BaseWindow.h"
#include "Sources/MainWindow/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Turns on enhanced forwarding through the dashboard's menu and dialog and reads the result back
// from the simulated server. The account gets the feature button before sign-in, and the menu is
// opened only after registration has finished and the feature is allowed. The dialog is then
// driven with real clicks and key presses: one condition is ticked, a destination is typed, and OK
// is clicked. The test ends by waiting for the dialog to be destroyed and for the stored settings
// to match what was entered.
TEST(DashboardEnhancedForwardingTest, TheDashboardsMenuOpensTheDialogAndItsOKReachesTheServer) {
    const QString alice = QStringLiteral("alice@lorimel.test");
    auto server = SimulatedCallServer::sharedInstance();
    server->addAccount(alice, QStringLiteral("alice-secret"));
    // The single button offered is enhanced forwarding, which is the permission that the wait
    // after connecting looks for.
    server->callFeatures().setFeatureButtons(
        alice,
        {SimulatedFeatureButton{1, KXCallFeatureService::EnhancedCallForwarding, QString(), QString(), 0, true}});

    auto delegate = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(delegate);
    delegate->applicationWillFinishLaunching();
    delegate->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    KXUserConfiguration configuration;
    configuration.address = alice;
    configuration.password = QStringLiteral("alice-secret");
    configuration.registrarAddress = QStringLiteral("registrar.lorimel.test");
    auto user = KXUser::create(configuration, server);
    auto connection = delegate->connectionManager();
    ASSERT_TRUE(connection->configureConnectionForUser(user, QStringLiteral("alice"), nullptr));
    connection->connectToServer(false, {});
    // The user, the feature manager and the permission are checked in this order on each poll, so
    // the manager is not used before it exists.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return user->isRegistered() && connection->callFeatureManager() &&
               connection->callFeatureManager()->isEnhancedCallForwardingAllowed();
    }));

    VQX3BaseWindow window;
    window.setObjectName(VQX3MainWindowIdentifier);
    auto* column = new QVBoxLayout(&window);
    // The strip is created with the window as its parent, so the window owns it and the dialog
    // search further down can start from the same window.
    auto* strip = new VQX3UserDashboardViewController(VQX3UserDashboardViewController::FullModeNibName, &window);
    column->addWidget(strip);
    column->addStretch(1);
    window.resize(420, 560);
    window.show();

    // The status line opens the call-features menu of the user's own extension.
    auto* status = strip->findChild<QWidget*>(QStringLiteral("VQX3AutomationDashboardCallFeatures"));
    ASSERT_TRUE(status);
    QTest::mouseClick(status, Qt::LeftButton);
    auto controller = strip->callFeatures()->callFeaturesMenuController();
    ASSERT_TRUE(controller);
    // An empty extension is how the menu shows that it acts on the user's own line.
    EXPECT_TRUE(controller->extension().isEmpty());
    QMenu* menu = controller->optionsMenu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(TestSupport::runUntil([&] { return menu->isVisible(); }));
    // Entries are matched by the item type stored on each action, which does not depend on the
    // wording of the menu. Without a match the pointer remains null and the test stops before
    // triggering anything.
    QAction* enhanced = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->property(VQX3CallFeaturesMenuController::ItemTypeProperty).toInt() ==
            VQX3CallFeaturesMenuController::EnhancedCallForwardingItem) {
            enhanced = action;
        }
    }
    ASSERT_TRUE(enhanced) << "enhanced forwarding is offered";
    // The menu has to be grabbed here, while it is still open; the next step closes it. Without a
    // folder in the variable no picture is written.
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        menu->grab().save(folder + QStringLiteral("/dashboard-call-features-menu.png"));
    }
    enhanced->trigger();
    menu->close();

    // The dialog is looked up once, with no wait, so triggering the action must create it before
    // returning. The QPointer lets the later wait notice its destruction.
    QPointer<VQX3EnhancedCallForwardingViewController> dialog =
        window.findChild<VQX3EnhancedCallForwardingViewController*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), VQX3EnhancedCallForwardingWindowIdentifier);
    EXPECT_EQ(dialog->size(), QSize(270, 440));
    // Row 1 is the busy condition, as the stored result at the end shows. Ticking its box must
    // enable the destination field first, because key presses sent to a disabled field would not
    // enter any text.
    QTest::mouseClick(dialog->internalCallsCheckBox(1), Qt::LeftButton);
    ASSERT_TRUE(dialog->internalCallsDestinationTextField(1)->isEnabled());
    QTest::keyClicks(dialog->internalCallsDestinationTextField(1), QStringLiteral("2002"));
    // OK is clicked as a user would do it, and the dialog must then be deleted for the pointer to
    // become null.
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !dialog; }));
    // The server is polled because the settings may arrive after the dialog has gone. All three
    // values must hold in the same snapshot: the feature enabled, its internal busy condition
    // enabled, and the typed 2002 as that condition's destination.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        const auto stored = server->callFeatures().enhancedForwarding(alice);
        return stored.enabled && stored.busy.internalEnabled && stored.busy.internalDestination == "2002";
    })) << "the busy condition is on for internal calls, to 2002";

    // Clean-up goes from the alerts to the connection to the user, and the last call handles the
    // events this leaves behind while the window is still alive.
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    connection->clearConfiguration();
    user->stop();
    TestSupport::processEvents();
}
