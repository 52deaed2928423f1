/*
 * Receives the SDK's conference callbacks and turns them into application notifications, system
 * notifications, alerts and log lines. Callbacks that concern a call look up its session through
 * the manager and post under the session's call id, or under 0 when there is no session; work on
 * the session itself is then skipped. Others post the conference itself as the object and need no
 * session. Changes of recording, lock, lecture mode, entry tones and continuation end in one
 * shared routine that keeps a single system notification per setting. Between callbacks the code
 * remembers the last streaming status of each call id, so that only a real start or stop is
 * announced.
 */
#include "VQX3CallConferenceEvents.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Core/VQX3AlertService.h"

namespace {

// The conference's encryption status that means encrypted.
constexpr int VQX3CallSessionManagerEncryptedStatus = 3;
// The conference's streaming status while it is streamed.
// Queued participants of a one-time-PIN conference are dialled a moment after it started.
constexpr double VQX3CallSessionManagerQueuedParticipantsDelay = 1.0;

// The conference settings, one bit each, and the system-notification type of each.
constexpr qint64 VQX3CallSessionManagerRecordingBit = 1;
constexpr qint64 VQX3CallSessionManagerLectureModeBit = 2;
constexpr qint64 VQX3CallSessionManagerEntryTonesBit = 4;
constexpr qint64 VQX3CallSessionManagerContinuationBit = 8;
constexpr qint64 VQX3CallSessionManagerLockBit = 16;
// The system-notification type of a lobby request.
constexpr quint64 VQX3CallSessionManagerLobbyRequestType = 1;

// Gives the type stored in a system notification, by which earlier ones for the same setting are
// found and removed. The bit itself could not serve: recording's bit is 1, which is also the type
// of a lobby request. Lecture mode's bit 2 becomes 4 and the lock bit 16 becomes 7. Recording has
// no case and takes the default, 3, as would an unknown bit or several bits combined, so a new
// setting needs its own case or it would replace recording's notifications.
quint64 userNotificationTypeForCapability(qint64 capability) {
    switch (capability) {
    case VQX3CallSessionManagerLectureModeBit:
        return 4;
    case VQX3CallSessionManagerEntryTonesBit:
        return 5;
    case VQX3CallSessionManagerContinuationBit:
        return 6;
    case VQX3CallSessionManagerLockBit:
        return 7;
    default:
        return 3;
    }
}

QString meetingTitle() { return VQX3LocalizedString("VQX3ConferenceNotificationMeeting", "Meeting"); }

// The changed participants as the log shows them: their ids.
QString participantsText(const KXConferenceDelegate::Participants& participants) {
    QStringList ids;
    for (const auto& participant : participants) {
        // A null entry is written as "(null)" instead of being skipped, so the text shows as many
        // entries as the list had. The ids "a" and null give "(a, (null))", and an empty list
        // gives "()".
        ids << (participant ? participant->participantId() : QStringLiteral("(null)"));
    }
    return QStringLiteral("(") + ids.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The application's notifications about a call (the object is the call id).
void postConferenceEvent(const QString& name, qint64 callId, const QVariantMap& userInfo = {}) {
    // Callers pass 0 when a conference has no session, so an observer can receive an event that
    // belongs to no call session.
    NotificationCenter::defaultCenter().post(name, callId, userInfo);
}

// The callback's name is passed in by hand, so the literal has to be changed together with the
// callback. It is read as Latin-1.
void conferenceEventsLogCalled(const char* selector) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSessionManager::ClassName, QString::fromLatin1(selector));
}

} // namespace

void VQX3CallConferenceEvents::conferenceDidStart(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceDidStart:");
    auto session = manager().callSessionForConference(conference);
    // The event goes out even when no session is found, with 0 as its object.
    postConferenceEvent(VQX3NotificationConferenceDidStart, session ? session->callId() : 0);
}

// Takes the permission to retrieve the participant list as the sign that the conference is ready
// for use. Only then is the escalation ended and are the queued participants scheduled for
// dialling. Sign-in and video layout follow on each capability change that has a session, whether
// or not that permission is there.
void VQX3CallConferenceEvents::conferenceCapabilitiesDidChange(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceCapabilitiesDidChange:");
    auto session = manager().callSessionForConference(conference);
    const qint64 callId = session ? session->callId() : 0;
    if (session && conference && KXCapability::isAllowed(conference->retrieveParticipantListCapability())) {
        // The flag is cleared before the event is posted, so an observer that reads it while
        // handling the event finds the escalation already over.
        session->transfers().setStartEscalationToConference(false);
        postConferenceEvent(VQX3NotificationEscalationToConference, callId);
        if (auto waiting = takeParticipantsWaitingForOneTimePin()) {
            // The delayed block captures this list by value, because the taken result is gone long
            // before the delay has run out.
            const QStringList numbers = *waiting;
            VQX3Log::info("[%@] Will add enqueued participants in one second", VQX3CallSessionManager::ClassName);
            // The block holds the manager weakly: if the manager goes away within the second,
            // nothing is dialled, and the timer does not keep it alive. This needs a manager owned
            // by a shared pointer; otherwise the weak pointer is empty and the queued numbers
            // would be dropped without a message.
            std::weak_ptr<VQX3CallSessionManager> weak = manager().weak_from_this();
            dispatchAfter(VQX3CallSessionManagerQueuedParticipantsDelay, [weak, numbers, callId] {
                if (auto self = weak.lock()) {
                    self->addParticipants(numbers, callId, [callId](const QStringList& failed) {
                        // The callback receives the numbers that failed, so an empty list means
                        // that there is nothing to report.
                        if (failed.isEmpty()) {
                            return;
                        }
                        // The log gets the count of failures, not the numbers themselves: two
                        // failed numbers are logged as 2.
                        VQX3Log::error("[%@] Participants could not be added: %@", VQX3CallSessionManager::ClassName,
                                       QString::number(failed.size()));
                        // One alert covers all the failures together, and it is given the call id
                        // captured when the capabilities changed, not one looked up again later.
                        VQX3AlertService::shared().showAlertWithTitle(
                            QString(),
                            VQX3LocalizedString("VQX3CannotAddParticipantToMeetingAlertMessage",
                                                "Cannot add participant(s) to Meeting"),
                            callId);
                    });
                }
            });
        }
        // Runs whether or not anyone was queued, but only once the participant list may be
        // retrieved; an earlier capability change leaves the flag as it is.
        manager().setHasStartedConference(false);
    }
    // Capabilities can change many times during one conference, so both of these steps must bear
    // being repeated.
    if (session) {
        manager().autoSignInToConference(session, conference);
        session->moderation().initializeVideoLayout();
    }
    // Posted last, after sign-in and layout have been started, so observers do not hear of the new
    // capabilities before the session has acted on them.
    postConferenceEvent(VQX3ConferenceDidUpdateCapabilitiesNotification, callId);
}

// Announces a lock change twice: as an application event, which needs no session, and as a system
// notification, which the shared routine shows only for a conference with a session.
void VQX3CallConferenceEvents::conferenceDidChangeLockStatus(const KXConferenceDelegate::Conference& conference,
                                                             bool locked) {
    conferenceEventsLogCalled("conference:didChangeLockStatus:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3NotificationConferenceDidChangeLockStatus, session ? session->callId() : 0,
                        {{QStringLiteral("locked"), locked}});
    conferenceCapabilityChangedNotificationWithTitle(
        conference, VQX3CallSessionManagerLockBit, meetingTitle(),
        locked ? VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.lockEnabled", "Meeting is locked")
               : VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.lockDisabled", "Meeting is unlocked"));
}

// The event carries the status as a plain integer, so observers have to convert it back to the
// enumeration. The text for the user is chosen separately below.
void VQX3CallConferenceEvents::conferenceDidChangeRecordingStatus(const KXConferenceDelegate::Conference& conference,
                                                                  KXConferenceRecordingStatus status) {
    conferenceEventsLogCalled("conference:didChangeRecordingStatus:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3NotificationConferenceDidChangeRecordingStatus, session ? session->callId() : 0,
                        {{QStringLiteral("KXConferenceRecordingStatus"), int(status)}});
    // Stays empty for a status that none of the cases names. The event above has then already gone
    // out, but no system notification follows.
    QString message;
    switch (status) {
    case KXConferenceRecordingStatus::NotRecording:
        message = VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.recordingDisabled",
                                      "Meeting is no longer being recorded");
        break;
    case KXConferenceRecordingStatus::Recording:
        message = VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.recordingEnabled",
                                      "Meeting is being recorded");
        break;
    case KXConferenceRecordingStatus::Paused:
        message =
            VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.recordingPaused", "Recording is paused");
        break;
    }
    if (!message.isEmpty()) {
        conferenceCapabilityChangedNotificationWithTitle(conference, VQX3CallSessionManagerRecordingBit, meetingTitle(),
                                                         message);
    }
}

// Posts two application events under the same call id, the lecture-mode change first and the mute
// change second, and only then asks for the system notification.
void VQX3CallConferenceEvents::conferenceDidChangeLectureModeStatus(const KXConferenceDelegate::Conference& conference,
                                                                    bool active) {
    conferenceEventsLogCalled("conference:didChangeLectureModeStatus:");
    auto session = manager().callSessionForConference(conference);
    const qint64 callId = session ? session->callId() : 0;
    postConferenceEvent(VQX3NotificationConferenceDidChangeLectureModeStatus, callId,
                        {{QStringLiteral("active"), active}});
    // Lecture mode changes what the mute control offers.
    postConferenceEvent(VQX3CallDidChangeMuteStatusNotification, callId);
    conferenceCapabilityChangedNotificationWithTitle(
        conference, VQX3CallSessionManagerLectureModeBit, meetingTitle(),
        active ? VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.lectureModeEnabled",
                                     "Lecture Mode is on.")
               : VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.lectureModeDisabled",
                                     "Lecture Mode is off."));
}

// Follows the same path as the lock change. The entry-tones bit 4 becomes notification type 5, so
// switching the tones on and off replaces one notification and leaves those of other settings
// alone.
void VQX3CallConferenceEvents::conferenceDidChangeEntryExitToneStatus(
    const KXConferenceDelegate::Conference& conference, bool active) {
    conferenceEventsLogCalled("conference:didChangeEntryExitToneStatus:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3NotificationConferencedidChangeEntryExitToneStatus, session ? session->callId() : 0,
                        {{QStringLiteral("active"), active}});
    conferenceCapabilityChangedNotificationWithTitle(
        conference, VQX3CallSessionManagerEntryTonesBit, meetingTitle(),
        active ? VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.entryTonesEnabled",
                                     "Entry tones are enabled")
               : VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.entryTonesDisabled",
                                     "Entry tones are disabled"));
}

// The text for the inactive state is a warning as well as a status: it tells the user that the
// meeting ends once the moderator leaves.
void VQX3CallConferenceEvents::conferenceDidChangeContinuationStatus(const KXConferenceDelegate::Conference& conference,
                                                                     bool active) {
    conferenceEventsLogCalled("conference:didChangeContinuationStatus:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3NotificationConferencedidChangeContinuationStatus, session ? session->callId() : 0,
                        {{QStringLiteral("active"), active}});
    conferenceCapabilityChangedNotificationWithTitle(
        conference, VQX3CallSessionManagerContinuationBit, meetingTitle(),
        active ? VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.continuationEnabled",
                                     "Meeting will continue after the moderator leaves")
               : VQX3LocalizedString("VQX3ConferenceCapabilityNotification.title.continuationDisabled",
                                     "The meeting will end after the moderator leaves"));
}

// Shows one settings change as a system notification. For a meeting that gets locked, bit 16 gives
// type 7, an earlier notification of type 7 is removed, and "Meeting is locked" is delivered;
// unlocking later replaces it the same way, so the user sees only the latest state.
void VQX3CallConferenceEvents::conferenceCapabilityChangedNotificationWithTitle(
    const KXConferenceDelegate::Conference& conference, qint64 capability, const QString&, const QString& message) {
    auto session = manager().callSessionForConference(conference);
    // The session is tested first because the moderation part belongs to it. When that part
    // answers true for the bit, the change is not shown, and an earlier notification for the
    // setting stays where it is.
    if (!session || session->moderation().initializeConferenceCapability(capability)) {
        return;
    }
    auto notification = std::make_shared<UserNotification>();
    notification->informativeText = message;
    notification->soundName = UserNotification::DefaultSoundName;
    const quint64 type = userNotificationTypeForCapability(capability);
    // The type stored here is what a later removal looks for, so it has to be the same value that
    // is passed to the removal on the next line.
    notification->userInfo = {{VQX3UserNotificationTypeKey, type}, {VQX3UserNotificationCallIdKey, session->callId()}};
    // The removal must come before the delivery: it goes by type, so in the other order it would
    // take away the new notification too.
    session->removeUserNotificationsWithType(type);
    UserNotificationCenter::defaultUserNotificationCenter()->deliverNotification(notification);
}

// The event's object is the conference, not the call id, and the new layout is not passed along;
// an observer has to read it from the conference.
void VQX3CallConferenceEvents::conferenceDidChangeVideoLayout(const KXConferenceDelegate::Conference& conference,
                                                              KXVideoLayout) {
    conferenceEventsLogCalled("conference:didChangeVideoLayout:");
    NotificationCenter::defaultCenter().post(VQX3ConferenceDidChangeVideoLayoutNotification,
                                             QVariant::fromValue(conference));
}

// Tells observers first, then writes the layouts to the log and lets the session set up its
// layout. An observer that acts on the event at once therefore runs before the session's own
// setup.
void VQX3CallConferenceEvents::conferenceDidChangeSupportedVideoLayouts(
    const KXConferenceDelegate::Conference& conference, const QList<int>& layouts) {
    conferenceEventsLogCalled("conference:didChangeSupportedVideoLayouts:");
    NotificationCenter::defaultCenter().post(VQX3ConferenceDidChangeSupportedVideoLayoutsNotification,
                                             QVariant::fromValue(conference));
    VQX3Log::info("[%@] Availabe layouts:. { Called from: %@ }", VQX3CallSessionManager::ClassName,
                  VQX3CallSessionManager::ClassName);
    // Each layout is logged as its position and its raw number, so the list 5, 7 gives "0: 5" and
    // "1: 7". An empty list leaves just the heading line above.
    for (int index = 0; index < layouts.size(); ++index) {
        VQX3Log::info("[%@] %ld: %@. { Called from: %@ }", VQX3CallSessionManager::ClassName, qint64(index),
                      QString::number(layouts.at(index)), VQX3CallSessionManager::ClassName);
    }
    // The same setup also runs on a capability change, so it is reached whichever of the two
    // callbacks comes first, and it may run again for the same conference.
    if (auto session = manager().callSessionForConference(conference)) {
        session->moderation().initializeVideoLayout();
    }
}

// Reduces the SDK's numeric status to a yes or no for observers: 3 gives true, and any other
// number, such as 2, gives false. The raw number is kept only in the log.
void VQX3CallConferenceEvents::conferenceDidChangeEncryptionStatus(const KXConferenceDelegate::Conference& conference,
                                                                   int status) {
    conferenceEventsLogCalled("conference:didChangeEncryptionStatus:");
    VQX3Log::info("[%@]  %ld", VQX3CallSessionManager::ClassName, qint64(status));
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3ConferenceDidChangeEncryptionStatusNotification, session ? session->callId() : 0,
                        {{VQX3EncryptionEnabledNotficationKey, status == VQX3CallSessionManagerEncryptedStatus}});
}

// The kind of change and the changed participants go to the log only. Observers learn that
// something changed for the call and have to fetch the current list themselves.
void VQX3CallConferenceEvents::conferenceParticipantsDidChange(const KXConferenceDelegate::Conference& conference,
                                                               KXConferenceDelegate::ChangeType type,
                                                               const KXConferenceDelegate::Participants& participants) {
    conferenceEventsLogCalled("conference:participantsDidChange:changedParticipants:");
    VQX3Log::debug("[%@] Conference active participants did change. Operation type '%lu', changed participants "
                   "'%@'. { Called from: %@ }",
                   VQX3CallSessionManager::ClassName, qulonglong(type), participantsText(participants),
                   VQX3CallSessionManager::ClassName);
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3ConferenceDidChangeParticipants, session ? session->callId() : 0);
    // The refresh comes after the event here, so an observer that handles the event at once still
    // sees the earlier moderation properties.
    if (session) {
        session->moderation().updateConferenceProperties();
    }
}

// Dropped participants are written to the log and nothing more: no event is posted and no session
// is looked up.
void VQX3CallConferenceEvents::conferenceDroppedParticipantsDidChange(
    const KXConferenceDelegate::Conference&, KXConferenceDelegate::ChangeType type,
    const KXConferenceDelegate::Participants& participants) {
    conferenceEventsLogCalled("conference:droppedParticipantsDidChange:changedParticipants:");
    VQX3Log::debug("[%@] Conference dropped participants did change. Operation type '%lu', changed participants "
                   "'%@'. { Called from: %@ }",
                   VQX3CallSessionManager::ClassName, qulonglong(type), participantsText(participants),
                   VQX3CallSessionManager::ClassName);
}

// Keeps the lobby requests shown to the user in step with the conference's pending participants.
// An added participant gets a notification with buttons to refuse or admit, a removed one has its
// notification withdrawn, and a cleared list withdraws them all.
void VQX3CallConferenceEvents::conferencePendingParticipantsDidChange(
    const KXConferenceDelegate::Conference& conference, KXConferenceDelegate::ChangeType type,
    const KXConferenceDelegate::Participants& participants) {
    conferenceEventsLogCalled("conference:pendingParticipantsDidChange:changedParticipants:");
    VQX3Log::debug("[%@] Conference pending participants did change. Operation type '%lu', changed participants "
                   "'%@'. { Called from: %@ }",
                   VQX3CallSessionManager::ClassName, qulonglong(type), participantsText(participants),
                   VQX3CallSessionManager::ClassName);
    auto session = manager().callSessionForConference(conference);
    // Done before the event is posted, so observers find the moderation properties already brought
    // up to date.
    if (session) {
        session->moderation().updateConferenceProperties();
    }
    postConferenceEvent(VQX3ConferenceDidChangePendingParticipants, session ? session->callId() : 0);
    // The event above is posted even without a session, but the notifications below need one for
    // their removal and for the call id they store.
    if (!session) {
        return;
    }
    switch (type) {
    case KXConferenceDelegate::ChangeType::Added:
        for (const auto& changed : participants) {
            // The cast gives null both for a null entry and for a participant of another kind.
            // Such an entry is skipped, and the rest of the list is still handled.
            auto pending = std::dynamic_pointer_cast<KXPendingParticipant>(changed);
            if (!pending) {
                continue;
            }
            // The same state manager takes both delegate roles. It is attached before the
            // notification is delivered, so it is in place by the time the user can answer.
            pending->setDelegate(session->participants().participantStateManager());
            pending->setParticipantDelegate(session->participants().participantStateManager());
            // Withdraws an earlier request of this participant only. If the same participant is
            // reported as added twice, one notification remains, and the requests of others are
            // untouched.
            session->removeUserNotificationsWithType(VQX3CallSessionManagerLobbyRequestType, pending->participantId());
            auto notification = std::make_shared<UserNotification>();
            notification->title = pending->displayName();
            notification->informativeText = VQX3LocalizedString("VQX3CallSessionManagerParticipantSentJoinRequest",
                                                                "sent a request for permission.");
            notification->hasActionButton = true;
            // The main button refuses the participant; admitting is the additional action, told
            // apart by its own identifier. Swapping the two labels alone would make each button do
            // the opposite of what it says.
            notification->actionButtonTitle = VQX3LocalizedString("VQX3CallSessionManagerRefuse", "Refuse");
            notification->additionalActions = {
                {VQX3UserNotificationAdmitAction, VQX3LocalizedString("VQX3CallSessionManagerAdmit", "Admit")}};
            notification->soundName = UserNotification::DefaultSoundName;
            // The type and the participant id are needed again when the request is withdrawn, and
            // the call id ties the request to its session.
            notification->userInfo = {{VQX3UserNotificationTypeKey, VQX3CallSessionManagerLobbyRequestType},
                                      {VQX3UserNotificationParticipantIdKey, pending->participantId()},
                                      {VQX3UserNotificationCallIdKey, session->callId()}};
            UserNotificationCenter::defaultUserNotificationCenter()->deliverNotification(notification);
        }
        break;
    case KXConferenceDelegate::ChangeType::Removed:
        for (const auto& changed : participants) {
            // A null entry has no id to search by, so it is passed over.
            if (changed) {
                session->removeUserNotificationsWithType(VQX3CallSessionManagerLobbyRequestType,
                                                         changed->participantId());
            }
        }
        break;
    case KXConferenceDelegate::ChangeType::Cleared:
        // No participant id is given here, so the removal goes by type alone. The list of changed
        // participants is not consulted.
        session->removeUserNotificationsWithType(VQX3CallSessionManagerLobbyRequestType);
        break;
    default:
        break;
    }
}

// Announces only the moments when streaming starts or stops. From not streamed to some in-between
// status nothing is posted; from there to streamed an event goes out; a repeated streamed report
// is ignored; and leaving streamed, for whatever status, posts again.
void VQX3CallConferenceEvents::conferenceDidChangeStreamingStatus(const KXConferenceDelegate::Conference& conference,
                                                                  KXConferenceStreamingStatus status) {
    conferenceEventsLogCalled("conference:didChangeStreamingStatus:");
    auto session = manager().callSessionForConference(conference);
    const qint64 callId = session ? session->callId() : 0;
    // A call id with no entry yet counts as not streamed, so a conference that is already streamed
    // at its first report is announced.
    const auto previous = m_streamingStatusToCallIdMap.value(callId, KXConferenceStreamingStatus::NotStreamed);
    if (status != previous &&
        (status == KXConferenceStreamingStatus::Streamed || previous == KXConferenceStreamingStatus::Streamed)) {
        VQX3Log::debug("[%@] Streaming status has changed from %ld to %ld, need to show notification. { Called from: "
                       "%@ }",
                       VQX3CallSessionManager::ClassName, qint64(previous), qint64(status),
                       VQX3CallSessionManager::ClassName);
        // The flag is asked of the session's moderation part and not worked out from the status
        // argument. Without a session it is false.
        postConferenceEvent(
            VQX3ConferenceDidChangeStreamingStatusNotification, callId,
            {{VQX3StreamingEnabledNotificationKey, session && session->moderation().isConferenceStreamed()}});
    }
    // Stored even when nothing was posted, so that the next report is compared with the latest
    // status and not with the last announced one.
    m_streamingStatusToCallIdMap.insert(callId, status);
}

// Always posts the admission event, then opens the passcode window if the conference has a session
// and no passcode popover is showing.
void VQX3CallConferenceEvents::conferenceDidRequirePasscode(const KXConferenceDelegate::Conference& conference, bool) {
    conferenceEventsLogCalled("conference:didRequirePasscode:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3ConferenceDidRequireAdmissionNotification, session ? session->callId() : 0);
    if (!session) {
        return;
    }
    auto& windows = VQX3CallWindowServices::mainWindows();
    // The passcode may be asked for again while the user is still typing; the popover that is
    // already open is then left alone.
    if (windows.isPasscodePopoverVisible()) {
        return;
    }
    windows.showPasscodeWindowForCallSession(session);
}

// Lets the user choose between asking to be admitted to a locked meeting and leaving the call. It
// posts the same admission event as the passcode request, so observers cannot tell the two apart
// by name.
void VQX3CallConferenceEvents::conferenceDidRequirePermissionToEnter(
    const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceDidRequirePermissionToEnter:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3ConferenceDidRequireAdmissionNotification, session ? session->callId() : 0);
    if (!session) {
        return;
    }
    // The alert may stay open after the call has ended. The handler therefore holds the session
    // weakly, and an answer that comes too late does nothing.
    std::weak_ptr<VQX3CallSession> weak = session;
    VQX3AlertService::shared().showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3CallSessionManagerLockedMeetingMessage", "The meeting is locked."),
        QStringList{VQX3LocalizedString("VQX3CallSessionManagerRequestJoin", "Request to join"),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel")},
        VQX3MainWindowIdentifier, QString(), VQX3AlertService::ButtonHandler([weak](qint64 button) {
            auto session = weak.lock();
            if (!session) {
                return;
            }
            // The number is the button's place in the list passed above, so 0 is "Request to
            // join". Any other value ends the call, which means that reordering the buttons or
            // adding one changes what an answer does.
            if (button == 0) {
                session->moderation().requestConferenceAdmission();
            } else {
                session->endCall();
            }
        }));
}

void VQX3CallConferenceEvents::conferenceVideoChannelReceiveStatusDidChange(
    const KXConferenceDelegate::Conference& conference, const std::shared_ptr<KXVideoChannel>& channel,
    bool receiveStatus) {
    conferenceEventsLogCalled("conference:videoChannelReceiveStatusDidChange:receiveStatus:");
    // A missing channel is logged as -1; that value never reaches the session, because the update
    // below also requires the channel.
    const qint32 channelId = channel ? channel->channelId() : -1;
    VQX3Log::info("[%@] Video channel with id: %@ receive status changed: %@. { Called from: %@ }",
                  VQX3CallSessionManager::ClassName, QString::number(channelId),
                  receiveStatus ? QStringLiteral("YES") : QStringLiteral("NO"), VQX3CallSessionManager::ClassName);
    auto session = manager().callSessionForConference(conference);
    // The session records the new status before the event is posted, so observers that look at its
    // video channels find the change already made.
    if (session && channel) {
        session->videoChannels().setVideoChannelWithID(channelId, receiveStatus);
    }
    postConferenceEvent(VQX3CallDidUpdateVideoChannelsNotification, session ? session->callId() : 0);
}

// The participant appears in the log only; the event names just the call, and observers have to
// ask who is active now.
void VQX3CallConferenceEvents::conferenceDidActiveVideoParticipantChange(
    const KXConferenceDelegate::Conference& conference, const KXConferenceDelegate::Participant& participant) {
    conferenceEventsLogCalled("conference:didActiveVideoParticipantChange:");
    VQX3Log::info("[%@] Active video participant did change for participant: %@. { Called from: %@ }",
                  VQX3CallSessionManager::ClassName,
                  participant ? participant->participantId() : QStringLiteral("(null)"),
                  VQX3CallSessionManager::ClassName);
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3ConferenceDidChangeActiveVideoParticipant, session ? session->callId() : 0);
}

// Reports the failure to the user by an alert alone, without an application event. Without a
// session there is no call id to find the conference window by, so nothing is shown.
void VQX3CallConferenceEvents::conferenceRecordingDidFail(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceRecordingDidFail:");
    auto session = manager().callSessionForConference(conference);
    if (!session) {
        return;
    }
    const QString window = VQX3CallWindowServices::mainWindows().conferenceWindowIdentifierForCallId(session->callId());
    VQX3AlertService::shared().showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3ConferenceAlertRecordingFailed", "Recording failed."), window);
}

// The new name is not passed on; observers get the conference and read the name from it. No
// session is needed.
void VQX3CallConferenceEvents::conferenceDidChangeBrandName(const KXConferenceDelegate::Conference& conference,
                                                            const QString&) {
    conferenceEventsLogCalled("conference:didChangeBrandName:");
    NotificationCenter::defaultCenter().post(VQX3NotificationConferenceDidUpdateBrandName,
                                             QVariant::fromValue(conference));
}

// Whether video is allowed is written to the log but not put in the event, so observers have to
// read the current state themselves.
void VQX3CallConferenceEvents::conferenceDidChangeVideoStatus(const KXConferenceDelegate::Conference& conference,
                                                              bool allowed) {
    conferenceEventsLogCalled("conference:didChangeVideoStatus:");
    VQX3Log::info("[%@] Conference did change video status. Allowed=%@. { Called from: %@ }",
                  VQX3CallSessionManager::ClassName, allowed ? QStringLiteral("YES") : QStringLiteral("NO"),
                  VQX3CallSessionManager::ClassName);
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3NotificationConferenceDidChangeVideoStatus, session ? session->callId() : 0);
}

// The conference is the event's object, so this also reaches observers of a conference that has no
// call session.
void VQX3CallConferenceEvents::conferenceServiceDidBecomeAvailable(const KXConferenceDelegate::Conference& conference) {
    conferenceEventsLogCalled("conferenceServiceDidBecomeAvailable:");
    NotificationCenter::defaultCenter().post(VQX3ConferenceServiceDidBecomeAvailableNotification,
                                             QVariant::fromValue(conference));
}

void VQX3CallConferenceEvents::conferenceServiceDidBecomeUnavailable(const KXConferenceDelegate::Conference& conference,
                                                                     const std::optional<Error>& error) {
    conferenceEventsLogCalled("conference:serviceDidBecomeUnavailable:");
    QVariantMap userInfo;
    // The error is optional. When there is none its key is left out altogether, so observers have
    // to test for the key before reading it.
    if (error) {
        userInfo.insert(VQX3ConferenceServiceErrorKey, QVariant::fromValue(*error));
    }
    NotificationCenter::defaultCenter().post(VQX3ConferenceServiceDidBecomeUnavailableNotification,
                                             QVariant::fromValue(conference), userInfo);
}

// Passes on that the setting changed but not its new value, which observers have to read from the
// conference.
void VQX3CallConferenceEvents::conferenceDidChangeVideoSelfSeeStatus(const KXConferenceDelegate::Conference& conference,
                                                                     bool) {
    conferenceEventsLogCalled("conference:didChangeVideoSelfSeeStatus:");
    NotificationCenter::defaultCenter().post(VQX3ConferenceDidChangeVideoSelfSeeStatusNotification,
                                             QVariant::fromValue(conference));
}

void VQX3CallConferenceEvents::conferenceDidChangeDisplayParticipantNameOnVideo(const KXConferenceDelegate::Conference&,
                                                                                bool active) {
    conferenceEventsLogCalled("conference:didChangeDisplayParticipantNameOnVideo:");
    // The new state is the object here, not the call id.
    NotificationCenter::defaultCenter().post(VQX3ConferenceDidChangeDisplayParticipantNameOnVideoNotification, active);
}

// The new end time is not part of the event, so an observer has to read it again for the call.
void VQX3CallConferenceEvents::conferenceDidChangeMeetingEndTime(const KXConferenceDelegate::Conference& conference,
                                                                 const QDateTime&) {
    conferenceEventsLogCalled("conference:didChangeMeetingEndTime:");
    auto session = manager().callSessionForConference(conference);
    postConferenceEvent(VQX3ConferenceDidChangeMeetingEndTimeNotification, session ? session->callId() : 0);
}

// --- Heard and logged only -------------------------------------------------------------

void VQX3CallConferenceEvents::conferenceDidChangeSubject(const KXConferenceDelegate::Conference&, const QString&) {
    conferenceEventsLogCalled("conference:didChangeSubject:");
}

void VQX3CallConferenceEvents::conferenceHandRaised(const KXConferenceDelegate::Conference&) {
    conferenceEventsLogCalled("conferenceHandRaised:");
}

void VQX3CallConferenceEvents::conferenceHandLowered(const KXConferenceDelegate::Conference&) {
    conferenceEventsLogCalled("conferenceHandLowered:");
}

void VQX3CallConferenceEvents::conferenceParticipantCollaborationStatusChanged(
    const KXConferenceDelegate::Conference&, const KXConferenceDelegate::Participant&) {
    conferenceEventsLogCalled("conference:participantCollaborationStatusChanged:");
}

void VQX3CallConferenceEvents::conferenceParticipantDidBecomeModerator(const KXConferenceDelegate::Conference&,
                                                                       const KXConferenceDelegate::Participant&) {
    conferenceEventsLogCalled("conference:participantDidBecomeModerator:");
}

void VQX3CallConferenceEvents::conferenceParticipantDidBecomePresenter(const KXConferenceDelegate::Conference&,
                                                                       const KXConferenceDelegate::Participant&) {
    conferenceEventsLogCalled("conference:participantDidBecomePresenter:");
}

void VQX3CallConferenceEvents::conferenceParticipantDidBecomeLecturer(const KXConferenceDelegate::Conference&,
                                                                      const KXConferenceDelegate::Participant&) {
    conferenceEventsLogCalled("conference:participantDidBecomeLecturer:");
}

void VQX3CallConferenceEvents::conferenceParticipantDidBecomeOrdinaryParticipant(
    const KXConferenceDelegate::Conference&, const KXConferenceDelegate::Participant&) {
    conferenceEventsLogCalled("conference:participantDidBecomeOrdinaryParticipant:");
}

// No request is shown from here; that is done when the same participant arrives as an added one in
// conferencePendingParticipantsDidChange.
void VQX3CallConferenceEvents::conferenceParticipantPending(const KXConferenceDelegate::Conference&,
                                                            const KXConferenceDelegate::Pending&) {
    conferenceEventsLogCalled("conference:participantPending:");
}

// Accepting, like cancelling and denying below, withdraws no notification itself. That happens
// when the list of pending participants reports a removal or is cleared.
void VQX3CallConferenceEvents::conferenceDidAcceptPendingParticipant(const KXConferenceDelegate::Conference&,
                                                                     const KXConferenceDelegate::Pending&) {
    conferenceEventsLogCalled("conference:didAcceptPendingParticipant:");
}

void VQX3CallConferenceEvents::conferenceDidCancelPendingParticipant(const KXConferenceDelegate::Conference&,
                                                                     const KXConferenceDelegate::Pending&) {
    conferenceEventsLogCalled("conference:didCancelPendingParticipant:");
}

void VQX3CallConferenceEvents::conferenceDidDenyPendingParticipant(const KXConferenceDelegate::Conference&,
                                                                   const KXConferenceDelegate::Pending&) {
    conferenceEventsLogCalled("conference:didDenyPendingParticipant:");
}

void VQX3CallConferenceEvents::conferenceDidChangeAlwaysDisplayActiveSpeakerVideo(
    const KXConferenceDelegate::Conference&, bool) {
    conferenceEventsLogCalled("conference:didChangeAlwaysDisplayActiveSpeakerVideo:");
}

void VQX3CallConferenceEvents::conferenceDidChangeActiveSpeakerVideoPosition(const KXConferenceDelegate::Conference&,
                                                                             int) {
    conferenceEventsLogCalled("conference:didChangeActiveSpeakerVideoPosition:");
}

void VQX3CallConferenceEvents::conferenceDidChangeExternalAdmissionStatus(const KXConferenceDelegate::Conference&,
                                                                          bool) {
    conferenceEventsLogCalled("conference:didChangeExternalAdmissionStatus:");
}

// Queued participants are not dialled at this point; they wait for the capability change that
// allows the participant list to be retrieved.
void VQX3CallConferenceEvents::conferenceWaitingToStart(const KXConferenceDelegate::Conference&) {
    conferenceEventsLogCalled("conferenceWaitingToStart:");
}

// Unlike the callbacks for active, dropped and pending participants, this one and the next leave
// the changed participants out of the log.
void VQX3CallConferenceEvents::conferenceActiveTalkersDidChange(const KXConferenceDelegate::Conference&,
                                                                KXConferenceDelegate::ChangeType,
                                                                const KXConferenceDelegate::Participants&) {
    conferenceEventsLogCalled("conference:activeTalkersDidChange:changedParticipants:");
}

void VQX3CallConferenceEvents::conferenceRecentTalkersDidChange(const KXConferenceDelegate::Conference&,
                                                                KXConferenceDelegate::ChangeType,
                                                                const KXConferenceDelegate::Participants&) {
    conferenceEventsLogCalled("conference:recentTalkersDidChange:changedParticipants:");
}

// The cast is not checked at run time, so this class may only exist as a base of
// VQX3CallSessionManager; on an object of its own the result would be invalid. For the same reason
// it must not be used from this class's constructor or destructor, when the manager part does not
// exist.
VQX3CallSessionManager& VQX3CallConferenceEvents::manager() { return static_cast<VQX3CallSessionManager&>(*this); }
