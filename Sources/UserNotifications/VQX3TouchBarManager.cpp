#include "VQX3TouchBarManager.h"

VQX3TouchBarManager::VQX3TouchBarManager(Sources sources) : m_sources(std::move(sources)) {
    for (const QString& name : observedNotificationNames()) {
        m_observers.push_back(NotificationCenter::defaultCenter().addObserver(name, [this](const Notification&) {
            if (touchBarAvailable() && m_sources.resetTouchBar) {
                m_sources.resetTouchBar();
            }
        }));
    }
}

VQX3TouchBarManager::~VQX3TouchBarManager() = default;

QStringList VQX3TouchBarManager::observedNotificationNames() {
    return {QStringLiteral("VQX3IncomingCall"),
            QStringLiteral("VQX3CallDidStartNotification"),
            QStringLiteral("VQX3CallDidEndNotification"),
            QStringLiteral("VQX3NotificationCallDidEstablish"),
            QStringLiteral("VQX3NotificationRemoteCallEstablished"),
            QStringLiteral("VQX3NotificationRemoteCallJoinDidFinish"),
            QStringLiteral("VQX3CallDidHoldNotification"),
            QStringLiteral("VQX3CallDidUnholdNotification"),
            QStringLiteral("VQX3CallDidChangeMuteStatusNotification"),
            QStringLiteral("VQX3CallDidUpdateVideoChannelsNotification"),
            QStringLiteral("VQX3CallDidDeescalateToAudioNotification"),
            QStringLiteral("VQX3CallDidBeginTransfer"),
            QStringLiteral("VQX3ConferenceDidUpdateCapabilitiesNotification"),
            QStringLiteral("VQX3CallServiceDidBecomeUnavailableNotification"),
            QStringLiteral("VQX3CallDisplayNameChanged"),
            QStringLiteral("VQX3NotificationConferenceDidChangeRecordingStatus"),
            QStringLiteral("VQX3NotificationCallWasIgnored"),
            QStringLiteral("VQX3QIBDidFinishRecordingToFile")};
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
