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
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/ConferenceUI/VQX3DialInInformationWindowController.h"
#include "Sources/ConferenceUI/VQX3MovementCameraWindowController.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Video/VQX3VerdakLayoutsViewController.h"
#include "Sources/Video/VQX3VideoComponentMainOverlayView.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3Whiteboard.h"
#include "Sources/CollaborationUI/VQX3ReceiveContentSharingViewController.h"
#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/CollaborationUI/VQX3RemoteControlClipboardWindow.h"
#include "Sources/CollaborationUI/VQX3WhiteboardViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterToolbarViewController.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace conference_window_app {

namespace {

std::shared_ptr<VQX3MenuNode> menuEntry(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automation) {
    for (const auto& child : tree ? tree->children() : QList<std::shared_ptr<VQX3MenuNode>>()) {
        if (child->automationIdentifier() == automation) {
            return child;
        }
        if (auto found = menuEntry(child, automation)) {
            return found;
        }
    }
    return nullptr;
}

// What a screen reader reads for each row of the roster, top to bottom.
QStringList rosterRowNames(const VQX3RosterPanel& roster) {
    QStringList names;
    auto* table = roster.controller()->tableView();
    for (int row = 0; table && row < roster.controller()->numberOfRowsInTableView(); ++row) {
        if (auto* item = table->viewAtRow(row)) {
            names << item->accessibleName();
        }
    }
    return names;
}

} // namespace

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

    // The left panel lists the meeting's people in the roster.
    auto* roster = qobject_cast<VQX3RosterPanel*>(controller->leftPanelController()->participantListView());
    ASSERT_TRUE(roster) << "the application installs the roster as the participant list";
    EXPECT_EQ(controller->window()->findChild<VQX3RosterPanel*>(VQX3RosterPanel::AutomationIdentifier), roster);
    EXPECT_TRUE(roster->isVisible());
    EXPECT_TRUE(TestSupport::runUntil(
        [&] {
            const QStringList names = rosterRowNames(*roster);
            return names.size() == 4 && names.contains(QStringLiteral("Avery Quinn")) &&
                   names.contains(QStringLiteral("Jordan Blake")) && names.contains(QStringLiteral("Riley Chen")) &&
                   names.first().endsWith(QStringLiteral(" (Me)"));
        },
        10000))
        << rosterRowNames(*roster).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(roster->controller()->videoDetachedFromRoster()) << "no video is shown in the left panel";

    // The meeting's collaboration reaches its window: the Share button opens the sharing
    // menu, whose whiteboard fills the content area.
    SimulatedDeployment::shared().store<SimulatedCollaborationServer>().openCollaboration(call->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->collaboration() != nullptr; }, 5000))
        << "the composition root hands the collaboration to the conference window";
    auto* share = controller->leftPanelController()->toolbarViewController()->collaborationOptionsButton();
    ASSERT_TRUE(TestSupport::runUntil([&] { return share->isEnabled(); }, 5000));
    share->click();
    QWidget* menu = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    auto* board = menu->findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuWhiteboardSharingButtonIdentifier);
    ASSERT_TRUE(board);
    board->click();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return controller->whiteboardViewController() &&
                   controller->rightPanelController() == controller->whiteboardViewController();
        },
        5000));
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        TestSupport::processEvents();
        controller->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-conference-window-whiteboard.png")));
    }
    controller->collaboration()->collaborationWhiteboard()->stopWhiteboardSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->whiteboardViewController() == nullptr; }, 5000));

    // Another participant's sharing takes the content area while it lasts.
    auto& collaborationServer = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    collaborationServer.peerStartsSharing(call->callId(), QStringLiteral("Avery Quinn"));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return controller->receiveSharingViewController() &&
                   controller->rightPanelController() == controller->receiveSharingViewController();
        },
        5000));
    collaborationServer.peerEndsSharing(call->callId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->receiveSharingViewController() == nullptr; }, 5000));

    // The call menu's dial-in entry opens the call's dial-in window.
    auto tree = VQX3CallMenuManager::sharedInstance()->conferenceCallMenuForCallSession(call);
    VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *call);
    auto dialIn = menuEntry(tree, VQX3AutomationConferenceMenuDialInIdentifier);
    ASSERT_TRUE(dialIn && dialIn->onClickHandler());
    EXPECT_TRUE(dialIn->enabled()) << "the demo meeting gives its dial-in information";
    dialIn->onClickHandler()(dialIn);
    auto dialInWindow = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(call);
    ASSERT_TRUE(dialInWindow && dialInWindow->window());
    EXPECT_TRUE(dialInWindow->window()->isVisible());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !dialInWindow->isLoading(); }, 10000));
    EXPECT_FALSE(dialInWindow->text().isEmpty()) << dialInWindow->errorText().toStdString();
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        dialInWindow->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-dial-in-window.png")));
    }
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        TestSupport::processEvents();
        controller->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-conference-window.png")));
    }

    // Control Camera's participant entries open the call's camera window.
    const auto& showCamera = VQX3CallMenuManager::services().showCameraControl;
    ASSERT_TRUE(showCamera) << "the composition root fills the camera hook";
    showCamera(call->callId(), nullptr);
    auto camera = VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(call);
    ASSERT_TRUE(camera && camera->window());
    EXPECT_TRUE(camera->window()->isVisible());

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

TEST(ConferenceWindowAppTest, TheComposedPictureMeetingOffersItsLayoutsFromTheVideosLayoutButton) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    auto sessions = VQX3CallSessionManager::current();
    ASSERT_TRUE(sessions);
    auto call = sessions->startCallWithNumber(SimulatedTelephonyDemo::ComposedConferenceNumber, std::nullopt, nullptr);
    ASSERT_TRUE(call);
    auto windows = app->windowManager();
    std::shared_ptr<VQX3ConferenceWindowController> controller;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            controller = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
                windows->conferenceWindowCallIds().contains(call->callId())
                    ? windows->conferenceWindowControllerForCallId(call->callId())
                    : nullptr);
            return controller && controller->isVisible() && controller->videoComponentViewController();
        },
        10000));
    auto* video = controller->videoComponentViewController();
    auto* overlay = qobject_cast<VQX3VideoComponentMainOverlayView*>(video->videoOverlayView());
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->isVerdakConference(); }, 5000));
    overlay->layoutButton()->click();
    VQX3Popover* layouts = video->layoutsPopover();
    ASSERT_TRUE(layouts && TestSupport::runUntil([&] { return layouts->isVisible(); }, 5000));
    auto* panel = qobject_cast<VQX3VerdakLayoutsViewController*>(layouts->subViewController());
    ASSERT_TRUE(panel) << "a bridge that composes one picture offers its layouts";
    EXPECT_EQ(panel->ownPopover(), layouts);
    panel->automaticLayoutButton()->click();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !layouts->isVisible(); }, 5000));
    call->endCall();
    TestSupport::runUntil([&] { return !controller->isVisible(); }, 5000);
}
