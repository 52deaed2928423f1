#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace meetings_app {

// The launched full client signed in as the demo user: the meetings manager starts after
// sign-in and reads the demo deployment's calendar server.
TEST(MeetingsAppTest, TheDemoUsersMeetingsOfTodayArriveAndAPortalMeetingIsJoinedByACallToItsRoom) {
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = VQXLClient::ApplicationModeFull;
    }
    ASSERT_TRUE(VQXLClient::useEmbeddedDemoDeployment(QStringLiteral("alice")));
    auto app = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(app);
    app->applicationWillFinishLaunching();
    app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});

    const auto meetings = VQX3Container::defaultContainer()->component<VQX3EWSProvider>();
    ASSERT_TRUE(meetings);
    std::shared_ptr<VQX3Meeting> planning;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (const auto& meeting : meetings->todaysMeetings()) {
                if (meeting->title() == QLatin1String("Weekly planning")) {
                    planning = meeting;
                }
            }
            return planning != nullptr;
        },
        30000));
    EXPECT_EQ(meetings->meetingsState(), quint64(VQX3EWSProvider::Retrieved));
    EXPECT_TRUE(planning->isVerdakMeeting());
    ASSERT_TRUE(planning->locationData()->isJoinable());
    EXPECT_EQ(planning->dialString(), SimulatedTelephonyDemo::ConferenceNumber);

    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    planning->join();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            for (const auto& call : user->callService()->calls()) {
                if (call->remoteAddress().startsWith(SimulatedTelephonyDemo::ConferenceNumber)) {
                    return true;
                }
            }
            return false;
        },
        10000));
    for (const auto& call : user->callService()->calls()) {
        call->end();
    }

    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}

} // namespace meetings_app
