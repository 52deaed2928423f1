/*
 * Checks the whiteboard component through its view controller, with a simulated server playing the
 * far end and the widgets shown in a real Qt window. Static rules such as palette clamping, cursor
 * names and percentage texts are tested without the fixture, as is the magnifying scroll view. The
 * fixture tests drive buttons through the accessibility interface and then read the tool, colour,
 * magnification and visibility back from the canvas and the views. Effects that arrive through the
 * event loop are waited for with processEvents or runUntil before they are checked.
 */
#include "support/TestSupport.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Collaboration/SimulatedWhiteboardServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboard.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardCanvas.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardDrawing.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CollaborationUI/VQX3CollaborationToolbarView.h"
#include "Sources/CollaborationUI/VQX3CollaborationToolbarViewController.h"
#include "Platform/Foundation/Clock.h"
#include "Sources/CollaborationUI/VQX3CollaborationZoomingToolsView.h"
#include "Sources/CollaborationUI/VQX3MagnifyingScrollView.h"
#include "Sources/CollaborationUI/VQX3WhiteboardCanvasView.h"
#include "Sources/CollaborationUI/VQX3WhiteboardToolsView.h"
#include "Sources/CollaborationUI/VQX3WhiteboardView.h"
#include "Sources/CollaborationUI/VQX3WhiteboardViewController.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QImage>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using TestSupport::processEvents;
using TestSupport::runUntil;

namespace {

// Returns a reference into the shared deployment's store, so what a test does here as the far end
// acts on the same server state for the whole test.
SimulatedWhiteboardServer& server() { return SimulatedDeployment::shared().store<SimulatedWhiteboardServer>(); }

// Triggers a button through its accessible press action instead of a mouse event, so no position
// is needed and buttons inside closed popovers can be pressed too. A null control, or one without
// an action interface, fails here; the ASSERT returns from this helper, not from the calling test.
void press(QAbstractButton* control) {
    ASSERT_TRUE(control);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    ASSERT_TRUE(accessible && accessible->actionInterface()) << control->objectName().toStdString();
    // The spy has to exist before the action runs, or a click emitted at once would be missed.
    QSignalSpy clicked(control, &QAbstractButton::clicked);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The count is looked at first because wait() reports just the signals that arrive while it is
    // waiting. A click already delivered passes immediately; one delivered later through the event
    // loop gets up to two seconds.
    EXPECT_TRUE(clicked.count() > 0 || clicked.wait(2000)) << control->objectName().toStdString();
}

} // namespace

// Builds a fresh whiteboard, drawing and controller for each test and shows the controller's view
// in a window of fixed size. The component starts in the state its constructor leaves, so a test
// that needs the palette visible calls setCompact(false) itself.
struct WhiteboardComponentTest : ::testing::Test {
    void SetUp() override {
        // Comes first, so that the objects created below don't pick up shared state left by an
        // earlier test.
        resetSharedInstances();
        // The identifier must be the same for the whiteboard, the drawing and the server calls in
        // the tests, otherwise far-end strokes and surfaces would go to a different whiteboard.
        whiteboard = KXWhiteboard::create(QStringLiteral("7000"), QStringLiteral("Alice"));
        whiteboard->startWithCompletionHandler({});
        drawing = KXWhiteboardDrawing::create(QStringLiteral("7000"), QStringLiteral("Alice"));
        component = std::make_unique<VQX3WhiteboardViewController>(whiteboard, whiteboard->getActiveSurface(), drawing,
                                                                   nullptr, QStringLiteral("Bob"), false,
                                                                   VQX3AlertHandler::sharedInstance());
        // The size influences the fit factor and the palette's position, so the tests compute
        // their expectations from fitToWindowFactor() and the parent's width, not from fixed
        // numbers.
        window.resize(900, 640);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(component->view());
        window.show();
        processEvents();
    }
    // Destroys the controller while the window holding its view, the whiteboard and the drawing
    // still exist.
    void TearDown() override { component.reset(); }

    KXWhiteboardCanvas* canvas() const { return component->whiteboardView()->whiteboardCanvas(); }
    VQX3WhiteboardToolsView* palette() const { return component->toolsView(); }
    // Finds a palette control by its automation identifier. The popovers are searched before the
    // palette itself, because variants such as the medium line live there and not among the
    // palette's own children. Returns null if no child has both the name and the type T, so
    // swatches need their own type as the template argument.
    template <class T = VQX3HoverButton>
    T* control(const QString& name) const {
        for (auto* popover : palette()->popovers()) {
            if (auto* found = popover->findChild<T*>(name)) {
                return found;
            }
        }
        return palette()->findChild<T*>(name);
    }

    // Members are destroyed in reverse order, so the window, declared first, outlives everything
    // else here.
    QWidget window;
    std::shared_ptr<KXWhiteboard> whiteboard;
    std::shared_ptr<KXWhiteboardDrawing> drawing;
    std::unique_ptr<VQX3WhiteboardViewController> component;
};

namespace {
// A document of a fixed content size that draws nothing.
class PlainDocument : public VQX3MagnifiedDocumentView {
public:
    // Small enough to leave a margin on all sides of the 400 by 300 view used below, yet exactly
    // as wide as that view at magnification 2.
    QSizeF contentSize() const override { return {200, 100}; }

protected:
    void paintContent(QPainter&) override {}
};
} // namespace

// The magnifying scroll view's clip view centres a small document, also magnified, and
// leaves it at the origin while centring is off.
TEST(MagnifyingScrollViewRules, TheCentredClipViewPlacesASmallDocument) {
    VQX3MagnifyingScrollView scroll;
    // With the bars off the clip view keeps its full size, so the expected positions follow from
    // 400 by 300 alone.
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll.resize(400, 300);
    auto* document = new PlainDocument;
    scroll.setDocumentView(document);
    scroll.show();
    TestSupport::processEvents();
    ASSERT_TRUE(qobject_cast<VQX3CenteredClipView*>(scroll.viewport()));
    // Half of the free space on each axis: (400 - 200) / 2 = 100 and (300 - 100) / 2 = 100.
    EXPECT_EQ(document->pos(), QPoint(100, 100));
    // Around the document the clip view shows its background colour.
    scroll.clipView()->setBackgroundColor(Qt::red);
    // The pixel at (10, 10) lies outside the document, which begins at (100, 100), so it must show
    // the background.
    EXPECT_EQ(scroll.grab().toImage().pixelColor(10, 10), QColor(Qt::red));
    scroll.setMagnification(2.0);
    TestSupport::processEvents();
    // Positions are in view pixels: the document is now 400 by 200, which leaves (300 - 200) / 2 =
    // 50 above it. The 25 points in the message are the same distance before magnification.
    EXPECT_EQ(document->pos(), QPoint(0, 50)) << "as wide as the view: x stays; y = 50 - 150 / 2 = 25 points";
    scroll.setMagnification(1.0);
    scroll.setCentersDocumentView(false);
    TestSupport::processEvents();
    // Back at magnification 1 there is free space on both axes again, so the origin can come only
    // from centring being off.
    EXPECT_EQ(document->pos(), QPoint(0, 0));
}

// The upper limits follow from the sizes: x may reach 800 - 36 - 15 = 749 and y may reach 600 -
// 300 - 40 = 260. A proposal inside the limits is kept apart from its fraction, so 100.7 becomes
// 100.
TEST(WhiteboardPaletteRules, TheDragStaysWithinItsMarginsOnWholePoints) {
    const QSizeF superview(800, 600);
    const QSizeF palette(36, 300);
    struct Case {
        QPointF proposed;
        QPoint expected;
    };
    // 15 from the left, right and top; 40 from the bottom.
    const Case cases[] = {
        {{-50, 100}, {15, 100}},  {{790, 100}, {749, 100}},   {{100, -20}, {100, 15}},
        {{100, 500}, {100, 260}}, {{100.7, 120}, {100, 120}}, {{300, 150}, {300, 150}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3WhiteboardToolsView::clampedOrigin(c.proposed, superview, palette), c.expected)
            << c.proposed.x() << "," << c.proposed.y();
    }
    EXPECT_EQ(VQX3WhiteboardToolsView::popoverEdge(700, 36, 800), 2); // right half: to the left
    EXPECT_EQ(VQX3WhiteboardToolsView::popoverEdge(20, 36, 800), 8);
    EXPECT_FALSE(VQX3WhiteboardToolsView::canErase(nullptr));
}

TEST(WhiteboardPaletteRules, EveryToolHasItsPointerAndTheMoveToolOnlyWhileTheCanvasCanBeDragged) {
    const std::pair<unsigned, const char*> cases[] = {
        {0, "cursor-select"},    {1, "cursor-eraser"}, {2, "cursor-pencil"},  {3, "cursor-marker"},
        {4, "cursor-line"},      {5, "cursor-line"},   {6, "cursor-line"},    {7, "cursor-rectangle"},
        {8, "cursor-rectangle"}, {9, "cursor-circle"}, {10, "cursor-circle"}, {11, "cursor-stamp"},
        {12, "cursor-text"},     {13, "cursor-text"},  {14, "cursor-text"},
    };
    for (const auto& [tool, name] : cases) {
        EXPECT_EQ(VQX3WhiteboardView::cursorNameForTool(tool, false), QString::fromLatin1(name)) << tool;
    }
    // Tool 99 has a pointer just while the second argument, whether the canvas can be dragged, is
    // true; otherwise the name is empty.
    EXPECT_EQ(VQX3WhiteboardView::cursorNameForTool(99, true), "cursor-move");
    EXPECT_TRUE(VQX3WhiteboardView::cursorNameForTool(99, false).isEmpty());
    EXPECT_EQ(VQX3WhiteboardView::cursorHotSpot("cursor-eraser"), QPoint(10, 10));
    // Percentages are cut off, not rounded: 0.999 gives 99%. The float 2.8f widened to double is
    // slightly below 2.8, so the largest magnification reads 279%.
    EXPECT_EQ(VQX3CollaborationZoomingToolsView::percentageText(0.999), "99%");
    EXPECT_EQ(VQX3CollaborationZoomingToolsView::percentageText(static_cast<double>(2.8f)), "279%");
    EXPECT_EQ(VQX3CollaborationZoomingToolsView::percentageText(1.0), "100%");
}

TEST_F(WhiteboardComponentTest, ThePaletteAppearsWithTheFirstNormalFormAndItsChoicesSetTheCanvasToolAndColour) {
    EXPECT_FALSE(palette()->isVisible());
    // The palette's default colour reached the canvas while it was built.
    EXPECT_EQ(canvas()->color(), VQX3ColorExtension::colorForKeyPath("VQX3ColorPickerColor4"));
    // Sets a tool other than 0 beforehand, so the check after setCompact(false) proves that the
    // change of form selected tool 0 and that it wasn't simply the initial value.
    canvas()->setTool(2);
    component->setCompact(false);
    EXPECT_TRUE(palette()->isVisible());
    EXPECT_EQ(canvas()->tool(), 0u);
    // At the right, vertically centred.
    const QWidget* superview = palette()->parentWidget();
    EXPECT_EQ(palette()->x(), superview->width() - palette()->width() - 15);

    // Each entry's tool differs from the one before it, and the first differs from the 0 set
    // above, so a press without effect can't pass on a leftover value. Keep that property when
    // adding or reordering entries.
    const std::pair<QString, unsigned> choices[] = {
        {VQX3AutomationWhiteboardToolsViewPencilButtonIdentifier, 2},
        {VQX3AutomationWhiteboardToolsViewMarkerButtonIdentifier, 3},
        {VQX3AutomationWhiteboardToolsViewLineButtonIdentifier, 4},
        {VQX3AutomationWhiteboardToolsViewLineMediumButtonIdentifier, 5},
        {VQX3AutomationWhiteboardToolsViewLineBigButtonIdentifier, 6},
        {VQX3AutomationWhiteboardToolsViewSquareButtonIdentifier, 7},
        {VQX3AutomationWhiteboardToolsViewSquareFilledButtonIdentifier, 8},
        {VQX3AutomationWhiteboardToolsViewCircleButtonIdentifier, 9},
        {VQX3AutomationWhiteboardToolsViewCircleFilledButtonIdentifier, 10},
        {VQX3AutomationWhiteboardToolsViewArrowButtonIdentifier, 11},
        {VQX3AutomationWhiteboardToolsViewTextPopoverButtonIdentifier, 12},
        {VQX3AutomationWhiteboardToolsViewTextMediumButtonIdentifier, 13},
        {VQX3AutomationWhiteboardToolsViewTextLargeButtonIdentifier, 14},
        {VQX3AutomationWhiteboardToolsViewEraseButtonIdentifier, 1},
        {VQX3AutomationWhiteboardToolsViewMoveButtonIdentifier, 0},
        {VQX3AutomationWhiteboardToolsViewMoveAreaButtonIdentifier, 99},
    };
    for (const auto& [name, tool] : choices) {
        press(control(name));
        EXPECT_EQ(canvas()->tool(), tool) << name.toStdString();
    }
    // A palette button closes the variants it opened, as a variant does.
    auto* lineButton = control(VQX3AutomationWhiteboardToolsViewLineButtonIdentifier);
    // The loop ended on tool 99, so reading 4 after this press shows that the button both closes
    // its popover and still selects its tool.
    palette()->openPopoverForButton(lineButton);
    ASSERT_TRUE(runUntil([&] { return palette()->popoverForButton(lineButton)->isVisible(); }));
    press(lineButton);
    EXPECT_FALSE(palette()->popoverForButton(lineButton)->isVisible());
    EXPECT_EQ(canvas()->tool(), 4u);
    // Swatch identifiers are a common prefix followed by the index, and the same index ends the
    // colour's key path, so both must be 9 here.
    auto* swatch = control<VQX3WhiteboardToolsColorView>(VQX3AutomationWhiteboardToolsViewColorButtonIdentifier +
                                                         QString::number(9));
    ASSERT_TRUE(swatch);
    press(swatch);
    EXPECT_EQ(canvas()->color(), VQX3ColorExtension::colorForKeyPath("VQX3ColorPickerColor9"));
    // The indicator marks the chosen colour by being a child of its swatch, so choosing another
    // colour moves it to a new parent.
    EXPECT_EQ(palette()->colorIndicator()->parentWidget(), swatch);
}

TEST_F(WhiteboardComponentTest, CompactFormTakesTheMoveToolAndGivesBackTheUsersToolEvenWhenAskedTwice) {
    component->setCompact(false);
    press(control(VQX3AutomationWhiteboardToolsViewMarkerButtonIdentifier));
    component->setCompact(true);
    // On the second call the canvas already holds tool 99. If that were remembered as the user's
    // tool, the marker (3) would be lost and leaving the compact form would give 99 back.
    component->setCompact(true); // the application picker over the left panel's whiteboard
    EXPECT_FALSE(palette()->isVisible());
    EXPECT_EQ(canvas()->tool(), 99u);
    component->setCompact(false);
    EXPECT_EQ(canvas()->tool(), 3u);
    EXPECT_TRUE(palette()->isVisible());
}

TEST_F(WhiteboardComponentTest, TheMoveToolPansOnlyAboveTheFitFactorAndFittingToggles) {
    component->viewDidAppear();
    processEvents();
    auto* scroll = component->whiteboardView()->contentScrollView();
    // Read once and used as the base for the later expectations, since it depends on the laid-out
    // sizes.
    const double fit = component->fitToWindowFactor();
    EXPECT_NEAR(scroll->magnification(), fit, 1e-9);
    component->moveAreaClicked();
    EXPECT_EQ(canvas()->tool(), 99u);
    // At exactly the fit factor there is nothing to pan, so the move tool neither drags nor has a
    // pointer of its own.
    EXPECT_FALSE(component->whiteboardView()->shouldDragCanvas());
    EXPECT_TRUE(component->whiteboardView()->currentCursorName().isEmpty());

    // The zoom tools show the real magnification; zooming in past the fit allows panning.
    auto* tools = component->toolbarViewController()->toolbarView()->zoomingToolsView();
    press(tools->zoomInButton());
    EXPECT_FALSE(component->fittedToWindowSize());
    // One press of the button adds 0.05 to the magnification, and the text field must agree with
    // it through the same percentageText rule.
    EXPECT_NEAR(scroll->magnification(), fit + 0.05, 1e-6);
    EXPECT_EQ(tools->zoomSliderValueTextField()->text(), VQX3CollaborationZoomingToolsView::percentageText(fit + 0.05));
    EXPECT_TRUE(component->whiteboardView()->shouldDragCanvas());
    EXPECT_EQ(component->whiteboardView()->currentCursorName(), "cursor-move");
    press(control(VQX3AutomationWhiteboardToolsViewPencilButtonIdentifier));
    // The canvas is still magnified past the fit here; choosing the pencil alone ends the
    // dragging.
    EXPECT_FALSE(component->whiteboardView()->shouldDragCanvas());
    // The pointers are made once and shared by the tools of a kind.
    {
        auto* view = component->whiteboardView();
        EXPECT_EQ(view->delegate(), static_cast<VQX3SharingViewDelegate*>(component.get()));
        ASSERT_TRUE(view->lastSetCursor());
        EXPECT_EQ(view->lastSetCursor(), view->cursorForTool(canvas()->tool()));
        EXPECT_EQ(view->currentCursorName(), "cursor-pencil");
        // The comparison is of the returned pointers, not of the pictures: tools 4 and 6 must
        // share one cursor object.
        EXPECT_EQ(view->cursorForTool(4), view->cursorForTool(6));
        EXPECT_EQ(view->cursorForTool(0)->hotSpot(), QPoint(8, 8));
        // Compared as images because QPixmap has no equality operator.
        EXPECT_EQ(scroll->viewport()->cursor().pixmap().toImage(), view->lastSetCursor()->pixmap().toImage());
    }

    // Fit pressed while not fitted fits again; pressed while fitted keeps the magnification.
    press(tools->fitToWindowSizeButton());
    EXPECT_TRUE(component->fittedToWindowSize());
    EXPECT_NEAR(scroll->magnification(), fit, 1e-9);
    press(tools->fitToWindowSizeButton());
    // Pressing the button while fitted just leaves the fitted state; the magnification must not
    // jump.
    EXPECT_FALSE(component->fittedToWindowSize());
    EXPECT_NEAR(scroll->magnification(), fit, 1e-9);
    // Eighty steps of 0.05 would add 4.0, more than enough to pass the upper limit from any fit
    // factor, so the final value shows that the limit holds.
    for (int i = 0; i < 80; ++i) {
        component->zoomIn();
    }
    EXPECT_LE(scroll->magnification(), static_cast<double>(2.8f));
}

TEST_F(WhiteboardComponentTest, AStrokeOfTheFarEndAndOneDrawnWithThePointerAppearOnTheCanvas) {
    component->setCompact(false);
    component->viewDidAppear();
    press(control(VQX3AutomationWhiteboardToolsViewLineBigButtonIdentifier));
    auto* canvasView = component->whiteboardView()->canvasView();
    const double m = canvasView->magnification();
    // Strokes are kept in canvas coordinates while mouse events use view pixels, so each position
    // is multiplied by the magnification. The line runs from (100, 100) to (300, 200).
    QTest::mousePress(canvasView, Qt::LeftButton, {}, QPoint(int(100 * m), int(100 * m)));
    QTest::mouseMove(canvasView, QPoint(int(300 * m), int(200 * m)));
    QTest::mouseRelease(canvasView, Qt::LeftButton, {}, QPoint(int(300 * m), int(200 * m)));
    SimulatedWhiteboardStroke far;
    far.tool = 10;
    far.color = 0xff2060d0u;
    // Opposite corners of the filled circle's bounds. Their middle is ((500 + 650) / 2, (300 +
    // 420) / 2) = (575, 360), the point sampled below.
    far.points = {{500, 300}, {650, 420}};
    far.author = QStringLiteral("Bob");
    // The stroke is addressed to the surface the canvas is showing now, since it has to appear
    // there.
    server().farEndDraws("7000", far, canvas()->whiteboardSurface()->surfaceId());
    // Two strokes: the one drawn with the mouse and the one from the far end. Sampling pixels
    // earlier could catch the canvas before the second arrived.
    ASSERT_TRUE(runUntil([&] { return canvas()->strokes().size() == 2; }));
    processEvents();
    const QImage image = canvasView->grab().toImage();
    // The centre of the fill is far from its edge, so the colour can be compared exactly. The next
    // check takes the middle of the line, (200, 150), and asks just for something other than
    // white.
    EXPECT_EQ(image.pixelColor(int(575 * m), int(360 * m)).rgb(), QColor(0x2060d0).rgb());
    EXPECT_NE(image.pixelColor(int(200 * m), int(150 * m)), QColor(Qt::white));
    // The colour popover opens beside its button with the 16 swatches.
    auto* colourButton = control(VQX3AutomationWhiteboardToolsViewColorPickerButtonIdentifier);
    palette()->openPopoverForButton(colourButton);
    auto* colours = palette()->popoverForButton(colourButton);
    ASSERT_TRUE(runUntil([&] { return colours->isVisible(); }));
    EXPECT_EQ(palette()->colorButtons().size(), 16);
    // Saves pictures for viewing when the environment names a folder; without it the test ends
    // here, and no check depends on the files.
    if (const QString folder = qEnvironmentVariable("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        window.grab().save(folder + QStringLiteral("/whiteboard.png"));
        colours->grab().save(folder + QStringLiteral("/whiteboard-colours.png"));
    }
}

TEST_F(WhiteboardComponentTest, WithoutTheRoleDeleteAllIsNotOfferedAndSurfacesFollowTheWhiteboard) {
    component->setCompact(false);
    auto* erase = control(VQX3AutomationWhiteboardToolsViewEraseButtonIdentifier);
    palette()->openPopoverForButton(erase);
    // The popover object exists even here, so visibility is what tells whether the choice is
    // offered. The button itself keeps working and selects tool 1.
    EXPECT_FALSE(palette()->popoverForButton(erase)->isVisible());
    press(erase);
    EXPECT_EQ(canvas()->tool(), 1u);
    component->clearWhiteboard(); // refused in the operation as well
    processEvents();

    const int added = server().farEndAddsSurface("7000", QStringLiteral("Bob"));
    processEvents();
    // The controller is told by a direct call, after the events have run, so that
    // getActiveSurface() already returns the surface the far end added.
    component->didAddSurface(whiteboard->getActiveSurface());
    EXPECT_EQ(canvas()->whiteboardSurface()->surfaceId(), added);
    server().farEndRemovesSurface("7000", added, QStringLiteral("Bob"));
    processEvents();
    // Passes no surface, so the controller has to leave the removed one on the strength of the
    // whiteboard's state alone.
    component->didRemoveSurface(nullptr);
    EXPECT_NE(canvas()->whiteboardSurface()->surfaceId(), added);
}

TEST_F(WhiteboardComponentTest, TheToolbarSlidesOutTenSecondsAfterThePointerStoppedAndSlidesBackIn) {
    auto clock = std::make_shared<ManualClock>();
    // Installed before the form changes and the pointer moves, so that the idle time started by
    // them is measured on the manual clock and the test need not wait ten real seconds.
    Clock::setCurrent(clock);
    component->setCompact(false);
    auto* toolbar = component->toolbarViewController();
    component->mouseMoved();
    ASSERT_TRUE(runUntil([&] { return toolbar->toolbarHeight() == VQX3CollaborationToolbarView::ToolbarHeight; }));
    EXPECT_TRUE(runUntil([&] { return palette()->alphaValue() == 1.0; }));
    // A popover open when the bars go is closed with them.
    auto* lineButton = control(VQX3AutomationWhiteboardToolsViewLineButtonIdentifier);
    palette()->openPopoverForButton(lineButton);
    ASSERT_TRUE(runUntil([&] { return palette()->popoverForButton(lineButton)->isVisible(); }));
    // Just past the ten-second limit. The popover is checked straight afterwards, before the slide
    // is waited for, because it closes when the bars begin to go.
    TestSupport::advance(*clock, 10.1);
    EXPECT_FALSE(palette()->popoverForButton(lineButton)->isVisible());
    // It goes through the heights between, not at once; the palette fades out beside it.
    QSet<int> heights;
    QSet<int> alphas;
    ASSERT_TRUE(runUntil([&] {
        heights << toolbar->toolbarHeight();
        // Scaled to whole hundredths, so 0.37 is stored as 37 and full opacity as exactly 100, the
        // value removed below.
        alphas << int(palette()->alphaValue() * 100);
        return toolbar->toolbarHeight() == 0 && !palette()->isVisible();
    }));
    EXPECT_FALSE(toolbar->toolbarView()->isVisible());
    heights.remove(0);
    heights.remove(VQX3CollaborationToolbarView::ToolbarHeight);
    EXPECT_FALSE(heights.isEmpty()) << "the toolbar vanished instead of sliding out";
    alphas.remove(0);
    alphas.remove(100);
    EXPECT_FALSE(alphas.isEmpty()) << "the palette vanished instead of fading out";
    // The pointer moves again: back in, the same way.
    component->mouseMoved();
    // Checked right after the move, without running events: both bars must be visible again but
    // still short of their final height and opacity, which proves that the return is gradual too.
    EXPECT_TRUE(toolbar->toolbarView()->isVisible());
    EXPECT_TRUE(palette()->isVisible());
    EXPECT_LT(palette()->alphaValue(), 1.0);
    EXPECT_LT(toolbar->toolbarHeight(), VQX3CollaborationToolbarView::ToolbarHeight);
    ASSERT_TRUE(runUntil([&] { return toolbar->toolbarHeight() == VQX3CollaborationToolbarView::ToolbarHeight; }));
    EXPECT_TRUE(runUntil([&] { return palette()->alphaValue() == 1.0; }));
    // Takes the manual clock out again, so that tests running later in the same process don't
    // depend on a clock nobody advances.
    Clock::setCurrent(nullptr);
}
