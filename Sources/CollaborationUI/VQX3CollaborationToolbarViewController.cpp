#include "VQX3CollaborationToolbarViewController.h"

#include "VQX3CollaborationToolbarView.h"
#include "VQX3CollaborationZoomingToolsView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Collaboration/VQX3Slider.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Support/VQX3ToolkitImages.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVariantAnimation>

VQX3CollaborationToolbarViewController::VQX3CollaborationToolbarViewController(
    std::shared_ptr<KXActiveParticipant> localParticipant, QString presenterName, bool presenterIsLocal,
    VQX3CollaborationToolbarViewControllerDelegate* delegate)
    : m_localParticipant(std::move(localParticipant)), m_presenterName(std::move(presenterName)),
      m_presenterIsLocal(presenterIsLocal), m_delegate(delegate) {
    if (m_localParticipant) {
        m_tokens.push_back(NotificationCenter::defaultCenter().addObserver(
            VQX3ActiveParticipantDidChangeRoleNotification, [this](const Notification& notification) {
                if (notification.object.value<std::shared_ptr<KXActiveParticipant>>() == m_localParticipant) {
                    updateStopSharingButtonState();
                }
            }));
    }
    setToolbarView(new VQX3CollaborationToolbarView);
}

VQX3CollaborationToolbarViewController::~VQX3CollaborationToolbarViewController() {
    if (m_view && !m_view->parent()) {
        delete m_view;
    }
}

void VQX3CollaborationToolbarViewController::setToolbarView(VQX3CollaborationToolbarView* view) {
    if (m_view && m_view != view && !m_view->parent()) {
        delete m_view;
    }
    m_view = view;
    wire();
    updateStopSharingButtonState();
    setPresenterName(m_presenterName);
}

void VQX3CollaborationToolbarViewController::logAction(const char* action) const {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QString::fromLatin1(action), ClassName);
}

void VQX3CollaborationToolbarViewController::wire() {
    auto* tools = m_view->zoomingToolsView();
    auto call = [this](const char* action, void (VQX3CollaborationToolbarViewControllerDelegate::*operation)()) {
        return [this, action, operation] {
            logAction(action);
            if (m_delegate) {
                (m_delegate->*operation)();
            }
        };
    };
    connect(tools->zoomInButton(), &QAbstractButton::clicked, this,
            call("zoomIn:", &VQX3CollaborationToolbarViewControllerDelegate::zoomIn));
    connect(tools->zoomOutButton(), &QAbstractButton::clicked, this,
            call("zoomOut:", &VQX3CollaborationToolbarViewControllerDelegate::zoomOut));
    connect(tools->fitToWindowSizeButton(), &QAbstractButton::clicked, this,
            call("fitToWindowSize:", &VQX3CollaborationToolbarViewControllerDelegate::fitToWindowSizeAndPreserve));
    connect(tools, &VQX3CollaborationZoomingToolsView::sliderValueChanged, this, [this](double value) {
        logAction("updateZoom:");
        if (m_delegate) {
            // The slider's value as the single-precision number it holds.
            m_delegate->setCustomZoomValue(double(float(value)));
        }
    });
    connect(m_view->detachButton(), &QAbstractButton::clicked, this, [this] {
        logAction("detachComponent:");
        if (m_delegate) {
            m_delegate->detachComponent();
        }
        // The pointer may have left the button with the view that moved.
        if (m_view) {
            m_view->detachButton()->setHover(false);
            m_view->detachButton()->update();
        }
    });
    connect(m_view->swapButton(), &QAbstractButton::clicked, this, [this] {
        logAction("swapComponents:");
        if (m_delegate) {
            m_delegate->swap();
        }
        if (m_view) {
            m_view->swapButton()->setHover(false);
            m_view->swapButton()->update();
        }
    });
    connect(m_view->stopSharingButton(), &QAbstractButton::clicked, this,
            call("stopSharing:", &VQX3CollaborationToolbarViewControllerDelegate::stopSharing));
    connect(m_view->fullscreenButton(), &QAbstractButton::clicked, this, [this] {
        logAction("toggleFullscreen:");
        toggleFullscreen();
    });
    connect(m_view->sliderButton(), &QAbstractButton::clicked, this, [this] {
        logAction("toggleSliderToolbar:");
        if (m_delegate) {
            m_delegate->toggleSliderToolbar();
        }
        updateSliderButton();
    });
}

void VQX3CollaborationToolbarViewController::setCollaboration(const std::shared_ptr<VQX3Collaboration>& collaboration) {
    m_collaboration = collaboration;
    observeCollaboration();
    updateStopSharingButtonState();
    updateSliderButton();
}

void VQX3CollaborationToolbarViewController::observeCollaboration() {
    m_collaborationTokens.clear();
    auto collaboration = m_collaboration.lock();
    if (!collaboration) {
        return;
    }
    auto& center = NotificationCenter::defaultCenter();
    auto refresh = [this](const Notification&) { updateSliderButton(); };
    // The call's notifications carry its id; the slider's carry the slider.
    const QVariant call = QVariant::fromValue(qint64(collaboration->callId()));
    const QVariant slider = QVariant::fromValue(static_cast<void*>(collaboration->slider().get()));
    for (const QString& name : {VQX3CollaborationServiceDidChangeCapabilitiesNotification,
                                VQX3RemoteControlDidStartNotification, VQX3RemoteControlDidEndNotification}) {
        m_collaborationTokens.push_back(center.addObserver(name, refresh, nullptr, call));
    }
    for (const QString& name : {VQX3SliderDidAddSlides, VQX3SliderDidRemoveSlides}) {
        m_collaborationTokens.push_back(center.addObserver(name, refresh, nullptr, slider));
    }
}

bool VQX3CollaborationToolbarViewController::slidesUsable(bool capabilityAllowed, int slideCount,
                                                          bool remoteControlActive, bool remoteControlLocal) {
    return capabilityAllowed && slideCount > 0 && !(remoteControlActive && remoteControlLocal);
}

void VQX3CollaborationToolbarViewController::updateSliderButton() {
    if (!m_view) {
        return;
    }
    const bool on = m_delegate && !m_delegate->sliderToolbarHidden();
    m_view->sliderButton()->setState(on);
    auto collaboration = m_collaboration.lock();
    const bool allowed = collaboration && KXCapability::isAllowed(collaboration->sliderCapability());
    const int slides = collaboration ? int(collaboration->slider()->slideNumbers().size()) : 0;
    auto sharing = collaboration ? collaboration->contentSharing() : nullptr;
    const bool usable = slidesUsable(allowed, slides, sharing && sharing->isRemoteControlActive(),
                                     sharing && sharing->isRemoteControlLocal());
    // An open slider can always be closed.
    m_view->sliderButton()->setEnabled(on || usable);
    m_view->showSliderButton(on || allowed);
    m_view->setSliderChevronShown(on);
}

void VQX3CollaborationToolbarViewController::setupRemoteControlButtonWithState(
    VQX3ContentSharing::RemoteControlState state) {
    using S = VQX3ContentSharing::RemoteControlState;
    VQX3HoverButton* button = m_view ? m_view->remoteControlButton() : nullptr;
    if (!button) {
        return;
    }
    m_remoteControlState = state;
    button->setEnabled(!m_delegate || m_delegate->contentMode() != VQX3CollaborationContentMode::Slide);
    auto image = [](const char* name) { return VQX3ToolkitImages::imageNamed(QLatin1String(name)); };
    if (state == S::Pending || state == S::Ending) {
        button->setNormalImage(image("remote_waiting_for_accept"));
        button->setHoverImage(image("remote_waiting_for_accept"));
    } else if (state == S::Established) {
        button->setNormalImage(image("Remote_On"));
        button->setHoverImage(image("remote_hover"));
    } else {
        button->setNormalImage(image("collaboration-grantCtrl-n"));
        button->setHoverImage(image("collaboration-grantCtrl-h"));
        button->setDisabledImage(image("collaboration-grantCtrl-d"));
        button->setDisabledHoverImage(image("collaboration-grantCtrl-d"));
    }
    QPointer<VQX3CollaborationToolbarViewController> guard(this);
    auto message = [guard] {
        if (!guard) {
            return QString();
        }
        if (guard->m_delegate && guard->m_delegate->contentMode() == VQX3CollaborationContentMode::Slide) {
            return VQX3LocalizedString("VQX3CollaborationToolbarViewController.remoteControlSliderMode",
                                       "Remote Control is disabled during slider mode");
        }
        if (guard->m_remoteControlState == S::Pending || guard->m_remoteControlState == S::Ending) {
            return VQX3LocalizedString("VQX3RemoteControlToolbarButtonPendingTooltip", "Your request is pending");
        }
        return VQX3LocalizedString("VQX3RemoteControlToolbarButtonTooltip",
                                   "Request control of the computer that is sharing");
    };
    button->setCustomTooltipMessageBlock(message);
    // What a screen reader reads follows the same message.
    button->setCustomToolTip(message());
}

VQX3CollaborationToolbarMode VQX3CollaborationToolbarViewController::mode() const {
    return m_view ? m_view->mode() : VQX3CollaborationToolbarMode::Extended;
}

void VQX3CollaborationToolbarViewController::setMode(VQX3CollaborationToolbarMode mode) {
    if (m_view) {
        m_view->layoutForMode(mode);
        updateStopSharingButtonState();
    }
}

void VQX3CollaborationToolbarViewController::show() {
    animateToolbarHeight(VQX3CollaborationToolbarView::ToolbarHeight);
}

void VQX3CollaborationToolbarViewController::hide() { animateToolbarHeight(0); }

int VQX3CollaborationToolbarViewController::toolbarHeight() const {
    return m_view && m_view->isVisible() ? m_view->height() : 0;
}

void VQX3CollaborationToolbarViewController::animateToolbarHeight(int height) {
    if (!m_view) {
        return;
    }
    if (m_heightAnimation) {
        m_heightAnimation->stop();
        m_heightAnimation->deleteLater();
    }
    const int from = m_view->isVisible() ? m_view->height() : 0;
    if (from == height && (height > 0) == m_view->isVisible()) {
        return;
    }
    // The toolbar grows from, or shrinks to, nothing over the usual animation time; at
    // nothing it leaves the layout.
    m_view->setFixedHeight(from);
    m_view->setVisible(true);
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(ToolbarAnimationMs);
    animation->setStartValue(from);
    animation->setEndValue(height);
    QPointer<VQX3CollaborationToolbarView> view = m_view;
    connect(animation, &QVariantAnimation::valueChanged, this, [view](const QVariant& value) {
        if (view) {
            view->setFixedHeight(value.toInt());
        }
    });
    connect(animation, &QVariantAnimation::finished, this, [this, view, animation, height] {
        if (m_heightAnimation == animation) {
            m_heightAnimation = nullptr;
        }
        animation->deleteLater();
        if (view) {
            view->setFixedHeight(height > 0 ? height : VQX3CollaborationToolbarView::ToolbarHeight);
            view->setVisible(height > 0);
        }
    });
    m_heightAnimation = animation;
    animation->start();
}

bool VQX3CollaborationToolbarViewController::mayStopSharing(const KXActiveParticipant* localParticipant) {
    return localParticipant &&
           (localParticipant->isLecturer() || localParticipant->isModerator() || localParticipant->isPresenter());
}

void VQX3CollaborationToolbarViewController::updateStopSharingButtonState() {
    if (!m_view) {
        return;
    }
    auto collaboration = m_collaboration.lock();
    const bool allowed =
        mayStopSharing(m_localParticipant.get()) || (collaboration && collaboration->isBFCPCollaboration());
    m_view->stopSharingButton()->setEnabled(allowed);
    // A role that changes while the bar shows fades the button in or out.
    m_view->setStopSharingButtonShown(allowed && m_view->showsStopSharingButton() &&
                                          !m_view->isSuppressed(m_view->stopSharingButton()),
                                      m_view->isVisible());
}

void VQX3CollaborationToolbarViewController::setPresenterName(const QString& name) {
    m_presenterName = name;
    QString text;
    if (m_presenterIsLocal) {
        text = VQX3LocalizedString("VQX3ContentSharing.localPresenter.description", "You are sharing");
    } else if (!name.isEmpty()) {
        text = VQX3LocalizedString("VQX3ContentSharingPresenterDescriptionWithAttribute", "%@ is sharing")
                   .replace(QStringLiteral("%@"), name);
    } else {
        VQX3Log::warn("[%@] try to set empty presenter name", ClassName);
    }
    if (m_view) {
        // The name, where the text holds it, in bold.
        m_view->setPresenterText(text, name);
    }
}

void VQX3CollaborationToolbarViewController::toggleFullscreen() {
    // The window the toolbar is in: the conference window, or the component's own once
    // detached.
    QWidget* holder = m_view->window();
    if (holder && holder != m_view) {
        if (holder->isFullScreen()) {
            holder->showNormal();
        } else {
            holder->showFullScreen();
        }
    }
    m_view->fullscreenButton()->setHover(false);
    m_view->refreshFullscreenButtonState();
}
