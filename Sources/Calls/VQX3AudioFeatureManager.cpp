#include "VQX3AudioFeatureManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallsSession.h"

VQX3AudioFeatureManager::VQX3AudioFeatureManager(std::shared_ptr<const VQX3CallEngineSettings> settings)
    : m_settings(std::move(settings)), m_observers(ClassName) {}

const VQX3AudioFeatureManager& VQX3AudioFeatureManager::withoutSession() {
    // Never let go: a row may ask while the statics go.
    static const auto* none = new VQX3AudioFeatureManager(VQX3CallEngineSettings::ofSession({}));
    return *none;
}

bool VQX3AudioFeatureManager::isSharedControlEnabled() const { return m_settings->isSharedControlEnabled(); }

bool VQX3AudioFeatureManager::isOtherPhoneActivated() const { return m_settings->isOtherPhoneActivated(); }

bool VQX3AudioFeatureManager::isSharedControlEstablishing() const {
    return isSharedControlEnabled() && !m_settings->isConnectedToDeskPhone();
}

bool VQX3AudioFeatureManager::isAudioAvailable() const {
    const bool establishing = isSharedControlEstablishing();
    const bool available = !establishing && m_settings->userSIPEnabled() && !m_settings->sipCredentialsPending();
    auto& last = m_lastAudioAvailable;
    if (available != last) {
        if (available) {
            VQX3Log::debug("[%@] audio is now available.", ClassName);
        } else {
            VQX3Log::debug("[%@] audio is no longer available. SharedControlEnabling=%hhd", ClassName, establishing);
        }
        last = available;
    }
    return available;
}

bool VQX3AudioFeatureManager::canConferenceCall() const { return !m_settings->conferenceFactoryUri().isEmpty(); }

bool VQX3AudioFeatureManager::isPossibleToMakeConferenceCall() const {
    const bool sharedControl = isSharedControlEnabled();
    const bool factory = canConferenceCall();
    const bool possible = !sharedControl && !isOtherPhoneActivated() && !m_settings->sipCredentialsPending() && factory;
    auto& last = m_lastConferencePossible;
    if (possible != last) {
        if (possible) {
            VQX3Log::debug("[%@] can make conference call", ClassName);
        } else {
            VQX3Log::debug(
                "[%@] conference call is no longer available. SharedControlEnabling=%hhd , CanConferenceCall=%hhd",
                ClassName, sharedControl, factory);
        }
        last = possible;
    }
    return possible;
}

bool VQX3AudioFeatureManager::audioCallCanBeStarted() const { return isAudioAvailable(); }

bool VQX3AudioFeatureManager::audioCallCanBeAccepted() const { return isAudioAvailable(); }

bool VQX3AudioFeatureManager::audioConferenceCallCanBeStarted() const { return isPossibleToMakeConferenceCall(); }

bool VQX3AudioFeatureManager::shouldJoinWithAudioMuted() const {
    const bool muted = m_settings->muteMicrophoneWhenJoiningMeeting();
    VQX3Log::info("[%@]  should Join with audio muted %hhd. { Called from: %@ }", ClassName, muted, ClassName);
    return muted;
}

void VQX3AudioFeatureManager::addObserver(const void* observer, NotificationCenter::Callback callback,
                                          const QString& name) {
    // The cached value is not brought up to date first: the first second posts when
    // the gate is open.
    VQX3GateObservers::Poller poller;
    QString pollerName;
    if (name == VQX3NotificationAudioCallCanBeStarted) {
        poller = [this] { verifyAudioCallCanBeStarted(); };
        pollerName = QStringLiteral("verifyAudioCallCanBeStarted:");
    } else if (name == VQX3NotificationAudioConferenceCallCanBeStarted) {
        poller = [this] { verifyAudioConferenceCallCanBeStarted(); };
        pollerName = QStringLiteral("verifyAudioConferenceCallCanBeStarted:");
    }
    m_observers.addObserver(observer, name, std::move(callback), poller, {}, pollerName);
}

void VQX3AudioFeatureManager::removeObserver(const void* observer, const QString& name) {
    m_observers.removeObserver(observer, name);
}

void VQX3AudioFeatureManager::removeObserver(const void* observer) { m_observers.removeObserver(observer); }

void VQX3AudioFeatureManager::verifyAudioCallCanBeStarted() {
    const bool now = audioCallCanBeStarted();
    if (now != m_audioCallFeatureEnabled) {
        m_audioCallFeatureEnabled = now;
        NotificationCenter::defaultCenter().post(VQX3NotificationAudioCallCanBeStarted);
    }
}

void VQX3AudioFeatureManager::verifyAudioConferenceCallCanBeStarted() {
    const bool now = audioConferenceCallCanBeStarted();
    if (now != m_conferenceCallFeatureEnabled) {
        m_conferenceCallFeatureEnabled = now;
        NotificationCenter::defaultCenter().post(VQX3NotificationAudioConferenceCallCanBeStarted);
    }
}
