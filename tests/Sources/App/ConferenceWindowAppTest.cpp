// The conference window in the launched full client signed in as a demo user.
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterParticipantListViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/ConferenceUI/VQX3DialInInformationWindowController.h"
#include "Sources/Video/VQX3P2PCallStatisticsWindowController.h"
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
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindow.h"
#include "Sources/SharingUI/VQX3ContentSharingWindowController.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"
#include "Sources/Video/VQX3VideoFrameView.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"

#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include "DemoClientLaunch.h"

#include <QAccessible>
#include <QDir>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace conference_window_app {

namespace {

// Depth-first search by automation identifier: a child is compared before its own subtree is
// entered, and the first match wins. The root itself is not compared, so asking for the root's own
// identifier gives null unless a descendant carries it too. Callers use null as the answer "no
// such entry", as the Start Sharing check on the conference menu does.
std::shared_ptr<VQX3MenuNode> menuEntry(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automation) {
    // A null tree is replaced by an empty list, so the loop body is skipped and the search ends in
    // null. That lets a test pass in a menu without checking it first.
    for (const auto& child : tree ? tree->children() : QList<std::shared_ptr<VQX3MenuNode>>()) {
        if (child->automationIdentifier() == automation) {
            return child;
        }
        // The recursive result is returned just when it is non-null; a subtree without the entry
        // must not end the search, because a later sibling may still hold it.
        if (auto found = menuEntry(child, automation)) {
            return found;
        }
    }
    return nullptr;
}

// What a screen reader reads for each row of the roster, top to bottom.
QStringList rosterRowNames(const VQX3RosterPanel& roster) {
    // Names are collected in row order, which callers rely on when they look at the first one. A
    // missing table gives an empty list, and a row that has no view is left out, so the size can
    // be smaller than the number of rows while the roster is still being filled.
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

// Walks one demo conference call through its whole life in a single launch: window and roster,
// whiteboard, call menus, a remote participant's sharing, the dial-in, statistics and camera
// windows, and the closing of the call. The parts share the call and the window, so each one has
// to leave the content area free for the next.
TEST(ConferenceWindowAppTest, CallingTheDemoConferenceOpensItsWindowWithTheRosterSideAndTheChat) {
    std::shared_ptr<VQX3AppDelegate> app;
    // An ASSERT inside the launch helper returns from the helper alone; this wrapper turns such a
    // failure into the end of the test, so that the null or half-started app is not dereferenced
    // below.
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto user = app->connectionManager()->user();
    // Registration arrives asynchronously after sign-in, so the test waits for it before placing
    // the call. The null check comes first because the lambda dereferences the user.
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    auto sessions = app->callSessionManager();
    ASSERT_TRUE(sessions);

    auto call = sessions->startCallWithNumber(SimulatedTelephonyDemo::ConferenceNumber, std::nullopt, nullptr);
    ASSERT_TRUE(call);
    auto windows = app->windowManager();
    std::shared_ptr<VQX3ConferenceWindowController> controller;
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The id list is consulted before the controller is requested, so a poll made before
            // the window exists yields null and the wait goes on. The cast also gives null for a
            // controller of another type. The lambda captures by reference, so the controller
            // found by the successful poll stays available after the wait.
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
    // The chat becomes enabled some time after the window appears, so this is waited for, while
    // its visibility is checked once afterwards.
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->leftPanelController()->isChatEnabled(); }, 5000));
    EXPECT_TRUE(controller->leftPanelController()->isChatVisible());

    // The left panel lists the meeting's people in the roster.
    auto* roster = qobject_cast<VQX3RosterPanel*>(controller->leftPanelController()->participantListView());
    ASSERT_TRUE(roster) << "the application installs the roster as the participant list";
    EXPECT_EQ(controller->window()->findChild<VQX3RosterPanel*>(VQX3RosterPanel::AutomationIdentifier), roster);
    EXPECT_TRUE(roster->isVisible());
    // The roster fills in over time, so the names are read anew on each poll. Four rows are
    // expected: the three named participants plus the signed-in user, whose row must come first
    // and end in " (Me)". The same three names without that row would give a size of 3 and keep
    // the wait going.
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

    // The bridge starts the meeting's collaboration, which reaches its window: the Share
    // button opens the sharing menu, whose whiteboard fills the content area.
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->collaboration() != nullptr; }, 5000))
        << "the composition root hands the collaboration to the conference window";
    // The button belongs to the left panel's toolbar, but what it opens is looked up through
    // VQX3PresenterSharing. It has to be enabled first, because clicking a disabled Qt button does
    // nothing.
    auto* share = controller->leftPanelController()->toolbarViewController()->collaborationOptionsButton();
    ASSERT_TRUE(TestSupport::runUntil([&] { return share->isEnabled(); }, 5000));
    share->click();
    QWidget* menu = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    auto* board = menu->findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuWhiteboardSharingButtonIdentifier);
    ASSERT_TRUE(board);
    board->click();
    // Both halves matter: the whiteboard controller must exist, and it must be the very object the
    // right panel shows. Without the null check, two null pointers would compare equal and pass.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            return controller->whiteboardViewController() &&
                   controller->rightPanelController() == controller->whiteboardViewController();
        },
        5000));
    // Screenshots are written just when LORIMEL_GRAB_DIR is set. Nothing is asserted about them,
    // so a normal run does not depend on a writable directory. Pending events are handled first so
    // that the picture shows the finished layout.
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        TestSupport::processEvents();
        controller->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-conference-window-whiteboard.png")));
    }
    // The whiteboard is ended and its controller waited away before the remote sharing below,
    // which has to take over the same content area.
    controller->collaboration()->collaborationWhiteboard()->stopWhiteboardSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->whiteboardViewController() == nullptr; }, 5000));

    // The conference shares through its window's Share button: the conference menu has
    // no Start Sharing, and the call menus offer it only as far as the call lets a
    // collaboration be added, which a running one does not.
    auto menus = app->userSession()->callMenuManager();
    EXPECT_FALSE(
        menuEntry(menus->conferenceCallMenuForCallSession(call), VQX3AutomationCallMenuStartSharingIdentifier));
    for (const auto& sharingTree :
         {menus->videoWindowCallMenuForCallSession(call), menus->callMenuForCallSession(call)}) {
        // The update applies the call's present state to the tree; the enabled flag is read after
        // it, since a freshly built tree need not reflect that state yet.
        VQX3CallMenuManager::updateMenuItemsWithRootNode(sharingTree, *call);
        auto startSharing = menuEntry(sharingTree, VQX3AutomationCallMenuStartSharingIdentifier);
        ASSERT_TRUE(startSharing);
        // Compared with the call's own capability rather than a fixed false, so the menu is held
        // to the same source that decides whether a collaboration can be added.
        EXPECT_EQ(startSharing->enabled(), call->sharing().addCollaborationCapabilityAllowed());
    }

    // Another participant's sharing takes the content area while it lasts.
    auto bridge = SimulatedDeployment::shared().callServer()->conference(SimulatedTelephonyDemo::ConferenceNumber);
    ASSERT_TRUE(bridge);
    // The id is taken from the first participant the bridge lists, so the sharing comes from
    // someone already in the meeting.
    const QString avery = bridge->participants().first().participantId;
    ASSERT_TRUE(bridge->shareTestPicture(avery));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // As with the whiteboard, the receiving controller must exist and also be the one in
            // the right panel; existence alone would not show that the content area was taken.
            return controller->receiveSharingViewController() &&
                   controller->rightPanelController() == controller->receiveSharingViewController();
        },
        5000));
    bridge->stopSharing();
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->receiveSharingViewController() == nullptr; }, 5000));

    // The call menu's dial-in and statistics entries fetch the call's windows when they
    // are built (the session manager then holds them) and show those windows on a click.
    auto tree = app->userSession()->callMenuManager()->conferenceCallMenuForCallSession(call);
    VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *call);
    using Kind = VQX3CallSessionManager::CallWindowKind;
    // Finds out whether the manager already holds a window of this kind for the call, by offering
    // it a factory that just records being run. A factory that ran means nothing was held. Keep
    // these probes ahead of the window lookups below, so that the answer speaks for building the
    // menu and not for the lookups.
    const auto heldAlready = [&](Kind kind) {
        bool made = false;
        app->callSessionManager()->callWindowControllerForCallSession(kind, call, [&] {
            made = true;
            return std::shared_ptr<void>();
        });
        return !made;
    };
    EXPECT_TRUE(heldAlready(Kind::DialInInformation)) << "fetched when the entry was built";
    EXPECT_TRUE(heldAlready(Kind::Statistics));
    // The lookup goes through a newly made user session over the default container, yet must find
    // the window that the menu entry will show. The checks prove it: this object is hidden before
    // the entry's handler runs and visible right after.
    auto statisticsWindow = VQX3P2PCallStatisticsWindowController::callStatisticsForCallId(
        std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()), call->callId());
    ASSERT_TRUE(statisticsWindow && statisticsWindow->window());
    EXPECT_FALSE(statisticsWindow->window()->isVisible()) << "built, not shown";
    auto statisticsEntry = menuEntry(tree, VQX3AutomationCallMenuCallStatisticsIdentifier);
    ASSERT_TRUE(statisticsEntry && statisticsEntry->onClickHandler());
    // The handler is called directly with its own node as the argument, so the menu does not have
    // to be opened on screen.
    statisticsEntry->onClickHandler()(statisticsEntry);
    EXPECT_TRUE(statisticsWindow->window()->isVisible());
    statisticsWindow->window()->close();
    auto dialIn = menuEntry(tree, VQX3AutomationConferenceMenuDialInIdentifier);
    ASSERT_TRUE(dialIn && dialIn->onClickHandler());
    EXPECT_TRUE(dialIn->enabled()) << "the demo meeting gives its dial-in information";
    auto dialInWindow = VQX3DialInInformationWindowController::dialInInfoWindowControllerForCallSession(
        *std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()), call);
    ASSERT_TRUE(dialInWindow && dialInWindow->window());
    EXPECT_FALSE(dialInWindow->window()->isVisible());
    dialIn->onClickHandler()(dialIn);
    EXPECT_TRUE(dialInWindow->window()->isVisible());
    // The window shows at once and fills in its text later. Waiting for loading to end keeps the
    // text check from reading an unfinished window, and the error text is printed if nothing came.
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
    ASSERT_FALSE(
        dynamic_cast<VQX3CallMenuManager::NeutralConferenceWindows*>(&VQX3CallMenuManager::conferenceWindows()))
        << "the composition root fills the camera hook";
    VQX3CallMenuManager::conferenceWindows().showCameraControl(call->callId(), nullptr);
    auto camera = VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(
        *std::make_shared<VQX3UserSession>(VQX3Container::defaultContainer()), call);
    ASSERT_TRUE(camera && camera->window());
    EXPECT_TRUE(camera->window()->isVisible());

    call->endCall();
    // The ids are polled rather than the controller's visibility, so the window manager itself
    // must have let go of the call's window.
    EXPECT_TRUE(TestSupport::runUntil([&] { return windows->conferenceWindowCallIds().isEmpty(); }, 10000))
        << "the window closes with the call";
    // The deployment and the provisioning are reached through shared accessors and outlive this
    // test's app, so their state is put back by hand. Otherwise a later test in the same process
    // would start from what this one left.
    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}

// Covers the video side of the conference window: the tiles with moving pictures, then sharing a
// real display until it reaches the bridge, then the picture shown when nobody sends video.
TEST(ConferenceWindowAppTest, TheDemoConferenceShowsATileForEachParticipantAndSharesTheScreen) {
    // Declared before the app so that it is destroyed after it: locals go in reverse order, and
    // the captured display must outlast the client using it.
    XvfbServer display; // what the screen sharing captures
    ASSERT_TRUE(display.isRunning());
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    auto call =
        app->callSessionManager()->startCallWithNumber(SimulatedTelephonyDemo::ConferenceNumber, std::nullopt, nullptr);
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
        10000));

    // The video component in the right panel: a named tile for each of the meeting's
    // three others, each with a moving picture, and the self-view.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The channel ids stand for the three remote participants; the self-view is looked up
            // separately further down and is not part of the count. The null check goes first
            // because early polls can run before the video component exists.
            auto* video = controller->videoComponentViewController();
            return video && controller->rightPanelController() == video &&
                   video->videoComponentView()->videoChannelIDs().size() == 3;
        },
        10000))
        << "tiles: "
        << (controller->videoComponentViewController()
                ? controller->videoComponentViewController()->videoComponentView()->videoChannelIDs().size()
                : -1);
    VQX3VideoComponentView* view = controller->videoComponentViewController()->videoComponentView();
    QStringList titles;
    for (qint32 id : view->videoChannelIDs()) {
        VQX3VideoFrameView* tile = view->remoteVideoFrameViewForChannelID(id);
        ASSERT_TRUE(tile);
        titles << tile->title();
        EXPECT_TRUE(tile->isVisible());
        EXPECT_GT(tile->width(), 100) << "tile " << id;
        // One grab is kept as a reference and new grabs are compared with it until some pixel
        // differs. A frozen or blank tile would stay equal and run into the timeout.
        const QImage first = tile->grab().toImage();
        EXPECT_TRUE(TestSupport::runUntil([&] { return tile->grab().toImage() != first; }, 5000))
            << "the picture of tile " << id << " moves";
    }
    // Sorted because the order of the channel ids is not part of what is tested; the expected list
    // below is in alphabetical order.
    titles.sort();
    EXPECT_EQ(titles, QStringList({"Avery Quinn", "Jordan Blake", "Riley Chen"}));
    auto* self = view->findChild<QWidget*>(VQX3AutomationVideoComponentLocalVideoContainerIdentifier);
    ASSERT_TRUE(self);
    EXPECT_TRUE(self->isVisible());
    EXPECT_GT(self->width(), 0);
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        controller->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-conference-window-tiles.png")));
    }

    // The Share button shares the whole display, and the presenter's toolbar stops it.
    auto* share = controller->leftPanelController()->toolbarViewController()->collaborationOptionsButton();
    ASSERT_TRUE(TestSupport::runUntil([&] { return share->isEnabled(); }, 5000));
    share->click();
    QWidget* menu = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    // The identifier is a common prefix followed by a number, so this asks for the entry whose
    // identifier ends in 1.
    auto* wholeDisplay =
        menu->findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(1));
    ASSERT_TRUE(wholeDisplay);
    // As a screen reader starts it: the entry is on/off (it shows what is shared), and
    // its toggle starts the sharing as a click does.
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(wholeDisplay);
    ASSERT_TRUE(entry && entry->actionInterface());
    // doAction reports no result, so the test first makes sure the toggle action is offered;
    // otherwise a missing action would show up later as a sharing that does not start.
    ASSERT_TRUE(entry->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    auto sharing = controller->collaboration()->contentSharing();
    // Presenting and the sharing window are awaited together, because the toolbar is reached
    // through that window's controller below and a null one would be dereferenced.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return sharing->isPresenting() && VQX3PresenterSharing::contentSharingWindowController(); }, 10000));
    auto& far = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    // Checks the far end rather than the client's own state: the frames are looked up by call id,
    // and the wait ends once their width is exactly 1280.
    EXPECT_TRUE(TestSupport::runUntil([&] { return far.receivedFrames(call->callId()).width == 1280; }, 10000))
        << "the bridge receives the display";
    VQX3PresenterSharing::contentSharingWindowController()->toolbarWindow()->stopSharingButton()->click();
    // The opposite of the starting condition: the presenting state and the window controller must
    // both be gone, so a leftover toolbar fails the test even when the sharing has stopped.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return !sharing->isPresenting() && !VQX3PresenterSharing::contentSharingWindowController(); }, 10000));
    EXPECT_TRUE(TestSupport::runUntil([&] { return controller->rightPanelController() != nullptr; }, 5000))
        << "the video comes back to the right panel";

    // Nobody sends video any more: the right panel shows the no-video picture instead of
    // an empty dark area, beside the open roster.
    auto bridge = SimulatedDeployment::shared().callServer()->conference(SimulatedTelephonyDemo::ConferenceNumber);
    ASSERT_TRUE(bridge);
    for (const auto& participant : bridge->participants()) {
        // The change is passed as a function that edits the participant, so sendsVideo is switched
        // off while the other fields keep their values.
        bridge->updateParticipant(participant.participantId,
                                  [](SimulatedConferenceParticipant& p) { p.sendsVideo = false; });
    }
    // The tiles must go first; the overlay is then awaited separately, since the two need not
    // change in the same moment.
    ASSERT_TRUE(TestSupport::runUntil([&] { return view->videoChannelIDs().isEmpty(); }, 5000));
    auto* noVideo = view->findChild<QWidget*>(VQX3AutomationVideoComponentNoIncomingVideoOverlayIdentifier);
    ASSERT_TRUE(noVideo);
    EXPECT_TRUE(TestSupport::runUntil([&] { return noVideo->isVisible(); }, 5000));
    EXPECT_TRUE(controller->window()->leftPanel()->isVisible() && controller->window()->leftPanel()->width() == 300);
    // Equal sizes show that the picture covers the whole video area, while the check before it
    // makes sure the left panel kept its 300 pixels.
    EXPECT_EQ(noVideo->size(), view->size());
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        TestSupport::processEvents();
        controller->window()->grab().save(QDir(dir).filePath(QStringLiteral("app-conference-window-no-video.png")));
    }

    call->endCall();
    EXPECT_TRUE(TestSupport::runUntil([&] { return windows->conferenceWindowCallIds().isEmpty(); }, 10000));
    SimulatedDeployment::shared().endDemoRun();
    if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
        domain->provisionedApplicationMode = -1;
    }
    app->windowManager()->shutdown();
    TestSupport::processEvents();
}

} // namespace conference_window_app

// Follows the layout button in a meeting where the bridge sends one composed picture: the click
// opens a popover, its content must be the layouts panel for that kind of meeting, and choosing
// the automatic layout closes it again.
TEST(ConferenceWindowAppTest, TheComposedPictureMeetingOffersItsLayoutsFromTheVideosLayoutButton) {
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    auto sessions = app->callSessionManager();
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
            // The video controller is part of the condition because it is dereferenced right after
            // the wait; a visible window alone does not promise it.
            return controller && controller->isVisible() && controller->videoComponentViewController();
        },
        10000));
    auto* video = controller->videoComponentViewController();
    auto* overlay = qobject_cast<VQX3VideoComponentMainOverlayView*>(video->videoOverlayView());
    ASSERT_TRUE(overlay);
    // The click waits until the call is known to be this kind of conference, since the test
    // expects the popover's content to match it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->meeting().isVerdakConference(); }, 5000));
    overlay->layoutButton()->click();
    VQX3Popover* layouts = video->layoutsPopover();
    ASSERT_TRUE(layouts && TestSupport::runUntil([&] { return layouts->isVisible(); }, 5000));
    // The cast tells which panel was put in: any other type of content gives null and fails the
    // assertion.
    auto* panel = qobject_cast<VQX3VerdakLayoutsViewController*>(layouts->subViewController());
    ASSERT_TRUE(panel) << "a bridge that composes one picture offers its layouts";
    // The panel must point back to the popover that holds it, and the automatic button's click is
    // then expected to hide that same popover.
    EXPECT_EQ(panel->ownPopover(), layouts);
    panel->automaticLayoutButton()->click();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !layouts->isVisible(); }, 5000));
    call->endCall();
    // Gives the window up to five seconds to disappear before the locals are destroyed. The result
    // is not asserted, as the layouts are the subject here and closing is checked in the tests
    // above.
    TestSupport::runUntil([&] { return !controller->isVisible(); }, 5000);
}
