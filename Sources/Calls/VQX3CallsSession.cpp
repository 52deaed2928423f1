#include "VQX3CallsSession.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "Sources/Devices/VQX3Devices.h"

namespace {

class DefaultGraphSession final : public VQX3CallsSession {
public:
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() override {
        return component<VQX3CallSessionManager>();
    }
    std::shared_ptr<VQX3ConnectionManager> connectionManager() override { return component<VQX3ConnectionManager>(); }
    std::shared_ptr<VQX3Devices> devices() override { return component<VQX3Devices>(); }
    std::shared_ptr<VQXLClient> client() override { return component<VQXLClient>(); }
    std::shared_ptr<VQX3ConfigFactory> configFactory() override { return component<VQX3ConfigFactory>(); }
    VQX3ErrorPosting& errorPosts() override { return VQX3ErrorCenter::sharedInstance(); }

private:
    template <class T>
    static std::shared_ptr<T> component() {
        return VQX3Container::defaultContainer()->component<T>();
    }
};

} // namespace

VQX3CallsSession::VQX3CallsSession() = default;

VQX3CallsSession::~VQX3CallsSession() {
    if (m_videoFeatureManager) {
        m_videoFeatureManager->sessionEnded();
    }
    if (m_callEngineSettings) {
        m_callEngineSettings->sessionEnded();
    }
    if (m_otherPhonesProvider) {
        m_otherPhonesProvider->sessionEnded();
    }
}

std::shared_ptr<VQX3OtherPhonesProvider> VQX3CallsSession::otherPhonesProvider() {
    if (!m_otherPhonesProvider) {
        m_otherPhonesProvider = VQX3OtherPhonesProvider::make(*this);
    }
    return m_otherPhonesProvider;
}

std::shared_ptr<VQX3CallEngineSettings> VQX3CallsSession::sharedCallEngineSettings() {
    std::call_once(m_callEngineSettingsMade,
                   [this] { m_callEngineSettings = std::make_shared<VQX3CallEngineSettings>(*this); });
    return m_callEngineSettings;
}

VQX3CallEngineSettings& VQX3CallsSession::callEngineSettings() { return *sharedCallEngineSettings(); }

std::shared_ptr<VQX3AudioFeatureManager> VQX3CallsSession::sharedAudioFeatureManager() {
    std::call_once(m_audioFeatureManagerMade, [this] {
        m_audioFeatureManager = std::make_shared<VQX3AudioFeatureManager>(sharedCallEngineSettings());
    });
    return m_audioFeatureManager;
}

VQX3AudioFeatureManager& VQX3CallsSession::audioFeatureManager() { return *sharedAudioFeatureManager(); }

std::shared_ptr<VQX3VideoFeatureManager> VQX3CallsSession::sharedVideoFeatureManager() {
    std::call_once(m_videoFeatureManagerMade,
                   [this] { m_videoFeatureManager = std::make_shared<VQX3VideoFeatureManager>(*this); });
    return m_videoFeatureManager;
}

VQX3VideoFeatureManager& VQX3CallsSession::videoFeatureManager() { return *sharedVideoFeatureManager(); }

std::weak_ptr<VQX3CallsSession> VQX3CallsSession::overDefaultGraph() {
    // The slot is never let go (the managers that read it may outlive every static); a
    // reset of the shared instances puts a fresh session in it, so that its gates start
    // from their first state as the shared gates always have.
    using Slot = SharedSlot<std::shared_ptr<VQX3CallsSession>>;
    static const auto* slot =
        new Slot(std::make_shared<std::shared_ptr<VQX3CallsSession>>(std::make_shared<DefaultGraphSession>()),
                 [](std::shared_ptr<VQX3CallsSession>& session) { session = std::make_shared<DefaultGraphSession>(); });
    return **slot;
}
