#include "VQX3MessagingLimits.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

namespace {
KXMessagingLimits limitsOf(const std::weak_ptr<KXMessagingService>& weak, KXMessagingProviderType type) {
    auto service = weak.lock();
    return service ? service->messagingLimitsForProviderType(int(type)) : KXMessagingLimits{};
}
} // namespace

VQX3MessagingLimits::VQX3MessagingLimits(std::weak_ptr<KXMessagingService> service, unsigned conversationProviderType)
    : m_service(std::move(service)), m_type(KXMessagingProviderType(conversationProviderType)) {}

// A cloud conversation is between two people and has no length limit of its own.
bool VQX3MessagingLimits::participantCountLimited() const { return m_type == KXMessagingProviderType::CloudMessaging; }

bool VQX3MessagingLimits::allowsMultipleConversationsWithSameContacts() const {
    return m_type == KXMessagingProviderType::MultimediaMessaging;
}

int VQX3MessagingLimits::maxMessageLength() const { return limitsOf(m_service, m_type).maxTextLength; }
int VQX3MessagingLimits::maxSubjectLength() const { return limitsOf(m_service, m_type).maxConversationSubjectLength; }
qint64 VQX3MessagingLimits::maxAudioSize() const { return limitsOf(m_service, m_type).maxAudioSize; }
qint64 VQX3MessagingLimits::maxVideoSize() const { return limitsOf(m_service, m_type).maxVideoSize; }
qint64 VQX3MessagingLimits::maxImageSize() const { return limitsOf(m_service, m_type).maxImageSize; }
qint64 VQX3MessagingLimits::maxGenericFileSize() const { return limitsOf(m_service, m_type).maxGenericAttachmentSize; }
bool VQX3MessagingLimits::richContentAllowed() const { return limitsOf(m_service, m_type).isRichContentAllowed; }
