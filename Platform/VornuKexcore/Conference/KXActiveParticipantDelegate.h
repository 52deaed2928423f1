/*
 * Receives the changes of one participant. The callbacks have empty bodies, so an implementer
 * overrides just the ones it needs. The participant keeps its delegate weakly, so the implementer
 * must be owned elsewhere.
 */
#pragma once

#include <QtGlobal>

#include <memory>

class KXActiveParticipant;

// Changes of one participant in the meeting, on the main thread.
class KXActiveParticipantDelegate {
public:
    using Participant = std::shared_ptr<KXActiveParticipant>;

    // Virtual, so that deleting an implementer through this base class runs its own destructor.
    virtual ~KXActiveParticipantDelegate() = default;
    // Carries no new value; it is read from the participant that is passed in.
    virtual void activeParticipantDidChangeConnectionStatus(const Participant&) {}
    virtual void activeParticipantDidChangeApplicationSharingStatus(const Participant&) {}
    virtual void activeParticipantDidAssignAsModerator(const Participant&) {}
    virtual void activeParticipantDidUnassignAsModerator(const Participant&) {}
    virtual void activeParticipantDidAssignAsLecturer(const Participant&) {}
    virtual void activeParticipantDidUnassignAsLecturer(const Participant&) {}
    virtual void activeParticipantDidAssignAsPresenter(const Participant&) {}
    virtual void activeParticipantDidUnassignAsPresenter(const Participant&) {}
    virtual void activeParticipantDidChangeAudioStatus(const Participant&, quint64) {}
    virtual void activeParticipantDidChangeVideoStatus(const Participant&, quint64) {}
    virtual void activeParticipantDidRaiseHand(const Participant&) {}
    virtual void activeParticipantDidLowerHand(const Participant&) {}
    virtual void activeParticipantDidChangeCameraRemoteControlSupport(const Participant&) {}
};
