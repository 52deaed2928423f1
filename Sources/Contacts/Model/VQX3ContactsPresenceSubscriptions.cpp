// The contacts manager's subscriptions: the presence the contacts follow and the
// validation of their messaging addresses.

#include "VQX3ContactsPresenceSubscriptions.h"

#include "VQX3ContactsManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"

void VQX3ContactsPresenceSubscriptions::subscribeContactsForTheirPresence() {
    VQX3Log::info(QStringLiteral("[%@] Received notification about available presence service. Subscribing all "
                                 "contacts for their presence. { Called from: %@ }"),
                  VQX3ContactsManager::ClassName, manager().description());
    subscribeForPresence(manager().contacts());
}

void VQX3ContactsPresenceSubscriptions::subscribeForPresence(const QList<VQX3ContactPtr>& contacts) {
    // Nothing to start while the presence service is down: its coming up subscribes the list.
    if (!VQX3PresenceManager::isAnyPresenceAvailable()) {
        return;
    }
    // A copy: a subscription may report back at once and change the list meanwhile.
    const auto copy = contacts;
    for (const auto& contact : copy) {
        if (contact) {
            contact->subscribeForPresence();
        }
    }
}

void VQX3ContactsPresenceSubscriptions::validateContactsMessagingAddresses(const QList<VQX3ContactPtr>& contacts) {
    const auto validation = m_messagingValidation;
    if (contacts.isEmpty() || !manager().doneLoadingAllSources() || !validation || !validation->serviceAvailable()) {
        return;
    }
    const std::weak_ptr<VQX3ContactsManager> weak = manager().weak_from_this();
    validation->validateContacts(contacts, [weak] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const VQX3ContactsPresenceSubscriptions& part = *self;
        if (const auto d = part.delegate()) {
            d->contactDidUpdate();
        }
        NotificationCenter::defaultCenter().post(VQX3ContactsManagerDidValidateContactsMessagingAddressesNotification);
    });
}

VQX3ContactsManager& VQX3ContactsPresenceSubscriptions::manager() { return static_cast<VQX3ContactsManager&>(*this); }
