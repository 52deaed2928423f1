#include "KXContentSharing.h"

#include "Platform/Desktop/InputInjector.h"
#include "Platform/Desktop/ScreenCapture.h"
#include "Platform/Desktop/X11WindowList.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/Collaboration/KXCollaborationParticipants.h"
#include "Platform/VornuKexcore/Collaboration/KXContentSharingDelegate.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QGuiApplication>
#include <QScreen>

#include <condition_variable>
#include <mutex>

namespace {
using Op = SimulatedCollaborationOperation;

SimulatedCollaborationServer& collaborationServer() {
    return SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
}

KXApplicationWindowState applicationWindowState(ScreenCapture::WindowState state) {
    switch (state) {
    case ScreenCapture::WindowState::Hidden:
        return KXApplicationWindowState::Minimized;
    case ScreenCapture::WindowState::Shown:
        return KXApplicationWindowState::Restored;
    case ScreenCapture::WindowState::Gone:
        return KXApplicationWindowState::Destroyed;
    }
    return KXApplicationWindowState::Unknown;
}
} // namespace

KXContentSharing::KXContentSharing(Token, qint64 callId, std::shared_ptr<KXCollaborationParticipants> participants)
    : m_callId(callId), m_participants(std::move(participants)) {}

KXContentSharing::~KXContentSharing() {
    if (m_capture) {
        m_capture->stop();
    }
}

std::shared_ptr<KXContentSharing> KXContentSharing::make(qint64 callId,
                                                         std::shared_ptr<KXCollaborationParticipants> participants) {
    return std::make_shared<KXContentSharing>(Token{}, callId, std::move(participants));
}

// --- Delivery -----------------------------------------------------------------------------

void KXContentSharing::complete(KXCompletionHandler handler, std::optional<Error> error) {
    if (handler) {
        dispatchMain([handler = std::move(handler), error] { handler(error); });
    }
}

std::optional<Error> KXContentSharing::injectedFailure(int operation) const {
    if (auto code = collaborationServer().takeFailure(static_cast<Op>(operation))) {
        return KXMakeError(*code);
    }
    return std::nullopt;
}

void KXContentSharing::notify(
    std::function<void(KXContentSharingDelegate&, const std::shared_ptr<KXContentSharing>&)> callback) {
    std::weak_ptr<KXContentSharing> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->m_delegate.lock() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

void KXContentSharing::notifyRemoteControl(
    std::function<void(KXContentSharingRemoteControlDelegate&, const std::shared_ptr<KXContentSharing>&)> callback) {
    std::weak_ptr<KXContentSharing> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->m_remoteControlDelegate.lock() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

// --- Displays and windows ------------------------------------------------------------------

QMap<int, std::shared_ptr<KXSharingDisplay>> KXContentSharing::availableDisplays() const {
    QMap<int, std::shared_ptr<KXSharingDisplay>> displays;
    if (!ScreenCapture::isAvailable()) {
        return displays;
    }
    // On the X11 platform the screens are the monitors of the one root window; on any
    // other the root window is the one display.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const auto screens = QGuiApplication::screens();
        for (int i = 0; i < screens.size(); ++i) {
            const QRect frame = screens.at(i)->geometry();
            displays.insert(i + 1, std::make_shared<KXSharingDisplay>(i + 1, frame, screens.at(i)->name()));
        }
    }
    if (displays.isEmpty()) {
        displays.insert(1, std::make_shared<KXSharingDisplay>(1, ScreenCapture::rootGeometry(), QStringLiteral("X11")));
    }
    return displays;
}

QList<std::shared_ptr<KXSharingApplicationWindow>> KXContentSharing::availableAppWindows() const {
    QList<std::shared_ptr<KXSharingApplicationWindow>> result;
    for (const X11Window& window : X11WindowList::windows()) {
        result.append(std::make_shared<KXSharingApplicationWindow>(window.windowId, window.title,
                                                                   window.applicationName, window.icon, window.frame));
    }
    return result;
}

QImage KXContentSharing::thumbnailOfDisplay(int displayId, const QSize& size) const {
    const auto display = availableDisplays().value(displayId);
    // Through the desktop portal every picture of a screen is asked of the person, so
    // a menu's thumbnails are not taken there.
    if (!display || ScreenCapture::usesPortal()) {
        return {};
    }
    ScreenCapture capture;
    QImage picture;
    std::mutex lock;
    std::condition_variable taken;
    bool done = false;
    if (!capture.start({.window = 0, .area = display->frame()}, 30.0,
                       [&](const uchar* bits, int width, int height, int bytesPerLine) {
                           std::lock_guard guard(lock);
                           if (!done) {
                               picture = QImage(bits, width, height, bytesPerLine, QImage::Format_RGB32)
                                             .scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                               done = true;
                               taken.notify_all();
                           }
                       },
                       {})) {
        return {};
    }
    std::unique_lock guard(lock);
    taken.wait_for(guard, std::chrono::milliseconds(500), [&] { return done; });
    guard.unlock();
    capture.stop();
    return picture;
}

// --- Capabilities ---------------------------------------------------------------------------

std::shared_ptr<KXCapability> KXContentSharing::shareFullScreenCapability() const {
    return KXCapability::when(ScreenCapture::isAvailable(), KXCapabilityDenialReason::NotSupported);
}

std::shared_ptr<KXCapability> KXContentSharing::sharedScreenRegionCapability() const {
    return shareFullScreenCapability();
}

std::shared_ptr<KXCapability> KXContentSharing::shareApplicationWindowCapability() const {
    return shareFullScreenCapability();
}

std::shared_ptr<KXCapability> KXContentSharing::requestRemoteControlCapability() const {
    if (m_remoteControlRequestsRefused) {
        return KXCapability::when(false, KXCapabilityDenialReason::InsufficientPermission);
    }
    return KXCapability::when(m_currentPresenter != nullptr && !m_presenting, KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXContentSharing::offerRemoteControlCapability() const {
    return KXCapability::when(m_presenting, KXCapabilityDenialReason::InvalidState);
}

// --- Presenting ------------------------------------------------------------------------------

void KXContentSharing::startCapture(CaptureMode mode, const QRect& area, quint32 window,
                                    KXCompletionHandler completionHandler) {
    if (auto failure = injectedFailure(int(Op::StartSharing))) {
        complete(std::move(completionHandler), failure);
        return;
    }
    // A region that moved: the running capture takes the new area.
    if (m_presenting && m_capture && m_capture->isRunning() && mode == CaptureMode::ScreenRegion &&
        m_mode == CaptureMode::ScreenRegion) {
        m_capture->setArea(area);
        m_sharingFrame = area;
        complete(std::move(completionHandler), std::nullopt);
        return;
    }
    stopPresenting();
    auto capture = std::make_unique<ScreenCapture>();
    auto* server = &collaborationServer();
    const qint64 callId = m_callId;
    std::weak_ptr<KXContentSharing> weak = weak_from_this();
    QString reason;
    const bool started = capture->start(
        {.window = window, .area = window ? QRect() : area}, server->requestedFrameRate(),
        [server, callId](const uchar* bits, int width, int height, int bytesPerLine) {
            server->receiveFrame(callId, bits, width, height, bytesPerLine);
        },
        [weak](ScreenCapture::WindowState captured) {
            const KXApplicationWindowState state = applicationWindowState(captured);
            dispatchMain([weak, state] {
                auto self = weak.lock();
                if (!self || !self->m_presenting) {
                    return;
                }
                self->notify([state](KXContentSharingDelegate& delegate, const std::shared_ptr<KXContentSharing>& s) {
                    delegate.contentSharingDidChangeApplicationWindowState(s, state);
                });
            });
        },
        &reason);
    if (!started) {
        const QString text = ScreenCapture::usesPortal()
                                 ? QStringLiteral("Sharing needs the desktop's screen-cast portal: %1.")
                                 : QStringLiteral("Sharing needs an X11 display: %1.");
        complete(std::move(completionHandler), Error(KXErrorDomain, KXErrorMediaStartFailure, text.arg(reason)));
        return;
    }
    m_capture = std::move(capture);
    m_mode = mode;
    m_sharingFrame = area;
    m_presenting = true;
    m_paused = false;
    // Someone else's sharing in this call gives way to the local user's.
    m_currentPresenter.reset();
    complete(std::move(completionHandler), std::nullopt);
}

void KXContentSharing::startSharingFullScreenWithScreenId(int screenId, KXCompletionHandler completionHandler) {
    const auto display = availableDisplays().value(screenId);
    if (!display) {
        complete(std::move(completionHandler), Error(KXErrorDomain, KXErrorInvalidParameter,
                                                     QStringLiteral("There is no display %1 to share.").arg(screenId)));
        return;
    }
    startCapture(CaptureMode::FullScreen, display->frame(), 0, std::move(completionHandler));
}

void KXContentSharing::startSharingScreenRegionWithScreenId(int screenId, int posX, int posY, int width, int height,
                                                            KXCompletionHandler completionHandler) {
    const auto display = availableDisplays().value(screenId);
    // The region is given relative to its display and must lie on it.
    const QRect region = display ? QRect(posX, posY, width, height).translated(display->frame().topLeft()) : QRect();
    if (!display || width <= 0 || height <= 0 || !display->frame().intersects(region)) {
        complete(std::move(completionHandler),
                 Error(KXErrorDomain, KXErrorInvalidParameter,
                       QStringLiteral("The region does not lie on display %1.").arg(screenId)));
        return;
    }
    startCapture(CaptureMode::ScreenRegion, region.intersected(display->frame()), 0, std::move(completionHandler));
}

void KXContentSharing::startSharingApplicationWindowWithWindow(
    const std::shared_ptr<KXSharingApplicationWindow>& window, KXCompletionHandler completionHandler) {
    if (!window || !X11WindowList::isViewable(window->winId())) {
        complete(std::move(completionHandler),
                 Error(KXErrorDomain, KXErrorInvalidParameter, QStringLiteral("The window can no longer be shared.")));
        return;
    }
    startCapture(CaptureMode::ApplicationWindow, window->frame(), window->winId(), std::move(completionHandler));
    if (m_presenting && m_mode == CaptureMode::ApplicationWindow) {
        m_sharedWindow = window;
    }
}

void KXContentSharing::stopPresenting() {
    if (m_capture) {
        m_capture->stop();
        m_capture.reset();
    }
    m_presenting = false;
    m_paused = false;
    m_sharedWindow.reset();
    m_sharingFrame = QRect();
    m_controlGranted = false;
    m_remoteController.reset();
    m_injector.reset();
}

void KXContentSharing::pauseWithCompletionHandler(KXCompletionHandler completionHandler) {
    std::optional<Error> error = injectedFailure(int(Op::PauseSharing));
    if (!error && !m_presenting) {
        error = KXMakeError(KXErrorInvalidState);
    }
    if (!error) {
        m_paused = true;
        m_capture->setPaused(true);
        notify([](KXContentSharingDelegate& delegate, const std::shared_ptr<KXContentSharing>& s) {
            delegate.contentSharingDidPause(s);
        });
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::resumeWithCompletionHandler(KXCompletionHandler completionHandler) {
    std::optional<Error> error = injectedFailure(int(Op::ResumeSharing));
    if (!error && !m_presenting) {
        error = KXMakeError(KXErrorInvalidState);
    }
    if (!error) {
        m_paused = false;
        m_capture->setPaused(false);
        notify([](KXContentSharingDelegate& delegate, const std::shared_ptr<KXContentSharing>& s) {
            delegate.contentSharingDidResume(s);
        });
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::endWithCompletionHandler(KXCompletionHandler completionHandler) {
    std::optional<Error> error = injectedFailure(int(Op::EndSharing));
    if (!error) {
        stopPresenting();
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::startScrapingWindow(quint32 windowId, quint32 zOrder) { m_scraped.insert(windowId, zOrder); }

void KXContentSharing::stopScrapingWindow(quint32 windowId) { m_scraped.remove(windowId); }

void KXContentSharing::stopScrapingAllWindows() { m_scraped.clear(); }

// --- Remote control ----------------------------------------------------------------------------

void KXContentSharing::requestRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto error = injectedFailure(int(Op::RequestRemoteControl));
    if (!error) {
        collaborationServer().recordAnswer(m_callId, QStringLiteral("request"));
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::startRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto error = injectedFailure(int(Op::StartRemoteControl));
    if (!error) {
        m_localControls = true;
        collaborationServer().recordAnswer(m_callId, QStringLiteral("start"));
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::endRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto error = injectedFailure(int(Op::EndRemoteControl));
    if (!error) {
        // Either side: the presenter takes control back, or the controller gives it up.
        m_controlGranted = false;
        m_remoteController.reset();
        m_localControls = false;
        m_injector.reset();
        collaborationServer().recordAnswer(m_callId, QStringLiteral("end"));
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::declineRemoteControlWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto error = injectedFailure(int(Op::DeclineRemoteControl));
    if (!error) {
        collaborationServer().recordAnswer(m_callId, QStringLiteral("decline"));
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::grantRemoteControlWithParticipant(const Participant& participant,
                                                         KXCompletionHandler completionHandler) {
    std::optional<Error> error = injectedFailure(int(Op::GrantRemoteControl));
    if (!error && (!participant || !m_presenting)) {
        error = KXMakeError(KXErrorInvalidState);
    }
    complete(std::move(completionHandler), error);
    if (error) {
        return;
    }
    collaborationServer().recordAnswer(m_callId, QStringLiteral("grant:") + participant->displayName());
    m_controlGranted = true;
    m_remoteController = participant;
    // Made now: in a Wayland session the desktop asks the person to allow the input.
    if (!m_injector) {
        m_injector = std::make_unique<InputInjector>();
    }
    notifyRemoteControl(
        [participant](KXContentSharingRemoteControlDelegate& delegate, const std::shared_ptr<KXContentSharing>& s) {
            delegate.contentSharingDidReceiveRemoteControlStart(s, participant);
        });
}

void KXContentSharing::denyRemoteControlWithParticipant(const Participant& participant,
                                                        KXCompletionHandler completionHandler) {
    auto error = injectedFailure(int(Op::DenyRemoteControl));
    if (!error && participant) {
        collaborationServer().recordAnswer(m_callId, QStringLiteral("deny:") + participant->displayName());
    }
    complete(std::move(completionHandler), error);
}

void KXContentSharing::sendClipboardEvent(const std::shared_ptr<KXClipboardEvent>& event) {
    if (event && m_localControls) {
        collaborationServer().receiveClipboard(m_callId, event->string());
    }
}

void KXContentSharing::sendControllerPointer(const QPoint& position, int button, bool pressed) {
    if (m_localControls) {
        collaborationServer().receiveControllerInput(
            m_callId,
            QStringLiteral("pointer:%1,%2,%3,%4").arg(position.x()).arg(position.y()).arg(button).arg(pressed ? 1 : 0));
    }
}

void KXContentSharing::sendControllerKey(quint32 keysym, bool pressed) {
    if (m_localControls) {
        collaborationServer().receiveControllerInput(m_callId,
                                                     QStringLiteral("key:%1,%2").arg(keysym).arg(pressed ? 1 : 0));
    }
}

// --- The far end ----------------------------------------------------------------------------------

void KXContentSharing::applyInput(const SimulatedSharingEvent& event) {
    if (!m_presenting || m_paused || !m_controlGranted) {
        ++m_refusedInputs;
        return;
    }
    if (!m_injector) {
        m_injector = std::make_unique<InputInjector>();
    }
    if (event.kind == SimulatedSharingEvent::Kind::KeyInput) {
        m_injector->key(event.keysym, event.pressed);
        return;
    }
    // Positions outside the shared area are not the controller's to reach.
    const QPoint root = m_sharingFrame.topLeft() + event.position;
    if (!m_sharingFrame.contains(root)) {
        ++m_refusedInputs;
        return;
    }
    m_injector->movePointer(root);
    if (event.button > 0) {
        m_injector->button(event.button, event.pressed);
    }
}

void KXContentSharing::handleEvent(const SimulatedSharingEvent& event) {
    using Kind = SimulatedSharingEvent::Kind;
    const auto participant = m_participants->participant(event.participant);
    using D = KXContentSharingDelegate;
    using R = KXContentSharingRemoteControlDelegate;
    using S = std::shared_ptr<KXContentSharing>;
    switch (event.kind) {
    case Kind::PeerStartedSharing:
        // Someone else presenting ends the local user's presenting.
        stopPresenting();
        m_currentPresenter = participant;
        notify([participant](D& d, const S& s) { d.contentSharingDidStartByParticipant(s, participant); });
        break;
    case Kind::PeerPausedSharing:
        notify([](D& d, const S& s) { d.contentSharingDidPause(s); });
        break;
    case Kind::PeerResumedSharing:
        notify([](D& d, const S& s) { d.contentSharingDidResume(s); });
        break;
    case Kind::PeerEndedSharing:
        m_currentPresenter.reset();
        m_localControls = false;
        notify([](D& d, const S& s) { d.contentSharingDidEnd(s); });
        break;
    case Kind::PeerFrameSize: {
        const QSizeF size = event.frameSize;
        if (m_listener) {
            if (!event.picture.isNull()) {
                m_listener->receiveFrame(event.picture);
            } else {
                QImage frame(event.frameSize, QImage::Format_RGB32);
                frame.fill(Qt::darkCyan);
                m_listener->receiveFrame(frame);
            }
        }
        notify([size](D& d, const S& s) { d.contentSharingDidReceiveSharingFrame(s, size); });
        break;
    }
    case Kind::PeerCursorPosition: {
        // The presenter's pointer only means something over a sharing being received.
        if (!m_currentPresenter || m_presenting) {
            break;
        }
        const QPointF position = event.cursorPosition;
        notify([position](D& d, const S& s) { d.contentSharingDidReceiveCursorPosition(s, position); });
        break;
    }
    case Kind::RemoteControlRequested:
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlRequest(s, participant); });
        break;
    case Kind::RemoteControlOffered:
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlOffer(s, participant); });
        break;
    case Kind::RemoteControlGranted:
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlGrant(s, participant); });
        break;
    case Kind::RemoteControlStarted:
        m_remoteController = participant;
        // The presenter handing control to no one named hands it to the local viewer.
        if (!m_presenting && !participant) {
            m_localControls = true;
        }
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlStart(s, participant); });
        break;
    case Kind::RemoteControlDenied:
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlDeny(s, participant); });
        break;
    case Kind::RemoteControlDeclined:
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlDecline(s, participant); });
        break;
    case Kind::RemoteControlEnded:
        m_controlGranted = false;
        m_injector.reset();
        m_localControls = false;
        m_remoteController.reset();
        notifyRemoteControl(
            [participant](R& d, const S& s) { d.contentSharingDidReceiveRemoteControlEnd(s, participant); });
        break;
    case Kind::PointerInput:
    case Kind::KeyInput:
        applyInput(event);
        break;
    case Kind::CapabilitiesChanged:
        m_remoteControlRequestsRefused = event.flag;
        notify([](D& d, const S& s) { d.contentSharingDidChangeCapabilities(s); });
        break;
    default:
        break;
    }
}
