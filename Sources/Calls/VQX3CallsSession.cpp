#include "VQX3CallsSession.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3OtherPhonesProvider.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"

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
