#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/MeetingsUI/VQX3VerdakStartMyMeetingItemViewController.h"
#include "Platform/VornuKexcore/Portal/KXVirtualRoom.h"

#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/Windows/VQX3MainWindow.h"
#include "Sources/MeetingsUI/VQX3MeetingItemViewController.h"
#include "Sources/MeetingsUI/VQX3MeetingsListModel.h"
#include "Sources/MeetingsUI/VQX3MeetingsViewController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3RowList.h"

#include "DemoClientLaunch.h"
#include "support/TestSupport.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace meetings_app {

namespace {

// Waits for a call to the demo meeting's room, then ends every call.
bool calledTheMeetingRoomAndHungUp(KXUser& user) {
    const bool called = TestSupport::runUntil(
        [&] {
            for (const auto& call : user.callService()->calls()) {
                if (call->remoteAddress().startsWith(SimulatedTelephonyDemo::ConferenceNumber)) {
                    return true;
                }
            }
            return false;
        },
        10000);
    for (const auto& call : user.callService()->calls()) {
        call->end();
    }
    return called;
}

// Waits for a call to the number and answers it, ending every call after.
std::shared_ptr<KXCall> callTo(KXUser& user, const QString& number) {
    std::shared_ptr<KXCall> found;
    TestSupport::runUntil(
        [&] {
            for (const auto& call : user.callService()->calls()) {
                if (call->remoteAddress().startsWith(number)) {
                    found = call;
                }
            }
            return found != nullptr;
        },
        10000);
    return found;
}

void endCalls(KXUser& user) {
    for (const auto& call : user.callService()->calls()) {
        call->end();
    }
    TestSupport::runUntil([&] { return user.callService()->calls().isEmpty(); }, 10000);
}

} // namespace

// The launched full client signed in as the demo user has its own portal rooms: Start My
// Meeting on the dashboard, pressed as a screen reader presses it, calls the own room,
// and portal links join their meetings, by SIP on the conference host the call server
// reaches and through the portal in presentation-only mode.
TEST(MeetingsAppTest, TheOwnRoomStartsFromTheDashboardAndPortalLinksJoinTheirMeetings) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    std::shared_ptr<VQX3UnifiedPortalManager> portal;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The signed-in user's portal manager, which the connection made at sign-in.
            const auto connection = app->connectionManager();
            portal = connection
                         ? std::dynamic_pointer_cast<VQX3UnifiedPortalManager>(connection->unifiedPortalManager())
                         : nullptr;
            return portal && portal->isConnected();
        },
        15000));
    ASSERT_TRUE(portal->selectedVirtualRoom());
    EXPECT_EQ(portal->selectedVirtualRoom()->roomNumber(), QStringLiteral("7100"));
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));

    auto main = app->windowManager()->mainWindowController();
    VQX3VerdakStartMyMeetingItemViewController* start = nullptr;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            start = main->mainWindow()->findChild<VQX3VerdakStartMyMeetingItemViewController*>();
            return start && start->isVisible();
        },
        10000));
    EXPECT_EQ(start->virtualRoomDetailsButton()->text(), QStringLiteral("Alice's Meeting Room"));
    main->mainWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-dashboard-own-room.png")));
    QAccessible::queryAccessibleInterface(start->callButton())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(callTo(*user, QStringLiteral("7100")));
    endCalls(*user);

    const auto link = [&](const QString& text) {
        NotificationCenter::defaultCenter().post(
            VQX3ProtocolHandlerDidReceiveURLNotification, QVariant(),
            {{VQX3ProtocolHandlerDidReceiveURLNotificationURLKey, QUrl(text)},
             {VQX3ProtocolHandlerDidReceiveURLNotificationDateKey, QDateTime::currentDateTime()}});
    };
    link(QStringLiteral("vornu:call?7000&MeetingID=7000&portalURL=https://meet.demo.lorimel.test"));
    const auto sip = callTo(*user, SimulatedTelephonyDemo::ConferenceNumber);
    ASSERT_TRUE(sip);
    EXPECT_EQ(sip->callType(), KXCallType::SIP);
    endCalls(*user);

    link(QStringLiteral("vornu:video?+15550100&MeetingID=7000&portalURL=https://meet.demo.lorimel.test&"
                        "presentationOnly=yes"));
    const auto http = callTo(*user, SimulatedTelephonyDemo::ConferenceNumber);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->callType(), KXCallType::HTTP);
    EXPECT_TRUE(http->isPresentationOnlyMode());
    endCalls(*user);
    DemoClientLaunch::endSignedInRun(app);
}

// The launched full client signed in as the demo user: the meetings manager starts after
// sign-in and reads the demo deployment's calendar server.
TEST(MeetingsAppTest, TheDemoUsersMeetingsOfTodayArriveAndAPortalMeetingIsJoinedByACallToItsRoom) {
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = static_cast<int>(VQXLClient::ApplicationModeFull);
    }
    ASSERT_TRUE(VQXLClient::useEmbeddedDemoDeployment(QStringLiteral("alice")));
    auto app = std::make_shared<VQX3AppDelegate>();
    VQX3AppDelegate::setInstance(app);
    app->applicationWillFinishLaunching();
    app->applicationDidFinishLaunching({QStringLiteral("LorimelApp"), VQX3AppDelegate::ConsoleLoggingArgument});

    // The meetings are the sign-in's.
    std::shared_ptr<VQX3EWSProvider> meetings;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            meetings = VQX3Container::defaultContainer()->component<VQX3EWSProvider>();
            return meetings != nullptr;
        },
        30000));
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
    EXPECT_EQ(meetings->meetingsState(), VQX3EWSProvider::Retrieved);
    EXPECT_TRUE(planning->isVerdakMeeting());
    ASSERT_TRUE(planning->locationData()->isJoinable());
    EXPECT_EQ(planning->dialString(), SimulatedTelephonyDemo::ConferenceNumber);

    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    planning->join();
    ASSERT_TRUE(calledTheMeetingRoomAndHungUp(*user));

    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}

// The calendar tab of the launched program lists today's demo meetings, and the join
// button of the portal meeting's row, pressed as a screen reader presses it, places
// the call to its room.
TEST(MeetingsAppTest, TheCalendarTabListsTheDemoMeetingsAndARowsJoinButtonPlacesItsCall) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("alice"), VQXLClient::ApplicationModeFull, app));
    auto main = app->windowManager()->mainWindowController();
    main->calendarTabClicked();
    VQX3MeetingsViewController* list = nullptr;
    int planningRow = -1;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            list = main->mainWindow()->findChild<VQX3MeetingsViewController*>();
            if (!list || !list->isVisible()) {
                return false;
            }
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                if (list->model()->meetingAt(row)->title() == QLatin1String("Weekly planning")) {
                    planningRow = row;
                }
            }
            return planningRow >= 0;
        },
        30000));
    const QModelIndex index = list->model()->index(planningRow);
    EXPECT_TRUE(index.data(VQX3MeetingsListModel::JoinableRole).toBool());
    EXPECT_TRUE(index.data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("Weekly planning")));
    main->mainWindow()->grab().save(QDir::temp().filePath(QStringLiteral("lorimel-calendar-tab.png")));

    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    list->tableView()->setHoveredIndex(index);
    auto* row = qobject_cast<VQX3MeetingItemViewController*>(list->tableView()->hoverView());
    ASSERT_TRUE(row);
    ASSERT_FALSE(row->callButton()->isHidden());
    QAccessible::queryAccessibleInterface(row->callButton())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(calledTheMeetingRoomAndHungUp(*user));
    ASSERT_TRUE(TestSupport::runUntil([&] { return user->callService()->calls().isEmpty(); }, 10000));

    // A right click on the join button offers the other way of calling in a popover
    // whose one button joins the meeting that way.
    const VQX3VideoType preferred = app->userSession()->videoFeatureManager().preferredVideoType();
    ASSERT_NE(preferred, VQX3VideoType::NoVideo) << "the demo user has video";
    QTest::mouseClick(row->callButton(), Qt::RightButton);
    auto* popover = row->alternateCallMethodMenuWindow();
    ASSERT_TRUE(popover && popover->isVisible());
    EXPECT_EQ(popover->isVideo(), preferred == VQX3VideoType::VideoDisabled);
    EXPECT_EQ(popover->button()->accessibleName(), preferred == VQX3VideoType::VideoDisabled
                                                       ? QStringLiteral("Call using Video")
                                                       : QStringLiteral("Call using Audio"));
    QAccessible::queryAccessibleInterface(popover->button())
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(row->alternateCallMethodMenuWindow()) << "the row lets the popover go once it has called";
    ASSERT_TRUE(calledTheMeetingRoomAndHungUp(*user));
    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}

} // namespace meetings_app
