#include "VQX3TouchBarManager.h"

#include "VQX3CallTouchBarControllers.h"

#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3MessagingNotifications.h"

namespace {

class MainWindowSources final : public VQX3TouchBarManager::Sources {
public:
    MainWindowSources(std::weak_ptr<VQX3WindowManager> windows, VQX3MainWindowCallTouchBars* bars)
        : m_windows(std::move(windows)), m_bars(bars) {}
    bool mainWindowLoaded() override {
        auto windows = m_windows.lock();
        return windows && windows->mainWindowController();
    }
    VQX3TouchBarPtr keyWindowTouchBar() override { return nullptr; }
    VQX3TouchBarPtr mainWindowTouchBar() override { return m_bars ? m_bars->touchBar() : nullptr; }
    void resetTouchBar() override {}

private:
    std::weak_ptr<VQX3WindowManager> m_windows;
    VQX3MainWindowCallTouchBars* m_bars;
};

} // namespace

VQX3TouchBarManager::VQX3TouchBarManager(std::weak_ptr<VQX3WindowManager> windows, VQX3MainWindowCallTouchBars* bars)
    : VQX3TouchBarManager(std::make_unique<MainWindowSources>(std::move(windows), bars)) {}

VQX3TouchBarManager::VQX3TouchBarManager(std::unique_ptr<Sources> sources) : m_sources(std::move(sources)) {
    for (const QString& name : observedNotificationNames()) {
        m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [this](const Notification& notification) { touchBarNeedsUpdate(notification); }));
    }
}

VQX3TouchBarManager::~VQX3TouchBarManager() = default;

void VQX3TouchBarManager::touchBarNeedsUpdate(const Notification&) {
    if (touchBarAvailable()) {
        m_sources->resetTouchBar();
    }
}

QStringList VQX3TouchBarManager::observedNotificationNames() {
    return {VQX3IncomingCall,
            VQX3CallDidStartNotification,
            VQX3CallDidEndNotification,
            VQX3NotificationCallDidEstablish,
            VQX3NotificationRemoteCallEstablished,
            VQX3NotificationRemoteCallJoinDidFinish,
            VQX3CallDidHoldNotification,
            VQX3CallDidUnholdNotification,
            VQX3CallDidChangeMuteStatusNotification,
            VQX3CallDidUpdateVideoChannelsNotification,
            VQX3CallDidDeescalateToAudioNotification,
            VQX3CallDidBeginTransfer,
            VQX3ConferenceDidUpdateCapabilitiesNotification,
            VQX3CallServiceDidBecomeUnavailableNotification,
            VQX3CallDisplayNameChanged,
            VQX3NotificationConferenceDidChangeRecordingStatus,
            VQX3NotificationCallWasIgnored,
            VQX3QIBDidFinishRecordingToFile};
}

VQX3TouchBarPtr VQX3TouchBarManager::chooseTouchBar(bool mainWindowLoaded, bool available,
                                                    const VQX3TouchBarPtr& keyWindowBar,
                                                    const VQX3TouchBarPtr& mainWindowBar) {
    if (!mainWindowLoaded || !available) {
        return nullptr;
    }
    if (!keyWindowBar) {
        return mainWindowBar;
    }
    if (mainWindowBar && mainWindowBar->priority() > keyWindowBar->priority()) {
        return mainWindowBar;
    }
    return keyWindowBar;
}

VQX3TouchBarPtr VQX3TouchBarManager::makeTouchBar() const {
    return chooseTouchBar(m_sources->mainWindowLoaded(), touchBarAvailable(), m_sources->keyWindowTouchBar(),
                          m_sources->mainWindowTouchBar());
}
