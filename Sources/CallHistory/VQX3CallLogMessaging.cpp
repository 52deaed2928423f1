#include "VQX3CallLogMessaging.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/Foundation/SharedInstances.h"

namespace VQX3CallLogMessaging {

namespace {

Hooks& storage() {
    static SharedSlot<Hooks> hooks;
    return *hooks;
}

const QString ClassName = QStringLiteral("VQX3CallLogMessaging");

} // namespace

void setHooks(Hooks hooks) { storage() = std::move(hooks); }

const Hooks& hooks() { return storage(); }

bool isAnyMessagingProviderEnabled() {
    return storage().isAnyMessagingProviderEnabled && storage().isAnyMessagingProviderEnabled();
}

bool isMessagingAvailable() { return storage().isMessagingAvailable && storage().isMessagingAvailable(); }

QString defaultMessagingAddress(const std::shared_ptr<VQX3Contact>& contact) {
    if (!contact) {
        return {};
    }
    return contact->defaultMessagingAddress();
}

QStringList messagingAddressesForContact(const std::shared_ptr<VQX3Contact>& contact, unsigned providerType) {
    if (!contact) {
        return {};
    }
    const auto valid = contact->validMessagingAddressesForProviderType(providerType);
    QStringList addresses;
    for (const QString& address : contact->allMessagingAddresses()) {
        if (!valid || contact->isValidMessageAddress(address, providerType)) {
            addresses.append(address);
        }
    }
    return addresses;
}

std::shared_ptr<void> openLastConversation(const std::shared_ptr<VQX3Contact>& contact, const QString& address,
                                           unsigned providerType) {
    const Hooks& installed = storage();
    if (!installed.openLastConversation) {
        return nullptr;
    }
    const QString target = address.isEmpty() ? defaultMessagingAddress(contact) : address;
    if (target.isEmpty()) {
        VQX3Log::error("[%@] No messaging address to start a conversation with. { Called from: %@ }", ClassName,
                       QStringLiteral("openLastConversation"));
        return nullptr;
    }
    return installed.openLastConversation(contact, target, providerType);
}

} // namespace VQX3CallLogMessaging
