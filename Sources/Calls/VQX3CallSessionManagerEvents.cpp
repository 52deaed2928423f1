// The SDK call callbacks of the call session manager: bookkeeping, tones, the
// display-sleep inhibit and the application's call notifications.

#include "VQX3CallSessionManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3IncomingCallsNotificationManager.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ITunesUtils.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QWidget>

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {
// Takes the selector as a plain literal and turns it into a QString, because the log's %@
// placeholder is filled from a QString. Each SDK callback below calls this first, so the log shows
// the order in which the SDK reported things.
void logCalled(const char* selector) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSessionManager::ClassName, QString::fromLatin1(selector));
}
} // namespace

// Reports a call the SDK has started. Nothing here looks up or changes a session; the callback
// counts calls, pauses music and announces the call by its ID.
void VQX3CallSessionManager::callDidStart(const KXCallDelegate::Call& call) {
    logCalled("callDidStart:");
    VQX3Log::debug("[%@] started call with id: '%lu'", ClassName, call->callId());
    // The argument false leaves preparative calls out of the count, so a meeting still waiting for
    // its portal reply does not raise the reported number.
    VQX3Analytics::reportNumberOfCalls(numberOfCallsIncludingPreparativeCalls(false));
    // Has its counterpart in removeCallSessionWithCall, which resumes playback under the same
    // setting once no session is left in the map.
    if (pauseItunesOnCall()) {
        VQX3Log::debug("[%@] Pause iTunes playback", ClassName);
        VQX3ITunesUtils::pauseITunesPlayback(true);
    }
    // One of two notification names goes out, never both: observers of the ordinary start
    // notification hear nothing of this call while the other phone is activated.
    post(VQX3CallEngineSettings::isOtherPhoneActivated() ? VQX3TCCallDidStartNotification
                                                         : VQX3CallDidStartNotification,
         call->callId());
}

void VQX3CallSessionManager::callDidBeginRemoteAlerting(const KXCallDelegate::Call& call, bool earlyMedia) {
    logCalled("callDidBeginRemoteAlerting:withEarlyMedia:");
    // With early media the far side already sends sound before the call is answered, so the local
    // ringback has to stop or both would be heard together. Without it the ringback goes on until
    // the call is established, fails or is removed.
    if (earlyMedia) {
        VQX3AudioHelper::sharedInstance().stop(VQX3AudioHelper::Ringback);
    }
    post(VQX3CallDidBeginRemoteAlertingNotification, call->callId());
}

// Moves a call into its talking state. Alerts and tones end first, then the session's clock,
// devices and video block are set, and the notification goes out last so that observers find the
// session already up to date. The steps that need a session are skipped when none is known for the
// ID, but the sleep lock, the tones and the notification do not depend on one.
void VQX3CallSessionManager::callDidEstablish(const KXCallDelegate::Call& call) {
    logCalled("callDidEstablish:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] established call with id: '%lu'", ClassName, callId);
    cancelPendingAlerts(callId);
    // Taken when a call is established or unheld and given back when it is held or ended; a new
    // path into or out of a live call has to keep this pairing.
    enableSystemSleepLock(true);
    auto& audio = VQX3AudioHelper::sharedInstance();
    audio.stop(VQX3AudioHelper::Ringback);
    audio.stop(VQX3AudioHelper::Ring);
    audio.stop(VQX3AudioHelper::CoverageRing);
    if (auto session = callSessionWithID(callId)) {
        session->timeCounter().resume();
        // The request to accept has been fulfilled. The flag is also cleared when a call is
        // ignored or ends, so that it does not outlive the ringing it belongs to.
        session->setAcceptRequested(false);
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->startAudioDevices();
        }
        session->setCallAlertMode(VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session));
        // The value is an optional, so the test asks whether it was ever set, not whether it is
        // true. The first establishment fixes it: a two-party call stores false, and if it later
        // becomes a conference and is reported established again, it still reads false.
        if (!session->hasAlwaysBeenConference()) {
            session->setHasAlwaysBeenConference(session->isConference());
        }
        if (session->isConference()) {
            VQX3Log::debug("[%@] isAdhoc: %hhd was always conference: %hhd", ClassName, session->isAdHocConference(),
                           session->hasAlwaysBeenConference().value_or(false));
            // Joining muted applies to meetings entered as such. An ad hoc conference, or a call
            // that began with two parties and grew into a conference, keeps its microphone state,
            // since muting someone in the middle of a talk would surprise them.
            if (!session->isAdHocConference() && session->hasAlwaysBeenConference().value_or(false)) {
                session->muteAudioIfJoinWithAudioMuted();
            }
        }
        // A request that works once: it is cleared below whether or not the block was lifted, so a
        // later establishment of the same call does not act on it again. While it is set, the
        // camera setting in the other branch is not consulted.
        if (session->shouldEnableVideoIfIsNotConference()) {
            if (!session->isConference() && session->callHasVideo()) {
                VQX3Log::debug("[%@] Setting conference local video blocked status to NO based on "
                               "shouldEnableVideoIfIsNotConference=YES. Call id='%ld'. { Called from: %@ }",
                               ClassName, callId, session->description());
                session->setVideoBlocked(false);
            }
            // Cleared outside the inner test on purpose. A call that turned out to be a conference
            // or to have no video uses up the request as well.
            session->setShouldEnableVideoIfIsNotConference(false);
        } else if (session->isConference() && session->callHasVideo() &&
                   VQX3CallEngineSettings::blockCameraWhenJoiningMeeting()) {
            VQX3Log::debug("[%@] Setting conference local video blocked status to YES based on "
                           "blockCameraWhenJoiningMeeting=YES. Call id='%ld'. { Called from: %@ }",
                           ClassName, callId, session->description());
            session->setVideoBlocked(true);
        }
        VQX3Log::debug("[%@] MSS enabled on %@: %d. { Called from: %@ }", ClassName,
                       QStringLiteral("callDidEstablish:"), session->multipleVideoChannelsEnabled(),
                       session->description());
    }
    // Sent even when no session was found, so observers must cope with an ID that
    // callSessionWithID does not know.
    post(call->isRemote() ? VQX3NotificationRemoteCallEstablished : VQX3NotificationCallDidEstablish, callId);
}

// Takes a session out of the three lists of pending hold, unhold and end requests. The lists hold
// weak pointers, so each pass also sweeps out entries whose session is already gone, and the lists
// do not fill up with dead entries.
void VQX3CallSessionManager::removeFromRequestSets(const VQX3CallSession* session) {
    auto drop = [session](QList<std::weak_ptr<VQX3CallSession>>& list) {
        list.removeIf([session](const std::weak_ptr<VQX3CallSession>& entry) {
            // Locks once and keeps the result, so the session cannot be destroyed between the test
            // for expiry and the comparison.
            auto locked = entry.lock();
            return !locked || locked.get() == session;
        });
    };
    drop(m_callsRequestedToHold);
    drop(m_callsRequestedToUnhold);
    drop(m_callsRequestedToEnd);
}

// Confirms a local hold. The matching entry leaves m_callsRequestedToHold, the hold clock starts
// and the notification depends on whether the call is a conference. The session's talk clock is
// not touched here, so it is not paused by this callback.
void VQX3CallSessionManager::callDidHold(const KXCallDelegate::Call& call) {
    logCalled("callDidHold:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] held call with id: '%lu'", ClassName, callId);
    enableSystemSleepLock(false);
    auto session = callSessionWithID(callId);
    if (session) {
        // The request is now fulfilled. Expired entries go in the same pass, as in
        // removeFromRequestSets, but the unhold and end lists are left alone because those
        // requests may still be waiting.
        m_callsRequestedToHold.removeIf([&](const std::weak_ptr<VQX3CallSession>& entry) {
            auto locked = entry.lock();
            return !locked || locked == session;
        });
        session->holdTimeCounter().resume();
    }
    if (call->isConference()) {
        post(VQX3NotificationConferenceDidHold, callId);
        // A conference also announces a change of mute status on hold and unhold, so that
        // observers showing it refresh; a two-party call sends the hold notification alone.
        post(VQX3CallDidChangeMuteStatusNotification, callId);
    } else {
        post(VQX3CallDidHoldNotification, callId);
    }
}

// Mirrors callDidHold: the sleep lock is taken again, the pending unhold request is dropped and
// the same split between conference and two-party notifications applies.
void VQX3CallSessionManager::callDidUnhold(const KXCallDelegate::Call& call) {
    logCalled("callDidUnhold:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] unheld call with id: '%lu'", ClassName, callId);
    enableSystemSleepLock(true);
    auto session = callSessionWithID(callId);
    if (session) {
        m_callsRequestedToUnhold.removeIf([&](const std::weak_ptr<VQX3CallSession>& entry) {
            auto locked = entry.lock();
            return !locked || locked == session;
        });
        // Reset rather than paused, so each hold is timed by itself. After a hold of 30 seconds
        // and a later one of 10, the counter ends at 10 and not at 40.
        session->holdTimeCounter().reset();
    }
    if (call->isConference()) {
        post(VQX3NotificationConferenceDidUnhold, callId);
        post(VQX3CallDidChangeMuteStatusNotification, callId);
    } else {
        post(VQX3CallDidUnholdNotification, callId);
    }
}

// The other party has put us on hold. This is kept as a flag on the session, apart from a local
// hold: the sleep lock, the hold clock and the request lists stay as they are, because the call is
// still active on this side.
void VQX3CallSessionManager::callDidRemoteHold(const KXCallDelegate::Call& call) {
    logCalled("callDidRemoteHold:");
    if (auto session = callSessionWithID(call->callId())) {
        session->setCallHeldRemotely(true);
    }
    post(VQX3NotificationCallDidRemoteHold, call->callId());
}

void VQX3CallSessionManager::callDidRemoteUnhold(const KXCallDelegate::Call& call) {
    logCalled("callDidRemoteUnhold:");
    if (auto session = callSessionWithID(call->callId())) {
        // Cleared before the notification is posted, so an observer that reads the session on
        // hearing it sees the new state.
        session->setCallHeldRemotely(false);
    }
    post(VQX3NotificationCallDidRemoteUnhold, call->callId());
}

// Handles the end of joining a call that lives on another device. The session is kept and its
// clock restarted.
void VQX3CallSessionManager::callDidJoin(const KXCallDelegate::Call& call) {
    logCalled("callDidJoin:");
    if (auto session = callSessionWithID(call->callId())) {
        // Reset and then resume makes the clock count from the moment of joining. If it had
        // reached five minutes and the joined talk lasts two, callDidEnd reports two.
        session->timeCounter().reset();
        session->timeCounter().resume();
        session->setCallAlertMode(VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session));
    }
    post(VQX3NotificationRemoteCallJoinDidFinish, call->callId());
}

// Silences an incoming call without ending it. The session stays in the map, because the call may
// still be ringing elsewhere; it is removed when callDidEnd or callDidDeny arrives.
void VQX3CallSessionManager::callWasIgnored(const KXCallDelegate::Call& call) {
    logCalled("callWasIgnored:");
    cancelPendingAlerts(call->callId());
    stopAllRings();
    if (auto session = callSessionWithID(call->callId())) {
        session->setAcceptRequested(false);
    }
    post(VQX3NotificationCallWasIgnored, call->callId());
    VQX3Analytics::reportCallIgnored();
}

// A denied call is cleaned up like an ended one and announced with the same notification, but
// without a duration or an end reason in the analytics, since no talk took place.
void VQX3CallSessionManager::callDidDeny(const KXCallDelegate::Call& call) {
    logCalled("callDidDeny:");
    removeCallSessionWithCall(call);
    post(VQX3CallDidEndNotification, call->callId());
}

// Announces the transfer and leaves the session in place; taking it out of the map is the work of
// callDidEnd or callDidDeny.
void VQX3CallSessionManager::callDidTransfer(const KXCallDelegate::Call& call) {
    logCalled("callDidTransfer:");
    post(VQX3NotificationCallDidTransfer, call->callId());
    VQX3Log::debug("[%@] transferred call with id: '%lu'", ClassName, call->callId());
}

// Closes a call in a fixed order: values are read from the session first, then the camera is dealt
// with, then the session is removed, and observers are told after that. An observer that counts
// sessions on hearing the notification therefore no longer finds this one.
void VQX3CallSessionManager::callDidEnd(const KXCallDelegate::Call& call, KXCallEndReason reason) {
    logCalled("callDidEnd:reason:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] ended call with id: '%lu', reason: %lu", ClassName, callId, qint64(reason));
    auto session = callSessionWithID(callId);
    quint64 conferenceNumber = 0;
    if (session) {
        // Paused before the total is read, so that the reported duration stands still. The
        // absolute value keeps the sign of the interval out of the analytics.
        session->timeCounter().pause();
        session->setAcceptRequested(false);
        VQX3Analytics::reportCallDuration(std::fabs(session->timeCounter().totalTimeInterval()));
        conferenceNumber = session->conferenceNumber();
    }
    // The camera stops with the last established call (a message recording keeps it,
    // which the main window looks after).
    const auto sessions = sortedCallSessions();
    // The ending call may still be in the list because it is removed further down, hence the
    // comparison of IDs. A call on hold does not count as established: with one call ending and
    // another held, the capturer stops.
    const bool anotherEstablished = std::any_of(sessions.begin(), sessions.end(), [&](const auto& other) {
        return other->callId() != callId && other->callState() == KXCallState::Established;
    });
    if (!anotherEstablished) {
        if (auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>()) {
            devices->stopVideoCapturer();
        }
    }
    removeCallSessionWithCall(call);
    post(VQX3CallDidEndNotification, callId);
    enableSystemSleepLock(false);
    // Zero means the session never had a conference number. Otherwise the number is given back
    // here, so that firstAvailableConferenceNumber can hand it out again.
    if (conferenceNumber != 0) {
        m_conferenceNumbers.removeAll(conferenceNumber);
    }
    VQX3Analytics::reportCallEndReason(qint64(reason));
}

// The common clean-up for ended and denied calls. It clears what the manager keeps under the
// call's ID: pending requests, the session, the streaming status, alerts and a preparative call. A
// null call is ignored, and an unknown ID passes through, because erasing a missing key does
// nothing.
void VQX3CallSessionManager::removeCallSessionWithCall(const std::shared_ptr<KXCall>& call) {
    if (!call) {
        return;
    }
    const qint64 callId = call->callId();
    // Has to come before the erase below: the request lists are searched by the session's address,
    // and after the erase the ID no longer leads to the session.
    if (auto session = callSessionWithID(callId)) {
        removeFromRequestSets(session.get());
    }
    m_callIdToCallSessionMap.erase(callId);
    m_streamingStatusToCallIdMap.remove(callId);
    cancelPendingAlerts(callId);
    // Taking the entry also removes it from the map. One that is still there means the preparative
    // call was not cleared when the real one took over, so it is logged and removed under its own
    // ID, which differs from the key used here.
    if (auto preparative = m_callIdToPreparativeCallMap.take(callId)) {
        VQX3Log::warn("[%@] Call session is removed and there is some preparative call associated with it. { Called "
                      "from: %@ }",
                      ClassName, ClassName);
        removePreparativeCallForId(preparative->callId());
    }
    auto& audio = VQX3AudioHelper::sharedInstance();
    // Reorder is missing from these four because it accompanies an error alert and is stopped by
    // the callback of that alert in handleOutgoingFailure.
    audio.stop(VQX3AudioHelper::Ring);
    audio.stop(VQX3AudioHelper::Busy);
    audio.stop(VQX3AudioHelper::CoverageRing);
    audio.stop(VQX3AudioHelper::Ringback);
    // Checked after the erase, so the last call finds the map empty. With two calls, the end of
    // the first leaves one entry and the music stays paused; the end of the second resumes it.
    if (m_callIdToCallSessionMap.empty() && pauseItunesOnCall()) {
        VQX3Log::debug("[%@] Resume iTunes playback", ClassName);
        VQX3ITunesUtils::pauseITunesPlayback(false);
    }
    if (auto cache = sipCredentialCache()) {
        // Lets the SIP credential cache ask again. callDidFailWithError reads this flag before it
        // ends the call, so clearing it any earlier would turn a quiet end into an alert.
        cache->setCancelFutureRequests(false);
    }
}

// Sorts a failure by how far the call had come. An answered call shows an alert or ends quietly,
// an incoming call that was not answered ends without a word, and an outgoing one goes to
// handleOutgoingFailure. Both failure notifications are posted before this choice, so observers
// hear of every case.
void VQX3CallSessionManager::callDidFailWithError(const KXCallDelegate::Call& call, const Error& error) {
    logCalled("call:didFailWithError:");
    const qint64 callId = call->callId();
    VQX3Log::error("[%@] call did fail with error:%@", ClassName, error.localizedDescription());
    cancelPendingAlerts(callId);
    stopAllRings();
    post(VQX3NotificationCallDidFail, callId);
    // The first notification names just the call. This second one carries the error and the call
    // ID in its user info, for observers that need the reason.
    QVariantMap userInfo;
    userInfo.insert(VQX3CallFailedReasonKey, QVariant::fromValue(error));
    userInfo.insert(VQX3CallFailedCallIdKey, callId);
    NotificationCenter::defaultCenter().post(VQX3NotificationCallDidFailWithReason,
                                             QVariant::fromValue(static_cast<void*>(this)), userInfo);
    // The flag survives this one error because didReceiveOneTimePinRequiredError reads it to
    // decide between asking for a PIN and showing the denial. After other failures the started
    // conference is given up.
    if (error.code() != KXErrorOneTimePINRequiredForOwnerVirtualRoomAccess) {
        m_hasStartedConference = false;
    }
    if (call->isIncoming() || call->isAnswered()) {
        if (call->isAnswered()) {
            VQX3Log::debug("[%@] answered call failed.", ClassName);
            // All three conditions are needed for a quiet end: a cache exists, it is refusing
            // further requests, and the failure is one of authentication. A network error at the
            // same moment still brings up the alert.
            auto cache = sipCredentialCache();
            if (cache && cache->cancelFutureRequests() && error.code() == KXErrorAuthenticationFailure) {
                // The credentials are being withdrawn: end quietly.
                endCallWithId(callId);
            } else {
                VQX3AlertHandler::sharedInstance().handleError(error);
            }
            VQX3Analytics::reportCallDidFail(error);
        } else {
            VQX3Log::debug("[%@] incoming call that was never established failed, silently ending the call.",
                           ClassName);
            endCallWithId(callId);
        }
        return;
    }
    handleOutgoingFailure(call, error);
}

// Decides, error by error, what the caller hears and sees and when the call ends. Some errors end
// it at once; others keep it until the alert is dismissed, so that the tone and the call window
// last as long as the message.
void VQX3CallSessionManager::handleOutgoingFailure(const std::shared_ptr<KXCall>& call, const Error& error) {
    const qint64 callId = call->callId();
    VQX3Log::error("[%@] outgoing call that was never established failed.", ClassName);
    auto& audio = VQX3AudioHelper::sharedInstance();
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    // Runs when an alert is dismissed, possibly long after this method has returned. It therefore
    // holds the manager weakly and the call by its ID, and ignores which button was pressed.
    auto endAndSilence = [weak, callId](int) {
        if (auto self = weak.lock()) {
            self->endCallWithId(callId);
            VQX3AudioHelper::sharedInstance().stop(VQX3AudioHelper::Reorder);
        }
    };
    switch (error.code()) {
    case KXErrorRejected:
        // Status 403 gets a tone and an alert. Another status, such as 603, ends the call without
        // a message, and so does an error with no status at all, because toInt gives 0 for a
        // missing value.
        if (error.userInfo().value(KXProtocolErrorCode).toInt() == 403) {
            audio.start(VQX3AudioHelper::Reorder);
            VQX3AlertHandler::sharedInstance().handleError(error, VQX3MainWindowIdentifier, endAndSilence);
        } else {
            endCallWithId(callId);
        }
        break;
    case KXErrorBusy:
        // The call is not ended here, so the busy tone goes on until removeCallSessionWithCall
        // stops it.
        audio.start(VQX3AudioHelper::Busy);
        break;
    case KXErrorUserNotFound: {
        endCallWithId(callId);
        audio.stop(VQX3AudioHelper::Reorder);
        const QString number = m_callIdToCallRemoteNumberMap.value(callId);
        if (number.isEmpty()) {
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(QStringLiteral("Not Found"),
                                                                  QStringLiteral("The user could not be found."));
        } else {
            VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                QString(), VQX3LocalizedString("VQX3UnableToStartCallAlert", "Unable to start a call with %@")
                               .replace(QStringLiteral("%@"), number));
        }
        break;
    }
    // Ended before the alert appears, which is why an empty callback is passed: nothing is left to
    // do when the alert is closed.
    case KXErrorUserTemporarilyUnavailable:
        endCallWithId(callId);
        audio.stop(VQX3AudioHelper::Reorder);
        VQX3AlertHandler::sharedInstance().handleError(error, VQX3MainWindowIdentifier, {});
        break;
    case KXErrorOneTimePINRequiredForVirtualRoomAccess:
    // Both PIN errors share a path, but m_hasStartedConference was cleared earlier for the first
    // one, so for that error the choice made there rests on what the portal says about the room.
    case KXErrorOneTimePINRequiredForOwnerVirtualRoomAccess:
        didReceiveOneTimePinRequiredError(error, call);
        break;
    case 312:
        audio.start(VQX3AudioHelper::Reorder);
        VQX3AlertHandler::sharedInstance().handleError(error, VQX3MainWindowIdentifier, endAndSilence);
        break;
    default:
        // Other errors show the alert without a tone; the call ends when the alert is dismissed.
        VQX3AlertHandler::sharedInstance().handleError(error, VQX3MainWindowIdentifier, endAndSilence);
        break;
    }
}

// The new mute state is not passed on. Observers get the call's ID and have to read the state
// themselves, which also lets the hold callbacks reuse this notification for conferences.
void VQX3CallSessionManager::callDidMuteAudio(const KXCallDelegate::Call& call, bool) {
    logCalled("call:didMuteAudio:");
    post(VQX3CallDidChangeMuteStatusNotification, call->callId());
}

// Brings the session, the camera and the conference roster into line with the call's new set of
// video channels. The session refreshes its own view first, because the tests that follow ask the
// session and not the list passed in.
void VQX3CallSessionManager::callDidUpdateVideoChannels(const KXCallDelegate::Call& call,
                                                        const QList<std::shared_ptr<KXVideoChannel>>& channels) {
    logCalled("call:didUpdateVideoChannels:");
    const qint64 callId = call->callId();
    auto session = callSessionWithID(callId);
    if (session) {
        session->updateVideoChannelsAvailability();
        VQX3Log::debug("[%@] Call session: %@, updated video channel count: %d. { Called from: %@ }", ClassName,
                       session->description(), int(channels.size()), session->description());
        // Turns off the stored video mode once the remote side has disabled every channel. An
        // empty list does not count as disabled, and a held call is passed over so that a hold
        // does not change the mode kept for later.
        if (session->allVideoChannelsAreDisabledByRemoteUser() && !channels.isEmpty() &&
            session->callState() != KXCallState::Held) {
            // The answer arrives later and may find the session gone, so the callback holds it
            // weakly. It does nothing but log.
            std::weak_ptr<VQX3CallSession> weak = session;
            call->setVideoMode(KXVideoMode::Disable, [weak](const std::optional<Error>& error) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (error) {
                    VQX3Log::error("[%@] Disable strored video mode error: %@. { Called from: %@ }", ClassName,
                                   error->localizedDescription(), self->description());
                } else {
                    VQX3Log::debug("[%@] Stored video mode disabled. { Called from: %@ }", ClassName,
                                   self->description());
                }
            });
        }
        auto devices = VQX3Container::defaultContainer()->component<VQX3Devices>();
        if (auto outgoing = session->outgoingVideoChannel()) {
            VQX3Log::info("[%@] Outgoing video channel found. { Called from: %@ }", ClassName, session->description());
            // An outgoing channel needs a camera to feed it. With none attached, video is marked
            // as blocked, so the session does not claim to send a picture.
            if (devices && !devices->cameraDeviceNames().isEmpty()) {
                VQX3Log::info("[%@] There is %ld camera devices. Connecting video capturer. { Called from: %@ }",
                              ClassName, qint64(devices->cameraDeviceNames().size()), session->description());
                devices->connectVideoCapturerWithVideoChannel(outgoing->channelId());
            } else {
                VQX3Log::info("[%@] There is more no camera devices. Setting video blocked. { Called from: %@ }",
                              ClassName, session->description());
                session->setVideoBlocked(true);
            }
        } else if (!anyCallHasOutgoingVideo()) {
            VQX3Log::info("[%@] There is no call with video. Stopping video capturer. { Called from: %@ }", ClassName,
                          session->description());
            if (devices) {
                devices->stopVideoCapturer();
            }
        }
        // Runs on each update that finds the call without video, not just on the change from video
        // to audio, so observers must accept the notification more than once. The roster is shown
        // again at the same time.
        if (!session->callHasVideo()) {
            session->setConferenceRosterHidden(false);
            VQX3Log::info("[%@] Call has no video. Sending VQX3CallDidDeescalateToAudioNotification notification. { "
                          "Called from: %@ }",
                          ClassName, session->description());
            post(VQX3CallDidDeescalateToAudioNotification, callId);
        }
    }
    post(VQX3CallDidUpdateVideoChannelsNotification, callId);
}

void VQX3CallSessionManager::callDidRemoteRemoveVideoChannel(const KXCallDelegate::Call& call,
                                                             const std::shared_ptr<KXVideoChannel>& channel) {
    logCalled("call:didRemoteRemoveVideoChannel:");
    if (auto session = callSessionWithID(call->callId()); session && channel) {
        session->removeRemoteVideoChannelID(channel->channelId());
    }
    QVariantMap userInfo;
    // A missing channel is reported as -1, so the key is always present and observers can tell an
    // unknown channel from a real ID.
    userInfo.insert(VQX3CallRemovedVideoChannelIDKey, channel ? qint32(channel->channelId()) : qint32(-1));
    post(VQX3CallDidRemoveVideoChannelsNotification, call->callId(), userInfo);
}

void VQX3CallSessionManager::callDidReceiveVideoAddRequest(const KXCallDelegate::Call& call) {
    logCalled("callDidReceiveVideoAddRequest:");
    auto session = callSessionWithID(call->callId());
    // The request is accepted without asking the user. If the call cannot be escalated, nothing is
    // sent from here and the request is left unanswered.
    if (session && VQX3VideoFeatureManager::callCanBeEscalatedToVideo(*session)) {
        session->acceptAddVideoRequest();
    }
}

void VQX3CallSessionManager::callDidChangeRemoteAddress(const KXCallDelegate::Call& call, const QString&,
                                                        const QString&) {
    logCalled("call:didChangeRemoteAddress:displayName:");
    post(VQX3CallDisplayNameChanged, call->callId());
    // The new party may be another contact; a changed name is announced again.
    if (auto session = callSessionWithID(call->callId())) {
        session->resolveRemoteContact();
    }
}

// Keeps the conference number and the streaming status in step with the call's change between
// two-party and conference. The status notification is posted afterwards, so observers see the
// number already assigned or released.
void VQX3CallSessionManager::callDidChangeConferenceStatus(const KXCallDelegate::Call& call, bool isConference) {
    logCalled("call:didChangeConferenceStatus:");
    if (auto session = callSessionWithID(call->callId())) {
        if (isConference) {
            session->setConferenceParticipantsListDelegates();
            // Zero stands for no number, so a repeated report of the same status keeps the one
            // already held. A session with number 2 that falls back to two parties gives 2 back to
            // the pool and returns to 0.
            if (session->conferenceNumber() == 0) {
                session->setConferenceNumber(firstAvailableConferenceNumber());
            }
        } else if (session->conferenceNumber() != 0) {
            m_conferenceNumbers.removeAll(session->conferenceNumber());
            session->setConferenceNumber(0);
        }
        // Stores a starting value the first time and does not overwrite a later one. Without a
        // conference object the call counts as not streamed. The entry goes away in
        // removeCallSessionWithCall.
        if (!m_streamingStatusToCallIdMap.contains(call->callId())) {
            m_streamingStatusToCallIdMap.insert(call->callId(), session->conference()
                                                                    ? session->conference()->streamingStatus()
                                                                    : KXConferenceStreamingStatus::NotStreamed);
        }
    }
    post(VQX3CallDidChangeConferenceStatus, call->callId());
    // Looked up afresh after the notification instead of reusing the earlier result, so a session
    // removed in the meantime is found to be null.
    auto session = callSessionWithID(call->callId());
    if (isConference && session && session->isYQConference()) {
        post(VQX3ConferenceDidUpdateCapabilitiesNotification, call->callId());
    }
}

void VQX3CallSessionManager::callDidChangeCapabilities(const KXCallDelegate::Call& call) {
    logCalled("callDidChangeCapabilities:");
    if (auto session = callSessionWithID(call->callId())) {
        // Done before the post, so observers that read the session see the new capabilities.
        session->alignWithCallCapabilities();
    }
    post(VQX3CallDidChangeCapabilitiesNotification, call->callId());
}

void VQX3CallSessionManager::callServiceDidBecomeAvailable(const KXCallDelegate::Call& call) {
    logCalled("callServiceDidBecomeAvailable:");
    post(VQX3CallServiceDidBecomeAvailableNotification, call->callId());
}

void VQX3CallSessionManager::callServiceDidBecomeUnavailable(const KXCallDelegate::Call& call) {
    logCalled("callServiceDidBecomeUnavailable:");
    post(VQX3CallServiceDidBecomeUnavailableNotification, call->callId());
}

// From here to the end, the callbacks leave a line in the log and nothing more: they change no
// session and post no notification.
void VQX3CallSessionManager::callServiceDidReceiveNotificationOfUndeliveredCall(const KXCallServiceDelegate::Service&,
                                                                                const KXCallServiceDelegate::Call&) {
    logCalled("callService:didReceiveNotificationOfUndeliveredCall:");
}

void VQX3CallSessionManager::callServiceDidReceiveNotificationOfUndeliveredIncomingCall(
    const KXCallServiceDelegate::Service&, const KXCallServiceDelegate::Call&) {
    logCalled("callService:didReceiveNotificationOfUndeliveredIncomingCall:");
}

void VQX3CallSessionManager::callServiceDidChangeCapabilities(const KXCallServiceDelegate::Service&) {
    logCalled("callServiceDidChangeCapabilities:");
}

void VQX3CallSessionManager::callServiceDidChangeActiveCall(const KXCallServiceDelegate::Service&,
                                                            const KXCallServiceDelegate::Call&) {
    logCalled("callService:didChangeActiveCall:");
}

void VQX3CallSessionManager::callServiceDidReceiveRequestToAcceptCall(const KXCallServiceDelegate::Service&,
                                                                      const KXCallServiceDelegate::Call&, KXVideoMode) {
    logCalled("callService:didReceiveRequestToAcceptCall:withVideoMode:");
}

void VQX3CallSessionManager::callServiceDidReceiveRequestToStartCall(const KXCallServiceDelegate::Service&,
                                                                     const KXCallServiceDelegate::Call&, KXVideoMode) {
    logCalled("callService:didReceiveRequestToStartCall:withVideoMode:");
}

void VQX3CallSessionManager::callDidSilenceSpeaker(const KXCallDelegate::Call&, bool) {
    logCalled("call:didSilenceSpeaker:");
}

void VQX3CallSessionManager::callDidAcceptVideoAddRequest(const KXCallDelegate::Call&, KXVideoMode) {
    logCalled("call:didAcceptVideoAddRequest:");
}

// A refused request needs no undoing here, since the session's video state is updated from the
// channels in callDidUpdateVideoChannels.
void VQX3CallSessionManager::callDidDenyVideoAddRequest(const KXCallDelegate::Call&) {
    logCalled("callDidDenyVideoAddRequest:");
}

void VQX3CallSessionManager::callDidTimeoutVideoAddRequest(const KXCallDelegate::Call&) {
    logCalled("callDidTimeoutVideoAddRequest:");
}

void VQX3CallSessionManager::callDidChangeConferenceAttributes(const KXCallDelegate::Call&) {
    logCalled("callDidChangeConferenceAttributes:");
}

void VQX3CallSessionManager::callDidQueue(const KXCallDelegate::Call&) { logCalled("callDidQueue:"); }

void VQX3CallSessionManager::callDidRedirect(const KXCallDelegate::Call&) { logCalled("callDidRedirect:"); }

void VQX3CallSessionManager::callParticipantMatchedContactsChanged(const KXCallDelegate::Call&) {
    logCalled("callParticipantMatchedContactsChanged:");
}

void VQX3CallSessionManager::callDidRemoteControlAnswer(const KXCallDelegate::Call&) {
    logCalled("callDidRemoteControlAnswer:");
}
