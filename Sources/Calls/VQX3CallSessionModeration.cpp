/*
 * Carries out the moderator and participant actions of a call session: admission, recording, video
 * layout, pinning, the moderator role and ending the conference. The usual path is to return early
 * without a conference, ask the matching capability whether the action is allowed, start the
 * request and deal with its outcome in a completion. Completions built with weakCompletion receive
 * the session as an argument, so no lambda here captures this. Some methods use m_conference and
 * others fetch the conference through m_call, and each guards the one it uses. Outcomes reach the
 * rest of the program as posted notifications, alerts and log lines.
 */
#include "VQX3CallSession.h"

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
#include "Sources/Windows/VQX3WindowIdentifiers.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {

// The conference's answer that the admission waits for a moderator.
constexpr qint64 VQX3CallSessionAdmissionPendingErrorCode = 20;

// Gives the denial reason as a decimal string for the log lines. A null capability is reported as
// NotSupported, so callers can pass on whatever the conference returned without testing it first.
QString moderationDenialReason(const std::shared_ptr<KXCapability>& capability) {
    return QString::number(capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported));
}

// The flag names the operation that failed, not the state of the recording: true picks the start
// message, false the stop message. The text is fixed, so the error itself shows up only in the
// log.
void showRecordingAlert(bool start) {
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        QString(), start ? VQX3LocalizedString("kVQX3ConferenceRecordingStartFailureMsg",
                                               "The conference recording could not be started")
                         : VQX3LocalizedString("kVQX3ConferenceRecordingStopFailureMsg",
                                               "The conference recording could not be stopped"));
}

} // namespace

// The minutes are not range checked here; they go to the conference as given. checkCapability gets
// the denial text as a format and its result decides whether the request is sent at all.
void VQX3CallSession::extendMeetingWithMinutes(int minutes) {
    if (!m_conference ||
        !checkCapability(m_conference->extendMeetingCapability(),
                         QStringLiteral("[%@] Extend meeting not allowed. Denial reaseon: %@. { Called from: %@ }"))) {
        return;
    }
    // The trailing minutes argument supplies the %u that both the failure and the success format
    // contain, so a change to either format has to keep its placeholders in step with the
    // arguments.
    m_conference->extendMeeting(
        minutes,
        loggedCompletion(
            {.failureFormat = QStringLiteral("[%@] Cannot extend meeting - minutes %u  - erro %@. { Called from: %@ }"),
             .alert = alertError,
             .successFormat =
                 QStringLiteral("[%@] Meeting successfully extended by - %u minutes. { Called from: %@ }")},
            minutes));
}

// Sends the request without consulting a capability first, so a refusal by the conference arrives
// as an error in the completion and is shown through handleError.
void VQX3CallSession::conferenceModeratorMuteAllParticipants() {
    if (!m_conference) {
        return;
    }
    m_conference->muteAllParticipantsWithCompletionHandler(
        weakCompletion([](VQX3CallSession&, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Mute all participants error: %@", ClassName, error->localizedDescription());
                VQX3AlertHandler::sharedInstance().handleError(*error);
                return;
            }
            // Goes out through the default notification center directly, not through the session's
            // own post, and only after the conference has confirmed the mute.
            NotificationCenter::defaultCenter().post(VQX3NotificationConferenceDidChangeMuteAllStatus);
        }));
}

// Starts a recording, with a name and description if the caller has given at least one of them.
// This path can only start; toggleConferenceRecording is the one that looks at the current
// recording state.
void VQX3CallSession::startRecordingWithName(const QString& name, const QString& recordingDescription) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("startRecordingWithName:description:"));
    if (!m_conference) {
        return;
    }
    // Built once and moved into whichever of the two start calls runs, so both report failure in
    // the same way. The alert callback drops the error because loggedCompletion is already given a
    // failure format for it.
    auto completion =
        loggedCompletion({.failureFormat = QStringLiteral("[%@] Start recording error: %@. { Called from: %@ }"),
                          .alert = [](const Error&) { showRecordingAlert(true); }});
    // The test is for null, not for empty: a QString that is empty but not null still selects the
    // named variant. With a name and a null description the named variant is used too, and the
    // null is passed along.
    if (!name.isNull() || !recordingDescription.isNull()) {
        m_conference->startRecording(name, recordingDescription, std::move(completion));
    } else {
        m_conference->startRecordingWithCompletionHandler(std::move(completion));
    }
}

// Works out the direction once, as stop, and uses that one value for the capability, the log
// texts, the alert and the request, so these cannot disagree even if the recording state changes
// while the request is running.
void VQX3CallSession::toggleConferenceRecording() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("toggleConferenceRecording"));
    if (!m_conference) {
        return;
    }
    // A paused recording counts as running here. With active false and paused true, stop becomes
    // true and the recording is ended rather than a second one started.
    const bool stop = m_conference->isRecordingActive() || m_conference->isRecordingPaused();
    const auto capability = stop ? m_conference->stopRecordingCapability() : m_conference->startRecordingCapability();
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error(
            stop ? QStringLiteral("[%@] StopRecordingCapability not allowed, reason: %lu. { Called from: %@ }")
                 : QStringLiteral("[%@] StartRecordingCapability not allowed, reason: %lu. { Called from: "
                                  "%@ }"),
            ClassName, moderationDenialReason(capability), description());
        return;
    }
    auto completion = weakCompletion([stop](VQX3CallSession&, const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(stop ? QStringLiteral("[%@] Stop recording error: %@")
                                : QStringLiteral("[%@] Start recording error: %@"),
                           ClassName, error->localizedDescription());
            // showRecordingAlert expects to hear whether starting failed, hence the negation: a
            // failed stop has stop == true and passes false, which selects the stop message.
            showRecordingAlert(!stop);
        }
    });
    if (stop) {
        m_conference->stopRecordingWithCompletionHandler(std::move(completion));
    } else {
        m_conference->startRecordingWithCompletionHandler(std::move(completion));
    }
}

// Pauses only when the recording is active and not paused; every other combination takes the
// resume path. If both flags are true it resumes, and if both are false it also asks for the
// resume capability, which then decides whether anything is sent.
void VQX3CallSession::togglePauseConferenceRecording() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("togglePauseConferenceRecording"));
    if (!m_conference) {
        return;
    }
    // A paused recording resumes; an active one pauses.
    const bool pause = m_conference->isRecordingActive() && !m_conference->isRecordingPaused();
    // Pausing and resuming have separate capabilities, so the direction must be settled before the
    // check; otherwise the permission for one could let the other through.
    const auto capability =
        pause ? m_conference->pauseRecordingCapability() : m_conference->resumeRecordingCapability();
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error(pause ? QStringLiteral("[%@] pauseRecordingCapability not allowed, reason: %lu. { Called from: "
                                              "%@ }")
                             : QStringLiteral("[%@] ResumeRecordingCapability not allowed, reason: %lu. { Called from: "
                                              "%@ }"),
                       ClassName, moderationDenialReason(capability), description());
        return;
    }
    auto completion = loggedCompletion(
        {.failureFormat = pause ? QStringLiteral("[%@] Pause recording error: %@. { Called from: %@ }")
                                : QStringLiteral("[%@] Resume recording error: %@. { Called from: %@ }"),
         .alert = alertError,
         .successFormat = pause ? QStringLiteral("[%@] Pause recording success. { Called from: %@ }")
                                : QStringLiteral("[%@] Resume recording success. { Called from: %@ }")});
    if (pause) {
        m_conference->pauseRecordingWithCompletionHandler(std::move(completion));
    } else {
        m_conference->resumeRecordingWithCompletionHandler(std::move(completion));
    }
}

// Asks to be let into a locked conference. The request has three outcomes: no error means
// admitted, the pending code means a moderator still has to decide, and any other error means
// refused.
void VQX3CallSession::requestConferenceAdmission() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("requestConferenceAdmission"));
    // Posted before the request is sent and before the conference is checked, so observers hear of
    // the request ahead of any accept or deny notification that follows from it.
    post(VQX3ConferenceDidRequestAdmissionNotification);
    if (!m_conference) {
        return;
    }
    m_conference->sendRequestToEnterLockedConferenceWithCompletionHandler(
        weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
            if (!error) {
                VQX3Log::debug("[%@] Conference admission success for callId '%lu.. { Called from: %@ }", ClassName,
                               self.callId(), self.description());
                self.post(VQX3ConferenceDidAcceptAdmissionNotification);
                return;
            }
            // Waiting is not a failure. An error with code 20 returns here without a notification
            // or alert, since the request was already announced at the start; a different code,
            // such as 21, falls through to the denial below.
            if (error->code() == VQX3CallSessionAdmissionPendingErrorCode) {
                VQX3Log::debug("[%@] Conference admission pending approval error. Ignoring: '%@'.. { Called from: %@ }",
                               ClassName, error->localizedDescription(), self.description());
                return;
            }
            VQX3Log::error("[%@] Conference admission pending error '%@'.. { Called from: %@ }", ClassName,
                           error->localizedDescription(), self.description());
            self.post(VQX3ConferenceDidDenyAdmissionNotification);
            // The button handler owns a strong reference, so the session still exists when the
            // user answers the alert and endCall can run on it. Cancel is the only button, which
            // is why the handler ignores the index.
            auto strong = self.shared_from_this();
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(),
                VQX3LocalizedString("VQX3ConferenceAdmissionDenied", "Sorry, your request to join was not granted."),
                QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                VQX3MainWindowIdentifier, QString(),
                VQX3AlertHandler::ButtonHandler([strong](qint64) { strong->endCall(); }));
        }));
}

void VQX3CallSession::acceptPendingParticipant(const std::shared_ptr<KXPendingParticipant>& participant) {
    answerPendingParticipantRequest(participant, true);
}

void VQX3CallSession::denyPendingParticipant(const std::shared_ptr<KXPendingParticipant>& participant) {
    answerPendingParticipantRequest(participant, false);
}

// Common body of acceptPendingParticipant and denyPendingParticipant; admit selects the log texts
// and the final call. One capability covers both answers, so a moderator who may not accept may
// not deny either.
void VQX3CallSession::answerPendingParticipantRequest(const std::shared_ptr<KXPendingParticipant>& participant,
                                                      bool admit) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   admit ? QStringLiteral("acceptPendingParticipant:") : QStringLiteral("denyPendingParticipant:"));
    if (!m_conference || !participant) {
        return;
    }
    const auto capability = m_conference->acceptDenyPendingParticipantCapability();
    if (!KXCapability::isAllowed(capability)) {
        // The literal false fills the 'allowed' placeholder, because this branch is reached only
        // when the capability check has failed.
        VQX3Log::error(admit ? QStringLiteral("[%@] Could not accept pending participant to conference. Capability "
                                              "allowed '%hhd', denial reason '%lu'. { Called from: %@ }")
                             : QStringLiteral("[%@] Could not deny pending participant access to conference. "
                                              "Capability allowed '%hhd', denial reason '%lu'. { Called from: %@ }"),
                       ClassName, false, moderationDenialReason(capability), description());
        return;
    }
    // Copied out here so that the completion can capture the id alone and need not hold the
    // participant object.
    const QString participantId = participant->participantId();
    VQX3Log::debug(admit ? QStringLiteral("[%@] Accepting conference join for participant with id '%@'.. { Called "
                                          "from: %@ }")
                         : QStringLiteral("[%@] Denying conference join for participant with id '%@'.. { Called from: "
                                          "%@ }"),
                   ClassName, participantId, description());
    // Recorded before the request is sent, so the completion finds the id even if it runs at once.
    // Ids may repeat: two requests for the same participant give two entries, the first answer
    // leaves one and the second leaves none.
    m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests << participantId;
    auto completion = weakCompletion([admit, participantId](VQX3CallSession& self, const std::optional<Error>& error) {
        // One request answered: a second request for the same id is still in flight.
        self.m_pendingParticipantIdsWithLocalModeratorAdmittanceRequests.removeOne(participantId);
        if (error) {
            VQX3Log::error(admit ? QStringLiteral("[%@] Accepting conference join error '%@' for participant with id "
                                                  "'%@'.. { Called from: %@ }")
                                 : QStringLiteral("[%@] Denying conference join error '%@' for participant with id "
                                                  "'%@'.. { Called from: %@ }"),
                           ClassName, error->localizedDescription(), participantId, self.description());
            // By this point the id has already been taken off the list, so a failed request does
            // not leave the participant marked as being answered.
            VQX3AlertHandler::sharedInstance().handleError(*error);
            return;
        }
        VQX3Log::debug(admit ? QStringLiteral("[%@] Accepting conference join success for participant with id '%@'.. "
                                              "{ Called from: %@ }")
                             : QStringLiteral("[%@] Denying conference join success for participant with id '%@'.. { "
                                              "Called from: %@ }"),
                       ClassName, participantId, self.description());
    });
    if (admit) {
        participant->acceptWithCompletionHandler(std::move(completion));
    } else {
        participant->denyWithCompletionHandler(std::move(completion));
    }
}

// The layout arrives as a raw integer and is cast to KXVideoLayout without a range check, so
// callers must pass a value of that enum. initializeVideoLayout checks the supported layouts
// before it calls here.
void VQX3CallSession::setVideoLayout(int layout) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("setVideoLayout:"));
    if (!m_conference) {
        return;
    }
    const QString name = VQX3ValueToString::stringWithKXVideoLayout(layout);
    // Tested before the capability, so asking for the layout already in place ends with a warning
    // and is not reported as a denied change.
    if (int(m_conference->videoLayout()) == layout) {
        VQX3Log::warn("[%@] Video layout is already set to: %@. { Called from: %@ }", ClassName, name, description());
        return;
    }
    if (!checkCapability(m_conference->updateVideoLayoutCapability(),
                         QStringLiteral("[%@] Update video layout failed with error: Capability not allowed - %@. { "
                                        "Called from: %@ }"))) {
        return;
    }
    // Layout and name are captured by value because the completion can run after this method has
    // returned. A failure is only logged; the user sees no alert.
    m_conference->setVideoLayout(
        KXVideoLayout(layout), weakCompletion([layout, name](VQX3CallSession& self, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Update video layout to %@ failed with error: %@. { Called from: %@ }", ClassName,
                               name, error->localizedDescription(), self.description());
                return;
            }
            // Only a layout the conference took becomes the choice for later conferences.
            VQX3UserDefaultsUtil::saveSelectedVideoLayout(uint(layout));
            // Read afresh from the session, since m_conference may be gone by the time the
            // completion runs. The log then shows the requested layout next to the one the
            // conference reports.
            const QString now = self.m_conference
                                    ? VQX3ValueToString::stringWithKXVideoLayout(int(self.m_conference->videoLayout()))
                                    : QString();
            VQX3Log::debug("[%@] Update video layout to %@ succeeded (conference property: %@). { Called from: %@ }",
                           ClassName, name, now, self.description());
        }));
}

// Applies the layout saved by an earlier successful setVideoLayout. A saved value of 0 means there
// is nothing to apply. The early returns leave m_videoLayoutsInitialized unset, so calling again
// later, for example once the conference exists or the capability is granted, can still apply it.
void VQX3CallSession::initializeVideoLayout() {
    const int saved = int(VQX3UserDefaultsUtil::selectedVideoLayout());
    if (saved == 0 || m_videoLayoutsInitialized || !m_conference) {
        return;
    }
    if (!KXCapability::isAllowed(m_conference->updateVideoLayoutCapability()) ||
        int(m_conference->videoLayout()) == saved) {
        return;
    }
    // Dynamic is let through without being looked up in the supported list; any other saved layout
    // must be in it, as a choice made in one conference may not exist in the next.
    if (saved != int(KXVideoLayout::Dynamic) && !m_conference->supportedVideoLayouts().contains(saved)) {
        return;
    }
    setVideoLayout(saved);
    // Set as soon as setVideoLayout returns, without waiting for its completion, so the saved
    // layout is requested once and later calls do not override what the user picks in the
    // meantime.
    m_videoLayoutsInitialized = true;
}

// Compares the participant counts with the stored ones and posts a single notification when either
// differs. Going from 5 active and 2 pending to 5 and 1 posts, even though the notification's name
// speaks only of active participants. One person leaving while another joins between two calls
// keeps the count and posts nothing.
void VQX3CallSession::updateConferenceProperties() {
    auto conference = m_call->conference();
    // No conference counts as zero participants. When a conference with 3 active participants goes
    // away, the change from 3 to 0 is posted once and the next call finds 0 equal to 0 and
    // returns.
    const quint64 active = conference ? quint64(conference->participants().size()) : 0;
    const quint64 pending = conference ? quint64(conference->pendingParticipants().size()) : 0;
    if (active == m_conferenceActiveParticipantsCount && pending == m_conferencePendingParticipantsCount) {
        return;
    }
    // Both counts are stored before posting, so an observer that reads them in response gets the
    // new values, and a nested call to this method returns early instead of posting again.
    m_conferenceActiveParticipantsCount = active;
    m_conferencePendingParticipantsCount = pending;
    post(VQX3ConferenceActiveParticipantsCountDidChangeNotification);
}

// Passes the result on twice: first as an admission notification, then to the caller's handler.
// Errors other than the pending code post nothing here, so the handler is the only one told of,
// say, a rejected passcode.
void VQX3CallSession::sendPasscode(const QString& passcode,
                                   std::function<void(const std::optional<Error>&)> completionHandler) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("sendPasscode:"));
    if (!m_conference) {
        return;
    }
    m_conference->sendPasscode(passcode, weakCompletion([completionHandler = std::move(completionHandler)](
                                                            VQX3CallSession& self, const std::optional<Error>& error) {
                                   if (!error) {
                                       self.post(VQX3ConferenceDidAcceptAdmissionNotification);
                                   } else if (error->code() == VQX3CallSessionAdmissionPendingErrorCode) {
                                       // Here the wait for a moderator begins with the answer to
                                       // the passcode, so the request notification is posted now;
                                       // requestConferenceAdmission posts it up front instead.
                                       self.post(VQX3ConferenceDidRequestAdmissionNotification);
                                   }
                                   // The handler is optional, and calling an empty std::function
                                   // would throw. It also receives the pending error, so callers
                                   // have to tell that case apart themselves.
                                   if (completionHandler) {
                                       completionHandler(error);
                                   }
                               }));
}

// Looks the conference up through m_call, the same route requestToBecomeModeratorWithPasscode
// takes, so the answer concerns the conference that request would use.
bool VQX3CallSession::requestToBecomeModeratorCapabilityAllowed() const {
    auto conference = m_call ? m_call->conference() : nullptr;
    return conference && KXCapability::isAllowed(conference->requestToBecomeModeratorCapability());
}

// Asks for the moderator role and, on failure, offers a retry that leads back to this method or to
// the window for entering a pin. The user can go round this loop until the request succeeds, is
// not allowed or is cancelled.
void VQX3CallSession::requestToBecomeModeratorWithPasscode(const QString& passcode) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("requestToBecomeModeratorWithPasscode:"));
    auto conference = m_call ? m_call->conference() : nullptr;
    const auto capability = conference ? conference->requestToBecomeModeratorCapability() : nullptr;
    // This check also covers a missing conference: capability is then null, and the call on
    // conference further down depends on isAllowed turning a null capability away.
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::error("[%@] Could request to become moderator. Capability allowed '%hhd', denial reason '%lu'. { "
                       "Called from: %@ }",
                       ClassName, false, moderationDenialReason(capability), description());
        return;
    }
    conference->requestToBecomeModerator(
        passcode, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
            if (!error) {
                VQX3Log::debug("[%@] Request to become moderator success.. { Called from: %@ }", ClassName,
                               self.description());
                return;
            }
            VQX3Log::debug("[%@] Request to become moderator error '%@'.. { Called from: %@ }", ClassName,
                           error->localizedDescription(), self.description());
            // The alert keeps the session until the user answers it.
            auto strong = self.shared_from_this();
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(), VQX3LocalizedString("VQX3ConferenceAlertBecomeModeratorFailed", "Moderator request failed."),
                QStringList{VQX3LocalizedString("VQX3Retry", "Retry"),
                            VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
                VQX3ConferenceWindowIdentifier, QStringLiteral("alert-error-emblem"),
                VQX3AlertHandler::ButtonHandler([strong](qint64 button) {
                    // Buttons are numbered in the order of the list above, so 0 is Retry. Any
                    // other index counts as cancelling; reordering the titles would swap the
                    // meaning.
                    if (button != 0) {
                        VQX3Log::debug("[%@] User cancelled operation. { Called from: %@ }", ClassName,
                                       strong->description());
                        return;
                    }
                    // Fetched again because the alert may have stayed open for a while, and the
                    // call may have lost its conference or the pin requirement may have changed
                    // since the first attempt.
                    auto current = strong->m_call ? strong->m_call->conference() : nullptr;
                    if (current && current->isPinRequiredToBecomeModerator()) {
                        const auto& windows = VQX3CallWindowServices::shared();
                        // The window is opened through a function that may not have been set; in
                        // that case the retry ends here. The passcode that failed is not sent
                        // again.
                        if (windows.showBecomeModeratorWindowForCallId) {
                            windows.showBecomeModeratorWindowForCallId(strong->callId());
                        }
                        return;
                    }
                    // Repeats the full method including the capability check, so a retry after the
                    // conference has ended is refused there rather than here.
                    strong->requestToBecomeModeratorWithPasscode(QString(""));
                }));
        }));
}

// The permission belongs to the participant, not to the conference, so m_conference plays no part.
// A hand that is not raised is treated like a missing permission: it is logged and no request goes
// out.
void VQX3CallSession::lowerParticipantHand(const std::shared_ptr<KXActiveParticipant>& participant) {
    if (!participant) {
        return;
    }
    const auto capability = participant->lowerParticipantHandCapability();
    if (!KXCapability::isAllowed(capability) || !participant->isHandRaised()) {
        VQX3Log::error("[%@] Could not lower participant hand. Capability '%@', participant hand raised '%hhd'.. { "
                       "Called from: %@ }",
                       ClassName,
                       capability ? QStringLiteral("allowed=%1, denialReason=%2")
                                        .arg(capability->allowed())
                                        .arg(int(capability->denialReason()))
                                  : QStringLiteral("(null)"),
                       participant->isHandRaised(), description());
        return;
    }
    const QString participantId = participant->participantId();
    participant->lowerHand(
        false, weakCompletion([participantId](VQX3CallSession& self, const std::optional<Error>& error) {
            // Placed ahead of the error check so that the raised-hand notification for this
            // participant is removed whichever way the request ends.
            self.removeUserNotificationsWithType(VQX3ParticipantStateManager::RaisedHandType, participantId);
            if (!error) {
                VQX3Log::debug("[%@] Lower participant hand success.. { Called from: %@ }", ClassName,
                               self.description());
                return;
            }
            VQX3Log::error("[%@] Lower participant hand error '%@'.. { Called from: %@ }", ClassName,
                           error->localizedDescription(), self.description());
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(),
                VQX3LocalizedString("VQX3ParticipantsListRightClickMenu.lowerParticipantHand.error.message",
                                    "The participant\u2019s hand could not be lowered."),
                QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")},
                VQX3ConferenceWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler());
        }));
}

namespace {

// Serves both pin methods, so a failed pin reads the same to the user whether it was aimed by
// source point or by selected participant.
void showPinFailedAlert() {
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        QString(),
        VQX3LocalizedString("VQX3CannotPinVideoAlertMessage", "The participant's video could not be pinned."),
        VQX3ConferenceWindowIdentifier);
}

} // namespace

void VQX3CallSession::pinVideoWithSourcePoint(const QPointF& sourcePoint, const QPointF& destinationPoint) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("pinVideoWithSourcePoint:destinationPoint:"));
    // Equal points would mean no move, so nothing is sent. Qt compares QPointF coordinates
    // approximately, so points that differ only by rounding also count as equal.
    if (!m_conference || sourcePoint == destinationPoint) {
        return;
    }
    m_conference->pinVideoWithSourcePoint(
        sourcePoint, destinationPoint,
        loggedCompletion({.failureFormat = QStringLiteral("[%@] Video pinning error %@. { Called from: %@ }"),
                          .alert = [](const Error&) { showPinFailedAlert(); },
                          .successFormat = QStringLiteral("[%@] Video pin success. { Called from: %@ }"),
                          .successLevel = KXULogLevel::Info}));
}

// Pins the first of the selected participants; any further selected ones are left as they are. The
// request goes to the participant itself, so m_conference is not needed.
void VQX3CallSession::pinVideoWithDestinationPoint(const QPointF& destinationPoint) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("pinVideoWithDestinationPoint:"));
    // The empty test must come first, as calling first() on an empty list is not allowed. The
    // second test covers a list whose first entry is null.
    if (m_selectedConferenceParticipants.isEmpty() || !m_selectedConferenceParticipants.first()) {
        return;
    }
    m_selectedConferenceParticipants.first()->pinVideoWithDestinationPoint(
        destinationPoint,
        loggedCompletion({.failureFormat = QStringLiteral("[%@] participant pin video error: %@. { Called from: %@ }"),
                          .alert = [](const Error&) { showPinFailedAlert(); },
                          .successFormat = QStringLiteral("[%@] Participant video pin success. { Called from: %@ }"),
                          .successLevel = KXULogLevel::Info}));
}

// Failure is only logged: no alert and no success format are supplied, so the user gets no message
// from here if the names cannot be switched.
void VQX3CallSession::setDisplayVideoParticipantNameActive(bool active) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("setDisplayVideoParticipantNameActive:"));
    if (!m_conference) {
        return;
    }
    m_conference->setDisplayVideoParticipantNameActive(
        active, loggedCompletion({.failureFormat = QStringLiteral(
                                      "[%@] setDisplayVideoParticipantNameActive error: %@. { Called from: %@ }")}));
}

// Takes the conference from m_call, not from m_conference, and passes the address on unchanged. A
// failure, such as an address the conference rejects, goes to both the log and an alert.
void VQX3CallSession::addTerminalToConference(const QString& address) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("addTerminalToConference:"));
    auto conference = m_call ? m_call->conference() : nullptr;
    if (!conference) {
        return;
    }
    conference->addTerminal(
        address, loggedCompletion({.failureFormat = QStringLiteral(
                                       "[%@] Conference add terminal to conference error '%@'.. { Called from: %@ }"),
                                   .alert = alertError,
                                   .successFormat = QStringLiteral(
                                       "[%@] Conference add terminal to conference success. { Called from: %@ }")}));
}

// Unlike its neighbours this method adds no logging or alert of its own to the result. The
// caller's handler goes straight to the local participant, so reporting an error is up to the
// caller.
void VQX3CallSession::remoteUnmuteWithCompletionHandler(KXCompletionHandler completionHandler) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("remoteUnmuteWithCompletionHandler:"));
    auto local = conferenceLocalParticipant();
    if (!local) {
        // Without a local participant the handler is called right away, before this method
        // returns, with a capability error. Callers therefore get an answer in this case too and
        // must be ready for it to arrive synchronously.
        if (completionHandler) {
            completionHandler(Error(VQX3CallSessionErrorDomain, CapabilityNotAllowedErrorCode,
                                    QStringLiteral("Not in a conference")));
        }
        return;
    }
    local->unmuteWithCompletionHandler(std::move(completionHandler));
}

// Ends the conference as a whole, which is why it needs its own capability, whereas endCall acts
// on this session. The outcome is logged either way, and no alert is requested if it fails.
void VQX3CallSession::terminateConference() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("terminateConference"));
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
