/*
 * Adds a participant to a call by placing a second, consultation call and merging the two. The
 * prompt's answer leads to mergeToCallWithContactNumber, the consultation call's establishment
 * leads to the merge question, and the MERGE button joins the calls. Two sets of observers carry
 * this: one lives as long as the handler and watches the originating call, the other lasts for one
 * attempt and watches the consultation call. Their callbacks hold the handler weakly and match
 * calls by the id in the notification's object. cleanUp brings the handler back to its idle state.
 */
#include "VQX3YqConferenceCreationHandler.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

std::shared_ptr<VQX3YqConferenceCreationHandler>
VQX3YqConferenceCreationHandler::initWithCallSession(const std::shared_ptr<VQX3CallSession>& callSession) {
    auto handler = std::make_shared<VQX3YqConferenceCreationHandler>();
    handler->m_callSession = callSession;
    const qint64 callId = callSession ? callSession->callId() : 0;
    std::weak_ptr<VQX3YqConferenceCreationHandler> weak = handler;
    // The call itself going away closes the window that asks for it and ends any
    // addition in progress; a consultation call already placed goes on by itself.
    for (const QString& name : {VQX3CallDidEndNotification, VQX3NotificationCallDidFail}) {
        handler->m_observers.push_back(
            NotificationCenter::defaultCenter().addObserver(name, [weak, callId](const Notification& notification) {
                // The observer is registered by name only, so it also hears of other calls and
                // must compare the id before ending the attempt.
                auto self = weak.lock();
                if (self && notification.object.toLongLong() == callId) {
                    self->mergeOriginatorCallDidEnd();
                }
            }));
    }
    return handler;
}

VQX3YqConferenceCreationHandler::~VQX3YqConferenceCreationHandler() {
    // Every observer holds the handler weakly, so none of them can reach it from here on;
    // cleanUp touches members only.
    m_observers.clear();
    cleanUp();
}

QString VQX3YqConferenceCreationHandler::description() const {
    return cocoaFormat(QStringLiteral("%@=%p"), ClassName, static_cast<const void*>(this));
}

void VQX3YqConferenceCreationHandler::logCalled(const char* method) const {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QString::fromLatin1(method),
                   description());
}

void VQX3YqConferenceCreationHandler::addParticipantToCall() {
    logCalled("addParticipantToCall");
    // The earlier value is kept so that a failed prompt changes nothing: if an addition was
    // already under way, pending goes back to true, otherwise to false.
    const bool wasPending = std::exchange(m_pending, true);
    std::weak_ptr<VQX3YqConferenceCreationHandler> weak = weak_from_this();
    // Set before the prompt is asked: if the prompt answered within the call, setting it
    // afterwards would overwrite the completion's false and leave the window marked as open.
    m_asking = true;
    const bool asked = showAddYQParticipantWindowWithCompletionHandler([weak](const QString& number) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->m_asking = false;
        if (number.isEmpty()) {
            self->cleanUp();
            VQX3Log::info("[%@] Add YQ participant window was closed. { Called from: %@ }", ClassName,
                          self->description());
            return;
        }
        self->mergeToCallWithContactNumber(number);
    });
    if (!asked) {
        m_asking = false;
        m_pending = wasPending;
        VQX3Log::error("[%@] No window to ask for the participant's number", ClassName);
    }
}

// The prompt is made at the first ask and kept. If none could be made, the member stays null and
// the next ask tries again. False means that there is no window or that it didn't take the
// question, and the caller then undoes its flags.
bool VQX3YqConferenceCreationHandler::showAddYQParticipantWindowWithCompletionHandler(
    std::function<void(const QString& number)> completion) {
    if (!m_addYQParticipantWindow) {
        m_addYQParticipantWindow = VQX3CallWindowServices::conferenceWindows().makeParticipantNumberPrompt();
    }
    return m_addYQParticipantWindow && m_addYQParticipantWindow->askForParticipantNumber(std::move(completion));
}

void VQX3YqConferenceCreationHandler::mergeOriginatorCallDidEnd() {
    logCalled("mergeOriginatorCallDidEndNotification:");
    // The window is closed just when this handler is waiting for its answer. The flag is cleared
    // first, so that coming back here during close() wouldn't close it again. Should close()
    // report an empty number, cleanUp runs twice, which is harmless as it only resets members.
    if (std::exchange(m_asking, false)) {
        if (m_addYQParticipantWindow) {
            m_addYQParticipantWindow->close();
        }
    }
    cleanUp();
}

void VQX3YqConferenceCreationHandler::mergeToCallWithContactNumber(const QString& number) {
    logCalled("mergeToCallWithContactNumber:");
    auto session = m_callSession.lock();
    auto manager = session ? session->callSessionManager() : nullptr;
    // While a tracked consultation call is still alive, a further number is ignored, so a second
    // attempt can't replace the observers and the call of the first.
    if (number.isEmpty() || !session || !manager || m_consultation.lock()) {
        return;
    }
    logCalled("createOutgoingCallWithNumber:");
    // The originating call is not held here: placing the consultation call holds it.
    m_pending = true;
    std::shared_ptr<VQX3CallSession> consultation;
    if (session->identity().isBLACall()) {
        // A call on someone else's line adds the participant on a free appearance of that line.
        VQX3Log::debug("[%@] Find free line appearance for BLA call - %@. { Called from: %@ }", ClassName,
                       session->description(), QStringLiteral("createOutgoingCallWithNumber:"));
        // The owner's address serves twice: it finds a free appearance of the line, and the number
        // extracted from it goes into the creation info together with the line id. The
        // participant's number is set separately as the remote address.
        const QString owner = session->identity().lineAppearanceOwnerAddress();
        const qint64 lineId = manager->nextAvailableLineIDForLineOwner(owner);
        if (lineId == VQX3CallSessionManager::NoFreeLineId) {
            VQX3Log::error("[%@] No line appearance available for call - %@. { Called from: %@ }", ClassName,
                           session->description(), QStringLiteral("createOutgoingCallWithNumber:"));
            VQX3AlertService::shared().showAlertWithTitle(
                VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                VQX3LocalizedString("VQX3ErrorNoAvailableLineApearance", "No line appearance available for call"),
                VQX3MainWindowIdentifier);
            // Clears the pending flag set above; otherwise the handler would go on reporting an
            // addition that has already failed.
            cleanUp();
            return;
        }
        auto info = std::make_shared<KXCallCreationInfo>(lineId, VQX3NSString::extractNumberFromAddress(owner));
        info->setRemoteAddress(number);
        VQX3Log::debug("[%@] Starting new BLA call for merge. { Called from: %@ }", ClassName,
                       QStringLiteral("createOutgoingCallWithNumber:"));
        consultation = manager->startCallWithCallCreationInfo(info);
    } else {
        VQX3Log::debug("[%@] Starting new call for merge. { Called from: %@ }", ClassName,
                       QStringLiteral("createOutgoingCallWithNumber:"));
        // Exactly the text chosen, as an audio call of the default origination.
        consultation = manager->startVideoCallWithNumberAndOrigination(number, nullptr, VQX3VideoType::NoVideo, 0);
    }
    // A failed start takes the same way out as a missing line, before any observer is registered
    // for the attempt.
    if (!consultation) {
        VQX3Log::error("[%@] The consultation call could not be started", ClassName);
        cleanUp();
        return;
    }
    // Tracked weakly, so this handler doesn't keep the call alive. The observers below compare the
    // copied id and need no reference to the call itself.
    m_consultation = consultation;
    const qint64 consultationId = consultation->callId();
    std::weak_ptr<VQX3YqConferenceCreationHandler> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    // This observer must be the first in the vector: consultationDidEstablish removes it with
    // begin(). Registering an ending observer before it would remove the wrong one.
    m_consultationObservers.push_back(
        center.addObserver(VQX3NotificationCallDidEstablish, [weak, consultationId](const Notification& notification) {
            auto self = weak.lock();
            if (self && notification.object.toLongLong() == consultationId) {
                self->consultationDidEstablish();
            }
        }));
    // The second member of each pair is used just for logging. Both endings lead to the same
    // cleanUp.
    const std::pair<QString, const char*> endings[] = {
        {VQX3CallDidEndNotification, "mergeTargetCallDidEndNotification:"},
        {VQX3NotificationCallDidFail, "mergeTargetCallDidFailNotification:"}};
    for (const auto& [name, method] : endings) {
        // The init-capture copies the pointer out of the structured binding, which C++17 lambdas
        // can't capture directly. It points to a string literal, so it stays valid after the array
        // has gone.
        m_consultationObservers.push_back(
            center.addObserver(name, [weak, consultationId, method = method](const Notification& notification) {
                auto self = weak.lock();
                if (self && notification.object.toLongLong() == consultationId) {
                    self->logCalled(method);
                    self->cleanUp();
                }
            }));
    }
}

// Only the establish observer is dropped, so the question isn't asked twice. The two ending
// observers stay, and a consultation call that ends while the question is open still resets the
// attempt.
void VQX3YqConferenceCreationHandler::consultationDidEstablish() {
    logCalled("mergeTargetCallDidEstablishNotification:");
    // Asked once per consultation call.
    m_consultationObservers.erase(m_consultationObservers.begin());
    askToCompleteMerge();
}

void VQX3YqConferenceCreationHandler::askToCompleteMerge() {
    auto session = m_callSession.lock();
    auto consultation = m_consultation.lock();
    // Either call may have gone by now, and a merge needs both, so the attempt ends without a
    // question.
    if (!session || !consultation) {
        cleanUp();
        return;
    }
    // The answer acts on the two calls asked about, whatever is tracked by then.
    std::weak_ptr<VQX3YqConferenceCreationHandler> weak = weak_from_this();
    // The names are arguments, never part of the format.
    const QString message =
        cocoaFormat(VQX3LocalizedString("VQX3MainWindowController.MergeCallsAlert.Text",
                                        "Do you want to merge the call %@ with %@?"),
                    consultation->identity().remoteDisplayName(), session->identity().remoteDisplayName());
    // The button handler holds both sessions strongly, so they stay alive as long as the alert
    // keeps it, but holds this object weakly. An answer can therefore still merge the calls after
    // the handler has gone; only the cleanUp is skipped then.
    VQX3AlertService::shared().showAlertWithTitle(
        VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.MergeTitle", "Complete Merge"), message,
        QStringList{
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.MergeButtonTitle", "MERGE"),
            VQX3LocalizedString("VQX3MainWindowController.MergeTransferCallsAlert.CancelButtonTitle", "CANCEL")},
        VQX3MainWindowIdentifier, QString(),
        VQX3AlertService::ButtonHandler([weak, session, consultation](qint64 button) {
            // Button 0 is MERGE, the first in the list above; another index only logs the
            // cancellation and leaves both calls as they are.
            if (button == 0) {
                // The call that is not held hosts the conference; the held one joins it.
                if (consultation->callIsHeld()) {
                    consultation->transfers().addToCall(*session);
                } else {
                    // The usual case: placing the consultation call has put the original on hold,
                    // so the original is added to the consultation call. If the user has since
                    // switched back and the consultation call is the held one, the branch above
                    // adds it to the original instead.
                    session->transfers().addToCall(*consultation);
                }
            } else {
                VQX3Log::debug("[%@] User cancelled operation.", ClassName);
            }
            // Runs after either answer, so a declined merge also leaves the handler ready for
            // another participant.
            if (auto self = weak.lock()) {
                self->cleanUp();
            }
        }));
}

// Forgets the attempt without ending a call: the consultation call is merely no longer tracked.
// The observers of the originating call and the prompt window are kept for the next attempt, and
// m_asking is left to the methods that open and close the prompt.
void VQX3YqConferenceCreationHandler::cleanUp() {
    logCalled("cleanUp");
    m_consultationObservers.clear();
    m_consultation.reset();
    m_pending = false;
}
