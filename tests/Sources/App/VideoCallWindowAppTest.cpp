// A two-party video call's window in the launched full client signed in as a demo user.
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Collaboration/VQX3CollaborationManager.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuNode.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Video/VQX3P2PVideoCallWindow.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace video_call_window_app {

namespace {

// Searches depth first and returns the first match, testing a child before its own children. The
// root itself is not compared. For a root holding A, which holds B, a search for B tests A, goes
// into A and finds B there.
std::shared_ptr<VQX3MenuNode> menuEntry(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automation) {
    // A null tree becomes an empty list, so the loop does not run and the result is null.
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

} // namespace

TEST(VideoCallWindowAppTest, ATwoPartyCallsSharingIsOfferedAndOpenedFromItsVideoWindow) {
    // Without a conference factory a two-party call shares over BFCP in the call itself.
    auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain);
    ASSERT_TRUE(domain);
    const QString factoryKey = QStringLiteral("conferenceConfiguration.conferenceFactoryUri");
    // Takes the setting out of the shared demo domain and keeps its value. This comes before the
    // launch, so that the client signs in without a conference factory.
    const QVariant factory = domain->settings.take(factoryKey);
    // The domain outlives this test, so the value has to go back on every way out, including a
    // failed ASSERT. Declared before app and the End guard, it is destroyed after them, when the
    // client's run is over.
    struct Restore {
        SimulatedDomain* domain;
        QString key;
        QVariant value;
        ~Restore() { domain->settings.insert(key, value); }
    } restore{domain, factoryKey, factory};
    std::shared_ptr<VQX3AppDelegate> app;
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
    // Ends the run on every later way out of the test. It refers to the test's own app pointer, so
    // the pointer must be declared before it.
    struct End {
        std::shared_ptr<VQX3AppDelegate>& app;
        ~End() {
            if (auto sessions = app ? app->callSessionManager() : nullptr) {
                // Calls are hung up while the client is still signed in, and the run ends after
                // that. The wait's result is ignored: after five seconds the cleanup goes on
                // regardless.
                for (const auto& call : sessions->sortedCallSessions()) {
                    call->endCall();
                }
                TestSupport::runUntil([&] { return sessions->sortedCallSessions().isEmpty(); }, 5000);
            }
            DemoClientLaunch::endSignedInRun(app);
        }
    } end{app};
    auto user = app->connectionManager()->user();
    // The null check comes first, so the polling lambda does not run without a user. The call is
    // started once registration is complete.
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    auto sessions = app->callSessionManager();
    ASSERT_TRUE(sessions);
    auto call = sessions->startCallWithNumber(SimulatedTelephonyDemo::AnsweringNumber, std::nullopt, nullptr);
    ASSERT_TRUE(call);
    // Video is added to a call that is already established, so this wait has to come before
    // escalateCallToVideo.
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->callState() == KXCallState::Established; }, 10000));
    call->media().escalateCallToVideo();
    auto windows = app->windowManager();
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return windows->videoCallWindowWithCallId(call->callId()) != nullptr; }, 10000))
        << "the call's video opens its window";
    // The cast gives null if the window shows some other kind of content, and the assertion below
    // then stops the test before the pointer is used.
    auto* content = qobject_cast<VQX3P2PVideoCallWindow*>(
        windows->p2pVideoCallWindowControllerForCallId(call->callId())->videoContent());
    ASSERT_TRUE(content) << "the application shows the video layer's content";
    VQX3VideoComponentView* view = content->videoComponentController()->videoComponentView();
    VQX3HoverButton* share = view->collaborationOptionsButton();
    // isVisibleTo looks at hidden states up to the view alone, so the answer does not depend on
    // whether the window is on the screen.
    EXPECT_FALSE(share->isVisibleTo(view)) << "no collaboration yet";

    // The call gets a collaboration over BFCP that allows sharing: the window offers it
    // among its call controls instead of opening a menu by itself.
    auto& far = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    far.openCollaboration(call->callId(), 1);
    // The call must be able to share before the capability event is sent, so that the button's
    // appearance is tested with sharing already possible.
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->sharing().canStartBFCPSharingInP2PCall(); }, 5000));
    far.sendEvent(call->callId(), {.kind = SimulatedSharingEvent::Kind::CapabilitiesChanged});
    ASSERT_TRUE(TestSupport::runUntil([&] { return share->isVisibleTo(view); }, 5000));
    // Offering the button must not open the menu. The check has to come before the click below,
    // which does open it.
    EXPECT_FALSE(VQX3PresenterSharing::openSharingMenu());

    // The button opens what to share under itself, and closes it again.
    view->showBottomBar();
    share->click();
    QWidget* menu = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(menu && menu->isVisible());
    // A bubble at the button, below or above it, its arrow at the button's middle along
    // the 266-point menu.
    auto* bubble = qobject_cast<VQX3Popover*>(menu);
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->edgeMask(), 5);
    // The arrow's place is a fraction of the menu's width. A button at x 100 that is 32 wide has
    // its middle at 116, which gives 116 / 266, about 0.436.
    EXPECT_DOUBLE_EQ(bubble->preferredArrowPosition(), (share->x() + share->width() * 0.5) / 266.0);
    // The button's points are mapped to screen coordinates because the geometry of the menu, a
    // window of its own, is given in them.
    const QPoint below = share->mapToGlobal(QPoint(share->width() / 2, share->height()));
    const QPoint above = share->mapToGlobal(QPoint(share->width() / 2, 0));
    // Either side is accepted, since the side can depend on the room around the button. What is
    // ruled out is a menu that covers it.
    EXPECT_TRUE(menu->geometry().top() >= below.y() || menu->geometry().bottom() <= above.y())
        << "beside the button, not over it";
    // Kept for the end of the test, where the menu opened from the call menu must have the same
    // left edge and size.
    const QRect firstPlace = menu->geometry();
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        menu->grab().save(QDir(dir).filePath(QStringLiteral("app-p2p-video-sharing-menu.png")));
    }
    share->click();
    EXPECT_TRUE(TestSupport::runUntil([&] { return !VQX3PresenterSharing::openSharingMenu(); }, 2000));

    // Start Sharing in the video window's call menu opens the same menu from the video.
    auto menus = app->userSession()->callMenuManager();
    auto tree = menus->videoWindowCallMenuForCallSession(call);
    // Brings the entries up to date with this call. The enabled state read below depends on it, so
    // it has to run first.
    VQX3CallMenuManager::updateMenuItemsWithRootNode(tree, *call);
    auto startSharing = menuEntry(tree, VQX3AutomationCallMenuStartSharingIdentifier);
    ASSERT_TRUE(startSharing && startSharing->onClickHandler());
    EXPECT_TRUE(startSharing->enabled());
    // The handler is called directly, with the entry as its argument, so no menu has to be shown
    // on the screen.
    startSharing->onClickHandler()(startSharing);
    QWidget* offered = VQX3PresenterSharing::openSharingMenu();
    ASSERT_TRUE(offered && offered->isVisible());
    // At the same button (the bar may still be sliding, so only across it).
    EXPECT_EQ(offered->geometry().left(), firstPlace.left()) << "at the same button";
    EXPECT_EQ(offered->geometry().size(), firstPlace.size());
    // The menu is closed and its events are handled before the End guard hangs up the call that it
    // belongs to.
    offered->close();
    TestSupport::processEvents();
}

} // namespace video_call_window_app
