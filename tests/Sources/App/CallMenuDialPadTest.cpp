// The call menus' number entries open the main window's transfer pad bound to the
// menu's call, in the launched full client signed in as a demo user.

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyDemo.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/App/VQX3AppDelegate.h"
#include "Sources/App/VQX3UserSession.h"
#include "Sources/CallUI/VQX3CallMenuManager.h"
#include "Sources/CallUI/VQX3CallStackActiveItemViewController.h"
#include "Sources/CallUI/VQX3CallStackViewController.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/MainWindow/VQX3DialPadWindowController.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterToolbarViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowController.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowLeftPanelViewController.h"
#include "Sources/MainWindow/VQX3FullModeMainWindowController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "support/TestSupport.h"

#include "DemoClientLaunch.h"

#include <QPushButton>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace call_menu_dial_pad {

// Fixture of the launched client. SetUp leaves three handles behind: the app delegate, the
// full-mode main window's controller and the call session manager. Tests place calls with
// answeredCall() and then look at the pad that the controller or the window manager hands out. A
// fatal assertion in SetUp skips the rest of it but TearDown still runs, so the members may be
// null there.
class CallMenuDialPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion inside the launch helper only returns from the helper. The wrapper
        // makes SetUp return as well, before app is dereferenced in the next statement.
        ASSERT_NO_FATAL_FAILURE(
            DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeFull, app));
        // The cast gives null for a main window of another mode, which the assertion below turns
        // into a failed setup rather than a null dereference in a test.
        controller =
            std::dynamic_pointer_cast<VQX3FullModeMainWindowController>(app->windowManager()->mainWindowController());
        ASSERT_TRUE(controller);
        auto user = app->connectionManager()->user();
        // Registration comes through the event loop after the launch returns, so it is awaited
        // here; the calls of the tests are placed by a registered user.
        ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
        sessions = app->callSessionManager();
        ASSERT_TRUE(sessions);
    }
    void TearDown() override {
        // Calls end before the windows are shut down, while the rows and pads that show them still
        // exist. The result of the wait is not checked: a call that lingers must not keep the rest
        // of the cleanup from running.
        if (sessions) {
            for (const auto& call : sessions->sortedCallSessions()) {
                call->endCall();
            }
            TestSupport::runUntil([&] { return sessions->sortedCallSessions().isEmpty(); }, 5000);
        }
        SimulatedDeployment::shared().endDemoRun();
        // The provisioning object is shared by the whole process and outlives the fixture. Without
        // this reset a launch mode left in the demo domain would carry over into the next test.
        if (auto* domain = SimulatedProvisioning::shared().domain(SimulatedProvisioning::DemoDomain)) {
            domain->provisionedApplicationMode = -1;
        }
        if (app) {
            app->windowManager()->shutdown();
        }
        // Runs what the shutdown queued while the members still hold their objects.
        TestSupport::processEvents();
    }

    // The call's active row once it shows its keypad button; none when it does not come.
    VQX3CallStackActiveItemViewController* activeRowWithKeypad(const VQX3CallSession& call) {
        auto* stack = dynamic_cast<VQX3CallStackViewController*>(controller->callStackViewController());
        VQX3CallStackActiveItemViewController* active = nullptr;
        // Polls, because the row and its button may both appear later than the call. Each poll
        // looks the row up again, and the cast gives null while the call has a row of another
        // class. When time runs out, active can still point at a row without a button, so the
        // return value depends on shown and not on active.
        const bool shown = stack && TestSupport::runUntil([&] {
                               active = dynamic_cast<VQX3CallStackActiveItemViewController*>(
                                   stack->itemViewControllerForCallID(call.callId()));
                               return active && active->dialpadButton();
                           });
        return shown ? active : nullptr;
    }
    // Dials the demo number that answers by itself and waits until the call is established. ASSERT
    // macros need a void function, so failures are recorded with EXPECT and the pointer is
    // returned regardless: callers check it for null, while a call that was never answered is
    // reported here but still handed back.
    std::shared_ptr<VQX3CallSession> answeredCall() {
        auto call = sessions->startCallWithNumber(SimulatedTelephonyDemo::AnsweringNumber, std::nullopt, nullptr);
        EXPECT_TRUE(call);
        EXPECT_TRUE(call &&
                    TestSupport::runUntil([&] { return call->callState() == KXCallState::Established; }, 10000));
        return call;
    }
    // Depth-first search of a menu by automation identifier. A child is compared before its own
    // submenu is entered: with children A, holding X, and B, the order is A, X, B, and the first
    // match wins. A null tree counts as one without children, which also ends the recursion at
    // leaves without a special case; no match gives null.
    static std::shared_ptr<VQX3MenuNode> entry(const std::shared_ptr<VQX3MenuNode>& tree, const QString& automation) {
        for (const auto& child : tree ? tree->children() : QList<std::shared_ptr<VQX3MenuNode>>()) {
            if (child->automationIdentifier() == automation) {
                return child;
            }
            if (auto found = entry(child, automation)) {
                return found;
            }
        }
        return nullptr;
    }

    std::shared_ptr<VQX3AppDelegate> app;
    // Stays null in the limited-mode tests, which have no full-mode window; activeRowWithKeypad()
    // needs it set.
    std::shared_ptr<VQX3FullModeMainWindowController> controller;
    // Null until a setup got as far as the call session manager. TearDown takes that as the sign
    // that there are no calls to end.
    std::shared_ptr<VQX3CallSessionManager> sessions;
};

// With one call held and another active, a pad bound to the wrong call would be visible: the held
// call has to end and the active one has to survive the transfer.
TEST_F(CallMenuDialPadTest, ToANumberOpensTheTransferPadForTheMenusCallAndItsTransferMovesThatCall) {
    auto held = answeredCall();
    ASSERT_TRUE(held);
    sessions->holdCallWithId(held->callId());
    // The second call is placed only after the hold is confirmed, so that the two calls are in
    // clearly different states when the menu is built.
    ASSERT_TRUE(TestSupport::runUntil([&] { return held->callIsHeld(); }, 10000));
    auto active = answeredCall();
    ASSERT_TRUE(active);

    // The held call's menu, not the active call's: the pad is bound to the held call.
    auto tree = app->userSession()->callMenuManager()->callMenuForCallSession(held);
    // Found by identifier and not by title, so the test does not depend on the wording of the
    // entry. Calling its handler stands for the click, and no menu has to be popped up.
    auto toNumber = entry(tree, VQX3AutomationCallMenuTransferToNumberIdentifier);
    ASSERT_TRUE(toNumber && toNumber->onClickHandler());
    toNumber->onClickHandler()(toNumber);
    // The same pointer is used through the closing and reopening below: the pad is hidden and
    // shown again, not made anew.
    auto* pad = controller->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    EXPECT_EQ(pad->mode(), VQX3DialPadWindowController::TransferMode);
    EXPECT_EQ(pad->boundCallId(), held->callId());

    // Asked again, the open pad closes; the entry opens it once more.
    toNumber->onClickHandler()(toNumber);
    EXPECT_FALSE(pad->isVisible());
    toNumber->onClickHandler()(toNumber);
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->boundCallId(), held->callId());

    // Keys are sent to the pad window itself, as if typed while it has the focus, and fill in the
    // transfer's target.
    QTest::keyClicks(pad, SimulatedTelephonyDemo::AnsweringNumber);
    QTest::mouseClick(pad->transferButton(), Qt::LeftButton);
    // The transferred call leaves this client, which shows as its end. That alone would not tell
    // which call was moved, hence the check of the other one after it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return held->callState() == KXCallState::Ended; }, 10000));
    EXPECT_NE(active->callState(), KXCallState::Ended) << "the active call is not the one transferred";
}

TEST_F(CallMenuDialPadTest, AddingByNumberOpensThePadForTheMenusCallAndItsAddDialsIntoThatCallsConference) {
    auto call = answeredCall();
    ASSERT_TRUE(call);
    // Takes the route of the menu manager's toggle directly, with the mode as a plain number and
    // the call named by id.
    const auto toggle = [menus = app->userSession()->callMenuManager()](int mode, qint64 callId) {
        menus->toggleDialPad(mode, callId);
    };

    // Add Someone to Call… asks for the pad in its add mode when the call dials new
    // participants itself.
    toggle(3, call->callId());
    auto* pad = controller->dialPad().dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    EXPECT_EQ(pad->boundCallId(), call->callId());
    // The pad's add button being visible is what tells the add mode from the others here.
    ASSERT_TRUE(pad->addButton()->isVisible());

    ASSERT_TRUE(call->conference());
    // Counted before dialing, so that the wait looks for growth and not for a fixed number: from
    // two participants, say, a third ends it.
    const auto before = call->conference()->participants().size();
    QTest::keyClicks(pad, SimulatedTelephonyDemo::AnsweringNumber);
    QTest::mouseClick(pad->addButton(), Qt::LeftButton);
    // Becomes null by itself when the pad is deleted. The wait below can therefore accept both a
    // hidden and a deleted pad, and the raw pointer is not touched after this.
    QPointer<VQX3DialPadWindowController> shown(pad);
    ASSERT_TRUE(TestSupport::runUntil([&] { return call->conference()->participants().size() > before; }, 10000));
    // The conference window that opens closes the pad (and the window manager drops it).
    EXPECT_TRUE(TestSupport::runUntil([&] { return !shown || !shown->isVisible(); }));

    // No call behind the id: nothing opens.
    toggle(3, 0);
    // The pad is asked for afresh, since the earlier one may be gone. Having none at all passes as
    // well as having a hidden one.
    auto* again = controller->dialPad().dialPadWindowController();
    EXPECT_FALSE(again && again->isVisible());
}

// One shared pad serves both windows, and the dial bar decides who may open it. The test asks the
// same question twice, with the bar and after taking it away, and expects no and then yes.
TEST_F(CallMenuDialPadTest, WithoutADialBarAddingByNumberOpensTheConferenceWindowsPadAgainstItsRosterToolbar) {
    auto call = answeredCall();
    ASSERT_TRUE(call && call->conference());
    const auto conferencePad = [](qint64 callId) {
        return VQX3CallMenuManager::conferenceWindows().showConferenceDialPad(callId);
    };
    // If the hook still held its neutral object, the answers below would say nothing about the
    // real conference windows.
    ASSERT_FALSE(
        dynamic_cast<VQX3CallMenuManager::NeutralConferenceWindows*>(&VQX3CallMenuManager::conferenceWindows()))
        << "the conference windows fill the hook";
    auto conferenceWindow = std::dynamic_pointer_cast<VQX3ConferenceWindowController>(
        app->windowManager()->conferenceWindowControllerForCallId(call->callId()));
    ASSERT_TRUE(conferenceWindow && conferenceWindow->leftPanelController());
    TestSupport::processEvents();

    // With the main window's dial bar, its pad is the one to use: the conference window's
    // stays closed.
    EXPECT_FALSE(conferencePad(call->callId()));
    // The window manager's pad, used for both halves of the test: hidden after the refusal,
    // visible after the conference window opened it.
    auto* pad = app->windowManager()->dialPadWindowController();
    EXPECT_FALSE(pad->isVisible());

    // Without it, the conference window's pad, against the roster toolbar, bound to the call.
    auto* navigation = controller->contentNavigationController();
    ASSERT_TRUE(navigation);
    // Taking the bar out of the navigation is the only change between the two requests, so the
    // different answer comes from it.
    navigation->setDialBarViewController(nullptr);
    EXPECT_TRUE(conferencePad(call->callId()));
    ASSERT_TRUE(pad->isVisible());
    EXPECT_EQ(pad->type(), VQX3DialPadWindowController::ConferenceType);
    EXPECT_EQ(pad->mode(), VQX3DialPadWindowController::DuringCallMode);
    EXPECT_EQ(pad->boundCallId(), call->callId());
    EXPECT_EQ(pad->anchorView(), conferenceWindow->leftPanelController()->toolbarViewController()->view());

    const auto before = call->conference()->participants().size();
    QTest::keyClicks(pad, SimulatedTelephonyDemo::AnsweringNumber);
    QTest::mouseClick(pad->addButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return call->conference()->participants().size() > before; }, 10000));
}

// The active call row's keypad opens the tone pad with the main window's controller as
// its delegate: the keys go into the active call through the main window.
TEST_F(CallMenuDialPadTest, TheActiveRowsKeypadOpensTheTonePadForTheMainWindow) {
    auto call = answeredCall();
    ASSERT_TRUE(call);
    VQX3CallStackActiveItemViewController* active = activeRowWithKeypad(*call);
    ASSERT_TRUE(active);
    active->dialpadButton()->click();
    auto* pad = app->windowManager()->dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    EXPECT_EQ(pad->mode(), VQX3DialPadWindowController::DTMFMode);
    // The window's visibility and the controller's own idea of an open pad are checked separately,
    // after opening and again after closing, since the two could drift apart.
    EXPECT_TRUE(controller->dialPad().isDialPadOpened()) << "shown for the main window's controller";
    active->dialpadButton()->click();
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(controller->dialPad().isDialPadOpened());
}

// The row asks the shared pad whether it is open: a pad opened elsewhere is hidden by
// the row's first press, and the shared pad outlives the row.
TEST_F(CallMenuDialPadTest, TheActiveRowsKeypadHidesThePadOpenedElsewhereAndLeavesItWhenTheRowGoes) {
    auto call = answeredCall();
    ASSERT_TRUE(call);
    VQX3CallStackActiveItemViewController* active = activeRowWithKeypad(*call);
    ASSERT_TRUE(active);
    QPointer<VQX3DialPadWindowController> pad(app->windowManager()->dialPadWindowController());
    // Opened without a press of the row's button. A row that kept its own open flag would try to
    // open the pad on the first press; one that asks the pad hides it.
    pad->showDialPadWindowOfType(VQX3DialPadWindowController::CallStackType, VQX3DialPadWindowController::DTMFMode,
                                 active->view()->window(), QRect(), &controller->dialPad());
    ASSERT_TRUE(pad->dialPadOpened());
    active->dialpadButton()->click();
    EXPECT_FALSE(pad->dialPadOpened()) << "hidden by the row's first press";
    EXPECT_FALSE(pad->isVisible());
    active->dialpadButton()->click();
    EXPECT_TRUE(pad->dialPadOpened());
    // Watches the row's view, which may be deleted some time after the stack has dropped the row.
    QPointer<QObject> row(active->view());
    call->endCall();
    auto* stack = dynamic_cast<VQX3CallStackViewController*>(controller->callStackViewController());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !stack->itemViewControllerForCallID(call->callId()); }));
    // Gives the view time to go, without demanding it: the result is ignored, because the test is
    // about the pad and not about when the row is deleted.
    TestSupport::runUntil([&] { return !row; }, 2000);
    TestSupport::processEvents();
    ASSERT_TRUE(pad) << "the window manager's pad is not the row's to delete";
    // The window manager must still hold the very pad from the start of the test, not a
    // replacement for it.
    EXPECT_EQ(app->windowManager()->madeDialPadWindowController(), pad.data());
}

// Keeps the helpers and the cleanup of the base fixture but leaves the launch to the test, which
// has to fill app and sessions itself. The controller member stays null.
class CallMenuDialPadLimitedTest : public CallMenuDialPadTest {
public:
    // Left empty on purpose: the base version would launch in full mode and insist on a full-mode
    // main window.
    void SetUp() override {}
};

// The limited-mode main window has no dial bar: "To a number" opens the shared pad over
// the main window, bound to the menu's call, and its Transfer moves that call.
TEST_F(CallMenuDialPadLimitedTest, ToANumberOpensThePadOverTheBarlessMainWindowAndTransfers) {
    ASSERT_NO_FATAL_FAILURE(
        DemoClientLaunch::launchSignedIn(QStringLiteral("carol"), VQXLClient::ApplicationModeNamedMeetingOnly, app));
    auto windows = app->windowManager();
    auto limited = windows->mainWindowController();
    ASSERT_TRUE(limited);
    // Makes sure that the launch mode took effect; otherwise the test could pass against a window
    // that has a dial bar.
    ASSERT_EQ(limited->className(), QStringLiteral("VQX3LimitedModeMainWindowController"));
    auto user = app->connectionManager()->user();
    ASSERT_TRUE(user && TestSupport::runUntil([&] { return user->isRegistered(); }, 10000));
    // Has to be set before answeredCall(), which dials through it, and lets TearDown end the call.
    sessions = app->callSessionManager();
    ASSERT_TRUE(sessions);
    auto call = answeredCall();
    ASSERT_TRUE(call);

    auto tree = app->userSession()->callMenuManager()->callMenuForCallSession(call);
    auto toNumber = entry(tree, VQX3AutomationCallMenuTransferToNumberIdentifier);
    ASSERT_TRUE(toNumber && toNumber->onClickHandler());
    toNumber->onClickHandler()(toNumber);
    auto* pad = windows->dialPadWindowController();
    ASSERT_TRUE(pad && pad->isVisible());
    EXPECT_EQ(pad->mode(), VQX3DialPadWindowController::TransferMode);
    EXPECT_EQ(pad->boundCallId(), call->callId());
    // Only the pad's centre has to lie within the window's frame, so a pad that sticks out at an
    // edge still passes.
    EXPECT_TRUE(limited->mainWindow()->frameGeometry().contains(pad->geometry().center())) << "over the main window";
    toNumber->onClickHandler()(toNumber);
    EXPECT_FALSE(pad->isVisible()) << "asked again, the open pad closes";
    toNumber->onClickHandler()(toNumber);
    ASSERT_TRUE(pad->isVisible());

    QTest::keyClicks(pad, SimulatedTelephonyDemo::AnsweringNumber);
    QTest::mouseClick(pad->transferButton(), Qt::LeftButton);
    EXPECT_TRUE(TestSupport::runUntil([&] { return call->callState() == KXCallState::Ended; }, 10000));
}

} // namespace call_menu_dial_pad
