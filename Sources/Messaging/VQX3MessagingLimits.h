#pragma once

#include <QtGlobal>

#include <memory>

class KXMessagingService;

// The limits of one SDK provider type: the fixed ones by type, the others asked of the
// service at each call.
class VQX3MessagingLimits {
public:
    VQX3MessagingLimits(std::weak_ptr<KXMessagingService> service, unsigned conversationProviderType);

    bool participantCountLimited() const { return m_type == 1; }
    unsigned maxParticipantCount() const { return m_type == 1 ? 1u : unsigned(-1); }
    unsigned minDraftParticipantCount() const { return m_type == 1 ? 1u : 2u; }
    bool messageLengthLimited() const { return m_type != 1; }
    bool allowsMultipleConversationsWithSameContacts() const { return m_type == 0; }

    int maxMessageLength() const;
    int maxSubjectLength() const;
    qint64 maxAudioSize() const;
    qint64 maxVideoSize() const;
    qint64 maxImageSize() const;
    qint64 maxGenericFileSize() const;
    bool richContentAllowed() const;

private:
    std::weak_ptr<KXMessagingService> m_service;
    unsigned m_type = 0;
};
