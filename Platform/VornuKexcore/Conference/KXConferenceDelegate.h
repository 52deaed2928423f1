/*
 * Defines the callbacks through which a conference tells its owner what changed. Each notification
 * has an empty default body, so an implementer overrides just those it needs. The conference comes
 * first in each of them, which lets one delegate serve several conferences. Some callbacks report
 * a single value or person, others a change type with the list of participants concerned.
 * KXConference keeps only a weak pointer to its delegate, so the implementer's lifetime is managed
 * elsewhere.
 */
#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/KXTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Names are enough here because the callbacks pass shared pointers. An implementer that reads from
// these objects includes their headers itself.
class KXActiveParticipant;
class KXConference;
class KXParticipant;
class KXPendingParticipant;
class KXVideoChannel;

// What happens in a conference, on the main thread, after the data sets changed.
class KXConferenceDelegate {
public:
    using Conference = std::shared_ptr<KXConference>;
    using Participant = std::shared_ptr<KXActiveParticipant>;
    using Pending = std::shared_ptr<KXPendingParticipant>;
    using Participants = QList<std::shared_ptr<KXParticipant>>;
    using ChangeType = KXConferenceParticipantsChangeType;

    // Virtual so that deleting an implementer through this type runs its own destructor.
    virtual ~KXConferenceDelegate() = default;
    virtual void conferenceDidStart(const Conference&) {}
    virtual void conferenceCapabilitiesDidChange(const Conference&) {}
    // Carries no error, so the callback itself cannot tell the user why recording failed.
    virtual void conferenceRecordingDidFail(const Conference&) {}
    virtual void conferenceDidChangeSubject(const Conference&, const QString&) {}
    virtual void conferenceDidChangeBrandName(const Conference&, const QString&) {}
    virtual void conferenceDidChangeLockStatus(const Conference&, bool) {}
    virtual void conferenceDidChangeLectureModeStatus(const Conference&, bool) {}
    virtual void conferenceDidChangeEntryExitToneStatus(const Conference&, bool) {}
    virtual void conferenceDidChangeContinuationStatus(const Conference&, bool) {}
    // Takes a status type and not a bool, because a recording can be paused as well as running or
    // stopped.
    virtual void conferenceDidChangeRecordingStatus(const Conference&, KXConferenceRecordingStatus) {}
    virtual void conferenceDidChangeVideoStatus(const Conference&, bool) {}
    // No participant is passed here or in conferenceHandLowered. To learn whose hand it is, read
    // isHandRaised() on the participants.
    virtual void conferenceHandRaised(const Conference&) {}
    virtual void conferenceHandLowered(const Conference&) {}
    virtual void conferenceParticipantCollaborationStatusChanged(const Conference&, const Participant&) {}
    // Role changes come through four separate callbacks, one for each new role. Code that shows a
    // role should handle them together, or it will miss the change to another one.
    virtual void conferenceParticipantDidBecomeModerator(const Conference&, const Participant&) {}
    virtual void conferenceParticipantDidBecomePresenter(const Conference&, const Participant&) {}
    virtual void conferenceParticipantDidBecomeLecturer(const Conference&, const Participant&) {}
    virtual void conferenceParticipantDidBecomeOrdinaryParticipant(const Conference&, const Participant&) {}
    virtual void conferenceParticipantPending(const Conference&, const Pending&) {}
    // Accepted, cancelled and denied are three separate ways for a pending entry to end. An
    // implementer that shows a prompt for it should close the prompt in each of them.
    virtual void conferenceDidAcceptPendingParticipant(const Conference&, const Pending&) {}
    virtual void conferenceDidCancelPendingParticipant(const Conference&, const Pending&) {}
    virtual void conferenceDidDenyPendingParticipant(const Conference&, const Pending&) {}
    virtual void conferenceServiceDidBecomeAvailable(const Conference&) {}
    // The error says why, when the SDK knows (KXErrorConferenceConnectionFailedToRecover
    // when the connection could not be recovered).
    virtual void conferenceServiceDidBecomeUnavailable(const Conference&, const std::optional<Error>&) {}
    virtual void conferenceDidChangeVideoSelfSeeStatus(const Conference&, bool) {}
    virtual void conferenceDidChangeDisplayParticipantNameOnVideo(const Conference&, bool) {}
    virtual void conferenceDidChangeAlwaysDisplayActiveSpeakerVideo(const Conference&, bool) {}
    virtual void conferenceDidChangeActiveSpeakerVideoPosition(const Conference&, int) {}
    virtual void conferenceDidChangeVideoLayout(const Conference&, KXVideoLayout) {}
    // Layouts are plain ints here but a KXVideoLayout in the callback before, so comparing the two
    // means converting between the types.
    virtual void conferenceDidChangeSupportedVideoLayouts(const Conference&, const QList<int>&) {}
    virtual void conferenceDidChangeEncryptionStatus(const Conference&, int) {}
    virtual void conferenceDidChangeStreamingStatus(const Conference&, KXConferenceStreamingStatus) {}
    virtual void conferenceDidChangeMeetingEndTime(const Conference&, const QDateTime&) {}
    // True means the moderator's passcode is wanted, false the one for entering, so a prompt can
    // ask for the right one.
    virtual void conferenceDidRequirePasscode(const Conference&, bool /*moderatorPasscode*/) {}
    virtual void conferenceDidChangeExternalAdmissionStatus(const Conference&, bool) {}
    virtual void conferenceDidRequirePermissionToEnter(const Conference&) {}
    virtual void conferenceWaitingToStart(const Conference&) {}
    // The lists hold KXParticipant because the same signature serves active, dropped and pending
    // participants and talkers. Code that needs the details of one kind has to cast.
    virtual void conferenceParticipantsDidChange(const Conference&, ChangeType, const Participants&) {}
    virtual void conferenceDroppedParticipantsDidChange(const Conference&, ChangeType, const Participants&) {}
    virtual void conferencePendingParticipantsDidChange(const Conference&, ChangeType, const Participants&) {}
    virtual void conferenceActiveTalkersDidChange(const Conference&, ChangeType, const Participants&) {}
    virtual void conferenceRecentTalkersDidChange(const Conference&, ChangeType, const Participants&) {}
    virtual void conferenceVideoChannelReceiveStatusDidChange(const Conference&, const std::shared_ptr<KXVideoChannel>&,
                                                              bool /*receiveStatus*/) {}
    // Passes one KXActiveParticipant and not a list of the general type, so its details can be
    // read without a cast.
    virtual void conferenceDidActiveVideoParticipantChange(const Conference&, const Participant&) {}
};
