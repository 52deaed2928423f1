/*
 * Runs a shared whiteboard by turning palette, toolbar and zoom requests into calls on the canvas,
 * and by deciding when the floating tool palette is visible and where it sits. Mouse movement
 * shows the bars and restarts a timer that hides them again. Dragging the canvas takes both the
 * move tool and a zoom above the fitted size, so tool changes and zoom changes each update that
 * state. The palette's margins are measured when it is placed or dragged and used again when the
 * view is resized. The palette stays hidden until setCompact() has been called once, because only
 * then is the form of the view known.
 */
#include "VQX3WhiteboardViewController.h"

#include "VQX3CollaborationToolbarView.h"
#include "VQX3MagnifyingScrollView.h"
#include "VQX3WhiteboardCanvasView.h"
#include "VQX3WhiteboardToolbarView.h"
#include "VQX3WhiteboardToolbarViewController.h"
#include "VQX3WhiteboardToolsView.h"
#include "VQX3WhiteboardView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXWhiteboardCanvas.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPointer>

VQX3WhiteboardViewController::VQX3WhiteboardViewController(
    std::shared_ptr<KXWhiteboard> whiteboard, const std::shared_ptr<KXWhiteboardSurface>& surface,
    std::shared_ptr<KXWhiteboardDrawing> drawing, std::shared_ptr<KXActiveParticipant> localParticipant,
    const QString& presenterName, bool presenterIsLocal, VQX3AlertHandler& alerts,
    std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate,
    const std::shared_ptr<VQX3Collaboration>& collaboration)
    : VQX3CollaborationComponentViewController(std::move(delegate)), m_whiteboard(std::move(whiteboard)),
      m_alerts(alerts) {
    // The call's collaboration: its service banner, its slides and the toolbar's slider
    // button, as for every collaboration component.
    setCollaboration(collaboration);
    setFittedToWindowSize(true);
    // The toolbar takes a copy of localParticipant, because the same pointer is moved into the
    // palette further down.
    auto toolbar = std::make_unique<VQX3WhiteboardToolbarViewController>(localParticipant, presenterName,
                                                                         presenterIsLocal, this, this);
    auto* toolbarView = toolbar->toolbarView();
    setToolbarViewController(std::move(toolbar));
    auto* view = new VQX3WhiteboardView(surface, toolbarView, this, std::move(drawing));
    view->setMouseTracking(true);
    setView(view);
    toolbarViewController()->setCollaboration(collaboration);
    installSliderToolbar();
    // The zoom tools follow the canvas's real magnification.
    connect(view->contentScrollView(), &VQX3MagnifyingScrollView::magnificationChanged, this,
            [this](double magnification) {
                if (auto* controller = toolbarViewController(); controller && controller->toolbarView()) {
                    // The qualified call goes past this class's override, which would set the
                    // magnification again from within its own change signal.
                    VQX3CollaborationComponentViewController::setZoomValue(magnification);
                    setLastZoomValue(magnification);
                }
            });
    m_toolsView = new VQX3WhiteboardToolsView(this, std::move(localParticipant), view->contentScrollView());
    // QWidget::hide() is named explicitly to get past the palette's own hide(), which fades out.
    // Here the palette must be hidden at once, before it has ever been shown.
    m_toolsView->QWidget::hide();
    connect(view, &VQX3SharingView::frameDidChange, this, &VQX3WhiteboardViewController::viewDidChangeFrame);
    view->installEventFilter(this);
    // Moves over the canvas are delivered to the canvas view rather than to the outer view, so
    // both are watched. Mouse tracking makes Qt send moves while no button is held, which the
    // showing of the bars depends on.
    view->canvasView()->installEventFilter(this);
    view->canvasView()->setMouseTracking(true);
    detachedWindow()->setMinimumSize(DetachedWindowMinimumSize);
}

VQX3WhiteboardViewController::~VQX3WhiteboardViewController() {
    if (auto* v = view()) {
        v->removeEventFilter(this);
    }
}

VQX3WhiteboardView* VQX3WhiteboardViewController::whiteboardView() const {
    return qobject_cast<VQX3WhiteboardView*>(view());
}

QWidget* VQX3WhiteboardViewController::paletteSuperview() const {
    return whiteboardView() ? whiteboardView()->contentScrollView() : nullptr;
}

// The tool is set first, because unsetCanvasDragable() already refreshes the pointer and has to
// see the new tool.
void VQX3WhiteboardViewController::chooseTool(unsigned tool) {
    whiteboardView()->whiteboardCanvas()->setTool(tool);
    unsetCanvasDragable();
    whiteboardView()->updateCursor();
}

// Clearing m_dragToolActive as well keeps a later zoom from turning dragging back on in
// setZoomValue().
void VQX3WhiteboardViewController::unsetCanvasDragable() {
    m_dragToolActive = false;
    whiteboardView()->setShouldDragCanvas(false);
}

// Remembers that the move tool is chosen even when the canvas is at its fitted size and dragging
// stays off. Zooming in later then enables dragging without another click.
void VQX3WhiteboardViewController::moveAreaClicked() {
    m_dragToolActive = true;
    auto* v = whiteboardView();
    v->setShouldDragCanvas(v->contentScrollView()->magnification() > fitToWindowFactor());
    v->whiteboardCanvas()->setTool(KXWhiteboardCanvas::MoveTool);
    // Needed although setShouldDragCanvas() also refreshes the pointer, as that happened while the
    // previous tool was still set.
    v->updateCursor();
}

void VQX3WhiteboardViewController::colorChanged(const QColor& color) {
    if (auto* v = whiteboardView()) {
        v->whiteboardCanvas()->setColor(color);
    }
}

void VQX3WhiteboardViewController::shouldRefreshCursorRect() {
    if (auto* v = whiteboardView()) {
        v->updateCursor();
    }
}

void VQX3WhiteboardViewController::setZoomValue(double value) {
    auto* v = whiteboardView();
    v->setShouldDragCanvas(value > fitToWindowFactor() && m_dragToolActive);
    v->contentScrollView()->setMagnification(value);
}

// Does nothing once the user has left the fitted size, so resizing the window keeps a zoom chosen
// by hand.
void VQX3WhiteboardViewController::fitToWindowSize() {
    if (!fittedToWindowSize()) {
        return;
    }
    const double factor = fitToWindowFactor();
    // Passing the fitted factor itself also ends dragging, since it isn't greater than the limit.
    // The call below then sets the same factor around the middle of the canvas.
    setZoomValue(factor);
    const QSizeF canvas = VQX3WhiteboardCanvasView::CanvasSize;
    whiteboardView()->contentScrollView()->setMagnification(factor, QPointF(canvas.width() / 2, canvas.height() / 2));
}

// Toggles the fitted state. Turning it off leaves the current zoom alone, because
// fitToWindowSize() returns early; turning it on refits at once.
void VQX3WhiteboardViewController::fitToWindowSizeAndPreserve() {
    setFittedToWindowSize(!fittedToWindowSize());
    fitToWindowSize();
}

void VQX3WhiteboardViewController::viewDidAppear() {
    setFittedToWindowSize(true);
    fitToWindowSize();
    if (auto* toolbar = toolbarViewController()) {
        toolbar->show();
        if (auto* whiteboardToolbar = qobject_cast<VQX3WhiteboardToolbarViewController*>(toolbar)) {
            whiteboardToolbar->viewDidAppear();
        }
    }
}

void VQX3WhiteboardViewController::mouseMoved() {
    showToolbars();
    if (inactiveTimer()) {
        // Stopping the old timer makes the delay count from the latest movement instead of the
        // first.
        inactiveTimer()->stopTimer();
    }
    // The timer can fire after the controller is gone, so the callback holds a guarded pointer
    // that becomes null on destruction.
    QPointer<VQX3WhiteboardViewController> guard(this);
    inactiveTimer() = VQX3Timer::scheduledTimerWithTimeInterval(BarsHideDelay, false, [guard] {
        if (guard) {
            guard->hideToolbars();
        }
    });
}

void VQX3WhiteboardViewController::showToolbars() {
    if (auto* toolbar = toolbarViewController()) {
        toolbar->show();
    }
    if (!isDetached()) {
        fadeRosterToggleButton(1.0);
    }
    // The palette has stricter conditions than the toolbar: no slide on show, not compact, and
    // setCompact() called at least once, so that it has been given a place by addToolsBar().
    if (contentMode() != VQX3CollaborationContentMode::Slide && m_toolsView && !m_compact && m_compactSet) {
        m_toolsView->show();
    }
}

void VQX3WhiteboardViewController::hideToolbars() {
    if (auto* toolbar = toolbarViewController()) {
        toolbar->hide();
    }
    if (!isDetached()) {
        fadeRosterToggleButton(0.0);
    }
    if (m_toolsView) {
        m_toolsView->hide();
    }
}

void VQX3WhiteboardViewController::fadeRosterToggleButton(double alpha) {
    if (!m_rosterToggleButton) {
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(m_rosterToggleButton->graphicsEffect());
    // The effect is created on first use and kept for later fades. The button takes ownership of
    // it through setGraphicsEffect().
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_rosterToggleButton);
        effect->setOpacity(1.0);
        m_rosterToggleButton->setGraphicsEffect(effect);
    }
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(RosterButtonFadeMs);
    // Starting from the current opacity avoids a jump when the direction is reversed halfway
    // through a fade.
    fade->setStartValue(effect->opacity());
    fade->setEndValue(alpha);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void VQX3WhiteboardViewController::setContentMode(VQX3CollaborationContentMode mode) {
    VQX3CollaborationComponentViewController::setContentMode(mode);
    if (!m_toolsView) {
        return;
    }
    if (mode == VQX3CollaborationContentMode::Slide) {
        m_toolsView->hide();
    } else if (mode == VQX3CollaborationContentMode::Live && !m_compact && m_compactSet) {
        m_toolsView->show();
    }
}

// Gives the gaps to the left, right, top and bottom edges. A 36 x 300 palette at (949, 150) in a
// 1000 x 600 view has 949, 15, 150 and 150.
VQX3WhiteboardViewController::Margins VQX3WhiteboardViewController::marginsOf(const QRectF& palette,
                                                                              const QSizeF& view) {
    return {palette.x(), view.width() - (palette.x() + palette.width()), palette.y(),
            view.height() - (palette.y() + palette.height())};
}

// Holds the palette to whichever edge was nearer on each axis, with ties going to the right and
// bottom. With margins 949, 15, 150 and 150 and a 36 x 300 palette, growing the view to 1200 x 800
// gives x = 1200 - (15 + 36) = 1149 and y = 800 - (150 + 300) = 350. When the left or top edge is
// nearer, that coordinate stays unchanged.
QPointF VQX3WhiteboardViewController::originAfterResize(const QPointF& current, const Margins& margins,
                                                        const QSizeF& palette, const QSizeF& view) {
    QPointF origin = current;
    if (margins.left >= margins.right) {
        origin.setX(view.width() - (margins.right + palette.width()));
    }
    if (margins.top >= margins.bottom) {
        origin.setY(view.height() - (margins.bottom + palette.height()));
    }
    return origin;
}

void VQX3WhiteboardViewController::addToolsBar() {
    QWidget* superview = paletteSuperview();
    if (!m_toolsView || !superview) {
        return;
    }
    // Qt hides a widget when it is given a new parent, so show() has to come after this.
    m_toolsView->setParent(superview);
    const QSizeF size = superview->size();
    const QSizeF palette = m_toolsView->size();
    // At the right, 15 points in, centred on the component's whole height (measured, as
    // the frame's origin is, from the scroll view's bottom edge).
    const double viewHeight = whiteboardView() ? whiteboardView()->height() : size.height();
    // Converted below to Qt's downward y. With a component 700 high, a scroll view 600 high and a
    // palette of 300, this is 350 - 150 = 200, and the top edge lands at 600 - 200 - 300 = 100.
    const double fromBottom = viewHeight / 2 - palette.height() / 2;
    m_toolsView->move(QPoint(int(size.width() - palette.width() - PaletteSideMargin),
                             int(size.height() - fromBottom - palette.height())));
    m_toolsView->show();
    // Measured straight after placing, so that a resize before any drag already has margins to
    // work from.
    m_margins = marginsOf(QRectF(m_toolsView->geometry()), size);
}

void VQX3WhiteboardViewController::removeToolsBar() {
    if (m_toolsView) {
        m_toolsView->removeFromCanvas();
    }
}

// Takes new margins after a drag; otherwise the next resize would place the palette by its old
// gaps.
void VQX3WhiteboardViewController::toolsViewDidDrag() {
    if (m_toolsView && paletteSuperview()) {
        m_margins = marginsOf(QRectF(m_toolsView->geometry()), QSizeF(paletteSuperview()->size()));
    }
}

// The margins are not measured again here. A palette held to the right or bottom edge therefore
// keeps the gap from its last placing or drag, even if a small view has forced it elsewhere in
// between. The zoom is refitted whether or not the palette was moved.
void VQX3WhiteboardViewController::viewDidChangeFrame() {
    if (m_toolsView && paletteSuperview() && m_compactSet && !m_compact) {
        m_toolsView->setFrameOrigin(originAfterResize(QPointF(m_toolsView->pos()), m_margins,
                                                      QSizeF(m_toolsView->size()), QSizeF(paletteSuperview()->size())));
    }
    fitToWindowSize();
}

// Swaps the palette and the user's tool for the move tool, and back again. Leaving the compact
// form goes through addToolsBar(), so the palette returns to its default place even if it had been
// dragged.
void VQX3WhiteboardViewController::setCompact(bool compact) {
    // The tool is remembered only when the compact form begins, so a second request
    // for it (left panel, then the application picker) keeps the user's tool.
    const bool wasCompact = m_compactSet && m_compact;
    m_compact = compact;
    m_compactSet = true;
    auto* canvas = whiteboardView()->whiteboardCanvas();
    if (compact) {
        removeToolsBar();
        if (!wasCompact) {
            m_lastUsedTool = canvas->tool();
        }
        canvas->setTool(KXWhiteboardCanvas::MoveTool);
    } else {
        addToolsBar();
        canvas->setTool(m_lastUsedTool);
    }
    // The tool was set directly on the canvas in both branches, so the pointer has to be refreshed
    // here.
    whiteboardView()->updateCursor();
}

// Asks for confirmation before erasing, and the erasing itself happens in the alert's callback,
// after this method has returned.
void VQX3WhiteboardViewController::clearWhiteboard() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("clearWhiteboard"));
    if (m_toolsView && !m_toolsView->canEraseWhiteboard()) {
        // Only a lecturer, moderator or presenter may erase everything.
        VQX3Log::warn("[%@] Clearing the whiteboard is not allowed for the local participant", ClassName);
        return;
    }
    const QString windowIdentifier = view() && view()->window() ? view()->window()->objectName() : QString();
    QPointer<VQX3WhiteboardViewController> guard(this);
    m_alerts.showAlertWithMessage(
        VQX3LocalizedString("VQX3WhiteboardViewController.confirmClear", "Do you want to erase all drawings?"),
        static_cast<VQX3AlertImageType>(2),
        QStringList{VQX3LocalizedString("VQX3Common.OK", "OK"), VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        windowIdentifier, [guard](qint64 index) {
            // The index follows the order of the button list: 0 is OK and 1 is Cancel. The guard
            // covers a controller destroyed while the alert was still open.
            if (!guard || index != 0) {
                return;
            }
            guard->whiteboardView()->whiteboardCanvas()->clearWhiteboardWithCompletionHandler(
                [](const std::optional<Error>& error) {
                    if (error) {
                        VQX3Log::error("[%@] %@", ClassName, error->description());
                    }
                });
        });
}

void VQX3WhiteboardViewController::didAddSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) {
    whiteboardView()->addWhiteboardSurface(surface);
}

// The removed surface itself is not looked at; the canvas is pointed at whatever the whiteboard
// now reports as active. If there is none, the canvas keeps what it has.
void VQX3WhiteboardViewController::didRemoveSurface(const std::shared_ptr<KXWhiteboardSurface>&) {
    if (auto active = m_whiteboard ? m_whiteboard->getActiveSurface() : nullptr) {
        whiteboardView()->setActiveSurface(active);
    }
}

void VQX3WhiteboardViewController::didSetActiveSurface(const std::shared_ptr<KXWhiteboardSurface>& surface) {
    whiteboardView()->setActiveSurface(surface);
}

// At the limit the request is dropped silently. Otherwise it is answered through the completion
// handler, which logs an error and ignores the other results.
void VQX3WhiteboardViewController::addSurface() {
    if (!m_whiteboard || m_whiteboard->surfaces().size() >= MaximumSurfaces) {
        return;
    }
    m_whiteboard->requestNewSurfaceWithCompletionHandler(
        [](const auto&, const auto&, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] %@", ClassName, error->description());
            }
        });
}

void VQX3WhiteboardViewController::stopSharing() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("stopSharing"));
    if (m_stopSharingHandler) {
        m_stopSharingHandler();
    }
}

// Only observes the movement: the event still goes to the base class, so drawing and panning are
// not blocked by showing the bars.
bool VQX3WhiteboardViewController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && (watched == view() || watched == whiteboardView()->canvasView())) {
        mouseMoved();
    }
    return VQX3CollaborationComponentViewController::eventFilter(watched, event);
}
