#include "VQX3TouchBarManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Sources/Core/VQX3MessagingNotifications.h"

VQX3TouchBarManager::VQX3TouchBarManager(Sources sources) : m_sources(std::move(sources)) {
    for (const QString& name : observedNotificationNames()) {
        m_observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [this](const Notification& notification) { touchBarNeedsUpdate(notification); }));
    }
}

VQX3TouchBarManager::~VQX3TouchBarManager() = default;

void VQX3TouchBarManager::touchBarNeedsUpdate(const Notification&) {
    if (touchBarAvailable() && m_sources.resetTouchBar) {
        m_sources.resetTouchBar();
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
    const bool loaded = m_sources.mainWindowLoaded && m_sources.mainWindowLoaded();
    return chooseTouchBar(loaded, touchBarAvailable(),
                          m_sources.keyWindowTouchBar ? m_sources.keyWindowTouchBar() : nullptr,
                          m_sources.mainWindowTouchBar ? m_sources.mainWindowTouchBar() : nullptr);
}
