#include "VQX3CallMedia.h"
#include "Sources/Calls/VQX3CallOperations.h"
#include "VQX3CallSession.h"
#include "Sources/Calls/VQX3CallCapabilityQueries.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXAudioDetails.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallDelegate.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoDetails.h"
#include "Platform/VornuKexcore/Calls/KXVideoResolutionPreference.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoChannelInfo.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Core/VQX3AlertService.h"

using VQX3CallCapabilityQueries::currentConferenceState;
using VQX3CallCapabilityQueries::sessionCapabilityAllowed;

bool VQX3CallMedia::isAudioMuted() const { return m_session.call()->isAudioMuted(); }

void VQX3CallMedia::toggleAudioMuted() { m_session.setAudioMuted(!isAudioMuted()); }

void VQX3CallMedia::muteCall() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("muteCall"));
    if (!muteCapabilityAllowed()) {
        VQX3CallOperations::checkCapability(
            m_session, m_session.call()->muteCapability(),
            QStringLiteral("[%@] Mute call error: Capability not allowed - %@. { Called from: %@ }"));
        return;
    }
    m_session.call()->muteAudio(
        true, VQX3CallOperations::logged(
                  m_session, {.failureFormat = QStringLiteral("[%@] Mute call error: %@. { Called from: %@ }"),
                              .failureNotification = VQX3CallDidFailToChangeMuteStatusNotification,
                              .alert =
                                  [](const Error&) {
                                      VQX3AlertService::shared().showAlertWithTitle(
                                          VQX3LocalizedString("VQX3ErrorTitle", "Error"),
                                          VQX3LocalizedString("VQX3MuteFailedErrorMessage", "Mute failed"));
                                  },
                              .successFormat = QStringLiteral("[%@] Call muted successfully. { Called from: %@ }"),
                              .successNotification = VQX3CallDidChangeMuteStatusNotification}));
}

void VQX3CallMedia::unmuteCall() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("unmuteCall"));
    if (!unmuteCapabilityAllowed()) {
        VQX3CallOperations::checkCapability(
            m_session, m_session.call()->unmuteCapability(),
            QStringLiteral("[%@] Unmute call error: Capability not allowed - %@. { Called from: %@ }"));
        return;
    }
    const bool mutedByServer = isAudioMutedByRemote();
    auto local = m_session.conferenceLocalParticipant();
    if (!m_session.callEngineSettings().isMirrowelEnabled() && m_session.isConference() && mutedByServer && local &&
        !local->isModerator()) {
        if (!VQX3CallOperations::checkCapability(
                m_session, local->unmuteParticipantAudioCapability(),
                QStringLiteral("[%@] Unmute local participant error: Capability not allowed - %@. { "
                               "Called from: %@ }"))) {
            return;
        }
        if (m_session.conference() && m_session.conference()->isLectureModeActive() &&
            !VQX3CallOperations::checkCapability(
                m_session, m_session.conference()->unmuteSelfAudioCapability(),
                QStringLiteral("[%@] Unmute self local participant error: Capability not allowed - %@. { "
                               "Called from: %@ }"))) {
            return;
        }
    }
    m_session.call()->muteAudio(
        false, VQX3CallOperations::logged(
                   m_session, {.failureFormat = QStringLiteral("[%@] Unmute call error: %@. { Called from: %@ }"),
                               .failureNotification = VQX3CallDidFailToChangeMuteStatusNotification,
                               .successFormat = QStringLiteral("[%@] Call unmuted successfully. { Called from: %@ }"),
                               .successNotification = VQX3CallDidChangeMuteStatusNotification}));
    if (mutedByServer && local) {
        local->unmuteWithCompletionHandler(VQX3CallOperations::logged(
            m_session,
            {.failureFormat = QStringLiteral("[%@] Unmute local participant error: %@. { Called from: %@ }"),
             .failureNotification = VQX3CallDidFailToChangeMuteStatusNotification,
             .successFormat = QStringLiteral("[%@] Local participant unmuted successfully. { Called from: %@ }"),
             .successNotification = VQX3CallDidChangeMuteStatusNotification}));
    }
}

void VQX3CallMedia::muteAudioIfJoinWithAudioMuted() {
    if (isAudioMuted() || !audioMuteAllowed()) {
        return;
    }
    const auto manager = m_session.callSessionManager();
    const auto audioGates = manager ? manager->audioFeatureManager() : nullptr;
    const bool preference = audioGates && audioGates->shouldJoinWithAudioMuted();
    m_session.setAudioMuted(preference);
    VQX3Log::debug(
        "[%@] Setting conference local audio mute status to '%hhd' based on shouldJoinWithAudioMuted='%hhd'. "
        "Call id='%ld'. { Called from: %@ }",
        VQX3CallSession::ClassName, preference, preference, m_session.callId(), m_session.description());
}

bool VQX3CallMedia::isAudioMutedByRemote() const {
    auto local = m_session.conferenceLocalParticipant();
    return local && local->isAudioMutedByServer();
}

bool VQX3CallMedia::isAudioMutedLocallyOrByRemote() const { return isAudioMuted() || isAudioMutedByRemote(); }

bool VQX3CallMedia::isVideoBlockedByRemote() const {
    auto local = m_session.conferenceLocalParticipant();
    return callHasVideo() && local && local->isVideoBlockedByServer();
}

void VQX3CallMedia::setVideoMode(KXVideoMode mode, KXCompletionHandler completionHandler) {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("setVideoMode"));
    auto capability = m_session.call()->updateVideoModeCapability();
    if (!VQX3CallOperations::checkCapability(
            m_session, capability,
            QStringLiteral("[%@] Cannot update video mode: Capability not allowed - %@. { Called from: %@ "
                           "}"))) {
        // A refused change is a failure the caller hears of; nothing was asked of the SDK.
        if (completionHandler) {
            const auto reason = capability ? capability->denialReason() : KXCapabilityDenialReason::NotSupported;
            const Error error(KXErrorDomain, KXErrorCapabilityDenied,
                              QStringLiteral("Capability not allowed - %1")
                                  .arg(VQX3ValueToString::stringWithKXCapabilityDenialReason(int(reason))));
            dispatchMain([completionHandler, error] { completionHandler(error); });
        }
        return;
    }
    const KXVideoMode previous = m_session.call()->videoMode();
    VQX3Log::debug("[%@] Requesting to set video mode from %@ to %@. { Called from: %@ }", VQX3CallSession::ClassName,
                   VQX3ValueToString::stringWithKXVideoMode(int(previous)),
                   VQX3ValueToString::stringWithKXVideoMode(int(mode)), m_session.description());
    m_session.call()->setVideoMode(
        mode, VQX3CallOperations::guarded(
                  m_session, [completionHandler, previous](VQX3CallSession& self, const std::optional<Error>& error) {
                      if (error) {
                          VQX3Log::error("[%@] Set video mode error - %@. { Called from: %@ }",
                                         VQX3CallSession::ClassName, error->localizedDescription(), self.description());
                      } else {
                          const KXVideoMode now = self.call()->videoMode();
                          VQX3Log::debug("[%@] Set video mode successful to %@", VQX3CallSession::ClassName,
                                         VQX3ValueToString::stringWithKXVideoMode(int(now)));
                          if (VQX3CallOperations::isMultiStreamVideoMode(now) &&
                              !VQX3CallOperations::isMultiStreamVideoMode(previous)) {
                              self.videoChannels().resetToDefultMaxVideoChannelCount();
                          }
                      }
                      if (completionHandler) {
                          completionHandler(error);
                      }
                  }));
}

void VQX3CallMedia::escalateCallToVideo() { escalateCallToVideoWithVideoMode(KXVideoMode::SendReceive); }

void VQX3CallMedia::escalateCallToVideoWithVideoMode(KXVideoMode mode) {
    const auto video = m_session.videoFeatureManager();
    if (!video || !video->callCanBeEscalatedToVideo(m_session) || callHasVideo()) {
        VQX3Log::error(
            "[%@] Escalation to video failed with error: Call cannot be escalated to video. { Called from: %@ }",
            VQX3CallSession::ClassName, m_session.description());
        return;
    }
    VQX3Log::debug("[%@] Starting escalation to video with video mode %@. { Called from: %@ }",
                   VQX3CallSession::ClassName, VQX3ValueToString::stringWithKXVideoMode(int(mode)),
                   m_session.description());
    m_session.post(VQX3CallWillEscalateToVideoNotification);
    setVideoMode(
        mode,
        VQX3CallOperations::logged(
            m_session,
            {.failureFormat = QStringLiteral("[%@] Escalation to video failed with error: %@. { Called from: %@ }"),
             .failureNotification = VQX3CallDidFailToEscalateToVideoNotification,
             .alert =
                 [](const Error&) {
                     VQX3AlertService::shared().showAlertWithTitle(
                         VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                         VQX3LocalizedString("VQX3ErrorHandler.videoUnavailable", "Video is temporarily unavailable"));
                 },
             .successFormat = QStringLiteral("[%@] Escalation to video succeeded. { Called from: %@ }"),
             .successNotification = VQX3CallDidEscalateToVideoNotification}));
}

void VQX3CallMedia::deescalateCallToAudio() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("deescalateCallToAudio"));
    if (!VQX3CallOperations::checkCapability(
            m_session, m_session.call()->updateVideoModeCapability(),
            QStringLiteral("[%@] Deescalation to audio failed with error: Capability not allowed - %@. { "
                           "Called from: %@ }"))) {
        return;
    }
    m_session.setVideoType(VQX3VideoType::NoVideo);
    m_session.post(VQX3CallWillDeescalateToAudioNotification);
    setVideoMode(
        KXVideoMode::Disable,
        VQX3CallOperations::logged(
            m_session,
            {.failureFormat = QStringLiteral("[%@] Deescalation to audio failed with error: %@. { Called from: %@ }"),
             .failureNotification = VQX3CallDidFailToDeescalateToAudioNotification,
             .alert = VQX3CallOperations::alertError,
             .successFormat = QStringLiteral("[%@] Deescalation to audio succeeded. { Called from: %@ }"),
             .successNotification = VQX3CallDidDeescalateToAudioNotification}));
}

void VQX3CallMedia::acceptAddVideoRequest() {
    VQX3LoggedOperation::logCalledMethod(m_session, QStringLiteral("acceptAddVideoRequest"));
    const KXVideoMode mode = (m_session.isConference() && m_session.videoType() == VQX3VideoType::VideoEnabled)
                                 ? KXVideoMode::SendReceive
                                 : KXVideoMode::ReceiveOnly;
    m_session.call()->acceptVideo(
        mode,
        VQX3CallOperations::logged(
            m_session,
            {.failureFormat = QStringLiteral("[%@] Call escalation failed with error: %@. { Called from: %@ }"),
             .successFormat = QStringLiteral("[%@] Call escalation succeeded. { Called from: %@ }"),
             .onSuccess = [](VQX3CallSession& self) { self.videoChannels().resetToDefultMaxVideoChannelCount(); }}));
}

bool VQX3CallMedia::videoBlocked() const { return callHasVideo() && !callHasOutgoingVideo(); }

void VQX3CallMedia::setVideoBlocked(bool blocked) {
    if (blocked) {
        disableSendVideo();
    } else {
        enableSendVideo();
    }
}

void VQX3CallMedia::toggleVideoBlocked() { setVideoBlocked(!videoBlocked() && !isVideoBlockedByRemote()); }

void VQX3CallMedia::disableSendVideo() {
    setVideoMode(KXVideoMode::ReceiveOnly,
                 VQX3CallOperations::logged(
                     m_session, {.failureFormat = QStringLiteral("[%@] Blocking video error: %@. { Called from: %@ }"),
                                 .successFormat = QStringLiteral("[%@] Blocking video successful. { Called from: %@ }"),
                                 .successLevel = KXULogLevel::Info}));
}

void VQX3CallMedia::enableSendVideo() {
    auto local = m_session.conferenceLocalParticipant();
    const bool blockedByServer = isVideoBlockedByRemote();
    if (videoBlocked() && blockedByServer && local) {
        VQX3Log::info("[%@] Unblocking local participant video in double block. { Called from: %@ }",
                      VQX3CallSession::ClassName, m_session.description());
        local->unblockVideoWithCompletionHandler(
            VQX3CallOperations::guarded(m_session, [](VQX3CallSession& self, const std::optional<Error>& error) {
                if (error) {
                    VQX3Log::error(
                        "[%@] Unblocking local participant video in double block error: %@. { Called from: %@ }",
                        VQX3CallSession::ClassName, error->localizedDescription(), self.description());
                    return;
                }
                VQX3Log::info("[%@] Unblocking video in double block. { Called from: %@ }", VQX3CallSession::ClassName,
                              self.description());
                self.media().setVideoMode(
                    KXVideoMode::SendReceive,
                    VQX3CallOperations::logged(
                        self,
                        {.failureFormat =
                             QStringLiteral("[%@] Unblocking video in double block error: %@. { Called from: "
                                            "%@ }"),
                         .successFormat = QStringLiteral("[%@] Unblocking video in double block successful. { Called "
                                                         "from: %@ }"),
                         .successLevel = KXULogLevel::Info}));
            }));
        return;
    }
    if (blockedByServer && local) {
        if (!KXCapability::isAllowed(local->unblockParticipantVideoCapability()) &&
            !m_session.meeting().isVerdakConference()) {
            VQX3Log::warn("[%@] Unblocking local participant video not allowed. { Called from: %@ }",
                          VQX3CallSession::ClassName, m_session.description());
            return;
        }
        VQX3Log::info("[%@] Unblocking local participant video in remote block. { Called from: %@ }",
                      VQX3CallSession::ClassName, m_session.description());
        local->unblockVideoWithCompletionHandler(VQX3CallOperations::logged(
            m_session,
            {.failureFormat = QStringLiteral("[%@] Unblocking local participant video in remote block error: %@. { "
                                             "Called from: %@ }"),
             .successFormat = QStringLiteral("[%@] Unblocking video in remote block. { Called from: %@ }"),
             .successLevel = KXULogLevel::Info}));
        return;
    }
    setVideoMode(
        KXVideoMode::SendReceive,
        VQX3CallOperations::logged(
            m_session, {.failureFormat = QStringLiteral("[%@] Unblocking video error: %@. { Called from: %@ }"),
                        .successFormat = QStringLiteral("[%@] Unblocking video successful. { Called from: %@ }"),
                        .successLevel = KXULogLevel::Info}));
}

void VQX3CallMedia::sendDTMF(KXDTMFTone tone) {
    const QString name = VQX3ValueToString::stringWithKXDTMFTone(int(tone));
    auto capability = m_session.call()->sendDigitCapability();
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::warn("[%@] Not sending DTMF tone %@, because the capability is not enabled. Reason: %@. { Called "
                      "from: %@ }",
                      VQX3CallSession::ClassName, name,
                      VQX3ValueToString::stringWithKXCapabilityDenialReason(
                          capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported)),
                      m_session.description());
        return;
    }
    VQX3Log::debug("[%@] Sending DTMF tone: %@. { Called from: %@ }", VQX3CallSession::ClassName, name,
                   m_session.description());
    m_session.call()->sendDigit(tone);
    // The user hears the key too.
    m_session.sounds().playKeypadTone(int(tone));
}

bool VQX3CallMedia::DTMFCapabilityAllowed() const {
    return KXCapability::isAllowed(m_session.call()->sendDigitCapability());
}

bool VQX3CallMedia::updateVideoModeCapabilityAllowed() const {
    const bool allowed = KXCapability::isAllowed(m_session.call()->updateVideoModeCapability());
    VQX3Log::debug("[%@] updateVideoModeCapabilityAllowed %d", VQX3CallSession::ClassName, allowed);
    return allowed;
}

bool VQX3CallMedia::muteCapabilityAllowed() const {
    if (m_session.callEngineSettings().isSharedControlEnabled() && m_session.call()->callType() == KXCallType::HTTP) {
        return true;
    }
    return KXCapability::isAllowed(m_session.call()->muteCapability());
}

bool VQX3CallMedia::unmuteCapabilityAllowed() const {
    if (m_session.callEngineSettings().isSharedControlEnabled() && m_session.call()->callType() == KXCallType::HTTP) {
        return true;
    }
    return KXCapability::isAllowed(m_session.call()->unmuteCapability());
}

bool VQX3CallMedia::audioMuteAllowed() const {
    if (m_session.callEngineSettings().isSharedControlEnabled() && m_session.call()->callType() == KXCallType::SIP) {
        return false;
    }
    if (m_session.callEngineSettings().isOtherPhoneActivated()) {
        return false;
    }
    const KXCallState state = m_session.callState();
    if ((m_session.callIsHeld() || state == KXCallState::Holding || state == KXCallState::Unholding) &&
        m_session.isConference()) {
        return false;
    }
    if (m_session.call()->isPresentationOnlyMode()) {
        VQX3Log::debug("[%@] Mute not allowed due to being a POM call", VQX3CallSession::ClassName);
        return false;
    }
    auto conference = m_session.call()->conference();
    if (isAudioMutedByRemote() && conference && conference->isLectureModeActive()) {
        return KXCapability::isAllowed(conference->unmuteSelfAudioCapability()) || m_session.localUserModerator();
    }
    if (isAudioMutedByRemote()) {
        auto local = m_session.conferenceLocalParticipant();
        return local && KXCapability::isAllowed(local->unmuteParticipantAudioCapability());
    }
    return isAudioMuted() ? unmuteCapabilityAllowed() : muteCapabilityAllowed();
}

bool VQX3CallMedia::videoBlockAllowed() const {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSession::ClassName, QStringLiteral("videoBlockAllowed"));
    if (!callHasVideo()) {
        VQX3Log::info("[%@] Case 1- Call does not have video", VQX3CallSession::ClassName);
        return false;
    }
    const auto video = m_session.videoFeatureManager();
    if (!video || !video->isCameraAvailable()) {
        VQX3Log::info("[%@] Case 2 - No camera available", VQX3CallSession::ClassName);
        return false;
    }
    if (!video->isVideoAvailable() && !callHasOutgoingVideo()) {
        VQX3Log::info("[%@] Case 3 - Video unavailable or not outgoing video", VQX3CallSession::ClassName);
        return false;
    }
    if (m_session.callEngineSettings().isSharedControlEnabled()) {
        VQX3Log::info("[%@] Case 4 - Shared control enabled", VQX3CallSession::ClassName);
        return false;
    }
    if (isVideoBlockedByRemote() && !m_session.meeting().isVerdakConference()) {
        VQX3Log::info("[%@] Case 5 - Video blocked remotely and is not verdak conference", VQX3CallSession::ClassName);
        auto local = m_session.conferenceLocalParticipant();
        return local && KXCapability::isAllowed(local->unblockParticipantVideoCapability());
    }
    if (!VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized()) {
        VQX3Log::info("[%@] Case 6 - Camera access denied", VQX3CallSession::ClassName);
        return false;
    }
    VQX3Log::info("[%@] Case 7 - Update Video Capability Allowed and not held", VQX3CallSession::ClassName);
    return updateVideoModeCapabilityAllowed() && !m_session.callIsHeld();
}

VQX3AudioMuteMode VQX3CallMedia::conferenceParticipantAudioMuteMode() const {
    auto conference = m_session.call()->conference();
    auto local = m_session.conferenceLocalParticipant();
    if (m_session.callEngineSettings().isOtherPhoneActivated()) {
        return VQX3AudioMuteMode::OtherPhone;
    }
    if (conference && conference->isLectureModeActive() && !(local && local->isLecturer())) {
        return VQX3AudioMuteMode::LectureMode;
    }
    if (isAudioMutedByRemote()) {
        return VQX3AudioMuteMode::MutedByServer;
    }
    if (m_session.callEngineSettings().isSharedControlEnabled() && m_session.call()->callType() == KXCallType::SIP) {
        return VQX3AudioMuteMode::SharedControl;
    }
    if (m_session.call()->isPresentationOnlyMode()) {
        return VQX3AudioMuteMode::PresentationOnly;
    }
    return VQX3AudioMuteMode::Unrestricted;
}

VQX3CameraBlockMode VQX3CallMedia::conferenceParticipantCameraBlockMode() const {
    auto conference = m_session.call()->conference();
    auto local = m_session.conferenceLocalParticipant();
    if (conference && conference->isLectureModeActive() && !(local && local->isLecturer())) {
        return VQX3CameraBlockMode::LectureMode;
    }
    return isVideoBlockedByRemote() ? VQX3CameraBlockMode::BlockedByServer : VQX3CameraBlockMode::Unrestricted;
}

bool VQX3CallMedia::callHasVideo() const {
    const auto& call = m_session.call();
    const bool incoming = call->isIncoming();
    const KXCallState state = m_session.callState();
    const KXIncomingVideoStatus status = call->incomingVideoStatus();
    const bool autoAnswer = m_session.canAutoAnswer();
    const QString className = VQX3CallSession::ClassName;
    VQX3Log::debug("[%@] Checking if call has video. isIncoming: %d, call state: %@, incomingVideoStatus: %d, can "
                   "auto answer: %d",
                   className, incoming, VQX3ValueToString::stringWithKXCallState(int(state)), int(status), autoAnswer);
    bool hasVideo = false;
    if (incoming && state == KXCallState::Alerting) {
        // The offer decides: no channels exist yet.
        hasVideo = autoAnswer ? status != KXIncomingVideoStatus::NotOffered : status == KXIncomingVideoStatus::Offered;
    } else {
        const auto channels = call->videoChannels();
        VQX3Log::debug("[%@] Searching for enabled non-presentation video channel. Call is conference: %d", className,
                       m_session.isConference());
        VQX3Log::debug("[%@] There are %lu video channels", className, quint64(channels.size()));
        const auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
        for (const auto& channel : channels) {
            if (!channel) {
                continue;
            }
            if (channel->enabled() && !channel->isPresentationChannel()) {
                VQX3Log::debug(
                    "[%@] Found video channel %@ (id: %d, enabled: %@, requestedDirection: %@, negotiatedDirection: "
                    "%@, disabledReason: %@, overloadVideoStatus: %@, presentationChannel: %@)",
                    className, QString::asprintf("KXVideoChannel=%p", static_cast<const void*>(channel.get())),
                    channel->channelId(), yesNo(channel->enabled()),
                    VQX3ValueToString::stringWithKXMediaDirection(int(channel->requestedDirection())),
                    VQX3ValueToString::stringWithKXMediaDirection(int(channel->negotiatedDirection())),
                    VQX3ValueToString::stringWithKXDisabledReason(int(channel->disabledReason())),
                    VQX3ValueToString::stringWithKXOverloadVideoStatus(int(channel->overloadVideoStatus())),
                    yesNo(channel->isPresentationChannel()));
                hasVideo = true;
                break;
            }
            if (channel->enabled()) {
                VQX3Log::debug("[%@] video channel %i is presentation channel", className, channel->channelId());
            } else {
                VQX3Log::debug("[%@] video channel %i disabled: %lu", className, channel->channelId(),
                               quint64(channel->disabledReason()));
            }
        }
    }
    VQX3Log::debug("[%@] Call has video: %@", className, hasVideo ? QStringLiteral("YES") : QStringLiteral("NO"));
    return hasVideo;
}

std::shared_ptr<KXVideoChannel> VQX3CallMedia::outgoingVideoChannel() const {
    const auto channels = m_session.call()->videoChannels();
    for (const auto& channel : channels) {
        const auto direction = channel->negotiatedDirection();
        if (!channel->isPresentationChannel() &&
            (direction == KXMediaDirection::SendReceive || direction == KXMediaDirection::SendOnly)) {
            return channel;
        }
    }
    return nullptr;
}

bool VQX3CallMedia::callHasOutgoingVideo() const {
    VQX3Log::info("[%@] Checking if call has outgoing video", VQX3CallSession::ClassName);
    if (const auto channel = outgoingVideoChannel()) {
        VQX3Log::info("[%@] Outgoing channel found. ID: %d", VQX3CallSession::ClassName, channel->channelId());
        return true;
    }
    VQX3Log::info("[%@] There is no outgoing channel.", VQX3CallSession::ClassName);
    return false;
}

bool VQX3CallMedia::callHasIncomingVideo() const {
    const bool incoming = !m_session.videoChannels().remoteVideoChannelIDs().isEmpty();
    VQX3Log::info("[%@] Checking if call has inocming video: %@", VQX3CallSession::ClassName,
                  incoming ? QStringLiteral("YES") : QStringLiteral("NO"));
    return incoming;
}

bool VQX3CallMedia::allVideoChannelsAreDisabledByRemoteUser() const {
    const auto channels = m_session.call()->videoChannels();
    for (const auto& channel : channels) {
        if (channel->enabled() || channel->disabledReason() != KXDisabledReason::RemoteUser) {
            return false;
        }
    }
    return true;
}
