/*
 * Works out whether video calls are possible from the settings, the user's video capability, the
 * call sessions and the camera list. The answers stack: isVideoAvailableForSIPOnly is the base,
 * isVideoAvailable adds the other-phone check, and the start, accept, escalate and video type
 * answers build on that. The start answer is also cached, so that the poller registered in
 * addObserver can compare a fresh answer with it and post a notification on a change. sessionEnded
 * clears the session pointer, and the methods that use it treat null as nothing being there.
 */
#include "VQX3VideoFeatureManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Devices/VQX3Devices.h"

// The settings are fetched once and shared, so the settings checks don't go through m_session and
// need no null test.
VQX3VideoFeatureManager::VQX3VideoFeatureManager(VQX3CallsSession& session)
    : m_session(&session), m_settings(session.sharedCallEngineSettings()), m_observers(ClassName) {}

// With a null session signedInUser returns null, which makes isVideoProvisioned false and with it
// each answer built on isVideoAvailable.
void VQX3VideoFeatureManager::sessionEnded() {
    std::lock_guard lock(m_mutex);
    m_session = nullptr;
}

// The connection manager's signed-in user (none after a sign-out); where the session
// has no connection manager, the user the calls were given.
std::shared_ptr<KXUser> VQX3VideoFeatureManager::signedInUser() const {
    if (!m_session) {
        return nullptr;
    }
    if (auto connection = m_session->connectionManager()) {
        return connection->user();
    }
    auto calls = m_session->callSessionManager();
    return calls ? calls->user() : nullptr;
}

bool VQX3VideoFeatureManager::isOtherPhoneActivated() const { return m_settings->isOtherPhoneActivated(); }

bool VQX3VideoFeatureManager::isSharedControlEnabled() const { return m_settings->isSharedControlEnabled(); }

bool VQX3VideoFeatureManager::isVideoEnabled() const {
    // Video counts as off unless the configured value converts to true.
    return m_settings->configurationValue(QStringLiteral("videoConfiguration.enableVideo")).toBool();
}

// User, call service and allowed capability must all be there; a null at either of the first two
// links gives false.
bool VQX3VideoFeatureManager::isVideoProvisioned() const {
    auto user = signedInUser();
    auto service = user ? user->callService() : nullptr;
    return service && KXCapability::isAllowed(service->videoCapability());
}

// The sipOnly flag adds one condition, that no SIP credentials are pending. With video enabled and
// provisioned, no shared control and credentials pending, true is refused and false is granted.
// The log line doesn't print the credentials, so that refusal shows as 1, 1, 0.
bool VQX3VideoFeatureManager::isVideoAvailableForSIPOnly(bool sipOnly) const {
    const bool enabled = isVideoEnabled();
    const bool provisioned = isVideoProvisioned();
    const bool sharedControl = isSharedControlEnabled();
    // Both sipOnly variants share this one remembered answer, so a question with one flag can
    // decide whether the next question with the other flag logs that video became available.
    auto& last = m_lastAvailable;
    if (!enabled || sharedControl || !provisioned || (sipOnly && m_settings->sipCredentialsPending())) {
        VQX3Log::debug("[%@] video not available. VideoEnabled=%hhd VideoProvisioned=%hhd SharedControlEnabled=%hhd",
                       ClassName, enabled, provisioned, sharedControl);
        last = false;
        return false;
    }
    // Starts out false, so the first positive answer is logged too; further ones stay silent until
    // a refusal sets it back.
    if (!last) {
        VQX3Log::debug("[%@] video is now available.", ClassName);
    }
    last = true;
    return true;
}

// The left side runs first, so the remembered availability is updated, and may be logged as
// available, even when the other phone then makes this answer false.
bool VQX3VideoFeatureManager::isVideoAvailable() const {
    return isVideoAvailableForSIPOnly(true) && !isOtherPhoneActivated();
}

// Looser than videoCallCanBeStarted: pending SIP credentials, an activated other phone, disabled
// user SIP and a chosen bridged line don't block it.
bool VQX3VideoFeatureManager::httpuaVideoCallCanBeStarted() const { return isVideoAvailableForSIPOnly(false); }

// A missing call session manager doesn't block by itself, as it only means that no bridged line is
// chosen. With user SIP disabled the availability check is skipped, along with its logging.
bool VQX3VideoFeatureManager::videoCallCanBeStarted() const {
    auto manager = m_session ? m_session->callSessionManager() : nullptr;
    const bool bridgedLineChosen = manager && manager->activeLineAppearanceGroup();
    return m_settings->userSIPEnabled() && isVideoAvailable() && !bridgedLineChosen;
}

bool VQX3VideoFeatureManager::isCameraAvailable() const {
    auto devices = m_session ? m_session->devices() : nullptr;
    return devices && !devices->cameraDeviceNames().isEmpty();
}

// The two media flags are read before the decision so that both are logged even when video is
// unavailable. A BLA call is refused whatever its media says.
bool VQX3VideoFeatureManager::videoCallCanBeAccepted(const VQX3CallSession& session) const {
    const bool hasVideo = session.media().callHasVideo();
    const bool updatable = session.media().updateVideoModeCapabilityAllowed();
    VQX3Log::info("[%@] [callSession callHasVideo] = %d", ClassName, hasVideo);
    VQX3Log::info("[%@] updateVideoChannelsCapability.allowed = %d", ClassName, updatable);
    return isVideoAvailable() && hasVideo && updatable && !session.identity().isBLACall();
}

// Unlike acceptance, this doesn't ask for video already in the call and doesn't rule out BLA
// calls.
bool VQX3VideoFeatureManager::callCanBeEscalatedToVideo(const VQX3CallSession& session) const {
    const bool updatable = session.media().updateVideoModeCapabilityAllowed();
    VQX3Log::info("[%@] updateVideoChannelsCapability.allowed = %d", ClassName, updatable);
    return isVideoAvailable() && updatable;
}

// With a camera, the preferred and alternative answers are opposites: unblocked gives VideoEnabled
// for preferred and VideoDisabled for alternative, and blocking the camera on joining swaps them.
// Without a camera both are VideoDisabled, and without available video both are NoVideo, so
// callers can't rely on the two being different.
VQX3VideoType VQX3VideoFeatureManager::videoTypeMatchingPreferred(bool preferred) const {
    if (!isVideoAvailable()) {
        VQX3Log::debug("[%@] No video available!", ClassName);
        return VQX3VideoType::NoVideo;
    }
    if (!isCameraAvailable()) {
        return VQX3VideoType::VideoDisabled;
    }
    const bool blocked = m_settings->blockCameraWhenJoiningMeeting();
    if (preferred) {
        return blocked ? VQX3VideoType::VideoDisabled : VQX3VideoType::VideoEnabled;
    }
    return blocked ? VQX3VideoType::VideoEnabled : VQX3VideoType::VideoDisabled;
}

VQX3VideoType VQX3VideoFeatureManager::preferredVideoType() const { return videoTypeMatchingPreferred(true); }

VQX3VideoType VQX3VideoFeatureManager::alternativeVideoType() const { return videoTypeMatchingPreferred(false); }

// The availability check applies just to a signed-in user. With nobody signed in, the camera may
// be changed as long as no call is active or held; with no call session manager there are no calls
// to protect, so the answer is yes.
bool VQX3VideoFeatureManager::allowsChangeCameraSettings() const {
    if (signedInUser() && !isVideoAvailable()) {
        return false;
    }
    auto manager = m_session ? m_session->callSessionManager() : nullptr;
    return !manager || (!manager->findActiveCall() && !manager->hasHeldCalls());
}

// Only outgoing video of the active call blocks the preview; held calls and an active call without
// outgoing video don't.
bool VQX3VideoFeatureManager::allowsSettingsCameraPreview() const {
    auto manager = m_session ? m_session->callSessionManager() : nullptr;
    auto active = manager ? manager->findActiveCall() : nullptr;
    return !(active && active->media().callHasOutgoingVideo());
}

// Only the videoCallCanBeStarted name gets a poller and a first action; other names are registered
// with both empty. The first action refreshes the cached value without posting, while the poller
// posts when the value changes. Both capture a bare this, and m_observers, as the last member
// declared, is destroyed before the state they read.
void VQX3VideoFeatureManager::addObserver(const void* observer, NotificationCenter::Callback callback,
                                          const QString& name) {
    // The mutex is recursive, so code running under it may enter another locking method of this
    // class on the same thread.
    std::lock_guard lock(m_mutex);
    VQX3GateObservers::Poller poller;
    std::function<void()> first;
    if (name == VQX3NotificationVideoCallCanBeStarted) {
        poller = [this] { updateVideoCallCanBeStartedWithNotification(); };
        first = [this] {
            VQX3Log::debug("[%@] Update videoCallCanBeStarted flag. { Called from: %@ }", ClassName, ClassName);
            updateVideoCallCanBeStarted();
        };
    }
    m_observers.addObserver(observer, name, std::move(callback), poller, first,
                            QStringLiteral("updateVideoCallCanBeStartedWithNotification"),
                            QStringLiteral(". { Called from: %@ }"));
}

void VQX3VideoFeatureManager::removeObserver(const void* observer, const QString& name) {
    std::lock_guard lock(m_mutex);
    m_observers.removeObserver(observer, name);
}

void VQX3VideoFeatureManager::removeObserver(const void* observer) {
    std::lock_guard lock(m_mutex);
    m_observers.removeObserver(observer);
}

bool VQX3VideoFeatureManager::hasTimerForName(const QString& name) const {
    std::lock_guard lock(m_mutex);
    return m_observers.hasTimerForName(name);
}

// Going from a cached false to a fresh true returns true once; the next call finds both equal and
// returns false.
bool VQX3VideoFeatureManager::updateVideoCallCanBeStarted() {
    const bool now = videoCallCanBeStarted();
    if (now == m_videoCallCanBeStarted) {
        return false;
    }
    VQX3Log::debug("[%@] Video allowed property changed from = %@, to = %@. Posting update notification. { Called "
                   "from: %@ }",
                   ClassName, m_videoCallCanBeStarted ? QStringLiteral("YES") : QStringLiteral("NO"),
                   now ? QStringLiteral("YES") : QStringLiteral("NO"), ClassName);
    // Stored after the log line, which still needs the old value for its "from" part.
    m_videoCallCanBeStarted = now;
    return true;
}

// The cache already holds the new value when the notification goes out, so an observer that reads
// cachedVideoCallCanBeStarted in its callback sees the changed answer.
void VQX3VideoFeatureManager::updateVideoCallCanBeStartedWithNotification() {
    if (updateVideoCallCanBeStarted()) {
        VQX3Log::debug("[%@] Post notification that videoCallCanBeStarted has changed. { Called from: %@ }", ClassName,
                       ClassName);
        NotificationCenter::defaultCenter().post(VQX3NotificationVideoCallCanBeStarted);
    }
}
