#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3GateObservers.h"
#include "Sources/Core/VQX3VideoType.h"

#include <QString>

#include <memory>
#include <mutex>

class KXUser;
class VQX3CallEngineSettings;
class VQX3CallSession;
class VQX3CallsSession;

inline const QString VQX3NotificationVideoCallCanBeStarted = QStringLiteral("VQX3NotificationVideoCallCanBeStarted");

// Whether the user's video calls may be started, answered with video or escalated to
// video now, and which video type a new call takes. Like the audio gates, computed
// afresh on every question from the session's connection, call sessions and devices,
// with a once-a-second poller per observed name that posts changes.
// The session makes its one manager at the first ask and owns it; once the session
// has gone, the manager answers as for no signed-in user, no calls and no camera.
class VQX3VideoFeatureManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoFeatureManager");

    explicit VQX3VideoFeatureManager(VQX3CallsSession& session);
    VQX3VideoFeatureManager(const VQX3VideoFeatureManager&) = delete;
    VQX3VideoFeatureManager& operator=(const VQX3VideoFeatureManager&) = delete;

    bool videoCallCanBeStarted() const;
    bool httpuaVideoCallCanBeStarted() const;
    bool videoCallCanBeAccepted(const VQX3CallSession& session) const;
    bool callCanBeEscalatedToVideo(const VQX3CallSession& session) const;
    bool isVideoProvisioned() const;
    bool isVideoEnabled() const;
    bool isVideoAvailable() const;
    bool isVideoAvailableForSIPOnly(bool sipOnly) const;
    bool isCameraAvailable() const;
    bool isOtherPhoneActivated() const;
    bool isSharedControlEnabled() const;
    VQX3VideoType preferredVideoType() const;
    VQX3VideoType alternativeVideoType() const;
    VQX3VideoType videoTypeMatchingPreferred(bool preferred) const;
    // Whether the settings may change the camera, or show its preview, now.
    bool allowsChangeCameraSettings() const;
    bool allowsSettingsCameraPreview() const;

    void addObserver(const void* observer, NotificationCenter::Callback callback, const QString& name);
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer);

    // True when the cached value changed (and now holds the new one).
    bool updateVideoCallCanBeStarted();
    void updateVideoCallCanBeStartedWithNotification();
    bool cachedVideoCallCanBeStarted() const { return m_videoCallCanBeStarted; }
    bool hasTimerForName(const QString& name) const;

    // The owning session is going: from now on nothing is read from it.
    void sessionEnded();

private:
    std::shared_ptr<KXUser> signedInUser() const;

    mutable std::recursive_mutex m_mutex;
    VQX3CallsSession* m_session;
    // The session's settings, which answer as for no user once it has gone.
    const std::shared_ptr<const VQX3CallEngineSettings> m_settings;
    bool m_videoCallCanBeStarted = false;
    // The last availability logged, so that only its changes are.
    mutable bool m_lastAvailable = false;
    VQX3GateObservers m_observers;
};
