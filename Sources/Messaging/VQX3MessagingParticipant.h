#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include "Platform/Foundation/Notifications.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class KXMessagingParticipant;
class VQX3Contact;
class VQX3ContactsManager;

// One person of a conversation: the SDK participant, matched to a contact of the
// user's contacts manager (its conversation's, held weakly) when one answers for its
// address. Names, picture and phone numbers
// come from the contact, or else from the participant's own data (its picture fetched
// from the server once). Main thread only; completions hold the wrapper weakly.
class VQX3MessagingParticipant : public std::enable_shared_from_this<VQX3MessagingParticipant> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MessagingParticipant");

    static std::shared_ptr<VQX3MessagingParticipant> create(const std::shared_ptr<KXMessagingParticipant>& participant,
                                                            std::weak_ptr<VQX3ContactsManager> contacts);
    VQX3MessagingParticipant(std::shared_ptr<KXMessagingParticipant> participant,
                             std::weak_ptr<VQX3ContactsManager> contacts);
    ~VQX3MessagingParticipant();

    // The user's contacts manager; nullptr where there is none (or no more).
    std::shared_ptr<VQX3ContactsManager> contactsManager() const { return m_contacts.lock(); }

    std::shared_ptr<KXMessagingParticipant> kxMessagingParticipant() const { return m_participant; }
    std::shared_ptr<VQX3Contact> contact() const { return m_contact; }
    bool hasContact() const { return bool(m_contact); }
    // The matched contact's presence picture; none without a contact.
    QImage contactPresenceImage() const;
    bool isLocalUser() const;
    QString address() const;
    bool containsKXParticipant(const std::shared_ptr<KXMessagingParticipant>& participant) const;
    QString participantDisplayName() const;

    // Matches a contact (not for the user, nor twice); the handler runs once the
    // answer came, also without a match.
    void searchContactForParticipantWithCompletionHandler(std::function<void()> handler);
    // Whether a contact has been searched for and the contacts answered (or there is
    // none to ask): the names are then as they stay.
    bool isContactSearchAnswered() const { return m_contactSearchAnswered; }
    // The matched contact's picture (it follows the contact's changes); without a
    // contact the default avatar or the participant's own fetched picture.
    QImage avatarImage() const;
    bool cloudAvatarRetrived() const { return m_cloudAvatarRetrived; }
    void updateAvtarImage();

    // The contact's phone endpoints, or those made from the participant's numbers;
    // nothing without numbers.
    std::optional<QList<VQX3ContactEndpoint>> phoneEndpoints() const;
    std::optional<QList<VQX3ContactEndpoint>> preparePhoneEndpointsFromKXParticipant() const;
    std::optional<VQX3ContactEndpoint> preferedPhoneEndpoind() const;
    QString preferedPhoneEndpoindAddress() const;
    QString preferedPhoneEndpoindTypeName() const;
    // The label of a phone-number type; null for unknown types.
    static QString stringForMessagingParicipantPhoneNumberType(unsigned type);

private:
    void providerAvailabilityChanged(const Notification& notification);

    std::shared_ptr<KXMessagingParticipant> m_participant;
    const std::weak_ptr<VQX3ContactsManager> m_contacts;
    std::shared_ptr<VQX3Contact> m_contact;
    QImage m_avatarImage;
    bool m_cloudAvatarRetrived = false;
    bool m_retrievingPicture = false;
    bool m_contactSearchAnswered = false;
    ObserverToken m_availabilityToken;
};
