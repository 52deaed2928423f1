#include "VQX3CollaborationToolbarViewController.h"

#include "VQX3CollaborationToolbarView.h"
#include "VQX3CollaborationZoomingToolsView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QAbstractButton>
#include <QLabel>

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

void VQX3CollaborationToolbarViewController::wire() {
    auto* tools = m_view->zoomingToolsView();
    auto call = [this](void (VQX3CollaborationToolbarViewControllerDelegate::*operation)()) {
        return [this, operation] {
            if (m_delegate) {
                (m_delegate->*operation)();
            }
        };
    };
    connect(tools->zoomInButton(), &QAbstractButton::clicked, this,
            call(&VQX3CollaborationToolbarViewControllerDelegate::zoomIn));
    connect(tools->zoomOutButton(), &QAbstractButton::clicked, this,
            call(&VQX3CollaborationToolbarViewControllerDelegate::zoomOut));
    connect(tools->fitToWindowSizeButton(), &QAbstractButton::clicked, this,
            call(&VQX3CollaborationToolbarViewControllerDelegate::fitToWindowSizeAndPreserve));
    connect(tools, &VQX3CollaborationZoomingToolsView::sliderValueChanged, this, [this](double value) {
        if (m_delegate) {
            m_delegate->setCustomZoomValue(value);
        }
    });
    connect(m_view->detachButton(), &QAbstractButton::clicked, this,
            call(&VQX3CollaborationToolbarViewControllerDelegate::detachComponent));
    connect(m_view->swapButton(), &QAbstractButton::clicked, this,
            call(&VQX3CollaborationToolbarViewControllerDelegate::swap));
    connect(m_view->stopSharingButton(), &QAbstractButton::clicked, this,
            call(&VQX3CollaborationToolbarViewControllerDelegate::stopSharing));
}

unsigned VQX3CollaborationToolbarViewController::mode() const { return m_view ? m_view->mode() : 1; }

void VQX3CollaborationToolbarViewController::setMode(unsigned mode) {
    if (m_view) {
        m_view->layoutForMode(mode);
        updateStopSharingButtonState();
    }
}

void VQX3CollaborationToolbarViewController::show() {
    if (m_view) {
        m_view->setVisible(true);
    }
}

void VQX3CollaborationToolbarViewController::hide() {
    if (m_view) {
        m_view->setVisible(false);
    }
}

bool VQX3CollaborationToolbarViewController::mayStopSharing(const KXActiveParticipant* localParticipant) {
    return localParticipant &&
           (localParticipant->isLecturer() || localParticipant->isModerator() || localParticipant->isPresenter());
}

void VQX3CollaborationToolbarViewController::updateStopSharingButtonState() {
    if (!m_view) {
        return;
    }
    const bool allowed = mayStopSharing(m_localParticipant.get());
    m_view->stopSharingButton()->setEnabled(allowed);
    m_view->stopSharingButton()->setVisible(allowed && m_view->showsStopSharingButton());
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
        m_view->currentPresenterTextField()->setText(text);
        m_view->currentPresenterTextField()->setToolTip(text);
    }
}
