#include "VQX3ConversationMenuSelection.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingParticipant.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactUtils.h"
#include "Sources/Toolkit/VQX3MenuNode.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <algorithm>

std::shared_ptr<VQX3ConversationMenuSelection> VQX3ConversationMenuSelection::create() {
    auto selection = std::shared_ptr<VQX3ConversationMenuSelection>(new VQX3ConversationMenuSelection());
    selection->m_conversationPopupMenuViewController = VQX3QIBConversationPopUpMenuViewController::create();
    return selection;
}

void VQX3ConversationMenuSelection::configureWithMessagingManager(
    const std::shared_ptr<VQX3QIBMessagingManager>& manager, const std::shared_ptr<VQX3Contact>& contact,
    bool rightClick) {
    m_manager = manager;
    m_contact = contact;
    m_qibAddress = contact ? contact->defaultMessagingAddress() : QString();
    m_rightClick = rightClick;
    conversationListMenuSetup();
}

bool VQX3ConversationMenuSelection::keepsConversation(const VQX3MessagingConversation& conversation,
                                                      const QString& address) {
    const auto sdk = conversation.conversation();
    if (conversation.isMultiParty() || !sdk || !sdk->isActive() || conversation.isClosed()) {
        return false;
    }
    const auto participants = conversation.participants();
    if (participants.size() < 2 || address.isEmpty()) {
        return false;
    }
    return std::any_of(participants.begin(), participants.end(), [&](const auto& participant) {
        return participant && participant->address().compare(address, Qt::CaseInsensitive) == 0;
    });
}

QList<std::shared_ptr<VQX3MessagingConversation>>
VQX3ConversationMenuSelection::sortedConversations(QList<std::shared_ptr<VQX3MessagingConversation>> conversations) {
    std::stable_sort(conversations.begin(), conversations.end(), [](const auto& a, const auto& b) {
        const QDateTime first = a->latestEntryTimestamp();
        const QDateTime second = b->latestEntryTimestamp();
        if (first != second) {
            return first < second;
        }
        return a->conversationSubject().isEmpty() && !b->conversationSubject().isEmpty();
    });
    return conversations;
}

void VQX3ConversationMenuSelection::conversationListMenuSetup() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("conversationListMenuSetup"));
    if (!m_manager || !m_contact) {
        return;
    }
    m_manager->getAllConversationForContact(
        m_contact,
        [weak = weak_from_this()](const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& conversations,
                                  const std::optional<Error>&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            QList<std::shared_ptr<VQX3MessagingConversation>> kept;
            for (const auto& conversation :
                 conversations.value_or(QList<std::shared_ptr<VQX3MessagingConversation>>())) {
                if (conversation && keepsConversation(*conversation, self->m_qibAddress)) {
                    kept.append(conversation);
                }
            }
            auto& popup = self->m_conversationPopupMenuViewController;
            if (!popup) {
                popup = VQX3QIBConversationPopUpMenuViewController::create();
            }
            popup->setMessagingManager(self->m_manager);
            popup->setContactIndex(self->m_contactIndex);
            popup->configureForConversations(sortedConversations(kept), self->m_contact);
            if (self->m_delegate) {
                self->m_delegate(popup, popup->createMenuNode(), self->m_contactIndex);
            }
        });
}
