#include "VQX3CallLogMessaging.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"

namespace VQX3CallLogMessaging {

namespace {

std::shared_ptr<Hooks>& installed() {
    static SharedSlot<std::shared_ptr<Hooks>> hooks;
    return *hooks;
}

const QString ClassName = QStringLiteral("VQX3CallLogMessaging");

} // namespace

// Without messaging there are no conversations; the answer still comes later.
void Hooks::getAllConversationForContact(const std::shared_ptr<VQX3Contact>& /*contact*/,
                                         ConversationsHandler handler) const {
    dispatchMain([handler] {
        if (handler) {
            handler({}, std::nullopt);
        }
    });
}

void install(std::shared_ptr<Hooks> hooks) { installed() = std::move(hooks); }

const Hooks& hooks() {
    static const Hooks neutral;
    const auto& current = installed();
    return current ? *current : neutral;
}

bool isAnyMessagingProviderEnabled() { return hooks().isAnyMessagingProviderEnabled(); }

bool isMessagingAvailable() { return hooks().isMessagingAvailable(); }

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
                                           unsigned providerType, const std::shared_ptr<void>& earlier) {
    if (!installed()) {
        return nullptr;
    }
    const QString target = address.isEmpty() ? defaultMessagingAddress(contact) : address;
    if (target.isEmpty()) {
        VQX3Log::error("[%@] No messaging address to start a conversation with. { Called from: %@ }", ClassName,
                       QStringLiteral("openLastConversation"));
        return nullptr;
    }
    return hooks().openLastConversation(contact, target, providerType, earlier);
}

} // namespace VQX3CallLogMessaging
