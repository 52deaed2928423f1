// The SDK call callbacks of the call session manager: bookkeeping, tones, the
// display-sleep inhibit and the application's call notifications.

#include "VQX3CallEvents.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionHosts.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Calls/VQX3IncomingCallsNotificationManager.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ITunesUtils.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Core/VQX3AlertService.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {
void callEventsLogCalled(const char* selector) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSessionManager::ClassName, QString::fromLatin1(selector));
}

// The application's notifications about a call (the object is the call id).
void postCallEvent(const QString& name, qint64 callId, const QVariantMap& userInfo = {}) {
    NotificationCenter::defaultCenter().post(name, callId, userInfo);
}
} // namespace

// The start is announced under exactly one of two names: in other-phone mode listeners get
// VQX3TCCallDidStartNotification, otherwise the ordinary one. Code that must see each start has to
// listen to both.
void VQX3CallEvents::callDidStart(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidStart:");
    VQX3Log::debug("[%@] started call with id: '%lu'", VQX3CallSessionManager::ClassName, call->callId());
    VQX3Analytics::reportNumberOfCalls(manager().numberOfCallsIncludingPreparativeCalls(false));
    // The counterpart is in removeCallSessionWithCall, which resumes playback once no session is
    // left.
    if (manager().pauseItunesOnCall()) {
        VQX3Log::debug("[%@] Pause iTunes playback", VQX3CallSessionManager::ClassName);
        VQX3ITunesUtils::pauseITunesPlayback(true);
    }
    postCallEvent(callEngineSettings()->isOtherPhoneActivated() ? VQX3TCCallDidStartNotification
                                                                : VQX3CallDidStartNotification,
                  call->callId());
}

void VQX3CallEvents::callDidBeginRemoteAlerting(const KXCallDelegate::Call& call, bool earlyMedia) {
    callEventsLogCalled("callDidBeginRemoteAlerting:withEarlyMedia:");
    // With early media the far side already sends its own audio, and the local ringback would play
    // over it.
    if (earlyMedia) {
        manager().sounds().stop(VQX3AudioHelper::Ringback);
    }
    postCallEvent(VQX3CallDidBeginRemoteAlertingNotification, call->callId());
}

// Brings an answered call into its running state: alerts and ring tones stop, the display is kept
// awake, then the session's counters, audio and video are set up. The notification comes last so
// that its listeners find the session finished. The steps outside the session block also run when
// no session is known for the id.
void VQX3CallEvents::callDidEstablish(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidEstablish:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] established call with id: '%lu'", VQX3CallSessionManager::ClassName, callId);
    cancelPendingAlerts(callId);
    manager().enableSystemSleepLock(true);
    auto& audio = manager().sounds();
    // Outgoing calls play Ringback, incoming ones a ring; all three are stopped without asking
    // which direction this call had.
    audio.stop(VQX3AudioHelper::Ringback);
    audio.stop(VQX3AudioHelper::Ring);
    audio.stop(VQX3AudioHelper::CoverageRing);
    if (auto session = manager().callSessionWithID(callId)) {
        session->progress().timeCounter().resume();
        session->progress().setAcceptRequested(false);
        if (auto devices = this->devices()) {
            devices->startAudioDevices();
        }
        session->progress().setCallAlertMode(
            VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session));
        // This tests whether the value has been set, not whether it is true. The first
        // establishment decides: a two-party call stores false, and if it later grows into a
        // conference and is reported established again, false remains.
        if (!session->transfers().hasAlwaysBeenConference()) {
            session->transfers().setHasAlwaysBeenConference(session->isConference());
        }
        if (session->isConference()) {
            VQX3Log::debug("[%@] isAdhoc: %hhd was always conference: %hhd", VQX3CallSessionManager::ClassName,
                           session->transfers().isAdHocConference(),
                           session->transfers().hasAlwaysBeenConference().value_or(false));
            // The join-muted preference is meant for meetings the user entered as such. A
            // conference made ad hoc, or one that began as a two-party call, is left alone, since
            // muting it would cut off someone already talking.
            if (!session->transfers().isAdHocConference() &&
                session->transfers().hasAlwaysBeenConference().value_or(false)) {
                session->media().muteAudioIfJoinWithAudioMuted();
            }
        }
        // A one-time request to show video if the call turns out not to be a conference. It is
        // cleared below even when the call is a conference or has no video, so it cannot take
        // effect at a later establishment.
        if (session->media().shouldEnableVideoIfIsNotConference()) {
            if (!session->isConference() && session->media().callHasVideo()) {
                VQX3Log::debug("[%@] Setting conference local video blocked status to NO based on "
                               "shouldEnableVideoIfIsNotConference=YES. Call id='%ld'. { Called from: %@ }",
                               VQX3CallSessionManager::ClassName, callId, session->description());
                session->media().setVideoBlocked(false);
            }
            session->media().setShouldEnableVideoIfIsNotConference(false);
        } else if (session->isConference()) {
            // Reached only when that request was not set, so the camera preference never competes
            // with it within one callback.
            blockVideoIfBlockCameraWhenJoining(*session);
        }
        VQX3Log::debug("[%@] MSS enabled on %@: %d. { Called from: %@ }", VQX3CallSessionManager::ClassName,
                       QStringLiteral("callDidEstablish:"), session->multipleVideoChannelsEnabled(),
                       session->description());
    }
    // A call that is on another device of the user is announced under its own name, so listeners
    // for local calls are not triggered by it.
    postCallEvent(call->isRemote() ? VQX3NotificationRemoteCallEstablished : VQX3NotificationCallDidEstablish, callId);
}

// Does nothing for a call without video or with the preference off. It only ever blocks; turning
// the preference off later does not unblock a call through here.
void VQX3CallEvents::blockVideoIfBlockCameraWhenJoining(VQX3CallSession& session) {
    if (!session.media().callHasVideo() || !callEngineSettings()->blockCameraWhenJoiningMeeting()) {
        return;
    }
    VQX3Log::debug("[%@] Setting conference local video blocked status to YES based on "
                   "blockCameraWhenJoiningMeeting=YES. Call id='%ld'. { Called from: %@ }",
                   VQX3CallSessionManager::ClassName, session.callId(), session.description());
    session.media().setVideoBlocked(true);
}

void VQX3CallEvents::callDidHold(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidHold:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] held call with id: '%lu'", VQX3CallSessionManager::ClassName, callId);
    // False does not mean release at once: the lock stays as long as another call is established.
    // Holding the first of two established calls keeps the display awake.
    manager().enableSystemSleepLock(false);
    auto session = manager().callSessionWithID(callId);
    if (session) {
        // The second argument tells which request has been fulfilled: true for a hold, false for
        // an unhold in callDidUnhold.
        manager().forgetHoldRequest(*session, true);
        session->progress().holdTimeCounter().resume();
    }
    // Conferences have notifications of their own for hold and unhold, and these are followed by a
    // mute-status one, so that views showing the mute state refresh as well.
    if (call->isConference()) {
        postCallEvent(VQX3NotificationConferenceDidHold, callId);
        postCallEvent(VQX3CallDidChangeMuteStatusNotification, callId);
    } else {
        postCallEvent(VQX3CallDidHoldNotification, callId);
    }
}

void VQX3CallEvents::callDidUnhold(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidUnhold:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] unheld call with id: '%lu'", VQX3CallSessionManager::ClassName, callId);
    manager().enableSystemSleepLock(true);
    auto session = manager().callSessionWithID(callId);
    if (session) {
        manager().forgetHoldRequest(*session, false);
        // Reset rather than paused, so that the next hold is timed from zero instead of continuing
        // the last one.
        session->progress().holdTimeCounter().reset();
    }
    if (call->isConference()) {
        postCallEvent(VQX3NotificationConferenceDidUnhold, callId);
        postCallEvent(VQX3CallDidChangeMuteStatusNotification, callId);
    } else {
        postCallEvent(VQX3CallDidUnholdNotification, callId);
    }
}

// A hold by the far end only sets a flag on the session. The display-sleep lock and the hold
// counter belong to the user's own hold and are not touched here or in callDidRemoteUnhold.
void VQX3CallEvents::callDidRemoteHold(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidRemoteHold:");
    if (auto session = manager().callSessionWithID(call->callId())) {
        session->progress().setCallHeldRemotely(true);
    }
    postCallEvent(VQX3NotificationCallDidRemoteHold, call->callId());
}

void VQX3CallEvents::callDidRemoteUnhold(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidRemoteUnhold:");
    if (auto session = manager().callSessionWithID(call->callId())) {
        session->progress().setCallHeldRemotely(false);
    }
    postCallEvent(VQX3NotificationCallDidRemoteUnhold, call->callId());
}

void VQX3CallEvents::callDidJoin(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidJoin:");
    if (auto session = manager().callSessionWithID(call->callId())) {
        // Reset before resume: the time shown starts over at the join instead of continuing from
        // what the counter had gathered before.
        session->progress().timeCounter().reset();
        session->progress().timeCounter().resume();
        session->progress().setCallAlertMode(
            VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session));
    }
    postCallEvent(VQX3NotificationRemoteCallJoinDidFinish, call->callId());
}

void VQX3CallEvents::callWasIgnored(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callWasIgnored:");
    cancelPendingAlerts(call->callId());
    stopAllRings();
    if (auto session = manager().callSessionWithID(call->callId())) {
        session->progress().setAcceptRequested(false);
    }
    postCallEvent(VQX3NotificationCallWasIgnored, call->callId());
    // The call features are told only when no alerting call remains. With two calls ringing,
    // ignoring the first skips this step and ignoring the second reaches it.
    if (!manager().anyCallInAlertingState()) {
        if (auto connection = this->connectionManager()) {
            VQX3ConnectionHosts::callFeatures().didIgnoreAllAlertingCalls(connection->callFeatureManager());
        }
    }
    VQX3Analytics::reportCallIgnored();
}

// A denied call leaves through the same removal and the same end notification as an ended one, but
// without the duration and end-reason reports. The session is already gone when listeners hear of
// it, so they can rely on the call id only.
void VQX3CallEvents::callDidDeny(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidDeny:");
    removeCallSessionWithCall(call);
    postCallEvent(VQX3CallDidEndNotification, call->callId());
}

void VQX3CallEvents::callDidTransfer(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidTransfer:");
    postCallEvent(VQX3NotificationCallDidTransfer, call->callId());
    VQX3Log::debug("[%@] transferred call with id: '%lu'", VQX3CallSessionManager::ClassName, call->callId());
}

// The order matters: what is needed from the session is read first, then the session is removed,
// then the end is announced, and only afterwards are the sleep lock and the conference number
// given back.
void VQX3CallEvents::callDidEnd(const KXCallDelegate::Call& call, KXCallEndReason reason) {
    callEventsLogCalled("callDidEnd:reason:");
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] ended call with id: '%lu', reason: %lu", VQX3CallSessionManager::ClassName, callId,
                   qint64(reason));
    auto session = manager().callSessionWithID(callId);
    // Zero stands for no number, also when no session is found, and then nothing is released at
    // the end.
    quint64 conferenceNumber = 0;
    if (session) {
        session->progress().timeCounter().pause();
        session->progress().setAcceptRequested(false);
        // The absolute value keeps the reported duration from being negative, whichever sign the
        // counter's interval has.
        VQX3Analytics::reportCallDuration(std::fabs(session->progress().timeCounter().totalTimeInterval()));
        conferenceNumber = session->transfers().conferenceNumber();
    }
    // The camera stops with the last established call, unless a message recording uses it.
    const auto sessions = manager().sortedCallSessions();
    // The ending call is left out by id because its session is still in the list at this point.
    // Only Established counts: another call that is merely held does not keep the camera running.
    const bool anotherEstablished = std::any_of(sessions.begin(), sessions.end(), [&](const auto& other) {
        return other->callId() != callId && other->callState() == KXCallState::Established;
    });
    auto& windows = VQX3CallWindowServices::mainWindows();
    if (!anotherEstablished && !windows.isMediaCaptureActive()) {
        if (auto devices = this->devices()) {
            devices->stopVideoCapturer();
        }
    }
    windows.closePasscodePopover();
    removeCallSessionWithCall(call);
    postCallEvent(VQX3CallDidEndNotification, callId);
    // The alert is picked by its localized message, so this key and text have to stay the same as
    // those it was opened with.
    VQX3AlertService::shared().closeAlertForMessage(
        VQX3LocalizedString("VQX3EndCallAlertTitleText", "You may end the meeting for everyone or just yourself."));
    // Placed after the removal because enableSystemSleepLock() asks again whether any call is
    // established; asked earlier, it could still count this call and keep the lock.
    manager().enableSystemSleepLock(false);
    if (conferenceNumber != 0) {
        manager().releaseConferenceNumber(conferenceNumber);
    }
    VQX3Analytics::reportCallEndReason(qint64(reason));
}

// The clean-up shared by denied and ended calls: it drops everything stored under the call id,
// stops tones and restores what the call had changed. A null call is ignored. The id is copied
// first, because each later step works with it and not with the session, which goes first.
void VQX3CallEvents::removeCallSessionWithCall(const std::shared_ptr<KXCall>& call) {
    if (!call) {
        return;
    }
    const qint64 callId = call->callId();
    manager().removeCallSession(callId);
    manager().forgetStreamingStatusForCallId(callId);
    // The call's windows go with it, on a later turn: one of them may be closing now.
    auto windows = std::make_shared<std::vector<std::shared_ptr<void>>>(takeCallWindows(callId));
    if (!windows->empty()) {
        // The lambda shares ownership of the list, so the windows stay alive until the main queue
        // reaches it and clear() lets them go there.
        dispatchMain([windows] { windows->clear(); });
    }
    cancelPendingAlerts(callId);
    // Two different ids are in play: the preparative call is looked up by the id of the real call,
    // but removed under its own callId().
    if (auto preparative = manager().takePreparativeCallForCallId(callId)) {
        VQX3Log::warn("[%@] Call session is removed and there is some preparative call associated with it. { Called "
                      "from: %@ }",
                      VQX3CallSessionManager::ClassName, VQX3CallSessionManager::ClassName);
        manager().removePreparativeCallForId(preparative->callId());
    }
    // Reorder is not among these four; handleOutgoingFailure starts it and stops it itself when
    // the user closes the alert.
    auto& audio = manager().sounds();
    audio.stop(VQX3AudioHelper::Ring);
    audio.stop(VQX3AudioHelper::Busy);
    audio.stop(VQX3AudioHelper::CoverageRing);
    audio.stop(VQX3AudioHelper::Ringback);
    // Depends on the session having been removed above. With two calls, ending the first leaves
    // playback paused, and ending the second resumes it.
    if (!manager().hasCallSessions() && manager().pauseItunesOnCall()) {
        VQX3Log::debug("[%@] Resume iTunes playback", VQX3CallSessionManager::ClassName);
        VQX3ITunesUtils::pauseITunesPlayback(false);
    }
    if (auto cache = sipCredentialCache()) {
        // A withdrawal of the SIP credentials lasts for this call only; left set, the flag would
        // also suppress the requests of the next call.
        cache->setCancelFutureRequests(false);
    }
}

// Announces the failure first, then chooses by direction and progress. An answered call usually
// shows an alert, an incoming call that was never answered is ended without a word, and an
// outgoing one that was never answered goes to handleOutgoingFailure.
void VQX3CallEvents::callDidFailWithError(const KXCallDelegate::Call& call, const Error& error) {
    callEventsLogCalled("call:didFailWithError:");
    const qint64 callId = call->callId();
    VQX3Log::error("[%@] call did fail with error:%@", VQX3CallSessionManager::ClassName, error.localizedDescription());
    cancelPendingAlerts(callId);
    stopAllRings();
    postCallEvent(VQX3NotificationCallDidFail, callId);
    QVariantMap userInfo;
    userInfo.insert(VQX3CallFailedReasonKey, QVariant::fromValue(error));
    userInfo.insert(VQX3CallFailedCallIdKey, callId);
    // Unlike the notification just above, whose object is the call id, this one has the manager's
    // address as its object and carries the error and the id in userInfo. A listener must match
    // the object accordingly.
    NotificationCenter::defaultCenter().post(VQX3NotificationCallDidFailWithReason,
                                             QVariant::fromValue(static_cast<void*>(&manager())), userInfo);
    // This one error leaves the conference start pending, because it continues after the PIN has
    // been asked for; any other failure ends the attempt and clears the flag.
    if (error.code() != KXErrorOneTimePINRequiredForOwnerVirtualRoomAccess) {
        manager().setHasStartedConference(false);
    }
    if (call->isIncoming() || call->isAnswered()) {
        // Answered is tested before direction matters, so an outgoing call that had been answered
        // is handled here too.
        if (call->isAnswered()) {
            VQX3Log::debug("[%@] answered call failed.", VQX3CallSessionManager::ClassName);
            auto cache = sipCredentialCache();
            // All three conditions are needed. An authentication failure while requests are not
            // being cancelled is a real one and falls through to the alert.
            if (cache && cache->cancelFutureRequests() && error.code() == KXErrorAuthenticationFailure) {
                // The credentials are being withdrawn: end quietly.
                manager().endCallWithId(callId);
            } else if (!(VQX3CallSessionHosts::callFeatures().isExtendActiveCallRequestPending() &&
                         error.code() == KXErrorMediaStartFailure)) {
                // A media failure while the call moves to another device is no news.
                VQX3AlertService::shared().handleError(error);
            }
            // Reached for each failed call that had been answered, including those ended quietly;
            // the silent ending below is not reported.
            VQX3Analytics::reportCallDidFail(error);
        } else {
            VQX3Log::debug("[%@] incoming call that was never established failed, silently ending the call.",
                           VQX3CallSessionManager::ClassName);
            manager().endCallWithId(callId);
        }
        return;
    }
    handleOutgoingFailure(call, error);
}

// Decides per error code whether the call ends at once, ends when the user closes an alert, or
// stays for a further step. The tone follows that choice: where the call waits for the alert,
// closing it also stops the tone.
void VQX3CallEvents::handleOutgoingFailure(const std::shared_ptr<KXCall>& call, const Error& error) {
    const qint64 callId = call->callId();
    VQX3Log::error("[%@] outgoing call that was never established failed.", VQX3CallSessionManager::ClassName);
    auto& audio = manager().sounds();
    // The alert may be closed long after this returns; the weak pointer lets the manager go in the
    // meantime, and the callback then does nothing.
    std::weak_ptr<VQX3CallSessionManager> weak = manager().weak_from_this();
    // The argument is ignored, so the call ends whichever way the alert is answered.
    auto endAndSilence = [weak, callId](int) {
        if (auto self = weak.lock()) {
            self->endCallWithId(callId);
            self->sounds().stop(VQX3AudioHelper::Reorder);
        }
    };
    switch (error.code()) {
    case KXErrorRejected:
        // A missing protocol code converts to 0 and takes the quiet branch: only 403 gives a tone
        // and an alert, and any other rejection simply ends the call.
        if (error.userInfo().value(KXProtocolErrorCode).toInt() == 403) {
            audio.start(VQX3AudioHelper::Reorder);
            VQX3AlertService::shared().handleError(error, VQX3MainWindowIdentifier, endAndSilence);
        } else {
            manager().endCallWithId(callId);
        }
        break;
    case KXErrorBusy:
        // The call is not ended here, so the busy tone goes on until the call is removed;
        // removeCallSessionWithCall then stops it.
        audio.start(VQX3AudioHelper::Busy);
        break;
    case KXErrorUserNotFound: {
        manager().endCallWithId(callId);
        audio.stop(VQX3AudioHelper::Reorder);
        // The noted number is optional. When there is none, an empty QVariant is passed on in its
        // place.
        const auto number = manager().notedRemoteNumberForCallId(callId);
        manager().alertUnableToStartCall(number ? QVariant(*number) : QVariant());
        break;
    }
    case KXErrorUserTemporarilyUnavailable:
        manager().endCallWithId(callId);
        audio.stop(VQX3AudioHelper::Reorder);
        // No callback is given, since the call has already been ended and closing the alert has
        // nothing left to do.
        VQX3AlertService::shared().handleError(error, VQX3MainWindowIdentifier, {});
        break;
    // The call is not ended in this case; what follows is up to the manager's PIN handling, which
    // gets both the error and the call.
    case KXErrorOneTimePINRequiredForVirtualRoomAccess:
    case KXErrorOneTimePINRequiredForOwnerVirtualRoomAccess:
        manager().didReceiveOneTimePinRequiredError(error, call);
        break;
    // Treated exactly like a rejection with 403: tone, alert, and the end of the call when the
    // alert closes.
    case 312:
        audio.start(VQX3AudioHelper::Reorder);
        VQX3AlertService::shared().handleError(error, VQX3MainWindowIdentifier, endAndSilence);
        break;
    default:
        VQX3AlertService::shared().handleError(error, VQX3MainWindowIdentifier, endAndSilence);
        break;
    }
}

// The new state in the flag is dropped; listeners get the call id and have to read the mute state
// themselves.
void VQX3CallEvents::callDidMuteAudio(const KXCallDelegate::Call& call, bool) {
    callEventsLogCalled("call:didMuteAudio:");
    postCallEvent(VQX3CallDidChangeMuteStatusNotification, call->callId());
}

// Brings the session, the camera and the views in line with the call's new channel list. The
// session's channels are refreshed first, because the decisions below read them through media().
// Without a session only the last notification is posted.
void VQX3CallEvents::callDidUpdateVideoChannels(const KXCallDelegate::Call& call,
                                                const QList<std::shared_ptr<KXVideoChannel>>& channels) {
    callEventsLogCalled("call:didUpdateVideoChannels:");
    const qint64 callId = call->callId();
    auto session = manager().callSessionWithID(callId);
    if (session) {
        session->videoChannels().updateVideoChannelsAvailability();
        VQX3Log::debug("[%@] Call session: %@, updated video channel count: %d. { Called from: %@ }",
                       VQX3CallSessionManager::ClassName, session->description(), int(channels.size()),
                       session->description());
        const auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
        for (int index = 0; index < channels.size(); ++index) {
            const auto& channel = channels.at(index);
            if (!channel) {
                continue;
            }
            VQX3Log::debug("[%@] Video channel %d: %@ (id: %d | enabled: %@ | requestedDirection: %@ | "
                           "negotiatedDirection: %@ | disabledReason: %@ | overloadVideoStatus: %@ | "
                           "presentationChannel: %@). { Called from: %@ }",
                           VQX3CallSessionManager::ClassName, index,
                           QString::asprintf("KXVideoChannel=%p", static_cast<const void*>(channel.get())),
                           channel->channelId(), yesNo(channel->enabled()),
                           VQX3ValueToString::stringWithKXMediaDirection(int(channel->requestedDirection())),
                           VQX3ValueToString::stringWithKXMediaDirection(int(channel->negotiatedDirection())),
                           VQX3ValueToString::stringWithKXDisabledReason(int(channel->disabledReason())),
                           VQX3ValueToString::stringWithKXOverloadVideoStatus(int(channel->overloadVideoStatus())),
                           yesNo(channel->isPresentationChannel()), session->description());
        }
        // The check for an empty list keeps a call with no channels from being taken for one whose
        // channels the far end has turned off. A held call is excluded so that its stored video
        // mode survives the hold.
        if (session->media().allVideoChannelsAreDisabledByRemoteUser() && !channels.isEmpty() &&
            session->callState() != KXCallState::Held) {
            // The answer can come after the call is over; a weak pointer avoids keeping the
            // session alive just for two log lines.
            std::weak_ptr<VQX3CallSession> weak = session;
            call->setVideoMode(KXVideoMode::Disable, [weak](const std::optional<Error>& error) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (error) {
                    VQX3Log::error("[%@] Disable strored video mode error: %@. { Called from: %@ }",
                                   VQX3CallSessionManager::ClassName, error->localizedDescription(),
                                   self->description());
                } else {
                    VQX3Log::debug("[%@] Stored video mode disabled. { Called from: %@ }",
                                   VQX3CallSessionManager::ClassName, self->description());
                }
            });
        }
        auto devices = this->devices();
        if (auto outgoing = session->media().outgoingVideoChannel()) {
            VQX3Log::info("[%@] Outgoing video channel found. { Called from: %@ }", VQX3CallSessionManager::ClassName,
                          session->description());
            // Having no device object counts as having no camera. In both cases the outgoing video
            // is blocked instead of being left waiting for a capturer.
            if (devices && !devices->cameraDeviceNames().isEmpty()) {
                VQX3Log::info("[%@] There is %ld camera devices. Connecting video capturer. { Called from: %@ }",
                              VQX3CallSessionManager::ClassName, qint64(devices->cameraDeviceNames().size()),
                              session->description());
                devices->connectVideoCapturerWithVideoChannel(outgoing->channelId());
            } else {
                VQX3Log::info("[%@] There is more no camera devices. Setting video blocked. { Called from: %@ }",
                              VQX3CallSessionManager::ClassName, session->description());
                session->media().setVideoBlocked(true);
            }
        } else if (!manager().anyCallHasOutgoingVideo()) {
            // This call sends no video, and neither does any other. While another call still did,
            // this branch would not be reached and the shared capturer would keep running.
            VQX3Log::info("[%@] There is no call with video. Stopping video capturer. { Called from: %@ }",
                          VQX3CallSessionManager::ClassName, session->description());
            if (devices) {
                devices->stopVideoCapturer();
            }
        }
        // With the video gone the roster is shown again, and the change to audio is announced
        // before the general channel update, so listeners receive the two in that order.
        if (!session->media().callHasVideo()) {
            session->participants().setConferenceRosterHidden(false);
            VQX3Log::info("[%@] Call has no video. Sending VQX3CallDidDeescalateToAudioNotification notification. { "
                          "Called from: %@ }",
                          VQX3CallSessionManager::ClassName, session->description());
            postCallEvent(VQX3CallDidDeescalateToAudioNotification, callId);
        }
    }
    postCallEvent(VQX3CallDidUpdateVideoChannelsNotification, callId);
}

void VQX3CallEvents::callDidRemoteRemoveVideoChannel(const KXCallDelegate::Call& call,
                                                     const std::shared_ptr<KXVideoChannel>& channel) {
    callEventsLogCalled("call:didRemoteRemoveVideoChannel:");
    if (auto session = manager().callSessionWithID(call->callId()); session && channel) {
        session->videoChannels().removeRemoteVideoChannelID(channel->channelId());
    }
    QVariantMap userInfo;
    // A missing channel is reported as -1, in the same integer type as a real id, so listeners can
    // read the key without first checking that it is there.
    userInfo.insert(VQX3CallRemovedVideoChannelIDKey, channel ? qint32(channel->channelId()) : qint32(-1));
    postCallEvent(VQX3CallDidRemoveVideoChannelsNotification, call->callId(), userInfo);
}

void VQX3CallEvents::callDidReceiveVideoAddRequest(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidReceiveVideoAddRequest:");
    auto session = manager().callSessionWithID(call->callId());
    const auto video = videoFeatureManager();
    // The request is accepted without asking the user, but only if the video feature manager
    // exists and allows this call to have video.
    if (session && video && video->callCanBeEscalatedToVideo(*session)) {
        session->media().acceptAddVideoRequest();
    }
}

void VQX3CallEvents::callDidChangeRemoteAddress(const KXCallDelegate::Call& call, const QString&, const QString&) {
    callEventsLogCalled("call:didChangeRemoteAddress:displayName:");
    // The new party may be another contact: its name is resolved again, then announced.
    if (auto session = manager().callSessionWithID(call->callId())) {
        const qint64 callId = call->callId();
        // The lambda captures the id and not the session, so a slow lookup does not keep a
        // finished call alive. It posts even when the lookup fails, because the old name may be
        // wrong by then.
        session->identity().remoteDisplayNameWithCompletionHandler(
            [callId](const QString&, const std::optional<Error>&) {
                NotificationCenter::defaultCenter().post(VQX3CallDisplayNameChanged, callId);
            });
    }
}

void VQX3CallEvents::callDidChangeConferenceStatus(const KXCallDelegate::Call& call, bool isConference) {
    callEventsLogCalled("call:didChangeConferenceStatus:");
    if (auto session = manager().callSessionWithID(call->callId())) {
        if (isConference) {
            session->participants().setConferenceParticipantsListDelegates();
            // A number is drawn only if the session has none, so a repeated report of the same
            // conference keeps its number. Zero marks the absence of one.
            if (session->transfers().conferenceNumber() == 0) {
                session->transfers().setConferenceNumber(manager().firstAvailableConferenceNumber());
            }
        } else if (session->transfers().conferenceNumber() != 0) {
            // Given back before it is set to 0, because the session holds the value being
            // released. The zero then keeps callDidEnd from releasing it a second time.
            manager().releaseConferenceNumber(session->transfers().conferenceNumber());
            session->transfers().setConferenceNumber(0);
        }
        manager().noteFirstStreamingStatusForCallId(call->callId(), session->conference()
                                                                        ? session->conference()->streamingStatus()
                                                                        : KXConferenceStreamingStatus::NotStreamed);
    }
    postCallEvent(VQX3CallDidChangeConferenceStatus, call->callId());
    // Looked up afresh, since listeners of the notification just posted could have changed the
    // list of sessions.
    auto session = manager().callSessionWithID(call->callId());
    if (isConference && session && session->isYQConference()) {
        postCallEvent(VQX3ConferenceDidUpdateCapabilitiesNotification, call->callId());
    }
}

void VQX3CallEvents::callDidChangeCapabilities(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callDidChangeCapabilities:");
    if (auto session = manager().callSessionWithID(call->callId())) {
        // Done before posting, so that listeners who look at the channels find them matching the
        // new capabilities.
        session->videoChannels().alignWithCallCapabilities();
    }
    postCallEvent(VQX3CallDidChangeCapabilitiesNotification, call->callId());
}

void VQX3CallEvents::callServiceDidBecomeAvailable(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callServiceDidBecomeAvailable:");
    postCallEvent(VQX3CallServiceDidBecomeAvailableNotification, call->callId());
}

void VQX3CallEvents::callServiceDidBecomeUnavailable(const KXCallDelegate::Call& call) {
    callEventsLogCalled("callServiceDidBecomeUnavailable:");
    postCallEvent(VQX3CallServiceDidBecomeUnavailableNotification, call->callId());
}

// From here to callDidRemoteControlAnswer the callbacks only write their name to the log; they
// change no session and post no notification.
void VQX3CallEvents::callDidSilenceSpeaker(const KXCallDelegate::Call&, bool) {
    callEventsLogCalled("call:didSilenceSpeaker:");
}

void VQX3CallEvents::callDidAcceptVideoAddRequest(const KXCallDelegate::Call&, KXVideoMode) {
    callEventsLogCalled("call:didAcceptVideoAddRequest:");
}

void VQX3CallEvents::callDidDenyVideoAddRequest(const KXCallDelegate::Call&) {
    callEventsLogCalled("callDidDenyVideoAddRequest:");
}

void VQX3CallEvents::callDidTimeoutVideoAddRequest(const KXCallDelegate::Call&) {
    callEventsLogCalled("callDidTimeoutVideoAddRequest:");
}

void VQX3CallEvents::callDidChangeConferenceAttributes(const KXCallDelegate::Call&) {
    callEventsLogCalled("callDidChangeConferenceAttributes:");
}

void VQX3CallEvents::callDidQueue(const KXCallDelegate::Call&) { callEventsLogCalled("callDidQueue:"); }

void VQX3CallEvents::callDidRedirect(const KXCallDelegate::Call&) { callEventsLogCalled("callDidRedirect:"); }

void VQX3CallEvents::callParticipantMatchedContactsChanged(const KXCallDelegate::Call&) {
    callEventsLogCalled("callParticipantMatchedContactsChanged:");
}

void VQX3CallEvents::callDidRemoteControlAnswer(const KXCallDelegate::Call&) {
    callEventsLogCalled("callDidRemoteControlAnswer:");
}

// The unchecked cast holds because the manager derives from this class; like shared ownership
// through weak_from_this() above, it relies on the object being a real VQX3CallSessionManager.
VQX3CallSessionManager& VQX3CallEvents::manager() { return static_cast<VQX3CallSessionManager&>(*this); }
