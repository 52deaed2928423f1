// The conference window in the launched full client signed in as a demo user.
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QDir>

#include <gtest/gtest.h>

namespace conference_window_app {

TEST(ConferenceWindowAppTest, CallingTheDemoConferenceOpensItsWindowWithTheRosterSideAndTheChat) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    auto sessions = VQX3CallSessionManager::current();
    ASSERT_TRUE(sessions);

    auto call = sessions->startCallWithNumber(SimulatedTelephonyDemo::ConferenceNumber, std::nullopt, nullptr);
    ASSERT_TRUE(call);
    auto windows = app->windowManager();
    std::shared_ptr<VQX3ConferenceWindowController> controller;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            controller = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
                windows->conferenceWindowCallIds().contains(call->callId())
                    ? windows->conferenceWindowControllerForCallId(call->callId())
                    : nullptr);
            return controller && controller->isVisible();
        },
        10000))
        << "the window manager opens the conference layer's window";
    EXPECT_EQ(controller->window()->height(), 610);
    EXPECT_EQ(controller->window()->leftPanel()->width(), 300);
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->leftPanelController()->isChatEnabled(); }, 5000));
    EXPECT_TRUE(controller->leftPanelController()->isChatVisible());
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        TestSupport::processEvents();
        controller->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-conference-window.png")));
    }

    call->endCall();
    EXPECT_TRUE(TestSupport::runUntil([&] { return windows->conferenceWindowCallIds().isEmpty(); }, 10000))
        << "the window closes with the call";
    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}

} // namespace conference_window_app
