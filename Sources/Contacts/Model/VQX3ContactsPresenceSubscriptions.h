#pragma once

#include "VQX3Contact.h"
#include "VQX3MessagingAddressValidation.h"

#include <QList>

#include <memory>

class VQX3ContactsManager;
class VQX3ContactsManagerDelegate;

// The contacts manager's subscriptions: the presence the list's contacts follow and the
// validation of their messaging addresses by the messaging side. The contacts manager
// derives from it.
class VQX3ContactsPresenceSubscriptions {
public:
    // --- Messaging-address validation ---
    // Nothing is checked before the messaging side announced its validation (with
    // "VQX3MessagingManagerDidChangeProviderAvailability", or here), while it is
    // unavailable, before every source has loaded, or for an empty list.
    void setMessagingAddressValidation(std::shared_ptr<VQX3MessagingAddressValidation> validation) {
        m_messagingValidation = std::move(validation);
    }
    std::shared_ptr<VQX3MessagingAddressValidation> messagingAddressValidation() const { return m_messagingValidation; }
    void validateContactsMessagingAddresses(const QList<VQX3ContactPtr>& contacts);
    // Every list contact, whatever the filter, asks for its presence; a contact whose
    // subscription already runs keeps it.
    void subscribeContactsForTheirPresence();
    // The given contacts start following their presence, when the service is available.
    void subscribeForPresence(const QList<VQX3ContactPtr>& contacts);

protected:
    VQX3ContactsPresenceSubscriptions() = default;
    ~VQX3ContactsPresenceSubscriptions() = default;

    std::shared_ptr<VQX3MessagingAddressValidation> m_messagingValidation;
    // Who hears that the list changed (the manager's delegate).
    virtual std::shared_ptr<VQX3ContactsManagerDelegate> delegate() const = 0;

private:
    VQX3ContactsManager& manager();
};
