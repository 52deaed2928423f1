#include "VQX3AudioFeatureManager.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"

namespace {
struct AudioGateLastResults {
    bool audioAvailable = false;
    bool conferencePossible = false;
};
SharedSlot<AudioGateLastResults>& audioGateLastResults() {
    static SharedSlot<AudioGateLastResults> slot;
    return slot;
}
} // namespace

VQX3AudioFeatureManager::VQX3AudioFeatureManager() : m_observers(ClassName) {}

VQX3AudioFeatureManager& VQX3AudioFeatureManager::sharedAudioFeatureManager() {
    static SharedSlot<std::unique_ptr<VQX3AudioFeatureManager>> slot;
    auto& manager = *slot;
    if (!manager) {
        manager = std::make_unique<VQX3AudioFeatureManager>();
    }
    return *manager;
}

bool VQX3AudioFeatureManager::isSharedControlEnabled() {
    return VQX3CallEngineSettings::overDefaultGraph().isSharedControlEnabled();
}

bool VQX3AudioFeatureManager::isOtherPhoneActivated() {
    return VQX3CallEngineSettings::overDefaultGraph().isOtherPhoneActivated();
}

bool VQX3AudioFeatureManager::isSharedControlEstablishing() {
    return isSharedControlEnabled() && !VQX3CallEngineSettings::overDefaultGraph().isConnectedToDeskPhone();
}

bool VQX3AudioFeatureManager::isAudioAvailable() {
    const bool establishing = isSharedControlEstablishing();
    const bool available = !establishing && VQX3CallEngineSettings::overDefaultGraph().userSIPEnabled() &&
                           !VQX3CallEngineSettings::overDefaultGraph().sipCredentialsPending();
    auto& last = audioGateLastResults()->audioAvailable;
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

bool VQX3AudioFeatureManager::canConferenceCall() {
    return !VQX3CallEngineSettings::overDefaultGraph().conferenceFactoryUri().isEmpty();
}

bool VQX3AudioFeatureManager::isPossibleToMakeConferenceCall() {
    const bool sharedControl = isSharedControlEnabled();
    const bool factory = canConferenceCall();
    const bool possible = !sharedControl && !isOtherPhoneActivated() &&
                          !VQX3CallEngineSettings::overDefaultGraph().sipCredentialsPending() && factory;
    auto& last = audioGateLastResults()->conferencePossible;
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

bool VQX3AudioFeatureManager::audioCallCanBeStarted() { return isAudioAvailable(); }

bool VQX3AudioFeatureManager::audioCallCanBeAccepted() { return isAudioAvailable(); }

bool VQX3AudioFeatureManager::audioConferenceCallCanBeStarted() { return isPossibleToMakeConferenceCall(); }

bool VQX3AudioFeatureManager::shouldJoinWithAudioMuted() {
    const bool muted = VQX3CallEngineSettings::overDefaultGraph().muteMicrophoneWhenJoiningMeeting();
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
