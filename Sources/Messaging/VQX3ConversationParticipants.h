#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class KXMessagingParticipant;
class VQX3Contact;
class VQX3AudioFeatureManager;
class VQX3MessagingConversation;
class VQX3MessagingParticipant;
class VQX3ParticipantContactCache;

// The people of a conversation: one wrapper per participant ever in it, those now in
// it and those typing, their addresses, and the contacts matched to them. The
// conversation derives from it.
class VQX3ConversationParticipants {
public:
    // Addresses of the participants now in the conversation, the user's included.
    QStringList participantAddresses() const;
    QStringList remoteParticipantAddresses() const;
    // Whether an active participant has the address, without regard to case.
    bool isActiveParticipantForAddress(const QString& address) const;
    // One wrapper per participant ever in the conversation, and those now in it.
    // One wrapper per participant ever in the conversation, and those now in it.
    QList<std::shared_ptr<VQX3MessagingParticipant>> allParticipants() const { return m_allParticipants; }
    QList<std::shared_ptr<VQX3MessagingParticipant>> activeParticipants() const { return m_activeParticipants; }
    // The active participants, or everyone when none is active.
    QList<std::shared_ptr<VQX3MessagingParticipant>> participants() const;
    QList<std::shared_ptr<VQX3MessagingParticipant>> remoteParticipants() const;
    QList<std::shared_ptr<VQX3MessagingParticipant>> composingParticipants() const { return m_composingParticipants; }
    std::shared_ptr<VQX3MessagingParticipant>
    messagingParticipantForKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant) const;
    // The other person of a one-to-one conversation; nothing for a multi-party one.
    std::shared_ptr<VQX3MessagingParticipant> p2pMessagingParticipant() const;
    QList<std::shared_ptr<VQX3MessagingParticipant>> remoteMessagingParticipantsWithPhoneNumber() const;
    bool hasExternalParticipant() const { return false; }
    // One remote participant with a phone number can be called; several when an audio
    // conference can be started.
    bool canMakeCallWithParticipants(const VQX3AudioFeatureManager& audioGates) const;
    bool hasMoreThanOneActiveParticipant() const { return m_activeParticipants.size() > 1; }
    // Whether one of the active participants is the contact; never for no contact.
    bool containsActiveParticipantEqualToContact(const std::shared_ptr<VQX3Contact>& contact) const;
    int numberOfParticipantsInConversation() const { return int(participants().size()); }
    bool isTypingStatusAllowed() const;
    void prepareParticipantsArray();
    void resolveContactForParticipantsAndUpdateTitle();
    // The messaging manager's contacts matched to participant addresses, shared by the
    // conversations the messaging window shows.
    void setParticipantAddressToContactCache(std::shared_ptr<VQX3ParticipantContactCache> cache) {
        m_participantAddressToContactCache = std::move(cache);
    }
    std::shared_ptr<VQX3ParticipantContactCache> participantAddressToContactCache() const {
        return m_participantAddressToContactCache;
    }

protected:
    VQX3ConversationParticipants() = default;
    ~VQX3ConversationParticipants() = default;

    QList<std::shared_ptr<VQX3MessagingParticipant>> m_allParticipants;
    QList<std::shared_ptr<VQX3MessagingParticipant>> m_activeParticipants;
    QList<std::shared_ptr<VQX3MessagingParticipant>> m_composingParticipants;
    std::shared_ptr<VQX3ParticipantContactCache> m_participantAddressToContactCache;

private:
    VQX3MessagingConversation& conversationFace();
    const VQX3MessagingConversation& conversationFace() const;
};
