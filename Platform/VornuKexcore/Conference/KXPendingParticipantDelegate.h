/*
 * Tells an observer how a waiting participant's admission ended: accepted, denied, or cancelled
 * with a reason. The bodies are empty, so an observer overrides what it needs.
 */
#pragma once

#include <memory>

class KXPendingParticipant;
class KXPendingParticipantAdmissionCancellationReason;

class KXPendingParticipantDelegate {
public:
    virtual ~KXPendingParticipantDelegate() = default;
    virtual void pendingParticipantWasAccepted(const std::shared_ptr<KXPendingParticipant>&) {}
    virtual void pendingParticipantWasDenied(const std::shared_ptr<KXPendingParticipant>&) {}
    virtual void
    pendingParticipantWasCancelled(const std::shared_ptr<KXPendingParticipant>&,
                                   const std::shared_ptr<KXPendingParticipantAdmissionCancellationReason>&) {}
};
