/*
 * Drives the sending side of content sharing on a real X display and checks it from the far end,
 * where frames are counted, sized and checksummed. A test places an answered call, opens its
 * collaboration and takes contentSharing(); starts and pauses take effect while events run, so
 * runUntil comes between an action and its checks. The fixture's windowCalls and posted lists
 * record what was asked of the sharing window and which notices went out, so order can be compared
 * by index. For the failure paths, far().failNext() is armed before the step that is to fail.
 */
#include "fixtures/Collaboration/CollaborationFixture.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "support/TestSupport.h"
#include "support/X11TestWindow.h"
#include "support/XvfbServer.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {
// Turns each delegate call into a short string in one list, so a test can compare content and
// order together. It moves no window; an entry shows just that the sharing made the call.
class RecordingWindowDelegate : public VQX3ContentSharingWindowDelegate {
public:
    QStringList calls;
    // The frame QRect(20, 20, 160, 120) is noted as "frame 20,20 160x120", the form the
    // application window test compares with.
    void setWindowFrame(const QRect& frame) override {
        calls
            << QStringLiteral("frame %1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    }
    void updateSharingState() override { calls << "update"; }
    void contentSharingDidPause(bool paused) override { calls << (paused ? "paused" : "resumed"); }
    void didHideWindow() override { calls << "hide"; }
    void didShowWindow() override { calls << "show"; }
    void willStartSharingAppWindow() override { calls << "willStartSharingAppWindow"; }
};
} // namespace

// Presenting captures a real X display: each test has an X server of its own.
class PresentingTest : public DisplayCollaborationTest {
protected:
    // Waits for more frames than the far end has now; the new count.
    qint64 waitForFrames(qint64 callId, qint64 beyond) {
        // The comparison is strict: with beyond = 1 the wait ends once two frames are in. A wait
        // that runs out still returns the count reached, so a caller that depends on the frames
        // has to check for them.
        TestSupport::runUntil([&] { return far().receivedFrames(callId).count > beyond; });
        return far().receivedFrames(callId).count;
    }
};

TEST_F(PresentingTest, SharingTheDisplayAndARegionSendsFramesThatFollowTheScreen) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration = openCollaboration(callId);
    auto sharing = collaboration->contentSharing();
    const auto displays = sharing->sortedAvailableDisplays();
    ASSERT_EQ(displays.size(), 1);
    EXPECT_EQ(displays.first()->frame(), QRect(0, 0, 1280, 720));

    X11TestWindow window(QRect(100, 100, 200, 150), QStringLiteral("Quarterly figures"), Qt::red);
    ASSERT_TRUE(window.isValid());
    sharing->startFullScreenSharingWithDisplayId(displays.first()->displayId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive(); }));
    EXPECT_TRUE(windowCalls.contains(QStringLiteral("show:%1").arg(callId)));
    EXPECT_TRUE(posted.contains(VQX3NotificationEscalationToBFCPConference));
    EXPECT_EQ(sharing->currentDisplayId(), displays.first()->displayId());
    waitForFrames(callId, 1);
    auto frames = far().receivedFrames(callId);
    EXPECT_EQ(QSize(frames.width, frames.height), QSize(1280, 720));
    // Taken while the window is still red, so the blue fill has to give another checksum.
    const quint64 before = frames.checksum;

    // What is on the screen reaches the far end.
    window.fill(Qt::blue);
    ASSERT_TRUE(TestSupport::runUntil([&] { return far().receivedFrames(callId).checksum != before; }));
    // A steady screen gives the same picture frame after frame.
    const quint64 steady = far().receivedFrames(callId).checksum;
    // The count is read first and one is added, so at least two more frames arrive before the
    // checksums are compared. One frame alone might have been on its way already.
    waitForFrames(callId, far().receivedFrames(callId).count + 1);
    EXPECT_EQ(far().receivedFrames(callId).checksum, steady);

    // A region, with fractions dropped; the same region twice gives the same picture.
    sharing->startSharingRegionWithDisplayId(displays.first()->displayId(), QRectF(100.7, 100.2, 200.9, 150.5));
    // The width is enough to tell the switch: the whole display gives 1280, the region 200.
    ASSERT_TRUE(TestSupport::runUntil([&] { return far().receivedFrames(callId).width == 200; }));
    // Truncated, not rounded: 100.7 becomes 100 and 200.9 becomes 200. The region is then exactly
    // the window's area, so the green fill below changes the whole picture.
    EXPECT_EQ(sharing->sharingFrame(), QRect(100, 100, 200, 150));
    waitForFrames(callId, far().receivedFrames(callId).count + 1);
    frames = far().receivedFrames(callId);
    EXPECT_EQ(QSize(frames.width, frames.height), QSize(200, 150));
    const quint64 blueRegion = frames.checksum;
    window.fill(Qt::green);
    ASSERT_TRUE(TestSupport::runUntil([&] { return far().receivedFrames(callId).checksum != blueRegion; }));

    // Pausing stops the frames; resuming brings them back.
    sharing->pauseSharing();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->isContentSharingActive(); }));
    TestSupport::settle();
    const qint64 paused = far().receivedFrames(callId).count;
    QThread::msleep(150);
    TestSupport::settle();
    // One extra frame is allowed, as it may have been captured before the pause and counted after
    // it.
    EXPECT_LE(far().receivedFrames(callId).count, paused + 1);
    sharing->resumeSharing();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive(); }));
    // More than paused + 2 lies beyond the late frame allowed above, so such a frame cannot pass
    // for a resumed sharing.
    waitForFrames(callId, paused + 2);

    bool ended = false;
    // An error leaves ended false and the wait below runs out. The handler writes to a local by
    // reference, so the test has to wait for it before returning.
    sharing->endSharingWithCompletionHandler([&](const std::optional<Error>& error) { ended = !error; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return ended; }));
    EXPECT_FALSE(sharing->isPresenting());
    session->endCall();
}

TEST_F(PresentingTest, PresentingInASecondCallEndsTheFirstCallsPresentingFirst) {
    auto first = placeAnsweredCall();
    ASSERT_TRUE(first);
    first->holdCall();
    auto second = placeAnsweredCall();
    ASSERT_TRUE(second);
    auto a = openCollaboration(first->callId());
    auto b = openCollaboration(second->callId());
    a->contentSharing()->startFullScreenSharingWithDisplayId(1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return a->contentSharing()->isContentSharingActive(); }));
    // Drops the entries of A's own start, so the indexes below tell of the handover alone.
    windowCalls.clear();

    b->contentSharing()->startFullScreenSharingWithDisplayId(1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return b->contentSharing()->isContentSharingActive(); }));
    EXPECT_FALSE(a->contentSharing()->isPresenting());
    // A's window went before B's was shown.
    const int removed = windowCalls.indexOf(QStringLiteral("remove:%1").arg(first->callId()));
    const int shown = windowCalls.indexOf(QStringLiteral("show:%1").arg(second->callId()));
    // indexOf() gives -1 for a missing entry. Without this check a missing removal would still
    // count as earlier than the show.
    EXPECT_GE(removed, 0);
    EXPECT_GT(shown, removed);

    // When B's sharing cannot be ended, A's new sharing is ended again rather than left
    // running without a window or a stop control.
    windowCalls.clear();
    // Starting A ends B's sharing, and that first end takes the armed failure. The later end of
    // A's own sharing then goes through.
    far().failNext(SimulatedCollaborationOperation::EndSharing);
    a->contentSharing()->startFullScreenSharingWithDisplayId(1);
    // A is not presenting at this point, so the wait for false below would pass at once if this
    // wait for true did not come before it.
    ASSERT_TRUE(TestSupport::runUntil([&] { return a->contentSharing()->isPresenting(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !a->contentSharing()->isPresenting(); }));
    TestSupport::settle();
    EXPECT_TRUE(b->contentSharing()->isPresenting());
    EXPECT_FALSE(a->contentSharing()->isContentSharingActive());
    // The list was cleared before this attempt, so an entry for the first call could come from
    // this attempt alone.
    EXPECT_FALSE(windowCalls.contains(QStringLiteral("show:%1").arg(first->callId())));
    first->endCall();
    second->endCall();
}

TEST_F(PresentingTest, AFailedStartShowsTheAlertAndForgetsTheDisplay) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto sharing = openCollaboration(session->callId())->contentSharing();
    far().failNext(SimulatedCollaborationOperation::StartSharing);
    sharing->startFullScreenSharingWithDisplayId(1);
    // The alert is the sign that the failure has been handled. An inactive sharing is also what
    // one sees before the start has run, so the checks below would prove little without this wait.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !VQX3AlertHandler::sharedInstance().openAlerts().isEmpty(); }));
    EXPECT_EQ(VQX3AlertHandler::sharedInstance().openAlerts().first()->message(),
              QStringLiteral("New Sharing cannot be started."));
    EXPECT_FALSE(sharing->currentDisplayId().has_value());
    EXPECT_FALSE(sharing->isContentSharingActive());
    session->endCall();
}

TEST_F(PresentingTest, ApplicationWindowsAreListedWithoutUnshareableOnesAndTheirStatesAreFollowed) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto sharing = openCollaboration(session->callId())->contentSharing();
    X11TestWindow notes(QRect(20, 20, 160, 120), QStringLiteral("Meeting notes"), Qt::yellow);
    X11TestWindow own(QRect(300, 20, 160, 120), QStringLiteral("Sharing frame"), Qt::black);
    // This window is on the screen just like the other one, so its absence from the list comes
    // from this set. The id has to be in the set before the list is asked for.
    sharing->unshareableWindowsIDs().insert(own.windowId());
    const auto windows = sharing->availableAppWindows();
    QStringList titles;
    std::shared_ptr<KXSharingApplicationWindow> notesWindow;
    for (const auto& w : windows) {
        titles << w->fullTitle();
        // Matched by window id, as a title need not be unique. With no match notesWindow stays
        // null, which the assertion below catches.
        if (w->winId() == notes.windowId()) {
            notesWindow = w;
        }
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Meeting notes")));
    EXPECT_FALSE(titles.contains(QStringLiteral("Sharing frame")));
    ASSERT_TRUE(notesWindow);
    EXPECT_EQ(notesWindow->frame(), QRect(20, 20, 160, 120));

    auto window = std::make_shared<RecordingWindowDelegate>();
    sharing->setContentSharingWindowDelegate(window);
    sharing->startShraingApplicationWindow(notesWindow);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive(); }));
    // Only the first two calls are compared: the frame has to be set before the start is
    // announced. Later calls may vary in number.
    EXPECT_EQ(window->calls.mid(0, 2),
              (QStringList{QStringLiteral("frame 20,20 160x120"), QStringLiteral("willStartSharingAppWindow")}));
    waitForFrames(session->callId(), 1);
    EXPECT_EQ(far().receivedFrames(session->callId()).width, 160);

    // Paused on purpose, minimised and restored: it stays paused.
    sharing->pauseSharing();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->isContentSharingActive(); }));
    notes.unmap();
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->calls.contains(QStringLiteral("hide")); }));
    notes.map();
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->calls.contains(QStringLiteral("show")); }));
    // Gives an unwanted resume time to happen; without it the check below could pass too early.
    TestSupport::settle();
    EXPECT_FALSE(sharing->isContentSharingActive());
    // Presenting and active are separate states: a paused sharing is inactive but still
    // presenting.
    EXPECT_TRUE(sharing->isPresenting());
    // Running, minimised and restored: it goes on.
    sharing->resumeSharing();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive(); }));
    // The first round left "hide" and "show" in the list, so without this the waits below would
    // pass at once.
    window->calls.clear();
    notes.unmap();
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->calls.contains(QStringLiteral("hide")); }));
    notes.map();
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->calls.contains(QStringLiteral("show")); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive(); }));
    session->endCall();
}
