/*
 * Carries out transfers, merges, conference changes and collaboration requests for a call session.
 * Operations that would stop a presentation shared over BFCP in a two-party call are split in two:
 * the public method passes its confirmed half to runAfterBfcpConfirmation(), which runs it at once
 * or after the user agrees. The confirmed half checks what it needs and sends the request to the
 * call or conference, whose answer is logged and, for some operations, reported to analytics or
 * shown as an alert. Collaboration state and room-system sharing come from a provider and a
 * factory shared by all sessions.
 */
#include "VQX3CallSession.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDrovik.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSString.h"

namespace {

constexpr qint64 VQX3CallSessionTransferMidCallFeature = 1;
constexpr qint64 VQX3CallSessionMergeMidCallFeature = 2;
// Serves two refusals: a merge that is not allowed, and adding a participant when the session has
// no conference.
constexpr qint64 VQX3CallSessionMergeRefusedErrorCode = 5;

QString transferFailedTitle() {
    return VQX3LocalizedString("VQX3ErrorTransferFailed", "Transfer could not be completed.");
}

QString mergeFailedTitle() {
    return VQX3LocalizedString("VQX3ErrorMergeFailed",
                               "Unable to merge the calls. If the problem persists, please contact your support team.");
}

} // namespace

void VQX3CallSession::transferToExtension(const QString& address) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("transferToExtension:"));
    // The action may wait behind a dialog, so it holds the session weakly. If the session is gone
    // when the user answers, nothing is transferred. The session must be owned by a shared_ptr, or
    // this guard is empty from the start and the action does nothing.
    std::weak_ptr<VQX3CallSession> guard = weak_from_this();
    runAfterBfcpConfirmation(nullptr, [guard, address] {
        if (auto self = guard.lock()) {
            self->transferToExtensionConfirmed(address);
        }
    });
}

// The capability is read here, after any dialog, because it may have changed while the user was
// deciding. A refusal ends with the log line: no alert, notification or analytics report follows.
void VQX3CallSession::transferToExtensionConfirmed(const QString& address) {
    const auto capability = m_call->transferCapability();
    if (!KXCapability::isAllowed(capability)) {
        // The capability itself may be null, in which case NotSupported stands in as the reason.
        const QString reason = VQX3ValueToString::stringWithKXCapabilityDenialReason(
            capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported));
        VQX3Log::error("[%@] Transfer to extension %@ failed with error: Capability not allowed - %@. { Called from: "
                       "%@ }",
                       ClassName, address, reason, description());
        return;
    }
    VQX3Analytics::reportMidCallFeature(VQX3CallSessionTransferMidCallFeature);
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    m_call->transferToRemoteAddress(
        VQX3NSString::stringWithNonBreakingSpace(address),
        [weak, address](KXTransferStatus status, const std::optional<Error>& error) {
            // The answer can arrive after the session has ended, and is then dropped without a
            // report. The address is captured by value because the caller's string may be gone by
            // then.
            if (auto self = weak.lock()) {
                self->reportTransferResult(
                    address, status, error,
                    {QStringLiteral("[%@] Transfer to extension %@ status: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to extension %@ failed with error: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to extension %@ succeeded. { Called from: %@ }")},
                    [](const Error& failure) { VQX3AlertHandler::sharedInstance().handleError(failure); });
            }
        });
}

// Both sessions are held weakly while a dialog may be open, and the confirmed method runs only if
// both still exist. The method is passed as a member pointer so that transfer and merge share this
// guard. Inside the action the two locked pointers keep both sessions alive until the method
// returns.
void VQX3CallSession::runAfterBfcpConfirmationWith(const VQX3CallSession& other,
                                                   void (VQX3CallSession::*confirmed)(const VQX3CallSession&)) {
    std::weak_ptr<VQX3CallSession> guard = weak_from_this();
    std::weak_ptr<const VQX3CallSession> otherGuard = other.weak_from_this();
    runAfterBfcpConfirmation(&other, [guard, otherGuard, confirmed] {
        auto self = guard.lock();
        auto target = otherGuard.lock();
        if (self && target) {
            ((*self).*confirmed)(*target);
        }
    });
}

// Shared end of both kinds of transfer; the callers differ only in their log lines and alert. With
// no error and status Started, it logs the status and the success line and posts
// VQX3CallDidBeginTransfer; any other status without an error is only logged and sent to
// analytics. An error posts the failure notification before the alert is shown, and the begin
// notification is then not posted, whatever the status.
void VQX3CallSession::reportTransferResult(const QString& target, KXTransferStatus status,
                                           const std::optional<Error>& error, const TransferLines& lines,
                                           const std::function<void(const Error&)>& alert) {
    VQX3Analytics::reportTransferCallResult(error ? &*error : nullptr);
    // The arguments must match the placeholders in TransferLines: the status and failure lines
    // take four, the success line three. A new line set has to keep this order.
    VQX3Log::debug(lines.status, ClassName, target, VQX3ValueToString::stringWithKXTransferStatus(int(status)),
                   description());
    if (error) {
        VQX3Log::error(lines.failure, ClassName, target, error->localizedDescription(), description());
        post(VQX3NotificationCallTransferDidFail);
        alert(*error);
        return;
    }
    VQX3Log::debug(lines.success, ClassName, target, description());
    if (status == KXTransferStatus::Started) {
        post(VQX3CallDidBeginTransfer);
    }
}

void VQX3CallSession::transferToCall(const VQX3CallSession& other) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("transferToCall:"));
    runAfterBfcpConfirmationWith(other, &VQX3CallSession::transferToCallConfirmed);
}

// The description of the other session is copied first, because the completion below needs it and
// does not keep that session alive.
void VQX3CallSession::transferToCallConfirmed(const VQX3CallSession& other) {
    const QString otherDescription = other.description();
    // Checked after the confirmation, since either call may have changed state while the dialog
    // was open. Unlike the transfer to an extension, a refusal here also alerts the user.
    if (!callCanBeTransferedToCall(other)) {
        VQX3Log::error("[%@] Transfer to call %@ failed with error: Not allowed. { Called from: %@ }", ClassName,
                       otherDescription, description());
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(transferFailedTitle());
        return;
    }
    VQX3Analytics::reportMidCallFeature(VQX3CallSessionTransferMidCallFeature);
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    // The alert ignores the error's details and shows the fixed transfer title; the details go to
    // the log through reportTransferResult().
    m_call->transferToCall(
        other.call(), [weak, otherDescription](KXTransferStatus status, const std::optional<Error>& error) {
            if (auto self = weak.lock()) {
                self->reportTransferResult(
                    otherDescription, status, error,
                    {QStringLiteral("[%@] Transfer to call %@ status: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to call %@ failed with error: %@. { Called from: %@ }"),
                     QStringLiteral("[%@] Transfer to call %@ succeeded. { Called from: %@ }")},
                    [](const Error&) { VQX3AlertHandler::sharedInstance().showAlertWithTitle(transferFailedTitle()); });
            }
        });
}

void VQX3CallSession::addToCall(const VQX3CallSession& other) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("addToCall:"));
    runAfterBfcpConfirmationWith(other, &VQX3CallSession::addToCallConfirmed);
}

// This session's call joins the conference of the other session, so the other one must have a
// conference. The feature report comes before the check and so counts refused attempts too, while
// a transfer is counted only once it is allowed.
void VQX3CallSession::addToCallConfirmed(const VQX3CallSession& other) {
    VQX3Analytics::reportMidCallFeature(VQX3CallSessionMergeMidCallFeature);
    const QString otherDescription = other.description();
    const auto conference = other.conference();
    if (!callCanBeAddedToCall(other) || !conference) {
        VQX3Log::error("[%@] Merge to call %@ failed with error: Not allowed. { Called from: %@ }", ClassName,
                       otherDescription, description());
        // No SDK error exists for a refusal made here, so one is built to let analytics record the
        // merge as failed. It lives on the stack and is passed by address, so it is valid only
        // during that call.
        const Error refused(VQX3CallSessionErrorDomain, VQX3CallSessionMergeRefusedErrorCode);
        VQX3Analytics::reportMergeCallResult(&refused);
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(mergeFailedTitle());
        return;
    }
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    std::weak_ptr<const VQX3CallSession> weakOther = other.weak_from_this();
    conference->addParticipantFromCall(m_call, [weak, weakOther, otherDescription](const std::optional<Error>& error) {
        // The result is reported on behalf of this session; if it is gone, analytics, the alert
        // and the follow-up steps are all skipped.
        auto self = weak.lock();
        if (!self) {
            return;
        }
        VQX3Analytics::reportMergeCallResult(error ? &*error : nullptr);
        if (error) {
            VQX3Log::error("[%@] Call cannot be added to cal %@ error: %@. { Called from: %@ }", ClassName,
                           otherDescription, error->localizedDescription(), self->description());
            VQX3AlertHandler::sharedInstance().handleError(*error);
            return;
        }
        VQX3Log::debug("[%@] Call has been successfully added to call %@. { Called from: %@ }", ClassName,
                       otherDescription, self->description());
        // The other session came in as const, but the steps below change its state, so the const
        // is cast away. The pointer is null if that session has ended meanwhile.
        auto otherSession = std::const_pointer_cast<VQX3CallSession>(weakOther.lock());
        // Chooses the session that carries on after the merge: the other one if it still exists
        // and is a conference, otherwise this one. If the other session is a held conference, it
        // is the one resumed below; if it has ended, this session gets the same treatment.
        auto survivor = otherSession && otherSession->isConference() ? otherSession : self;
        if (survivor->callState() == KXCallState::Held) {
            survivor->unholdCall();
        }
        survivor->timeCounter().resume();
        // Having video is not enough; the feature manager must also permit the step up for the
        // surviving call.
        if (survivor->callHasVideo() && VQX3VideoFeatureManager::callCanBeEscalatedToVideo(*survivor)) {
            survivor->escalateCallToVideo();
        }
    });
}

void VQX3CallSession::transformToConference() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("transformToConference"));
    std::weak_ptr<VQX3CallSession> guard = weak_from_this();
    runAfterBfcpConfirmation(nullptr, [guard] {
        if (auto self = guard.lock()) {
            self->transformToConferenceConfirmed();
        }
    });
}

void VQX3CallSession::transformToConferenceConfirmed() {
    // Set before the notification goes out, so that an observer reading the session finds the flag
    // already on.
    m_startEscalationToConference = true;
    post(VQX3StartEscalationToConference);
    if (!m_conference) {
        VQX3Log::error("[%@] Transform to conference failed with error: %@. { Called from: %@ }", ClassName,
                       QStringLiteral("the call has no conference"), description());
        return;
    }
    // The SDK's request answers later on the main thread, so it is made from here.
    m_conference->addParticipantFromCall(
        m_call,
        loggedCompletion(
            {.failureFormat = QStringLiteral("[%@] Transform to conference failed with error: %@. { Called from: %@ }"),
             .successFormat = QStringLiteral("[%@] Transform to conference succeeded. { Called from: %@ }")}));
}

// The return value tells only whether the address was usable. For a blank address such as two
// spaces it is false and the completion is not called. True can mean that the request is still
// waiting for the user's answer, so the outcome has to be taken from the completion. The trimming
// is for the test alone; the address is passed on as given.
bool VQX3CallSession::addParticipantToConference(const QString& address,
                                                 std::function<void(const std::optional<Error>&)> completion) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("addParticipantToConference:withCompletion:"));
    if (address.trimmed().isEmpty()) {
        VQX3Log::error("[%@] Cannot add participant to conference: Number is empty. { Called from: %@ }", ClassName,
                       description());
        return false;
    }
    // A declined confirmation drops the action and with it the caller's completion.
    std::weak_ptr<VQX3CallSession> guard = weak_from_this();
    runAfterBfcpConfirmation(nullptr, [guard, address, completion] {
        if (auto self = guard.lock()) {
            self->addParticipantToConferenceConfirmed(address, completion);
        }
    });
    return true;
}

void VQX3CallSession::addParticipantToConferenceConfirmed(
    const QString& address, const std::function<void(const std::optional<Error>&)>& completion) {
    // The conference is tested here rather than in the public method, because it may go away while
    // the dialog is open. The completion, if there is one, is called before this method returns,
    // and no alert is shown.
    if (!m_conference) {
        const Error error(VQX3CallSessionErrorDomain, VQX3CallSessionMergeRefusedErrorCode,
                          QStringLiteral("The call has no conference"));
        VQX3Log::error("[%@] Cannot add participant %@ to conference: %@. { Called from: %@ }", ClassName, address,
                       error.localizedDescription(), description());
        if (completion) {
            completion(error);
        }
        return;
    }
    // Who handles a failure depends on the completion. With one, the error is handed over and
    // nothing is logged or shown in this lambda; without one, it is logged and the user gets an
    // alert. A success is logged in both cases, and the completion then receives an empty error.
    m_conference->addParticipant(
        address, weakCompletion([address, completion](VQX3CallSession& self, const std::optional<Error>& error) {
            if (!error) {
                VQX3Log::debug("[%@] Added participant %@ to conference. { Called from: %@ }", ClassName, address,
                               self.description());
            } else if (!completion) {
                VQX3Log::error("[%@] Cannot add participant %@ to conference: %@. { Called "
                               "from: %@ }",
                               ClassName, address, error->localizedDescription(), self.description());
                VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                    VQX3LocalizedString("VQX3ErrorTitle", "Error"),
                    VQX3LocalizedString("VQX3ErrorHandler.failedToAddParticipantError",
                                        "Can't add participant to the Meeting"));
            }
            if (completion) {
                completion(error);
            }
        }));
}

void VQX3CallSession::dropLastParticipantFromYQConference() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("dropLastParticipantFromYQConference"));
    // Without a conference there is nobody to drop, so the request ends quietly after the method
    // log.
    if (!m_conference) {
        return;
    }
    m_conference->removeLastParticipantWithCompletionHandler(loggedCompletion(
        {.failureFormat = QStringLiteral("[%@] Drop Last Participant failed with error: %@. { Called from: %@ }"),
         .alert =
             [](const Error&) {
                 VQX3AlertHandler::sharedInstance().showAlertWithTitle(VQX3LocalizedString(
                     "VQX3ConferenceDropLastParticipantFailedMsg", "The participant could not be dropped"));
             },
         .successFormat = QStringLiteral("[%@] Drop Last Participant succeeded. { Called from: %@ }")}));
}

void VQX3CallSession::terminateConference() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("terminateConference"));
    // The order matters: the null test must come first, because the capability is read from the
    // conference. The format string passed along is for the denial reason.
    if (!m_conference ||
        !checkCapability(
            m_conference->endConferenceCapability(),
            QStringLiteral("[%@] Terminate conference not allowed. Denial reason: %@. { Called from: %@ }"))) {
        return;
    }
    m_conference->endConferenceWithCompletionHandler(loggedCompletion(
        {.failureFormat = QStringLiteral("[%@] Terminate conference failed with error: %@. { Called from: %@ }"),
         .successFormat = QStringLiteral("[%@] Terminate conference succeeded. { Called from: %@ }")}));
}

void VQX3CallSession::addCollaboration() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("addCollaboration"));
    // On success the session is marked as escalated from a two-party call. The mark is set in the
    // completion, so a failed request leaves it unchanged.
    m_call->addCollaborationWithCompletionHandler(loggedCompletion(
        {.failureFormat = QStringLiteral("[%@] Add Collaboration to call error: %@. { Called from: %@ }"),
         .alert =
             [](const Error& error) {
                 // User-not-found is replaced by a general text; other errors are shown through
                 // alertError().
                 if (error.code() != KXErrorUserNotFound) {
                     alertError(error);
                     return;
                 }
                 VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                     VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                     VQX3LocalizedString("kVQX3ErrorActionCantBePerformed",
                                         "Sorry, your action can't be performed at this time. If the problem "
                                         "persists, please contact your support team."));
             },
         .successFormat = QStringLiteral("[%@] Add Collaboration succeeded. { Called from: %@ }"),
         .onSuccess = [](VQX3CallSession& self) { self.m_escalatedFromP2P = true; }}));
}

// The handler is created on first use and then reused for later additions. Creating it calls
// shared_from_this(), which throws if no shared_ptr owns the session. An empty number takes the
// route that adds a participant without naming one.
void VQX3CallSession::addYqParticipantWithContactNumber(const QString& number) {
    if (!m_conferenceCreationHandler) {
        m_conferenceCreationHandler = VQX3YqConferenceCreationHandler::initWithCallSession(shared_from_this());
    }
    if (!number.isEmpty()) {
        m_conferenceCreationHandler->mergeToCallWithContactNumber(number);
    } else {
        m_conferenceCreationHandler->addParticipantToCall();
    }
}

// Tries the two ways of adding a contact in a fixed order: dialling into the conference wins when
// both are allowed, and the YQ route is the fallback. A blank number ends differently in each: the
// first logs an error and stops, the second calls addParticipantToCall().
void VQX3CallSession::addDraggedContactToCallWithContactNumber(const QString& number) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("addDraggedContactToCallWithContactNumber:"));
    if (dialNewParticipantCapabilityAllowed()) {
        addParticipantToConference(number);
    } else if (addNewYQParticipantCapabilityAllowed()) {
        addYqParticipantWithContactNumber(number);
    } else {
        VQX3Log::error("[%@] Unable to merge two calls by drag and drop - capability not allowed. { Called from: %@ }",
                       ClassName, description());
        VQX3AlertHandler::sharedInstance().showAlertWithTitle(mergeFailedTitle());
    }
}

namespace {
// Returns a reference to the one shared slot, so that the setter and the readers work on the same
// function. It is empty until a provider is set, and readers have to allow for that.
std::function<VQX3CallSession::CollaborationState(qint64)>& collaborationStateProvider() {
    static SharedSlot<std::function<VQX3CallSession::CollaborationState(qint64)>> provider;
    return *provider;
}
} // namespace

// Replaces the provider for all sessions at once, since the slot does not belong to one session.
void VQX3CallSession::setCollaborationStateProvider(std::function<CollaborationState(qint64 callId)> provider) {
    collaborationStateProvider() = std::move(provider);
}

namespace {
VQX3CallSession::RoomSystemSharingFactory& roomSystemSharingFactory() {
    static SharedSlot<VQX3CallSession::RoomSystemSharingFactory> factory;
    return *factory;
}
} // namespace

// Affects objects built from now on; a session that already stored a sharing object with a manager
// keeps it.
void VQX3CallSession::setRoomSystemSharingManagerFactory(RoomSystemSharingFactory factory) {
    roomSystemSharingFactory() = std::move(factory);
}

const VQX3CallSession::RoomSystemSharing* VQX3CallSession::roomSystemSharingManager() {
    // While the stored object has a manager it is returned without asking the factory or looking
    // at the conference again.
    if (m_roomSystemSharing && m_roomSystemSharing->manager) {
        return &*m_roomSystemSharing;
    }
    const auto& factory = roomSystemSharingFactory();
    const auto conference = isConference() && m_call ? m_call->conference() : nullptr;
    const auto drovik = conference ? conference->drovik() : nullptr;
    if (!factory || !drovik) {
        return nullptr;
    }
    RoomSystemSharing made = factory(drovik);
    // All three parts must be present before the object is stored, so callers that get a non-null
    // pointer need not test them. A partial object is discarded, and the next call asks the
    // factory again.
    if (!made.manager || !made.connectionStatus || !made.requestDisconnectIncludingRoomSystem) {
        return nullptr;
    }
    m_roomSystemSharing = std::move(made);
    return &*m_roomSystemSharing;
}

VQX3CallSession::CollaborationState VQX3CallSession::collaborationState() const {
    const auto& provider = collaborationStateProvider();
    // With no provider set, a default-constructed state is returned instead of calling an empty
    // function, which would throw.
    return provider ? provider(m_callId) : CollaborationState();
}

// True for a two-party call that has a BFCP collaboration and no conference factory URI. It says
// that sharing is possible, not that it is running; isP2PCallBFCPSharingActive() adds that test.
bool VQX3CallSession::canStartBFCPSharingInP2PCall() const {
    const auto& provider = collaborationStateProvider();
    const CollaborationState state = provider ? provider(m_callId) : CollaborationState();
    return state.exists && VQX3CallEngineSettings::conferenceFactoryUri().isNull() && !isConference() &&
           state.isBFCPCollaboration;
}

bool VQX3CallSession::isP2PCallBFCPSharingActive() const {
    if (!canStartBFCPSharingInP2PCall()) {
        return false;
    }
    // The provider is asked a second time, so this flag comes from a newer snapshot than the one
    // just tested.
    return collaborationStateProvider()(m_callId).isSharingActive;
}

// Shows the question and returns at once; the action runs later from the button handler. The
// session is captured weakly and used only for the cancel log line, so the action still runs if
// the session is gone and must carry its own guards, as the callers' lambdas do.
void VQX3CallSession::showBfcpConfirmationDialog(std::function<void()> action) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showBfcpConfirmationDialog:"));
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3CallSessionBFCPAlertMessage",
                            "This operation will stop the presentation. Would you like to proceed?"),
        QStringList{VQX3LocalizedString("VQX3Common.Continue", "Continue"),
                    VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        VQX3MainWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler([weak, action](qint64 button) mutable {
            // Buttons are numbered in the order of the list above, so 0 is Continue. Any other
            // value counts as a cancel. Reordering the list would swap the meaning of the answers.
            if (button == 0) {
                if (action) {
                    action();
                }
            } else if (auto self = weak.lock()) {
                VQX3Log::debug("[%@] User cancelled operation. { Called from: %@ }", ClassName, self->description());
            }
            // Whatever the answer, the action and what it holds go now.
            action = nullptr;
        }));
}

// Asks first if either call is presenting, because a transfer or merge touches both; other is null
// for operations on this call alone. The action must not be empty: the direct path calls it
// without a test, while the dialog path checks it.
void VQX3CallSession::runAfterBfcpConfirmation(const VQX3CallSession* other, std::function<void()> action) {
    if (isP2PCallBFCPSharingActive() || (other && other->isP2PCallBFCPSharingActive())) {
        showBfcpConfirmationDialog(std::move(action));
        return;
    }
    // On this path the action has finished before the caller continues, while behind the dialog it
    // has not yet started. Callers must not rely on either.
    action();
}
