/*
 * Runs a shared-content view: its zoom, its slider row, its slide content, its detaching and its
 * network message. Zoom value and fitted flag are kept per content mode in m_zoomSettings, and the
 * accessors work on the entry of the current mode, so a mode change must come before any zoom call
 * meant for the new mode. When m_zoomsContentScrollView is set, a zoom goes to the scroll view
 * first and comes back to the tools through its signal; otherwise the tools are set directly.
 * Picking a thumbnail creates the slide content, switches mode and then loads the image, whose
 * callbacks set the zoom.
 */
#include "VQX3CollaborationComponentViewController.h"

#include "VQX3CollaborationToolbarView.h"
#include "VQX3CollaborationZoomingToolsView.h"
#include "VQX3MagnifyingScrollView.h"
#include "VQX3MessageView.h"
#include "VQX3SharingView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

VQX3CollaborationComponentViewController::VQX3CollaborationComponentViewController(
    std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate)
    : m_delegate(std::move(delegate)) {}

VQX3CollaborationComponentViewController::~VQX3CollaborationComponentViewController() {
    if (m_inactiveTimer) {
        m_inactiveTimer->stopTimer();
    }
    // Both slide controllers were given this object as their delegate, so they go while its other
    // members still exist.
    releaseSlideControllers();
}

void VQX3CollaborationComponentViewController::releaseSlideControllers() {
    m_sliderContent.reset();
    m_sliderToolbar.reset();
}

void VQX3CollaborationComponentViewController::setZoomsContentScrollView(bool zooms) {
    m_zoomsContentScrollView = zooms;
    auto* sharing = sharingView();
    if (!zooms || !sharing) {
        return;
    }
    // The zoom tools follow the scroll view's real magnification, by whatever route it changes.
    connect(sharing->contentScrollView(), &VQX3MagnifyingScrollView::magnificationChanged, this,
            [this](double magnification) {
                setLastZoomValue(magnification);
                if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
                    m_toolbarViewController->toolbarView()->zoomingToolsView()->setZoomValue(magnification);
                }
            });
}

void VQX3CollaborationComponentViewController::setCollaboration(
    const std::shared_ptr<VQX3Collaboration>& collaboration) {
    m_collaboration = collaboration;
    // The tokens for the previous collaboration are dropped first, also when the new one is null,
    // so its notifications no longer count here.
    m_serviceTokens.clear();
    if (!collaboration) {
        return;
    }
    // Only this call's collaboration counts; it is not kept alive here.
    std::weak_ptr<VQX3Collaboration> weak = collaboration;
    // The notification's object must be the same shared pointer as this call's collaboration;
    // another one, or one already destroyed, gives false.
    auto own = [weak](const Notification& n) {
        auto collaboration = weak.lock();
        return collaboration && n.object.value<std::shared_ptr<VQX3Collaboration>>() == collaboration;
    };
    auto& center = NotificationCenter::defaultCenter();
    m_serviceTokens.push_back(center.addObserver(VQX3CollaborationServiceDidBecomeUnavailableNotification,
                                                 [this, own](const Notification& n) {
                                                     if (own(n)) {
                                                         serviceUnavailableMessageView()->fadeTo(1.0);
                                                     }
                                                 }));
    m_serviceTokens.push_back(
        center.addObserver(VQX3CollaborationServiceDidBecomeAvailableNotification, [this, own](const Notification& n) {
            // The message is not created just to be hidden: with no earlier outage there is
            // nothing to fade.
            if (own(n) && m_serviceUnavailableMessageView) {
                m_serviceUnavailableMessageView->fadeTo(0.0);
            }
        }));
}

// Built on first use and kept. It is placed again on each call because the toolbar and the row may
// have changed since.
VQX3MessageView* VQX3CollaborationComponentViewController::serviceUnavailableMessageView() {
    if (!m_serviceUnavailableMessageView) {
        m_serviceUnavailableMessageView = new VQX3MessageView(
            QString(),
            VQX3LocalizedString("VQX3CollaborationUnavailableError.Message", "Network Problem. Reconnecting\u2026"),
            sharingView());
        // Starts invisible so that the first fadeTo(1.0) has something to fade from.
        m_serviceUnavailableMessageView->setOpacity(0.0);
        if (auto* sharing = sharingView()) {
            connect(sharing, &VQX3SharingView::frameDidChange, m_serviceUnavailableMessageView,
                    [this] { placeServiceUnavailableMessageView(); });
        }
    }
    placeServiceUnavailableMessageView();
    return m_serviceUnavailableMessageView;
}

void VQX3CollaborationComponentViewController::placeServiceUnavailableMessageView() {
    auto* sharing = sharingView();
    if (!m_serviceUnavailableMessageView || !sharing) {
        return;
    }
    // Across the top of the content, below the toolbar and the slider row.
    const int top = sharing->toolbarView() ? sharing->toolbarView()->height() : 0;
    // A hidden row takes no room: with a toolbar 30 high the message then starts at 30, and at 30
    // plus SliderRowHeight while the row is open.
    const int row = sharing->sliderToolbarViewHidden() ? 0 : VQX3SharingView::SliderRowHeight;
    m_serviceUnavailableMessageView->setGeometry(0, top + row, sharing->width(), 40);
    m_serviceUnavailableMessageView->raise();
}

void VQX3CollaborationComponentViewController::installSliderToolbar() {
    auto collaboration = m_collaboration.lock();
    auto* sharing = sharingView();
    // Needs a live collaboration and a loaded view, and runs only once: a second layout on the
    // same row would be refused by Qt.
    if (!collaboration || !sharing || m_sliderToolbar) {
        return;
    }
    m_sliderToolbar = std::make_unique<VQX3SliderToolbarViewController>(collaboration->slider(), this);
    auto* row = sharing->sliderToolbarContainerView();
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sliderToolbar->view());
    // The row may have been opened or closed before there was a toolbar, so the view takes over
    // the current state.
    m_sliderToolbar->view()->setVisible(!m_sliderToolbarHidden);
}

// Created on first use, when the slider is read from the collaboration; with no collaboration
// alive the controller gets a null slider. The new view is handed to the sharing view at once.
// releaseSlideControllers() makes the next call build a new one.
VQX3SliderContentViewController* VQX3CollaborationComponentViewController::sliderContentViewController() {
    if (!m_sliderContent) {
        auto collaboration = m_collaboration.lock();
        m_sliderContent =
            std::make_unique<VQX3SliderContentViewController>(collaboration ? collaboration->slider() : nullptr, this);
        if (auto* sharing = sharingView()) {
            sharing->setSlideContentSubview(m_sliderContent->view());
        }
    }
    return m_sliderContent.get();
}

QWidget* VQX3CollaborationComponentViewController::sliderToolbarView() {
    return m_sliderToolbar ? m_sliderToolbar->view() : nullptr;
}

VQX3MagnifiedDocumentView* VQX3CollaborationComponentViewController::sliderContentView() {
    return sliderContentViewController()->view();
}

void VQX3CollaborationComponentViewController::didSelectThumbnailWithSlideNumber(qint64 slideNumber) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("didSelectThumbnailWithSlideNumber:"), ClassName);
    // Called for its effect: the slide view must be in the sharing view before the mode changes,
    // because setContentMode() ends by applying a zoom to that content.
    sliderContentViewController();
    setContentMode(VQX3CollaborationContentMode::Slide);
    // Comes last, so that the fetch and load callbacks, which zoom the current mode, find Slide
    // mode set.
    sliderContentViewController()->showImageWithSlideNumber(slideNumber);
}

void VQX3CollaborationComponentViewController::didSelectLiveMode() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("didSelectLiveMode"),
                   ClassName);
    setContentMode(VQX3CollaborationContentMode::Live);
    if (m_sliderToolbar) {
        m_sliderToolbar->resetSliderSelection();
    }
}

void VQX3CollaborationComponentViewController::sliderContentViewControllerDidStartFetchingImage() {
    // Each newly chosen slide starts at 100 %.
    m_zoomSettings[VQX3CollaborationContentMode::Slide] = VQX3CollaborationZoomSettings();
    applyZoomSettings();
}

void VQX3CollaborationComponentViewController::sliderContentViewControllerDidLoadImage() {
    // A slide larger than the view is fitted; a smaller one stays at 100 %.
    if (fitToWindowFactor() < 1.0) {
        // The flag has to be set first, since fitToWindowSize() returns at once without it.
        setFittedToWindowSize(true);
        fitToWindowSize();
    } else {
        applyZoomSettings();
    }
}

void VQX3CollaborationComponentViewController::setToolbarViewController(
    std::unique_ptr<VQX3CollaborationToolbarViewController> controller) {
    // Destroys the previous controller, if any. The new toolbar gets its zoom state with the next
    // applyZoomSettings(), for instance from viewDidAppear().
    m_toolbarViewController = std::move(controller);
}

VQX3SharingView* VQX3CollaborationComponentViewController::sharingView() const {
    return qobject_cast<VQX3SharingView*>(view());
}

bool VQX3CollaborationComponentViewController::fittedToWindowSize() const {
    // A mode with no entry yet reads as default settings, and reading does not create one.
    return m_zoomSettings.value(m_contentMode).fittedToWindowSize();
}

void VQX3CollaborationComponentViewController::setFittedToWindowSize(bool fitted) {
    // Stores the choice even without a toolbar; the button is then simply not updated.
    m_zoomSettings[m_contentMode].setFittedToWindowSize(fitted);
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        m_toolbarViewController->toolbarView()->zoomingToolsView()->fitToWindowSizeButton()->setState(fitted);
    }
}

double VQX3CollaborationComponentViewController::lastZoomValue() const {
    return m_zoomSettings.value(m_contentMode).zoomValue();
}

void VQX3CollaborationComponentViewController::setLastZoomValue(double value) {
    m_zoomSettings[m_contentMode].setZoomValue(value);
}

void VQX3CollaborationComponentViewController::setZoomValue(double value) {
    setLastZoomValue(value);
    // With a zooming scroll view the tools are left alone here: they follow through
    // magnificationChanged, so they show the magnification the view really took.
    if (m_zoomsContentScrollView) {
        setScrollViewMagnification(value);
        return;
    }
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        m_toolbarViewController->toolbarView()->zoomingToolsView()->setZoomValue(value);
    }
}

// Gives the factor that would fit the content if the scroll view were larger or smaller by the
// deltas, height first. A view 600 high with a height delta of -100 is measured as 500. Without a
// sharing view the answer is 1.0.
double VQX3CollaborationComponentViewController::fitToWindowFactorWithDeltas(double heightDelta,
                                                                             double widthDelta) const {
    auto* sharing = sharingView();
    if (!sharing) {
        return 1.0;
    }
    const QSizeF scroll = sharing->contentScrollView()->size();
    return VQX3MagnifyingScrollView::fitFactor(QSizeF(scroll.width() + widthDelta, scroll.height() + heightDelta),
                                               sharing->contentSubviewSize());
}

// Safe to call after any change of size: it acts only while the current mode is marked as fitted,
// so a zoom chosen by hand is kept.
void VQX3CollaborationComponentViewController::fitToWindowSize() {
    if (!fittedToWindowSize()) {
        return;
    }
    const double factor = fitToWindowFactor();
    setZoomValue(factor);
    // Needed where m_zoomsContentScrollView is off, because setZoomValue() then updates only the
    // tools.
    setScrollViewMagnification(factor);
}

void VQX3CollaborationComponentViewController::applyZoomSettings() {
    // Writes back the value it reads, but this also brings the fit button in line with the current
    // mode, which may have just changed.
    setFittedToWindowSize(fittedToWindowSize());
    if (fittedToWindowSize()) {
        fitToWindowSize();
    } else {
        setZoomValue(lastZoomValue());
    }
}

void VQX3CollaborationComponentViewController::setScrollViewMagnification(double magnification) {
    if (auto* sharing = sharingView()) {
        sharing->contentScrollView()->setMagnification(magnification);
    }
}

namespace {
// Zoom steps start from the value the tools show, or from 1.0 when there is no toolbar.
double currentToolsValue(VQX3CollaborationToolbarViewController* toolbar) {
    return toolbar && toolbar->toolbarView() ? toolbar->toolbarView()->zoomingToolsView()->zoomValue() : 1.0;
}
} // namespace

void VQX3CollaborationComponentViewController::zoomIn() {
    // Stepping ends fitting; otherwise the next fitToWindowSize() would replace the chosen value.
    setFittedToWindowSize(false);
    // The last step is cut short: from half a step below the maximum, the result is the maximum
    // itself.
    setZoomValue(std::min(currentToolsValue(m_toolbarViewController.get()) + VQX3CollaborationZoomSettings::ZoomStep,
                          VQX3CollaborationZoomSettings::MaximumMagnification));
}

void VQX3CollaborationComponentViewController::zoomOut() {
    setFittedToWindowSize(false);
    setZoomValue(std::max(currentToolsValue(m_toolbarViewController.get()) - VQX3CollaborationZoomSettings::ZoomStep,
                          VQX3CollaborationZoomSettings::MinimumMagnification));
}

void VQX3CollaborationComponentViewController::setCustomZoomValue(double value) {
    setFittedToWindowSize(false);
    setZoomValue(value);
}

// Works as a toggle where the scroll view zooms, and otherwise only marks the mode as fitted.
// Switching off keeps the magnification: content fitted at 0.6 stays at 0.6, because
// fitToWindowSize() then returns early, but no longer follows the window.
void VQX3CollaborationComponentViewController::fitToWindowSizeAndPreserve() {
    if (!m_zoomsContentScrollView) {
        setFittedToWindowSize(true);
        return;
    }
    setFittedToWindowSize(!fittedToWindowSize());
    fitToWindowSize();
}

void VQX3CollaborationComponentViewController::detachComponent() {
    if (isDetached()) {
        attach();
    } else {
        // A compact toolbar is extended before the component leaves its place, so it is never
        // compact at the moment of detaching.
        if (m_toolbarViewController && m_toolbarViewController->mode() == VQX3CollaborationToolbarMode::Compact) {
            m_toolbarViewController->setMode(VQX3CollaborationToolbarMode::Extended);
        }
        detach();
    }
    // Asks isDetached() again instead of assuming the result, so the toolbar shows the state
    // actually reached.
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        m_toolbarViewController->toolbarView()->setDetached(isDetached());
    }
}

void VQX3CollaborationComponentViewController::swap() {
    if (auto delegate = swapDelegate()) {
        delegate->swapComponents();
    }
    // The swap may have changed where this component sits, so the state is read after the delegate
    // has run.
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        m_toolbarViewController->toolbarView()->setDetached(isDetached());
    }
}

void VQX3CollaborationComponentViewController::setContentMode(VQX3CollaborationContentMode mode) {
    // Choosing another slide while in Slide mode stops here, so the zoom then changes only through
    // the image callbacks.
    if (mode == m_contentMode) {
        return;
    }
    // Set before anyone is told, since the zoom accessors and anything the host asks back depend
    // on it.
    m_contentMode = mode;
    if (auto host = m_delegate.lock()) {
        host->collaborationComponentViewControllerDidChangeContentMode(this, mode);
    }
    if (auto* sharing = sharingView()) {
        sharing->setContentMode(mode);
    }
    // Last, because the fit is measured on the content that the sharing view shows for the new
    // mode.
    applyZoomSettings();
}

void VQX3CollaborationComponentViewController::toggleSliderToolbar() {
    if (!m_sliderToolbarHidden) {
        // Closing the row returns to Live before the row moves, so the fit worked out for the
        // closing animation is that of the live content.
        setContentMode(VQX3CollaborationContentMode::Live);
    }
    setSliderToolbarHidden(!m_sliderToolbarHidden);
}

void VQX3CollaborationComponentViewController::setSliderToolbarHidden(bool hidden) {
    if (hidden == m_sliderToolbarHidden) {
        return;
    }
    VQX3Log::debug("[%@] Toggling slider toolbar to hidden '%hhd'.. { Called from: %@ }", ClassName, hidden, ClassName);
    m_sliderToolbarHidden = hidden;
    auto* sharing = sharingView();
    // Fitted content is sized, during the same animation, for the room the row leaves
    // it; the vertical scroller stays as it was meanwhile rather than flash.
    m_sliderRowFitted = fittedToWindowSize() && sharing;
    // Worked out before the row moves: hiding gives its height back to the content (plus), showing
    // takes it away (minus).
    m_sliderRowTargetMagnification =
        m_sliderRowFitted ? fitToWindowFactorWithDeltas(hidden ? SliderRowDelta : -SliderRowDelta, 0) : 1.0;
    m_sliderRowStartMagnification = sharing ? sharing->contentScrollView()->magnification() : 1.0;
    if (m_sliderToolbar && !hidden) {
        // In the row only while it is open; it leaves once the row has closed.
        m_sliderToolbar->view()->setVisible(true);
    }
    if (sharing) {
        if (m_sliderRowFitted) {
            m_sliderRowScrollerPolicy = sharing->contentScrollView()->verticalScrollBarPolicy();
            sharing->contentScrollView()->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        // Connected once for the life of the view. The handlers read the target, start and fitted
        // values from members, so each later toggle reuses them with fresh numbers.
        if (!m_sliderRowConnected) {
            m_sliderRowConnected = true;
            connect(sharing, &VQX3SharingView::sliderRowAnimationStep, this, [this](double progress) {
                // Moves in a straight line from start to target: from 0.8 to 0.6, a progress of
                // 0.5 gives 0.7.
                if (m_sliderRowFitted) {
                    setScrollViewMagnification(m_sliderRowStartMagnification +
                                               (m_sliderRowTargetMagnification - m_sliderRowStartMagnification) *
                                                   progress);
                }
                placeServiceUnavailableMessageView();
            });
            connect(sharing, &VQX3SharingView::sliderRowAnimationFinished, this, [this](bool rowHidden) {
                if (m_sliderRowFitted) {
                    // Stores the exact target as the mode's zoom value, whatever the last
                    // animation step came to.
                    setZoomValue(m_sliderRowTargetMagnification);
                    setScrollViewMagnification(m_sliderRowTargetMagnification);
                    if (auto* view = sharingView()) {
                        view->contentScrollView()->setVerticalScrollBarPolicy(m_sliderRowScrollerPolicy);
                    }
                    m_sliderRowFitted = false;
                }
                // Checks the current flag as well as the finished animation, so a row that has
                // been reopened meanwhile keeps its toolbar visible.
                if (rowHidden && m_sliderToolbar && m_sliderToolbarHidden) {
                    m_sliderToolbar->view()->setVisible(false);
                }
            });
        }
        // Comes after the connections and the start and target values, which the animation steps
        // rely on.
        sharing->setSliderToolbarViewHidden(hidden);
    }
    if (m_toolbarViewController) {
        m_toolbarViewController->updateSliderButton();
    }
    placeServiceUnavailableMessageView();
    if (hidden && m_sliderToolbar) {
        // The next opening shows the newest slides with nothing selected.
        m_sliderToolbar->resetSliderSelection();
        m_sliderToolbar->scrollToLastThumbnail();
    }
}

void VQX3CollaborationComponentViewController::setCanDetach(bool canDetach) {
    VQX3DetachableViewController::setCanDetach(canDetach);
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        auto* toolbar = m_toolbarViewController->toolbarView();
        // Stays enabled while detached even if detaching is not allowed, because the same button
        // attaches the component again.
        toolbar->detachButton()->setEnabled(canDetach || isDetached());
        toolbar->setDetached(isDetached());
    }
}

void VQX3CollaborationComponentViewController::setDetached(bool detached) {
    // The base class records the state first; isDetached() below reads it.
    VQX3DetachableViewController::setDetached(detached);
    if (!m_zoomsContentScrollView) {
        return;
    }
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        m_toolbarViewController->toolbarView()->detachButton()->setEnabled(canDetach() || isDetached());
    }
    // Brings the layout up to date now, so the fit uses the scroll view's new size and not the one
    // from before the move.
    if (auto* sharing = sharingView(); sharing && sharing->layout()) {
        sharing->layout()->activate();
    }
    fitToWindowSize();
}

void VQX3CollaborationComponentViewController::setCanSwap(bool canSwap) {
    if (m_toolbarViewController && m_toolbarViewController->toolbarView()) {
        m_toolbarViewController->toolbarView()->swapButton()->setEnabled(canSwap);
    }
}

// Applies the stored zoom of the current mode once the view is on screen and can be measured.
void VQX3CollaborationComponentViewController::viewDidAppear() { applyZoomSettings(); }
