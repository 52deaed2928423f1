#include "KXCall.h"

#include "Platform/Simulation/Collaboration/SimulatedCollaborationServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"

#include "KXAudioDetails.h"
#include "KXCallDelegate.h"
#include "KXCallService.h"
#include "KXForwardingInformation.h"
#include "KXVideoChannel.h"
#include "KXVideoDetails.h"
#include "KXVideoResolutionPreference.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/Simulation/Telephony/SimulatedTelephonyCodes.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Media/KXMediaServicesInstance.h"
#include "Platform/VornuKexcore/Media/KXVideoInterface.h"
#include "Platform/VornuKexcore/Media/KXVideoSource.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<qint64> nextCallId{1};
std::atomic<qint32> nextChannelId{1};

// A failed call that nobody ends is cleared after this long.
constexpr double FailedCallLifetime = 30.0;

using Denial = KXCapabilityDenialReason;

qint64 takeCallId(const std::shared_ptr<SimulatedCallServer>& server) {
    if (const qint64 chosen = server ? server->takeNextClientCallId() : 0) {
        return chosen;
    }
    return nextCallId++;
}

QChar digitCharacter(KXDTMFTone tone) {
    static const QString digits = QStringLiteral("0123456789*#ABCD");
    const int index = static_cast<int>(tone);
    return index >= 0 && index < digits.size() ? digits.at(index) : QChar();
}

bool carriesVideo(KXVideoMode mode) { return mode != KXVideoMode::None && mode != KXVideoMode::Disable; }

} // namespace

KXCall::KXCall(Token, std::weak_ptr<KXCallService> service, std::shared_ptr<SimulatedCallServer> server, bool incoming)
    : m_service(std::move(service)), m_server(std::move(server)), m_callId(takeCallId(m_server)), m_incoming(incoming),
      m_creationTime(Clock::current().now()) {}

KXCall::~KXCall() {
    if (m_failureCleanup) {
        m_failureCleanup->cancel();
    }
}

std::shared_ptr<KXCall> KXCall::make(std::weak_ptr<KXCallService> service, std::shared_ptr<SimulatedCallServer> server,
                                     bool incoming) {
    auto owner = service.lock();
    auto call = std::make_shared<KXCall>(Token{}, std::move(service), server, incoming);
    call->m_backend = owner ? owner->m_backend : nullptr;
    call->m_conference = KXConference::make(call, server);
    return call;
}

QString KXCall::remoteNumber() const {
    QString number = SimulatedCallServer::normalizedAddress(m_remoteAddress);
    const int at = number.indexOf(QLatin1Char('@'));
    return at < 0 ? number : number.left(at);
}

std::shared_ptr<KXParticipant> KXCall::remoteParticipant() const {
    return std::make_shared<KXParticipant>(m_remoteAddress, m_remoteDisplayName, m_remoteAddress, false);
}

bool KXCall::isLive() const { return m_state != KXCallState::Ended; }

bool KXCall::isTalking() const {
    switch (m_state) {
    case KXCallState::Established:
    case KXCallState::Holding:
    case KXCallState::Held:
    case KXCallState::Unholding:
    case KXCallState::VideoUpdating:
    case KXCallState::BeingTransferred:
        return true;
    default:
        return false;
    }
}

// --- Capabilities ---------------------------------------------------------------------

std::shared_ptr<KXCapability> KXCall::startCapability() const {
    return KXCapability::when(!m_incoming && m_state == KXCallState::Idle && !m_startRequested, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::acceptCapability() const {
    return KXCapability::when(m_incoming && (m_state == KXCallState::Alerting || m_state == KXCallState::Ignored),
                              Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::denyCapability() const { return acceptCapability(); }

std::shared_ptr<KXCapability> KXCall::ignoreCapability() const {
    return KXCapability::when(m_incoming && m_state == KXCallState::Alerting, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::endCapability() const {
    return KXCapability::when(m_state != KXCallState::Ended && m_state != KXCallState::Ending, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::sendDigitCapability() const {
    return KXCapability::when(m_state == KXCallState::Established, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::joinCapability() const {
    if (!m_remote) {
        return KXCapability::denied(Denial::CallIsNotRemote);
    }
    return KXCapability::when(m_state == KXCallState::Established || m_state == KXCallState::Alerting,
                              Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::holdCapability() const {
    if (m_remote) {
        return KXCapability::denied(Denial::CallIsRemote);
    }
    return KXCapability::when(m_state == KXCallState::Established, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::unholdCapability() const {
    if (m_remote) {
        return KXCapability::denied(Denial::CallIsRemote);
    }
    return KXCapability::when(m_state == KXCallState::Held, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::transferCapability() const {
    if (m_isConference) {
        return KXCapability::denied(Denial::NotSupported);
    }
    return KXCapability::when(m_state == KXCallState::Established || m_state == KXCallState::Held,
                              Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::transferToCallCapability(const std::shared_ptr<KXCall>& other) const {
    if (!other || other.get() == this || other->isConference()) {
        return KXCapability::denied(Denial::NotSupported);
    }
    const bool otherReady = other->state() == KXCallState::Established || other->state() == KXCallState::Held;
    return KXCapability::when(KXCapability::isAllowed(transferCapability()) && otherReady, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::updateVideoModeCapability() const {
    auto service = m_service.lock();
    if (!service || !KXCapability::isAllowed(service->videoCapability())) {
        return KXCapability::denied(Denial::NotSupported);
    }
    // An offer still ringing here may be given the mode it is answered with.
    const bool unansweredOffer =
        m_incoming && !m_answered && !m_remote && (m_state == KXCallState::Alerting || m_state == KXCallState::Ignored);
    return KXCapability::when(m_state == KXCallState::Idle || m_state == KXCallState::Established || unansweredOffer,
                              Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::muteCapability() const {
    if (m_audioMuted) {
        return KXCapability::denied(Denial::InvalidState);
    }
    return KXCapability::when(isLive() && m_state != KXCallState::Failed, Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::unmuteCapability() const {
    return KXCapability::when(m_audioMuted && isLive(), Denial::InvalidState);
}

std::shared_ptr<KXCapability> KXCall::multiVideoChannelsCapability() const {
    // A bridge that composes one picture sends a single stream.
    const bool composed = m_conference && m_conference->m_bridge && !m_conference->m_bridge->isMultiStream();
    return KXCapability::when(m_isConference && !composed, Denial::NotSupported);
}

std::shared_ptr<KXCapability> KXCall::addCollaborationCapability() const {
    if (!isTalking()) {
        return KXCapability::denied(Denial::InvalidState);
    }
    const bool open = SimulatedDeployment::shared().store<SimulatedCollaborationServer>().hasCollaboration(m_callId);
    return KXCapability::when(!open, Denial::OperationInProgress);
}

// --- Delivery ---------------------------------------------------------------------------

void KXCall::later(std::function<void(KXCall&)> work) {
    std::weak_ptr<KXCall> weak = weak_from_this();
    dispatchMain([weak, work = std::move(work)] {
        if (auto self = weak.lock()) {
            work(*self);
        }
    });
}

void KXCall::notify(std::function<void(KXCallDelegate&, const std::shared_ptr<KXCall>&)> callback) {
    std::weak_ptr<KXCall> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

void KXCall::complete(KXCompletionHandler handler, std::optional<Error> error) {
    if (!handler) {
        return;
    }
    dispatchMain([handler = std::move(handler), error = std::move(error)] { handler(error); });
}

void KXCall::finish(KXCallEndReason reason) {
    if (m_state == KXCallState::Ended) {
        return;
    }
    m_state = KXCallState::Ended;
    if (m_failureCleanup) {
        m_failureCleanup->cancel();
        m_failureCleanup.reset();
    }
    releaseVideoChannels();
    m_conference->detach();
    // The call's collaboration goes with it.
    SimulatedDeployment::shared().store<SimulatedCollaborationServer>().closeCollaboration(m_callId);
    notify([reason](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidEnd(c, reason); });
    if (auto service = m_service.lock()) {
        service->removeCall(shared_from_this());
    }
}

// --- Operations ---------------------------------------------------------------------------

void KXCall::start() {
    // A call may be started from any thread: the work itself runs on the main thread, on a later turn.
    std::weak_ptr<KXCall> weak = weak_from_this();
    dispatchMain([weak] {
        if (auto self = weak.lock()) {
            self->startOnMainThread();
        }
    });
}

void KXCall::startOnMainThread() {
    if (!KXCapability::isAllowed(startCapability())) {
        return;
    }
    m_startRequested = true;
    auto service = m_service.lock();
    if (!service || !service->isAvailable()) {
        m_state = KXCallState::Failed;
        notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
            d.callDidFailWithError(c, KXMakeError(KXErrorNotRegistered));
        });
        finish(KXCallEndReason::CallDisconnected);
        return;
    }
    m_state = KXCallState::Initiating;
    notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidStart(c); });
    if (m_remoteAddress.isEmpty()) {
        handleFailed(KXErrorInvalidParameter, 0);
        return;
    }
    m_dialogId = m_conferencePasscode.isEmpty()
                     ? m_backend->placeCall(service->localAddress(), service->endpoint(), m_remoteAddress,
                                            carriesVideo(m_videoMode))
                     : m_backend->placeMeetMeCall(service->localAddress(), service->endpoint(), m_remoteAddress,
                                                  m_conferencePasscode, carriesVideo(m_videoMode));
    if (m_dialogId != 0) {
        holdOtherRunningCalls();
    }
}

void KXCall::holdOtherRunningCalls() {
    auto service = m_service.lock();
    if (!service || m_backend->holdsRunningCallsItself()) {
        return;
    }
    const SimulatedCallEndpoint* self = service->endpoint().lock().get();
    for (const std::shared_ptr<KXCall>& other : service->calls()) {
        if (other.get() == this || other->m_state != KXCallState::Established || other->m_dialogId == 0) {
            continue;
        }
        if (other->m_backend->holdDialog(other->m_dialogId, self, true) == 0) {
            other->handleHold(true);
        }
    }
}

void KXCall::accept(KXCompletionHandler completionHandler) {
    auto service = m_service.lock();
    if (!KXCapability::isAllowed(acceptCapability()) || !service) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    const SimulatedCallEndpoint* self = service->endpoint().lock().get();
    const int code = m_backend->answerDialog(m_dialogId, self, carriesVideo(m_videoMode));
    if (code != 0) {
        complete(std::move(completionHandler), KXMakeError(code));
        return;
    }
    holdOtherRunningCalls();
    later([completionHandler = std::move(completionHandler)](KXCall& call) mutable {
        if (call.m_state != KXCallState::Alerting && call.m_state != KXCallState::Ignored) {
            return;
        }
        call.m_answered = true;
        call.m_state = KXCallState::Established;
        if (call.m_videoMode != KXVideoMode::None && call.m_videoMode != KXVideoMode::Disable) {
            call.updateVideoChannels(call.m_videoMode);
        }
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidEstablish(c); });
        call.complete(std::move(completionHandler), std::nullopt);
    });
}

void KXCall::ignore() {
    if (!KXCapability::isAllowed(ignoreCapability())) {
        return;
    }
    m_state = KXCallState::Ignored;
    notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callWasIgnored(c); });
}

void KXCall::end(KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(endCapability())) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    auto service = m_service.lock();
    // A remote call goes on where it was made; this client only stops showing it.
    if (m_dialogId != 0 && service && !m_remote) {
        if (m_incoming && !m_answered && (m_state == KXCallState::Alerting || m_state == KXCallState::Ignored)) {
            // Ending an unanswered incoming call turns it down.
            m_backend->rejectDialog(m_dialogId, service->endpoint().lock().get(), KXErrorRejected,
                                    SimulatedTelephonyCode::ProtocolDecline);
        } else {
            m_backend->hangUpDialog(m_dialogId, service->endpoint().lock().get());
        }
    }
    m_state = KXCallState::Ending;
    later([completionHandler = std::move(completionHandler)](KXCall& call) mutable {
        call.finish(KXCallEndReason::EndedLocally);
        call.complete(std::move(completionHandler), std::nullopt);
    });
}

void KXCall::denyWithCompletionHandler(KXCompletionHandler completionHandler) {
    denyWithReason(KXCallDenialReason::Busy, std::move(completionHandler));
}

void KXCall::denyWithReason(KXCallDenialReason reason, KXCompletionHandler completionHandler) {
    auto service = m_service.lock();
    if (!KXCapability::isAllowed(denyCapability()) || !service) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    int code = KXErrorBusy;
    int protocolCode = SimulatedTelephonyCode::ProtocolBusyHere;
    if (reason == KXCallDenialReason::Forbidden) {
        code = KXErrorRejected;
        protocolCode = SimulatedTelephonyCode::ProtocolForbidden;
    } else if (reason == KXCallDenialReason::TemporarilyUnavailable) {
        code = KXErrorUserTemporarilyUnavailable;
        protocolCode = 480;
    }
    m_backend->rejectDialog(m_dialogId, service->endpoint().lock().get(), code, protocolCode);
    later([completionHandler = std::move(completionHandler)](KXCall& call) mutable {
        if (call.m_state == KXCallState::Ended) {
            return;
        }
        call.m_state = KXCallState::Ended;
        call.m_conference->detach();
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidDeny(c); });
        call.complete(std::move(completionHandler), std::nullopt);
        if (auto owner = call.m_service.lock()) {
            owner->removeCall(call.shared_from_this());
        }
    });
}

void KXCall::holdWithCompletionHandler(KXCompletionHandler completionHandler) {
    changeHold(true, std::move(completionHandler));
}

void KXCall::unholdWithCompletionHandler(KXCompletionHandler completionHandler) {
    changeHold(false, std::move(completionHandler));
}

void KXCall::changeHold(bool hold, KXCompletionHandler completionHandler) {
    auto service = m_service.lock();
    if (!KXCapability::isAllowed(hold ? holdCapability() : unholdCapability()) || !service) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    const int code = m_backend->holdDialog(m_dialogId, service->endpoint().lock().get(), hold);
    if (code != 0) {
        complete(std::move(completionHandler), KXMakeError(code));
        return;
    }
    const KXCallState passing = hold ? KXCallState::Holding : KXCallState::Unholding;
    m_state = passing;
    later([hold, passing, completionHandler = std::move(completionHandler)](KXCall& call) mutable {
        if (call.m_state != passing) {
            call.complete(std::move(completionHandler), KXMakeError(KXErrorCallTerminated));
            return;
        }
        call.m_state = hold ? KXCallState::Held : KXCallState::Established;
        call.notify([hold](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
            hold ? d.callDidHold(c) : d.callDidUnhold(c);
        });
        call.complete(std::move(completionHandler), std::nullopt);
    });
}

void KXCall::muteAudio(bool mute, KXCompletionHandler completionHandler) {
    const auto capability = mute ? muteCapability() : unmuteCapability();
    if (!KXCapability::isAllowed(capability)) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    if (auto service = m_service.lock(); service && m_dialogId != 0) {
        if (const int code = m_backend->muteDialog(m_dialogId, service->endpoint().lock().get(), mute)) {
            complete(std::move(completionHandler), KXMakeError(code));
            return;
        }
    }
    later([mute, completionHandler = std::move(completionHandler)](KXCall& call) mutable {
        call.m_audioMuted = mute;
        call.notify([mute](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidMuteAudio(c, mute); });
        call.complete(std::move(completionHandler), std::nullopt);
    });
}

void KXCall::setVideoMode(KXVideoMode mode, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateVideoModeCapability())) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    if (m_state == KXCallState::Idle || m_state == KXCallState::Alerting || m_state == KXCallState::Ignored) {
        // Before the call starts or is answered the mode only shapes the offer or the answer.
        m_videoMode = mode;
        complete(std::move(completionHandler), std::nullopt);
        return;
    }
    if (auto service = m_service.lock(); service && m_dialogId != 0) {
        if (const int code =
                m_backend->changeDialogMedia(m_dialogId, service->endpoint().lock().get(), carriesVideo(mode))) {
            complete(std::move(completionHandler), KXMakeError(code));
            return;
        }
    }
    m_state = KXCallState::VideoUpdating;
    later([mode, completionHandler = std::move(completionHandler)](KXCall& call) mutable {
        if (call.m_state != KXCallState::VideoUpdating) {
            call.complete(std::move(completionHandler), KXMakeError(KXErrorCallTerminated));
            return;
        }
        call.m_state = KXCallState::Established;
        call.updateVideoChannels(mode);
        call.complete(std::move(completionHandler), std::nullopt);
    });
}

void KXCall::acceptVideo(KXVideoMode mode, KXCompletionHandler completionHandler) {
    if (m_state == KXCallState::Alerting || m_state == KXCallState::Ignored) {
        m_videoMode = mode;
        accept(std::move(completionHandler));
        return;
    }
    notify([mode](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidAcceptVideoAddRequest(c, mode); });
    setVideoMode(mode, std::move(completionHandler));
}

void KXCall::joinWithStatusHandler(JoinStatusHandler statusHandler) {
    if (!statusHandler) {
        return;
    }
    if (!KXCapability::isAllowed(joinCapability())) {
        dispatchMain([statusHandler] { statusHandler(KXJoinStatus::None, KXMakeError(KXErrorInvalidState)); });
        return;
    }
    auto service = m_service.lock();
    const int code =
        service ? m_server->joinRemoteCall(m_dialogId, service->endpoint().lock().get()) : int(KXErrorInvalidState);
    if (code != 0) {
        dispatchMain([statusHandler, code] { statusHandler(KXJoinStatus::None, KXMakeError(code)); });
        return;
    }
    later([statusHandler](KXCall& call) {
        statusHandler(KXJoinStatus::Started, std::nullopt);
        statusHandler(KXJoinStatus::WaitingForMediaResources, std::nullopt);
        call.m_remote = false;
        call.m_answered = true;
        call.m_state = KXCallState::Established;
        statusHandler(KXJoinStatus::Completed, std::nullopt);
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
            d.callDidJoin(c);
            d.callDidChangeCapabilities(c);
        });
    });
}

void KXCall::sendDigit(KXDTMFTone tone) {
    auto service = m_service.lock();
    const QChar digit = digitCharacter(tone);
    if (!KXCapability::isAllowed(sendDigitCapability()) || !service || digit.isNull()) {
        return;
    }
    m_backend->sendDigit(m_dialogId, service->endpoint().lock().get(), digit);
}

void KXCall::transferToRemoteAddress(const QString& remoteAddress, TransferStatusHandler statusHandler) {
    auto report = [statusHandler](KXTransferStatus status, std::optional<Error> error) {
        if (statusHandler) {
            dispatchMain([statusHandler, status, error] { statusHandler(status, error); });
        }
    };
    auto service = m_service.lock();
    if (!KXCapability::isAllowed(transferCapability()) || !service || remoteAddress.trimmed().isEmpty()) {
        report(KXTransferStatus::None,
               KXMakeError(remoteAddress.trimmed().isEmpty() ? KXErrorInvalidParameter : KXErrorInvalidState));
        return;
    }
    const KXCallState previous = m_state;
    m_state = KXCallState::Transferring;
    report(KXTransferStatus::Started, std::nullopt);
    const int code = m_backend->transferDialog(m_dialogId, service->endpoint().lock().get(), remoteAddress.trimmed());
    if (code != 0) {
        later([previous](KXCall& call) {
            if (call.m_state == KXCallState::Transferring) {
                call.m_state = previous;
            }
        });
        report(KXTransferStatus::None, KXMakeError(code));
        return;
    }
    if (m_backend->reportsTransferOutcome()) {
        // The far end has taken the request; the transfer is done once it reached the
        // target, and fails, keeping the call, when it could not.
        report(KXTransferStatus::Accepted, std::nullopt);
        m_pendingTransfer = PendingTransfer{std::move(statusHandler), {}, previous};
        return;
    }
    report(KXTransferStatus::Accepted, std::nullopt);
    report(KXTransferStatus::StatusCompleted, std::nullopt);
    later([](KXCall& call) {
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidTransfer(c); });
        call.finish(KXCallEndReason::EndedLocally);
    });
}

void KXCall::transferToCall(const std::shared_ptr<KXCall>& call, TransferStatusHandler statusHandler) {
    auto report = [statusHandler](KXTransferStatus status, std::optional<Error> error) {
        if (statusHandler) {
            dispatchMain([statusHandler, status, error] { statusHandler(status, error); });
        }
    };
    auto service = m_service.lock();
    if (!service || !KXCapability::isAllowed(transferToCallCapability(call))) {
        report(KXTransferStatus::None, KXMakeError(KXErrorInvalidState));
        return;
    }
    // The far ends of the two calls are connected to each other; both of the user's
    // calls end.
    const KXCallState previous = m_state;
    m_state = KXCallState::Transferring;
    report(KXTransferStatus::Started, std::nullopt);
    const int code = m_backend->transferToDialog(m_dialogId, call->m_dialogId, service->endpoint().lock().get());
    if (code != 0) {
        later([previous](KXCall& self) {
            if (self.m_state == KXCallState::Transferring) {
                self.m_state = previous;
            }
        });
        report(KXTransferStatus::None, KXMakeError(code));
        return;
    }
    if (m_backend->reportsTransferOutcome()) {
        // The far end has taken the request; the transfer is done once it reached the
        // other call's far end, which the server reports.
        report(KXTransferStatus::Accepted, std::nullopt);
        m_pendingTransfer = PendingTransfer{std::move(statusHandler), call, previous};
        return;
    }
    for (KXTransferStatus status :
         {KXTransferStatus::Accepted, KXTransferStatus::RemoteCallStarted, KXTransferStatus::RemoteCallInProgress,
          KXTransferStatus::RemoteCallEstablished, KXTransferStatus::StatusCompleted}) {
        report(status, std::nullopt);
    }
    std::weak_ptr<KXCall> other = call;
    later([other](KXCall& self) {
        self.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidTransfer(c); });
        self.finish(KXCallEndReason::EndedLocally);
        if (auto strong = other.lock()) {
            strong->finish(KXCallEndReason::EndedLocally);
        }
    });
}

void KXCall::addCollaborationWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(addCollaborationCapability())) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidState));
        return;
    }
    auto& collaborations = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    if (auto code = collaborations.takeFailure(SimulatedCollaborationOperation::AddCollaboration)) {
        complete(std::move(completionHandler), KXMakeError(*code));
        return;
    }
    // The far end takes part; a two-party call carries the content over BFCP.
    const QString farEnd = m_remoteDisplayName.isEmpty() ? remoteNumber() : m_remoteDisplayName;
    collaborations.setParticipants(m_callId, {farEnd});
    collaborations.openCollaboration(m_callId, m_isConference ? 0 : 1);
    complete(std::move(completionHandler), std::nullopt);
}

void KXCall::setPresentationChannelActive(bool active) {
    const bool present = std::any_of(m_videoChannels.begin(), m_videoChannels.end(),
                                     [](const auto& channel) { return channel->isPresentationChannel(); });
    // The shared content arrives as the channel's video, drawn from the presenter's name.
    constexpr qint32 presentationChannelId = 100;
    auto videoInterface = KXMediaServicesInstance::sharedInstance()->videoInterface();
    if (active && !present) {
        m_videoChannels.append(std::make_shared<KXVideoChannel>(presentationChannelId, true));
        const QString label = m_remoteDisplayName.isEmpty() ? m_remoteAddress : m_remoteDisplayName;
        videoInterface->registerRemoteChannel(presentationChannelId, label);
    } else if (!active && present) {
        m_videoChannels.removeIf([](const auto& channel) { return channel->isPresentationChannel(); });
        videoInterface->unregisterRemoteChannel(presentationChannelId);
    }
}

void KXCall::readAudioDetailsWithCompletionHandler(AudioDetailsHandler completionHandler) {
    if (!completionHandler) {
        return;
    }
    std::shared_ptr<KXAudioDetails> details;
    if (isTalking() && m_backend) {
        details = m_backend->audioDetails(m_dialogId);
    }
    if (isTalking() && !details) {
        details = std::make_shared<KXAudioDetails>();
        details->codec = QStringLiteral("OPUS");
        details->encryptionType = 1;
        details->packetizationMilliseconds = 20;
        details->roundTripTimeMilliseconds = 42;
        details->numberOfPacketsTransmitted = 1500;
        details->numberOfPacketsReceived = 1498;
        details->numberOfBytesTransmitted = 240000;
        details->numberOfBytesReceived = 239680;
        details->averageLocalJitterMilliseconds = 3;
        details->averageRemoteJitterMilliseconds = 4;
        details->currentBufferSizeMilliseconds = 40;
        details->preferredBufferSizeMilliseconds = 40;
        details->currentPacketLossRate = m_backend ? m_backend->audioPacketLossPercent(m_dialogId) : 0;
    }
    dispatchMain([completionHandler, details] { completionHandler(details); });
}

void KXCall::readVideoDetailsWithCompletionHandler(VideoDetailsHandler completionHandler) {
    if (!completionHandler) {
        return;
    }
    QList<std::shared_ptr<KXVideoDetails>> list;
    if (isTalking()) {
        for (const auto& channel : m_videoChannels) {
            if (auto measured = m_backend ? m_backend->videoDetails(m_dialogId, channel->receivesVideo()) : nullptr) {
                measured->channelId = static_cast<quint32>(channel->channelId());
                list.append(measured);
                continue;
            }
            auto details = std::make_shared<KXVideoDetails>();
            details->channelId = static_cast<quint32>(channel->channelId());
            details->codec = QStringLiteral("H.264");
            details->roundTripTimeMilliseconds = 42;
            details->encryptionType = 1;
            auto statistics = std::make_shared<KXVideoStatistics>();
            statistics->width = 1280;
            statistics->height = 720;
            statistics->actualFrameRate = 30.0;
            statistics->actualBitrate = 1200;
            statistics->targetBitrate = 1500;
            statistics->jitterBufferSizeMilliseconds = 60;
            statistics->packetLossFraction = m_backend ? m_backend->videoPacketLossFraction(m_dialogId) : 0;
            if (channel->receivesVideo()) {
                details->receiveStatistics = statistics;
            } else {
                details->transmitStatistics = statistics;
            }
            list.append(details);
        }
    }
    dispatchMain([completionHandler, list] { completionHandler(list); });
}

void KXCall::setReceiveVideoResolutionPreferences(
    const QList<std::shared_ptr<KXVideoResolutionPreference>>& preferences, KXCompletionHandler completionHandler) {
    if (preferences.isEmpty() || preferences.size() > 4) {
        complete(std::move(completionHandler), KXMakeError(KXErrorInvalidParameter));
        return;
    }
    m_receiveChannelCount = preferences.size();
    if (m_state == KXCallState::Established && m_videoMode != KXVideoMode::None &&
        m_videoMode != KXVideoMode::Disable) {
        later([](KXCall& call) { call.updateVideoChannels(call.m_videoMode); });
    }
    complete(std::move(completionHandler), std::nullopt);
}

// --- Video channels -------------------------------------------------------------------

void KXCall::updateVideoChannels(KXVideoMode mode) {
    m_videoMode = mode;
    releaseVideoChannels();
    m_videoChannels.clear();
    const bool wantsVideo = mode != KXVideoMode::None && mode != KXVideoMode::Disable;
    if (wantsVideo) {
        const int count = m_isConference ? m_receiveChannelCount : 1;
        for (int i = 0; i < count; ++i) {
            auto channel = std::make_shared<KXVideoChannel>(nextChannelId++, false);
            KXMediaDirection direction = KXMediaDirection::SendReceive;
            if (mode == KXVideoMode::ReceiveOnly) {
                direction = KXMediaDirection::ReceiveOnly;
            } else if (mode == KXVideoMode::SendOnly) {
                direction = KXMediaDirection::SendOnly;
            } else if (mode == KXVideoMode::Inactive) {
                direction = KXMediaDirection::Inactive;
            }
            // Only the first channel carries the outgoing camera.
            if (i > 0 && direction == KXMediaDirection::SendReceive) {
                direction = KXMediaDirection::ReceiveOnly;
            }
            channel->setRequestedDirection(direction);
            channel->setNegotiatedDirection(direction);
            channel->setEnabled(direction != KXMediaDirection::Inactive);
            if (channel->receivesVideo()) {
                const QString label = m_isConference ? m_conference->videoSourceLabel(i) : m_remoteDisplayName;
                auto videoInterface = KXMediaServicesInstance::sharedInstance()->videoInterface();
                videoInterface->registerRemoteChannel(channel->channelId(), label.isEmpty() ? m_remoteAddress : label);
                // A two-party call over a SIP server shows the pictures its media engine decodes.
                if (auto source = videoInterface->getRemoteVideoSource(channel->channelId()); source && i == 0) {
                    m_backend->feedRemoteVideo(m_dialogId, source);
                }
            }
            m_videoChannels.append(channel);
        }
        m_incomingVideoStatus = KXIncomingVideoStatus::Offered;
    } else {
        m_incomingVideoStatus = KXIncomingVideoStatus::Unknown;
    }
    m_conference->assignVideoChannels(m_videoChannels);
    const auto channels = m_videoChannels;
    notify(
        [channels](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidUpdateVideoChannels(c, channels); });
}

void KXCall::releaseVideoChannels() {
    for (const auto& channel : m_videoChannels) {
        KXMediaServicesInstance::sharedInstance()->videoInterface()->unregisterRemoteChannel(channel->channelId());
    }
}

// --- Server events ----------------------------------------------------------------------

void KXCall::handleOffered(const QString& fromAddress, const QString& fromDisplayName) {
    m_remoteAddress = fromAddress;
    m_remoteDisplayName = fromDisplayName;
    const SimulatedIncomingCallDetails details = m_backend->incomingCallDetails(m_dialogId);
    m_alertType = KXCallAlertType(details.alertType);
    m_canAutoAnswer = details.canAutoAnswer;
    m_incomingVideoStatus = details.videoOffered ? KXIncomingVideoStatus::Offered : KXIncomingVideoStatus::NotOffered;
    if (!details.forwarderDisplayName.isEmpty()) {
        m_forwardingInformation =
            std::make_shared<KXForwardingInformation>(details.forwarderDisplayName, details.forwardingCause);
    }
    m_state = KXCallState::Alerting;
}

void KXCall::handleAlerting() {
    const QString name = m_backend->dialogCalleeDisplayName(m_dialogId);
    later([name](KXCall& call) {
        if (call.m_state != KXCallState::Initiating) {
            return;
        }
        if (call.m_remoteDisplayName.isEmpty()) {
            call.m_remoteDisplayName = name;
        }
        call.m_state = KXCallState::RemoteAlerting;
        call.notify(
            [](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidBeginRemoteAlerting(c, false); });
    });
}

void KXCall::handleAnswered() {
    const QString name = m_backend->dialogCalleeDisplayName(m_dialogId);
    const QString address = m_backend->dialogCallee(m_dialogId);
    // A far end that answers without video leaves the call audio only.
    const std::optional<bool> answeredWithVideo = m_backend->dialogCarriesVideo(m_dialogId);
    later([name, address, answeredWithVideo](KXCall& call) {
        if (call.m_state == KXCallState::BeingTransferred) {
            // The transfer target answered: this call now talks to it.
            call.m_state = KXCallState::Established;
            call.m_remoteAddress = address;
            call.m_remoteDisplayName = name;
            call.notify([address, name](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
                d.callDidChangeRemoteAddress(c, address, name);
                d.callDidChangeCapabilities(c);
            });
            return;
        }
        if (call.m_remote && call.m_state == KXCallState::Alerting) {
            // Answered where it rang: a remote call that may be joined now.
            call.m_answered = true;
            call.m_state = KXCallState::Established;
            call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidChangeCapabilities(c); });
            return;
        }
        if (call.m_state != KXCallState::Initiating && call.m_state != KXCallState::RemoteAlerting) {
            return;
        }
        call.m_answered = true;
        call.m_state = KXCallState::Established;
        if (call.m_remoteDisplayName.isEmpty()) {
            call.m_remoteDisplayName = name;
        }
        if (answeredWithVideo == false) {
            call.m_videoMode = KXVideoMode::None;
        }
        if (carriesVideo(call.m_videoMode)) {
            call.updateVideoChannels(call.m_videoMode);
        }
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidEstablish(c); });
    });
}

void KXCall::handleFailed(int code, int protocolCode) {
    later([code, protocolCode](KXCall& call) {
        if (call.m_state == KXCallState::Ended || call.m_state == KXCallState::Ending ||
            call.m_state == KXCallState::Failed) {
            return;
        }
        if (call.m_state == KXCallState::BeingTransferred) {
            // The transfer target never answered; the transferor has gone already.
            call.finish(KXCallEndReason::CallDisconnected);
            return;
        }
        call.m_state = KXCallState::Failed;
        const Error error = KXMakeError(code, protocolCode);
        call.notify([error](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidFailWithError(c, error); });
        std::weak_ptr<KXCall> weak = call.weak_from_this();
        call.m_failureCleanup = dispatchAfter(FailedCallLifetime, [weak] {
            if (auto self = weak.lock(); self && self->m_state == KXCallState::Failed) {
                self->finish(KXCallEndReason::CallDisconnected);
            }
        });
    });
}

void KXCall::handleEnded(KXCallEndReason reason) {
    later([reason](KXCall& call) {
        if (call.m_state == KXCallState::Ended || call.m_state == KXCallState::Ending) {
            return;
        }
        call.finish(reason);
    });
}

void KXCall::handleReplaced(qint64 dialogId, bool ringing) {
    // The far end moved this call: later server events name the new dialog.
    m_dialogId = dialogId;
    if (!ringing) {
        // Back in a call it was being transferred out of: the transfer failed.
        later([](KXCall& call) {
            if (call.m_state != KXCallState::BeingTransferred) {
                return;
            }
            call.m_state = KXCallState::Established;
            call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidChangeCapabilities(c); });
        });
        return;
    }
    later([](KXCall& call) {
        if (!call.isTalking()) {
            return;
        }
        call.m_state = KXCallState::BeingTransferred;
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidChangeCapabilities(c); });
    });
}

void KXCall::handleRemoteHold(bool held) {
    later([held](KXCall& call) {
        if (!call.isTalking() || call.m_remotelyHeld == held) {
            return;
        }
        call.m_remotelyHeld = held;
        call.notify([held](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
            if (held) {
                d.callDidRemoteHold(c);
            } else {
                d.callDidRemoteUnhold(c);
            }
        });
    });
}

void KXCall::handleHold(bool held) {
    later([held](KXCall& call) {
        const KXCallState from = held ? KXCallState::Established : KXCallState::Held;
        if (call.m_state != from) {
            return;
        }
        call.m_state = held ? KXCallState::Held : KXCallState::Established;
        call.notify([held](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
            held ? d.callDidHold(c) : d.callDidUnhold(c);
        });
    });
}

void KXCall::handleTransferFinished(bool succeeded, int code) {
    later([succeeded, code](KXCall& call) {
        auto pending = std::exchange(call.m_pendingTransfer, std::nullopt);
        if (!pending) {
            return;
        }
        auto report = [handler = pending->statusHandler](KXTransferStatus status, std::optional<Error> error) {
            if (handler) {
                handler(status, error);
            }
        };
        if (!succeeded) {
            // Both calls stay as they were; the user hears why the transfer failed.
            if (call.m_state == KXCallState::Transferring) {
                call.m_state = pending->previousState;
            }
            report(KXTransferStatus::None, KXMakeError(code != 0 ? code : int(KXErrorFailed)));
            call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidChangeCapabilities(c); });
            return;
        }
        for (KXTransferStatus status : {KXTransferStatus::RemoteCallStarted, KXTransferStatus::RemoteCallInProgress,
                                        KXTransferStatus::RemoteCallEstablished, KXTransferStatus::StatusCompleted}) {
            report(status, std::nullopt);
        }
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidTransfer(c); });
        call.finish(KXCallEndReason::EndedLocally);
        if (auto target = pending->target.lock()) {
            target->finish(KXCallEndReason::EndedLocally);
        }
    });
}

namespace {

// The bridge starts the meeting's collaboration for everybody in it, the others taking
// part under their names; someone who shares already is seen at once.
void openConferenceCollaboration(qint64 callId, const QString& localAddress, const SimulatedConferenceBridge& bridge) {
    auto& collaborations = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
    if (!bridge.offersCollaboration() || bridge.isEnded() || collaborations.hasCollaboration(callId)) {
        return;
    }
    const QString local = SimulatedCallServer::normalizedAddress(localAddress);
    QStringList others;
    for (const auto& participant : bridge.participants()) {
        if (SimulatedCallServer::normalizedAddress(participant.address) != local) {
            others.append(participant.displayName);
        }
    }
    collaborations.setParticipants(callId, others);
    collaborations.openCollaboration(callId, 0);
    if (const auto sharing = bridge.participant(bridge.sharingParticipantId())) {
        const QString name = sharing->displayName;
        dispatchMain([callId, name] {
            auto& server = SimulatedDeployment::shared().store<SimulatedCollaborationServer>();
            if (server.hasCollaboration(callId)) {
                server.peerSharesTestPicture(callId, name);
            }
        });
    }
}

} // namespace

void KXCall::handleJoinedConference(const std::shared_ptr<SimulatedConferenceBridge>& bridge) {
    m_conference->attach(bridge);
    std::weak_ptr<SimulatedConferenceBridge> weakBridge = bridge;
    later([weakBridge](KXCall& call) {
        if (!call.isLive()) {
            return;
        }
        if (!call.m_isConference) {
            call.m_isConference = true;
            call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
                d.callDidChangeConferenceStatus(c, true);
                d.callDidChangeCapabilities(c);
            });
        }
        if (auto joined = weakBridge.lock()) {
            const auto service = call.m_service.lock();
            openConferenceCollaboration(call.callId(), service ? service->localAddress() : QString(), *joined);
        }
    });
}

void KXCall::handleRemoteIdentity(const QString& address, const QString& displayName) {
    later([address, displayName](KXCall& call) {
        call.m_remoteAddress = address;
        call.m_remoteDisplayName = displayName;
        call.notify([address, displayName](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
            d.callDidChangeRemoteAddress(c, address, displayName);
        });
    });
}

void KXCall::handleServiceAvailability(bool available) {
    notify([available](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) {
        if (available) {
            d.callServiceDidBecomeAvailable(c);
        } else {
            d.callServiceDidBecomeUnavailable(c);
        }
    });
}

void KXCall::handleVideoAddRequest() {
    later([](KXCall& call) {
        if (call.m_state != KXCallState::Established) {
            return;
        }
        call.notify([](KXCallDelegate& d, const std::shared_ptr<KXCall>& c) { d.callDidReceiveVideoAddRequest(c); });
    });
}
