#pragma once

#include <QtGlobal>

#include <memory>

class KXMessagingService;
enum class KXMessagingProviderType : int;

// The limits of one SDK provider type: the fixed ones by type, the others asked of the
// service at each call.
class VQX3MessagingLimits {
public:
    VQX3MessagingLimits(std::weak_ptr<KXMessagingService> service, unsigned conversationProviderType);

    bool participantCountLimited() const;
    unsigned maxParticipantCount() const { return participantCountLimited() ? 1u : unsigned(-1); }
    unsigned minDraftParticipantCount() const { return participantCountLimited() ? 1u : 2u; }
    bool messageLengthLimited() const { return !participantCountLimited(); }
    bool allowsMultipleConversationsWithSameContacts() const;

    int maxMessageLength() const;
    int maxSubjectLength() const;
    qint64 maxAudioSize() const;
    qint64 maxVideoSize() const;
    qint64 maxImageSize() const;
    qint64 maxGenericFileSize() const;
    bool richContentAllowed() const;

private:
    std::weak_ptr<KXMessagingService> m_service;
    KXMessagingProviderType m_type;
};
