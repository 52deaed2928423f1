#include "VQX3ReceiveContentSharingViewController.h"

#include "VQX3CollaborationToolbarView.h"
#include "VQX3CollaborationView.h"
#include "VQX3InitialCollaborationView.h"
#include "VQX3MagnifyingScrollView.h"
#include "VQX3ReceiveSharingToolbarViewController.h"
#include "VQX3RemoteControlBarView.h"
#include "VQX3RemoteControlClipboardWindow.h"
#include "VQX3ScreenSharingDocumentView.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharing.h"
#include "Platform/VornuKexcore/Collaboration/KXScreenSharingView.h"
#include "Platform/VornuKexcore/Collaboration/KXSharingTypes.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoRendererOSX.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"
#include "Platform/Foundation/Dispatch.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Collaboration/VQX3Collaboration.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/Collaboration/VQX3ContentSharing.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QLabel>
#include <QPushButton>

#include <cmath>

// Hands every paste of the clipboard sheet to the presenter's computer.
class VQX3ReceiveContentSharingViewController::PasteForwarder : public VQX3TextViewDelegate {
public:
    explicit PasteForwarder(VQX3ReceiveContentSharingViewController* owner) : m_owner(owner) {}
    void textViewDidPasteString(VQX3TextView*, const QString& string) override {
        if (!m_owner || string.isNull()) {
            return;
        }
        if (auto sharing = m_owner->contentSharing(); sharing && sharing->contentSharingObject()) {
            sharing->contentSharingObject()->sendClipboardEvent(std::make_shared<KXClipboardEvent>(string, true));
        }
    }

private:
    QPointer<VQX3ReceiveContentSharingViewController> m_owner;
};

namespace {
// The picture of the sharing, as big as the shared area or 800 x 600 while unknown.
std::unique_ptr<KXScreenSharingView> makeSharingView(const std::shared_ptr<VQX3ContentSharing>& sharing) {
    QRectF frame = sharing ? QRectF(sharing->sharingFrame()) : QRectF();
    VQX3Log::warn("[%@] Receive sharing - sharingFrame.width: %f sharingFrame.height: %f. { Called from: %@ }",
                  VQX3ReceiveContentSharingViewController::ClassName, frame.width(), frame.height(),
                  VQX3ReceiveContentSharingViewController::ClassName);
    if (frame.isNull() || frame == QRectF()) {
        VQX3Log::warn("[%@] Sharing frame is equl to NSZeroRect. { Called from: %@ }",
                      VQX3ReceiveContentSharingViewController::ClassName,
                      VQX3ReceiveContentSharingViewController::ClassName);
        frame = QRectF(0, 0, 800, 600);
        if (sharing) {
            const QSizeF last = sharing->lastFrameSize();
            if (std::abs(last.width() - 800) >= 0.00001 || std::abs(last.height() - 600) >= 0.00001) {
                sharing->setLastFrameSize(QSizeF(800, 600));
            }
        }
    }
    return std::make_unique<KXScreenSharingView>(QRectF(QPointF(0, 0), frame.size()));
}

std::shared_ptr<VQX3CallSession> sessionOfCall(VQX3CallsSession& session, qint64 callId) {
    auto calls = session.callSessionManager();
    return calls ? calls->callSessionWithID(callId) : nullptr;
}

// The received channel that carries a BFCP presentation; -1 when the call has none.
qint32 presentationVideoChannelId(const std::shared_ptr<VQX3CallSession>& session) {
    const auto call = session ? session->call() : nullptr;
    if (call) {
        for (const auto& channel : call->videoChannels()) {
            if (channel && channel->isPresentationChannel()) {
                return channel->channelId();
            }
        }
    }
    return -1;
}
} // namespace

VQX3ReceiveContentSharingViewController::VQX3ReceiveContentSharingViewController(
    std::shared_ptr<VQX3MainWindowSession> userSession, std::shared_ptr<VQX3ContentSharing> contentSharing,
    const std::shared_ptr<VQX3Collaboration>& collaboration, std::shared_ptr<KXActiveParticipant> localParticipant,
    const std::shared_ptr<KXParticipant>& presenter,
    std::weak_ptr<VQX3CollaborationComponentViewControllerDelegate> delegate)
    : VQX3CollaborationComponentViewController(std::move(delegate)), m_session(std::move(userSession)),
      m_contentSharing(std::move(contentSharing)) {
    Q_ASSERT(m_session);
    setCollaboration(collaboration);
    const auto session = collaboration ? sessionOfCall(*m_session, qint64(collaboration->callId())) : nullptr;
    QString presenterName = presenter ? presenter->displayName() : QString();
    // A two-party call sharing over BFCP names its far end, then the far end's contact.
    const bool namesFarEnd = presenterName.isEmpty() && session && session->sharing().isP2PCallBFCPSharingActive();
    if (namesFarEnd) {
        presenterName = session->identity().remoteDisplayName();
    }
    auto toolbar =
        std::make_unique<VQX3ReceiveSharingToolbarViewController>(std::move(localParticipant), QString(), this);
    auto* toolbarView = toolbar->toolbarView();
    setToolbarViewController(std::move(toolbar));
    toolbarViewController()->setCollaboration(collaboration);

    auto* document = new VQX3ScreenSharingDocumentView(sharingView(collaboration, session));
    auto* view = new VQX3CollaborationView(toolbarView, document, this);
    setView(view);
    installSliderToolbar();

    if (!presenterName.isEmpty()) {
        view->initializationCollaborationView()->participantName()->setText(presenterName);
        toolbarViewController()->setPresenterName(presenterName);
    } else {
        VQX3Log::warn("[%@] Try to set empty presenter name", ClassName);
    }
    if (namesFarEnd) {
        resolveFarEndName(session);
    }

    m_participantView = new VQX3RemoteControlParticipantView(view);
    m_participantView->hide();
    connect(m_participantView->closeButton(), &QAbstractButton::clicked, this,
            &VQX3ReceiveContentSharingViewController::closeRemoteControlAction);
    connect(m_participantView->pasteButton(), &QAbstractButton::clicked, this,
            &VQX3ReceiveContentSharingViewController::pasteRemoteControlAction);
    m_observerView = new VQX3RemoteControlObserverView(view);
    m_observerView->hide();

    setRemoteControlButtonEnabledByCapability();
    setZoomsContentScrollView(true);
    setFittedToWindowSize(true);
    contentSharingDidChangeState();

    connect(view, &VQX3SharingView::frameDidChange, this, [this] { fitToWindowSize(); });
    connect(document, &VQX3ScreenSharingDocumentView::contentSizeChanged, this, [this] { fitToWindowSize(); });
    if (m_contentSharing && m_contentSharing->contentSharingObject()) {
        auto& center = NotificationCenter::defaultCenter();
        // Remote control is told with the SDK's sharing, capabilities with ours.
        const QVariant call = QVariant::fromValue(m_contentSharing->contentSharingObject());
        auto changed = [this](const Notification&) { contentSharingDidChangeState(); };
        auto redress = [this](const Notification&) { refreshRemoteControlButton(); };
        m_tokens.push_back(center.addObserver(VQX3RemoteControlDidStartNotification, changed, nullptr, call));
        m_tokens.push_back(center.addObserver(VQX3RemoteControlDidEndNotification, changed, nullptr, call));
        m_tokens.push_back(
            center.addObserver(VQX3ContentSharingDidFailRequestRemoteControlNotification, redress, nullptr, call));
        m_tokens.push_back(
            center.addObserver(VQX3ContentSharingDidRequestRemoteControlNotification, redress, nullptr, call));
        m_tokens.push_back(center.addObserver(
            VQX3ContentSharingDidChangeCapabilitiesNotification,
            [this](const Notification&) { setRemoteControlButtonEnabledByCapability(); }, nullptr,
            QVariant::fromValue(m_contentSharing)));
    }
}

std::unique_ptr<KXScreenSharingView>
VQX3ReceiveContentSharingViewController::sharingView(const std::shared_ptr<VQX3Collaboration>& collaboration,
                                                     const std::shared_ptr<VQX3CallSession>& session) {
    auto view = makeSharingView(m_contentSharing);
    if (!collaboration || !collaboration->isBFCPCollaboration()) {
        if (m_contentSharing) {
            view->setContentSharing(m_contentSharing->contentSharingObject());
            view->setContentSharingDelegate(m_contentSharing->screenSharingListener());
        }
        return view;
    }
    // Over BFCP the content is the video of the call's presentation channel.
    auto renderer = std::make_shared<KXVideoRendererOSX>();
    view->setLayer(renderer);
    const qint32 channelId = presentationVideoChannelId(session);
    if (channelId == -1) {
        VQX3Log::info("[%@] sharingView, BFCP Presentation channel is missing", ClassName);
        return view;
    }
    auto services = KXMediaServicesInstance::sharedInstance();
    auto videoInterface = services ? services->videoInterface() : nullptr;
    if (auto source = videoInterface ? videoInterface->getRemoteVideoSource(channelId) : nullptr) {
        source->setVideoSink(renderer);
    }
    // Sizes are reported on the media thread; the view and the zoom change on the main one.
    QPointer<VQX3ReceiveContentSharingViewController> guard(this);
    renderer->setVideoFrameSizeListener([guard](int width, int height) {
        dispatchMain([guard, width, height] {
            if (!guard) {
                return;
            }
            VQX3Log::info("[%@] sharingView, BFCP sharing frame size = %@", ClassName,
                          QStringLiteral("{%1, %2}").arg(width).arg(height));
            if (auto* view = guard->collaborationView()) {
                view->sharingView()->screenSharingView()->setFrameSize(QSizeF(width, height));
            }
            guard->fitToWindowSize();
        });
    });
    return view;
}

void VQX3ReceiveContentSharingViewController::resolveFarEndName(const std::shared_ptr<VQX3CallSession>& session) {
    const auto call = session ? session->call() : nullptr;
    const auto remote = call ? call->remoteParticipant() : nullptr;
    auto contacts = m_session->contactsManager();
    if (!remote || !contacts) {
        return;
    }
    QPointer<VQX3ReceiveContentSharingViewController> guard(this);
    contacts->resolveContact(remote->address(), 0, [guard](const VQX3ContactPtr& contact, const std::optional<Error>&) {
        if (!guard || !contact || contact->displayName().isEmpty()) {
            return;
        }
        if (auto* view = guard->collaborationView()) {
            view->initializationCollaborationView()->participantName()->setText(contact->displayName());
        }
        guard->toolbarViewController()->setPresenterName(contact->displayName());
    });
}

VQX3ReceiveContentSharingViewController::~VQX3ReceiveContentSharingViewController() {
    m_tokens.clear();
    if (m_clipboardWindow) {
        delete m_clipboardWindow;
    }
    releaseSlideControllers();
    delete view();
}

VQX3CollaborationView* VQX3ReceiveContentSharingViewController::collaborationView() const {
    return qobject_cast<VQX3CollaborationView*>(view());
}

QWidget* VQX3ReceiveContentSharingViewController::brandingView() const { return collaborationView(); }

void VQX3ReceiveContentSharingViewController::didStartReceivingContentSharing() {
    if (auto* view = collaborationView()) {
        view->removeInitializationCollaborationView();
    }
    fitToWindowSize();
}

void VQX3ReceiveContentSharingViewController::updatePauseOverlayVisibility() {
    auto* view = collaborationView();
    if (!view) {
        return;
    }
    const bool paused = m_contentSharing && m_contentSharing->isContentSharingPaused();
    view->setPauseOverlayViewHidden(contentMode() == VQX3CollaborationContentMode::Slide || !paused);
}

void VQX3ReceiveContentSharingViewController::stopSharing() {
    if (m_contentSharing) {
        m_contentSharing->endSharingWithCompletionHandler();
    }
}

void VQX3ReceiveContentSharingViewController::initiateRemoteControl() {
    if (m_contentSharing) {
        m_contentSharing->initiateRemoteControl();
    }
}

void VQX3ReceiveContentSharingViewController::detachComponent() {
    // Unlike the other components, detaching keeps the toolbar's form.
    if (isDetached()) {
        attach();
    } else {
        detach();
    }
    if (auto* controller = toolbarViewController(); controller && controller->toolbarView()) {
        controller->toolbarView()->setDetached(isDetached());
    }
}

void VQX3ReceiveContentSharingViewController::setContentMode(VQX3CollaborationContentMode mode) {
    VQX3CollaborationComponentViewController::setContentMode(mode);
    refreshRemoteControlButton();
    updatePauseOverlayVisibility();
}

void VQX3ReceiveContentSharingViewController::refreshRemoteControlButton() {
    if (auto* controller = toolbarViewController()) {
        controller->setupRemoteControlButtonWithState(m_contentSharing ? m_contentSharing->remoteControlState()
                                                                       : VQX3ContentSharing::RemoteControlState::None);
    }
    setRemoteControlButtonEnabledByCapability();
}

void VQX3ReceiveContentSharingViewController::setRemoteControlButtonEnabledByCapability() {
    // One rule, whoever asks: the server allows the request and no slide is shown.
    auto* controller = toolbarViewController();
    if (controller && controller->toolbarView() && controller->toolbarView()->remoteControlButton()) {
        controller->toolbarView()->remoteControlButton()->setEnabled(
            m_contentSharing && m_contentSharing->isRequestRemoteControlAllowed() &&
            contentMode() != VQX3CollaborationContentMode::Slide);
    }
}

void VQX3ReceiveContentSharingViewController::contentSharingDidChangeState() {
    auto* view = collaborationView();
    if (!view) {
        return;
    }
    const bool active = m_contentSharing && m_contentSharing->isRemoteControlActive();
    if (active) {
        QWidget* content = nullptr;
        if (m_contentSharing->isRemoteControlLocal()) {
            setContentMode(VQX3CollaborationContentMode::Live);
            setSliderToolbarHidden(true);
            content = m_participantView;
        } else {
            m_observerView->setParticipantName(m_contentSharing->remoteControllerDisplayName());
            content = m_observerView;
        }
        view->remoteControlBarView()->setContentView(content);
        view->showRemoteControlBarView();
    } else {
        view->hideRemoteControlBarView();
    }
    refreshRemoteControlButton();
    m_participantView->pasteButton()->setEnabled(active);
    m_participantView->closeButton()->setEnabled(active);
}

void VQX3ReceiveContentSharingViewController::closeRemoteControlAction() {
    if (m_contentSharing) {
        m_contentSharing->endRemoteControl();
    }
}

void VQX3ReceiveContentSharingViewController::pasteRemoteControlAction() {
    if (m_clipboardWindow) {
        m_clipboardWindow->raise();
        return;
    }
    auto* view = collaborationView();
    m_clipboardWindow = new VQX3RemoteControlClipboardWindow(view ? view->window() : nullptr);
    m_clipboardWindow->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_pasteForwarder) {
        m_pasteForwarder = std::make_shared<PasteForwarder>(this);
    }
    m_clipboardWindow->clipboardTextView()->setTextViewDelegate(m_pasteForwarder);
    QPointer<VQX3ReceiveContentSharingViewController> guard(this);
    connect(m_clipboardWindow, &QDialog::finished, this, [guard] {
        if (guard) {
            VQX3Log::debug("[%@] Clipboard window closed", ClassName);
        }
    });
    m_clipboardWindow->open();
}
