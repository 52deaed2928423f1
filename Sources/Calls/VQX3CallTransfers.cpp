#include "VQX3CallTransfers.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Calls/VQX3CallCapabilityQueries.h"

using VQX3CallCapabilityQueries::currentConferenceState;
using VQX3CallCapabilityQueries::sessionCapabilityAllowed;

namespace {

constexpr qint64 VQX3CallSessionTransferMidCallFeature = 1;
constexpr qint64 VQX3CallSessionMergeMidCallFeature = 2;
constexpr qint64 VQX3CallSessionMergeRefusedErrorCode = 5;

QString transferFailedTitle() {
    return VQX3LocalizedString("VQX3ErrorTransferFailed", "Transfer could not be completed.");
}

QString mergeFailedTitle() {
    return VQX3LocalizedString("VQX3ErrorMergeFailed",
                               "Unable to merge the calls. If the problem persists, please contact your support team.");
}

} // namespace

void VQX3CallTransfers::transferToExtension(const QString& address) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("transferToExtension:"));
    std::weak_ptr<VQX3CallSession> guard = m_session.weak_from_this();
    runAfterBfcpConfirmation(nullptr, [guard, address] {
        if (auto self = guard.lock()) {
            self->transfers().transferToExtensionConfirmed(address);
        }
    });
}

void VQX3CallTransfers::transferToExtensionConfirmed(const QString& address) {
    const auto capability = m_session.call()->transferCapability();
    if (!KXCapability::isAllowed(capability)) {
        const QString reason = VQX3ValueToString::stringWithKXCapabilityDenialReason(
            capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported));
        VQX3Log::error("[%@] Transfer to extension %@ failed with error: Capability not allowed - %@. { Called from: "
                       "%@ }",
                       VQX3CallSession::ClassName, address, reason, m_session.description());
        return;
    }
    VQX3Analytics::reportMidCallFeature(VQX3CallSessionTransferMidCallFeature);
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    m_session.call()->transferToRemoteAddress(
        VQX3NSString::stringWithNonBreakingSpace(address),
        [weak, address](KXTransferStatus status, const std::optional<Error>& error) {
            if (auto self = weak.lock()) {
                self->transfers().reportTransferResult(
                    address, status, error,
                    {QStringLiteral("[%@] Transfer to extension %@ status: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to extension %@ failed with error: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to extension %@ succeeded. { Called from: %@ }")},
                    [](const Error& failure) { VQX3AlertService::shared().handleError(failure); });
            }
        });
}

void VQX3CallTransfers::runAfterBfcpConfirmationWith(const VQX3CallSession& other,
                                                     void (VQX3CallTransfers::*confirmed)(const VQX3CallSession&)) {
    std::weak_ptr<VQX3CallSession> guard = m_session.weak_from_this();
    std::weak_ptr<const VQX3CallSession> otherGuard = other.weak_from_this();
    runAfterBfcpConfirmation(&other, [guard, otherGuard, confirmed] {
        auto self = guard.lock();
        auto target = otherGuard.lock();
        if (self && target) {
            (self->transfers().*confirmed)(*target);
        }
    });
}

void VQX3CallTransfers::reportTransferResult(const QString& target, KXTransferStatus status,
                                             const std::optional<Error>& error, const TransferLines& lines,
                                             const std::function<void(const Error&)>& alert) {
    VQX3Analytics::reportTransferCallResult(error ? &*error : nullptr);
    VQX3Log::debug(lines.status, VQX3CallSession::ClassName, target,
                   VQX3ValueToString::stringWithKXTransferStatus(int(status)), m_session.description());
    if (error) {
        VQX3Log::error(lines.failure, VQX3CallSession::ClassName, target, error->localizedDescription(),
                       m_session.description());
        m_session.post(VQX3NotificationCallTransferDidFail);
        alert(*error);
        return;
    }
    VQX3Log::debug(lines.success, VQX3CallSession::ClassName, target, m_session.description());
    if (status == KXTransferStatus::Started) {
        m_session.post(VQX3CallDidBeginTransfer);
    }
}

void VQX3CallTransfers::transferToCall(const VQX3CallSession& other) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("transferToCall:"));
    runAfterBfcpConfirmationWith(other, &VQX3CallTransfers::transferToCallConfirmed);
}

void VQX3CallTransfers::transferToCallConfirmed(const VQX3CallSession& other) {
    const QString otherDescription = other.description();
    if (!callCanBeTransferedToCall(other)) {
        VQX3Log::error("[%@] Transfer to call %@ failed with error: Not allowed. { Called from: %@ }",
                       VQX3CallSession::ClassName, otherDescription, m_session.description());
        VQX3AlertService::shared().showAlertWithTitle(transferFailedTitle());
        return;
    }
    VQX3Analytics::reportMidCallFeature(VQX3CallSessionTransferMidCallFeature);
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    m_session.call()->transferToCall(
        other.call(), [weak, otherDescription](KXTransferStatus status, const std::optional<Error>& error) {
            if (auto self = weak.lock()) {
                self->transfers().reportTransferResult(
                    otherDescription, status, error,
                    {QStringLiteral("[%@] Transfer to call %@ status: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to call %@ failed with error: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to call %@ succeeded. { Called from: %@ }")},
                    [](const Error&) { VQX3AlertService::shared().showAlertWithTitle(transferFailedTitle()); });
            }
        });
}

void VQX3CallTransfers::addToCall(const VQX3CallSession& other) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("addToCall:"));
    runAfterBfcpConfirmationWith(other, &VQX3CallTransfers::addToCallConfirmed);
}

void VQX3CallTransfers::addToCallConfirmed(const VQX3CallSession& other) {
    VQX3Analytics::reportMidCallFeature(VQX3CallSessionMergeMidCallFeature);
    const QString otherDescription = other.description();
    const auto conference = other.conference();
    if (!callCanBeAddedToCall(other) || !conference) {
        VQX3Log::error("[%@] Merge to call %@ failed with error: Not allowed. { Called from: %@ }",
                       VQX3CallSession::ClassName, otherDescription, m_session.description());
        const Error refused(VQX3CallSessionErrorDomain, VQX3CallSessionMergeRefusedErrorCode);
        VQX3Analytics::reportMergeCallResult(&refused);
        VQX3AlertService::shared().showAlertWithTitle(mergeFailedTitle());
        return;
    }
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    std::weak_ptr<const VQX3CallSession> weakOther = other.weak_from_this();
    // This call ends once it has joined the other: that end is the merge.
    const qint64 callId = m_session.callId();
    std::weak_ptr<VQX3CallSessionManager> weakManager = m_session.callSessionManager();
    if (auto manager = weakManager.lock()) {
        manager->setMergingCall(callId, true);
    }
    conference->addParticipantFromCall(
        m_session.call(), [weak, weakOther, otherDescription, callId, weakManager](const std::optional<Error>& error) {
            if (auto manager = weakManager.lock()) {
                manager->setMergingCall(callId, false);
            }
            auto self = weak.lock();
            if (!self) {
                return;
            }
            VQX3Analytics::reportMergeCallResult(error ? &*error : nullptr);
            if (error) {
                VQX3Log::error("[%@] Call cannot be added to cal %@ error: %@. { Called from: %@ }",
                               VQX3CallSession::ClassName, otherDescription, error->localizedDescription(),
                               self->description());
                VQX3AlertService::shared().handleError(*error);
                return;
            }
            VQX3Log::debug("[%@] Call has been successfully added to call %@. { Called from: %@ }",
                           VQX3CallSession::ClassName, otherDescription, self->description());
            auto otherSession = std::const_pointer_cast<VQX3CallSession>(weakOther.lock());
            auto survivor = otherSession && otherSession->isConference() ? otherSession : self;
            if (survivor->callState() == KXCallState::Held) {
                survivor->unholdCall();
            }
            survivor->progress().timeCounter().resume();
            const auto video = survivor->videoFeatureManager();
            if (survivor->media().callHasVideo() && video && video->callCanBeEscalatedToVideo(*survivor)) {
                survivor->media().escalateCallToVideo();
            }
        });
}

void VQX3CallTransfers::transformToConference() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("transformToConference"));
    std::weak_ptr<VQX3CallSession> guard = m_session.weak_from_this();
    runAfterBfcpConfirmation(nullptr, [guard] {
        if (auto self = guard.lock()) {
            self->transfers().transformToConferenceConfirmed();
        }
    });
}

void VQX3CallTransfers::transformToConferenceConfirmed() {
    setStartEscalationToConference(true);
    m_session.post(VQX3StartEscalationToConference);
    if (!m_session.conference()) {
        VQX3Log::error("[%@] Transform to conference failed with error: %@. { Called from: %@ }",
                       VQX3CallSession::ClassName, QStringLiteral("the call has no conference"),
                       m_session.description());
        return;
    }
    auto completion = VQX3LoggedOperation::completion(
        m_session.weak_from_this(),
        VQX3OperationOutcome<VQX3CallSession>{
            .failureFormat = QStringLiteral("[%@] Transform to conference failed with error: %@. { Called from: %@ }"),
            .successFormat = QStringLiteral("[%@] Transform to conference succeeded. { Called from: %@ }")});
    // The request is made from a worker thread; the session stays alive until it is
    // made, and goes back to the main thread to be let go (its completion answers there).
    dispatchGlobal([session = m_session.shared_from_this(), conference = m_session.conference(),
                    call = m_session.call(), completion = std::move(completion)]() mutable {
        conference->addParticipantFromCall(call, std::move(completion));
        dispatchMain([session = std::move(session), conference = std::move(conference), call = std::move(call)] {});
    });
}

bool VQX3CallTransfers::addParticipantToConference(const QString& address,
                                                   std::function<void(const std::optional<Error>&)> completion) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("addParticipantToConference:withCompletion:"));
    if (address.trimmed().isEmpty()) {
        VQX3Log::error("[%@] Cannot add participant to conference: Number is empty. { Called from: %@ }",
                       VQX3CallSession::ClassName, m_session.description());
        return false;
    }
    // A declined confirmation drops the action and with it the caller's completion.
    std::weak_ptr<VQX3CallSession> guard = m_session.weak_from_this();
    runAfterBfcpConfirmation(nullptr, [guard, address, completion] {
        if (auto self = guard.lock()) {
            self->transfers().addParticipantToConferenceConfirmed(address, completion);
        }
    });
    return true;
}

void VQX3CallTransfers::addParticipantToConferenceConfirmed(
    const QString& address, const std::function<void(const std::optional<Error>&)>& completion) {
    if (!m_session.conference()) {
        const Error error(VQX3CallSessionErrorDomain, VQX3CallSessionMergeRefusedErrorCode,
                          QStringLiteral("The call has no conference"));
        VQX3Log::error("[%@] Cannot add participant %@ to conference: %@. { Called from: %@ }",
                       VQX3CallSession::ClassName, address, error.localizedDescription(), m_session.description());
        if (completion) {
            completion(error);
        }
        return;
    }
    m_session.conference()->addParticipant(
        address, [weak = m_session.weak_from_this(), address, completion](const std::optional<Error>& error) {
            const auto strong = weak.lock();
            if (!strong) {
                return;
            }
            const VQX3CallSession& self = *strong;
            if (!error) {
                VQX3Log::debug("[%@] Added participant %@ to conference. { Called from: %@ }",
                               VQX3CallSession::ClassName, address, self.description());
            } else if (!completion) {
                VQX3Log::error("[%@] Cannot add participant %@ to conference: %@. { Called "
                               "from: %@ }",
                               VQX3CallSession::ClassName, address, error->localizedDescription(), self.description());
                VQX3AlertService::shared().showAlertWithTitle(
                    VQX3LocalizedString("VQX3ErrorTitle", "Error"),
                    VQX3LocalizedString("VQX3ErrorHandler.failedToAddParticipantError",
                                        "Can't add participant to the Meeting"));
            }
            if (completion) {
                completion(error);
            }
        });
}

void VQX3CallTransfers::dropLastParticipantFromYQConference() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("dropLastParticipantFromYQConference"));
    if (!m_session.conference()) {
        return;
    }
    m_session.conference()->removeLastParticipantWithCompletionHandler(VQX3LoggedOperation::completion(
        m_session.weak_from_this(),
        VQX3OperationOutcome<VQX3CallSession>{
            .failureFormat = QStringLiteral("[%@] Drop Last Participant failed with error: %@. { Called from: %@ }"),
            .alert =
                [](const Error&) {
                    VQX3AlertService::shared().showAlertWithTitle(VQX3LocalizedString(
                        "VQX3ConferenceDropLastParticipantFailedMsg", "The participant could not be dropped"));
                },
            .successFormat = QStringLiteral("[%@] Drop Last Participant succeeded. { Called from: %@ }")}));
}

void VQX3CallTransfers::addYqParticipantWithContactNumber(const QString& number) {
    if (!m_conferenceCreationHandler) {
        m_conferenceCreationHandler =
            VQX3YqConferenceCreationHandler::initWithCallSession(m_session.shared_from_this());
    }
    if (!number.isEmpty()) {
        m_conferenceCreationHandler->mergeToCallWithContactNumber(number);
    } else {
        m_conferenceCreationHandler->addParticipantToCall();
    }
}

void VQX3CallTransfers::addDraggedContactToCallWithContactNumber(const QString& number) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("addDraggedContactToCallWithContactNumber:"));
    if (dialNewParticipantCapabilityAllowed()) {
        addParticipantToConference(number, {});
    } else if (addNewYQParticipantCapabilityAllowed()) {
        addYqParticipantWithContactNumber(number);
    } else {
        VQX3Log::error("[%@] Unable to merge two calls by drag and drop - capability not allowed. { Called from: %@ }",
                       VQX3CallSession::ClassName, m_session.description());
        VQX3AlertService::shared().showAlertWithTitle(mergeFailedTitle());
    }
}

void VQX3CallTransfers::showBfcpConfirmationDialog(std::function<void()> action) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName, QStringLiteral("showBfcpConfirmationDialog:"));
    std::weak_ptr<VQX3CallSession> weak = m_session.weak_from_this();
    VQX3AlertService::shared().showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3CallSessionBFCPAlertMessage",
                            "This operation will stop the presentation. Would you like to proceed?"),
        QStringList{VQX3LocalizedString("VQX3Common.Continue", "Continue"),
                    VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        VQX3MainWindowIdentifier, QString(), VQX3AlertService::ButtonHandler([weak, action](qint64 button) mutable {
            if (button == 0) {
                if (action) {
                    action();
                }
            } else if (auto self = weak.lock()) {
                VQX3Log::debug("[%@] User cancelled operation. { Called from: %@ }", VQX3CallSession::ClassName,
                               self->description());
            }
            // Whatever the answer, the action and what it holds go now.
            action = nullptr;
        }));
}

void VQX3CallTransfers::runAfterBfcpConfirmation(const VQX3CallSession* other, std::function<void()> action) {
    if (m_session.sharing().isP2PCallBFCPSharingActive() || (other && other->sharing().isP2PCallBFCPSharingActive())) {
        showBfcpConfirmationDialog(std::move(action));
        return;
    }
    action();
}
bool VQX3CallTransfers::callCanBeTransferedToCall(const VQX3CallSession& other) const {
    return other.call() && other.callId() != m_session.callId() &&
           KXCapability::isAllowed(m_session.call()->transferToCallCapability(other.call()));
}

bool VQX3CallTransfers::callCanBeAddedToCall(const VQX3CallSession& other) const {
    auto ended = [](KXCallState state) { return state == KXCallState::Ending || state == KXCallState::Ended; };
    if (ended(m_session.callState()) || ended(other.callState()) || other.callId() == m_session.callId() ||
        !other.transfers().canBeDragged()) {
        return false;
    }
    if (m_session.isConference() && other.isConference()) {
        return false;
    }
    if (other.callIsHeld() || !m_session.callIsHeld()) {
        return false;
    }
    return other.conference() &&
           KXCapability::isAllowed(other.conference()->getAddParticipantFromCallCapability(m_session.call()));
}

bool VQX3CallTransfers::canBeDragged() const {
    const KXCallState state = m_session.callState();
    if (state != KXCallState::Established && state != KXCallState::Held) {
        return false;
    }
    return !m_session.isConference() || m_session.isYQConference() || m_session.localUserModerator();
}

// --- The call session's face -----------------------------------------------------------

VQX3CallTransfers& VQX3CallSession::transfers() { return *m_transfers; }
const VQX3CallTransfers& VQX3CallSession::transfers() const { return *m_transfers; }

bool VQX3CallTransfers::transferCapabilityAllowed() const {
    return KXCapability::isAllowed(m_session.call()->transferCapability());
}

bool VQX3CallTransfers::dropLastYQParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.conference(), &KXConference::removeLastParticipantCapability);
}

bool VQX3CallTransfers::dialNewParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(),
                                    &KXConference::addParticipantViaDialoutCapability) &&
           m_session.callState() != KXCallState::Idle;
}

bool VQX3CallTransfers::addNewYQParticipantCapabilityAllowed() const {
    const KXCallState state = m_session.callState();
    if (state != KXCallState::Established && state != KXCallState::Held) {
        return false;
    }
    if (m_session.isConference() && !m_session.isYQConference()) {
        return false;
    }
    return m_session.callEngineSettings().conferenceFactoryUri().isEmpty() &&
           !(conferenceCreationHandler() && conferenceCreationHandler()->addYqParticpantPending());
}

bool VQX3CallTransfers::dialNewParticipantCallMenuCapabilityAllowed() const {
    if (m_session.callEngineSettings().isMirrowelEnabled()) {
        return false;
    }
    return dialNewParticipantCapabilityAllowed() || addNewYQParticipantCapabilityAllowed() ||
           m_session.moderation().addTerminalIPAddressViaDialoutCapabilityAllowed();
}

bool VQX3CallTransfers::callCanBeTransferedToExtension() const {
    return m_session.call() && KXCapability::isAllowed(m_session.call()->transferCapability());
}

bool VQX3CallTransfers::participantCanBeAddedToCall(const QString& address) const {
    const KXCallState state = m_session.callState();
    if ((state != KXCallState::Established && state != KXCallState::Held) || address.trimmed().isEmpty()) {
        return false;
    }
    return dialNewParticipantCapabilityAllowed() || addNewYQParticipantCapabilityAllowed();
}
