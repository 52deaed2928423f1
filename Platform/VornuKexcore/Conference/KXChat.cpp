/*
 * Carries the chat of a conference in both directions. Sending goes through send() to the
 * conference's bridge and records nothing; the public and private lists grow only in receive(),
 * when a ChatMessage event comes in. Each list is extended before the delegate hears of it.
 * Answers to callers are queued on the main thread.
 */
#include "KXChat.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Telephony/SimulatedConferenceBridge.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

void KXChat::getChatParticipantsWithCompletionHandler(ParticipantsHandler handler) {
    if (!handler) {
        return;
    }
    // Stays empty when the conference is gone or inactive or chat is unavailable, so the handler
    // can tell that apart from a list without participants.
    std::optional<QList<std::shared_ptr<KXParticipant>>> participants;
    auto conference = m_conference.lock();
    if (conference && conference->isActive() && m_available) {
        participants.emplace();
        for (const auto& participant : conference->participants()) {
            participants->append(participant);
        }
    }
    // The list is taken now but delivered later, so somebody may have joined or left in between.
    dispatchMain([handler = std::move(handler), participants] { handler(participants); });
}

void KXChat::sendPublicMessage(const QString& message, KXCompletionHandler completionHandler) {
    // The empty recipient id is what makes a message public.
    send(message, QString(), std::move(completionHandler));
}

void KXChat::sendPrivateMessage(const QString& message, const std::shared_ptr<KXParticipant>& participant,
                                KXCompletionHandler completionHandler) {
    // Must be refused here: passed on without a recipient id, the message would go out to
    // everybody.
    if (!participant) {
        if (completionHandler) {
            dispatchMain([completionHandler] { completionHandler(KXMakeError(KXErrorInvalidState)); });
        }
        return;
    }
    send(message, participant->participantId(), std::move(completionHandler));
}

void KXChat::send(const QString& message, const QString& recipientId, KXCompletionHandler completionHandler) {
    auto conference = m_conference.lock();
    auto local = conference ? conference->localParticipant() : nullptr;
    bool sent = false;
    // With no conference, bridge or local participant, sent stays false and the caller gets the
    // same KXErrorFailed as when the bridge declines.
    if (conference && conference->m_bridge && local) {
        sent = conference->m_bridge->postChatMessage(local->participantId(), recipientId, message);
    }
    if (completionHandler) {
        dispatchMain([completionHandler, sent] {
            completionHandler(sent ? std::nullopt : std::optional(KXMakeError(KXErrorFailed)));
        });
    }
}

void KXChat::receive(const SimulatedConferenceEvent& event) {
    auto conference = m_conference.lock();
    if (!conference) {
        return;
    }
    if (event.type == SimulatedConferenceEvent::Type::ChatAvailabilityChanged) {
        // Set before the delegate is called, so a delegate that asks for the participants at once
        // already gets the new state.
        m_available = event.value != 0;
        if (auto delegate = m_delegate.lock()) {
            if (m_available) {
                delegate->chatDidReportServiceAvailable(*this);
            } else {
                delegate->chatDidReportServiceUnavailable(*this);
            }
        }
        return;
    }
    if (event.type != SimulatedConferenceEvent::Type::ChatMessage) {
        return;
    }
    // A participant who already left is still named by the message.
    const auto known = [&](const QString& id, const QString& name) -> std::shared_ptr<KXParticipant> {
        if (auto participant = conference->m_participantsById.value(id)) {
            return participant;
        }
        // The substitute is marked as not local, so an unknown id never counts as the local user
        // below.
        return std::make_shared<KXParticipant>(id, name, QString(), false);
    };
    auto sender = known(event.participant.participantId, event.participant.displayName);
    std::shared_ptr<KXParticipant> recipient;
    if (!event.recipientId.isEmpty()) {
        // The event brings no name for the recipient, so one who is no longer known stays
        // nameless.
        recipient = known(event.recipientId, QString());
        const bool toUs = recipient->isLocalUser();
        // Example: a message from A to B is dropped for C, but kept for A, who sent it, and for B,
        // who receives it.
        if (!toUs && !sender->isLocalUser()) {
            return; // between two others: not ours to see
        }
    }
    // The time is this machine's clock on arrival, not the moment of sending.
    auto message = std::make_shared<KXChatMessage>(event.text, sender, recipient, QDateTime::currentDateTime());
    auto delegate = m_delegate.lock();
    if (recipient) {
        m_privateMessages.append(message);
        if (delegate) {
            delegate->chatPrivateMessagesDidChange(*this, KXDataSetChangeType::Added, {message});
        }
    } else {
        m_publicMessages.append(message);
        if (delegate) {
            delegate->chatPublicMessagesDidChange(*this, KXDataSetChangeType::Added, {message});
        }
    }
}
