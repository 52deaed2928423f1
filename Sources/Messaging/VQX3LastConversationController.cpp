#include "VQX3LastConversationController.h"

#include "VQX3MessagingConversation.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/KXU/VQX3Log.h"

namespace {
QString contactText(const std::shared_ptr<VQX3Contact>& contact) {
    return contact ? contact->contactId() : QStringLiteral("(null)");
}
} // namespace

VQX3LastConversationController::VQX3LastConversationController(std::shared_ptr<VQX3Contact> contact,
                                                               MessagingManagerSource messagingManager)
    : m_contact(std::move(contact)), m_messagingManager(std::move(messagingManager)) {}

std::shared_ptr<VQX3QIBMessagingManager> VQX3LastConversationController::messagingManager() const {
    return m_messagingManager ? m_messagingManager() : nullptr;
}

QString VQX3LastConversationController::description() const {
    return cocoaFormat(QStringLiteral("%@=%p"), ClassName, static_cast<const void*>(this));
}

void VQX3LastConversationController::updateLastConversation() { updateConversationWithCompletionHandler({}); }

void VQX3LastConversationController::openLastConversation() {
    const std::weak_ptr<VQX3LastConversationController> weak = weak_from_this();
    updateConversationWithCompletionHandler([weak](const std::shared_ptr<VQX3MessagingConversation>& conversation) {
        auto self = weak.lock();
        auto manager = self ? self->messagingManager() : nullptr;
        if (!manager) {
            return;
        }
        if (conversation) {
            manager->openConversationWindowForConversation(conversation);
        } else {
            manager->createConversationForProviderType(self->m_providerType, self->messagingAddress(), self->m_contact);
        }
    });
}

void VQX3LastConversationController::tellDelegate(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (auto delegate = m_delegate.lock()) {
        delegate->lastConversationDidUpdate(conversation);
    }
}

void VQX3LastConversationController::updateConversationWithCompletionHandler(CompletionHandler completionHandler) {
    if (!m_messagingAddress) {
        // The contact's default messaging address, or none.
        m_messagingAddress = m_contact ? m_contact->defaultMessagingAddress() : QString();
    }
    auto manager = messagingManager();
    if (!manager) {
        return;
    }
    const auto drafts = manager->draftConversationsForContact(m_contact, m_providerType);
    if (!drafts.isEmpty()) {
        tellDelegate(drafts.first());
        if (completionHandler) {
            completionHandler(drafts.first());
        }
        return;
    }
    const std::weak_ptr<VQX3LastConversationController> weak = weak_from_this();
    manager->getAllConversationForContact(
        m_contact, m_providerType,
        [weak, completionHandler = std::move(completionHandler)](
            const std::optional<QList<std::shared_ptr<VQX3MessagingConversation>>>& found,
            const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Get conversations with contact: '%@' error: '%@'.. "
                                              "{ Called from: %@ }"),
                               ClassName, contactText(self->m_contact), error->description(), self->description());
                if (completionHandler) {
                    completionHandler(nullptr);
                }
                return;
            }
            if (!found || found->isEmpty()) {
                VQX3Log::warn(QStringLiteral("[%@] No conversations with contact: '%@'.. { Called from: %@ }"),
                              ClassName, contactText(self->m_contact), self->description());
                if (completionHandler) {
                    completionHandler(nullptr);
                }
                return;
            }
            std::shared_ptr<VQX3MessagingConversation> answer;
            const QString address = self->messagingAddress();
            for (const auto& conversation : *found) {
                if (!address.isEmpty() && conversation->isActiveParticipantForAddress(address) &&
                    conversation->hasMoreThanOneActiveParticipant() && !conversation->isMultiParty()) {
                    answer = conversation;
                }
            }
            if (!answer) {
                VQX3Log::warn(QStringLiteral("[%@] There are no conversations with contact: '%@'.. "
                                             "{ Called from: %@ }"),
                              ClassName, contactText(self->m_contact), self->description());
            }
            self->tellDelegate(answer);
            if (completionHandler) {
                completionHandler(answer);
            }
        });
}
