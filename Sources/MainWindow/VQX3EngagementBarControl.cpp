// Whether the screen-edge bar shows, as the preference and the application mode say.

#include "VQX3EngagementBarControl.h"

#include "Sources/MainWindow/VQX3MainWindowSession.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3EngagementBarPresenting.h"
#include "Sources/MainWindow/VQX3WindowManager.h"

VQX3EngagementBarControl::VQX3EngagementBarControl(VQX3WindowManager& manager,
                                                   std::shared_ptr<VQX3MainWindowSession> session)
    : m_manager(manager), m_session(std::move(session)) {
    Q_ASSERT(m_session);
}

void VQX3EngagementBarControl::showEngagementBar() {
    VQX3Log::info("[%@] Called method: %@", VQX3WindowManager::ClassName, QStringLiteral("showEngagementBar"));
    if (auto presenter = m_engagementBarPresenter.lock()) {
        presenter->showEngagementBar();
    }
}

void VQX3EngagementBarControl::closeEngagementBar() {
    VQX3Log::info("[%@] Called method: %@", VQX3WindowManager::ClassName, QStringLiteral("closeEngagementBar"));
    if (auto presenter = m_engagementBarPresenter.lock()) {
        presenter->closeEngagementBar();
    }
}

bool VQX3EngagementBarControl::engagementBarShownFor(qint64 visibilityType, VQXLApplicationMode mode) {
    return mode == VQXLApplicationMode::Full &&
           (visibilityType == EngagementBarShown || visibilityType == EngagementBarAutohidden);
}

void VQX3EngagementBarControl::updateEngagementBarVisibility() {
    if (!m_manager.isMainWindowShown()) {
        return;
    }
    auto factory = m_session->configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    auto client = m_session->client();
    const bool shown =
        config && client &&
        engagementBarShownFor(config->application().engagementBarVisibilityType(), client->applicationMode());
    if (shown) {
        showEngagementBar();
    } else {
        closeEngagementBar();
    }
}
