/*
 * Passes a moderator's decision about a waiting participant to the conference, which is held
 * weakly and may be gone by then. Both decisions go through the conference's admitPending and
 * differ only in its flag.
 */
#include "KXPendingParticipant.h"

#include "KXConference.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

KXPendingParticipant::KXPendingParticipant(QString participantId, QString displayName, QString address,
                                           std::weak_ptr<KXConference> conference)
    : KXParticipant(std::move(participantId), std::move(displayName), std::move(address), false),
      m_conference(std::move(conference)) {}

void KXPendingParticipant::acceptWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (auto conference = m_conference.lock()) {
        conference->admitPending(participantId(), true, std::move(completionHandler));
    } else if (completionHandler) {
        // With the conference gone the handler still gets an answer, an invalid-state error handed
        // to dispatchMain; an empty handler is skipped.
        dispatchMain([completionHandler] { completionHandler(KXMakeError(KXErrorInvalidState)); });
    }
}

void KXPendingParticipant::denyWithCompletionHandler(KXCompletionHandler completionHandler) {
    if (auto conference = m_conference.lock()) {
        conference->admitPending(participantId(), false, std::move(completionHandler));
    } else if (completionHandler) {
        dispatchMain([completionHandler] { completionHandler(KXMakeError(KXErrorInvalidState)); });
    }
}
