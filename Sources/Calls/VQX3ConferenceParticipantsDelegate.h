#pragma once

#include <QList>

#include <memory>

class KXParticipant;

// The conference roster as the call session feeds it: what changed in the
// conference's participant lists.
class VQX3ConferenceParticipantsDelegate {
public:
    using Participants = QList<std::shared_ptr<KXParticipant>>;

    virtual ~VQX3ConferenceParticipantsDelegate() = default;
    // Participants changed in place: refresh their rows.
    virtual void didUpdateActiveParticipants(const Participants&) {}
    virtual void didChangeActiveParticipants() {}
    virtual void didChangePendingParticipants() {}
    virtual void didChangeDroppedParticipants() {}
    // A batch of talker changes: refresh these rows.
    virtual void didChangeActiveTalkerParticipants(const Participants&) {}
    virtual void didChangeRecentTalkerParticipants() {}
};
