#include "fixtures/CallEngine/CallSessionAnswers.h"
#include "fixtures/CallEngine/CallEngineFixture.h"
#include "fixtures/CallEngine/GivenCallMenus.h"
#include "fixtures/CallEngine/GivenSession.h"

#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXMediaThread.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoInterfaceDelegate.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3CollaborationNotifications.h"
#include "Sources/CallUI/VQX3CallStackRules.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/MainWindow/VQX3P2PVideoCallWindowController.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3P2PVideoCallWindow.h"
#include "Sources/Video/VQX3MSSLayoutsViewController.h"
#include "Sources/Video/VQX3PIPBadgeButton.h"
#include "Sources/Video/VQX3TileLayoutView.h"
#include "Sources/Video/VQX3QofLayoutsView.h"
#include "Sources/Video/VQX3QofLayoutsViewController.h"
#include "Sources/Toolkit/VQX3Accessibility.h"
#include "Sources/Video/VQX3VerdakLayoutsTableContainerView.h"
#include "Sources/Video/VQX3VerdakLayoutsTableViewController.h"
#include "Sources/Video/VQX3VerdakLayoutsViewController.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Toolkit/VQX3Popover.h"
#include "Sources/Toolkit/VQX3PlainButton.h"

#include <QGraphicsOpacityEffect>
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "Platform/VornuKexcore/Contacts/KXContactService.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Sources/Video/VQX3VideoComponentMainOverlayView.h"
#include "Sources/Video/VQX3VideoComponentRosterOverlayView.h"
#include "Sources/Video/VQX3VideoComponentView.h"
#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"
#include "Sources/Video/VQX3VideoFrameView.h"
#include "Sources/Video/VQX3VideoRenderingView.h"

#include "support/TestSupport.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QGraphicsOpacityEffect>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A video component over the test's call engine (with the devices and contacts of the
// test's container) and the call menus of that session.
std::shared_ptr<VQX3VideoComponentViewController>
videoComponentOver(const std::shared_ptr<VQX3CallSessionManager>& manager,
                   const std::shared_ptr<VQX3CallSession>& call) {
    auto session = TestSupport::givenSessionOverDefaultContainer(manager);
    return std::make_shared<VQX3VideoComponentViewController>(session, TestSupport::givenCallMenus(session), call);
}

} // namespace

namespace {

using Mode = VQX3VideoComponentViewController::Mode;
using Corner = VQX3VideoGeometry::Corner;

void press(QAbstractButton* control) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

// The pointer as the desktop delivers it: to the widget under it, with its place on
// the screen.
void mouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButtons buttons = Qt::NoButton) {
    static ulong timestamp = 1000;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    event.setTimestamp(++timestamp);
    QApplication::sendEvent(target, &event);
}

// A two-party video call on the simulated server, and its video component hosted in a
// window of its own.
class VideoComponentTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->setupMediaInterfaces();
        }
        session = placeAnsweredCall();
        ASSERT_TRUE(session);
        session->media().escalateCallToVideo();
        settle();
        ASSERT_TRUE(TestSupport::runUntil([&] { return !session->videoChannels().remoteVideoChannelIDs().isEmpty(); }));
        controller = videoComponentOver(manager, session);
        host = std::make_unique<QWidget>();
        host->resize(640, 400);
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller->view());
        host->show();
        settle();
    }
    void TearDown() override {
        host.reset();
        controller.reset();
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        KXMediaThread::drain();
        CallEngineTest::TearDown();
    }
    VQX3VideoComponentView* view() const { return controller->videoComponentView(); }
    static void grab(QWidget* window, const QString& name) {
        const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR");
        if (!dir.isEmpty() && window) {
            window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
        }
    }
    // Distinct colours in a band across the middle of a picture.
    static int colours(const QImage& image) {
        QSet<QRgb> seen;
        for (int x = 0; x < image.width(); x += 4) {
            seen.insert(image.pixel(x, image.height() / 2));
        }
        return int(seen.size());
    }

    std::shared_ptr<VQX3CallSession> session;
    std::shared_ptr<VQX3VideoComponentViewController> controller;
    std::unique_ptr<QWidget> host;
};

} // namespace

TEST_F(VideoComponentTest, TilesFollowTheChannelsAndShowTheFarEndsMovingPictures) {
    const QList<qint32> channels = session->videoChannels().remoteVideoChannelIDs();
    EXPECT_EQ(view()->videoChannelIDs(), channels);
    EXPECT_EQ(controller->trackedRemoteVideoChannelIDs(), channels);
    VQX3VideoRenderingView* rendering = view()->remoteVideoViewForChannelID(channels.first());
    ASSERT_TRUE(rendering);
    // The source draws on the media thread; the view repaints from the last frame.
    advance(0.5);
    ASSERT_TRUE(TestSupport::runUntil([&] { return rendering->renderer()->frameCount() >= 3; }));
    EXPECT_NE(rendering->renderer()->frameThread(), QThread::currentThread());
    ASSERT_TRUE(TestSupport::runUntil([&] { return rendering->paintedFrames() > 0; }));
    const QImage first = view()->grab().toImage();
    KXMediaThread::drain();
    const quint64 frames = rendering->renderer()->frameCount();
    advance(0.5);
    ASSERT_TRUE(TestSupport::runUntil([&] { return rendering->renderer()->frameCount() > frames + 2; }));
    settle();
    const QImage second = view()->grab().toImage();
    EXPECT_GT(colours(rendering->grab().toImage()), 3) << "a picture, not a flat fill";
    EXPECT_NE(first, second) << "the picture moves";
    grab(host.get(), QStringLiteral("video-component"));

    // Tiles by channel id: added in order, a removed one leaves, a repeated add
    // replaces the tile instead of doubling it.
    view()->addVideoChannelWithID(5);
    view()->addVideoChannelWithID(7);
    EXPECT_EQ(view()->videoChannelIDs(), (channels + QList<qint32>{5, 7}));
    view()->removeVideoChannelWithID(5);
    view()->addVideoChannelWithID(9);
    EXPECT_EQ(view()->videoChannelIDs(), (channels + QList<qint32>{7, 9}));
    VQX3VideoFrameView* old = view()->remoteVideoFrameViewForChannelID(7);
    view()->addVideoChannelWithID(7);
    EXPECT_NE(view()->remoteVideoFrameViewForChannelID(7), old);
    EXPECT_EQ(view()->videoChannelIDs(), (channels + QList<qint32>{9, 7}));
    view()->removeVideoChannelWithID(42);
    EXPECT_EQ(view()->tileView()->allViews().size(), channels.size() + 2);

    // An update with the same channels adds nothing and keeps one tile each.
    controller->videoChannelsUpdated();
    EXPECT_EQ(view()->videoChannelIDs(), (channels + QList<qint32>{9, 7}));
    // Every tile takes the controller's pin gestures, also the ones added later.
    view()->setActiveTalkerChannelIDs({9});
    EXPECT_TRUE(view()->remoteVideoFrameViewForChannelID(9)->isHighlighted());
    view()->setActiveTalkerChannelIDs({7});
    EXPECT_FALSE(view()->remoteVideoFrameViewForChannelID(9)->isHighlighted());
    EXPECT_TRUE(view()->remoteVideoFrameViewForChannelID(7)->isHighlighted());
}

TEST_F(VideoComponentTest, ModesSwapTheOverlaysAndTheMinimumSize) {
    EXPECT_FALSE(controller->videoOverlayView()) << "a component never given a place has no overlay";
    controller->setVideoComponentMode(Mode::Main);
    auto* main = qobject_cast<VQX3VideoComponentMainOverlayView*>(controller->videoOverlayView());
    ASSERT_TRUE(main);
    EXPECT_EQ(view()->minimumSize(), QSize(480, 270));
    EXPECT_FALSE(main->swapButton()->isVisible()) << "swap hidden while not allowed";
    controller->setCanSwap(true);
    EXPECT_TRUE(main->swapButton()->isVisibleTo(main));

    controller->setVideoComponentMode(Mode::Roster);
    auto* roster = qobject_cast<VQX3VideoComponentRosterOverlayView*>(controller->videoOverlayView());
    ASSERT_TRUE(roster);
    EXPECT_EQ(view()->minimumSize(), QSize(0, 0));
    EXPECT_FALSE(view()->isTopBarShown());
    host->resize(300, 600);
    settle();
    EXPECT_EQ(view()->localVideoContainer()->height(), 65) << "the self-view is 65 high in the roster panel";
    EXPECT_EQ(roster->detachButton()->accessibleName(), QStringLiteral("Open in a separate window"));

    controller->setVideoComponentMode(Mode::Main);
    auto* again = qobject_cast<VQX3VideoComponentMainOverlayView*>(controller->videoOverlayView());
    ASSERT_TRUE(again);
    host->resize(640, 400);
    settle();
    EXPECT_EQ(view()->localVideoContainer()->height(), qRound(0.13333334 * view()->height() + 36));
    controller->setDetached(true);
    EXPECT_EQ(again->detachButton()->accessibleName(), QStringLiteral("Collapse to conference window"));
    controller->setDetached(false);
    EXPECT_EQ(again->detachButton()->accessibleName(), QStringLiteral("Open in a separate window"));
}

TEST_F(VideoComponentTest, TheSelfViewShowsItsCloseButtonWhileThePointerIsOverIt) {
    controller->setVideoComponentMode(Mode::Main);
    settle();
    VQX3HoverView* container = view()->localVideoContainer();
    const auto closeOpacity = [this] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view()->pipCloseButton()->graphicsEffect());
        return effect ? effect->opacity() : -1.0;
    };
    EXPECT_EQ(closeOpacity(), 0.0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), container->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(container, &enter);
    EXPECT_TRUE(container->hover());
    // The button fades in and out.
    EXPECT_TRUE(TestSupport::runUntil([&] { return closeOpacity() == 1.0; })) << "the container's hover-begin action";
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(container, &leave);
    EXPECT_FALSE(container->hover());
    EXPECT_TRUE(TestSupport::runUntil([&] { return closeOpacity() == 0.0; })) << "the container's hover-end action";
}

TEST_F(VideoComponentTest, TheSelfViewDragsToACornerAndCollapsesToABadge) {
    controller->setVideoComponentMode(Mode::Main);
    settle();
    QWidget* container = view()->localVideoContainer();
    EXPECT_EQ(view()->cameraPreviewCorner(), Corner::BottomRight);
    EXPECT_EQ(container->geometry().right(), view()->width() - 6 - 1);
    EXPECT_EQ(container->geometry().bottom(), view()->height() - 6 - 1);

    // A drag that starts on a tile moves nothing.
    QWidget* tile = view()->remoteVideoViewForChannelID(session->videoChannels().remoteVideoChannelIDs().first());
    const QRect before = container->geometry();
    mouse(tile, QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton);
    mouse(tile, QEvent::MouseMove, QPoint(60, 60), Qt::LeftButton);
    EXPECT_FALSE(view()->isDragging());
    mouse(tile, QEvent::MouseButtonRelease, QPoint(60, 60));
    EXPECT_EQ(container->geometry(), before);

    // Grabbed and dropped in the upper left: the outlines show while dragging, the
    // self-view lands 6 from the corner, under the overlay's buttons.
    QWidget* video = view()->localVideoView();
    const QPoint grabbed(video->width() / 2, video->height() / 2);
    mouse(video, QEvent::MouseButtonPress, grabbed, Qt::LeftButton);
    const QPoint upperLeft = video->mapFrom(view(), QPoint(100, 90));
    mouse(video, QEvent::MouseMove, upperLeft, Qt::LeftButton);
    EXPECT_TRUE(view()->isDragging());
    EXPECT_TRUE(view()->slotView(Corner::TopLeft)->isVisible());
    EXPECT_EQ(view()->currentSlotView(), view()->slotView(Corner::TopLeft));
    grab(host.get(), QStringLiteral("video-component-self-view-drag"));
    mouse(video, QEvent::MouseButtonRelease, upperLeft);
    EXPECT_FALSE(view()->isDragging());
    EXPECT_FALSE(VQX3VideoComponentView::isShown(view()->slotView(Corner::TopLeft)));
    EXPECT_TRUE(TestSupport::runUntil([&] { return !view()->slotView(Corner::TopLeft)->isVisible(); }))
        << "the outlines fade out";
    EXPECT_EQ(view()->cameraPreviewCorner(), Corner::TopLeft);
    QWidget* topEdge = controller->videoOverlayView()->topEdgeView();
    EXPECT_EQ(container->pos(), QPoint(6, topEdge->mapTo(view(), QPoint(0, topEdge->height())).y() + 6));

    // Collapsed by the call, the badge sits in the same corner; its click opens it again.
    session->media().setCameraPreviewVisible(false);
    EXPECT_FALSE(view()->cameraPreviewIsOpen());
    EXPECT_TRUE(view()->pipBadgeButton()->isVisible());
    EXPECT_FALSE(view()->localVideoView()->isVisible());
    EXPECT_EQ(container->pos().x(), 6);
    view()->closePIPView(); // again: nothing changes
    EXPECT_FALSE(view()->cameraPreviewIsOpen());
    // Idle, the badge fades out but stays where it is, for the keyboard too.
    auto badgeAlpha = [&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view()->pipBadgeButton()->graphicsEffect());
        return effect ? effect->opacity() : -1.0;
    };
    view()->hidePIPBadgeButton();
    EXPECT_TRUE(TestSupport::runUntil([&] { return badgeAlpha() == 0.0; }));
    EXPECT_TRUE(view()->pipBadgeButton()->isVisible());
    // Tab to the faded badge shows it at once and stops on it; faded with the bars while
    // it has the focus, it stays in sight.
    VQX3PIPBadgeButton* faded = view()->pipBadgeButton();
    QWidget* previous = faded->previousInFocusChain();
    while (previous != faded && !(previous->focusPolicy() & Qt::TabFocus && previous->isVisible() &&
                                  !VQX3Accessibility::isOutOfSight(previous))) {
        previous = previous->previousInFocusChain();
    }
    ASSERT_NE(previous, faded);
    host->activateWindow();
    previous->setFocus(Qt::TabFocusReason);
    QTest::keyClick(previous, Qt::Key_Tab);
    EXPECT_TRUE(faded->hasFocus()) << "Tab went to " << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(badgeAlpha(), 1.0);
    view()->hidePIPBadgeButton();
    TestSupport::processEvents();
    EXPECT_EQ(badgeAlpha(), 1.0);
    faded->clearFocus();
    view()->hidePIPBadgeButton();
    EXPECT_TRUE(TestSupport::runUntil([&] { return badgeAlpha() == 0.0; }));
    view()->showPIPBadgeButton();
    EXPECT_TRUE(TestSupport::runUntil([&] { return badgeAlpha() == 1.0; }));
    // A press that moves 5 or more drags instead of clicking.
    VQX3PIPBadgeButton* badge = view()->pipBadgeButton();
    QSignalSpy clicked(badge, &QAbstractButton::clicked);
    mouse(badge, QEvent::MouseButtonPress, QPoint(4, 4), Qt::LeftButton);
    mouse(badge, QEvent::MouseButtonRelease, QPoint(9, 4));
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_FALSE(session->media().cameraPreviewVisible());
    press(badge);
    EXPECT_TRUE(TestSupport::runUntil([&] { return view()->cameraPreviewIsOpen(); }));
    EXPECT_TRUE(session->media().cameraPreviewVisible());
    EXPECT_TRUE(view()->localVideoView()->isVisible());
    EXPECT_EQ(view()->cameraPreviewCorner(), Corner::TopLeft);
}

TEST_F(VideoComponentTest, TheBarsAndOverlaysHideOnTime) {
    // Standing alone: the bottom bar comes with the pointer and goes 10 s after it stops.
    controller->setVideoComponentMode(Mode::Main);
    controller->setVideoComponentMode(Mode::Detached);
    settle();
    auto* main = qobject_cast<VQX3VideoComponentMainOverlayView*>(controller->videoOverlayView());
    ASSERT_TRUE(main);
    EXPECT_TRUE(view()->isMuteButtonContainerShown());
    EXPECT_FALSE(view()->isBottomBarShown());
    mouse(view(), QEvent::MouseMove, QPoint(300, 200));
    EXPECT_TRUE(view()->isBottomBarShown());
    EXPECT_TRUE(main->buttonsShown());
    advance(9.5);
    mouse(view(), QEvent::MouseMove, QPoint(310, 200));
    advance(9.5);
    EXPECT_TRUE(view()->isBottomBarShown()) << "movement keeps the bar up";
    EXPECT_TRUE(main->buttonsShown());
    advance(0.6);
    EXPECT_FALSE(view()->isBottomBarShown());
    EXPECT_FALSE(main->buttonsShown());

    // In the main panel the bar never comes; the side mute button leaves.
    controller->setVideoComponentMode(Mode::Main);
    EXPECT_FALSE(view()->isMuteButtonContainerShown());
    mouse(view(), QEvent::MouseMove, QPoint(300, 210));
    EXPECT_FALSE(view()->isBottomBarShown());
    EXPECT_TRUE(main->buttonsShown());

    // The roster panel's bar slides in with the pointer and out 2 s after it stops.
    controller->setVideoComponentMode(Mode::Roster);
    auto* roster = qobject_cast<VQX3VideoComponentRosterOverlayView*>(controller->videoOverlayView());
    ASSERT_TRUE(roster);
    EXPECT_EQ(roster->targetOffset(), VQX3VideoComponentRosterOverlayView::BarHeight);
    mouse(view(), QEvent::MouseMove, QPoint(100, 100));
    EXPECT_EQ(roster->targetOffset(), 0);
    advance(1.9);
    EXPECT_EQ(roster->targetOffset(), 0);
    advance(0.2);
    EXPECT_EQ(roster->targetOffset(), VQX3VideoComponentRosterOverlayView::BarHeight);
}

TEST_F(VideoComponentTest, TheDevicesButtonIsOffWhileAVoiceMessageIsRecorded) {
    auto& audio = VQX3AudioHelper::sharedInstance();
    struct RecordingReset {
        ~RecordingReset() { VQX3AudioHelper::sharedInstance().setQibActiveRecording(false); }
    } recordingReset;
    QWidget* devices = view()->audioVideoButton();
    EXPECT_TRUE(devices->isEnabled());
    audio.setQibActiveRecording(true);
    EXPECT_FALSE(devices->isEnabled());
    audio.setQibActiveRecording(false);
    EXPECT_TRUE(devices->isEnabled());
    // A component made while a recording runs starts with the button off.
    audio.setQibActiveRecording(true);
    auto later = videoComponentOver(manager, session);
    EXPECT_FALSE(later->videoComponentView()->audioVideoButton()->isEnabled());
    audio.setQibActiveRecording(false);
    EXPECT_TRUE(later->videoComponentView()->audioVideoButton()->isEnabled());
}

TEST_F(VideoComponentTest, TheDevicesButtonOpensTheComponentsOwnPopoverBoundToItsCall) {
    auto popovers = [] {
        QList<VQX3DeviceSettingsWindow*> shown;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<VQX3DeviceSettingsWindow*>(top); window && window->isVisible()) {
                shown << window;
            }
        }
        return shown;
    };
    QWidget* button = view()->audioVideoButton();
    controller->audioVideoButtonClicked(button);
    ASSERT_TRUE(TestSupport::runUntil([&] { return popovers().size() == 1; }));
    auto* popover = popovers().first();
    EXPECT_EQ(popover->deviceSettingsViewController()->videoSwitchCallSession(), session);
    EXPECT_TRUE(popover->deviceSettingsViewController()->videoSwitch()->isVisibleTo(popover));
    EXPECT_EQ(popover->activationButton(), nullptr) << "the main window's button stays the main window's";
    // The next click shows the same popover again.
    controller->audioVideoButtonClicked(button);
    TestSupport::processEvents();
    EXPECT_EQ(popovers(), QList<VQX3DeviceSettingsWindow*>({popover}));
}

TEST_F(VideoComponentTest, TheHoldAndNoVideoOverlaysFollowTheCall) {
    EXPECT_FALSE(VQX3VideoComponentView::isShown(view()->holdOverlay()));
    EXPECT_FALSE(VQX3VideoComponentView::isShown(view()->noIncomingVideoContainer()));
    session->holdCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Held; }));
    settle();
    EXPECT_TRUE(VQX3VideoComponentView::isShown(view()->holdOverlay()));
    // The hold overlay covers the self-view, the bars and buttons stay above it.
    const QList<QObject*> order = view()->children();
    EXPECT_GT(order.indexOf(view()->holdOverlay()), order.indexOf(view()->localVideoContainer()));
    EXPECT_GT(order.indexOf(view()->bottomBar()), order.indexOf(view()->holdOverlay()));
    TestSupport::runUntil([&] { return !view()->holdOverlay()->graphicsEffect(); });
    grab(host.get(), QStringLiteral("video-component-held"));
    session->unholdCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    settle();
    EXPECT_FALSE(VQX3VideoComponentView::isShown(view()->holdOverlay()));

    // The far end stops its video: the tile blanks and the overlay shows until it resumes.
    const qint32 channel = session->videoChannels().remoteVideoChannelIDs().first();
    auto media = KXMediaServicesInstance::sharedInstance()->videoInterface();
    auto renderer = std::static_pointer_cast<KXVideoRendererOSX>(view()->remoteVideoSinkForChannelID(channel));
    // The call engine hears the media engine (the library client wires it in the program).
    media->setDelegate(std::static_pointer_cast<KXVideoInterfaceDelegate>(manager));
    advance(0.3);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !renderer->currentImage().isNull(); }));
    media->setRemoteVideoActive(channel, false);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return VQX3VideoComponentView::isShown(view()->noIncomingVideoContainer()); }));
    KXMediaThread::drain();
    settle();
    EXPECT_TRUE(renderer->currentImage().isNull()) << "no last picture left behind";
    EXPECT_TRUE(view()->remoteVideoChannelInactive());
    media->setRemoteVideoActive(channel, true);
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return !VQX3VideoComponentView::isShown(view()->noIncomingVideoContainer()); }));
    EXPECT_FALSE(view()->remoteVideoChannelInactive());
}

// The call menu is the component's own bubble, made once, opening beside or above its
// button with the call's menu as it stands at the press.
TEST_F(VideoComponentTest, TheMenuButtonOpensTheComponentsOwnCallMenu) {
    VQX3MenuWindow* menu = controller->menuWindow();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->edgeMask(), 14);
    EXPECT_DOUBLE_EQ(menu->preferredArrowPosition(), 0.0);
    EXPECT_FALSE(menu->isVisible());
    press(view()->moreButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(controller->menuWindow(), menu) << "the same bubble at every press";
    menu->close();
    press(view()->moreButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return menu->isVisible(); }));
    EXPECT_EQ(controller->menuWindow(), menu);
}

TEST_F(VideoComponentTest, TheSmallLayoutsPanelSwitchesTheTalkersNameAndTheSelfViewForTheCall) {
    QPushButton anchor(QStringLiteral("Layout"), host.get());
    session->media().setCameraPreviewVisible(false);
    controller->layoutButtonClicked(&anchor);
    settle();
    auto* panel = qobject_cast<VQX3QofLayoutsViewController*>(controller->layoutsPopover()->subViewController());
    ASSERT_TRUE(panel) << "a call that composes nothing itself gets the small panel";
    VQX3QofLayoutsView* view = panel->layoutsView();
    EXPECT_EQ(view->delegate(), panel);
    EXPECT_TRUE(view->cameraPreviewToggleButton()->state()) << "a hidden self-view opens with Hide Self-View on";
    EXPECT_TRUE(view->displayNameToggleButton()->state());

    press(view->displayNameToggleButton());
    EXPECT_TRUE(session->participants().conferenceActiveTalkerHidden());
    press(view->cameraPreviewToggleButton());
    EXPECT_TRUE(session->media().cameraPreviewVisible());
    // A change made elsewhere shows here.
    session->participants().setConferenceActiveTalkerHidden(false);
    EXPECT_TRUE(view->displayNameToggleButton()->state());
}

TEST(VerdakLayoutsTable, EveryLayoutOfARowGetsAButton) {
    struct Chooser : VQX3VerdakLayoutsTableViewControllerDelegate {
        void videoLayoutSelected(int layout) override { chosen = layout; }
        int chosen = 0;
    } chooser;
    auto* table = new VQX3VerdakLayoutsTableViewController(7);
    std::unique_ptr<QWidget> container(table->tableContainerView());
    for (int layout : {5, 4, 6, 7, 11, 15, 19}) {
        EXPECT_TRUE(table->buttonForLayout(layout)) << layout;
    }
    EXPECT_TRUE(table->buttonForLayout(7)->state());
    table->setDelegate(&chooser);
    table->buttonForLayout(19)->click();
    EXPECT_EQ(chooser.chosen, 19);
    EXPECT_TRUE(table->buttonForLayout(19)->state());
}

namespace {

// A meeting on the simulated bridge, which lets its participants pick the video layout.
class VerdakLayoutsTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        bridge = server->addConference(QStringLiteral("7400"), QStringLiteral("Layout Review"));
        bridge->setMultiStream(multiStream());
        session = manager->startCallWithNumber(QStringLiteral("7400"), std::nullopt, nullptr);
        ASSERT_TRUE(session);
        ASSERT_TRUE(waitUntilStarted(session));
        ASSERT_TRUE(TestSupport::runUntil([&] {
            return session->callState() == KXCallState::Established && session->meeting().isVerdakConference();
        }));
        settle();
        controller = videoComponentOver(manager, session);
        host = std::make_unique<QWidget>();
        host->resize(640, 400);
        anchor = new QPushButton(QStringLiteral("Layout"), host.get());
        host->show();
        settle();
    }
    void TearDown() override {
        host.reset();
        controller.reset();
        if (session) {
            session->endCall();
        }
        settle();
        KXMediaThread::drain();
        CallEngineTest::TearDown();
    }
    virtual bool multiStream() const { return false; }
    VQX3VerdakLayoutsViewController* openPanel() {
        controller->layoutButtonClicked(anchor);
        settle();
        VQX3Popover* popover = controller->layoutsPopover();
        return popover ? qobject_cast<VQX3VerdakLayoutsViewController*>(popover->subViewController()) : nullptr;
    }
    static QImage withMargin(const QImage& image) {
        return VQX3NSImageExtension::image(image, VQX3VerdakLayoutsViewController::ImageTopMargin);
    }

    std::shared_ptr<SimulatedConferenceBridge> bridge;
    std::shared_ptr<VQX3CallSession> session;
    std::shared_ptr<VQX3VideoComponentViewController> controller;
    std::unique_ptr<QWidget> host;
    QPushButton* anchor = nullptr;
};

} // namespace

TEST_F(VerdakLayoutsTest, TheFixedButtonPicturesTheLayoutInForce) {
    using Table = VQX3VerdakLayoutsTableViewController;
    for (const auto& [layout, base] :
         std::vector<std::pair<int, QString>>{{0, QStringLiteral("fixed_button_")},
                                              {1, QStringLiteral("fixed_button_")},
                                              {10, QStringLiteral("two_windows_option_four_")},
                                              {13, QStringLiteral("four_windows_option_two_")},
                                              {37, QStringLiteral("fixed_button_")}}) {
        EXPECT_EQ(Table::imageNameForVideoLayout(layout, false, true),
                  QStringLiteral("conference_verdak_layouts_") + base + QStringLiteral("off_hover"));
        // Every picture is in the program's resources.
        for (bool on : {true, false}) {
            for (bool hover : {true, false}) {
                EXPECT_FALSE(Table::imageForVideoLayout(layout, on, hover).isNull())
                    << Table::imageNameForVideoLayout(layout, on, hover).toStdString();
            }
        }
    }
    EXPECT_EQ(Table::imageForVideoLayout(10, true, false), Table::imageForVideoLayout(7, true, false));

    bridge->setVideoLayout(1);
    settle();
    auto* panel = openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->automaticLayoutButton()->state());
    EXPECT_FALSE(panel->fixedLayoutButton()->state());
    EXPECT_EQ(panel->fixedLayoutButton()->image(), withMargin(Table::imageForVideoLayout(1, false, false)));

    // The server switches to four windows, option two: Fixed turns on and shows it.
    bridge->setVideoLayout(13);
    ASSERT_TRUE(TestSupport::runUntil([&] { return panel->fixedLayoutButton()->state(); }));
    EXPECT_FALSE(panel->automaticLayoutButton()->state());
    EXPECT_EQ(panel->fixedLayoutButton()->alternateNormalImage(),
              withMargin(Table::imageForVideoLayout(13, true, false)));
    EXPECT_NE(panel->fixedLayoutButton()->alternateNormalImage(),
              withMargin(Table::imageForVideoLayout(1, true, false)));
}

TEST_F(VerdakLayoutsTest, AChoiceClosesTheTableAndTheLayoutsPopover) {
    auto* panel = openPanel();
    ASSERT_TRUE(panel);
    VQX3Popover* layouts = controller->layoutsPopover();
    ASSERT_TRUE(TestSupport::runUntil([&] { return layouts->isVisible(); }));
    // Using the table does not close the popover that shows the panel.
    VQX3Popover* table = panel->tableContainerPopover();
    EXPECT_TRUE(layouts->windowsIgnoredForClosing().contains(table));
    EXPECT_GT(layouts->spaceMargin(), 0.0);

    press(panel->fixedLayoutButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return table->isVisible(); }));
    EXPECT_EQ(table->defaultEdge(), layouts->chosenEdge()) << "the table opens on the layouts popover's edge";
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        layouts->grab().save(QDir(dir).filePath(QStringLiteral("verdak-layouts-panel.png")));
        table->grab().save(QDir(dir).filePath(QStringLiteral("verdak-layouts-table.png")));
    }
    VQX3ToggleButton* four = panel->tableViewController()->buttonForLayout(12);
    ASSERT_TRUE(four);
    press(four);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !table->isVisible() && !layouts->isVisible(); }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return bridge->videoLayout() == 12; }));

    // The close button closes both as well.
    panel = openPanel();
    ASSERT_TRUE(TestSupport::runUntil([&] { return layouts->isVisible(); }));
    press(panel->fixedLayoutButton());
    ASSERT_TRUE(TestSupport::runUntil([&] { return table->isVisible(); }));
    press(panel->findChild<VQX3HoverButton*>(VQX3AutomationVerdakLayoutsViewCloseButtonIdentifier));
    ASSERT_TRUE(TestSupport::runUntil([&] { return !table->isVisible() && !layouts->isVisible(); }));
    EXPECT_EQ(bridge->videoLayout(), 12);
}

// The composed picture takes pin gestures and roster drops on whichever tile shows it,
// also on a tile made after the component.
TEST_F(VerdakLayoutsTest, TheComposedPictureTakesPinningOnEveryTileThatShowsIt) {
    ASSERT_TRUE(controller->verdakLayoutInitialized());
    VQX3VideoComponentView* view = controller->videoComponentView();
    ASSERT_TRUE(view->videoChannelIDs().isEmpty()) << "the meeting starts without video";
    // Video starts after the component was made.
    session->media().escalateCallToVideo();
    ASSERT_TRUE(TestSupport::runUntil([&] { return !view->videoChannelIDs().isEmpty(); }));
    const QList<qint32> channels = view->videoChannelIDs();
    VQX3VideoRenderingView* first = view->remoteVideoViewForChannelID(channels.first());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->draggingDelegate(), controller.get());
    EXPECT_TRUE(first->verdakLayoutInitialized());

    // The tile goes and the next channel update makes it anew.
    view->removeVideoChannelWithID(channels.first());
    controller->videoChannelsUpdated();
    VQX3VideoRenderingView* again = view->remoteVideoViewForChannelID(channels.first());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->draggingDelegate(), controller.get()) << "a later tile takes drops and pin gestures too";
    EXPECT_TRUE(again->verdakLayoutInitialized()) << "and offers pinning";
}

namespace {

// The same composed-picture meeting, carrying a stream per participant.
class MSSLayoutsTest : public VerdakLayoutsTest {
protected:
    bool multiStream() const override { return true; }
};

// Two-party video calls in their own windows, made by the window manager with the
// video layer's content.
class VideoCallWindowTest : public CallEngineTest {
protected:
    void SetUp() override {
        CallEngineTest::SetUp();
        configuration.insert(QStringLiteral("videoConfiguration.enableVideo"), true);
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->setupMediaInterfaces();
        }
        userSession = TestSupport::givenSessionOverDefaultContainer(manager);
        VQX3P2PVideoCallWindow::install(userSession, TestSupport::givenCallMenus(userSession));
        windows = std::make_unique<VQX3WindowManager>(TestSupport::defaultContainerMainWindowSession());
        windows->setCallSessionManager(manager);
        windows->setScreenFramesProvider([] { return QList<QRect>{QRect(0, 0, 1280, 800)}; });
    }
    void TearDown() override {
        if (manager) {
            manager->endAllCalls();
        }
        settle();
        windows.reset();
        VQX3P2PVideoCallWindowController::setContentFactory({});
        userSession.reset();
        KXMediaThread::drain();
        CallEngineTest::TearDown();
    }
    std::shared_ptr<TestSupport::GivenSession> userSession;
    std::unique_ptr<VQX3WindowManager> windows;
};

} // namespace

TEST_F(MSSLayoutsTest, TheStreamCountAndTheBannersAreKeptAndTheSelfViewBelongsToTheCall) {
    controller->layoutButtonClicked(anchor);
    settle();
    VQX3Popover* popover = controller->layoutsPopover();
    ASSERT_TRUE(popover);
    auto* panel = qobject_cast<VQX3MSSLayoutsViewController*>(popover->subViewController());
    ASSERT_TRUE(panel) << "several streams take the multi-stream panel, also in a composed-picture meeting";
    auto* count = panel->findChild<QComboBox*>(VQX3AutomationMSSLayoutsChannelCountPopUpIdentifier);
    ASSERT_TRUE(count);
    QStringList items;
    for (int i = 0; i < count->count(); ++i) {
        items << count->itemText(i);
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("4 (Maximum)"), QStringLiteral("3"), QStringLiteral("2"),
                                  QStringLiteral("1")}));
    EXPECT_EQ(count->currentIndex(), 0) << "nothing stored yet: the maximum";
    EXPECT_EQ(count->window()->focusWidget(), count) << "the pop-up takes the keyboard once shown";

    // Three streams: the pop-up waits for the call, then the count is kept for later calls.
    QTest::keyClick(count, Qt::Key_Down);
    EXPECT_FALSE(count->isEnabled());
    ASSERT_TRUE(TestSupport::runUntil([&] { return count->isEnabled(); }));
    EXPECT_EQ(VQX3DeviceDefaults::lastMaxPreferredVideoChannelCount(), 3);
    // The same count again completes at once.
    count->setCurrentIndex(1);
    emit count->activated(1);
    EXPECT_TRUE(count->isEnabled());

    auto* banners = panel->findChild<QAbstractButton*>(VQX3AutomationMSSLayoutsShowNameBannersButtonIdentifier);
    auto* selfView = panel->findChild<QAbstractButton*>(VQX3AutomationMSSLayoutsHideSelfViewButtonIdentifier);
    ASSERT_TRUE(banners && selfView);
    press(banners);
    EXPECT_TRUE(session->participants().MSSConferenceNameBannersHidden());
    EXPECT_TRUE(VQX3DeviceDefaults::shouldHideUserNameBanners()) << "the banners stay off for the next call";
    const bool previewBefore = session->media().cameraPreviewVisible();
    press(selfView);
    EXPECT_NE(session->media().cameraPreviewVisible(), previewBefore) << "the self-view is the call's own";

    // The panel is kept and reads its state again when it shows.
    popover->close();
    controller->layoutButtonClicked(anchor);
    settle();
    EXPECT_EQ(popover->subViewController(), panel);
    EXPECT_EQ(count->currentIndex(), 1);
    VQX3DeviceDefaults::setShouldHideUserNameBanners(false);
}

TEST_F(VideoCallWindowTest, TheWindowShowsTheVideoTitledWithNameAndTimeAndClosingDropsVideo) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    session->media().escalateCallToVideo();
    settle();
    auto controller = windows->p2pVideoCallWindowControllerForCallId(session->callId());
    ASSERT_TRUE(controller);
    QWidget* window = controller->callWindow();
    auto* content = qobject_cast<VQX3P2PVideoCallWindow*>(controller->videoContent());
    ASSERT_TRUE(content);
    EXPECT_EQ(window->size(), QSize(480, 270));
    EXPECT_FALSE(content->videoComponentController()->videoOverlayView()) << "the window's component has no overlay";
    advance(7.0);
    ASSERT_TRUE(TestSupport::runUntil([&] { return window->windowTitle().endsWith(QStringLiteral("0:07")); }))
        << window->windowTitle().toStdString();
    EXPECT_EQ(window->windowTitle(), session->identity().remoteDisplayName() + QStringLiteral(" 0:07"));
    EXPECT_EQ(window->accessibleName(), window->windowTitle());
    auto* view = content->videoComponentController()->videoComponentView();
    ASSERT_FALSE(view->videoChannelIDs().isEmpty());
    VQX3VideoRenderingView* rendering = view->remoteVideoViewForChannelID(view->videoChannelIDs().first());
    ASSERT_TRUE(TestSupport::runUntil([&] { return rendering->paintedFrames() > 0; }));
    const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!dir.isEmpty()) {
        window->grab().save(QDir(dir).filePath(QStringLiteral("p2p-video-window.png")));
    }

    // The video's shape sizes the window until the user sizes it.
    controller->videoComponentViewControllerDidChangeVideoViewAspectRatio(nullptr, 4.0 / 3.0);
    EXPECT_EQ(window->size(), QSize(480, 360));
    window->resize(600, 400);
    EXPECT_TRUE(controller->windowSizeAdjusted());
    controller->videoComponentViewControllerDidChangeVideoViewAspectRatio(nullptr, 16.0 / 9.0);
    EXPECT_EQ(window->size(), QSize(600, 400));

    // Held: the window refuses to close and the call keeps its video.
    session->holdCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Held; }));
    settle();
    EXPECT_FALSE(controller->closeButtonEnabled());
    EXPECT_FALSE(window->close());
    settle();
    EXPECT_TRUE(session->media().callHasVideo());
    session->unholdCall();
    ASSERT_TRUE(TestSupport::runUntil([&] { return session->callState() == KXCallState::Established; }));
    settle();
    EXPECT_TRUE(controller->closeButtonEnabled());

    // Closed by the user: the call goes on as audio and the window goes.
    EXPECT_FALSE(window->close());
    ASSERT_TRUE(TestSupport::runUntil([&] { return !session->media().callHasVideo(); }));
    settle();
    EXPECT_TRUE(windows->videoCallWindowCallIds().isEmpty());
    EXPECT_EQ(session->callState(), KXCallState::Established);
}

TEST_F(VideoCallWindowTest, TheCallsSharingIsOfferedFromTheVideosOwnSharingButton) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    session->media().escalateCallToVideo();
    settle();
    auto controller = windows->p2pVideoCallWindowControllerForCallId(session->callId());
    ASSERT_TRUE(controller);
    auto* content = qobject_cast<VQX3P2PVideoCallWindow*>(controller->videoContent());
    ASSERT_TRUE(content);
    VQX3VideoComponentView* view = content->videoComponentController()->videoComponentView();
    auto* share =
        view->findChild<QAbstractButton*>(VQX3AutomationConferenceRosterCollaborationOptionseButtonIdentifier);
    ASSERT_TRUE(share);
    EXPECT_FALSE(share->isVisibleTo(view)) << "the call has no collaboration yet";

    // The call's sharing over BFCP starts: the collaboration has the window offer it.
    const qint64 callId = session->callId();
    VQX3CallSessionHosts::install(CallSessionAnswers::collaborations([callId](qint64 id) {
        return id == callId ? VQX3CallSession::CollaborationState{true, true, false}
                            : VQX3CallSession::CollaborationState{};
    }));
    QList<QPair<qint64, QWidget*>> opened;
    QList<QWidget*> senders;
    QList<qint64> edgeMasks;
    QPointer<QWidget> menu;
    VQX3VideoComponentView::setSharingMenuOpener(
        [&](qint64 id, QWidget* anchor, QWidget* sender, double, qint64 edgeMask) -> QWidget* {
            opened << qMakePair(id, anchor);
            senders << sender;
            edgeMasks << edgeMask;
            menu = new QWidget(nullptr, Qt::Popup);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->show();
            return menu;
        });
    controller->showCollaborationOptions();
    EXPECT_TRUE(share->isVisibleTo(view));
    // The button follows the collaboration service.
    NotificationCenter::defaultCenter().post(VQX3CollaborationServiceDidBecomeUnavailableNotification, QVariant());
    EXPECT_FALSE(share->isEnabled());
    NotificationCenter::defaultCenter().post(VQX3CollaborationServiceDidBecomeAvailableNotification, QVariant());
    EXPECT_TRUE(share->isEnabled());

    // From the bar the menu hangs from the button; the button closes it again.
    view->showBottomBar();
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        TestSupport::runUntil([&] { return view->bottomBar()->y() + view->bottomBar()->height() <= view->height(); });
        TestSupport::processEvents();
        controller->callWindow()->grab().save(QDir(dir).filePath(QStringLiteral("p2p-video-sharing-button.png")));
    }
    press(share);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), qMakePair(callId, static_cast<QWidget*>(share)));
    EXPECT_EQ(senders.first(), share);
    EXPECT_EQ(edgeMasks.first(), 5) << "below or above the button";
    ASSERT_TRUE(menu && menu->isVisible());
    press(share);
    EXPECT_TRUE(!menu || !menu->isVisible());
    EXPECT_EQ(opened.size(), 1) << "closing opens nothing";

    // Start Sharing from a call menu while the bar is out of sight: still at the button,
    // with no sender.
    view->hideBottomBar();
    ASSERT_TRUE(controller->openCollaborationOptions());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last(), qMakePair(callId, static_cast<QWidget*>(share)));
    EXPECT_EQ(senders.last(), nullptr);
    if (menu) {
        menu->close();
    }

    // A component made once the collaboration is there shows the button at once, unless
    // this client only receives sharing.
    for (const bool receiveOnly : {false, true}) {
        configuration.insert(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"), receiveOnly);
        auto later = videoComponentOver(manager, session);
        VQX3VideoComponentView* laterView = later->videoComponentView();
        EXPECT_EQ(laterView->collaborationOptionsButton()->isVisibleTo(laterView), !receiveOnly) << receiveOnly;
    }
}

TEST_F(VideoCallWindowTest, WithoutVideoTheFarEndsContactPictureShows) {
    // A colleague with a picture among the user's contacts calls.
    auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
    SimulatedDirectoryPerson person;
    for (const auto& candidate : directory.people()) {
        if (candidate.hasPicture && !candidate.mobilePhone.isEmpty()) {
            person = candidate;
            break;
        }
    }
    ASSERT_FALSE(person.mobilePhone.isEmpty()) << "the directory has someone with a picture";
    SimulatedPersonalContact personal;
    personal.person = person;
    directory.storePersonalContact(Alice, personal);
    auto service = KXContactService::create(Alice, TestSupport::homeDirectory() + QStringLiteral("/video.sqlite"));
    auto contacts = std::make_shared<VQX3ContactsManager>();
    contacts->setContactService(service);
    service->start();
    class ContactsAssembly : public VQX3Assembly {
    public:
        ContactsAssembly(std::shared_ptr<VQX3ContactsManager> contacts, std::shared_ptr<VQX3CallSessionManager> calls)
            : m_contacts(std::move(contacts)), m_calls(std::move(calls)) {}
        QString assemblyName() const override { return QStringLiteral("ContactsAssembly"); }
        QList<VQX3Definition> definitions() const override {
            auto contacts = m_contacts;
            auto calls = m_calls;
            return {VQX3Definition::withClass<VQX3ContactsManager>(QStringLiteral("contactsManager"),
                                                                   VQX3Scope::LazySingleton,
                                                                   [contacts](VQX3Resolution&) { return contacts; }),
                    VQX3Definition::withClass<VQX3CallSessionManager>(QStringLiteral("callSessionManager"),
                                                                      VQX3Scope::LazySingleton,
                                                                      [calls](VQX3Resolution&) { return calls; })};
        }

    private:
        std::shared_ptr<VQX3ContactsManager> m_contacts;
        std::shared_ptr<VQX3CallSessionManager> m_calls;
    };
    auto previous = VQX3Container::defaultContainer();
    struct ContainerReset {
        std::shared_ptr<VQX3Container> previous;
        ~ContainerReset() { previous->makeDefault(); }
    } containerReset{previous};
    VQX3Container::containerWithAssemblies({std::make_shared<ContactsAssembly>(contacts, manager)})->makeDefault();

    auto session = receiveCall(person.mobilePhone, person.firstName);
    ASSERT_TRUE(session);
    auto component = videoComponentOver(manager, session);
    VQX3RoundImageView* avatar = component->videoComponentView()->avatarImageView();
    const QImage fallback = avatar->image();
    ASSERT_FALSE(fallback.isNull());
    // The contact is found, then its picture arrives.
    ASSERT_TRUE(TestSupport::runUntil([&] { return avatar->image() != fallback; }, 5000))
        << "the far end's contact supplies the picture";
    EXPECT_EQ(avatar->image().size(), QSize(100, 100));
    EXPECT_EQ(avatar->size(), QSize(100, 100));
    if (const QString dir = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !dir.isEmpty()) {
        QWidget host;
        host.resize(640, 400);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(component->view());
        host.show();
        TestSupport::processEvents();
        host.grab().save(QDir(dir).filePath(QStringLiteral("video-component-no-video-contact.png")));
        component->view()->setParent(nullptr);
    }

    // A component gone before the contact answers is left alone.
    auto gone = videoComponentOver(manager, session);
    gone.reset();
    settle();
    component.reset();
    session->endCall();
    settle();
}

// Contacts dropped on the window: one offer per contact that has a number, answered
// through the call engine for the window's own call, and only while the window is there.
TEST_F(VideoCallWindowTest, DroppedContactsAreOfferedForTheWindowsCallUntilTheWindowGoes) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    session->media().escalateCallToVideo();
    settle();
    auto controller = windows->p2pVideoCallWindowControllerForCallId(session->callId());
    ASSERT_TRUE(controller);
    QPointer<VQX3P2PVideoCallWindow> content = qobject_cast<VQX3P2PVideoCallWindow*>(controller->videoContent());
    ASSERT_TRUE(content);
    auto person = [](const QString& first, const QString& number) {
        KXContactData data;
        data.contactId = first;
        data.firstName = first;
        data.lastName = QStringLiteral("Tester");
        if (!number.isEmpty()) {
            data.phoneNumbers.append({number, KXContactPhoneNumberType::Work, false, true});
        }
        return VQX3Contact::create(KXContact::create(data), false);
    };
    auto contacts = std::make_shared<VQX3ContactsManager>();
    userSession->contacts = contacts;
    contacts->setDraggedContacts({person(QStringLiteral("Nemo"), QString()),
                                  person(QStringLiteral("Dora"), QStringLiteral("5005")),
                                  person(QStringLiteral("Eve"), QStringLiteral("5006"))});
    auto& alerts = VQX3AlertHandler::sharedInstance();
    // Dropped with a modifier that proposes a move: the window still answers a copy.
    QMimeData data;
    const QPoint at = content->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(content, &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::ShiftModifier);
    ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    QCoreApplication::sendEvent(content, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    const auto offers = alerts.openAlerts();
    ASSERT_EQ(offers.size(), 2) << "one per contact with a number";
    const QString own = session->identity().remoteDisplayName();
    EXPECT_EQ(offers[0]->message(),
              QStringLiteral("Do you want to merge the calls or transfer %1 with Dora Tester?").arg(own));
    EXPECT_EQ(offers[1]->message(),
              QStringLiteral("Do you want to merge the calls or transfer %1 with Eve Tester?").arg(own));

    TestSupport::LogCapture log;
    offers[0]->pressButton(0);
    EXPECT_TRUE(log.contains(QStringLiteral("Adding 5005 to call with id %1").arg(session->callId())))
        << "MERGE asks the call engine for the window's call";

    // Answered after the window has closed: nothing happens.
    windows->closeVideoCallWindow(session->callId());
    controller.reset();
    settle();
    ASSERT_FALSE(content) << "the window and its content are gone";
    offers[1]->pressButton(0);
    EXPECT_FALSE(log.contains(QStringLiteral("Adding 5006")));
    alerts.closeAllAlerts();
}

TEST(VideoCallWindowDrops, OnlyOurOwnEightByteCallIdsCount) {
    auto data = [](const QByteArray& bytes) {
        auto mime = std::make_unique<QMimeData>();
        mime->setData(VQX3CallStackRules::CallIdPasteboardType, bytes);
        return mime;
    };
    const qint64 id = 4242;
    const QByteArray exact(reinterpret_cast<const char*>(&id), sizeof id);
    EXPECT_EQ(VQX3P2PVideoCallWindow::draggedCallId(data(exact).get(), true), std::optional<qint64>(4242));
    EXPECT_FALSE(VQX3P2PVideoCallWindow::draggedCallId(data(exact).get(), false)) << "another program's drag";
    EXPECT_FALSE(VQX3P2PVideoCallWindow::draggedCallId(data(exact.left(4)).get(), true)) << "too short";
    EXPECT_FALSE(VQX3P2PVideoCallWindow::draggedCallId(data(exact + exact).get(), true)) << "too long";
    EXPECT_FALSE(VQX3P2PVideoCallWindow::draggedCallId(nullptr, true));
}
