// The people of a conversation, their addresses and the contacts matched to them.

#include "VQX3ConversationParticipants.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"

#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"

// Looks at m_activeParticipants alone, without the fallback to everyone that participants() has,
// so the answer is false while nobody is active.
bool VQX3ConversationParticipants::containsActiveParticipantEqualToContact(
    const std::shared_ptr<VQX3Contact>& contact) const {
    if (!contact) {
        return false;
    }
    for (const auto& participant : m_activeParticipants) {
        if (participant && contact->isEqualToMessagingParticipant(*participant)) {
            return true;
        }
    }
    return false;
}

// Rebuilds both wrapper lists from the conversation, then starts the contact search. The full list
// comes first because the active loop takes its wrappers from it. Without a conversation the lists
// stay as they were.
void VQX3ConversationParticipants::prepareParticipantsArray() {
    if (!conversationFace().conversation()) {
        return;
    }
    QList<std::shared_ptr<VQX3MessagingParticipant>> all;
    for (const auto& participant : conversationFace().conversation()->allParticipants()) {
        if (auto wrapper = VQX3MessagingParticipant::create(participant, conversationFace().contactsManager())) {
            all.append(wrapper);
        }
    }
    m_allParticipants = all;
    QList<std::shared_ptr<VQX3MessagingParticipant>> active;
    for (const auto& participant : conversationFace().conversation()->participants()) {
        // During this loop m_activeParticipants still holds the previous list, and the lookup
        // searches it before the new m_allParticipants. Someone who stays active therefore keeps
        // the earlier wrapper object.
        auto wrapper = messagingParticipantForKXParticipant(participant);
        if (!wrapper) {
            // Reached for a participant who is in neither list, such as one that participants()
            // has and allParticipants() lacks.
            wrapper = VQX3MessagingParticipant::create(participant, conversationFace().contactsManager());
        }
        if (wrapper) {
            active.append(wrapper);
        }
    }
    m_activeParticipants = active;
    resolveContactForParticipantsAndUpdateTitle();
}

void VQX3ConversationParticipants::resolveContactForParticipantsAndUpdateTitle() {
    // Every wrapper answers once; the name is made again after the last answer.
    auto pending = std::make_shared<int>(int(m_allParticipants.size()));
    // The answers may come after the conversation is gone, so it is held weakly and finish then
    // does nothing. While the notification is posted, self keeps the raw pointer it carries valid.
    auto finish = [weak = conversationFace().weak_from_this()] {
        if (auto self = weak.lock()) {
            self->updateConversationName();
            NotificationCenter::defaultCenter().post(VQX3MessagingConversation::ParticipantDidUpdateNotification,
                                                     QVariant::fromValue(static_cast<void*>(self.get())));
        }
    };
    // With no participants no answer would come to bring the count to zero, so the name is updated
    // right away.
    if (*pending == 0) {
        finish();
        return;
    }
    // Iterates over a copy: a handler that answers at once can reach finish, and whatever that
    // sets off may replace m_allParticipants during the loop.
    const auto participants = m_allParticipants;
    for (const auto& participant : participants) {
        participant->searchContactForParticipantWithCompletionHandler([pending, finish] {
            // The count is shared by the handlers. With three participants it goes 2, 1, 0, and
            // the third answer runs finish.
            if (--*pending == 0) {
                finish();
            }
        });
    }
}

QList<std::shared_ptr<VQX3MessagingParticipant>> VQX3ConversationParticipants::participants() const {
    return m_activeParticipants.isEmpty() ? m_allParticipants : m_activeParticipants;
}

QList<std::shared_ptr<VQX3MessagingParticipant>> VQX3ConversationParticipants::remoteParticipants() const {
    QList<std::shared_ptr<VQX3MessagingParticipant>> result;
    for (const auto& participant : participants()) {
        if (!participant->isLocalUser()) {
            result.append(participant);
        }
    }
    return result;
}

// Searches the active list first, so when both lists hold a wrapper for the participant, the
// active one is returned.
std::shared_ptr<VQX3MessagingParticipant> VQX3ConversationParticipants::messagingParticipantForKXParticipant(
    const std::shared_ptr<KXMessagingParticipant>& participant) const {
    if (!participant) {
        return nullptr;
    }
    for (const auto* list : {&m_activeParticipants, &m_allParticipants}) {
        for (const auto& wrapper : *list) {
            if (wrapper->containsKXParticipant(participant)) {
                return wrapper;
            }
        }
    }
    return nullptr;
}

bool VQX3ConversationParticipants::isTypingStatusAllowed() const {
    return conversationFace().conversation() && conversationFace().conversation()->isTypingCapability()->allowed();
}

std::shared_ptr<VQX3MessagingParticipant> VQX3ConversationParticipants::p2pMessagingParticipant() const {
    if (conversationFace().isMultiParty()) {
        return nullptr;
    }
    // Prefers the first participant who is not the user. If the user is the only candidate, the
    // user's own wrapper is returned; nullptr comes back when there are no candidates.
    const auto candidates = participants();
    for (const auto& participant : candidates) {
        if (!participant->isLocalUser()) {
            return participant;
        }
    }
    return candidates.isEmpty() ? nullptr : candidates.first();
}

QList<std::shared_ptr<VQX3MessagingParticipant>>
VQX3ConversationParticipants::remoteMessagingParticipantsWithPhoneNumber() const {
    QList<std::shared_ptr<VQX3MessagingParticipant>> result;
    // Goes through everyone ever in the conversation, not just the active ones, so people who have
    // left still count towards a call.
    for (const auto& participant : m_allParticipants) {
        const auto endpoints = participant->phoneEndpoints();
        if (!participant->isLocalUser() && endpoints && !endpoints->isEmpty()) {
            result.append(participant);
        }
    }
    return result;
}

bool VQX3ConversationParticipants::canMakeCallWithParticipants(const VQX3AudioFeatureManager& audioGates) const {
    const auto callable = remoteMessagingParticipantsWithPhoneNumber().size();
    // No callable person gives false, one gives true without asking audioGates, and two or more
    // depend on it.
    return callable == 1 || (callable > 1 && audioGates.audioConferenceCallCanBeStarted());
}

QStringList VQX3ConversationParticipants::participantAddresses() const {
    QStringList result;
    if (conversationFace().conversation()) {
        // Reads the conversation directly rather than the wrappers, so the result does not depend
        // on prepareParticipantsArray having run.
        for (const auto& participant : conversationFace().conversation()->participants()) {
            result.append(participant->address());
        }
    }
    return result;
}

QStringList VQX3ConversationParticipants::remoteParticipantAddresses() const {
    QStringList result;
    if (conversationFace().conversation()) {
        auto participants = conversationFace().conversation()->participants();
        // The fallback depends on the whole list, the user included. If the user alone is still
        // active, the list is not empty and the result has no addresses.
        if (participants.isEmpty()) {
            participants = conversationFace().conversation()->allParticipants();
        }
        for (const auto& participant : participants) {
            if (!participant->isLocalUser()) {
                result.append(participant->address());
            }
        }
    }
    return result;
}

bool VQX3ConversationParticipants::isActiveParticipantForAddress(const QString& address) const {
    // Spaces are trimmed from the argument but not from the stored addresses.
    return participantAddresses().contains(address.trimmed(), Qt::CaseInsensitive);
}

VQX3MessagingConversation& VQX3ConversationParticipants::conversationFace() {
    // The cast is valid because the object is the base part of a VQX3MessagingConversation. It
    // must not be used from this class's constructor or destructor, when the derived part does not
    // exist.
    return static_cast<VQX3MessagingConversation&>(*this);
}

const VQX3MessagingConversation& VQX3ConversationParticipants::conversationFace() const {
    return static_cast<const VQX3MessagingConversation&>(*this);
}
