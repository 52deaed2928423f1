// Whether a contact already takes part in the conversation.

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

bool VQX3MessagingConversation::containsActiveParticipantEqualToContact(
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
