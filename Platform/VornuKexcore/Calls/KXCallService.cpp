#include "KXCallService.h"

#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"

#include "Platform/Foundation/Clock.h"

#include "KXCall.h"
#include "KXCallCreationInfo.h"
#include "KXCallServiceDelegate.h"
#include "KXLineAppearance.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/PhoneNumbers/PhoneNumbers.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Internal/KXSimulatedCallBackend.h"
#include "Platform/VornuKexcore/Internal/KXSimulatedEndpoint.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUser.h"

QStringList KXCallService::emergencyNumbers() const {
    return m_server ? m_server->emergencyNumbers() : QStringList{QStringLiteral("911"), QStringLiteral("112")};
}

KXCallService::KXCallService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server)
    : m_user(std::move(user)), m_server(std::move(server)),
      m_backend(std::make_shared<KXSimulatedCallBackend>(m_server)) {}

KXCallService::~KXCallService() = default;

void KXCallService::tellDelegate(
    std::function<void(KXCallServiceDelegate&, const std::shared_ptr<KXCallService>&)> callback) {
    std::weak_ptr<KXCallService> weak = weak_from_this();
    dispatchMain([weak, callback = std::move(callback)] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) {
            callback(*delegate, self);
        }
    });
}

QString KXCallService::localAddress() const {
    auto user = m_user.lock();
    return user ? user->address() : QString();
}

std::weak_ptr<SimulatedCallEndpoint> KXCallService::endpoint() const {
    auto user = m_user.lock();
    return user ? std::weak_ptr<SimulatedCallEndpoint>(user->m_endpoint) : std::weak_ptr<SimulatedCallEndpoint>();
}

std::shared_ptr<KXCall> KXCallService::createCallWithInfo(const std::shared_ptr<KXCallCreationInfo>& info) {
    auto call = KXCall::make(weak_from_this(), m_server, false);
    if (info) {
        call->m_remoteAddress = info->remoteAddress().trimmed();
        if (auto user = m_user.lock(); user && info->applyDialingRules() && user->configuration().dialingRulesEnabled) {
            call->m_remoteAddress =
                PhoneNumbers::applyDialingRules(call->m_remoteAddress, user->configuration().dialingRules);
        }
        call->m_callType = info->callType();
        call->m_lineAppearanceId = info->lineAppearanceId();
        call->m_lineAppearanceOwner = info->lineAppearanceOwner();
        call->m_presentationOnly = info->presentationOnlyMode();
        call->m_subject = info->subject();
        call->m_conferencePasscode = info->conferencePasscode();
    }
    if (call->m_lineAppearanceOwner.isEmpty()) {
        call->m_lineAppearanceOwner = localAddress();
    }
    m_calls.append(call);
    tellDelegate([call](KXCallServiceDelegate& d, const std::shared_ptr<KXCallService>& self) {
        d.callServiceDidCreateCall(self, call);
    });
    return call;
}

QList<std::shared_ptr<KXLineAppearance>> KXCallService::lineAppearances() const {
    QList<std::shared_ptr<KXLineAppearance>> lines;
    for (const SimulatedLineAppearance& line : m_server->lineAppearances(localAddress())) {
        lines.append(std::make_shared<KXLineAppearance>(line.lineId, line.ownerAddress, line.bridged));
    }
    if (lines.isEmpty()) {
        lines.append(std::make_shared<KXLineAppearance>(1, localAddress(), false));
    }
    return lines;
}

std::shared_ptr<KXCapability> KXCallService::videoCapability() const {
    if (!m_available) {
        return KXCapability::denied(KXCapabilityDenialReason::NotSignedIn);
    }
    // The deployment may keep video from the account.
    return KXCapability::when(!m_server || m_server->isVideoAllowed(localAddress()),
                              KXCapabilityDenialReason::InsufficientPermission);
}

std::shared_ptr<KXCall> KXCallService::callWithId(qint64 callId) const {
    for (const auto& call : m_calls) {
        if (call->callId() == callId) {
            return call;
        }
    }
    return nullptr;
}

std::shared_ptr<KXCall> KXCallService::callWithDialog(qint64 dialogId) const {
    for (const auto& call : m_calls) {
        if (call->m_dialogId == dialogId) {
            return call;
        }
    }
    return nullptr;
}

void KXCallService::removeCall(const std::shared_ptr<KXCall>& call) {
    if (!call || !m_calls.contains(call)) {
        return;
    }
    logEndedCall(call);
    m_calls.removeOne(call);
    tellDelegate([call](KXCallServiceDelegate& d, const std::shared_ptr<KXCallService>& self) {
        d.callServiceDidRemoveCall(self, call);
    });
}

void KXCallService::logEndedCall(const std::shared_ptr<KXCall>& call) {
    if (!call || call->m_logged || call->isRemote() || !m_calls.contains(call)) {
        return;
    }
    if (auto user = m_user.lock()) {
        call->m_logged = true;
        user->callLogService()->logEndedCall(*call, Clock::current().now());
    }
}

void KXCallService::setAvailable(bool available) {
    if (available == m_available) {
        return;
    }
    m_available = available;
    for (const auto& call : m_calls) {
        call->handleServiceAvailability(available);
    }
    tellDelegate([](KXCallServiceDelegate& d, const std::shared_ptr<KXCallService>& self) {
        d.callServiceDidChangeCapabilities(self);
    });
}

void KXCallService::endAllCalls() {
    const auto calls = m_calls;
    for (const auto& call : calls) {
        call->end();
    }
}

void KXCallService::dropAllCalls() {
    const auto calls = m_calls;
    for (const auto& call : calls) {
        call->finish(KXCallEndReason::CallDisconnected);
    }
}

void KXCallService::dialogOffered(qint64 dialogId, const QString& fromAddress, const QString& fromDisplayName) {
    if (!m_available) {
        // Signed out, though the server still thinks otherwise (a failed unregistration).
        m_backend->rejectDialog(dialogId, endpoint().lock().get(), KXErrorUserTemporarilyUnavailable, 480);
        return;
    }
    auto call = KXCall::make(weak_from_this(), m_server, true);
    call->m_dialogId = dialogId;
    call->m_lineAppearanceOwner = localAddress();
    call->m_lineAppearanceId = 1;
    call->handleOffered(fromAddress, fromDisplayName);
    m_calls.append(call);
    tellDelegate([call](KXCallServiceDelegate& d, const std::shared_ptr<KXCallService>& self) {
        d.callServiceDidReceiveIncomingCall(self, call);
    });
}

void KXCallService::dialogAlerting(qint64 dialogId) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleAlerting();
    }
}

void KXCallService::dialogAnswered(qint64 dialogId) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleAnswered();
    }
}

void KXCallService::dialogFailed(qint64 dialogId, int code, int protocolCode) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleFailed(code, protocolCode);
    }
}

void KXCallService::dialogEnded(qint64 dialogId) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleEnded();
    }
}

void KXCallService::dialogRemoteHoldChanged(qint64 dialogId, bool held) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleRemoteHold(held);
    }
}

void KXCallService::dialogHoldChanged(qint64 dialogId, bool held) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleHold(held);
    }
}

void KXCallService::dialogTransferFinished(qint64 dialogId, bool succeeded, int code) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleTransferFinished(succeeded, code);
    }
}

void KXCallService::dialogJoinedConference(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleJoinedConference(bridge);
    }
}

void KXCallService::dialogRemoteIdentityChanged(qint64 dialogId, const QString& address, const QString& displayName) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleRemoteIdentity(address, displayName);
    }
}

void KXCallService::dialogVideoAddRequested(qint64 dialogId) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleVideoAddRequest();
    }
}

void KXCallService::dialogReplaced(qint64 oldDialogId, qint64 newDialogId, bool ringing) {
    if (auto call = callWithDialog(oldDialogId)) {
        call->handleReplaced(newDialogId, ringing);
    }
}

void KXCallService::dialogRemovedByModerator(qint64 dialogId) {
    if (auto call = callWithDialog(dialogId)) {
        call->handleEnded(KXCallEndReason::DisconnectedByConferenceModerator);
    }
}

void KXCallService::dialogOfferedAsRemote(qint64 dialogId, const QString& lineOwnerAddress, qint64 lineId,
                                          const QString& farAddress, const QString& farDisplayName, bool answered) {
    auto call = KXCall::make(weak_from_this(), m_server, true);
    call->m_dialogId = dialogId;
    call->m_remote = true;
    call->m_lineAppearanceOwner = lineOwnerAddress;
    call->m_lineAppearanceId = lineId;
    call->m_remoteAddress = farAddress;
    call->m_remoteDisplayName = farDisplayName;
    call->m_answered = answered;
    call->m_state = answered ? KXCallState::Established : KXCallState::Alerting;
    m_calls.append(call);
    // A call already talking elsewhere is one more call of the user, not an offer that rings.
    tellDelegate([call, answered](KXCallServiceDelegate& d, const std::shared_ptr<KXCallService>& self) {
        if (answered) {
            d.callServiceDidCreateCall(self, call);
        } else {
            d.callServiceDidReceiveIncomingCall(self, call);
        }
    });
}

void KXCallService::dialogPickedUp(qint64 dialogId, const QString& farAddress, const QString& farDisplayName) {
    auto call = KXCall::make(weak_from_this(), m_server, true);
    call->m_dialogId = dialogId;
    call->m_lineAppearanceOwner = localAddress();
    call->m_lineAppearanceId = 1;
    call->m_remoteAddress = farAddress;
    call->m_remoteDisplayName = farDisplayName;
    call->m_answered = true;
    call->m_state = KXCallState::Established;
    m_calls.append(call);
    tellDelegate([call](KXCallServiceDelegate& d, const std::shared_ptr<KXCallService>& self) {
        d.callServiceDidCreateCall(self, call);
    });
}

void KXCallService::dialogConferenceEntry(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge,
                                          SimulatedConferenceEntryStep step) {
    auto call = callWithDialog(dialogId);
    if (!call) {
        return;
    }
    // After the answer the bridge gave: the call is established first, then asked.
    std::weak_ptr<KXCall> weak = call;
    dispatchMain([weak, bridge, step] {
        if (auto strong = weak.lock(); strong && strong->isLive()) {
            strong->conference()->entryRequired(bridge, step);
        }
    });
}
