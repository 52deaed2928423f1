/*
 * Conference callbacks arrive here as overrides, and the code behind them reaches the deriving
 * object through manager(). The state kept at this level is one map from call id to streaming
 * status. The call callbacks add an entry when a call's conference status changes and drop it when
 * the call's session is removed; streamingStatusForCallId() reads it in between. The participants
 * held back for a one-time PIN stay with the deriving class and are fetched through a pure
 * virtual, so this class cannot be instantiated on its own.
 */
#pragma once

#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Forward declarations are enough: the channel is only passed by shared_ptr reference, and the
// manager by reference. The manager's own header must see this class complete to derive from it,
// so including that header here would make a cycle.
class KXVideoChannel;
class VQX3CallSessionManager;

// The SDK's conference callbacks of the call session manager: each becomes the
// application's conference notification, the session's conference state or a system
// notification of the changed setting. The call session manager derives from it.
class VQX3CallConferenceEvents : public KXConferenceDelegate {
public:
    void conferenceDidStart(const KXConferenceDelegate::Conference& conference) override;
    // callDidChangeConferenceStatus posts VQX3ConferenceDidUpdateCapabilitiesNotification by
    // itself when a call turns into a YQ conference, so listeners of that notification do not
    // depend on this callback having run first.
    void conferenceCapabilitiesDidChange(const KXConferenceDelegate::Conference& conference) override;
    void conferenceDidChangeLockStatus(const KXConferenceDelegate::Conference& conference, bool locked) override;
    void conferenceDidChangeRecordingStatus(const KXConferenceDelegate::Conference& conference,
                                            KXConferenceRecordingStatus status) override;
    void conferenceDidChangeVideoLayout(const KXConferenceDelegate::Conference& conference,
                                        KXVideoLayout layout) override;
    // The layouts come as plain ints, while conferenceDidChangeVideoLayout takes a KXVideoLayout,
    // so comparing the current layout with this list needs a conversion.
    void conferenceDidChangeSupportedVideoLayouts(const KXConferenceDelegate::Conference& conference,
                                                  const QList<int>& layouts) override;
    void conferenceDidChangeEncryptionStatus(const KXConferenceDelegate::Conference& conference, int status) override;
    // noteFirstStreamingStatusForCallId never overwrites an entry and the map is private, so a
    // later status can enter the map only through this class's own members.
    void conferenceDidChangeStreamingStatus(const KXConferenceDelegate::Conference& conference,
                                            KXConferenceStreamingStatus status) override;
    // Both kinds of passcode request come through this one callback; the flag is what tells a
    // moderator passcode from the other.
    void conferenceDidRequirePasscode(const KXConferenceDelegate::Conference& conference,
                                      bool moderatorPasscode) override;
    void conferenceDidRequirePermissionToEnter(const KXConferenceDelegate::Conference& conference) override;
    void conferenceVideoChannelReceiveStatusDidChange(const KXConferenceDelegate::Conference& conference,
                                                      const std::shared_ptr<KXVideoChannel>& channel,
                                                      bool receiveStatus) override;
    void conferenceDidActiveVideoParticipantChange(const KXConferenceDelegate::Conference& conference,
                                                   const KXConferenceDelegate::Participant& participant) override;
    void conferenceDidChangeLectureModeStatus(const KXConferenceDelegate::Conference& conference, bool active) override;
    void conferenceDidChangeEntryExitToneStatus(const KXConferenceDelegate::Conference& conference,
                                                bool active) override;
    void conferenceDidChangeContinuationStatus(const KXConferenceDelegate::Conference& conference,
                                               bool active) override;
    void conferenceRecordingDidFail(const KXConferenceDelegate::Conference& conference) override;
    void conferenceDidChangeBrandName(const KXConferenceDelegate::Conference& conference,
                                      const QString& brandName) override;
    void conferenceDidChangeVideoStatus(const KXConferenceDelegate::Conference& conference, bool allowed) override;
    void conferenceServiceDidBecomeAvailable(const KXConferenceDelegate::Conference& conference) override;
    // The error is optional: the service can go away without one, so it has to be tested before it
    // is read.
    void conferenceServiceDidBecomeUnavailable(const KXConferenceDelegate::Conference& conference,
                                               const std::optional<Error>& error) override;
    void conferenceDidChangeVideoSelfSeeStatus(const KXConferenceDelegate::Conference& conference,
                                               bool status) override;
    void conferenceDidChangeDisplayParticipantNameOnVideo(const KXConferenceDelegate::Conference& conference,
                                                          bool active) override;
    void conferenceDidChangeMeetingEndTime(const KXConferenceDelegate::Conference& conference,
                                           const QDateTime& endTime) override;
    // Heard and logged only: roles, hands and the lobby reach the roster through the
    // participants' own delegates and the conference's lists.
    void conferenceDidChangeSubject(const KXConferenceDelegate::Conference&, const QString&) override;
    // Neither hand callback names a participant, so whose hand it was cannot be told from the
    // arguments.
    void conferenceHandRaised(const KXConferenceDelegate::Conference&) override;
    void conferenceHandLowered(const KXConferenceDelegate::Conference&) override;
    void conferenceParticipantCollaborationStatusChanged(const KXConferenceDelegate::Conference&,
                                                         const KXConferenceDelegate::Participant&) override;
    void conferenceParticipantDidBecomeModerator(const KXConferenceDelegate::Conference&,
                                                 const KXConferenceDelegate::Participant&) override;
    void conferenceParticipantDidBecomePresenter(const KXConferenceDelegate::Conference&,
                                                 const KXConferenceDelegate::Participant&) override;
    void conferenceParticipantDidBecomeLecturer(const KXConferenceDelegate::Conference&,
                                                const KXConferenceDelegate::Participant&) override;
    void conferenceParticipantDidBecomeOrdinaryParticipant(const KXConferenceDelegate::Conference&,
                                                           const KXConferenceDelegate::Participant&) override;
    // This callback and the next three each name a single Pending entry, whereas
    // conferencePendingParticipantsDidChange takes the Participants list type together with a kind
    // of change.
    void conferenceParticipantPending(const KXConferenceDelegate::Conference&,
                                      const KXConferenceDelegate::Pending&) override;
    void conferenceDidAcceptPendingParticipant(const KXConferenceDelegate::Conference&,
                                               const KXConferenceDelegate::Pending&) override;
    void conferenceDidCancelPendingParticipant(const KXConferenceDelegate::Conference&,
                                               const KXConferenceDelegate::Pending&) override;
    void conferenceDidDenyPendingParticipant(const KXConferenceDelegate::Conference&,
                                             const KXConferenceDelegate::Pending&) override;
    void conferenceDidChangeAlwaysDisplayActiveSpeakerVideo(const KXConferenceDelegate::Conference&, bool) override;
    void conferenceDidChangeActiveSpeakerVideoPosition(const KXConferenceDelegate::Conference&, int) override;
    void conferenceDidChangeExternalAdmissionStatus(const KXConferenceDelegate::Conference&, bool) override;
    void conferenceWaitingToStart(const KXConferenceDelegate::Conference&) override;
    void conferenceActiveTalkersDidChange(const KXConferenceDelegate::Conference&, KXConferenceDelegate::ChangeType,
                                          const KXConferenceDelegate::Participants&) override;
    void conferenceRecentTalkersDidChange(const KXConferenceDelegate::Conference&, KXConferenceDelegate::ChangeType,
                                          const KXConferenceDelegate::Participants&) override;
    // A conference setting changed: the call's system notification of that setting is
    // replaced by one with the message; the first report of each setting only sets it up.
    void conferenceCapabilityChangedNotificationWithTitle(const KXConferenceDelegate::Conference& conference,
                                                          qint64 capability, const QString& title,
                                                          const QString& message);
    // The three list callbacks share one shape: the kind of change says how the participants
    // passed along relate to the list, so the two arguments have to be read together.
    void conferenceParticipantsDidChange(const KXConferenceDelegate::Conference& conference,
                                         KXConferenceDelegate::ChangeType type,
                                         const KXConferenceDelegate::Participants& participants) override;
    void conferenceDroppedParticipantsDidChange(const KXConferenceDelegate::Conference& conference,
                                                KXConferenceDelegate::ChangeType type,
                                                const KXConferenceDelegate::Participants& participants) override;
    void conferencePendingParticipantsDidChange(const KXConferenceDelegate::Conference& conference,
                                                KXConferenceDelegate::ChangeType type,
                                                const KXConferenceDelegate::Participants& participants) override;
    // The last streaming status each conference call reported (0 before any).
    KXConferenceStreamingStatus streamingStatusForCallId(qint64 callId) const {
        // value() with a default only reads: asking about an unknown id does not create an entry.
        // An id that was never noted and one already forgotten both answer NotStreamed, so the
        // caller cannot tell them apart from a conference that is not streaming.
        return m_streamingStatusToCallIdMap.value(callId, KXConferenceStreamingStatus::NotStreamed);
    }
    // The call callbacks keep the statuses of the calls they see: the first one a call
    // reports when it becomes a conference, none once it ended.
    void noteFirstStreamingStatusForCallId(qint64 callId, KXConferenceStreamingStatus status) {
        // Only the first note for an id counts. If call 7 is noted as NotStreamed and then noted
        // again with another status, the entry stays NotStreamed. This lets
        // callDidChangeConferenceStatus call it on every change without wiping out a status
        // recorded since.
        if (!m_streamingStatusToCallIdMap.contains(callId)) {
            m_streamingStatusToCallIdMap.insert(callId, status);
        }
    }
    // Runs from removeCallSessionWithCall, for denied and ended calls alike. Without it the map
    // would keep an entry for each finished call. Removing an id that has no entry does nothing,
    // so calls that never were conferences need no check.
    void forgetStreamingStatusForCallId(qint64 callId) { m_streamingStatusToCallIdMap.remove(callId); }

protected:
    // Constructor and destructor are protected because the object exists only as the base part of
    // the manager; outside code can neither create one nor delete a manager through a pointer to
    // this class.
    VQX3CallConferenceEvents() = default;
    ~VQX3CallConferenceEvents() = default;

    // The participants a conference start left waiting for its one-time PIN, taken
    // from the manager; nothing when no start waited for one.
    virtual std::optional<QStringList> takeParticipantsWaitingForOneTimePin() = 0;

private:
    // Valid only while the whole manager exists. In this class's destructor the derived part is
    // already gone, so it must not be used there.
    VQX3CallSessionManager& manager();

    // Keyed by call id, not by conference, so that the call callbacks can note and forget entries
    // with the id they have at hand. QHash does no locking of its own; readers and writers must
    // therefore share one thread.
    QHash<qint64, KXConferenceStreamingStatus> m_streamingStatusToCallIdMap;
};
