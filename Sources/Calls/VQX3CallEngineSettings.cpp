#include "VQX3CallEngineSettings.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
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

std::shared_ptr<VQX3Config> engineCurrentConfig() {
    auto factory = VQX3Container::defaultContainer()->component<VQX3ConfigFactory>();
    return factory ? factory->currentConfig() : nullptr;
}

std::shared_ptr<VQXLClient> engineClient() { return VQX3Container::defaultContainer()->component<VQXLClient>(); }

} // namespace

namespace VQX3CallEngineSettings {

QVariant configurationValue(const QString& keyPath) {
    if (const auto& provider = *engineValueProvider()) {
        return provider(keyPath);
    }
    auto client = engineClient();
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->valueForKeyPath(keyPath) : QVariant();
}

QString sipUserName() { return configurationValue(QStringLiteral("sipConfiguration.sipUsername")).toString(); }

bool isMirrowelEnabled() { return configurationValue(QStringLiteral("sipConfiguration.enableMirrowel")).toBool(); }

QString conferenceFactoryUri() {
    return configurationValue(QStringLiteral("conferenceConfiguration.conferenceFactoryUri")).toString();
}

bool blockCameraWhenJoiningMeeting() {
    auto config = engineCurrentConfig();
    return config && config->blockCameraWhenJoiningMeeting();
}

bool muteMicrophoneWhenJoiningMeeting() {
    auto config = engineCurrentConfig();
    return config && config->muteMicrophoneWhenJoiningMeeting();
}

bool pauseITunesOnCall() {
    auto config = engineCurrentConfig();
    return config && config->calls().pauseITunesOnCall();
}

quint64 sharedControlMode() {
    auto config = engineCurrentConfig();
    return config ? config->calls().sharedControlMode() : 0;
}

bool isSharedControlEnabled() { return sharedControlMode() == VQX3SharedControlManager::DeskPhoneMode; }

bool isConnectedToDeskPhone() {
    auto connection = VQX3Container::defaultContainer()->component<VQX3ConnectionManager>();
    auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isConnectedToEndpoint();
}

bool isOtherPhoneActivated() {
    // The other-phone activation keeps its mode while it is on.
    return sharedControlMode() == VQX3SharedControlManager::OtherPhoneMode;
}

bool sipCredentialsPending() {
    auto client = engineClient();
    auto mediator = client ? client->credentialMediator() : nullptr;
    auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::Sip) : nullptr;
    return cache && cache->hasPendingRequests();
}

bool userSIPEnabled() {
    if (const auto& provider = *engineValueProvider()) {
        const QVariant value = provider(QStringLiteral("userSIPEnabled"));
        return value.isValid() ? value.toBool() : true;
    }
    auto client = engineClient();
    return client && client->userSIPEnabled();
}

ScreenState screenState() {
    auto& monitor = *engineScreenMonitor();
    if (!monitor) {
        monitor = std::make_shared<VQX3ScreenStateMonitor>();
    }
    return {monitor->screenLocked(), monitor->screenSleeps(), monitor->screenSaverStateActive(),
            monitor->userSessionStateActive()};
}

bool screenAllowsAutoAnswer() {
    const ScreenState state = screenState();
    return !state.screenLocked && !state.screenSleeps && !state.screenSaverActive && state.userSessionActive;
}

void setConfigurationValueProvider(ValueProvider provider) { *engineValueProvider() = std::move(provider); }

} // namespace VQX3CallEngineSettings
