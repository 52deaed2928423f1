#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3GateObservers.h"

#include <QString>

#include <memory>

class VQX3CallEngineSettings;

inline const QString VQX3NotificationAudioCallCanBeStarted = QStringLiteral("VQX3NotificationAudioCallCanBeStarted");
inline const QString VQX3NotificationAudioConferenceCallCanBeStarted =
    QStringLiteral("VQX3NotificationAudioConferenceCallCanBeStarted");

// Whether the user's audio calls (and audio conferences) may be started or answered
// now. The gates are computed afresh on every question from the session's settings;
// views that follow one observe its name and hear a post when the answer changed, at
// most about a second late. The session makes its one manager at the first ask and
// owns it; once the session has gone, the gates answer as for no signed-in user.
class VQX3AudioFeatureManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AudioFeatureManager");

    explicit VQX3AudioFeatureManager(std::shared_ptr<const VQX3CallEngineSettings> settings);
    VQX3AudioFeatureManager(const VQX3AudioFeatureManager&) = delete;
    VQX3AudioFeatureManager& operator=(const VQX3AudioFeatureManager&) = delete;

    // Gates that answer as for no signed-in user, for a reader that no session reaches
    // (see the callers).
    static const VQX3AudioFeatureManager& withoutSession();

    bool audioCallCanBeStarted() const;
    bool audioCallCanBeAccepted() const;
    bool audioConferenceCallCanBeStarted() const;
    bool shouldJoinWithAudioMuted() const;
    bool isAudioAvailable() const;
    bool isPossibleToMakeConferenceCall() const;
    bool isSharedControlEstablishing() const;
    bool isSharedControlEnabled() const;
    bool isOtherPhoneActivated() const;
    bool canConferenceCall() const;

    void addObserver(const void* observer, NotificationCenter::Callback callback, const QString& name);
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer);

    void verifyAudioCallCanBeStarted();
    void verifyAudioConferenceCallCanBeStarted();

    bool audioCallFeatureEnabled() const { return m_audioCallFeatureEnabled; }
    bool conferenceCallFeatureEnabled() const { return m_conferenceCallFeatureEnabled; }
    bool hasTimerForName(const QString& name) const { return m_observers.hasTimerForName(name); }

private:
    const std::shared_ptr<const VQX3CallEngineSettings> m_settings;
    bool m_audioCallFeatureEnabled = false;
    bool m_conferenceCallFeatureEnabled = false;
    // The last answers logged, so that only their changes are.
    mutable bool m_lastAudioAvailable = false;
    mutable bool m_lastConferencePossible = false;
    VQX3GateObservers m_observers;
};
