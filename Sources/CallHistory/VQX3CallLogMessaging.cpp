#include "VQX3CallLogMessaging.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/KXU/VQX3Log.h"

#include <algorithm>

namespace VQX3CallLogMessaging {

namespace {

Hooks& storage() {
    static Hooks hooks;
    return hooks;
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
    const QStringList addresses = contact->allMessagingAddresses();
    return addresses.isEmpty() ? QString() : addresses.first();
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

std::optional<VQX3CallLogConversation> mostRecentConversation(QList<VQX3CallLogConversation> conversations) {
    if (conversations.isEmpty()) {
        return std::nullopt;
    }
    // Oldest first; the last one is the most recent.
    std::stable_sort(conversations.begin(), conversations.end(),
                     [](const VQX3CallLogConversation& a, const VQX3CallLogConversation& b) {
                         return a.latestEntryDate < b.latestEntryDate;
                     });
    return conversations.last();
}

void openLastConversation(const std::shared_ptr<VQX3Contact>& contact, const QString& address, unsigned providerType) {
    const Hooks& installed = storage();
    const QString target = address.isEmpty() ? defaultMessagingAddress(contact) : address;
    const auto create = [contact, target, providerType] {
        const Hooks& current = storage();
        if (target.isEmpty()) {
            VQX3Log::error("[%@] No messaging address to start a conversation with. { Called from: %@ }", ClassName,
                           QStringLiteral("openLastConversation"));
            return;
        }
        if (current.createConversationForProviderType) {
            current.createConversationForProviderType(providerType, target, nullptr);
        }
    };
    if (!contact || !installed.getAllConversationForContact) {
        create();
        return;
    }
    installed.getAllConversationForContact(
        contact, [create](const QList<VQX3CallLogConversation>& conversations, const std::optional<Error>&) {
            if (const auto last = mostRecentConversation(conversations)) {
                if (storage().openConversationWindowForConversationId) {
                    storage().openConversationWindowForConversationId(last->conversationId);
                }
                return;
            }
            create();
        });
}

} // namespace VQX3CallLogMessaging
