#pragma once

// Launches the client as the program does, signed in to the embedded demo deployment as
// one of its users, with the application form the demo domain provisions, and waits until
// its main window has finished showing. Call it under ASSERT_NO_FATAL_FAILURE.

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace DemoClientLaunch {

inline void launchSignedIn(const QString& user, VQXLApplicationMode applicationMode,
                           std::shared_ptr<VQX3AppDelegate>& app) {
    auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain);
    ASSERT_TRUE(domain);
    domain->provisionedApplicationMode = static_cast<int>(applicationMode);
    ASSERT_TRUE(VQXLClient::useEmbeddedDemoDeployment(user));
    app = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(app);
    app->applicationWillFinishLaunching();
    app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            auto main = app->windowManager()->mainWindowController();
            return main && main->didFinishShowing();
        },
        10000));
}

// Ends the demo run, gives the demo domain its own application form again and shuts the
// launched client's windows.
inline void endSignedInRun(const std::shared_ptr<VQX3AppDelegate>& app) {
    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    if (app) {
        app->windowManager()->shutdown();
    }
    TestSupport::processEvents();
}

} // namespace DemoClientLaunch
