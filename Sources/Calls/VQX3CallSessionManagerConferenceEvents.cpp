/*
 * Turns conference events into application notifications and, for some events, updates the call
 * session that the conference belongs to. A handler typically traces its name, looks up the
 * session with callSessionForConference and posts a notification carrying the call id, or 0 when
 * no session matches. The two layout events instead post the conference object itself, and a
 * change in dropped participants is only logged. State kept between events is small: the queue of
 * numbers for a one-time-PIN conference with its flag, m_hasStartedConference, and the last
 * streaming status per call id. The queue is dialled through addParticipants once the participant
 * list becomes available.
 */
#include "VQX3CallSessionManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

namespace {

// The conference's encryption status that means encrypted.
constexpr int VQX3CallSessionManagerEncryptedStatus = 3;
// The conference's streaming status while it is streamed.
constexpr int VQX3CallSessionManagerStreamingStatus = 2;
// Queued participants of a one-time-PIN conference are dialled a moment after it started.
constexpr double VQX3CallSessionManagerQueuedParticipantsDelay = 1.0;

// Leaves a debug trace of the event being handled. The selector is converted with fromLatin1, so
// it must be plain Latin-1 text.
void conferenceEventsLogCalled(const char* selector) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSessionManager::ClassName, QString::fromLatin1(selector));
}

} // namespace

// Only announces the start. Queued participants are not dialled from here: that waits in
// conferenceCapabilitiesDidChange until the participant list may be retrieved.
void VQX3CallSessionManager::conferenceDidStart(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceDidStart:");
    auto session = callSessionForConference(conference);
    post(VQX3NotificationConferenceDidStart, session ? session->callId() : 0);
}

// Treats permission to retrieve the participant list as the sign that escalation to a conference
// is complete. This can arrive more than once: the escalation notification is then posted again,
// but the queued numbers are dialled only the first time, because the queue and its flag are
// cleared together.
void VQX3CallSessionManager::conferenceCapabilitiesDidChange(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceCapabilitiesDidChange:");
    auto session = callSessionForConference(conference);
    const qint64 callId = session ? session->callId() : 0;
    // The conference is tested before it is dereferenced, since the handler goes on to post its
    // final notification even for a null one.
    if (session && conference && KXCapability::isAllowed(conference->retrieveParticipantListCapability())) {
        session->setStartEscalationToConference(false);
        post(VQX3NotificationEscalationToConference, callId);
        if (m_conferenceRequiredOTP) {
            // The numbers are moved out and the flag is reset now, not when the delay ends.
            // Otherwise a second capability change within that second would schedule the same
            // numbers again and dial everyone twice.
            const QStringList numbers = std::exchange(m_conferenceParticipantNumbers, QStringList());
            m_conferenceRequiredOTP = false;
            VQX3Log::info("[%@] Will add enqueued participants in one second", ClassName);
            // A weak reference keeps the delayed block from prolonging the manager's life; if the
            // manager is gone when the block runs, nobody is dialled. weak_from_this needs the
            // manager to be owned by a shared_ptr, or the lock below always fails.
            std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
            dispatchAfter(VQX3CallSessionManagerQueuedParticipantsDelay, [weak, numbers, callId] {
                if (auto self = weak.lock()) {
                    // Passes the call id, not the session, so addParticipants looks the session up
                    // again after the delay. If the call has ended by then, every number comes
                    // back as failed and is logged. An empty queue still completes, with an empty
                    // failure list, and logs nothing.
                    self->addParticipants(numbers, callId, [](const QStringList& failed) {
                        if (!failed.isEmpty()) {
                            VQX3Log::error("[%@] Participants could not be added: %@", ClassName,
                                           failed.join(QStringLiteral(", ")));
                        }
                    });
                }
            });
        }
        // Cleared whenever the participant list is allowed, whether or not a one-time PIN was
        // needed.
        m_hasStartedConference = false;
    }
    // Outside the capability check on purpose of scope: the layout is set up again on every
    // capability change, even when the participant list is not allowed.
    if (session) {
        session->initializeVideoLayout();
    }
    // Posted last, so the session's escalation flag and layout call are already dealt with when
    // observers hear of the change. It goes out even without a session, with call id 0.
    post(VQX3ConferenceDidUpdateCapabilitiesNotification, callId);
}

void VQX3CallSessionManager::conferenceDidChangeLockStatus(const KXConferenceDelegate::Conference& conference,
                                                           bool locked) {
    conferenceEventsLogCalled("conference:didChangeLockStatus:");
    auto session = callSessionForConference(conference);
    post(VQX3NotificationConferenceDidChangeLockStatus, session ? session->callId() : 0,
         {{QStringLiteral("locked"), locked}});
}

void VQX3CallSessionManager::conferenceDidChangeRecordingStatus(const KXConferenceDelegate::Conference& conference,
                                                                KXConferenceRecordingStatus status) {
    conferenceEventsLogCalled("conference:didChangeRecordingStatus:");
    auto session = callSessionForConference(conference);
    post(VQX3NotificationConferenceDidChangeRecordingStatus, session ? session->callId() : 0,
         {{QStringLiteral("KXConferenceRecordingStatus"), int(status)}});
}

// The new layout value is ignored and no session is looked up. Observers receive the conference as
// the notification's object and must read the layout from it, unlike those of the events that
// carry a call id.
void VQX3CallSessionManager::conferenceDidChangeVideoLayout(const KXConferenceDelegate::Conference& conference,
                                                            KXVideoLayout) {
    conferenceEventsLogCalled("conference:didChangeVideoLayout:");
    NotificationCenter::defaultCenter().post(VQX3ConferenceDidChangeVideoLayoutNotification,
                                             QVariant::fromValue(conference));
}

void VQX3CallSessionManager::conferenceDidChangeSupportedVideoLayouts(
    const KXConferenceDelegate::Conference& conference, const QList<int>& layouts) {
    conferenceEventsLogCalled("conference:didChangeSupportedVideoLayouts:");
    NotificationCenter::defaultCenter().post(VQX3ConferenceDidChangeSupportedVideoLayoutsNotification,
                                             QVariant::fromValue(conference));
    VQX3Log::info("[%@] Availabe layouts:. { Called from: %@ }", ClassName, ClassName);
    for (int index = 0; index < layouts.size(); ++index) {
        VQX3Log::info("[%@] %ld: %@. { Called from: %@ }", ClassName, qint64(index), QString::number(layouts.at(index)),
                      ClassName);
    }
    // The set of layouts to choose from has changed, so the session's layout is initialized again.
    // This follows the notification, so observers should not rely on it having happened yet.
    if (auto session = callSessionForConference(conference)) {
        session->initializeVideoLayout();
    }
}

void VQX3CallSessionManager::conferenceDidChangeEncryptionStatus(const KXConferenceDelegate::Conference& conference,
                                                                 int status) {
    conferenceEventsLogCalled("conference:didChangeEncryptionStatus:");
    VQX3Log::info("[%@]  %ld", ClassName, qint64(status));
    auto session = callSessionForConference(conference);
    // Observers get a plain boolean instead of the raw status: 3 gives true, while any other
    // value, such as 2, gives false.
    post(VQX3ConferenceDidChangeEncryptionStatusNotification, session ? session->callId() : 0,
         {{VQX3EncryptionEnabledNotficationKey, status == VQX3CallSessionManagerEncryptedStatus}});
}

void VQX3CallSessionManager::conferenceParticipantsDidChange(const KXConferenceDelegate::Conference& conference,
                                                             KXConferenceDelegate::ChangeType type,
                                                             const KXConferenceDelegate::Participants& participants) {
    conferenceEventsLogCalled("conference:participantsDidChange:changedParticipants:");
    VQX3Log::debug("[%@] Conference active participants did change. Operation type '%lu', changed participants "
                   "'%@'. { Called from: %@ }",
                   ClassName, qulonglong(type), QString::number(participants.size()), ClassName);
    auto session = callSessionForConference(conference);
    // Posted before the session refreshes its conference properties, whereas the
    // pending-participants handler refreshes first. An observer of this notification should not
    // count on refreshed properties.
    post(VQX3ConferenceDidChangeParticipants, session ? session->callId() : 0);
    if (session) {
        session->updateConferenceProperties();
    }
}

// Only logs the change type and the number of participants; no session is touched and no
// notification is posted.
void VQX3CallSessionManager::conferenceDroppedParticipantsDidChange(
    const KXConferenceDelegate::Conference&, KXConferenceDelegate::ChangeType type,
    const KXConferenceDelegate::Participants& participants) {
    conferenceEventsLogCalled("conference:droppedParticipantsDidChange:changedParticipants:");
    VQX3Log::debug("[%@] Conference dropped participants did change. Operation type '%lu', changed participants "
                   "'%@'. { Called from: %@ }",
                   ClassName, qulonglong(type), QString::number(participants.size()), ClassName);
}

void VQX3CallSessionManager::conferencePendingParticipantsDidChange(
    const KXConferenceDelegate::Conference& conference, KXConferenceDelegate::ChangeType type,
    const KXConferenceDelegate::Participants& participants) {
    conferenceEventsLogCalled("conference:pendingParticipantsDidChange:changedParticipants:");
    VQX3Log::debug("[%@] Conference pending participants did change. Operation type '%lu', changed participants "
                   "'%@'. { Called from: %@ }",
                   ClassName, qulonglong(type), QString::number(participants.size()), ClassName);
    auto session = callSessionForConference(conference);
    // The session is refreshed before the notification below, so an observer that reads its
    // conference properties finds the update already requested.
    if (session) {
        session->updateConferenceProperties();
    }
    post(VQX3ConferenceDidChangePendingParticipants, session ? session->callId() : 0);
}

// Notifies only when streaming is entered or left, not on every status change. From 0 to 2 posts,
// a repeated 2 does not, 2 to 1 posts, and 1 to 0 does not, because neither side is the streaming
// status.
void VQX3CallSessionManager::conferenceDidChangeStreamingStatus(const KXConferenceDelegate::Conference& conference,
                                                                int status) {
    conferenceEventsLogCalled("conference:didChangeStreamingStatus:");
    auto session = callSessionForConference(conference);
    const qint64 callId = session ? session->callId() : 0;
    // A call id not seen before counts as status 0. Conferences without a session share the entry
    // for id 0.
    const int previous = m_streamingStatusToCallIdMap.value(callId, 0);
    if (status != previous &&
        (status == VQX3CallSessionManagerStreamingStatus || previous == VQX3CallSessionManagerStreamingStatus)) {
        VQX3Log::debug("[%@] Streaming status has changed from %ld to %ld, need to show notification. { Called from: "
                       "%@ }",
                       ClassName, qint64(previous), qint64(status), ClassName);
        // The enabled value is asked of the session rather than derived from the status argument,
        // and is false when there is no session.
        post(VQX3ConferenceDidChangeStreamingStatusNotification, callId,
             {{VQX3StreamingEnabledNotificationKey, session && session->isConferenceStreamed()}});
    }
    // Stored on every event, including those that posted nothing, and only after the comparison;
    // storing it earlier would make the previous status equal the new one and suppress every
    // notification.
    m_streamingStatusToCallIdMap.insert(callId, status);
}

// Announces that admission is needed, then opens the passcode window unless one is already
// showing. The notification goes out first, so observers are told even when there is no session to
// show a window for.
void VQX3CallSessionManager::conferenceDidRequirePasscode(const KXConferenceDelegate::Conference& conference, bool) {
    conferenceEventsLogCalled("conference:didRequirePasscode:");
    auto session = callSessionForConference(conference);
    post(VQX3ConferenceDidRequireAdmissionNotification, session ? session->callId() : 0);
    if (!session) {
        return;
    }
    const auto& windows = VQX3CallWindowServices::shared();
    // The window services are optional callbacks, each tested before it is called. With no
    // visibility callback set, the popover is taken as not visible and the window may be shown.
    if (windows.isPasscodePopoverVisible && windows.isPasscodePopoverVisible()) {
        return;
    }
    if (windows.showPasscodeWindowForCallSession) {
        windows.showPasscodeWindowForCallSession(session);
    }
}

// Posts the same admission notification as the passcode case, then asks the user whether to
// request entry to the locked meeting or give up.
void VQX3CallSessionManager::conferenceDidRequirePermissionToEnter(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceDidRequirePermissionToEnter:");
    auto session = callSessionForConference(conference);
    post(VQX3ConferenceDidRequireAdmissionNotification, session ? session->callId() : 0);
    if (!session) {
        return;
    }
    // The button handler holds the session weakly, so an open alert does not keep a finished call
    // alive. If the session is gone when a button is pressed, the press does nothing.
    std::weak_ptr<VQX3CallSession> weak = session;
    VQX3AlertHandler::sharedInstance().showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3CallSessionManagerLockedMeetingMessage", "The meeting is locked."),
        QStringList{VQX3LocalizedString("VQX3CallSessionManagerRequestJoin", "Request to join"),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
        VQX3MainWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler([weak](qint64 button) {
            auto session = weak.lock();
            if (!session) {
                return;
            }
            // The index follows the order of the button list above: 0 is the request to join, and
            // any other value, such as 1 for Cancel, ends the call. Reordering the titles would
            // swap the two actions.
            if (button == 0) {
                session->requestConferenceAdmission();
            } else {
                session->endCall();
            }
        }));
}

void VQX3CallSessionManager::conferenceVideoChannelReceiveStatusDidChange(
    const KXConferenceDelegate::Conference& conference, const std::shared_ptr<KXVideoChannel>& channel,
    bool receiveStatus) {
    conferenceEventsLogCalled("conference:videoChannelReceiveStatusDidChange:receiveStatus:");
    // The -1 for a null channel serves only the log line; the session is updated only when a
    // channel exists.
    const qint32 channelId = channel ? channel->channelId() : -1;
    VQX3Log::info("[%@] Video channel with id: %@ receive status changed: %@. { Called from: %@ }", ClassName,
                  QString::number(channelId), receiveStatus ? QStringLiteral("YES") : QStringLiteral("NO"), ClassName);
    auto session = callSessionForConference(conference);
    if (session && channel) {
        session->setVideoChannelWithID(channelId, receiveStatus);
    }
    // Sent after the session has been given the new receive status, and also when there was no
    // channel or session to update.
    post(VQX3CallDidUpdateVideoChannelsNotification, session ? session->callId() : 0);
}

// The participant appears only in the log, where a null one is written as "(null)". The
// notification carries just the call id, so observers must find out the active participant
// themselves.
void VQX3CallSessionManager::conferenceDidActiveVideoParticipantChange(
    const KXConferenceDelegate::Conference& conference, const KXConferenceDelegate::Participant& participant) {
    conferenceEventsLogCalled("conference:didActiveVideoParticipantChange:");
    VQX3Log::info("[%@] Active video participant did change for participant: %@. { Called from: %@ }", ClassName,
                  participant ? participant->participantId() : QStringLiteral("(null)"), ClassName);
    auto session = callSessionForConference(conference);
    post(VQX3ConferenceDidChangeActiveVideoParticipant, session ? session->callId() : 0);
}
