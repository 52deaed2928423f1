#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Calls/VQX3GateObservers.h"

#include <QString>

inline const QString VQX3NotificationAudioCallCanBeStarted = QStringLiteral("VQX3NotificationAudioCallCanBeStarted");
inline const QString VQX3NotificationAudioConferenceCallCanBeStarted =
    QStringLiteral("VQX3NotificationAudioConferenceCallCanBeStarted");

// Whether audio calls (and audio conferences) may be started or answered now. The
// gates are computed afresh on every question; views that follow one observe its
// name and hear a post when the answer changed, at most about a second late.
class VQX3AudioFeatureManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AudioFeatureManager");

    static VQX3AudioFeatureManager& sharedAudioFeatureManager();

    static bool audioCallCanBeStarted();
    static bool audioCallCanBeAccepted();
    static bool audioConferenceCallCanBeStarted();
    static bool shouldJoinWithAudioMuted();
    static bool isAudioAvailable();
    static bool isPossibleToMakeConferenceCall();
    static bool isSharedControlEstablishing();
    static bool isSharedControlEnabled();
    static bool isOtherPhoneActivated();
    static bool canConferenceCall();

    void addObserver(const void* observer, NotificationCenter::Callback callback, const QString& name);
    void removeObserver(const void* observer, const QString& name);
    void removeObserver(const void* observer);

    void verifyAudioCallCanBeStarted();
    void verifyAudioConferenceCallCanBeStarted();

    bool audioCallFeatureEnabled() const { return m_audioCallFeatureEnabled; }
    bool conferenceCallFeatureEnabled() const { return m_conferenceCallFeatureEnabled; }
    bool hasTimerForName(const QString& name) const { return m_observers.hasTimerForName(name); }

    VQX3AudioFeatureManager();

private:
    bool m_audioCallFeatureEnabled = false;
    bool m_conferenceCallFeatureEnabled = false;
    VQX3GateObservers m_observers;
};
