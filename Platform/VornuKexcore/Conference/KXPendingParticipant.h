/*
 * Adds to a participant the two answers a moderator can give, each passed on to the conference the
 * participant is waiting for.
 */
#pragma once

#include "KXParticipant.h"

#include "Platform/VornuKexcore/KXTypes.h"

class KXConference;
class KXPendingParticipantDelegate;

// Somebody waiting in the conference's lobby for a moderator to let them in.
class KXPendingParticipant : public KXParticipant {
public:
    KXPendingParticipant(QString participantId, QString displayName, QString address,
                         std::weak_ptr<KXConference> conference);

    std::shared_ptr<KXPendingParticipantDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXPendingParticipantDelegate> delegate) { m_delegate = std::move(delegate); }

    void acceptWithCompletionHandler(KXCompletionHandler completionHandler);
    void denyWithCompletionHandler(KXCompletionHandler completionHandler);

private:
    // Weak, so a waiting participant doesn't keep its conference alive; accept and deny lock it
    // for the length of their call.
    std::weak_ptr<KXConference> m_conference;
    std::weak_ptr<KXPendingParticipantDelegate> m_delegate;
};
