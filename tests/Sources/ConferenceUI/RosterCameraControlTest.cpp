/*
 * Drives the camera control window end to end and checks the geometry used to place it. The first
 * test joins a participant with a controllable camera, opens the window through the participant's
 * context menu, then presses the panel's buttons and reads back what the simulated bridge
 * recorded. Its steps build on each other: the request count left by the held button is the
 * baseline for the refused command, and removing the participant must come before the call ends.
 * The second test needs no call, since the frame calculation is a static function of two sizes and
 * positions.
 */
#include "RosterFixture.h"
#include "fixtures/CallEngine/GivenCallsSession.h"
#include "fixtures/CallEngine/GivenSession.h"

#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/ConferenceUI/VQX3MovementCameraController.h"
#include "Sources/ConferenceUI/VQX3MovementCameraWindowController.h"
#include "Sources/ConferenceUI/VQX3SingleParticipantContextMenuController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "support/TestSupport.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

class RosterCameraControlTest : public RosterTest {
protected:
    // Each entry is the participant id, a colon and the direction's number, in the order the
    // bridge got them; a zoom-in reads as the id followed by ":4", an up as the id followed by
    // ":0".
    QStringList requests() const { return bridge->cameraControlRequests(); }
};

TEST_F(RosterCameraControlTest, TheMenuOpensTheCallsWindowOnTheParticipantAndHeldButtonsRepeat) {
    join("Avery");
    // Only this participant gets a controllable camera, so the panel has one possible choice and
    // must preselect it.
    const QString room = join("Room", [](SimulatedConferenceParticipant& p) { p.cameraControllable = true; });
    // The user's calls, let go of at the end so the engine goes with the test.
    auto calls = std::make_shared<TestSupport::GivenSession>(manager);
    // A failed ASSERT returns from the test at once, so the reset sits in a destructor, which runs
    // on that path too.
    struct Release {
        ~Release() { given->calls.reset(); }
        std::shared_ptr<TestSupport::GivenSession> given;
    } release{calls};
    // Must precede the click on the menu item, which relies on the installed opener to bring up
    // the window.
    VQX3MovementCameraWindowController::installAsParticipantMenuOpener(calls);
    auto menu = std::make_shared<VQX3SingleParticipantContextMenuController>(VQX3AlertHandler::sharedInstance());
    menu->menuWindowForParticipant(participant(room), session);
    std::shared_ptr<VQX3MenuNode> camera;
    // The item is found by its title, so a changed title leaves the pointer null and stops the
    // test at the assertion below.
    for (const auto& node : menu->participantContextMenuNode()->children()) {
        if (node->title() == QStringLiteral("Control Camera...")) {
            camera = node;
        }
    }
    ASSERT_TRUE(camera && camera->enabled());
    camera->onClickHandler()(camera);

    auto controller = VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(*calls, session);
    ASSERT_TRUE(controller);
    // Asking again for the same call must hand back the same controller, not build a second one.
    EXPECT_EQ(controller,
              VQX3MovementCameraWindowController::cameraControlWindowControllerForCallSession(*calls, session))
        << "one window per call";
    ASSERT_TRUE(controller->window()->isVisible());
    auto* panel = controller->cameraController();
    EXPECT_EQ(panel->participantsListPopupButton()->currentText(), QStringLiteral("Room"));
    EXPECT_TRUE(panel->isErrorViewHidden());
    grab(controller->window(), QStringLiteral("camera-control"));

    // A short click sends its direction once.
    QTest::mouseClick(panel->buttonForDirection(VQX3MovementCameraController::ZoomIn), Qt::LeftButton);
    // The request arrives through the event loop, so the test waits for it before comparing the
    // list.
    ASSERT_TRUE(TestSupport::runUntil([&] { return requests().size() == 1; }));
    EXPECT_EQ(requests(), QStringList({room + QStringLiteral(":4")}));

    // Held, it repeats every quarter second until released.
    bridge->clearCameraControlRequests();
    // The list was just emptied, so the counts below belong to this button alone.
    auto* up = panel->buttonForDirection(VQX3MovementCameraController::Up);
    QElapsedTimer held;
    held.start();
    QTest::mousePress(up, Qt::LeftButton);
    // Three requests are the first one plus two repeats, which is why the time check below allows
    // for two intervals.
    ASSERT_TRUE(TestSupport::runUntil([&] { return requests().size() >= 3; }, 3000));
    // Read before the release so that the time covers only the held phase.
    const qint64 elapsed = held.elapsed();
    QTest::mouseRelease(up, Qt::LeftButton);
    settle();
    // With a repeat of 250 ms the bound is 2 * 250 - 50 = 450 ms; the 50 ms absorb timer jitter.
    EXPECT_GE(elapsed, 2 * VQX3MovementCameraController::RepeatMilliseconds - 50) << "not faster than every 0.25 s";
    // Taken after settling, so a request still on its way at the release is counted here and not
    // mistaken for a late repeat.
    const int afterRelease = requests().size();
    for (const auto& request : requests()) {
        EXPECT_EQ(request, room + QStringLiteral(":0"));
    }
    // The condition never holds, so this simply keeps events running for the full 600 ms, time
    // enough for two more repeats if the timer were still going.
    TestSupport::runUntil([] { return false; }, 600);
    EXPECT_EQ(requests().size(), afterRelease) << "nothing more once released";

    // A server that refuses the command only logs; the participant leaving clears the choice.
    bridge->setCameraControlFailure(1);
    panel->initiateCameraControl(VQX3MovementCameraController::Left);
    settle();
    // The bridge does not record a command it refuses, so the count stays where the release left
    // it.
    EXPECT_EQ(requests().size(), afterRelease);
    bridge->removeParticipant(room);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !panel->isErrorViewHidden(); }));
    EXPECT_FALSE(panel->selectedParticipant()) << "the camera of someone who left is not steered";
    EXPECT_FALSE(up->isEnabled());
    EXPECT_EQ(panel->errorViewLabel()->text(),
              QStringLiteral("No cameras avaiable a this time. Please wait or close this window."));

    // Ending the call closes the window.
    session->endCall();
    // Either outcome counts as closed: the controller has dropped its window, or the window is
    // still there but hidden.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !controller->window() || !controller->window()->isVisible(); }));
    session.reset();
}

TEST(CameraControlWindowPlacementTest, TheWindowSitsNearTheConferenceWindowsBottomLeft) {
    struct Case {
        QRect conference;
        QSize panel;
        // First case: the conference window's bottom is 50 + 600 = 650, so the panel's top is 650
        // - 80 - 160 = 410 and its left is 100 + 16 = 116. In the second the top comes out at -40,
        // as the frame is not clamped. In the third half of 101 rounds down to 50, giving a top of
        // 269.
        QRect expected;
    };
    // The origin (bottom left) moved 16 right and half the panel's height up: in
    // top-left coordinates the panel's bottom is half its height above the window's.
    const Case cases[] = {
        {QRect(100, 50, 800, 600), QSize(200, 160), QRect(116, 650 - 80 - 160, 200, 160)},
        {QRect(0, 0, 300, 200), QSize(200, 160), QRect(16, 200 - 80 - 160, 200, 160)},
        {QRect(-500, 20, 400, 400), QSize(180, 101), QRect(-484, 420 - 50 - 101, 180, 101)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VQX3MovementCameraWindowController::windowFrameForConferenceFrame(c.conference, c.panel), c.expected);
    }
}
