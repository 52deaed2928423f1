#include "fixtures/Collaboration/CollaborationFixture.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindow.h"
#include "Sources/SharingUI/VQX3ContentSharingWindowController.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/SharingUI/VQX3RemoteControlGrantListViewController.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "support/X11TestWindow.h"
#include "Platform/Foundation/Clock.h"
#include "support/XvfbServer.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// Presses a control as a screen reader does.
void pressAccessibly(QWidget* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible);
    ASSERT_TRUE(accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press is an animated click: it lands a tenth of a second later.
    QTest::qWait(150);
}

void grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR", QDir::tempPath());
    widget->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}
} // namespace

// The presenter's screens over a real X display (captured and listed), drawn offscreen.
class PresenterScreensTest : public DisplayCollaborationTest {
protected:
    void SetUp() override {
        DisplayCollaborationTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto& windows = VQX3CollaborationWindows::shared();
        windows.showContentSharingWindow = [](const std::shared_ptr<VQX3Collaboration>& c) {
            VQX3PresenterSharing::showContentSharingWindowForCollaboration(c);
        };
        windows.removeContentSharingWindow = [](const std::shared_ptr<VQX3Collaboration>& c) {
            VQX3PresenterSharing::removeContentSharingWindowForCollaboration(c);
        };
        session = placeAnsweredCall();
        ASSERT_TRUE(session);
        callId = session->callId();
        collaboration = openCollaboration(callId);
        ASSERT_TRUE(collaboration);
        sharing = collaboration->contentSharing();
    }
    void TearDown() override {
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        if (session) {
            session->endCall();
        }
        TestSupport::settle();
        collaboration.reset();
        sharing.reset();
        DisplayCollaborationTest::TearDown();
    }
    std::shared_ptr<VQX3ContentSharingWindowController> sharingWindow() {
        return VQX3PresenterSharing::contentSharingWindowController();
    }
    std::shared_ptr<VQX3CallSession> session;
    qint64 callId = 0;
    std::shared_ptr<VQX3Collaboration> collaboration;
    std::shared_ptr<VQX3ContentSharing> sharing;
};

TEST_F(PresenterScreensTest, TheMenuOffersEachDisplayAndStartsARegionThatTheToolbarMoves) {
    VQX3SharingTypeSelectionViewController menu(collaboration);
    EXPECT_EQ(menu.headerTitle(), QStringLiteral("What would you like to share?"));
    auto* display =
        menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(1));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->accessibleName(), QStringLiteral("Display 1"));
    EXPECT_FALSE(
        menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(2)));
    auto* stop = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuStopSharingIdentifier);
    ASSERT_TRUE(stop);
    EXPECT_TRUE(stop->isHidden());
    menu.show();
    grab(&menu, QStringLiteral("sharing-type-menu"));

    auto* region = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier);
    ASSERT_TRUE(region);
    pressAccessibly(region);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive() && sharingWindow(); }));
    EXPECT_EQ(sharing->sharingFrame(), QRect(360, 210, 560, 300));
    auto controller = sharingWindow();
    // The frame lies 10 around the shared region; the toolbar above it.
    EXPECT_EQ(controller->sharingWindow()->geometry(), QRect(350, 200, 580, 320));
    EXPECT_TRUE(controller->isToolbarUp());
    EXPECT_EQ(controller->sharingWindow()->stateText(), QStringLiteral("ACTIVE SHARING"));
    grab(controller->sharingWindow(), QStringLiteral("sharing-window"));
    grab(controller->toolbarWindow(), QStringLiteral("presenter-toolbar"));

    // Dragging the toolbar's background moves the region; the inset region is sent.
    auto* toolbar = controller->toolbarWindow();
    QTest::mousePress(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), toolbar->mapToGlobal(QPointF(2, 2)) + QPointF(-200, 100),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(toolbar, &move);
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->sharingFrame() == QRect(160, 310, 560, 300); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return far().receivedFrames(callId).width == 560; }));

    // Pause reaches the SDK, and the button shows it once it did.
    pressAccessibly(toolbar->pauseButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->contentSharingObject()->isPaused(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return toolbar->pauseButton()->isChecked(); }));
    EXPECT_EQ(controller->sharingWindow()->stateText(), QStringLiteral("SHARING IS PAUSED"));
    // A failed resume leaves it paused, and so does the button.
    far().failNext(SimulatedCollaborationOperation::ResumeSharing);
    pressAccessibly(toolbar->pauseButton());
    TestSupport::settle();
    EXPECT_TRUE(sharing->contentSharingObject()->isPaused());
    EXPECT_TRUE(toolbar->pauseButton()->isChecked());
    pressAccessibly(toolbar->pauseButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->contentSharingObject()->isPaused(); }));

    // The pen draws strokes over the shared area.
    pressAccessibly(toolbar->penButton());
    ASSERT_TRUE(controller->canvas());
    QTest::mousePress(controller->canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(controller->canvas(), QPoint(80, 60));
    QTest::mouseRelease(controller->canvas(), Qt::LeftButton, {}, QPoint(80, 60));
    EXPECT_EQ(controller->canvas()->strokeCount(), 1);
    pressAccessibly(toolbar->penButton());
    EXPECT_FALSE(controller->canvas());
    pressAccessibly(toolbar->pointerButton());
    ASSERT_TRUE(controller->pointerWindow());
    EXPECT_TRUE(sharing->unshareableWindowsIDs().contains(quint32(controller->pointerWindow()->winId())));

    // Stop reaches the SDK and the window goes.
    pressAccessibly(toolbar->stopButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->isPresenting() && !sharingWindow(); }));
}

TEST_F(PresenterScreensTest, InsideAFullScreenFrameTheToolbarHidesFiveSecondsAfterThePointerLeft) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    sharing->startFullScreenSharingWithDisplayId(sharing->sortedAvailableDisplays().first()->displayId());
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive() && sharingWindow(); }));
    auto controller = sharingWindow();
    auto* toolbar = controller->toolbarWindow();
    auto* frame = controller->sharingWindow();
    // No room above the display: the toolbar lies inside the frame, over the state label.
    EXPECT_FALSE(controller->isToolbarUp());
    EXPECT_EQ(toolbar->stripOffset(), 0);
    EXPECT_TRUE(frame->isStateLabelSlidOut());

    TestSupport::advance(*clock, 4.9);
    EXPECT_FALSE(controller->isSharingToolbarHidden());
    TestSupport::advance(*clock, 0.2);
    EXPECT_TRUE(controller->isSharingToolbarHidden());
    // It slides up out of view, then the label slides in.
    ASSERT_TRUE(TestSupport::runUntil([&] { return toolbar->stripOffset() == -42 && !frame->isStateLabelSlidOut(); }));

    // The pointer comes back: the toolbar slides in and stays while the pointer is over it.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), toolbar->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(toolbar, &enter);
    EXPECT_FALSE(controller->isSharingToolbarHidden());
    EXPECT_TRUE(frame->isStateLabelSlidOut());
    ASSERT_TRUE(TestSupport::runUntil([&] { return toolbar->stripOffset() == 0; }));
    TestSupport::advance(*clock, 6);
    EXPECT_FALSE(controller->isSharingToolbarHidden()) << "not while the pointer is over it";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toolbar, &leave);
    TestSupport::advance(*clock, 5.1);
    EXPECT_TRUE(controller->isSharingToolbarHidden());
    ASSERT_TRUE(TestSupport::runUntil([&] { return toolbar->stripOffset() == -42; }));

    sharing->endSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->isPresenting() && !sharingWindow(); }));
    Clock::setCurrent(nullptr);
}

TEST_F(PresenterScreensTest, ThePickerListsOtherApplicationsWindowsByTitleAndSharesTheChosenOne) {
    X11TestWindow notes(QRect(40, 40, 240, 160), QStringLiteral("Budget 2027 - Spreadsheet"), Qt::darkGreen);
    VQX3SharingTypeSelectionViewController menu(collaboration);
    auto* entry = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuAppWindowItemIdentifier);
    ASSERT_TRUE(entry);
    pressAccessibly(entry);
    QPointer<VQX3SelectSharingApplicationWindowViewController> picker = menu.applicationPicker();
    ASSERT_TRUE(picker);
    QStringList titles;
    for (int i = 0; i < picker->tableView()->count(); ++i) {
        titles << picker->tableView()->item(i)->text();
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Budget 2027 - Spreadsheet")));
    grab(picker, QStringLiteral("application-picker"));

    // SHARE without a choice does nothing; with one it shares that window.
    auto* share = picker->findChild<QPushButton*>(VQX3AutomationCollaborationSharingShareButtonIdentifier);
    ASSERT_TRUE(share);
    pressAccessibly(share);
    EXPECT_TRUE(picker);
    picker->tableView()->setCurrentRow(int(titles.indexOf(QStringLiteral("Budget 2027 - Spreadsheet"))));
    // A window that comes later is listed without losing the choice.
    X11TestWindow later(QRect(400, 40, 200, 100), QStringLiteral("Later window"), Qt::gray);
    picker->reloadData();
    ASSERT_TRUE(picker->selectedWindow());
    EXPECT_EQ(picker->selectedWindow()->winId(), notes.windowId());
    pressAccessibly(share);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isSharingApplicationWindow(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return far().receivedFrames(callId).width == 240; }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !picker; }));
}

TEST_F(PresenterScreensTest, RemoteInputReachesTheScreenOnlyWhileTheGrantStands) {
    X11TestWindow target(QRect(0, 0, 1280, 720), QStringLiteral("Target"), Qt::white);
    sharing->startFullScreenSharingWithDisplayId(1);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive() && sharingWindow(); }));
    const auto sdk = sharing->contentSharingObject();
    auto clickAt = [&](const QPoint& at) {
        far().peerSendsPointer(callId, at, 1, true);
        far().peerSendsPointer(callId, at, 1, false);
        TestSupport::settle();
        QThread::msleep(50);
        return target.takeEvents().filter(QStringLiteral("press"));
    };

    // Before any grant: refused.
    EXPECT_TRUE(clickAt(QPoint(100, 100)).isEmpty());
    EXPECT_GT(sdk->refusedInputCount(), 0);

    // Requested, allowed from the alert: the controller's clicks land on the screen.
    far().peerRequestsRemoteControl(callId, QStringLiteral("Bob"));
    std::shared_ptr<VQX3Alert> request;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        const auto alerts = VQX3AlertHandler::sharedInstance().openAlerts();
        request = alerts.isEmpty() ? nullptr : alerts.last();
        return request != nullptr;
    }));
    EXPECT_EQ(request->message(),
              QStringLiteral("Bob has requested shared control of your mouse and keyboard inside the shared region."));
    request->close(0);
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return sharing->remoteControlState() == VQX3ContentSharing::RemoteControlState::Established; }));
    EXPECT_TRUE(far().answers(callId).contains(QStringLiteral("grant:Bob")));
    auto controller = sharingWindow();
    EXPECT_EQ(controller->sharingWindow()->borderColorKey(), QStringLiteral("VQX3PresenceRed"));
    EXPECT_EQ(controller->toolbarWindow()->remoteControlLabel()->text(),
              QStringLiteral("Bob is controlling your screen"));
    EXPECT_EQ(clickAt(QPoint(120, 130)), QStringList{QStringLiteral("press 1 at 120,130")});

    // Escape takes control back at once.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(controller->toolbarWindow(), &escape);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sdk->isControlGranted(); }));
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return sharing->remoteControlState() == VQX3ContentSharing::RemoteControlState::None; }));
    EXPECT_TRUE(clickAt(QPoint(140, 140)).isEmpty());

    // Granted again from the list, then revoked from the bar.
    far().setParticipants(callId, {QStringLiteral("Bob"), QStringLiteral("Zoë")});
    VQX3RemoteControlGrantListViewController list(collaboration);
    ASSERT_TRUE(TestSupport::runUntil([&] { return list.participantList()->count() == 2; }));
    list.searchField()->setText(QStringLiteral("zoe"));
    ASSERT_EQ(list.participantList()->count(), 1);
    list.participantList()->setCurrentRow(0);
    list.grantSelected();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sdk->isControlGranted(); }));
    EXPECT_EQ(sharing->remoteControllerDisplayName(), QStringLiteral("Zoë"));
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return controller->toolbarWindow()->endRemoteControlButton()->isEnabled(); }));
    pressAccessibly(controller->toolbarWindow()->endRemoteControlButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sdk->isControlGranted(); }));
    EXPECT_TRUE(clickAt(QPoint(150, 150)).isEmpty());

    // Granted, then the sharing stops: control ends with it.
    list.grantSelected();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sdk->isControlGranted(); }));
    bool ended = false;
    sharing->endSharingWithCompletionHandler([&](const std::optional<Error>&) { ended = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return ended; }));
    EXPECT_FALSE(sdk->isControlGranted());
    EXPECT_EQ(sharing->remoteControlState(), VQX3ContentSharing::RemoteControlState::None);
    EXPECT_TRUE(clickAt(QPoint(160, 160)).isEmpty());
}

TEST_F(CollaborationTest, WithoutAnX11DisplayTheMenuSaysSoAndItsScreenEntriesStayOff) {
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto collaboration = openCollaboration(session->callId());
    VQX3SharingTypeSelectionViewController menu(collaboration);
    EXPECT_TRUE(menu.findChild<QLabel*>(VQX3AutomationConferenceSharingMenuNoDisplayIdentifier));
    auto* region = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier);
    ASSERT_TRUE(region);
    EXPECT_FALSE(region->isEnabled());
    EXPECT_FALSE(
        menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(1)));
    session->endCall();
    if (!display.isEmpty()) {
        qputenv("DISPLAY", display);
    }
}

TEST(RemoteControlSearchTest, CaseAndAccentsDoNotCount) {
    EXPECT_EQ(VQX3RemoteControlGrantListViewController::searchKey(QStringLiteral("Zoë Ångström")),
              QStringLiteral("zoe angstrom"));
    EXPECT_TRUE(VQX3RemoteControlGrantListViewController::searchKey(QStringLiteral("François"))
                    .contains(VQX3RemoteControlGrantListViewController::searchKey(QStringLiteral("FRANC"))));
}
