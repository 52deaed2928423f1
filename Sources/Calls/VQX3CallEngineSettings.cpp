/*
 * Answers the call engine's questions by walking from the session to its client, configuration or
 * connection at each call, with a fallback when a link of that chain is missing. The session
 * pointer is raw, so it is followed under the mutex and sessionEnded() clears it under the same
 * mutex. Two process-wide slots lie outside any session: a value provider that takes precedence
 * over the provisioned configuration, and the screen monitor.
 */
#include "VQX3CallEngineSettings.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3ScreenStateMonitor.h"

namespace {

SharedSlot<VQX3CallEngineSettings::ValueProvider>& engineValueProvider() {
    static SharedSlot<VQX3CallEngineSettings::ValueProvider> slot;
    return slot;
}

SharedSlot<std::shared_ptr<VQX3ScreenStateMonitor>>& engineScreenMonitor() {
    static SharedSlot<std::shared_ptr<VQX3ScreenStateMonitor>> slot;
    return slot;
}

} // namespace

// The session is not owned; it has to call sessionEnded() before it is destroyed, or later answers
// would follow a dangling pointer.
VQX3CallEngineSettings::VQX3CallEngineSettings(VQX3CallsSession& session) : m_session(&session) {}

VQX3CallEngineSettings::VQX3CallEngineSettings() : m_session(nullptr) {}

std::shared_ptr<const VQX3CallEngineSettings>
VQX3CallEngineSettings::ofSession(const std::weak_ptr<VQX3CallsSession>& session) {
    if (auto locked = session.lock()) {
        return locked->sharedCallEngineSettings();
    }
    // Allocated once and never freed, so it can still be handed out while other static objects are
    // being destroyed at exit.
    static const auto* none =
        new std::shared_ptr<const VQX3CallEngineSettings>(std::make_shared<VQX3CallEngineSettings>());
    return *none;
}

void VQX3CallEngineSettings::sessionEnded() {
    // Waits for an answer in progress on another thread. Once this returns, no getter reaches the
    // session any more.
    std::lock_guard lock(m_mutex);
    m_session = nullptr;
}

QVariant VQX3CallEngineSettings::configurationValue(const QString& keyPath) const {
    // With a provider set, the session is not consulted at all, even for a key the provider does
    // not know. The provider runs before the mutex is taken.
    if (const auto& provider = *engineValueProvider()) {
        return provider(keyPath);
    }
    std::lock_guard lock(m_mutex);
    auto client = m_session ? m_session->client() : nullptr;
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->valueForKeyPath(keyPath) : QVariant();
}

QString VQX3CallEngineSettings::sipUserName() const {
    // An absent value is an invalid QVariant, which toString() turns into an empty string and
    // toBool() into false.
    return configurationValue(QStringLiteral("sipConfiguration.sipUsername")).toString();
}

bool VQX3CallEngineSettings::isMirrowelEnabled() const {
    return configurationValue(QStringLiteral("sipConfiguration.enableMirrowel")).toBool();
}

QString VQX3CallEngineSettings::conferenceFactoryUri() const {
    return configurationValue(QStringLiteral("conferenceConfiguration.conferenceFactoryUri")).toString();
}

namespace {

// Callers hold m_mutex, both while passing the session and while reading the returned config; the
// helper takes no lock of its own.
std::shared_ptr<VQX3Config> currentConfigOf(VQX3CallsSession* session) {
    auto factory = session ? session->configFactory() : nullptr;
    return factory ? factory->currentConfig() : nullptr;
}

} // namespace

bool VQX3CallEngineSettings::blockCameraWhenJoiningMeeting() const {
    std::lock_guard lock(m_mutex);
    auto config = currentConfigOf(m_session);
    return config && config->blockCameraWhenJoiningMeeting();
}

bool VQX3CallEngineSettings::muteMicrophoneWhenJoiningMeeting() const {
    std::lock_guard lock(m_mutex);
    auto config = currentConfigOf(m_session);
    return config && config->muteMicrophoneWhenJoiningMeeting();
}

bool VQX3CallEngineSettings::pauseITunesOnCall() const {
    std::lock_guard lock(m_mutex);
    auto config = currentConfigOf(m_session);
    return config && config->calls().pauseITunesOnCall();
}

quint64 VQX3CallEngineSettings::sharedControlMode() const {
    std::lock_guard lock(m_mutex);
    auto config = currentConfigOf(m_session);
    // Without a configuration the mode is 0.
    return config ? config->calls().sharedControlMode() : 0;
}

bool VQX3CallEngineSettings::isSharedControlEnabled() const {
    // No lock here: sharedControlMode() takes it and returns a plain number, which needs no
    // protection afterwards.
    return sharedControlMode() == VQX3SharedControlManager::DeskPhoneMode;
}

bool VQX3CallEngineSettings::isConnectedToDeskPhone() const {
    std::lock_guard lock(m_mutex);
    auto connection = m_session ? m_session->connectionManager() : nullptr;
    auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isConnectedToEndpoint();
}

bool VQX3CallEngineSettings::isOtherPhoneActivated() const {
    // The other-phone activation keeps its mode while it is on.
    return sharedControlMode() == VQX3SharedControlManager::OtherPhoneMode;
}

bool VQX3CallEngineSettings::sipCredentialsPending() const {
    std::lock_guard lock(m_mutex);
    auto client = m_session ? m_session->client() : nullptr;
    auto mediator = client ? client->credentialMediator() : nullptr;
    auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip) : nullptr;
    // A missing client, mediator or cache counts as no prompt pending.
    return cache && cache->hasPendingRequests();
}

bool VQX3CallEngineSettings::userSIPEnabled() const {
    if (const auto& provider = *engineValueProvider()) {
        const QVariant value = provider(QStringLiteral("userSIPEnabled"));
        // The two sources differ when nothing is known: a provider without this key means enabled,
        // while a session without a client means disabled.
        return value.isValid() ? value.toBool() : true;
    }
    std::lock_guard lock(m_mutex);
    auto client = m_session ? m_session->client() : nullptr;
    return client && client->userSIPEnabled();
}

VQX3CallEngineSettings::ScreenState VQX3CallEngineSettings::screenState() {
    auto& monitor = *engineScreenMonitor();
    // The monitor is made at the first question and kept for the life of the process, so its
    // creation is paid for once.
    if (!monitor) {
        monitor = std::make_shared<VQX3ScreenStateMonitor>();
    }
    return {monitor->screenLocked(), monitor->screenSleeps(), monitor->screenSaverStateActive(),
            monitor->userSessionStateActive()};
}

bool VQX3CallEngineSettings::screenAllowsAutoAnswer() {
    // One failing condition is enough to refuse: an unlocked, awake screen with the screen saver
    // running gives false.
    const ScreenState state = screenState();
    return !state.screenLocked && !state.screenSleeps && !state.screenSaverActive && state.userSessionActive;
}

void VQX3CallEngineSettings::setConfigurationValueProvider(ValueProvider provider) {
    *engineValueProvider() = std::move(provider);
}
