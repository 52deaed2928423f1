/*
 * Sends a call's conference requests, such as recording, admission, layout, pinning and moderator
 * rights, and answers which of them are allowed now. A request method looks up the conference or
 * participant, in many cases checks the matching capability, and then sends an asynchronous
 * request. Its completion is mostly built with VQX3CallOperations::guarded or logged, which are
 * given the session, so the lambdas here do not capture this. Results go on as log lines, alerts
 * and posted notifications. Between calls the class keeps the last participant counts, the ids of
 * lobby answers in flight, and whether the saved video layout was applied.
 */
#include "VQX3CallModeration.h"
#include "Sources/Calls/VQX3CallOperations.h"

#include "Sources/Calls/VQX3CallSession.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Calls/VQX3CallCapabilityQueries.h"

using VQX3CallCapabilityQueries::currentConferenceState;
using VQX3CallCapabilityQueries::sessionCapabilityAllowed;

namespace {

// The conference's answer that the admission waits for a moderator.
constexpr qint64 VQX3CallSessionAdmissionPendingErrorCode = 20;

// Turns the reason of a refused capability into its enum number as text for the log. A null
// capability, as when there is no conference to ask, is reported as NotSupported, so callers can
// pass the pointer on unchecked.
QString moderationDenialReason(const std::shared_ptr<KXCapability>& capability) {
    return QString::number(capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported));
}

// The flag tells which operation failed, not what the recording does now: true gives the text for
// a failed start, false the one for a failed stop. The error itself is not shown to the user; the
// callers log it.
void showRecordingAlert(bool start) {
    VQX3AlertService::shared().showAlertWithTitle(
        QString(), start ? VQX3LocalizedString("kVQX3ConferenceRecordingStartFailureMsg",
                                               "The conference recording could not be started")
                         : VQX3LocalizedString("kVQX3ConferenceRecordingStopFailureMsg",
                                               "The conference recording could not be stopped"));
}

} // namespace

// The conference is tested first because the capability is read from it in the same condition.
// When checkCapability returns false, nothing is sent. The number of minutes is passed on as it
// comes, without a range check here.
void VQX3CallModeration::extendMeetingWithMinutes(int minutes) {
    if (!m_session.conference() ||
        !VQX3CallOperations::checkCapability(
            m_session, m_session.conference()->extendMeetingCapability(),
            QStringLiteral("[%@] Extend meeting not allowed. Denial reaseon: %@. { Called from: %@ }"))) {
        return;
    }
    // The trailing minutes argument fills the %u in both formats. In the failure text it stands
    // before the error, so the order of the placeholders has to stay minutes first, then error.
    m_session.conference()->extendMeeting(
        minutes,
        VQX3CallOperations::logged(
            m_session,
            {.failureFormat = QStringLiteral("[%@] Cannot extend meeting - minutes %u  - erro %@. { Called from: %@ }"),
             .alert = VQX3CallOperations::alertError,
             .successFormat =
                 QStringLiteral("[%@] Meeting successfully extended by - %u minutes. { Called from: %@ }")},
            minutes));
}

// Asks the conference to mute its participants without checking the capability here;
// muteEveryoneCapabilityAllowed gives that answer to callers.
void VQX3CallModeration::conferenceModeratorMuteAllParticipants() {
    if (!m_session.conference()) {
        return;
    }
    m_session.conference()->muteAllParticipantsWithCompletionHandler(
        VQX3CallOperations::guarded(m_session, [](VQX3CallSession&, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Mute all participants error: %@", VQX3CallSession::ClassName,
                               error->localizedDescription());
                VQX3AlertService::shared().handleError(*error);
                return;
            }
            // Posted only after the conference confirmed the change. On an error the return above
            // skips it, so observers do not refresh for a muting that did not take place.
            NotificationCenter::defaultCenter().post(VQX3NotificationConferenceDidChangeMuteAllStatus);
        }));
}

// Starts a recording, with a name and description if the caller gave at least one of them. Unlike
// toggleConferenceRecording, it does not look at the recording state or the start capability
// first.
void VQX3CallModeration::startRecordingWithName(const QString& name, const QString& recordingDescription) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("startRecordingWithName:description:"));
    if (!m_session.conference()) {
        return;
    }
    // Built once before the branch, since both ways of starting need the same failure handling. It
    // is moved into exactly one of the two calls.
    auto completion = VQX3CallOperations::logged(
        m_session, {.failureFormat = QStringLiteral("[%@] Start recording error: %@. { Called from: %@ }"),
                    .alert = [](const Error&) { showRecordingAlert(true); }});
    // The test is for null, not for empty. In Qt a default QString() is null while an empty text
    // such as QString("") is not, so an empty name still takes the named form. If just one of the
    // two is null, it is passed along as null.
    if (!name.isNull() || !recordingDescription.isNull()) {
        m_session.conference()->startRecording(name, recordingDescription, std::move(completion));
    } else {
        m_session.conference()->startRecordingWithCompletionHandler(std::move(completion));
    }
}

// Uses one control for start and stop: the present state picks the direction, and then capability,
// log text, request and alert follow that same choice.
void VQX3CallModeration::toggleConferenceRecording() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("toggleConferenceRecording"));
    if (!m_session.conference()) {
        return;
    }
    // A paused recording counts as one to stop, so this method ends it instead of resuming it;
    // resuming belongs to togglePauseConferenceRecording. For example, active false and paused
    // true gives stop, and both false gives start.
    const bool stop = m_session.conference()->isRecordingActive() || m_session.conference()->isRecordingPaused();
    const auto capability =
        stop ? m_session.conference()->stopRecordingCapability() : m_session.conference()->startRecordingCapability();
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error(
            stop ? QStringLiteral("[%@] StopRecordingCapability not allowed, reason: %lu. { Called from: %@ }")
                 : QStringLiteral("[%@] StartRecordingCapability not allowed, reason: %lu. { Called from: "
                                  "%@ }"),
            VQX3CallSession::ClassName, moderationDenialReason(capability), m_session.description());
        return;
    }
    // The direction is captured by value as it was when the request went out. By the time the
    // answer arrives the recording state may have changed, and reading it again could pick the
    // wrong message.
    auto completion =
        VQX3CallOperations::guarded(m_session, [stop](VQX3CallSession&, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error(stop ? QStringLiteral("[%@] Stop recording error: %@")
                                    : QStringLiteral("[%@] Start recording error: %@"),
                               VQX3CallSession::ClassName, error->localizedDescription());
                // The helper expects true for a failed start, the opposite of this flag, hence the
                // negation: with stop true it gets false and shows the text for stopping.
                showRecordingAlert(!stop);
            }
        });
    if (stop) {
        m_session.conference()->stopRecordingWithCompletionHandler(std::move(completion));
    } else {
        m_session.conference()->startRecordingWithCompletionHandler(std::move(completion));
    }
}

// Works like toggleConferenceRecording, but between pausing and resuming. Failures are shown
// through the common error alert with the error's own details, not through the fixed recording
// texts.
void VQX3CallModeration::togglePauseConferenceRecording() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("togglePauseConferenceRecording"));
    if (!m_session.conference()) {
        return;
    }
    // A running recording pauses; a paused one, or none, resumes. The SDK reports a paused
    // recording as active too.
    const bool pause = m_session.conference()->isRecordingActive() && !m_session.conference()->isRecordingPaused();
    const auto capability = pause ? m_session.conference()->pauseRecordingCapability()
                                  : m_session.conference()->resumeRecordingCapability();
    // With no recording at all the direction above is resume, so it is the resume capability that
    // decides whether a request goes out. A refusal ends here with a log line and no alert.
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error(pause ? QStringLiteral("[%@] pauseRecordingCapability not allowed, reason: %lu. { Called from: "
                                              "%@ }")
                             : QStringLiteral("[%@] ResumeRecordingCapability not allowed, reason: %lu. { Called from: "
                                              "%@ }"),
                       VQX3CallSession::ClassName, moderationDenialReason(capability), m_session.description());
        return;
    }
    auto completion = VQX3CallOperations::logged(
        m_session, {.failureFormat = pause ? QStringLiteral("[%@] Pause recording error: %@. { Called from: %@ }")
                                           : QStringLiteral("[%@] Resume recording error: %@. { Called from: %@ }"),
                    .alert = VQX3CallOperations::alertError,
                    .successFormat = pause ? QStringLiteral("[%@] Pause recording success. { Called from: %@ }")
                                           : QStringLiteral("[%@] Resume recording success. { Called from: %@ }")});
    if (pause) {
        m_session.conference()->pauseRecordingWithCompletionHandler(std::move(completion));
    } else {
        m_session.conference()->resumeRecordingWithCompletionHandler(std::move(completion));
    }
}

// Asks to be let into a locked conference. Three results are told apart: no error means admitted,
// the pending code means a moderator has yet to decide, and other errors count as a refusal, after
// which the user's answer to the alert ends the call.
void VQX3CallModeration::requestConferenceAdmission() {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName, QStringLiteral("requestConferenceAdmission"));
    // Posted before the conference is looked up and before the request is sent, so observers hear
    // of the request ahead of its result. The accepted or denied notification, if one follows,
    // then comes second.
    m_session.post(VQX3ConferenceDidRequestAdmissionNotification);
    if (!m_session.conference()) {
        return;
    }
    m_session.conference()->sendRequestToEnterLockedConferenceWithCompletionHandler(
        VQX3CallOperations::guarded(m_session, [](VQX3CallSession& self, const std::optional<Error>& error) {
            if (!error) {
                VQX3Log::debug("[%@] Conference admission success for callId '%lu.. { Called from: %@ }",
                               VQX3CallSession::ClassName, self.callId(), self.description());
                self.post(VQX3ConferenceDidAcceptAdmissionNotification);
                return;
            }
            // Waiting for a moderator arrives as an error with code 20 but is not a refusal.
            // Returning here without a notification leaves observers with the request announced at
            // the start; going on would post a denial and offer to end the call.
            if (error->code() == VQX3CallSessionAdmissionPendingErrorCode) {
                VQX3Log::debug("[%@] Conference admission pending approval error. Ignoring: '%@'.. { Called from: %@ }",
                               VQX3CallSession::ClassName, error->localizedDescription(), self.description());
                return;
            }
            VQX3Log::error("[%@] Conference admission pending error '%@'.. { Called from: %@ }",
                           VQX3CallSession::ClassName, error->localizedDescription(), self.description());
            self.post(VQX3ConferenceDidDenyAdmissionNotification);
            // The button handler runs when the user answers, long after this lambda has returned.
            // Holding a shared pointer keeps the session alive until then; the plain reference
            // would not. shared_from_this needs the session to be owned by a shared_ptr already.
            auto strong = self.shared_from_this();
            // The alert names the main window, and its one button, Cancel, leads to endCall
            // whatever index the handler receives.
            VQX3AlertService::shared().showAlertWithTitle(
                QString(),
                VQX3LocalizedString("VQX3ConferenceAdmissionDenied", "Sorry, your request to join was not granted."),
                QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                VQX3MainWindowIdentifier, QString(),
                VQX3AlertService::ButtonHandler([strong](qint64) { strong->endCall(); }));
        }));
}

void VQX3CallModeration::acceptPendingParticipant(const std::shared_ptr<KXPendingParticipant>& participant) {
    answerPendingParticipantRequest(participant, true);
}

void VQX3CallModeration::denyPendingParticipant(const std::shared_ptr<KXPendingParticipant>& participant) {
    answerPendingParticipantRequest(participant, false);
}

// Common path of accepting and denying. Both depend on the same capability, and the flag picks
// just the log texts and the final call on the participant.
void VQX3CallModeration::answerPendingParticipantRequest(const std::shared_ptr<KXPendingParticipant>& participant,
                                                         bool admit) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName,
                   admit ? QStringLiteral("acceptPendingParticipant:") : QStringLiteral("denyPendingParticipant:"));
    if (!m_session.conference() || !participant) {
        return;
    }
    const auto capability = m_session.conference()->acceptDenyPendingParticipantCapability();
    // A refused capability leaves the list of ids in flight untouched, because the id is added
    // only further down, once the request is sure to be sent.
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error(admit ? QStringLiteral("[%@] Could not accept pending participant to conference. Capability "
                                              "allowed '%hhd', denial reason '%lu'. { Called from: %@ }")
                             : QStringLiteral("[%@] Could not deny pending participant access to conference. "
                                              "Capability allowed '%hhd', denial reason '%lu'. { Called from: %@ }"),
                       VQX3CallSession::ClassName, capability && capability->allowed(),
                       moderationDenialReason(capability), m_session.description());
        return;
    }
    // Copied so that the completion can use the id without holding the participant, which may have
    // left the lobby when the answer arrives.
    const QString participantId = participant->participantId();
    VQX3Log::debug(admit ? QStringLiteral("[%@] Accepting conference join for participant with id '%@'.. { Called "
                                          "from: %@ }")
                         : QStringLiteral("[%@] Denying conference join for participant with id '%@'.. { Called from: "
                                          "%@ }"),
                   VQX3CallSession::ClassName, participantId, m_session.description());
    // Recorded before the request is sent, so the entry is there even if the completion runs at
    // once. An id may stand in the list more than once: accepting the same participant twice in
    // quick succession gives two entries, and the first answer takes away one, leaving the other
    // for the second answer.
    m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests << participantId;
    auto completion = VQX3CallOperations::guarded(m_session, [admit, participantId](VQX3CallSession& self,
                                                                                    const std::optional<Error>& error) {
        // The lobby notice of the participant goes; one request answered: a second
        // request for the same id is still in flight.
        self.removeUserNotificationsWithType(VQX3ParticipantStateManager::LobbyRequestType, participantId);
        self.moderation().m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests.removeOne(participantId);
        // The notice and the list entry are cleared above this test, so a failed answer clears
        // them as well. Moving that cleanup below the return would leave the id listed as in
        // flight after an error.
        if (error) {
            VQX3Log::error(admit ? QStringLiteral("[%@] Accepting conference join error '%@' for participant with id "
                                                  "'%@'.. { Called from: %@ }")
                                 : QStringLiteral("[%@] Denying conference join error '%@' for participant with id "
                                                  "'%@'.. { Called from: %@ }"),
                           VQX3CallSession::ClassName, error->localizedDescription(), participantId,
                           self.description());
            VQX3AlertService::shared().handleError(*error);
            return;
        }
        VQX3Log::debug(admit ? QStringLiteral("[%@] Accepting conference join success for participant with id '%@'.. "
                                              "{ Called from: %@ }")
                             : QStringLiteral("[%@] Denying conference join success for participant with id '%@'.. { "
                                              "Called from: %@ }"),
                       VQX3CallSession::ClassName, participantId, self.description());
    });
    if (admit) {
        participant->acceptWithCompletionHandler(std::move(completion));
    } else {
        participant->denyWithCompletionHandler(std::move(completion));
    }
}

// Asks the conference for another layout and remembers it for the user once the conference agrees.
// The checks run in a fixed order: conference, same layout, capability. It serves both a direct
// choice and initializeVideoLayout.
void VQX3CallModeration::setVideoLayout(int layout) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("setVideoLayout:"));
    if (!m_session.conference()) {
        return;
    }
    const QString name = VQX3ValueToString::stringWithKXVideoLayout(layout);
    // Tested before the capability, so choosing the layout already in use is a warning and not a
    // refusal, even where changes are not allowed. This path also leaves the saved choice as it
    // is.
    if (int(m_session.conference()->videoLayout()) == layout) {
        VQX3Log::warn("[%@] Video layout is already set to: %@. { Called from: %@ }", VQX3CallSession::ClassName, name,
                      m_session.description());
        return;
    }
    if (!VQX3CallOperations::checkCapability(
            m_session, m_session.conference()->updateVideoLayoutCapability(),
            QStringLiteral("[%@] Update video layout failed with error: Capability not allowed - %@. { "
                           "Called from: %@ }"))) {
        return;
    }
    // The number and its name are captured by value, because the completion needs them after this
    // method has returned.
    m_session.conference()->setVideoLayout(
        KXVideoLayout(layout),
        VQX3CallOperations::guarded(m_session, [layout, name](VQX3CallSession& self,
                                                              const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Update video layout to %@ failed with error: %@. { Called from: %@ }",
                               VQX3CallSession::ClassName, name, error->localizedDescription(), self.description());
                return;
            }
            // Only a layout the conference took becomes the choice for later conferences.
            VQX3DeviceDefaults::saveSelectedVideoLayout(uint(layout));
            // The conference is looked up again, as it may be gone when the answer arrives; the
            // text is then empty. Logging the conference's own value next to the requested one
            // shows whether the property already follows the change.
            const QString now = self.conference()
                                    ? VQX3ValueToString::stringWithKXVideoLayout(int(self.conference()->videoLayout()))
                                    : QString();
            VQX3Log::debug("[%@] Update video layout to %@ succeeded (conference property: %@). { Called from: %@ }",
                           VQX3CallSession::ClassName, name, now, self.description());
        }));
}

// Applies the layout saved from an earlier conference, once for this object. It may be called
// repeatedly: each early return leaves the flag unset, so a later call can try again, for example
// when the capability has become allowed in the meantime.
void VQX3CallModeration::initializeVideoLayout() {
    const int saved = int(VQX3DeviceDefaults::selectedVideoLayout());
    // A saved value of 0 restores nothing and leaves the conference with its present layout.
    if (saved == 0 || m_videoLayoutsInitialized || !m_session.conference()) {
        return;
    }
    if (!KXCapability::isAllowed(m_session.conference()->updateVideoLayoutCapability()) ||
        int(m_session.conference()->videoLayout()) == saved) {
        return;
    }
    // Dynamic is accepted even if the list of supported layouts does not name it. Another saved
    // layout has to be in the list, since the choice may come from a conference that offered more
    // layouts than this one.
    if (saved != int(KXVideoLayout::Dynamic) && !m_session.conference()->supportedVideoLayouts().contains(saved)) {
        return;
    }
    // Goes through setVideoLayout so that logging and saving are the same as for a direct choice.
    // The flag is set when the request has been made, not when it is answered, so calls that come
    // while the answer is outstanding do not send it again.
    setVideoLayout(saved);
    m_videoLayoutsInitialized = true;
}

// Compares the conference's participant numbers with the stored ones and reports a change. It
// needs the session to have a call; a call without a conference counts as 0 active and 0 pending,
// so leaving a conference is reported as well.
void VQX3CallModeration::updateConferenceProperties() {
    auto conference = m_session.call()->conference();
    const quint64 active = conference ? quint64(conference->participants().size()) : 0;
    const quint64 pending = conference ? quint64(conference->pendingParticipants().size()) : 0;
    // Both numbers have to be equal to stay silent. Going from 3 active and 1 pending to 4 and 0
    // posts one notification for the two changes together; a change in pending alone posts it too.
    if (active == m_conferenceActiveParticipantsCount && pending == m_conferencePendingParticipantsCount) {
        return;
    }
    // Stored before the notification, so an observer that asks for
    // conferenceActiveParticipantsCount in response already reads the new number.
    m_conferenceActiveParticipantsCount = active;
    m_conferencePendingParticipantsCount = pending;
    m_session.post(VQX3ConferenceActiveParticipantsCountDidChangeNotification);
}

// Sends the passcode and reports the result twice: as an admission notification for observers of
// the session, and to the caller's handler with the plain error.
void VQX3CallModeration::sendPasscode(const QString& passcode,
                                      std::function<void(const std::optional<Error>&)> completionHandler) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("sendPasscode:"));
    if (!m_session.conference()) {
        return;
    }
    m_session.conference()->sendPasscode(
        passcode, VQX3CallOperations::guarded(m_session, [completionHandler = std::move(completionHandler)](
                                                             VQX3CallSession& self, const std::optional<Error>& error) {
            if (!error) {
                // A passcode can be taken at once or still leave the caller waiting for a
                // moderator. The second case comes as the pending code and is announced as a
                // requested admission, like the start of requestConferenceAdmission. Other errors
                // post nothing and are left to the handler.
                self.post(VQX3ConferenceDidAcceptAdmissionNotification);
            } else if (error->code() == VQX3CallSessionAdmissionPendingErrorCode) {
                self.post(VQX3ConferenceDidRequestAdmissionNotification);
            }
            // Called after the notification and for success, pending and failure alike, with an
            // empty optional on success. The handler may be empty, hence the test.
            if (completionHandler) {
                completionHandler(error);
            }
        }));
}

bool VQX3CallModeration::requestToBecomeModeratorCapabilityAllowed() const {
    auto conference = m_session.call() ? m_session.call()->conference() : nullptr;
    return conference && KXCapability::isAllowed(conference->requestToBecomeModeratorCapability());
}

// Asks for moderator rights with the given passcode. On failure the user can retry from an alert,
// and a retry may come back into this method, so its checks run afresh each time.
void VQX3CallModeration::requestToBecomeModeratorWithPasscode(const QString& passcode) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName,
                   QStringLiteral("requestToBecomeModeratorWithPasscode:"));
    auto conference = m_session.call() ? m_session.call()->conference() : nullptr;
    const auto capability = conference ? conference->requestToBecomeModeratorCapability() : nullptr;
    // Without a conference the capability is null, and this test has to turn that away too: the
    // conference is used below without a further check.
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error("[%@] Could request to become moderator. Capability allowed '%hhd', denial reason '%lu'. { "
                       "Called from: %@ }",
                       VQX3CallSession::ClassName, false, moderationDenialReason(capability), m_session.description());
        return;
    }
    conference->requestToBecomeModerator(
        passcode, VQX3CallOperations::guarded(m_session, [](VQX3CallSession& self, const std::optional<Error>& error) {
            if (!error) {
                VQX3Log::debug("[%@] Request to become moderator success.. { Called from: %@ }",
                               VQX3CallSession::ClassName, self.description());
                return;
            }
            VQX3Log::debug("[%@] Request to become moderator error '%@'.. { Called from: %@ }",
                           VQX3CallSession::ClassName, error->localizedDescription(), self.description());
            // The alert keeps the session until the user answers it.
            auto strong = self.shared_from_this();
            // The order of the buttons matters, since the handler tells them apart by index: Retry
            // is 0 and Cancel is 1. Swapping them here means changing the test in the handler as
            // well.
            VQX3AlertService::shared().showAlertWithTitle(
                QString(), VQX3LocalizedString("VQX3ConferenceAlertBecomeModeratorFailed", "Moderator request failed."),
                QStringList{VQX3LocalizedString("VQX3Retry", "Retry"),
                            VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                VQX3ConferenceWindowIdentifier, QStringLiteral("alert-error-emblem"),
                VQX3AlertService::ButtonHandler([strong](qint64 button) {
                    if (button != 0) {
                        VQX3Log::debug("[%@] User cancelled operation. { Called from: %@ }", VQX3CallSession::ClassName,
                                       strong->description());
                        return;
                    }
                    // Looked up again because the user may answer the alert much later, when the
                    // call or its conference has ended. With no conference left, the code falls
                    // through to the request, which logs the refusal and returns.
                    auto current = strong->call() ? strong->call()->conference() : nullptr;
                    // If the conference asks for a PIN, repeating the request by itself cannot
                    // supply one, so the window for entering it is opened. Otherwise the request
                    // is sent again directly.
                    if (current && current->isPinRequiredToBecomeModerator()) {
                        VQX3CallWindowServices::conferenceWindows().showBecomeModeratorWindowForCallId(
                            strong->callId());
                        return;
                    }
                    strong->moderation().requestToBecomeModeratorWithPasscode(QString(""));
                }));
        }));
}

// Works on the participant alone and does not look up the conference. The hand has to be raised at
// this moment; if it has been lowered in the meantime, the method logs that and sends nothing.
void VQX3CallModeration::lowerParticipantHand(const std::shared_ptr<KXActiveParticipant>& participant) {
    if (!participant) {
        return;
    }
    const auto capability = participant->lowerParticipantHandCapability();
    if (!KXCapability::isAllowed(capability) || !participant->isHandRaised()) {
        VQX3Log::error("[%@] Could not lower participant hand. Capability '%@', participant hand raised '%hhd'.. { "
                       "Called from: %@ }",
                       VQX3CallSession::ClassName,
                       capability ? QStringLiteral("allowed=%1, denialReason=%2")
                                        .arg(capability->allowed())
                                        .arg(int(capability->denialReason()))
                                  : QStringLiteral("(null)"),
                       participant->isHandRaised(), m_session.description());
        return;
    }
    // The completion needs just the id to find the notice, so the participant itself is not
    // captured.
    const QString participantId = participant->participantId();
    participant->lowerHand(
        false, VQX3CallOperations::guarded(
                   m_session, [participantId](VQX3CallSession& self, const std::optional<Error>& error) {
                       // Removed before the error is looked at, so the raised-hand notice goes
                       // away after a failed attempt too; the alert below then tells the user
                       // about the failure.
                       self.removeUserNotificationsWithType(VQX3ParticipantStateManager::RaisedHandType, participantId);
                       if (!error) {
                           VQX3Log::debug("[%@] Lower participant hand success.. { Called from: %@ }",
                                          VQX3CallSession::ClassName, self.description());
                           return;
                       }
                       VQX3Log::error("[%@] Lower participant hand error '%@'.. { Called from: %@ }",
                                      VQX3CallSession::ClassName, error->localizedDescription(), self.description());
                       // Dismiss is the only button and has an empty handler, as there is nothing
                       // to undo or repeat when the user closes the alert.
                       VQX3AlertService::shared().showAlertWithTitle(
                           QString(),
                           VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.lowerParticipantHand.error.message",
                                               "The participant\u2019s hand could not be lowered."),
                           QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")},
                           VQX3ConferenceWindowIdentifier, QString(), VQX3AlertService::ButtonHandler());
                   }));
}

namespace {

// Failure alert of both pin methods. The text is fixed, so the actual error is found in the log
// only.
void showPinFailedAlert() {
    VQX3AlertService::shared().showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3CannotPinVideoAlertMessage", "The participant's video could not be pinned."),
        VQX3ConferenceWindowIdentifier);
}

} // namespace

// Pins the video found at one point to another point. Equal points would change nothing, so no
// request is sent. QPointF compares with a small tolerance, so points that differ by mere rounding
// count as equal.
void VQX3CallModeration::pinVideoWithSourcePoint(const QPointF& sourcePoint, const QPointF& destinationPoint) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("pinVideoWithSourcePoint:destinationPoint:"));
    if (!m_session.conference() || sourcePoint == destinationPoint) {
        return;
    }
    m_session.conference()->pinVideoWithSourcePoint(
        sourcePoint, destinationPoint,
        VQX3CallOperations::logged(m_session,
                                   {.failureFormat = QStringLiteral("[%@] Video pinning error %@. { Called from: %@ }"),
                                    .alert = [](const Error&) { showPinFailedAlert(); },
                                    .successFormat = QStringLiteral("[%@] Video pin success. { Called from: %@ }"),
                                    .successLevel = KXULogLevel::Info}));
}

// Pins a selected participant instead of a source point. With several selected, the first in the
// list is taken and the others are ignored.
void VQX3CallModeration::pinVideoWithDestinationPoint(const QPointF& destinationPoint) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("pinVideoWithDestinationPoint:"));
    // The test for an empty list has to come first, because first() must not be called on an empty
    // QList. The second half covers a null entry in the list.
    if (m_session.participants().selectedConferenceParticipants().isEmpty() ||
        !m_session.participants().selectedConferenceParticipants().first()) {
        return;
    }
    m_session.participants().selectedConferenceParticipants().first()->pinVideoWithDestinationPoint(
        destinationPoint,
        VQX3CallOperations::logged(
            m_session, {.failureFormat = QStringLiteral("[%@] participant pin video error: %@. { Called from: %@ }"),
                        .alert = [](const Error&) { showPinFailedAlert(); },
                        .successFormat = QStringLiteral("[%@] Participant video pin success. { Called from: %@ }"),
                        .successLevel = KXULogLevel::Info}));
}

// A failure is written to the log without asking for an alert, in contrast to the recording and
// pinning requests.
void VQX3CallModeration::setDisplayVideoParticipantNameActive(bool active) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("setDisplayVideoParticipantNameActive:"));
    if (!m_session.conference()) {
        return;
    }
    m_session.conference()->setDisplayVideoParticipantNameActive(
        active, VQX3CallOperations::logged(
                    m_session, {.failureFormat = QStringLiteral(
                                    "[%@] setDisplayVideoParticipantNameActive error: %@. { Called from: %@ }")}));
}

// Hands the address to the conference as it comes, with no check of its form here.
// addTerminalIPAddressViaDialoutCapabilityAllowed is a separate query and is not consulted by this
// method.
void VQX3CallModeration::addTerminalToConference(const QString& address) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("addTerminalToConference:"));
    auto conference = m_session.call() ? m_session.call()->conference() : nullptr;
    if (!conference) {
        return;
    }
    conference->addTerminal(
        address, VQX3CallOperations::logged(
                     m_session, {.failureFormat = QStringLiteral(
                                     "[%@] Conference add terminal to conference error '%@'.. { Called from: %@ }"),
                                 .alert = VQX3CallOperations::alertError,
                                 .successFormat = QStringLiteral(
                                     "[%@] Conference add terminal to conference success. { Called from: %@ }")}));
}

// Unmutes the user's own participant in the conference and leaves the result to the caller.
void VQX3CallModeration::remoteUnmuteWithCompletionHandler(KXCompletionHandler completionHandler) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("remoteUnmuteWithCompletionHandler:"));
    auto local = m_session.conferenceLocalParticipant();
    if (!local) {
        // The handler is answered right here, before the method returns, so a caller waiting for
        // the result is not left hanging outside a conference. Callers must therefore cope with
        // the handler running during the call. It may also be empty, hence the test.
        if (completionHandler) {
            completionHandler(Error(VQX3CallSessionErrorDomain, VQX3CallSession::CapabilityNotAllowedErrorCode,
                                    QStringLiteral("Not in a conference")));
        }
        return;
    }
    // The caller's handler is passed on without the guarded wrapper, so this class adds no
    // logging, alert or session check to the answer.
    local->unmuteWithCompletionHandler(std::move(completionHandler));
}

// Checks the capability to end the conference and then asks for it. As in
// extendMeetingWithMinutes, the conference is tested first because the capability is read from it.
// The result is logged, and no alert is requested for a failure.
void VQX3CallModeration::terminateConference() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("terminateConference"));
    if (!m_session.conference() ||
        !VQX3CallOperations::checkCapability(
            m_session, m_session.conference()->endConferenceCapability(),
            QStringLiteral("[%@] Terminate conference not allowed. Denial reason: %@. { Called from: %@ }"))) {
        return;
    }
    m_session.conference()->endConferenceWithCompletionHandler(VQX3CallOperations::logged(
        m_session,
        {.failureFormat = QStringLiteral("[%@] Terminate conference failed with error: %@. { Called from: %@ }"),
         .successFormat = QStringLiteral("[%@] Terminate conference succeeded. { Called from: %@ }")}));
}

// --- The call session's face -----------------------------------------------------------

VQX3CallModeration& VQX3CallSession::moderation() { return *m_moderation; }
// Both overloads dereference the pointer without a test, so the session has to create its
// moderation object before it is first asked for. The const one lets code that holds a const
// session, such as a menu feature query, reach the queries below.
const VQX3CallModeration& VQX3CallSession::moderation() const { return *m_moderation; }
// Lists the participants whose accept or deny request is still unanswered, with an id repeated for
// each such request.
QStringList VQX3CallSession::pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const {
    return m_moderation->pendingParticipantIdsWithLocalModeratorAdmittanceRequests();
}

// Returns the number stored by the last updateConferenceProperties and not a fresh count, so it
// agrees with the last change notification.
quint64 VQX3CallModeration::conferenceActiveParticipantsCount() const {
    const quint64 count = m_conferenceActiveParticipantsCount;
    // Applies only while the stored count is 0: sharing over BFCP with 0 gives 2, whereas a
    // conference of 5 stays 5. The 2 is not stored, so updateConferenceProperties goes on
    // comparing with the real number.
    if (count == 0 && m_session.sharing().isP2PCallBFCPSharingActive()) {
        // A two-party call that shares over BFCP shows its two parties.
        constexpr qint64 BFCPParticipantsCount = 2;
        VQX3Log::info("[%@] Hardcoded BFCP P2P participants count - %ld. { Called from: %@ }",
                      VQX3CallSession::ClassName, BFCPParticipantsCount, m_session.description());
        return BFCPParticipantsCount;
    }
    return count;
}
// Answers for changing whether participant names are displayed on the video. It is false without a
// conference.
bool VQX3CallModeration::isUpdateDisplayVideoParticipantNameAllowed() const {
    const auto& conference = m_session.conference();
    return conference && KXCapability::isAllowed(conference->updateDisplayVideoParticipantNameCapability());
}
// Keeps two cases apart: no value means there is no conference to ask, while an empty list means
// the conference names no layouts.
std::optional<QList<int>> VQX3CallModeration::conferenceSupportedVideoLayouts() const {
    if (!m_session.conference()) {
        return std::nullopt;
    }
    return m_session.conference()->supportedVideoLayouts();
}

// The pattern of most queries below: the helper gets the object and the member function that
// yields the capability. The conference may be null here and is passed on unchecked, so that case
// is left to the helper.
bool VQX3CallModeration::terminateConferenceCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.conference(), &KXConference::endConferenceCapability);
}

// The pin methods above send their request without consulting this, so code that offers pinning
// has to ask here beforehand.
bool VQX3CallModeration::videoPinCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.conference(), &KXConference::videoPinCapability);
}

// From here on many queries reach the conference through the call and do not test the call, so
// they may be used only while the session has one. The conference itself may be missing and is
// handed to the helper as it is.
bool VQX3CallModeration::inConferenceChatCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::inConferenceChatCapability);
}

// Reads the same capability that answerPendingParticipantRequest checks before sending, so a
// control enabled by this answer matches what the request will accept.
bool VQX3CallModeration::acceptDenyPendingParticipantAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(),
                                    &KXConference::acceptDenyPendingParticipantCapability);
}

bool VQX3CallModeration::muteEveryoneCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::muteAllParticipantsCapability);
}

bool VQX3CallModeration::unmuteEveryoneCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::unmuteAllParticipantsCapability);
}

bool VQX3CallModeration::assignRecordingNameCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::assignRecordingNameCapability);
}

// The capability toggleConferenceRecording checks when nothing is being recorded or paused;
// stopRecordingCapabilityAllowed is its counterpart for a recording that runs or is paused.
bool VQX3CallModeration::startRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::startRecordingCapability);
}

bool VQX3CallModeration::stopRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::stopRecordingCapability);
}

bool VQX3CallModeration::pauseRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::pauseRecordingCapability);
}

bool VQX3CallModeration::resumeRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::resumeRecordingCapability);
}

// Tells whether a single start/stop control is of use. Either direction is enough: during a
// recording it may be stopping that is allowed, and before one starting. Pausing and resuming are
// not considered, as they have queries of their own.
bool VQX3CallModeration::recordingCapabilityAllowed() const {
    return stopRecordingCapabilityAllowed() || startRecordingCapabilityAllowed();
}

bool VQX3CallModeration::lecturerModeCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::updateLectureModeCapability);
}

bool VQX3CallModeration::entryTonesCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::updateEntryExitToneStatusCapability);
}

bool VQX3CallModeration::continuationCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::updateContinuationStatusCapability);
}

bool VQX3CallModeration::lockMeetingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(), &KXConference::updateLockCapability);
}

bool VQX3CallModeration::addTerminalIPAddressViaDialoutCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.call()->conference(),
                                    &KXConference::addTerminalIPAddressViaDialoutCapability);
}

// Asks the user's own participant and not the conference, unlike the queries around it, because
// this is a right over one participant's audio. It belongs to remoteUnmuteWithCompletionHandler.
bool VQX3CallModeration::unmuteLocalParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_session.conferenceLocalParticipant(),
                                    &KXActiveParticipant::unmuteParticipantAudioCapability);
}

bool VQX3CallModeration::extendMeetingCapablityAllowed() const {
    return m_session.conference() && KXCapability::isAllowed(m_session.conference()->extendMeetingCapability());
}

// Tests the call as well as the conference, so it can be asked even when the session has no call
// and then answers false.
bool VQX3CallModeration::isDialInformationRetrievalAllowed() const {
    auto conference = m_session.call() ? m_session.call()->conference() : nullptr;
    return conference && KXCapability::isAllowed(conference->retrieveDialInInformationCapability());
}

// The state queries hand over the call instead of its conference, and the helper reads the named
// property from there. A paused recording is reported as active too, so a true answer does not
// mean that recording is in progress right now.
bool VQX3CallModeration::isConferenceRecordingActive() const {
    return currentConferenceState(m_session.call(), &KXConference::isRecordingActive);
}

// Together with isConferenceRecordingActive this tells the states apart: active and not paused
// means it is recording, and paused means it can be resumed. togglePauseConferenceRecording uses
// the same pair.
bool VQX3CallModeration::isConferenceRecordingPaused() const {
    return currentConferenceState(m_session.call(), &KXConference::isRecordingPaused);
}

bool VQX3CallModeration::isConferenceLectureModeActive() const {
    return currentConferenceState(m_session.call(), &KXConference::isLectureModeActive);
}

bool VQX3CallModeration::isConferenceContinuationActive() const {
    return currentConferenceState(m_session.call(), &KXConference::isContinuationActive);
}

bool VQX3CallModeration::isConferenceEntryToneActive() const {
    return currentConferenceState(m_session.call(), &KXConference::isEntryExitToneActive);
}

bool VQX3CallModeration::isConferenceLocked() const {
    return currentConferenceState(m_session.call(), &KXConference::isLocked);
}

// Only the status Streamed counts. Other status values, as well as a missing call or conference,
// give false.
bool VQX3CallModeration::isConferenceStreamed() const {
    auto conference = m_session.call() ? m_session.call()->conference() : nullptr;
    return conference && conference->streamingStatus() == KXConferenceStreamingStatus::Streamed;
}
