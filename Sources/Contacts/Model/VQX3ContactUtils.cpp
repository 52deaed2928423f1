#include "VQX3ContactUtils.h"

#include "VQX3Contact.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QHash>

namespace {

VQX3ContactUtils::MessagingManagerSource& messagingManagerSource() {
    static SharedSlot<VQX3ContactUtils::MessagingManagerSource> source;
    return *source;
}

const QHash<unsigned, unsigned>& messagingActionToProviderType() {
    static const QHash<unsigned, unsigned> map{{0u, 0u}, {1u, 1u}};
    return map;
}

} // namespace

QList<unsigned> VQX3ContactUtils::messagingActionsForContactAddress(const QString& address,
                                                                    const VQX3Contact& contact) {
    QList<unsigned> actions;
    const auto messaging = messagingManager();
    if (!messaging) {
        return actions;
    }
    if (contact.messagingAddressValidForProviderType(address, 0) && messaging->serviceAvailableForProviderType(0)) {
        actions.append(0);
    }
    if (messaging->serviceAvailableForProviderType(1) && contact.messagingAddressValidForProviderType(address, 1)) {
        actions.append(1);
    }
    return actions;
}

unsigned VQX3ContactUtils::providerTypeForMessagingAction(unsigned action) {
    return messagingActionToProviderType().value(action, 0u);
}

std::shared_ptr<VQX3MessagingAddressValidation> VQX3ContactUtils::messagingManager() {
    const auto& source = messagingManagerSource();
    return source ? source() : nullptr;
}

void VQX3ContactUtils::setMessagingManagerSource(MessagingManagerSource source) {
    messagingManagerSource() = std::move(source);
}
