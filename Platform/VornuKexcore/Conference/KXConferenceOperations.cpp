// The conference's requests to its bridge: adding and removing participants, moderation,
// recording, the way in (passcodes, locked rooms), video layout and the participants' own
// requests.

#include "KXConference.h"

#include "Platform/VornuKexcore/Internal/KXCallBackend.h"

#include "KXConferenceDelegate.h"
#include "KXActiveParticipant.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedCallEndpoint.h"
#include "Platform/Simulation/Telephony/SimulatedCallServer.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

// --- Operations ----------------------------------------------------------------------------

void KXConference::addParticipant(const QString& address, KXCompletionHandler completionHandler) {
    // The conference holds its call weakly, and the call its service. If either is gone, service
    // is null and the request ends in KXErrorCapabilityDenied below. The address is checked before
    // that, so a blank one (even "   ") gives KXErrorInvalidParameter whatever the state of the
    // call.
    auto call = m_call.lock();
    auto service = call ? call->m_service.lock() : nullptr;
    if (address.trimmed().isEmpty()) {
        complete(std::move(completionHandler), KXErrorInvalidParameter);
        return;
    }
    // Past this check call is known to be there too, because service can only have come from it.
    // The local mixing branch relies on that when it reaches for call->m_backend.
    if (!service || !KXCapability::isAllowed(addParticipantViaDialoutCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    if (isMixedLocally()) {
        // The user's own agent calls the person into the conference it mixes.
        std::weak_ptr<KXConference> weak = weak_from_this();
        // Two paths may need the handler: the callback, and the immediate failure after
        // dialIntoMix returns. Moving it straight into the lambda would leave nothing to answer
        // with in the second case, so both share one holder.
        auto shared = std::make_shared<KXCompletionHandler>(std::move(completionHandler));
        const int code = call->m_backend->dialIntoMix(dialogId(), address.trimmed(), [weak, shared](int joined) {
            if (auto self = weak.lock()) {
                self->complete(std::move(*shared), joined);
            }
        });
        // A non-zero return means the dialling never started and is answered here. Zero leaves the
        // answer to the callback, which passes on its own code. If the conference is gone by then,
        // the handler is not called.
        if (code != 0) {
            complete(std::move(*shared), code);
        }
        return;
    }
    // The same dialog id is given twice because there is no second call to merge: only this dialog
    // is to be moved onto a bridge. addParticipantFromCall uses the same server call with two
    // different dialogs. A failure here ends the request before anyone is dialled.
    if (!m_bridge) {
        // A two-party call becomes an ad-hoc conference first.
        const int code = m_server->mergeDialogs(dialogId(), dialogId(), service->endpoint().lock().get());
        if (code != 0) {
            complete(std::move(completionHandler), code);
            return;
        }
    }
    // The bridge attaches to this conference later; the server knows it already.
    const QString bridgeNumber = m_server->dialogBridgeNumber(dialogId());
    // The number is looked up by dialog and not read from m_bridge, which may still be null right
    // after the merge above. Without a number there is no conference to dial out from.
    if (bridgeNumber.isEmpty()) {
        complete(std::move(completionHandler), KXErrorFailed);
        return;
    }
    std::weak_ptr<KXConference> weak = weak_from_this();
    // The dial-out is answered later. The weak pointer keeps a pending dial from holding the
    // conference alive, and the lambda is mutable so that it can move the handler out, which makes
    // it good for one answer.
    m_server->dialOut(bridgeNumber, address.trimmed(),
                      [weak, completionHandler = std::move(completionHandler)](int code) mutable {
                          if (auto self = weak.lock()) {
                              self->complete(std::move(completionHandler), code);
                          }
                      });
}

// Joins another call to this conference, either in the agent's local mix or on the server, and
// then ends that other call, since its dialog has been taken over. The result reaches the handler
// only after both steps.
void KXConference::addParticipantFromCall(const std::shared_ptr<KXCall>& call, KXCompletionHandler completionHandler) {
    // Callers merge calls from a worker thread: the work itself runs on the main thread.
    std::weak_ptr<KXConference> weak = weak_from_this();
    dispatchMain([weak, call, completionHandler = std::move(completionHandler)]() mutable {
        // The conference may have ended between the request and its turn on the main thread.
        // Nobody is left to complete the request then, so the handler is dropped with the lambda.
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The own call and its service are looked up here and not before the dispatch, so the
        // capability is judged on the state at the time the merge really runs.
        auto own = self->m_call.lock();
        auto service = own ? own->m_service.lock() : nullptr;
        if (!service || !KXCapability::isAllowed(self->getAddParticipantFromCallCapability(call))) {
            self->complete(std::move(completionHandler), KXErrorCapabilityDenied);
            return;
        }
        // Without a bridge for it the user's own agent mixes the calls.
        const auto& backend = own->m_backend;
        // Both ways return 0 for success, so the steps below need not know which one was taken. A
        // missing backend counts as one that does not mix locally, and the server merges.
        const int code =
            backend && backend->mixesConferencesLocally()
                ? backend->mixDialogs(self->dialogId(), call->m_dialogId)
                : self->m_server->mergeDialogs(self->dialogId(), call->m_dialogId, service->endpoint().lock().get());
        // The other call ends only after a successful merge; on a failure it stays as it was. The
        // comparison with own keeps the conference from hanging up its own call when that call is
        // the one passed in.
        if (code == 0 && call != own) {
            call->finish(KXCallEndReason::EndedLocally);
        }
        self->complete(std::move(completionHandler), code);
    });
}

// A terminal is dialled just like a person, so the blank address check, the capability and the
// choice between local mix and bridge are those of addParticipant.
void KXConference::addTerminal(const QString& ipAddress, KXCompletionHandler completionHandler) {
    addParticipant(ipAddress, std::move(completionHandler));
}

void KXConference::removeParticipant(const std::shared_ptr<KXParticipant>& participant,
                                     KXCompletionHandler completionHandler) {
    // One condition covers two errors, and the conditional below tells them apart. A null
    // participant gives KXErrorInvalidParameter even when the capability is denied as well.
    if (!participant || !KXCapability::isAllowed(removeParticipantCapability())) {
        complete(std::move(completionHandler), participant ? KXErrorCapabilityDenied : KXErrorInvalidParameter);
        return;
    }
    // The bridge can refuse with a code of its own. Any non-zero code goes to the handler
    // unchanged and the server is not asked.
    if (const int failure = m_bridge->removalFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    const bool removed = m_server->removeConferenceParticipant(m_bridge->number(), participant->participantId());
    complete(std::move(completionHandler), removed ? 0 : KXErrorInvalidParameter);
}

// Finds the last participant in list order who is not the local user and hands over to
// removeParticipant. With the list A, B, local user, it is B who is removed. Both capabilities
// must allow it, this one and the one removeParticipant checks. A list with nobody but the local
// user ends in KXErrorInvalidState.
void KXConference::removeLastParticipantWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(removeLastParticipantCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    const auto list = participants();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (!(*it)->isLocalUser()) {
            removeParticipant(*it, std::move(completionHandler));
            return;
        }
    }
    complete(std::move(completionHandler), KXErrorInvalidState);
}

void KXConference::endConferenceWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(endConferenceCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // The server answers only yes or no; a no is reported as KXErrorInvalidState.
    const bool ended = m_server->endConference(m_bridge->number());
    complete(std::move(completionHandler), ended ? 0 : KXErrorInvalidState);
}

void KXConference::extendMeeting(int minutes, KXCompletionHandler completionHandler) {
    if (minutes <= 0 || !KXCapability::isAllowed(extendMeetingCapability())) {
        complete(std::move(completionHandler), minutes <= 0 ? KXErrorInvalidParameter : KXErrorCapabilityDenied);
        return;
    }
    // Without a known end the meeting is taken to end an hour from now. At 10:00 with no end time,
    // extending by 15 minutes gives 11:15; another 15 minutes then counts from that and gives
    // 11:30.
    const QDateTime base = m_meetingEndTime.isValid() ? m_meetingEndTime : Clock::current().now().addSecs(3600);
    // The minutes are widened before the multiplication, as a large int times 60 could overflow.
    m_meetingEndTime = base.addSecs(qint64(minutes) * 60);
    // The notification carries its own copy of the end time, so it does not matter when the
    // delegate is called or whether the member has changed again by then.
    const QDateTime end = m_meetingEndTime;
    notify([end](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
        d.conferenceDidChangeMeetingEndTime(c, end);
    });
    complete(std::move(completionHandler), 0);
}

void KXConference::muteAllParticipantsWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(muteAllParticipantsCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // muteAll reports no failure, so once the capability allows it the answer is 0.
    m_bridge->muteAll();
    complete(std::move(completionHandler), 0);
}

// The common path of all recording requests. The callers pass status 0 to stop, 1 to start or
// resume and 2 to pause. The capability comes from the caller because the status alone does not
// tell a start from a resume. A failure reported by the bridge leaves its recording status
// untouched.
void KXConference::requestRecording(int status, const std::shared_ptr<KXCapability>& capability,
                                    const QString& description, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(capability)) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    if (const int failure = m_bridge->recordingFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    m_bridge->setRecordingStatus(status, description);
    complete(std::move(completionHandler), 0);
}

void KXConference::startRecording(const QString& recordingName, const QString& recordingDescription,
                                  KXCompletionHandler completionHandler) {
    // The bridge takes a single text, so the name stands in when there is no description: the name
    // "Weekly" with an empty description is sent as "Weekly".
    const QString description = recordingDescription.isEmpty() ? recordingName : recordingDescription;
    requestRecording(1, startRecordingCapability(), description, std::move(completionHandler));
}

void KXConference::startRecordingWithCompletionHandler(KXCompletionHandler h) {
    requestRecording(1, startRecordingCapability(), QString(), std::move(h));
}
void KXConference::stopRecordingWithCompletionHandler(KXCompletionHandler h) {
    requestRecording(0, stopRecordingCapability(), QString(), std::move(h));
}
void KXConference::pauseRecordingWithCompletionHandler(KXCompletionHandler h) {
    requestRecording(2, pauseRecordingCapability(), QString(), std::move(h));
}
// Sends the same status as a start, but is allowed or denied by the resume capability.
void KXConference::resumeRecordingWithCompletionHandler(KXCompletionHandler h) {
    requestRecording(1, resumeRecordingCapability(), QString(), std::move(h));
}

void KXConference::requestToBecomeModerator(const QString& passcode, KXCompletionHandler completionHandler) {
    auto local = localParticipant();
    // A conference without a local participant has nobody to promote and answers as if the
    // capability were denied.
    if (!local || !KXCapability::isAllowed(requestToBecomeModeratorCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // The bridge's own refusal comes first, and the passcode is checked only when there is none.
    // The final true asks for the moderator check; sendPasscode makes the same call with false.
    const int failure = m_bridge->moderatorRequestFailure();
    const int code = failure ? failure : m_server->checkPasscode(m_bridge->number(), passcode, true);
    if (code == 0) {
        // The moderator flag is set on the bridge's record of the local participant, and only
        // after the passcode check has returned 0.
        m_bridge->updateParticipant(local->participantId(),
                                    [](SimulatedConferenceParticipant& p) { p.moderator = true; });
    }
    complete(std::move(completionHandler), code);
}

void KXConference::sendRequestToEnterLockedConferenceWithCompletionHandler(KXCompletionHandler completionHandler) {
    // m_entryBridge is set by entryRequired while the call is still outside the conference. The
    // request is then made for the dialog, through the service's endpoint, and the server's code
    // goes to the handler as it is.
    if (m_entryBridge) {
        // On the way in: the call waits in the lobby for a moderator's approval (20).
        auto call = m_call.lock();
        auto service = call ? call->m_service.lock() : nullptr;
        complete(std::move(completionHandler),
                 service ? m_server->requestConferenceEntry(dialogId(), service->endpoint().lock().get())
                         : int(KXErrorInvalidState));
        return;
    }
    // The request now waits for a moderator's approval.
    complete(std::move(completionHandler), isActive() ? KXErrorPendingApproval : KXErrorInvalidState);
}

void KXConference::sendPasscode(const QString& passcode, KXCompletionHandler completionHandler) {
    // The entry case is tested first because no bridge is attached on the way in: the passcode
    // goes to the server under the call's dialog id. Once m_bridge is there, the passcode is
    // checked against the bridge number instead. With neither, there is nothing to send it to and
    // the answer is KXErrorInvalidState.
    if (m_entryBridge) {
        auto call = m_call.lock();
        auto service = call ? call->m_service.lock() : nullptr;
        complete(std::move(completionHandler),
                 service ? m_server->sendConferencePasscode(dialogId(), passcode, service->endpoint().lock().get())
                         : int(KXErrorInvalidState));
        return;
    }
    if (!m_bridge) {
        complete(std::move(completionHandler), KXErrorInvalidState);
        return;
    }
    complete(std::move(completionHandler), m_server->checkPasscode(m_bridge->number(), passcode, false));
}

void KXConference::unmuteAllParticipantsWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(unmuteAllParticipantsCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // Like muteAll, this reports no failure, so the answer is 0.
    m_bridge->unmuteAll();
    complete(std::move(completionHandler), 0);
}

void KXConference::setEntryExitToneActive(bool active, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateEntryExitToneStatusCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // The entry and exit tone, continuation, lock and lecture mode all follow this order:
    // capability, then settingsFailure, then the change. A non-zero failure is passed on unchanged
    // and the setting keeps its value.
    if (const int failure = m_bridge->settingsFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    m_bridge->setEntryExitToneActive(active);
    complete(std::move(completionHandler), 0);
}

void KXConference::setContinuationActive(bool active, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateContinuationStatusCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    if (const int failure = m_bridge->settingsFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    m_bridge->setContinuationActive(active);
    complete(std::move(completionHandler), 0);
}

// Records what still keeps the call out of the conference and tells the delegate. Later calls to
// sendPasscode and sendRequestToEnterLockedConferenceWithCompletionHandler take their entry path
// because of the bridge stored here.
void KXConference::entryRequired(const std::shared_ptr<SimulatedConferenceBridge>& bridge,
                                 SimulatedConferenceEntryStep step) {
    using Step = SimulatedConferenceEntryStep;
    // Once a bridge is attached the call is in, and an entry step arriving late must not put the
    // conference back into its entry state.
    if (m_bridge || !bridge) {
        return;
    }
    // Stored before the delegate is told, so that a delegate answering at once with a passcode
    // already finds the entry path open.
    m_entryBridge = bridge;
    // Every step sets this anew, so moving on from WaitingToStart to Passcode clears it.
    m_waitingToStart = step == Step::WaitingToStart;
    notify([step](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
        // Both passcode steps reach the same delegate method, with the flag true for the
        // moderator's. None tells the delegate nothing, though the bridge has been stored by then.
        switch (step) {
        case Step::Passcode:
        case Step::ModeratorPasscode:
            d.conferenceDidRequirePasscode(c, step == Step::ModeratorPasscode);
            break;
        case Step::PermissionToEnter:
            d.conferenceDidRequirePermissionToEnter(c);
            break;
        case Step::WaitingToStart:
            d.conferenceWaitingToStart(c);
            break;
        case Step::None:
            break;
        }
    });
}

void KXConference::setLocked(bool locked, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateLockCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    if (const int failure = m_bridge->settingsFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    m_bridge->setLocked(locked);
    complete(std::move(completionHandler), 0);
}

void KXConference::setLectureModeActive(bool active, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateLectureModeCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    if (const int failure = m_bridge->settingsFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    m_bridge->setLectureModeActive(active);
    complete(std::move(completionHandler), 0);
}

void KXConference::setVideoLayout(KXVideoLayout layout, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateVideoLayoutCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // The supported layouts are kept as plain ints, hence the cast. The capability is tested
    // first, so a denied user hears of the denial even for a layout that is not available.
    if (!supportedVideoLayouts().contains(int(layout))) {
        complete(std::move(completionHandler), 21); // layout not available
        return;
    }
    m_bridge->setVideoLayout(int(layout));
    complete(std::move(completionHandler), 0);
}

void KXConference::setVideoSelfSeeActive(bool active, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateVideoSelfSeeCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // Self-see is kept in this object and not sent to the bridge. The delegate hears only of a
    // real change: setting true twice notifies once, yet both requests are answered with 0.
    if (m_selfSee != active) {
        m_selfSee = active;
        notify([active](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeVideoSelfSeeStatus(c, active);
        });
    }
    complete(std::move(completionHandler), 0);
}

void KXConference::setDisplayVideoParticipantNameActive(bool active, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(updateDisplayVideoParticipantNameCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // Works like the self-see setting: a repeated value succeeds without a notification.
    if (m_namesOnVideo != active) {
        m_namesOnVideo = active;
        notify([active](KXConferenceDelegate& d, const std::shared_ptr<KXConference>& c) {
            d.conferenceDidChangeDisplayParticipantNameOnVideo(c, active);
        });
    }
    complete(std::move(completionHandler), 0);
}

void KXConference::pinVideoWithSourcePoint(const QPointF& sourcePoint, const QPointF& destinationPoint,
                                           KXCompletionHandler completionHandler) {
    // Points are fractions of the picture, and the edges count as inside: (0, 0) and (1, 1) pass,
    // (1.2, 0.5) does not. A NaN coordinate fails every comparison and is refused too. Bad points
    // are reported before a missing capability.
    auto inside = [](const QPointF& p) { return p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1; };
    if (!inside(sourcePoint) || !inside(destinationPoint)) {
        complete(std::move(completionHandler), KXErrorInvalidParameter);
        return;
    }
    complete(std::move(completionHandler), KXCapability::isAllowed(videoPinCapability()) ? 0 : KXErrorCapabilityDenied);
}

// The handler takes a text and an optional error, so the answers here are dispatched directly
// instead of through complete. Each one, errors included, goes by way of dispatchMain, so the
// caller never hears back from within its own call.
void KXConference::retrieveDialInInformationWithCompletionHander(DialInHandler completionHandler) {
    if (!completionHandler) {
        return;
    }
    if (!KXCapability::isAllowed(retrieveDialInInformationCapability())) {
        dispatchMain([completionHandler] { completionHandler(QString(), KXMakeError(KXErrorCapabilityDenied)); });
        return;
    }
    if (const int failure = m_bridge->dialInFailure()) {
        dispatchMain([completionHandler, failure] { completionHandler(QString(), KXMakeError(failure)); });
        return;
    }
    QString text = m_bridge->dialInInformation();
    // The passcode is added only when the conference has one. Dial-in text "Room 7" with passcode
    // 4321 becomes "Room 7, passcode 4321".
    if (!m_bridge->passcode().isEmpty()) {
        text += QStringLiteral(", passcode %1").arg(m_bridge->passcode());
    }
    dispatchMain([completionHandler, text] { completionHandler(text, std::nullopt); });
}

void KXConference::signInWithPortalUserToken(const QString& token, KXCompletionHandler completionHandler) {
    // An empty token is reported just like a missing capability, and the bridge is not asked.
    if (!KXCapability::isAllowed(signInCapability()) || token.isEmpty()) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    const int code = m_bridge->signInWithPortalUserToken(token);
    // Follows the latest attempt: a failed sign-in after a successful one sets it back to false.
    m_signedInToPortal = code == 0;
    complete(std::move(completionHandler), code);
}

void KXConference::raiseHandWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto local = localParticipant();
    // The capability has to be checked here, as participantRequest does not check any.
    if (!local || !KXCapability::isAllowed(raiseHandCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    participantRequest(local->participantId(), KXActiveParticipant::Request::RaiseHand, std::move(completionHandler));
}

void KXConference::lowerHandWithCompletionHandler(KXCompletionHandler completionHandler) {
    auto local = localParticipant();
    if (!local || !KXCapability::isAllowed(lowerHandCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    participantRequest(local->participantId(), KXActiveParticipant::Request::LowerHand, std::move(completionHandler));
}

// Carries out a request on one participant by changing the bridge's record of them. Raising and
// lowering the own hand comes through here as well, so moderationFailure can refuse those too.
void KXConference::participantRequest(const QString& participantId, KXActiveParticipant::Request request,
                                      KXCompletionHandler completionHandler) {
    if (!m_bridge) {
        complete(std::move(completionHandler), KXErrorInvalidState);
        return;
    }
    if (const int failure = m_bridge->moderationFailure()) {
        complete(std::move(completionHandler), failure);
        return;
    }
    using Request = KXActiveParticipant::Request;
    // The lambda changes only the one flag the request names. If updateParticipant returns false,
    // the handler gets KXErrorInvalidParameter.
    const bool changed = m_bridge->updateParticipant(participantId, [request](SimulatedConferenceParticipant& p) {
        switch (request) {
        case Request::Mute:
            p.audioMutedByServer = true;
            break;
        case Request::Unmute:
            p.audioMutedByServer = false;
            break;
        case Request::BlockVideo:
            p.videoBlockedByServer = true;
            break;
        case Request::UnblockVideo:
            p.videoBlockedByServer = false;
            break;
        case Request::AssignModerator:
            p.moderator = true;
            break;
        case Request::AssignPresenter:
            p.presenter = true;
            break;
        case Request::UnassignPresenter:
            p.presenter = false;
            break;
        case Request::AssignLecturer:
            p.lecturer = true;
            break;
        case Request::UnassignLecturer:
            p.lecturer = false;
            break;
        case Request::RaiseHand:
            p.handRaised = true;
            break;
        case Request::LowerHand:
            p.handRaised = false;
            break;
        }
    });
    complete(std::move(completionHandler), changed ? 0 : KXErrorInvalidParameter);
}

void KXConference::cameraControl(const QString& participantId, int direction, KXCompletionHandler completionHandler) {
    if (!m_bridge) {
        complete(std::move(completionHandler), KXErrorInvalidState);
        return;
    }
    const int code = m_bridge->requestCameraControl(participantId, direction);
    // Negative codes are turned into KXErrorInvalidParameter, while zero and positive codes pass
    // through: -1 becomes the error, 5 stays 5.
    complete(std::move(completionHandler), code < 0 ? KXErrorInvalidParameter : code);
}

void KXConference::admitPending(const QString& participantId, bool admit, KXCompletionHandler completionHandler) {
    if (!KXCapability::isAllowed(acceptDenyPendingParticipantCapability())) {
        complete(std::move(completionHandler), KXErrorCapabilityDenied);
        return;
    }
    // Admitting and turning away are the same server call, told apart by admit, and one capability
    // covers both. A false answer becomes KXErrorInvalidParameter.
    const bool done = m_server->admitToConference(m_bridge->number(), participantId, admit);
    complete(std::move(completionHandler), done ? 0 : KXErrorInvalidParameter);
}
