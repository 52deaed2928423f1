/*
 * Builds the receiving side of a sharing in a widget window and drives it from the far end: a
 * peer's frames, events and refusals go in through far(), and the checks read geometry, painted
 * pixels, texts and what came back. The fixture waits until the sharing is being received and then
 * makes the component, through which tests reach the view, toolbar, slide strip and slide viewer.
 * Events from the far end take effect while the event loop runs, so a test sends, waits with
 * runUntil, then checks. Two tests of plain rules need no call.
 */
#include "fixtures/Collaboration/CollaborationFixture.h"
#include "fixtures/CallEngine/GivenSession.h"

#include "Platform/VornuKexcore/Collaboration/KXScreenSharingView.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/CollaborationUI/VQX3CollaborationToolbarView.h"
#include "Sources/CollaborationUI/VQX3CollaborationView.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CollaborationUI/VQX3CollaborationZoomingToolsView.h"
#include "Sources/CollaborationUI/VQX3InitialCollaborationView.h"
#include "Sources/CollaborationUI/VQX3LibrarySharingNotSupportedView.h"
#include "Sources/CollaborationUI/VQX3MessageView.h"
#include "Sources/CollaborationUI/VQX3ReceiveLibrarySharingView.h"
#include "Sources/CollaborationUI/VQX3ReceiveLibrarySharingViewController.h"
#include "Sources/CollaborationUI/VQX3ReceiveContentSharingViewController.h"
#include "Sources/CollaborationUI/VQX3RemoteControlBarView.h"
#include "Sources/CollaborationUI/VQX3RemoteControlClipboardWindow.h"
#include "Sources/CollaborationUI/VQX3ScreenSharingDocumentView.h"
#include "Sources/CollaborationUI/VQX3SlideThumbnailCollectionViewItem.h"
#include "Sources/CollaborationUI/VQX3SliderChevronView.h"
#include "Sources/CollaborationUI/VQX3SliderContentViewController.h"
#include "Sources/CollaborationUI/VQX3SliderToolbarViewController.h"
#include "Sources/Collaboration/VQX3Slider.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Notifications/VQX3Alert.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3Sliders.h"
#include "Sources/Toolkit/VQX3TextViews.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using TestSupport::runUntil;

namespace {

// Presses a control through its accessible interface, as an assistive tool does, so a control
// without a name or a press action fails here. A failed ASSERT leaves this helper only; the
// calling test goes on.
void pressAccessibly(QAbstractButton* control) {
    ASSERT_TRUE(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    EXPECT_FALSE(accessible->text(QAccessible::Name).isEmpty()) << control->objectName().toStdString();
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The click may arrive during doAction() or later from the event loop. The count is looked at
    // first, because wait() waits for a further click and would run out if the one expected had
    // already come.
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

// Saves a look at the window when LORIMEL_GRAB_DIR names a folder.
void grabForLook(QWidget* widget, const QString& name) {
    // An unset variable gives an empty string, so an ordinary run writes nothing. The folder has
    // to exist already: save() does not create it, and its result is not looked at.
    const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR");
    if (!folder.isEmpty()) {
        widget->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

// Left half red, right half blue: where each lands shows the picture is the peer's.
QImage twoColourFrame(const QSize& size) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    // The half is an integer division: a width of 640 gives red columns 0 to 319 and blue ones
    // from 320. With an odd width the middle column stays blue.
    for (int y = 0; y < size.height(); ++y) {
        // The cast relies on Format_RGB32, which keeps one QRgb per pixel; another format would
        // need another way of writing. Each row is fetched by scanLine() because rows may be
        // padded.
        auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
        std::fill(line, line + size.width() / 2, qRgb(255, 0, 0));
    }
    return frame;
}

} // namespace

// Starts each test with Bob sharing and the component shown in a 900 x 640 window. No picture has
// been sent yet: a test that needs one sends a frame and calls didStartReceivingContentSharing()
// itself.
class ReceivedSharingTest : public CollaborationTest {
protected:
    void SetUp() override {
        CollaborationTest::SetUp();
        session = placeAnsweredCall();
        ASSERT_TRUE(session);
        callId = session->callId();
        collaboration = openCollaboration(callId);
        ASSERT_TRUE(collaboration);
        // Bob joins the participants before he starts sharing, so the presenter is someone the
        // call knows. Carol is there for the tests in which another participant takes control.
        far().setParticipants(callId, {QStringLiteral("Bob"), QStringLiteral("Carol")});
        far().peerStartsSharing(callId, QStringLiteral("Bob"));
        // The component is handed currentPresenter() when it is made, so the sharing has to have
        // arrived by then.
        ASSERT_TRUE(runUntil([&] { return collaboration->contentSharing()->isReceivingContent(); }));
        auto sharing = collaboration->contentSharing();
        component = std::make_unique<VQX3ReceiveContentSharingViewController>(
            TestSupport::givenSessionOverDefaultContainer(manager), sharing, collaboration, nullptr,
            sharing->currentPresenter());
        window.resize(900, 640);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the view is as wide as the window, which the fit factors rest on: a
        // picture 640 wide in 900 gives 900 / 640.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(component->view());
        window.show();
        TestSupport::processEvents();
    }
    // Goes backwards through SetUp: the component is dropped while the call and the manager it was
    // built on still exist, then the call ends, then the base fixture goes.
    void TearDown() override {
        component.reset();
        // Alerts are held by a shared instance and would outlive the test. The refused request
        // test counts the open ones, so none may be left behind.
        VQX3AlertHandler::sharedInstance().closeAllAlerts();
        // TearDown also runs after a failed assertion in SetUp, when there may be no session.
        if (session) {
            session->endCall();
        }
        CollaborationTest::TearDown();
    }
    // Usable while component is set, that is, from the end of SetUp until TearDown resets it. The
    // same holds for percentage().
    VQX3CollaborationView* view() const { return component->collaborationView(); }
    // Reads the zoom as the user sees it, from the text under the slider, so rounding and
    // formatting are tested too.
    QString percentage() const {
        return component->toolbarViewController()
            ->toolbarView()
            ->zoomingToolsView()
            ->zoomSliderValueTextField()
            ->text();
    }

    std::shared_ptr<VQX3CallSession> session;
    qint64 callId = 0;
    std::shared_ptr<VQX3Collaboration> collaboration;
    std::unique_ptr<VQX3ReceiveContentSharingViewController> component;
    // Holds the component's view through its layout. A test that moves the view to another window
    // has to bring it back before that window goes.
    QWidget window;
};

TEST_F(ReceivedSharingTest, ThePeersFramesArePaintedFittedPausedAndResumed) {
    // Until the first picture the cover names the presenter over the whole view.
    auto* cover = view()->initializationCollaborationView();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->participantName()->text(), QStringLiteral("Bob"));
    // geometry() is in the parent's coordinates and rect() starts at 0,0, so equal means filled.
    // The cover lies over the toolbar's strip as well, unlike the pause overlay, which starts
    // below it.
    EXPECT_EQ(cover->geometry(), view()->rect());
    // A sharing of unknown area is drawn 800 x 600 meanwhile.
    EXPECT_EQ(view()->sharingView()->contentSize(), QSizeF(800, 600));
    EXPECT_EQ(collaboration->contentSharing()->lastFrameSize(), QSizeF(800, 600));

    far().peerSendsFrame(callId, twoColourFrame(QSize(640, 360)));
    ASSERT_TRUE(runUntil([&] { return view()->sharingView()->screenSharingView()->framesReceived() > 0; }));
    // The test makes this call in place of a host. The frame has to be in before it, as the fit
    // below uses the frame's size.
    component->didStartReceivingContentSharing();
    TestSupport::processEvents();
    EXPECT_FALSE(view()->initializationCollaborationView());
    // The view takes the frame's size and the component fits it: 900 / 640 wide.
    EXPECT_EQ(view()->sharingView()->contentSize(), QSizeF(640, 360));
    // The width decides here: at 900 / 640 = 1.40625 the picture is about 506 high, which still
    // fits below the toolbar in a window 640 high.
    EXPECT_NEAR(view()->contentScrollView()->magnification(), 900.0 / 640.0, 0.001);
    // The factor is 140.625 percent. The fraction is dropped; rounding would show 141.
    EXPECT_EQ(percentage(), QStringLiteral("140%"));
    // The zoom slider is drawn from its pictures: the bar filled up to the knob, and the
    // rest unfilled.
    auto* slider = qobject_cast<VQX3ConfigurableScroller*>(
        component->toolbarViewController()->toolbarView()->zoomingToolsView()->zoomSlider());
    ASSERT_TRUE(slider);
    for (const QImage& picture :
         {slider->cell()->knobImage(), slider->cell()->backgroundImage(), slider->cell()->foregroundImage(),
          slider->cell()->leftBarImage(), slider->cell()->rightBarImage()}) {
        EXPECT_FALSE(picture.isNull());
    }
    // The grab makes the slider paint itself, so it has to come before lastDrawn() is read.
    const QImage sliderLook = slider->grab().toImage();
    EXPECT_TRUE(slider->lastDrawn().filled && slider->lastDrawn().unfilled);
    const QRectF knob = slider->knobRect();
    EXPECT_EQ(QColor(sliderLook.pixel(int(knob.center().x()), int(knob.center().y()))), QColor(Qt::white));
    // The frame painted is the decoded one itself, not a copy.
    EXPECT_EQ(view()->sharingView()->screenSharingView()->currentFrame().cacheKey(),
              collaboration->contentSharing()->screenSharingListener()->latestFrame().cacheKey());

    const QImage shot = window.grab().toImage();
    grabForLook(&window, QStringLiteral("received-sharing"));
    // The grab is in window coordinates, so the scroll area is mapped to the window before its
    // pixels are picked.
    const QRect scroll(view()->contentScrollView()->mapTo(&window, QPoint()), view()->contentScrollView()->size());
    // Red meets blue at the middle of the picture, which is centred here. Each half is 320 x
    // 1.40625 = 450 wide, so 100 to either side lies well inside one colour.
    EXPECT_EQ(QColor(shot.pixel(scroll.center().x() - 100, scroll.center().y())), QColor(Qt::red));
    EXPECT_EQ(QColor(shot.pixel(scroll.center().x() + 100, scroll.center().y())), QColor(Qt::blue));

    // The fit button is a switch: off keeps the zoom through a resize, on fits again.
    auto* fit = component->toolbarViewController()->toolbarView()->zoomingToolsView()->fitToWindowSizeButton();
    // Fitting is on from the first picture, so this first press turns it off.
    pressAccessibly(fit);
    EXPECT_FALSE(component->fittedToWindowSize());
    window.resize(700, 640);
    TestSupport::processEvents();
    // A fitted picture would now be at 700 / 640, about 1.094. Staying at 1.406 shows that the
    // resize left the zoom alone.
    EXPECT_NEAR(view()->contentScrollView()->magnification(), 900.0 / 640.0, 0.001);
    pressAccessibly(fit);
    EXPECT_NEAR(view()->contentScrollView()->magnification(), 700.0 / 640.0, 0.001);

    // A pause covers the content and leaves the toolbar uncovered; a resume lifts it.
    far().peerPausesSharing(callId);
    ASSERT_TRUE(runUntil([&] { return collaboration->contentSharing()->isContentSharingPaused(); }));
    // Called by the test after the wait, because the overlay follows the sharing's pause state as
    // it is at the time of the call.
    component->updatePauseOverlayVisibility();
    ASSERT_TRUE(view()->pauseOverlayView());
    EXPECT_TRUE(view()->pauseOverlayView()->isVisible());
    EXPECT_EQ(view()->pauseOverlayView()->y(), VQX3CollaborationToolbarView::ToolbarHeight);
    EXPECT_EQ(
        view()->pauseOverlayView()->findChild<QLabel*>(VQX3AutomationCollaborationViewPauseLabelIdentifier)->text(),
        QStringLiteral("DESKTOP SHARING WAS PAUSED BY THE PRESENTER"));
    grabForLook(&window, QStringLiteral("received-sharing-paused"));
    far().peerResumesSharing(callId);
    ASSERT_TRUE(runUntil([&] { return !collaboration->contentSharing()->isContentSharingPaused(); }));
    component->updatePauseOverlayVisibility();
    // The overlay is given up, not merely hidden: the accessor is null again, so a pointer kept
    // from the pause must not be used after a resume.
    EXPECT_TRUE(view()->pauseOverlayViewHidden());
    EXPECT_FALSE(view()->pauseOverlayView());
}

TEST_F(ReceivedSharingTest, TheFullScreenButtonTakesItsWindowFullScreenAndFollowsTheWindowItIsIn) {
    auto* toolbar = component->toolbarViewController()->toolbarView();
    auto* button = toolbar->fullscreenButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Expand to full screen"));
    EXPECT_GE(button->x(), toolbar->zoomingToolsView()->geometry().right()) << "at the right edge";
    pressAccessibly(button);
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(button->state());
    // Left by other means (the window's own shortcut), the button follows.
    window.showNormal();
    EXPECT_FALSE(button->state());
    window.showFullScreen();
    EXPECT_TRUE(button->state());
    // The state followed showFullScreen(), so this press leaves full screen. A button that kept
    // count of its own presses would try to enter it again.
    pressAccessibly(button);
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_FALSE(button->state());

    // Moved into a window of its own, the button follows that window.
    QWidget detached;
    auto* layout = new QVBoxLayout(&detached);
    // addWidget() gives the view a new parent and so takes it out of the first window. The press
    // below has to act on the window the view is in now, not on the one it was first shown in.
    layout->addWidget(component->view());
    detached.show();
    TestSupport::processEvents();
    pressAccessibly(button);
    EXPECT_TRUE(detached.isFullScreen());
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(button->state());
    detached.showNormal();
    EXPECT_FALSE(button->state());
    // The view goes back before detached leaves scope: a QWidget deletes its children, and the
    // component's view would go with it.
    window.layout()->addWidget(component->view());
    TestSupport::processEvents();

    // The compact form has no full-screen button.
    toolbar->layoutForMode(VQX3CollaborationToolbarMode::Compact);
    EXPECT_FALSE(button->isVisible());
}

// Follows one request from the question through control, pasting and the end, then looks at the
// observers' bar. The steps build on one another: the bar is reused, and the button's text depends
// on what went before.
TEST_F(ReceivedSharingTest, RemoteControlIsAskedShownUsedAndEnded) {
    auto* toolbar = component->toolbarViewController()->toolbarView();
    auto* button = toolbar->remoteControlButton();
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    // A viewer who is no lecturer, moderator or presenter has no stop button.
    EXPECT_FALSE(toolbar->stopSharingButton()->isVisible());
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Request control of the computer that is sharing"));
    EXPECT_FALSE(view()->remoteControlBarShown());
    // The picture has to be in place and the cover gone before pointer input is tried further
    // down.
    far().peerSendsFrame(callId, twoColourFrame(QSize(640, 360)));
    ASSERT_TRUE(runUntil([&] { return view()->sharingView()->screenSharingView()->framesReceived() > 0; }));
    component->didStartReceivingContentSharing();

    // The button asks the user first; yes sends the request and the button waits.
    pressAccessibly(button);
    auto alert = openAlertWithMessage(
        QStringLiteral("Do you want to ask Bob for permission to share control of their computer mouse and keyboard"));
    ASSERT_TRUE(alert);
    // Button 0 is the one that agrees. The far end sees "request" after this press, not after the
    // press on the toolbar.
    alert->pressButton(0);
    ASSERT_TRUE(runUntil([&] { return far().answers(callId).contains(QStringLiteral("request")); }));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Your request is pending"));

    // The presenter hands control to the local viewer: the bar slides out below the toolbar.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::RemoteControlStarted});
    // The event names no participant, which stands for the local viewer. With Carol named, as
    // further down, the same kind of event brings up the observers' bar.
    ASSERT_TRUE(runUntil([&] { return view()->remoteControlBarShown(); }));
    auto* bar = view()->remoteControlBarView();
    EXPECT_EQ(bar->contentView(), component->remoteControlParticipantView());
    // Read without waiting for the slide to end: the offset is still negative here and climbs to
    // 0, where the bar rests right under the toolbar.
    EXPECT_LT(view()->remoteControlTopOffset(), 0) << "it slides, it does not jump";
    ASSERT_TRUE(runUntil([&] { return view()->remoteControlTopOffset() == 0; }));
    EXPECT_EQ(bar->y(), toolbar->y() + toolbar->height());
    // The bar is centred, (900 - 200) / 2 = 350, and its top is the toolbar's lower edge plus the
    // offset, 40 - 25 = 15. At offset 0 the top would be 40.
    EXPECT_EQ(VQX3CollaborationView::remoteControlBarFrame(QRect(0, 0, 900, 40), QSize(200, 25), -25),
              QRect(350, 15, 200, 25));
    grabForLook(&window, QStringLiteral("received-sharing-control"));
    // The bar: 18 high, a rounded end either side of the red middle; in it the label, a
    // separator, paste, a separator and close, flush right.
    EXPECT_EQ(bar->height(), 18);
    const QImage barLook = bar->grab().toImage();
    const QColor red = VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed"));
    // The samples are taken two points in from the edges, past the outermost pixels, in the left
    // end, the middle and the right end.
    EXPECT_EQ(QColor(barLook.pixel(bar->containerView()->x() + 2, 2)), red);
    EXPECT_EQ(QColor(barLook.pixel(2, 2)), red) << "the left end";
    EXPECT_EQ(QColor(barLook.pixel(bar->width() - 3, 2)), red) << "the right end";
    // Row 17 is the last of the 18, so this is the lower left corner pixel, which the rounding
    // leaves unpainted.
    EXPECT_NE(QColor(barLook.pixel(0, 17)), red) << "its lower corners are round";
    auto* controls = component->remoteControlParticipantView();
    auto* paste = controls->pasteButton();
    EXPECT_EQ(paste->width(), 31);
    EXPECT_FALSE(paste->normalImage().isNull());
    EXPECT_FALSE(paste->hoverImage().isNull());
    EXPECT_EQ(paste->accessibleName(), QStringLiteral("Send copied text to the remote computer"));
    // The sum is the gap the separator needs: 9 points, the line itself 1 point wide, and 7 more
    // before the paste button.
    EXPECT_LE(controls->label()->geometry().right() + 9 + 1 + 7, paste->x());
    // QRect::right() is the last column inside the rectangle, so flush right means width - 1.
    EXPECT_EQ(controls->closeButton()->geometry().right(), controls->width() - 1);
    // The extra 1 is taken off because right() is inclusive. What is left is the free space
    // between the buttons: 7 points, the separator of 1, then 11, together 19.
    EXPECT_EQ(controls->closeButton()->x() - paste->geometry().right() - 1, 7 + 1 + 11);
    EXPECT_FALSE(controls->closeButton()->normalImage().isNull());

    // Pointer input over the picture reaches the presenter.
    QTest::mouseClick(view()->sharingView(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_FALSE(far().receivedControllerInput(callId).isEmpty());

    // Each paste into the clipboard sheet sends one clipboard event.
    pressAccessibly(component->remoteControlParticipantView()->pasteButton());
    // The sheet does not exist until paste is pressed and is given up again after Cancel, so the
    // pointer is tested before isVisible() is called on it.
    ASSERT_TRUE(runUntil([&] { return component->clipboardWindow() && component->clipboardWindow()->isVisible(); }));
    // A borderless rounded navy panel, Cancel across its foot.
    auto* sheet = component->clipboardWindow();
    EXPECT_EQ(sheet->size(), QSize(353, 175));
    EXPECT_TRUE(sheet->windowFlags() & Qt::FramelessWindowHint);
    const QImage sheetLook = sheet->grab().toImage();
    EXPECT_EQ(qAlpha(sheetLook.pixel(0, 0)), 0) << "a round corner";
    // An opacity of 0.85 is 216.75 of 255; the margin of 2 allows for rounding. The point lies at
    // the left edge but well below the rounded corner.
    EXPECT_NEAR(qAlpha(sheetLook.pixel(5, 100)), 0.85 * 255, 2);
    auto* cancel = sheet->findChild<QAbstractButton*>(VQX3AutomationRemoteControlClipboardWindowCancelButtonIdentifier);
    ASSERT_TRUE(cancel);
    // The button takes the lowest 28 of the sheet's 175 points, so its top is at 147, over the
    // full width.
    EXPECT_EQ(cancel->geometry(), QRect(0, 175 - 28, 353, 28));
    EXPECT_EQ(sheet->clipboardTextView()->height(), 28);
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
        // heightForWidth() is the height the wrapped text needs at the label's width. A label
        // lower than that would lose its last lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "cut: " << label->text().toStdString();
        EXPECT_LE(label->geometry().bottom(), sheet->clipboardTextView()->y());
    }
    grabForLook(sheet, QStringLiteral("clipboard-sheet"));
    QMimeData pasted;
    pasted.setText(QStringLiteral("hello"));
    // The data is handed over directly, so the desktop's clipboard is neither read nor changed.
    // The same text goes in twice on purpose: equal pastes must not be folded into one event.
    component->clipboardWindow()->clipboardTextView()->readSelectionFromPasteboard(&pasted);
    component->clipboardWindow()->clipboardTextView()->readSelectionFromPasteboard(&pasted);
    EXPECT_EQ(far().receivedClipboard(callId), (QStringList{QStringLiteral("hello"), QStringLiteral("hello")}));
    pressAccessibly(component->clipboardWindow()->findChild<QAbstractButton*>(
        VQX3AutomationRemoteControlClipboardWindowCancelButtonIdentifier));
    // The component has let go of the sheet, so the sheet and cancel pointers are not to be used
    // from here on.
    ASSERT_TRUE(runUntil([&] { return !component->clipboardWindow(); }));

    // Ending control from the bar hides it.
    pressAccessibly(component->remoteControlParticipantView()->closeButton());
    // The flag is waited for first and the bar's own visibility after it, because the bar stays on
    // the screen until it has slid back.
    ASSERT_TRUE(runUntil([&] { return !view()->remoteControlBarShown(); }));
    // Back 25 points up behind the toolbar, then gone.
    ASSERT_TRUE(runUntil([&] { return !bar->isVisible(); }));
    EXPECT_EQ(view()->remoteControlTopOffset(), VQX3CollaborationView::RemoteControlHiddenOffset);
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Request control of the computer that is sharing"));

    // Another participant in control: the observers' bar names them.
    far().sendEvent(
        callId, {.kind = SimulatedSharingEvent::Kind::RemoteControlStarted, .participant = QStringLiteral("Carol")});
    ASSERT_TRUE(runUntil([&] { return view()->remoteControlBarShown(); }));
    // It is the same bar as before with another content view, which is why the pointer taken
    // earlier still serves.
    EXPECT_EQ(bar->contentView(), component->remoteControlObserverView());
    EXPECT_EQ(component->remoteControlObserverView()->label()->text(), QStringLiteral("Carol has Control"));
    // A long name is shortened so that the whole fits 230 points.
    auto* observer = component->remoteControlObserverView();
    observer->setParticipantName(QStringLiteral("Bartholomew Featherstonehaugh-Cholmondeley of the Eastern Office"));
    const QString said = observer->label()->text();
    // The name alone gives way: the ellipsis stands at its end and " has Control" stays whole, so
    // the text still says what is happening.
    EXPECT_TRUE(said.endsWith(QStringLiteral("\u2026 has Control"))) << said.toStdString();
    // Measured with the label's own font, since another font would give another width for the same
    // text.
    EXPECT_LE(QFontMetrics(observer->label()->font()).horizontalAdvance(said), 230);
    // A null name leaves the last text standing; the label does not fall back to " has Control"
    // with nothing in front.
    observer->setParticipantName(QString());
    EXPECT_EQ(observer->label()->text(), said) << "a missing name changes nothing";
}

TEST_F(ReceivedSharingTest, ARefusedRequestReturnsTheButtonAndShowsTheRefusal) {
    auto* button = component->toolbarViewController()->toolbarView()->remoteControlButton();
    // Armed before the press, because the request goes out as soon as the question is confirmed.
    far().failNext(SimulatedCollaborationOperation::RequestRemoteControl, 5);
    pressAccessibly(button);
    auto alert = openAlertWithMessage(
        QStringLiteral("Do you want to ask Bob for permission to share control of their computer mouse and keyboard"));
    ASSERT_TRUE(alert);
    alert->pressButton(0);
    // Neither sign is enough alone: None is also the state before the request, and the question is
    // itself an open alert. So the single open alert has to be a different one from the question.
    ASSERT_TRUE(runUntil([&] {
        return collaboration->contentSharing()->remoteControlState() == VQX3ContentSharing::RemoteControlState::None &&
               VQX3AlertHandler::sharedInstance().openAlerts().size() == 1 &&
               VQX3AlertHandler::sharedInstance().openAlerts().first() != alert;
    }));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Request control of the computer that is sharing"));
    EXPECT_FALSE(view()->remoteControlBarShown());
}

TEST_F(ReceivedSharingTest, TheRemoteControlButtonStaysOffWhileTheServerRefusesRequests) {
    auto* button = component->toolbarViewController()->toolbarView()->remoteControlButton();
    EXPECT_TRUE(button->isEnabled());
    // In this event a true flag takes away the right to ask; false, at the end of the test, gives
    // it back.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::CapabilitiesChanged, .flag = true});
    ASSERT_TRUE(runUntil([&] { return !button->isEnabled(); }));
    // Someone else's control, its end and a slide shown and left do not turn it back on.
    far().sendEvent(
        callId, {.kind = SimulatedSharingEvent::Kind::RemoteControlStarted, .participant = QStringLiteral("Carol")});
    // The bar is what the test waits for, as the button is off before and after the event and
    // gives no sign that it was handled.
    ASSERT_TRUE(runUntil([&] { return view()->remoteControlBarShown(); }));
    EXPECT_FALSE(button->isEnabled());
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::RemoteControlEnded});
    ASSERT_TRUE(runUntil([&] { return !view()->remoteControlBarShown(); }));
    EXPECT_FALSE(button->isEnabled());
    // Showing a slide turns the button off as well. Going back to Live must lift that reason alone
    // and leave the server's refusal in force.
    component->setContentMode(VQX3CollaborationContentMode::Slide);
    component->setContentMode(VQX3CollaborationContentMode::Live);
    EXPECT_FALSE(button->isEnabled());
    // Allowed again, it comes back.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::CapabilitiesChanged, .flag = false});
    ASSERT_TRUE(runUntil([&] { return button->isEnabled(); }));
}

TEST(SliderRules, VisibilityCounterAndPageTargets) {
    using C = VQX3SliderToolbarViewController;
    // Completely or partly inside [100, 348].
    EXPECT_TRUE(C::thumbnailVisible(100, 224, 100, 348, true));
    // The arguments are the thumbnail's start and end, the visible range's start and end, and
    // whether all of it has to be inside. From 90 to 214 it sticks out by 10: refused when all is
    // asked for, accepted when a part will do.
    EXPECT_FALSE(C::thumbnailVisible(90, 214, 100, 348, true));
    EXPECT_TRUE(C::thumbnailVisible(90, 214, 100, 348, false));
    // The far end of the range is inclusive: a thumbnail starting at 348 touches it and counts,
    // one starting at 349 does not.
    EXPECT_TRUE(C::thumbnailVisible(348, 472, 100, 348, false));
    EXPECT_FALSE(C::thumbnailVisible(349, 473, 100, 348, false));
    // With no slide chosen the counter gives the total alone. A chosen place counts from 0, so 2
    // is shown as 3.
    EXPECT_EQ(C::counterText(C::NotFound, {1, 2, 3, 4, 5}), "5");
    EXPECT_EQ(C::counterText(2, {3, 5, 7, 9, 11}), "3/5") << "the place in the strip, not the slide number";
    // An empty strip gives "0" whatever place is passed, not "1/0".
    EXPECT_EQ(C::counterText(0, {}), "0");
    // A page back from 100 would be 100 - 248 = -148, so it stops at 0. From 600 there is room:
    // 600 - 248 = 352.
    EXPECT_EQ(C::previousPageTarget(100, 248), 0);
    EXPECT_EQ(C::previousPageTarget(600, 248), 352);
    // A page on adds the visible width. From 900 that would be 1148, but the last position that
    // still fills the view is 1240 - 248 = 992, so it stops there.
    EXPECT_EQ(C::nextPageTarget(0, 248, 1240), 248);
    EXPECT_EQ(C::nextPageTarget(900, 248, 1240), 992);
    // The chevron stands on the bottom edge with its apex at the top (top-left origin).
    EXPECT_EQ(VQX3SliderChevronView::triangleForRect(QRectF(0, 0, 12, 6)),
              QPolygonF({QPointF(0, 6), QPointF(12, 6), QPointF(6, 0)}));
    // A rectangle away from the origin shows that its position is added: the base lies at 20 + 2 =
    // 22, and the apex at 10 + 4 / 2 = 12 across, on the top edge.
    EXPECT_EQ(VQX3SliderChevronView::triangleForRect(QRectF(10, 20, 4, 2)),
              QPolygonF({QPointF(10, 22), QPointF(14, 22), QPointF(12, 20)}));
}

// Takes one strip through opening, fetching, stepping, a failed slide, Live and closing. Each part
// starts from the selection and row state the part before it left, so the parts cannot change
// places.
TEST_F(ReceivedSharingTest, SlidesOpenStepShowTheirNumbersAndOnlyVisibleThumbnailsAreFetched) {
    far().peerSendsFrame(callId, twoColourFrame(QSize(640, 360)));
    ASSERT_TRUE(runUntil([&] { return view()->sharingView()->screenSharingView()->framesReceived() > 0; }));
    component->didStartReceivingContentSharing();
    auto slider = collaboration->slider();
    QList<quint32> numbers;
    // Slides 1 to 12 make places and numbers differ by one throughout: itemAt(i) carries slide i +
    // 1.
    for (quint32 n = 1; n <= 12; ++n) {
        numbers.append(n);
    }
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesAdded, .slideNumbers = numbers});
    ASSERT_TRUE(runUntil([&] { return slider->slideNumbers().size() == 12; }));
    auto* strip = component->sliderToolbarViewController();
    ASSERT_TRUE(strip);
    // A second wait, on the strip itself: it takes over the slider's numbers in its own time and
    // may gather several changes, so it can be behind the slider.
    ASSERT_TRUE(runUntil([&] { return strip->thumbnailSlideNumbers().size() == 12; }));

    // The slider button opens the row between the toolbar and the content.
    auto* sliderButton = component->toolbarViewController()->toolbarView()->sliderButton();
    ASSERT_TRUE(sliderButton->isVisible());
    EXPECT_TRUE(sliderButton->isEnabled());
    EXPECT_EQ(sliderButton->accessibleName(), QStringLiteral("Content Slider"));
    // Taken before the row opens, for comparison with the zoom once the row has used up some of
    // the height.
    const double fitted = view()->contentScrollView()->magnification();
    pressAccessibly(sliderButton);
    EXPECT_FALSE(component->sliderToolbarHidden());
    // The row opens over an animation, and the fitted content shrinks with it to the
    // room that is left.
    EXPECT_TRUE(view()->isSliderRowAnimating());
    // A height below 100 straight after the press shows that the row did not jump open; the waits
    // below then see it to the end.
    EXPECT_LT(view()->sliderToolbarContainerView()->height(), 100);
    ASSERT_TRUE(runUntil([&] { return view()->sliderToolbarContainerView()->height() == 100; }));
    ASSERT_TRUE(runUntil([&] { return !view()->isSliderRowAnimating(); }));
    // At most, not strictly less: if the width is what limits the fit, losing height need not
    // change the factor.
    EXPECT_LE(view()->contentScrollView()->magnification(), fitted);
    EXPECT_NEAR(view()->contentScrollView()->magnification(), component->fitToWindowFactor(), 0.001);
    auto* chevron = component->toolbarViewController()->toolbarView()->sliderChevron();
    EXPECT_TRUE(chevron->isVisible());
    // QRect::bottom() is the last row inside, so the chevron stands on the toolbar's lower edge at
    // height - 1.
    EXPECT_EQ(chevron->geometry().bottom(), VQX3CollaborationToolbarView::ToolbarHeight - 1);
    EXPECT_EQ(strip->slideCounterLabel()->text(), "12");
    // The live content is already on show, so there is nothing to go back to.
    EXPECT_FALSE(strip->liveButton()->isEnabled());

    // One fetch pass: the visible thumbnails only, the newest in view.
    strip->scrollToLastThumbnailAnimated(false);
    // The strip scrolls under a bare white knob, with no track drawn over the row.
    auto* scroller = qobject_cast<VQX3BackgroundlessScroller*>(strip->thumbnailsScrollView()->horizontalScrollBar());
    ASSERT_TRUE(scroller);
    EXPECT_EQ(scroller->knobColor(), VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    EXPECT_GT(scroller->maximum(), 0);
    EXPECT_EQ(scroller->value(), scroller->maximum());
    // Fired by hand to save waiting for the interval. It has to follow the scroll, as a pass takes
    // the thumbnails visible at that moment: item 11 is in view, item 0 is far to the left.
    strip->thumbnailFetchTimer()->fire();
    ASSERT_TRUE(runUntil([&] { return strip->itemAt(11)->thumbnailFetched(); }));
    EXPECT_FALSE(strip->itemAt(0)->thumbnailFetched());
    // Neither fetched nor under way: the pass did not ask for it at all.
    EXPECT_FALSE(strip->itemAt(0)->isFetching());
    int fetched = 0;
    for (int i = 0; i < 12; ++i) {
        fetched += strip->itemAt(i)->thumbnailFetched() ? 1 : 0;
    }
    // How many thumbnails are in view depends on the strip's width, so the test asks just for
    // fewer than all twelve.
    EXPECT_LT(fetched, 12);

    // Previous from the live content picks the slide before the newest.
    pressAccessibly(strip->previousSlideButton());
    EXPECT_EQ(component->contentMode(), VQX3CollaborationContentMode::Slide);
    EXPECT_EQ(strip->slideCounterLabel()->text(), "11/12");
    EXPECT_TRUE(strip->liveButton()->isEnabled());
    auto* viewer = component->sliderContentViewController();
    // Place 10, counted from 0, carries slide 11.
    EXPECT_EQ(viewer->slideNumber(), 11);
    ASSERT_TRUE(runUntil([&] { return viewer->state() == VQX3SliderContentViewController::State::Showing; }));
    // Live picture and slides take turns in one scroll view: its document view is exchanged, so
    // the sharing view is not in it while a slide is shown.
    EXPECT_EQ(view()->contentScrollView()->documentView(), viewer->view());
    grabForLook(&window, QStringLiteral("received-sharing-slide"));
    // The next slide is the newest; no slide after it.
    pressAccessibly(strip->nextSlideButton());
    EXPECT_EQ(strip->slideCounterLabel()->text(), "12/12");
    EXPECT_FALSE(strip->nextSlideButton()->isEnabled());
    // Remote control is off while a slide is shown.
    EXPECT_FALSE(component->toolbarViewController()->toolbarView()->remoteControlButton()->isEnabled());

    // A slide that cannot be had says so; choosing it again tries again.
    far().failNext(SimulatedCollaborationOperation::FetchSlide, 3);
    // Item 4 carries slide 5. It has not been opened in the viewer yet, so its image has to be
    // fetched and the armed failure is met.
    strip->itemAt(4)->click();
    ASSERT_TRUE(runUntil([&] { return viewer->state() == VQX3SliderContentViewController::State::Message; }));
    EXPECT_EQ(viewer->view()->errorTextField()->text(), "Unable to load slide.\nPlease try again later.");
    // The number is the one that has just failed, so the viewer must not pass over the call merely
    // because the number has not changed.
    viewer->showImageWithSlideNumber(5);
    EXPECT_TRUE(runUntil([&] { return viewer->state() == VQX3SliderContentViewController::State::Showing; }));
    // Shown: choosing it again does not fetch again.
    viewer->showImageWithSlideNumber(5);
    // Read without a wait: a new fetch would have taken the viewer out of Showing by now.
    EXPECT_EQ(viewer->state(), VQX3SliderContentViewController::State::Showing);
    // No slide at all.
    viewer->showImageWithSlideNumber(VQX3SliderContentViewController::NotFound);
    EXPECT_EQ(viewer->view()->errorTextField()->text(), "No content is being shared.");

    // Live returns to the shared screen with nothing selected.
    pressAccessibly(strip->liveButton());
    EXPECT_EQ(component->contentMode(), VQX3CollaborationContentMode::Live);
    EXPECT_EQ(strip->slideCounterLabel()->text(), "12");
    EXPECT_EQ(view()->contentScrollView()->documentView(), view()->sharingView());

    // Closing the row keeps the live content.
    pressAccessibly(sliderButton);
    // The flag changes with the press while the row is still closing. The strip is therefore
    // checked as visible first, and only then is its disappearance waited for.
    EXPECT_TRUE(component->sliderToolbarHidden());
    EXPECT_FALSE(chevron->isVisible());
    // The strip leaves the row once it has closed.
    EXPECT_TRUE(strip->view()->isVisible());
    ASSERT_TRUE(runUntil([&] { return !strip->view()->isVisible(); }));
    EXPECT_EQ(view()->sliderToolbarContainerView()->height(), 0);
    // A slide numbered 0 is shown too when it is the first one chosen.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesAdded, .slideNumbers = {0}});
    ASSERT_TRUE(runUntil([&] { return slider->slideNumbers().size() == 13; }));
    // A viewer of its own, because the component's has shown slides already. In a fresh one slide
    // 0 must not be taken for "nothing chosen yet".
    VQX3SliderContentViewController first(slider, nullptr);
    first.showImageWithSlideNumber(0);
    EXPECT_TRUE(runUntil([&] { return first.state() == VQX3SliderContentViewController::State::Showing; }));
}

// The first half shows how the strip gathers changes, the second how a selection is kept by place
// and not by slide number when slides go.
TEST_F(ReceivedSharingTest, ABurstOfSlidesUpdatesTheStripTwiceAndRemovingTheShownSlideMovesTheSelection) {
    auto* strip = component->sliderToolbarViewController();
    // Updates are compared as a difference, since the strip may have updated itself before the
    // burst.
    const int before = strip->stripUpdates();
    for (quint32 n = 1; n <= 10; ++n) {
        far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesAdded, .slideNumbers = {n}});
    }
    ASSERT_TRUE(runUntil([&] { return collaboration->slider()->slideNumbers().size() == 10; }));
    // The first of the ten slides reaches the strip at once; the other nine wait for the pending
    // timer. So the strip lists one slide while the slider already has all ten.
    EXPECT_EQ(strip->stripUpdates() - before, 1);
    EXPECT_EQ(strip->thumbnailSlideNumbers().size(), 1);
    ASSERT_TRUE(strip->pendingThumbnailSlideNumbersTimer());
    // Fired by hand in place of waiting. All nine held back arrive in one update, which makes two
    // for the whole burst.
    strip->pendingThumbnailSlideNumbersTimer()->fire();
    EXPECT_EQ(strip->stripUpdates() - before, 2);
    EXPECT_EQ(strip->thumbnailSlideNumbers().size(), 10);

    component->setSliderToolbarHidden(false);
    strip->itemAt(9)->click();
    EXPECT_EQ(strip->slideCounterLabel()->text(), "10/10");
    // The shown (last) slide goes: the selection moves to the new last one.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesRemoved, .slideNumbers = {10}});
    ASSERT_TRUE(runUntil([&] { return strip->thumbnailSlideNumbers().size() == 9; }));
    // Place 9 no longer exists, so the selection falls back to place 8, the new last one: slide 9,
    // shown as 9/9.
    EXPECT_EQ(strip->slideCounterLabel()->text(), "9/9");
    EXPECT_EQ(component->sliderContentViewController()->slideNumber(), 9);

    // A slide at or before the shown one goes: the selection keeps its place, and the
    // viewer follows to the slide highlighted there now.
    strip->itemAt(2)->click();
    ASSERT_EQ(component->sliderContentViewController()->slideNumber(), 3);
    // Slide 3 stands at place 2. Once 3 is gone, place 2 holds slide 4; once 1 is gone as well,
    // the list is 2, 4, 5 and so on, and place 2 holds slide 5.
    for (quint32 gone : {3u, 1u}) {
        far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesRemoved, .slideNumbers = {gone}});
        // Waited for on each round, so the two removals are taken one by one and the selection is
        // worked out twice.
        ASSERT_TRUE(runUntil([&] { return !strip->thumbnailSlideNumbers().contains(gone); }));
    }
    EXPECT_EQ(strip->thumbnailSlideNumbers(), (QList<qint64>{2, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(strip->slideCounterLabel()->text(), "3/7");
    EXPECT_EQ(component->sliderContentViewController()->slideNumber(), 5);
    EXPECT_TRUE(strip->itemAt(2)->isSelected());
    // A slide after it changes nothing shown.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesRemoved, .slideNumbers = {9}});
    ASSERT_TRUE(runUntil([&] { return strip->thumbnailSlideNumbers().size() == 6; }));
    EXPECT_EQ(component->sliderContentViewController()->slideNumber(), 5);
    // Only the total changes, from 7 to 6; the place and the slide stay.
    EXPECT_EQ(strip->slideCounterLabel()->text(), "3/6");
}

TEST(LibrarySharingNotice, TheNameIsBoldAtItsFirstOccurrenceOnlyAndTheTextIsEscaped) {
    using V = VQX3LibrarySharingNotSupportedView;
    // The first %@ becomes the bold name and the line break becomes a br tag, since a plain line
    // break would be lost in marked-up text.
    EXPECT_EQ(V::messageMarkup(QStringLiteral("%@ is sharing\nhere"), QStringLiteral("Dana")),
              QStringLiteral("<b>Dana</b> is sharing<br>here"));
    EXPECT_EQ(V::messageMarkup(QStringLiteral("%@ asks %@"), QStringLiteral("Dana")),
              QStringLiteral("<b>Dana</b> asks Dana"));
    // The name is escaped before the bold tags go round it, so markup in a name is shown as text
    // while the notice's own tags still work.
    EXPECT_EQ(V::messageMarkup(QStringLiteral("%@ shares"), QStringLiteral("<i>Eve</i>")),
              QStringLiteral("<b>&lt;i&gt;Eve&lt;/i&gt;</b> shares"));
}

TEST_F(ReceivedSharingTest, ASliderRowDestroyedWithItsWindowLeavesItsControllerAlone) {
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesAdded, .slideNumbers = {1, 2, 3}});
    ASSERT_TRUE(runUntil([&] { return collaboration->slider()->slideNumbers().size() == 3; }));
    // A second strip on the same slider, outside the component. As a local it outlives host, which
    // is the order under test.
    VQX3SliderToolbarViewController strip(collaboration->slider(), nullptr);
    // On the heap, so that the test can destroy it midway. Its layout makes it the parent of the
    // strip's view, and the view is deleted with it.
    auto* host = new QWidget;
    (new QVBoxLayout(host))->addWidget(strip.view());
    host->show();
    ASSERT_TRUE(strip.itemAt(2));
    // The window goes first, as when a sharing view is torn down before its controllers.
    delete host;
    // The controller notices the loss: view() and itemAt() give null, not pointers to deleted
    // widgets, and the fetch timer has stopped.
    EXPECT_FALSE(strip.view());
    EXPECT_FALSE(strip.itemAt(0));
    EXPECT_FALSE(strip.thumbnailFetchTimer()->isValid());
    // Later slides, key presses and other widgets' ends no longer reach the dead row.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesAdded, .slideNumbers = {4}});
    ASSERT_TRUE(runUntil([&] { return collaboration->slider()->slideNumbers().size() == 4; }));
    // The slider has four slides, but the strip still counts the three it had when its row went.
    EXPECT_EQ(strip.thumbnailSlideNumbers().size(), 3);
    // A key press and the end of another widget, both in a window this row was never in. They have
    // to pass without touching the deleted widgets.
    QTest::keyClick(&window, Qt::Key_End);
    delete new QWidget(&window);
}

TEST_F(ReceivedSharingTest, ALibrarySharingShowsItsNoticeWithTheReducedToolbarAndTheSlider) {
    auto presenter = std::make_shared<KXParticipant>(QStringLiteral("p9"), QStringLiteral("Dana"), QString(), false);
    auto library = std::make_unique<VQX3ReceiveLibrarySharingViewController>(collaboration->librarySharing(),
                                                                             collaboration, nullptr, presenter);
    // Declared after library, so it is destroyed first and takes the library view with it while
    // the controller still lives.
    QWidget host;
    host.resize(900, 640);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(library->view());
    host.show();
    TestSupport::processEvents();

    auto* panel = library->librarySharingView()->textOverlayView();
    // The label's text carries markup; the accessible name holds the same words plain, which makes
    // the whole sentence easy to compare.
    EXPECT_EQ(panel->messageFirstLine()->accessibleName(),
              QStringLiteral("Dana is sharing a library document\nthat can't be viewed in your version of the app."));
    EXPECT_TRUE(panel->messageFirstLine()->text().startsWith(QStringLiteral("<b>Dana</b>")));
    EXPECT_EQ(
        panel->messageSecondLine()->accessibleName(),
        QStringLiteral("You could ask Dana to use one \nof the other sharing options so that you can view it too."));
    auto* toolbar = library->toolbarViewController()->toolbarView();
    EXPECT_FALSE(toolbar->currentPresenterTextField()->isVisible());
    EXPECT_FALSE(toolbar->stopSharingButton()->isVisible());
    EXPECT_FALSE(toolbar->zoomingToolsView()->isVisible());
    EXPECT_TRUE(toolbar->detachButton()->isVisible());
    EXPECT_EQ(panel->y(), VQX3CollaborationToolbarView::ToolbarHeight);
    grabForLook(&host, QStringLiteral("library-sharing"));

    // The slider opens between the toolbar and the notice, which stays in view.
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::SlidesAdded, .slideNumbers = {1, 2}});
    // The fixture's component listens to the same slider, so the wait looks at the library's own
    // strip.
    ASSERT_TRUE(runUntil([&] { return library->sliderToolbarViewController()->thumbnailSlideNumbers().size() == 2; }));
    pressAccessibly(toolbar->sliderButton());
    // The row is 100 high when open, and the notice moves down by just that much.
    ASSERT_TRUE(runUntil([&] { return panel->y() == VQX3CollaborationToolbarView::ToolbarHeight + 100; }));
    EXPECT_TRUE(panel->isVisible());
    // Still no presenter text after the toolbar laid itself out again.
    EXPECT_FALSE(toolbar->currentPresenterTextField()->isVisible());

    // A chosen slide shows in the notice's place, and Live brings the notice back.
    auto* strip = library->sliderToolbarViewController();
    auto* scroll = library->librarySharingView()->contentScrollView();
    pressAccessibly(strip->itemAt(1));
    ASSERT_TRUE(runUntil([&] { return scroll->isVisible(); }));
    EXPECT_EQ(scroll->documentView(), library->sliderContentViewController()->view());
    EXPECT_FALSE(panel->isVisible());
    // The scroll view is visible before its layout has settled, so its height and its place below
    // the row are waited for one after the other.
    ASSERT_TRUE(runUntil([&] { return scroll->height() > 300; }));
    ASSERT_TRUE(runUntil([&] { return scroll->y() == VQX3CollaborationToolbarView::ToolbarHeight + 100; }));
    grabForLook(&host, QStringLiteral("library-sharing-slide"));
    pressAccessibly(strip->liveButton());
    // The notice and the scroll view take turns in one place: when one is visible the other is
    // not.
    ASSERT_TRUE(runUntil([&] { return panel->isVisible(); }));
    EXPECT_FALSE(scroll->isVisible());

    // Without a name the notice speaks of the current presenter.
    VQX3LibrarySharingNotSupportedView anonymous{QString()};
    EXPECT_TRUE(anonymous.messageFirstLine()->accessibleName().startsWith(QStringLiteral("Current Presenter is")));
}

TEST_F(ReceivedSharingTest, TheNetworkBannerFollowsOnlyThisCallsServiceAndLeavesTheToolbarFree) {
    component->didStartReceivingContentSharing();
    // Another call's collaboration going away changes nothing here.
    NotificationCenter::defaultCenter().post(VQX3CollaborationServiceDidBecomeUnavailableNotification,
                                             QVariant::fromValue(VQX3Collaboration::initWithCollaboration(
                                                 std::make_shared<TestSupport::GivenCallsSession>(manager), {}, nullptr,
                                                 VQX3AlertHandler::sharedInstance())));
    // Searched for among the view's children, so a banner would be found however it had been made.
    EXPECT_TRUE(view()->findChildren<VQX3MessageView*>().isEmpty());

    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::ServiceAvailability, .flag = false});
    auto* banner = component->serviceUnavailableMessageView();
    // It fades in.
    ASSERT_TRUE(runUntil([&] { return banner->isVisible(); }));
    // On the first sight of the banner the fade has just begun; it is done when the opacity
    // reaches exactly 1.
    EXPECT_LT(banner->opacity(), 1.0);
    ASSERT_TRUE(runUntil([&] { return banner->opacity() == 1.0; }));
    EXPECT_EQ(banner->messageTextField()->text(), QStringLiteral("Network Problem. Reconnecting\u2026"));
    // The banner starts at the toolbar's lower edge and is 40 high, so it takes the full width
    // without covering a button.
    EXPECT_EQ(banner->geometry(), QRect(0, VQX3CollaborationToolbarView::ToolbarHeight, view()->width(), 40));
    grabForLook(&window, QStringLiteral("received-sharing-network-banner"));
    far().sendEvent(callId, {.kind = SimulatedSharingEvent::Kind::ServiceAvailability, .flag = true});
    ASSERT_TRUE(runUntil([&] { return banner->opacity() < 1.0; }));
    // On the way out the banner stays visible while its opacity falls, and is hidden after that.
    EXPECT_TRUE(banner->isVisible()) << "it fades out";
    ASSERT_TRUE(runUntil([&] { return !banner->isVisible(); }));
}

TEST_F(CollaborationTest, AnUnnamedPresenterInABfcpCallIsNamedAfterTheCallsFarEnd) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto collaboration = openCollaboration(session->callId(), 1);
    ASSERT_TRUE(collaboration);
    far().peerStartsSharing(session->callId(), QString());
    ASSERT_TRUE(runUntil([&] { return session->sharing().isP2PCallBFCPSharingActive(); }));
    // With an empty name the comparison at the end could pass without proving anything.
    ASSERT_FALSE(session->identity().remoteDisplayName().isEmpty());
    // No presenter is passed and the peer gave no name either, so the name on the cover has to
    // come from the call's identity.
    VQX3ReceiveContentSharingViewController component(TestSupport::givenSessionOverDefaultContainer(manager),
                                                      collaboration->contentSharing(), collaboration, nullptr, nullptr);
    EXPECT_EQ(component.collaborationView()->initializationCollaborationView()->participantName()->text(),
              session->identity().remoteDisplayName());
    session->endCall();
}

TEST_F(CollaborationTest, ABfcpSharingShowsThePresentationChannelsVideoFitted) {
    auto session = placeAnsweredCall();
    ASSERT_TRUE(session);
    auto collaboration = openCollaboration(session->callId(), 1);
    ASSERT_TRUE(collaboration);
    far().peerStartsSharing(session->callId(), QStringLiteral("Bob"));
    ASSERT_TRUE(runUntil([&] { return session->sharing().isP2PCallBFCPSharingActive(); }));
    auto sharing = collaboration->contentSharing();
    VQX3ReceiveContentSharingViewController component(TestSupport::givenSessionOverDefaultContainer(manager), sharing,
                                                      collaboration, nullptr, sharing->currentPresenter());
    QWidget window;
    window.resize(900, 640);
    (new QVBoxLayout(&window))->addWidget(component.view());
    window.show();
    component.didStartReceivingContentSharing();

    // The picture is the channel's video: it takes the video's size and is fitted to the view.
    auto* picture = component.collaborationView()->sharingView();
    // Here the picture is drawn through a layer, not from frames sent with peerSendsFrame(), which
    // this test never calls.
    ASSERT_TRUE(picture->screenSharingView()->layer());
    // The condition calls advance(0.1) at each look, so the wait drives the video as well as
    // watching it.
    ASSERT_TRUE(runUntil([&] {
        advance(0.1);
        return picture->screenSharingView()->framesReceived() > 2;
    }));
    ASSERT_TRUE(runUntil([&] { return picture->contentSize() == QSizeF(640, 360); }));
    EXPECT_FALSE(picture->screenSharingView()->currentFrame().isNull());
    // The smaller of the two factors keeps the whole picture in view. It is worked out from the
    // real size, because this layout keeps its default margins and the view is narrower than the
    // 900 of the window.
    const double fit = std::min(double(component.collaborationView()->contentScrollView()->width()) / 640,
                                double(component.collaborationView()->contentScrollView()->height()) / 360);
    EXPECT_NEAR(picture->magnification(), fit, 0.01);
    grabForLook(&window, QStringLiteral("received-bfcp-sharing"));
    session->endCall();
}

TEST_F(ReceivedSharingTest, TheToolbarFollowsTheHostsRulesAndShowsThePresenterInBold) {
    auto* toolbar = component->toolbarViewController()->toolbarView();
    // The host decides through the detachable base; the buttons follow.
    VQX3DetachableViewController* detachable = component.get();
    detachable->setCanDetach(false);
    EXPECT_FALSE(toolbar->detachButton()->isEnabled());
    detachable->setCanDetach(true);
    EXPECT_TRUE(toolbar->detachButton()->isEnabled());
    component->setCanSwap(true);
    EXPECT_TRUE(toolbar->swapButton()->isEnabled());

    // "%@ is sharing" with the name in bold; cut short, the name gives way first.
    EXPECT_EQ(toolbar->presenterText(), QStringLiteral("Bob is sharing"));
    EXPECT_EQ(toolbar->currentPresenterTextField()->text(), QStringLiteral("<b>Bob</b> is sharing"));
    // The angle brackets test the escaping and the length tests the shortening. Shortening must
    // not cut through an escaped character or lose the closing tag.
    component->toolbarViewController()->setPresenterName(QStringLiteral("Bartholomew <Bob> Fitzgerald-Smythe"));
    // The text is fitted to the label's width, so narrowing the label is what cuts the name short.
    toolbar->currentPresenterTextField()->resize(140, 20);
    const QString shown = toolbar->currentPresenterTextField()->text();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("</b> is sharing"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("<Bob>")));
    EXPECT_TRUE(toolbar->firstSeparatorView()->isVisible());
    EXPECT_EQ(toolbar->firstSeparatorView()->width(), 1);

    // The percentage sits under the slider, 80 wide, overlapping it by 6 points.
    auto* tools = toolbar->zoomingToolsView();
    auto* value = tools->zoomSliderValueTextField();
    auto* slider = tools->zoomSlider();
    EXPECT_EQ(value->width(), 80);
    // The distance from the slider's lower edge to the text's top; being negative, it means the
    // two overlap.
    EXPECT_EQ(value->y() - (slider->y() + slider->height()), -6);
    EXPECT_EQ(tools->height(), 40);
    // Mapped into the tools' coordinates, the text's lower edge lies 5 points above their foot, at
    // 35 of 40.
    EXPECT_EQ(value->mapTo(tools, QPoint(0, value->height())).y(), 40 - 5);
    // A switch of the layout leaves the text's look alone; the next value takes the
    // compact size.
    const QFont small = value->font();
    const QFont large =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));
    // The font checks below tell the two sizes apart, so they would prove nothing if the fonts
    // were equal.
    ASSERT_TRUE(small != large);
    tools->setInCompactMode(true);
    EXPECT_FALSE(slider->isVisible());
    EXPECT_EQ(value->width(), 30);
    EXPECT_TRUE(value->font() == small);
    // The zoom is passed as a factor and shown in percent: 1.5 gives "150%". The slider is hidden
    // now but takes the value too, as seen once it is back.
    tools->setZoomValue(1.5);
    EXPECT_EQ(value->text(), QStringLiteral("150%"));
    EXPECT_TRUE(value->font() == large);
    // Alone between the buttons, the text is centred on the tools' height, not on the
    // row between the buttons' unequal margins.
    tools->layout()->activate();
    const QRect textRect = value->contentsRect().translated(value->mapTo(tools, QPoint(0, 0)));
    // With whole-number positions an exact centre may fall between two points, so half a point
    // either way is accepted.
    EXPECT_LE(std::abs((textRect.top() + textRect.height() / 2.0) - tools->height() / 2.0), 0.5)
        << textRect.top() << " " << textRect.height();
    tools->setInCompactMode(false);
    EXPECT_TRUE(slider->isVisible());
    EXPECT_EQ(slider->value(), 150);
    // No margin from the compact form may stay behind, as it would move the text from its place
    // under the slider.
    EXPECT_EQ(value->contentsMargins(), QMargins());
    EXPECT_EQ(value->mapTo(tools, QPoint(0, value->height())).y(), 40 - 5);
}
