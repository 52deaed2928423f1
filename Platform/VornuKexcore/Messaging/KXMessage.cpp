// A message of a conversation: its attachments, its status, and what it may do while
// it is a draft.

#include "KXMessagingService.h"

#include "KXMessagingAttachment.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

// --- KXMessage -----------------------------------------------------------------

KXMessage::KXMessage(std::weak_ptr<KXMessagingConversation> conversation, QString messageId, KXMessageType type,
                     KXMessageStatus status, QString body, std::shared_ptr<KXMessagingParticipant> from,
                     QDateTime received)
    : m_conversation(std::move(conversation)), m_messageId(std::move(messageId)), m_type(type), m_status(status),
      m_body(std::move(body)), m_from(std::move(from)), m_received(std::move(received)) {
    m_read = isFromMe();
}

std::shared_ptr<KXCapability> KXMessage::updateBodyCapability() const {
    return KXCapability::when(m_status == KXMessageStatus::Draft && !m_sending, KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessage::sendCapability() const {
    return KXCapability::when((m_status == KXMessageStatus::Draft || m_status == KXMessageStatus::Failed) && !m_sending,
                              KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessage::removeCapability() const {
    return KXCapability::when(m_status == KXMessageStatus::Draft || m_status == KXMessageStatus::Failed,
                              KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXCapability> KXMessage::markAsReadCapability() const {
    return KXCapability::when(m_status == KXMessageStatus::Completed && !isFromMe() && !m_read,
                              KXCapabilityDenialReason::InvalidState);
}

QStringList KXMessage::attachmentNames() const {
    if (!m_attachmentNames.isEmpty()) {
        return m_attachmentNames;
    }
    QStringList names;
    for (const auto& attachment : m_attachments) {
        if (!attachment->isThumbnail() && !attachment->name().isEmpty()) {
            names.append(attachment->name());
        }
    }
    return names;
}

std::shared_ptr<KXCapability> KXMessage::createAttachmentCapability() const {
    return KXCapability::when(m_status == KXMessageStatus::Draft && !m_sending, KXCapabilityDenialReason::InvalidState);
}

std::shared_ptr<KXMessagingAttachment> KXMessage::createAttachment() {
    if (!createAttachmentCapability()->allowed()) {
        return nullptr;
    }
    auto attachment = std::make_shared<KXMessagingAttachment>(
        [weak = weak_from_this()] {
            auto self = weak.lock();
            return self && self->m_status == KXMessageStatus::Draft && !self->m_sending;
        },
        [conversation = m_conversation] {
            auto owner = conversation.lock();
            auto service = owner ? owner->service() : nullptr;
            return service ? service->store().failure(KXMessageStoreOperation::UpdateAttachment) : 0;
        });
    m_attachments.append(attachment);
    return attachment;
}

void KXMessage::setBodyAndReportTyping(const QString& body, KXMessagingCompletion completion) {
    const bool allowed = updateBodyCapability()->allowed();
    if (allowed) {
        m_body = body;
        if (auto conversation = m_conversation.lock()) {
            conversation->reportTyping(!body.isEmpty());
        }
    }
    dispatchMain([completion = std::move(completion), allowed] {
        if (completion) {
            completion(allowed ? std::nullopt : std::optional<Error>(KXMakeError(KXErrorCapabilityDenied)));
        }
    });
}

void KXMessage::sendWithCompletionHandler(KXMessagingCompletion completion) {
    auto conversation = m_conversation.lock();
    if (!conversation || !sendCapability()->allowed()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion(KXMakeError(KXErrorCapabilityDenied));
            }
        });
        return;
    }
    m_sending = true;
    conversation->send(shared_from_this(), [weak = weak_from_this(),
                                            completion = std::move(completion)](const std::optional<Error>& error) {
        if (auto self = weak.lock()) {
            self->m_sending = false;
        }
        if (completion) {
            completion(error);
        }
    });
}

void KXMessage::serverUpdate(const QString& messageId, KXMessageStatus status, const QDateTime& received) {
    if (!messageId.isEmpty()) {
        m_messageId = messageId;
    }
    m_status = status;
    if (received.isValid()) {
        m_received = received;
    }
}
