#include "VQX3ConferenceModeratorTouchBarController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/UserNotifications/VQX3TouchBar.h"

#include <utility>

VQX3ConferenceModeratorTouchBarController::VQX3ConferenceModeratorTouchBarController(
    std::weak_ptr<VQX3CallSessionManager> calls)
    : m_calls(std::move(calls)) {
    createViews();
}

void VQX3ConferenceModeratorTouchBarController::createViews() {
    m_recordButton = {VQX3LocalizedString("VQX3TouchBar.startRecordingConference.buttonTitle", "Start recording"),
                      QStringLiteral("ic_touchbar_record"), false};
    m_silenceAllButton = {VQX3LocalizedString("VQX3TouchBar.silenceAll.buttonTitle", "Silence all"),
                          QStringLiteral("ic_touchbar_mute_audio"), false};
}

std::shared_ptr<VQX3TouchBar> VQX3ConferenceModeratorTouchBarController::touchBar() const {
    if (!touchBarAvailable()) {
        // Said once: the strip will not appear later in the session.
        static bool told = false;
        if (!std::exchange(told, true)) {
            VQX3Log::info("[%@] No touch bar is available. { Called from: %@ }", ClassName, QStringLiteral("touchBar"));
        }
        return nullptr;
    }
    return std::make_shared<VQX3TouchBar>();
}

std::optional<VQX3ConferenceModeratorTouchBarController::Item>
VQX3ConferenceModeratorTouchBarController::touchBarMakeItemForIdentifier(const QString& identifier) const {
    if (identifier != GroupItemIdentifier) {
        return std::nullopt;
    }
    return Item{
        GroupItemIdentifier,
        VQX3LocalizedString("VQX3TouchBar.coferenceModeratorTouchBar.customizationLabel", "Conference moderator"),
        {Item{RecordItemIdentifier,
              VQX3LocalizedString("VQX3TouchBar.recordConference.customizationLabel", "Record conference"),
              {}},
         Item{SilenceAllItemIdentifier,
              VQX3LocalizedString("VQX3TouchBar.silenceAll.customizationLabel", "Silence all"),
              {}}}};
}

void VQX3ConferenceModeratorTouchBarController::setCallId(qint64 callId) {
    m_callId = callId;
    m_tokens.clear();
    auto& center = NotificationCenter::defaultCenter();
    for (const QString& name :
         {VQX3NotificationConferenceDidChangeRecordingStatus, VQX3ConferenceDidUpdateCapabilitiesNotification}) {
        m_tokens.push_back(center.addObserver(name, [this](const Notification& notification) {
            if (notification.object.toLongLong() == m_callId) {
                updateViews();
            }
        }));
    }
    updateViews();
}

std::shared_ptr<VQX3CallSession> VQX3ConferenceModeratorTouchBarController::callSession() const {
    auto sessions = m_calls.lock();
    return sessions && m_callId != 0 ? sessions->callSessionWithID(m_callId) : nullptr;
}

void VQX3ConferenceModeratorTouchBarController::updateViews() {
    auto session = callSession();
    m_recordButton.enabled = session && session->moderation().recordingCapabilityAllowed();
    m_silenceAllButton.enabled = session && session->moderation().muteEveryoneCapabilityAllowed();
    // A press resumes a paused recording, so the button says so.
    if (session && session->moderation().isConferenceRecordingPaused()) {
        m_recordButton.title =
            VQX3LocalizedString("VQX3TouchBar.resumeRecordingConference.buttonTitle", "Resume recording");
    } else if (session && session->moderation().isConferenceRecordingActive()) {
        m_recordButton.title =
            VQX3LocalizedString("VQX3TouchBar.stopRecordingConference.buttonTitle", "Stop recording");
    } else {
        m_recordButton.title =
            VQX3LocalizedString("VQX3TouchBar.startRecordingConference.buttonTitle", "Start recording");
    }
}

void VQX3ConferenceModeratorTouchBarController::recordClicked() {
    auto session = callSession();
    if (!session) {
        return;
    }
    // The strip never asks for a name: it starts, stops or resumes.
    if (session->moderation().isConferenceRecordingPaused()) {
        session->moderation().togglePauseConferenceRecording();
    } else {
        session->moderation().toggleConferenceRecording();
    }
}

void VQX3ConferenceModeratorTouchBarController::silenceAllClicked() {
    if (auto session = callSession()) {
        session->moderation().conferenceModeratorMuteAllParticipants();
    }
}
