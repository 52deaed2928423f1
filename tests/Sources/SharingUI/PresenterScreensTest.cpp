#include "fixtures/Collaboration/CollaborationFixture.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindow.h"
#include "Sources/SharingUI/VQX3ContentSharingSendingToolbarWindowController.h"
#include "Sources/SharingUI/VQX3ContentSharingWindowController.h"
#include "Sources/SharingUI/VQX3PresenterSharing.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListMenuWindow.h"
#include "Sources/SharingUI/VQX3RemoteControlParticipantListViewController.h"
#include "Sources/SharingUI/VQX3RemoteControlPresenterView.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationRowView.h"
#include "Sources/SharingUI/VQX3SelectSharingApplicationWindowViewController.h"
#include "Sources/SharingUI/VQX3SharingGeometry.h"
#include "Sources/SharingUI/VQX3SharingTypeSelectionViewController.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "support/X11TestWindow.h"
#include "Platform/Desktop/X11WindowList.h"
#include "Platform/Foundation/Clock.h"
#include "support/XvfbServer.h"

#include <QAccessible>
#include <QAction>
#include <QCursor>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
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

// Which of the toolbar strip's left corners are fully round: clear one point in from the
// corner. The strip's rounded shape runs 3 points past one edge, which leaves that edge's
// corners all but square.
struct StripCorners {
    bool topRound;
    bool bottomRound;
};
StripCorners stripCorners(VQX3ContentSharingSendingToolbarWindow* toolbar) {
    const QImage window = toolbar->grab().toImage();
    const int top = toolbar->stripOffset();
    const int bottom = top + VQX3SharingGeometry::ToolbarStripHeight - 1;
    return {qAlpha(window.pixel(0, top + 1)) < 128, qAlpha(window.pixel(0, bottom - 1)) < 128};
}

void grab(QWidget* widget, const QString& name) {
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR", QDir::tempPath());
    widget->grab().save(folder + QStringLiteral("/") + name + QStringLiteral(".png"));
}
} // namespace

// The presenter's screens over a real X display (captured and listed): drawn offscreen
// over an X server of the test's own, or on the display itself.
template <class Base>
class PresenterFixture : public Base {
protected:
    using Base::far;
    using Base::openCollaboration;
    using Base::placeAnsweredCall;
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) {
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
        Base::TearDown();
    }
    std::shared_ptr<VQX3ContentSharingWindowController> sharingWindow() {
        return VQX3PresenterSharing::contentSharingWindowController();
    }
    std::shared_ptr<VQX3CallSession> session;
    qint64 callId = 0;
    std::shared_ptr<VQX3Collaboration> collaboration;
    std::shared_ptr<VQX3ContentSharing> sharing;
};
using PresenterScreensTest = PresenterFixture<DisplayCollaborationTest>;
using PresenterOnTheDisplayTest = PresenterFixture<CollaborationTest>;

TEST_F(PresenterScreensTest, TheMenuOffersEachDisplayAndStartsARegionThatTheToolbarMoves) {
    VQX3SharingTypeSelectionViewController menu(collaboration);
    EXPECT_EQ(menu.headerTitle(), QStringLiteral("What would you like to share?"));
    auto* display =
        menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(1));
    ASSERT_TRUE(display);
    EXPECT_EQ(display->accessibleName(), QStringLiteral("Display 1"));
    // The entry's parts: check mark at the left, thumbnail after it, the title from 121
    // to 25 before the right; lit under the pointer only while enabled.
    const QSize row(266, 45);
    EXPECT_EQ(VQX3SharingMenuItemView::checkmarkRect(row), QRect(6, 10, 24, 24));
    EXPECT_EQ(VQX3SharingMenuItemView::thumbnailRect(row, QSize(160, 90)), QRect(46, 6, 58, 33));
    EXPECT_EQ(VQX3SharingMenuItemView::titleRect(row, 15), QRect(121, 15, 120, 15));
    auto* item = qobject_cast<VQX3SharingMenuItemView*>(display);
    ASSERT_TRUE(item);
    QEnterEvent over(QPointF(5, 5), QPointF(5, 5), item->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(item, &over);
    EXPECT_EQ(item->isHighlighted(), item->isEnabled());
    item->setEnable(false);
    QApplication::sendEvent(item, &over);
    EXPECT_FALSE(item->isHighlighted());
    item->setEnable(true);
    EXPECT_FALSE(
        menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuDisplayItemIdentifier + QString::number(2)));
    auto* stop = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuStopSharingIdentifier);
    ASSERT_TRUE(stop);
    EXPECT_FALSE(stop->isVisibleTo(&menu));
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
    // Above the frame the strip rounds its top corners and meets the frame (nearly) square.
    const StripCorners above = stripCorners(controller->toolbarWindow());
    EXPECT_TRUE(above.topRound);
    EXPECT_FALSE(above.bottomRound);
    EXPECT_EQ(controller->sharingWindow()->stateText(), QStringLiteral("ACTIVE SHARING"));
    grab(controller->sharingWindow(), QStringLiteral("sharing-window"));
    grab(controller->toolbarWindow(), QStringLiteral("presenter-toolbar"));
    {
        // While sharing, the menu's head says so above the question, and Stop Sharing shows.
        EXPECT_TRUE(qobject_cast<VQX3SharingMenuHeaderView*>(menu.headerView()));
        VQX3SharingTypeSelectionViewController sharingMenu(collaboration);
        auto* header = qobject_cast<VQX3SharingMenuPresentingHeaderView*>(sharingMenu.headerView());
        ASSERT_TRUE(header);
        EXPECT_EQ(header->titleTextField()->text(), QStringLiteral("You are currently sharing!"));
        EXPECT_EQ(header->subtitleTextField()->text(), QStringLiteral("What would you like to share?"));
        auto* stopEntry = sharingMenu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuStopSharingIdentifier);
        ASSERT_TRUE(stopEntry);
        EXPECT_TRUE(stopEntry->isVisibleTo(&sharingMenu));
        EXPECT_TRUE(
            sharingMenu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier)
                ->isChecked());
    }

    // Dragging the toolbar's background moves the region; the inset region is sent.
    auto* toolbar = controller->toolbarWindow();
    auto* toolbarController = controller->toolbarWindowController();
    QTest::mousePress(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), toolbar->mapToGlobal(QPointF(2, 2)) + QPointF(-200, 100),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(toolbar, &move);
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->sharingFrame() == QRect(160, 310, 560, 300); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return far().receivedFrames(callId).width == 560; }));
    // Dragged past the screen's left edge the region is not sent; the release pulls it
    // back onto the screen, and sends it. (The last release asked the first move of
    // this drag to check the place, which it passes.)
    QTest::mousePress(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    for (const int by : {-10, -190}) {
        QMouseEvent offScreen(QEvent::MouseMove, QPointF(2, 2), toolbar->mapToGlobal(QPointF(2, 2)) + QPointF(by, 0),
                              Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(toolbar, &offScreen);
        TestSupport::settle();
    }
    ASSERT_TRUE(TestSupport::runUntil([&] { return controller->sharingWindow()->x() == -50; }));
    TestSupport::settle();
    EXPECT_EQ(sharing->sharingFrame(), QRect(150, 310, 560, 300));
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->sharingFrame() == QRect(10, 310, 560, 300); }));
    EXPECT_EQ(controller->sharingWindow()->geometry(), QRect(0, 300, 580, 320));

    // Grant control opens the list centred under the toolbar, its button on while it
    // is open; a second press closes it.
    ASSERT_TRUE(toolbar->remoteControlButton()->isEnabled());
    pressAccessibly(toolbar->remoteControlButton());
    QPointer<QWidget> grantList = toolbarController->remoteControlMenuWindow();
    ASSERT_TRUE(grantList && grantList->isVisible());
    EXPECT_EQ(grantList->geometry(), VQX3SharingGeometry::grantListFrame(toolbar->geometry()));
    EXPECT_TRUE(sharing->unshareableWindowsIDs().contains(quint32(grantList->winId())));
    EXPECT_TRUE(toolbar->remoteControlButton()->isChecked());
    pressAccessibly(toolbar->remoteControlButton());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !toolbar->remoteControlButton()->isChecked(); }));
    EXPECT_FALSE(grantList->isVisible());
    // Open again, it goes when the application is left, and when another window takes
    // the keyboard.
    pressAccessibly(toolbar->remoteControlButton());
    ASSERT_TRUE(toolbarController->remoteControlMenuWindow() &&
                toolbarController->remoteControlMenuWindow()->isVisible());
    EXPECT_FALSE(grantList) << "a new list at each opening";
    {
        QWidget other;
        other.setAccessibleName(QStringLiteral("Another window"));
        other.show();
        other.activateWindow();
        EXPECT_TRUE(TestSupport::runUntil([&] { return !toolbarController->remoteControlMenuWindow()->isVisible(); }));
        EXPECT_FALSE(toolbar->remoteControlButton()->isChecked());
    }
    pressAccessibly(toolbar->remoteControlButton());
    ASSERT_TRUE(toolbarController->remoteControlMenuWindow()->isVisible());
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(toolbarController->remoteControlMenuWindow()->isVisible());
    EXPECT_FALSE(toolbar->remoteControlButton()->isChecked());

    // Change of screen opens the sharing-type menu in a popover at its button, on while
    // it is open; a second press closes it.
    pressAccessibly(toolbar->changeScreenButton());
    QPointer<QWidget> changeScreen;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == VQX3AutomationContentSharingChangeScreenPopoverIdentifier && window->isVisible()) {
            changeScreen = window;
        }
    }
    ASSERT_TRUE(changeScreen);
    EXPECT_TRUE(changeScreen->findChild<VQX3SharingTypeSelectionViewController*>());
    EXPECT_TRUE(toolbar->changeScreenButton()->isChecked());
    EXPECT_TRUE(sharing->unshareableWindowsIDs().contains(quint32(changeScreen->winId())));
    pressAccessibly(toolbar->changeScreenButton());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !changeScreen; }));
    EXPECT_FALSE(toolbar->changeScreenButton()->isChecked());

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

    // The pen draws strokes over the shared area, in the colour picked before each; the
    // picker stays open while picking and closes with the first stroke.
    EXPECT_EQ(toolbar->pickedColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ColorPickerColor9")));
    pressAccessibly(toolbar->drawingButton());
    ASSERT_TRUE(controller->canvas());
    // The canvas lies behind the border, which takes the pointer only on its band.
    {
        auto* window = controller->sharingWindow();
        EXPECT_EQ(window->childAt(5, 160), window->resizableBorderedView());
        EXPECT_EQ(window->childAt(200, 160), controller->canvas());
    }
    pressAccessibly(toolbar->colorPalletteButton());
    QPointer<QWidget> picker;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == VQX3AutomationContentSharingColorPickerIdentifier && window->isVisible()) {
            picker = window;
        }
    }
    ASSERT_TRUE(picker);
    EXPECT_TRUE(toolbar->colorPalletteButton()->isChecked());
    // It hangs from the button's place in the strip moved 118.5 left and 5 up, taken in
    // the button's own coordinates: its top 11 above the button's, its bottom 19 below.
    EXPECT_EQ(toolbarController->colorPickerAnchor(), QRectF(82 - 118.5, -11, 30, 30));
    // The mark lies on colour 9 until another is picked, and moves onto the one picked.
    auto* ninth = picker->findChild<QAbstractButton*>(VQX3AutomationContentSharingColorIdentifier + QString::number(9));
    ASSERT_TRUE(ninth);
    EXPECT_EQ(toolbarController->colorIndicator()->parentWidget(), ninth);
    auto* third = picker->findChild<QAbstractButton*>(VQX3AutomationContentSharingColorIdentifier + QString::number(3));
    ASSERT_TRUE(third);
    EXPECT_EQ(third->pos(), QPoint(3, 3 + 2 * 27)) << "the colours run down the columns";
    third->click();
    EXPECT_TRUE(picker && picker->isVisible());
    EXPECT_EQ(toolbarController->colorIndicator()->parentWidget(), third);
    const QColor picked = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ColorPickerColor3"));
    EXPECT_EQ(toolbar->pickedColor(), picked);
    QTest::mousePress(controller->canvas(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(controller->canvas(), QPoint(80, 60));
    QTest::mouseRelease(controller->canvas(), Qt::LeftButton, {}, QPoint(80, 60));
    EXPECT_EQ(controller->canvas()->strokeCount(), 1);
    EXPECT_EQ(controller->canvas()->strokeColors(), QList<QColor>{picked});
    EXPECT_TRUE(TestSupport::runUntil([&] { return !picker->isVisible(); }));
    EXPECT_FALSE(toolbar->colorPalletteButton()->isChecked());
    // Opened again, it still marks the colour picked last.
    pressAccessibly(toolbar->colorPalletteButton());
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(toolbarController->colorIndicator()->parentWidget(), third);
    pressAccessibly(toolbar->colorPalletteButton());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_FALSE(toolbar->colorPalletteButton()->isChecked());
    EXPECT_EQ(toolbar->drawingButton()->customToolTip(),
              QStringLiteral("Clear drawings, notes and de-activate the pen tool"));
    pressAccessibly(toolbar->drawingButton());
    EXPECT_FALSE(controller->canvas());
    EXPECT_EQ(toolbar->drawingButton()->customToolTip(), QStringLiteral("Pen tool for making notes and drawings"));
    pressAccessibly(toolbar->markerButton());
    ASSERT_TRUE(controller->pointerWindow());
    EXPECT_TRUE(sharing->unshareableWindowsIDs().contains(quint32(controller->pointerWindow()->winId())));
    // The pointer's picture starts at the frame's centre, along its window's bottom; it
    // is dragged about by the picture, and follows the region when the region moves.
    auto* pointer = controller->pointerWindow();
    EXPECT_EQ(pointer->geometry(), VQX3SharingGeometry::pointerWindowFrame(controller->sharingWindow()->geometry()));
    auto* picture = pointer->childAt(10, 34);
    ASSERT_TRUE(picture);
    EXPECT_FALSE(pointer->mask().contains(QPoint(10, 10)));
    const QPoint pointerAt = pointer->pos();
    QTest::mousePress(picture, Qt::LeftButton, {}, QPoint(10, 10));
    QMouseEvent drag(QEvent::MouseMove, QPointF(10, 10), picture->mapToGlobal(QPointF(10, 10)) + QPointF(30, 20),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(picture, &drag);
    QTest::mouseRelease(picture, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pointer->pos(), pointerAt + QPoint(30, 20));
    QTest::mousePress(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    QMouseEvent along(QEvent::MouseMove, QPointF(2, 2), toolbar->mapToGlobal(QPointF(2, 2)) + QPointF(40, 10),
                      Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(toolbar, &along);
    QTest::mouseRelease(toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(TestSupport::runUntil([&] { return pointer->pos() == pointerAt + QPoint(70, 30); }));

    // Stop reaches the SDK and the window goes.
    pressAccessibly(toolbar->stopSharingButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharing->isPresenting() && !sharingWindow(); }));
}

TEST_F(PresenterScreensTest, ARegionIsResizedByItsBorderAndShowsOnlyItsBorder) {
    VQX3SharingTypeSelectionViewController menu(collaboration);
    auto* region = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier);
    ASSERT_TRUE(region);
    pressAccessibly(region);
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->isContentSharingActive() && sharingWindow(); }));
    auto controller = sharingWindow();
    auto* frame = controller->sharingWindow();
    ASSERT_EQ(frame->geometry(), QRect(350, 200, 580, 320));
    // Only the border and its markers are the window's: the region's inside is not.
    EXPECT_TRUE(frame->mask().contains(QPoint(5, 160)));
    EXPECT_FALSE(frame->mask().contains(QPoint(290, 160)));
    auto* border = frame->resizableBorderedView();
    ASSERT_TRUE(border && border->isVisible());

    // The right border dragged 120 out and 40 down: only the width changes.
    const auto drag = [&](const QPoint& from, const QPoint& by) {
        QTest::mousePress(border, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(from + by), border->mapToGlobal(QPointF(from + by)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(border, &move);
        QTest::mouseRelease(border, Qt::LeftButton, {}, from + by);
    };
    drag(QPoint(575, 160), QPoint(120, 40));
    EXPECT_EQ(frame->geometry(), QRect(350, 200, 700, 320));
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->sharingFrame() == QRect(360, 210, 680, 300); }));
    EXPECT_LE(std::abs(controller->toolbarWindow()->geometry().center().x() - frame->geometry().center().x()), 1)
        << "the toolbar stays centred over the frame";
    // The bottom-left marker, dragged inwards past the smallest region: held at 540 x 300.
    drag(QPoint(3, 316), QPoint(400, -200));
    EXPECT_EQ(frame->geometry(), QRect(510, 200, 540, 300));
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharing->sharingFrame() == QRect(520, 210, 520, 280); }));
    // A press inside the region resizes nothing.
    drag(QPoint(200, 150), QPoint(50, 50));
    EXPECT_EQ(frame->geometry(), QRect(510, 200, 540, 300));
    // A frame below the smallest region both ways gives way to the region shared, with
    // its 10 around it; one below it in one way only is taken as it is.
    frame->setFrame(QRect(100, 100, 500, 250));
    EXPECT_EQ(frame->geometry(), QRect(510, 200, 540, 300));
    frame->setFrame(QRect(100, 100, 500, 400));
    EXPECT_EQ(frame->geometry(), QRect(100, 100, 500, 400));

    sharing->endSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharingWindow(); }));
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
    // Inside the frame it hangs from the frame's top edge: (nearly) square on top, round below.
    const StripCorners inside = stripCorners(toolbar);
    EXPECT_FALSE(inside.topRound);
    EXPECT_TRUE(inside.bottomRound);
    EXPECT_EQ(toolbar->stripOffset(), 0);
    EXPECT_TRUE(frame->isStateLabelSlidOut());

    // The display's frame comes half a second after the sharing's report, and the toolbar
    // placed on it hides five seconds later.
    const QRect display = sharing->sortedAvailableDisplays().first()->frame();
    TestSupport::advance(*clock, 0.4);
    EXPECT_NE(frame->geometry(), display);
    TestSupport::advance(*clock, 0.1);
    EXPECT_EQ(frame->geometry(), display);
    TestSupport::advance(*clock, 4.9);
    EXPECT_FALSE(controller->isSharingToolbarHidden());
    TestSupport::advance(*clock, 0.2);
    EXPECT_TRUE(controller->isSharingToolbarHidden());
    // It slides up out of view, then the label slides in.
    ASSERT_TRUE(TestSupport::runUntil([&] { return toolbar->stripOffset() == -42 && !frame->isStateLabelSlidOut(); }));

    // The pointer moves in the band along the frame's top, away from the toolbar: the
    // label slides out of view first, then the toolbar slides in.
    QCursor::setPos(display.topLeft() + QPoint(20, 30));
    bool early = false;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        early = early || (frame->bottomConstraint() < VQX3ContentSharingWindow::LabelSlideDistance &&
                          toolbar->stripOffset() != -42);
        return toolbar->stripOffset() == 0;
    }));
    EXPECT_FALSE(early) << "the toolbar came before the label had gone";
    EXPECT_FALSE(controller->isSharingToolbarHidden());
    EXPECT_TRUE(frame->isStateLabelSlidOut());
    // It stays while the pointer is over it.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), toolbar->mapToGlobal(QPointF(10, 10)));
    QApplication::sendEvent(toolbar, &enter);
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
    X11TestWindow minutes(QRect(300, 40, 200, 100), QStringLiteral("Minutes - Editor"), Qt::darkBlue);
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
    // Without a control to open it at, the picker is made but not shown; shown here to be seen.
    EXPECT_FALSE(picker->isVisible());
    picker->show();
    grab(picker, QStringLiteral("application-picker"));

    // SHARE without a choice does nothing; with one it shares that window.
    auto* share = picker->findChild<QAbstractButton*>(VQX3AutomationCollaborationSharingShareButtonIdentifier);
    ASSERT_TRUE(share);
    pressAccessibly(share);
    EXPECT_TRUE(picker);
    // A click on a row marks it orange; a click on another moves the mark.
    const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    const auto chosenRows = [&] {
        QStringList chosen;
        for (int row = 0; picker->rowView(row); ++row) {
            if (picker->rowView(row)->isChosen()) {
                chosen << picker->rowView(row)->title();
            }
        }
        return chosen;
    };
    const int budget = int(titles.indexOf(QStringLiteral("Budget 2027 - Spreadsheet")));
    const int other = budget == 0 ? 1 : 0;
    ASSERT_TRUE(picker->rowView(other));
    EXPECT_TRUE(chosenRows().isEmpty());
    QTest::mouseClick(picker->rowView(other), Qt::LeftButton, {}, QPoint(30, 19));
    EXPECT_EQ(chosenRows(), QStringList{titles.at(other)});
    QTest::mouseClick(picker->rowView(budget), Qt::LeftButton, {}, QPoint(30, 19));
    EXPECT_EQ(chosenRows(), QStringList{QStringLiteral("Budget 2027 - Spreadsheet")});
    EXPECT_EQ(picker->rowView(budget)->highlightedColor(), orange);
    // Lit under the pointer, orange again once it leaves.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), picker->rowView(budget)->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(picker->rowView(budget), &enter);
    EXPECT_NEAR(picker->rowView(budget)->highlightedColor().alphaF(), 0.5, 0.01);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(picker->rowView(budget), &leave);
    EXPECT_EQ(picker->rowView(budget)->highlightedColor(), orange);
    // A window that comes later is listed without losing the choice or its mark.
    X11TestWindow later(QRect(400, 40, 200, 100), QStringLiteral("Later window"), Qt::gray);
    picker->reloadData();
    ASSERT_TRUE(picker->selectedWindow());
    EXPECT_EQ(picker->selectedWindow()->winId(), notes.windowId());
    EXPECT_EQ(chosenRows(), QStringList{QStringLiteral("Budget 2027 - Spreadsheet")});
    grab(picker, QStringLiteral("application-picker-chosen"));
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
    // The controller's click: a refused one is counted as refused and reaches nothing; one
    // that is let through goes to the X server, whose events reach the target in their
    // own time.
    auto clickAt = [&](const QPoint& at) {
        const int refused = sdk->refusedInputCount();
        far().peerSendsPointer(callId, at, 1, true);
        far().peerSendsPointer(callId, at, 1, false);
        QStringList presses;
        TestSupport::runUntil([&] {
            presses += target.takeEvents().filter(QStringLiteral("press"));
            return !presses.isEmpty() || sdk->refusedInputCount() >= refused + 2;
        });
        return presses + target.takeEvents().filter(QStringLiteral("press"));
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
    EXPECT_EQ(controller->toolbarWindow()->remoteControlLabel()->text(), QStringLiteral("Bob has Control"));
    // The red bar hangs under the strip, centred, as wide as what it holds.
    auto* toolbar = controller->toolbarWindow();
    auto* bar = toolbar->findChild<VQX3RemoteControlBarView*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->contentView(), toolbar->remoteControlPresenterView());
    EXPECT_EQ(bar->height(), VQX3RemoteControlBarView::BarHeight);
    EXPECT_LT(bar->width(), toolbar->width());
    EXPECT_EQ(bar->x() + bar->width() / 2, toolbar->width() / 2);
    grab(toolbar, QStringLiteral("presenter-toolbar-remote-control"));
    // Taking the keyboard leaves the buttons without the focus ring; Tab brings the
    // focus onto them.
    toolbar->activateWindow();
    ASSERT_TRUE(TestSupport::runUntil([&] { return QApplication::activeWindow() == toolbar; }));
    EXPECT_EQ(QApplication::focusWidget(), toolbar);
    QTest::keyClick(toolbar, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), toolbar->drawingButton());
    // A long name is shortened so that the bar's text stays in its room.
    auto* presenterView = controller->toolbarWindow()->remoteControlPresenterView();
    presenterView->setParticipantName(QStringLiteral("Bartholomew Maximilian Fitzgerald-Worthington the Third"));
    EXPECT_TRUE(presenterView->labelTextField()->text().endsWith(QStringLiteral("… has Control")));
    EXPECT_LE(presenterView->labelTextField()->fontMetrics().horizontalAdvance(presenterView->labelTextField()->text()),
              VQX3RemoteControlPresenterView::LabelRoom);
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
    VQX3RemoteControlParticipantListViewController list;
    list.configureForCollaboration(collaboration);
    ASSERT_TRUE(TestSupport::runUntil([&] { return list.participantList()->count() == 2; }));
    list.searchField()->setText(QStringLiteral("zoe"));
    ASSERT_EQ(list.participantList()->count(), 1);
    list.rowClicked(0);
    list.grantControlAction();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sdk->isControlGranted(); }));
    EXPECT_EQ(sharing->remoteControllerDisplayName(), QStringLiteral("Zoë"));
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return controller->toolbarWindow()->endRemoteControlButton()->isEnabled(); }));
    pressAccessibly(controller->toolbarWindow()->endRemoteControlButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sdk->isControlGranted(); }));
    EXPECT_TRUE(clickAt(QPoint(150, 150)).isEmpty());
    // The end, told by this sharing, gives the frame back its orange and takes the
    // bar's close button out of use.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return controller->sharingWindow()->borderColorKey() == QStringLiteral("VQX3MidOrange"); }));
    EXPECT_FALSE(controller->toolbarWindow()->endRemoteControlButton()->isEnabled());

    // Granted, then the sharing stops: control ends with it.
    list.grantControlAction();
    ASSERT_TRUE(TestSupport::runUntil([&] { return sdk->isControlGranted(); }));
    bool ended = false;
    sharing->endSharingWithCompletionHandler([&](const std::optional<Error>&) { ended = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return ended; }));
    EXPECT_FALSE(sdk->isControlGranted());
    EXPECT_EQ(sharing->remoteControlState(), VQX3ContentSharing::RemoteControlState::None);
    EXPECT_TRUE(clickAt(QPoint(160, 160)).isEmpty());
}

namespace {
// The desktop's pixels in a rectangle, as the X server holds them.
QImage desktopPixels(const QRect& area) {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Whether the windows' shapes leave every pixel of the area, outside the frame's border
// and label and the toolbar's strip, as it was before they came.
bool unchangedOutsideTheFrame(const QImage& before, const QImage& now, const QRect& area,
                              const QList<QWidget*>& windows) {
    QRegion shape;
    for (QWidget* window : windows) {
        shape += window->mask().translated(window->geometry().topLeft());
    }
    for (int y = 0; y < area.height(); y += 3) {
        for (int x = 0; x < area.width(); x += 3) {
            if (!shape.contains(area.topLeft() + QPoint(x, y)) && before.pixel(x, y) != now.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}
} // namespace

// Run by the test below in a process of its own, on an X display without a compositing
// manager, where a window's clear pixels would show black.
TEST_F(PresenterOnTheDisplayTest, DISABLED_TheFrameLeavesTheOtherWindowsAsTheyWere) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_FALSE(VQX3ContentSharingWindowController::desktopComposites());
    const QColor green(40, 160, 60);
    const QRect area(200, 150, 400, 300);
    X11TestWindow other(area, QStringLiteral("Notes"), green);
    // Another one under where the toolbar goes.
    const QColor blue(30, 60, 200);
    X11TestWindow top(QRect(400, 0, 480, 100), QStringLiteral("Mail"), blue);
    QImage before;
    ASSERT_TRUE(TestSupport::runUntil([&] {
        before = desktopPixels(area);
        return QColor(before.pixel(10, 10)) == green && QColor(before.pixel(390, 290)) == green &&
               QColor(desktopPixels(QRect(600, 80, 1, 1)).pixel(0, 0)) == blue;
    }));
    const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    const auto edge = [] { return QColor(desktopPixels(QRect(1, 400, 1, 1)).pixel(0, 0)); };

    // A whole display: a border along the screen's edges, the toolbar inside at the top.
    sharing->startFullScreenSharingWithDisplayId(sharing->sortedAvailableDisplays().first()->displayId());
    // The display's frame is applied half a second after the sharing's report.
    ASSERT_TRUE(TestSupport::runUntil([&] { return sharingWindow() != nullptr; }));
    TestSupport::advance(dynamic_cast<ManualClock&>(Clock::current()), 0.5);
    ASSERT_TRUE(TestSupport::runUntil([&] { return edge() == orange; }));
    auto controller = sharingWindow();
    EXPECT_EQ(desktopPixels(area), before) << "the other window shows as it was inside the frame";
    // Every toolbar picture is the program's own.
    auto* toolbar = controller->toolbarWindow();
    for (VQX3HoverButton* button : {toolbar->drawingButton(), toolbar->markerButton(), toolbar->colorPalletteButton(),
                                    toolbar->changeScreenButton(), toolbar->remoteControlButton(),
                                    toolbar->pauseButton(), toolbar->stopSharingButton()}) {
        EXPECT_FALSE(button->normalImage().isNull()) << button->customToolTip().toStdString();
        EXPECT_FALSE(button->hoverImage().isNull()) << button->customToolTip().toStdString();
        EXPECT_FALSE(button->alternateImage().isNull()) << button->customToolTip().toStdString();
        EXPECT_TRUE(button->text().isEmpty()) << button->customToolTip().toStdString();
    }
    // The toolbar shows its strip only: below it the other window shows as it was.
    const QColor strip = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack"));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return QColor(desktopPixels(QRect(toolbar->x() + 43, toolbar->y() + 21, 1, 1)).pixel(0, 0)) == strip;
    })) << "the toolbar's strip is on the screen";
    const QRect underStrip(toolbar->x(), toolbar->y() + 44, toolbar->width(), 14);
    EXPECT_EQ(QColor(desktopPixels(underStrip).pixel(100, 5)), blue) << "the toolbar's clear part shows black";

    // Stopped: the frame goes at once.
    QElapsedTimer stopping;
    stopping.start();
    sharing->endSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return edge() != orange; }));
    EXPECT_LT(stopping.elapsed(), 1000);

    // A region over the other window: its inside shows the window as it was.
    VQX3SharingTypeSelectionViewController menu(collaboration);
    auto* region = menu.findChild<QPushButton*>(VQX3AutomationConferenceSharingMenuPartOfTheScreenItemIdentifier);
    ASSERT_TRUE(region);
    region->click();
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return sharingWindow() && sharingWindow()->sharingWindow()->isVisible(); }));
    controller = sharingWindow();
    auto* frame = controller->sharingWindow();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return QColor(desktopPixels(QRect(frame->x() + 4, frame->y() + 100, 1, 1)).pixel(0, 0)) == orange; }));
    EXPECT_TRUE(unchangedOutsideTheFrame(before, desktopPixels(area), area, {frame, controller->toolbarWindow()}));
    grab(frame, QStringLiteral("sharing-region-frame"));
    sharing->endSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharingWindow(); }));
    EXPECT_TRUE(TestSupport::runUntil([&] { return desktopPixels(area) == before; }));

    // An application window: the frame and its toolbar sit just above the shared window,
    // under the windows above it, and follow it when it comes to the front.
    std::shared_ptr<KXSharingApplicationWindow> notes;
    for (const auto& window : sharing->availableAppWindows()) {
        if (window->winId() == other.windowId()) {
            notes = window;
        }
    }
    ASSERT_TRUE(notes);
    sharing->startShraingApplicationWindow(notes);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return sharingWindow() && sharingWindow()->sharingWindow()->isVisible(); }));
    controller = sharingWindow();
    const auto frameId = quint32(controller->sharingWindow()->winId());
    const auto toolbarId = quint32(controller->toolbarWindow()->winId());
    const auto stackedJustAbove = [&](quint32 shared) {
        const auto order = X11WindowList::stackingOrder();
        const auto at = [&](quint32 id) { return order.indexOf(id); };
        return at(shared) >= 0 && at(frameId) == at(shared) + 1 && at(toolbarId) == at(frameId) + 1;
    };
    EXPECT_TRUE(TestSupport::runUntil([&] { return stackedJustAbove(other.windowId()); }));
    EXPECT_GT(X11WindowList::stackingOrder().indexOf(top.windowId()), X11WindowList::stackingOrder().indexOf(toolbarId))
        << "the window above the shared one stays above the frame";
    X11WindowList::activate(other.windowId());
    EXPECT_TRUE(TestSupport::runUntil([&] {
        const auto order = X11WindowList::stackingOrder();
        return order.indexOf(top.windowId()) < order.indexOf(other.windowId()) && stackedJustAbove(other.windowId());
    })) << "the frame follows the shared window to the front";
    sharing->endSharingWithCompletionHandler();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !sharingWindow(); }));
}

TEST(SharingFrameWithoutACompositorTest, LeavesTheOtherWindowsAsTheyWere) {
    XvfbServer display;
    ASSERT_TRUE(display.isRunning());
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.display());
    for (const char* variable :
         {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE", "GTEST_OUTPUT", "GTEST_FILTER"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=PresenterOnTheDisplayTest.DISABLED_TheFrameLeavesTheOtherWindowsAsTheyWere")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    const bool ended = TestSupport::runUntil(
        [&] {
            said += child.readAll();
            return child.state() == QProcess::NotRunning;
        },
        120000);
    said += child.readAll();
    if (!ended) {
        child.kill();
        child.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << said.constData();
    EXPECT_EQ(child.exitCode(), 0) << said.constData();
    EXPECT_TRUE(said.contains("[  PASSED  ] 1 test")) << said.constData();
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

TEST_F(CollaborationTest, TheGrantListSaysWhyNobodyIsListedAndTicksOneParticipantAtATime) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    const qint64 callId = session->callId();
    auto collaboration = openCollaboration(callId);
    const auto rows = [](const VQX3RemoteControlParticipantListViewController& list) {
        QStringList texts;
        for (int row = 0; row < list.participantList()->count(); ++row) {
            texts << list.participantList()->item(row)->text();
        }
        return texts;
    };
    // Nobody but the local user, then a failed fetch: a message and TRY AGAIN, which
    // fetches again.
    far().setParticipants(callId, {});
    VQX3RemoteControlParticipantListViewController list;
    list.configureForCollaboration(collaboration);
    list.show();
    // The indicator turns until the SDK answers.
    EXPECT_TRUE(list.progressIndicator()->isVisible());
    ASSERT_TRUE(TestSupport::runUntil([&] { return list.participantList()->count() == 1; }));
    EXPECT_FALSE(list.progressIndicator()->isVisible());
    EXPECT_EQ(rows(list), QStringList{QStringLiteral("No participants in collaboration")});
    EXPECT_EQ(list.grantButton()->buttonTitle(), QStringLiteral("TRY AGAIN"));
    EXPECT_TRUE(list.grantButton()->isEnabled());
    far().failNext(SimulatedCollaborationOperation::FetchParticipants);
    list.grantButton()->click();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return rows(list) == QStringList{QStringLiteral("Error: cannot get participants")}; }));
    EXPECT_EQ(list.grantButton()->buttonTitle(), QStringLiteral("TRY AGAIN"));
    far().setParticipants(callId, {QStringLiteral("Bob"), QStringLiteral("Zoë")});
    list.grantButton()->click();
    ASSERT_TRUE(TestSupport::runUntil([&] { return rows(list) == QStringList({"Bob", "Zoë"}); }));
    EXPECT_EQ(list.grantButton()->buttonTitle(), QStringLiteral("GRANT CONTROL"));
    EXPECT_FALSE(list.grantButton()->isEnabled()) << "nobody ticked";

    // One tick at a time, by a click on the row; a second click unticks.
    const QColor orange = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange"));
    const QColor blueGray = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3BlueGray"));
    ASSERT_TRUE(list.rowView(0) && list.rowView(1));
    EXPECT_EQ(list.rowView(1)->participantNameLabel()->text(), QStringLiteral("Zoë"));
    QTest::mouseClick(list.rowView(0), Qt::LeftButton);
    QTest::mouseClick(list.rowView(1), Qt::LeftButton);
    EXPECT_EQ(list.selectedParticipant()->displayName(), QStringLiteral("Zoë"));
    EXPECT_FALSE(list.rowView(0)->isTicked());
    EXPECT_EQ(list.rowView(0)->backgroundColor(), QColor(Qt::transparent));
    EXPECT_TRUE(list.rowView(1)->isTicked());
    EXPECT_EQ(list.rowView(1)->backgroundColor(), orange);
    EXPECT_TRUE(list.grantButton()->isEnabled());
    grab(&list, QStringLiteral("grant-list"));
    {
        // GRANT CONTROL reads orange while it can be pressed.
        const QImage shot = list.grantButton()->grab().toImage();
        int orange = 0;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                const QColor pixel(shot.pixel(x, y));
                orange += pixel.red() > 200 && pixel.blue() < 100 ? 1 : 0;
            }
        }
        EXPECT_GT(orange, 0);
    }
    // Blue-grey under the pointer; orange again when it leaves a ticked row.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), list.rowView(0)->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(list.rowView(1), &enter);
    EXPECT_EQ(list.rowView(1)->backgroundColor(), blueGray);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(list.rowView(1), &leave);
    EXPECT_EQ(list.rowView(1)->backgroundColor(), orange);
    // By the keyboard as by the pointer: the current row unticks.
    list.rowClicked(1);
    EXPECT_FALSE(list.selectedParticipant());
    EXPECT_FALSE(list.rowView(1)->isTicked());
    EXPECT_EQ(list.rowView(1)->backgroundColor(), blueGray);
    EXPECT_FALSE(list.grantButton()->isEnabled());

    // Typing unticks; no match says so; an empty field lists everybody, nothing ticked.
    list.rowClicked(0);
    list.searchField()->setText(QStringLiteral("b"));
    EXPECT_FALSE(list.selectedParticipant());
    EXPECT_FALSE(list.grantButton()->isEnabled());
    EXPECT_EQ(rows(list), QStringList{QStringLiteral("Bob")});
    list.searchField()->setText(QStringLiteral("carol"));
    EXPECT_EQ(rows(list), QStringList{QStringLiteral("No results")});
    list.rowClicked(0);
    EXPECT_FALSE(list.selectedParticipant()) << "a message row ticks nobody";
    // The field's magnifier leads; its clear picture shows while there is text and
    // empties the field.
    const auto fieldActions = list.searchField()->actions();
    ASSERT_EQ(fieldActions.size(), 2);
    EXPECT_FALSE(fieldActions.first()->icon().isNull());
    EXPECT_FALSE(list.clearSearchAction()->icon().isNull());
    EXPECT_TRUE(list.clearSearchAction()->isVisible());
    list.clearSearchAction()->trigger();
    EXPECT_TRUE(list.searchField()->text().isEmpty());
    EXPECT_FALSE(list.clearSearchAction()->isVisible());
    EXPECT_EQ(rows(list), QStringList({"Bob", "Zoë"}));
    EXPECT_FALSE(list.selectedParticipant());
    session->endCall();
}

TEST(RemoteControlSearchTest, CaseAndAccentsDoNotCount) {
    EXPECT_EQ(VQX3RemoteControlParticipantListViewController::searchKey(QStringLiteral("Zoë Ångström")),
              QStringLiteral("zoe angstrom"));
    EXPECT_TRUE(VQX3RemoteControlParticipantListViewController::searchKey(QStringLiteral("François"))
                    .contains(VQX3RemoteControlParticipantListViewController::searchKey(QStringLiteral("FRANC"))));
}

TEST_F(CollaborationTest, EachToolbarPopoverClosesTheOtherOnlyByTakingTheKeyboard) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto collaboration = openCollaboration(session->callId());
    VQX3ContentSharingSendingToolbarWindowController toolbarController(collaboration);
    auto& toolbar = *toolbarController.toolbarWindow();
    toolbar.show();
    TestSupport::settle();
    const auto changeScreenPopover = [] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == VQX3AutomationContentSharingChangeScreenPopoverIdentifier &&
                window->isVisible()) {
                return QPointer<QWidget>(window);
            }
        }
        return QPointer<QWidget>();
    };
    // The swatch behind the colour button is a plain square of the pen's colour.
    {
        const QColor ninth = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3ColorPickerColor9"));
        const QImage swatch = toolbar.colorPalletBackgroundView()->grab().toImage();
        EXPECT_EQ(swatch.size(), QSize(18, 18));
        EXPECT_EQ(QColor(swatch.pixel(0, 0)), ninth);
        EXPECT_EQ(QColor(swatch.pixel(17, 17)), ninth);
    }

    pressAccessibly(toolbar.colorPalletteButton());
    ASSERT_TRUE(toolbarController.colorPickerPopover()->isVisible());
    // The change-screen popover takes the keyboard when it opens, and the colour
    // popover closes on that.
    pressAccessibly(toolbar.changeScreenButton());
    QPointer<QWidget> changeScreen = changeScreenPopover();
    ASSERT_TRUE(changeScreen);
    EXPECT_TRUE(TestSupport::runUntil([&] { return !toolbarController.colorPickerPopover()->isVisible(); }));
    EXPECT_FALSE(toolbar.colorPalletteButton()->isChecked());
    EXPECT_TRUE(toolbar.changeScreenButton()->isChecked());
    // And the other way round.
    pressAccessibly(toolbar.colorPalletteButton());
    EXPECT_TRUE(toolbarController.colorPickerPopover()->isVisible());
    EXPECT_TRUE(TestSupport::runUntil([&] { return !changeScreen; }));
    EXPECT_FALSE(toolbar.changeScreenButton()->isChecked());
    EXPECT_TRUE(toolbar.colorPalletteButton()->isChecked());
    toolbarController.closeColorPickerPopover();
    EXPECT_FALSE(toolbar.colorPalletteButton()->isChecked());

    // A change-screen popover was made once: a click on the toolbar's background turns
    // its button off and leaves an open grant list alone.
    pressAccessibly(toolbar.remoteControlButton());
    QPointer<QWidget> grantList = toolbarController.remoteControlMenuWindow();
    ASSERT_TRUE(grantList && grantList->isVisible());
    toolbar.changeScreenButton()->setChecked(true);
    QTest::mousePress(&toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(&toolbar, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(toolbar.changeScreenButton()->isChecked());
    EXPECT_TRUE(grantList && grantList->isVisible());
    EXPECT_TRUE(toolbar.remoteControlButton()->isChecked());
    session->endCall();
}
