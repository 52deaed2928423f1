#pragma once

#include "Platform/VornuKexcore/KXTypes.h"
#include "Sources/Calls/VQX3ConferenceControlModes.h"

#include <memory>

class KXVideoChannel;
class VQX3CallSession;

// A call's own audio and video as the user controls them: muting (locally and as the
// server has it), the video mode and its escalation to video and back, blocking the
// camera, the keypad tones, and the rules that say which of these the call allows now
// and how the mute and camera controls must look. Owned by its call session and never
// outliving it.
class VQX3CallMedia {
public:
    explicit VQX3CallMedia(VQX3CallSession& session) : m_session(session) {}
    VQX3CallMedia(const VQX3CallMedia&) = delete;
    VQX3CallMedia& operator=(const VQX3CallMedia&) = delete;

    bool DTMFCapabilityAllowed() const;
    bool muteCapabilityAllowed() const;
    bool unmuteCapabilityAllowed() const;
    bool updateVideoModeCapabilityAllowed() const;
    bool audioMuteAllowed() const;
    bool videoBlockAllowed() const;
    // How the mute and camera controls must look (see the rules in the source).
    VQX3AudioMuteMode conferenceParticipantAudioMuteMode() const;
    VQX3CameraBlockMode conferenceParticipantCameraBlockMode() const;

    void muteCall();
    void unmuteCall();
    void toggleAudioMuted();
    void muteAudioIfJoinWithAudioMuted();
    void setVideoMode(KXVideoMode mode, KXCompletionHandler completionHandler);
    void escalateCallToVideo();
    void escalateCallToVideoWithVideoMode(KXVideoMode mode);
    void deescalateCallToAudio();
    void acceptAddVideoRequest();
    void setVideoBlocked(bool blocked);
    void toggleVideoBlocked();
    void sendDTMF(KXDTMFTone tone);

    bool isAudioMuted() const;
    // Muted by the conference server / either way.
    bool isAudioMutedByRemote() const;
    bool isAudioMutedLocallyOrByRemote() const;
    bool videoBlocked() const;
    bool isVideoBlockedByRemote() const;
    bool callHasVideo() const;
    bool callHasOutgoingVideo() const;
    bool callHasIncomingVideo() const;
    std::shared_ptr<KXVideoChannel> outgoingVideoChannel() const;
    bool allVideoChannelsAreDisabledByRemoteUser() const;

    // The local camera preview is shown; the setter tells the call window.
    bool cameraPreviewVisible() const { return m_cameraPreviewVisible; }
    void setCameraPreviewVisible(bool visible);
    bool shouldEnableVideoIfIsNotConference() const { return m_shouldEnableVideoIfIsNotConference; }
    void setShouldEnableVideoIfIsNotConference(bool value) { m_shouldEnableVideoIfIsNotConference = value; }

private:
    void enableSendVideo();
    void disableSendVideo();

    VQX3CallSession& m_session;
    bool m_cameraPreviewVisible = true;
    bool m_shouldEnableVideoIfIsNotConference = false;
};
