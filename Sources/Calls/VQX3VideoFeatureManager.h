#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3GateObservers.h"
#include "Sources/Core/VQX3VideoType.h"

#include <QString>

#include <mutex>

class VQX3CallSession;

inline const QString VQX3NotificationVideoCallCanBeStarted = QStringLiteral("VQX3NotificationVideoCallCanBeStarted");

// Whether video calls may be started, answered with video or escalated to video now,
// and which video type a new call takes. Like the audio gates, computed afresh on
// every question, with a once-a-second poller per observed name that posts changes.
class VQX3VideoFeatureManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3VideoFeatureManager");

    static VQX3VideoFeatureManager& sharedVideoFeatureManager();

    static bool videoCallCanBeStarted();
    static bool httpuaVideoCallCanBeStarted();
    static bool videoCallCanBeAccepted(const VQX3CallSession& session);
    static bool callCanBeEscalatedToVideo(const VQX3CallSession& session);
    static bool isVideoProvisioned();
    static bool isVideoEnabled();
    static bool isVideoAvailable();
    static bool isVideoAvailableForSIPOnly(bool sipOnly);
    static bool isCameraAvailable();
    static bool isOtherPhoneActivated();
    static bool isSharedControlEnabled();
    static VQX3VideoType preferredVideoType();
    static VQX3VideoType alternativeVideoType();
    static VQX3VideoType videoTypeMatchingPreferred(bool preferred);
    // Whether the settings may change the camera, or show its preview, now.
    static bool allowsChangeCameraSettings();
    static bool allowsSettingsCameraPreview();

    void addObserver(const void* observer, NotificationCenter::Callback callback, const QString& name);
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer);

    // True when the cached value changed (and now holds the new one).
    bool updateVideoCallCanBeStarted();
    void updateVideoCallCanBeStartedWithNotification();
    bool cachedVideoCallCanBeStarted() const { return m_videoCallCanBeStarted; }
    bool hasTimerForName(const QString& name) const;

    VQX3VideoFeatureManager();

private:
    mutable std::recursive_mutex m_mutex;
    bool m_videoCallCanBeStarted = false;
    VQX3GateObservers m_observers;
};
