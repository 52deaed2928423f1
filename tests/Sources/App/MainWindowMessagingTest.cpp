#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"
#include "Sources/CallUI/VQX3DialBarViewController.h"
#include "support/TestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

// The signed-in full client: the user's messaging manager reaches its main window.
TEST(MainWindowMessaging, TheMessagingManagerPutsASearchedPhraseIntoTheMainWindowsSearchField) {
    auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain);
    ASSERT_TRUE(domain);
    domain->provisionedApplicationMode = static_cast<int>(VQXLClient::ApplicationModeFull);
    ASSERT_TRUE(VQXLClient::useEmbeddedDemoDeployment(QStringLiteral("carol")));
    auto app = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(app);
    app->applicationWillFinishLaunching();
    app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    const bool shown = TestSupport::runUntil(
        [&] {
            auto controller = app->windowManager()->mainWindowController();
            return controller && controller->didFinishShowing();
        },
        10000);
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto messaging = connection ? connection->messagingManager() : nullptr;
    auto controller = app->windowManager()->mainWindowController();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(messaging);
    if (shown && messaging && controller) {
        auto* search =
            controller->dialBarViewController()->findChild<QLineEdit*>(VQX3AutomationDialBarSearchFieldIdentifier);
        ASSERT_TRUE(search);
        messaging->searchPhrase(QStringLiteral("budget"));
        EXPECT_TRUE(TestSupport::runUntil([&] { return search->text() == QStringLiteral("budget"); }));
    }
    SimulatedDeployment::shared().endDemoRun();
    domain->provisionedApplicationMode = -1;
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}
