#include "VQX3QuickSearchContact.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"

VQX3QuickSearchContact::VQX3QuickSearchContact(const std::shared_ptr<KXContact>& contact,
                                               std::shared_ptr<const VQX3ContactsMessaging> messaging)
    : VQX3Contact(contact, nullptr, false, std::move(messaging)) {}

std::shared_ptr<VQX3QuickSearchContact>
VQX3QuickSearchContact::create(const std::shared_ptr<KXContact>& contact,
                               std::shared_ptr<const VQX3ContactsMessaging> messaging) {
    if (!contact) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("create"), QStringLiteral("csContact"));
        return nullptr;
    }
    std::shared_ptr<VQX3QuickSearchContact> wrapper(new VQX3QuickSearchContact(contact, std::move(messaging)));
    contact->setDelegate(wrapper);
    wrapper->updateContactPresenceSubscription();
    const std::weak_ptr<VQX3QuickSearchContact> weak = wrapper;
    wrapper->m_presenceAvailable = NotificationCenter::defaultCenter().addObserver(
        VQX3PresenceManager::DidBecomeAvailableNotification, [weak](const Notification&) {
            if (const auto self = weak.lock()) {
                self->updateContactPresenceSubscription();
            }
        });
    return wrapper;
}

void VQX3QuickSearchContact::updateContactPresenceSubscription() { subscribeForPresence(); }
