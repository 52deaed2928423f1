#include "VQX3VideoComponentMainOverlayView.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Video/VQX3VideoButtons.h"
#include "Sources/Video/VQX3VideoComponentDelegate.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>

namespace {

QString detachTooltip(bool detached) {
    return detached ? VQX3LocalizedString("VQX3ContentSharing.attachButton.tooltip", "Collapse to conference window")
                    : VQX3LocalizedString("VQX3ContentSharing.detachButton.tooltip", "Open in a separate window");
}

VQX3VideoButtons::Images mainImages(const QString& name) {
    const QString base = QStringLiteral("conference_video_main_") + name;
    return {base + QStringLiteral("_normal"), base + QStringLiteral("_hover"), base + QStringLiteral("_disabled")};
}

} // namespace

VQX3VideoComponentMainOverlayView::VQX3VideoComponentMainOverlayView(VQX3VideoComponentDelegate* delegate,
                                                                     QObject* delegateGuard, QWidget* parent)
    : VQX3VideoComponentOverlayView(delegate, delegateGuard, parent) {
    setObjectName(VQX3AutomationVideoComponentMainOverlayViewIdentifier);
    m_left = new QWidget(this);
    m_left->setObjectName(VQX3AutomationVideoComponentMainOverlayLeftButtonsIdentifier);
    m_right = new QWidget(this);
    m_right->setObjectName(VQX3AutomationVideoComponentMainOverlayRightButtonsIdentifier);
    auto* left = new QHBoxLayout(m_left);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    auto* right = new QHBoxLayout(m_right);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(6);

    m_detach = VQX3VideoButtons::toggleButton(m_left, VQX3AutomationVideoComponentMainOverlayDetachButtonIdentifier,
                                              mainImages(QStringLiteral("detach")),
                                              mainImages(QStringLiteral("attach")), detachTooltip);
    // No tooltip of its own; named for screen readers.
    m_swap = VQX3VideoButtons::hoverButton(m_left, VQX3AutomationVideoComponentMainOverlaySwapButtonIdentifier,
                                           mainImages(QStringLiteral("swap")), QString());
    m_swap->setAccessibleName(VQX3LocalizedString("VQX3VideoComponentOverlay.swap.accessibleName", "Swap windows"));
    m_swap->setEnabled(false);
    m_swap->hide();
    left->addWidget(m_detach);
    left->addWidget(m_swap);

    m_quality = new QLabel(m_right);
    m_quality->setObjectName(VQX3AutomationVideoComponentMainOverlayNetworkIndicatorIdentifier);
    m_quality->setFixedSize(16, 16);
    m_quality->setScaledContents(true);
    m_layout = VQX3VideoButtons::hoverButton(
        m_right, VQX3AutomationConferenceRosterLayoutsControlButtonIdentifier, mainImages(QStringLiteral("layout")),
        VQX3LocalizedString("VQX3VideoComponentMainOverlayViewLayoutButtonTooltip", "Layout controls"));
    const QString fullscreenTip =
        VQX3LocalizedString("VQX3VideoComponentMainOverlayViewFullScreenButtonTooltip", "Expand to full screen");
    m_fullscreen = VQX3VideoButtons::toggleButton(
        m_right, VQX3AutomationVideoComponentFullscreenButtonIdentifier, mainImages(QStringLiteral("fullscreen_off")),
        mainImages(QStringLiteral("fullscreen_on")), [fullscreenTip](bool) { return fullscreenTip; });
    right->addWidget(m_quality, 0, Qt::AlignVCenter);
    right->addWidget(m_layout);
    right->addWidget(m_fullscreen);

    m_leftFade = new QGraphicsOpacityEffect(m_left);
    m_leftFade->setOpacity(1.0);
    m_left->setGraphicsEffect(m_leftFade);
    m_rightFade = new QGraphicsOpacityEffect(m_right);
    m_rightFade->setOpacity(1.0);
    m_right->setGraphicsEffect(m_rightFade);

    // The states follow the component, not the click.
    reportClicks(m_detach, &VQX3VideoComponentDelegate::detachButtonClicked,
                 [this] { m_detach->setState(!m_detach->state()); });
    reportClicks(m_swap, &VQX3VideoComponentDelegate::swapButtonClicked);
    reportClicks(m_layout, &VQX3VideoComponentDelegate::layoutButtonClicked);
    reportClicks(m_fullscreen, &VQX3VideoComponentDelegate::fullscreenButtonClicked,
                 [this] { refreshFullscreenButtonState(); });
    layoutGroups();
}

VQX3VideoComponentMainOverlayView::~VQX3VideoComponentMainOverlayView() {
    if (m_hideTimer) {
        m_hideTimer->stopTimer();
    }
    if (m_observedWindow) {
        m_observedWindow->removeEventFilter(this);
    }
}

void VQX3VideoComponentMainOverlayView::setLayoutButtonEnabled(bool enabled) { m_layout->setEnabled(enabled); }

void VQX3VideoComponentMainOverlayView::setSwapButtonEnabled(bool enabled) {
    m_swap->setEnabled(enabled);
    m_swap->setVisible(enabled);
    layoutGroups();
}

void VQX3VideoComponentMainOverlayView::setDetachButtonEnabled(bool enabled) { m_detach->setEnabled(enabled); }

void VQX3VideoComponentMainOverlayView::setDetachButtonState(bool detached) {
    m_detach->setState(detached);
    VQX3VideoButtons::setTooltip(m_detach, detachTooltip(detached));
}

void VQX3VideoComponentMainOverlayView::showButtons() {
    m_shown = true;
    if (m_animating) {
        return;
    }
    m_animating = true;
    fadeTo(1.0);
}

void VQX3VideoComponentMainOverlayView::pointerMoved() {
    showButtons();
    if (m_hideTimer) {
        m_hideTimer->stopTimer();
    }
    QPointer<VQX3VideoComponentMainOverlayView> guard(this);
    m_hideTimer = VQX3Timer::scheduledTimerWithTimeInterval(HideAfterSeconds, false, [guard] {
        if (guard) {
            guard->m_shown = false;
            guard->fadeTo(0.0);
        }
    });
}

void VQX3VideoComponentMainOverlayView::fadeTo(double opacity) {
    for (QGraphicsOpacityEffect* effect : {m_leftFade, m_rightFade}) {
        auto* animation = new QPropertyAnimation(effect, "opacity", effect);
        animation->setDuration(500);
        animation->setEndValue(opacity);
        if (opacity > 0 && effect == m_rightFade) {
            connect(animation, &QPropertyAnimation::finished, this, [this] { m_animating = false; });
        }
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void VQX3VideoComponentMainOverlayView::refreshFullscreenButtonState() {
    QWidget* shown = window();
    m_fullscreen->setState(shown && shown->isFullScreen());
}

void VQX3VideoComponentMainOverlayView::layoutGroups() {
    m_left->adjustSize();
    m_right->adjustSize();
    m_left->move(6, 6);
    m_right->move(width() - 6 - m_right->width(), 6);
    updateMask();
}

void VQX3VideoComponentMainOverlayView::resizeEvent(QResizeEvent* event) {
    VQX3VideoComponentOverlayView::resizeEvent(event);
    layoutGroups();
}

bool VQX3VideoComponentMainOverlayView::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        QWidget* now = window();
        if (now != m_observedWindow) {
            if (m_observedWindow) {
                m_observedWindow->removeEventFilter(this);
            }
            m_observedWindow = now;
            if (now && now != this) {
                now->installEventFilter(this);
            }
        }
        refreshFullscreenButtonState();
    }
    return VQX3VideoComponentOverlayView::event(event);
}

bool VQX3VideoComponentMainOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_observedWindow && event->type() == QEvent::WindowStateChange) {
        refreshFullscreenButtonState();
    }
    return false;
}
