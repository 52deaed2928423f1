/*
 * Finds the voicemail number, places the call to it and passes on the message-waiting state.
 * create() makes the manager the service's delegate, and from then on status callbacks update the
 * stored flag, the view and, when the main window isn't active, post a notification. Session and
 * view are held weakly and locked at each use, so one that has gone is skipped.
 */
#include "VQX3VoiceMailManager.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/InstalledAnswers.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingStatus.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3AlertService.h"

// The service is set after construction because weak_from_this is empty until a shared pointer
// owns the object. The private Internal tag lets make_shared reach the public constructor while
// steering other code to create().
std::shared_ptr<VQX3VoiceMailManager> VQX3VoiceMailManager::create(std::shared_ptr<KXVoiceMessagingService> service,
                                                                   std::weak_ptr<VQX3CallsSession> session) {
    auto manager = std::make_shared<VQX3VoiceMailManager>(Internal{}, std::move(session));
    manager->setVoiceMessagingService(std::move(service));
    return manager;
}

// A null service is accepted; the voicemail number then comes from the configuration alone.
void VQX3VoiceMailManager::setVoiceMessagingService(std::shared_ptr<KXVoiceMessagingService> service) {
    m_service = std::move(service);
    if (m_service) {
        m_service->setDelegate(weak_from_this());
    }
}

void VQX3VoiceMailManager::install(std::shared_ptr<Windows> windows) { InstalledAnswers::install(std::move(windows)); }

QString VQX3VoiceMailManager::voicemailNumberString() const {
    const QString number = m_service ? m_service->voicemailNumber() : QString();
    if (!number.isEmpty()) {
        return number;
    }
    // The service had no number, so the configuration is asked, under one of two keys chosen by
    // the Mirrowel setting. An empty result is what callVoiceMailServer takes as "not configured".
    const bool mirrowel = callEngineSettings()->isMirrowelEnabled();
    return callEngineSettings()
        ->configurationValue(mirrowel ? QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber")
                                      : QStringLiteral("voiceMailConfiguration.qv900VoicemailNumber"))
        .toString();
}

QString VQX3VoiceMailManager::messageWaitingString() const {
    return m_messageWaiting ? VQX3LocalizedString("VQX3VoiceMailNewMessageTooltip", "New messages")
                            : VQX3LocalizedString("VQX3VoiceMailTooltip", "No new messages");
}

void VQX3VoiceMailManager::callVoiceMailServer() {
    const QString number = voicemailNumberString();
    if (!number.isEmpty()) {
        // When a number exists but the session or its call session manager has gone, nothing is
        // called or reported, and no alert appears: the alert is just for a missing number.
        const auto session = m_session.lock();
        if (auto calls = session ? session->callSessionManager() : nullptr) {
            calls->startCallWithNumber(number);
            VQX3Analytics::reportCallOrigination(VisualVoicemailCallOrigination);
        }
        return;
    }
    // The alert shows image type 1.
    VQX3AlertService::shared().showAlertWithMessage(
        VQX3LocalizedString("VQX3VoiceMailAlertMessage", "Voicemail not configured"), VQX3AlertImageType(1),
        QStringList{VQX3LocalizedString("VQX3Common.SettingsTitle", "Settings"),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")},
        VQX3MainWindowIdentifier, VQX3AlertService::ButtonHandler([](qint64 index) {
            // Index 0 is the Settings button, first in the list above; the other button only
            // dismisses. The windows are looked up when the button is pressed, not when the alert
            // is shown, and nothing of the manager is captured, so the alert may outlive it.
            if (const auto& windows = InstalledAnswers::installed<Windows>(); index == 0 && windows) {
                windows->openSettings();
            }
        }));
}

// The flag is stored before the view and observers are told, so reading messageWaiting() from
// either gives the new state. A null status counts as no messages waiting.
void VQX3VoiceMailManager::voiceMessagingServiceDidChangeVoiceMessagingStatus(
    const Service&, const std::shared_ptr<KXVoiceMessagingStatus>& status) {
    m_messageWaiting = status && status->isMessageWaiting();
    if (auto delegate = m_uiDelegate.lock()) {
        delegate->setVoiceMailControlState(m_messageWaiting);
    }
    const auto& windows = InstalledAnswers::installed<Windows>();
    const bool mainWindowIsKey = windows && windows->isMainWindowActive();
    // The test is on the current state, not on a change: two waiting reports in a row with the
    // main window inactive post twice. With no windows installed the main window counts as
    // inactive, so the notification is posted.
    if (m_messageWaiting && !mainWindowIsKey) {
        NotificationCenter::defaultCenter().post(VQX3VoiceMailNewMessageAvailable);
    }
}

void VQX3VoiceMailManager::voiceMessagingServiceDidBecomeAvailable(const Service&) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("voiceMessagingServiceDidBecomeAvailable:"));
}

void VQX3VoiceMailManager::voiceMessagingServiceDidBecomeUnavailable(const Service&) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("voiceMessagingServiceDidBecomeUnavailable:"));
}

// Nothing is stored, since voicemailNumberString asks the service for its number on each call.
void VQX3VoiceMailManager::voiceMessagingServiceDidChangeVoicemailNumber(const Service&, const QString&) {
    VQX3Log::debug("[%@] Called method: %@", ClassName,
                   QStringLiteral("voiceMessagingService:didChangeVoicemailNumber:"));
}
