/*
 * Works out which messaging actions an address supports by asking the contact's messaging side
 * about address and service, and maps an action back to its provider type.
 */
#include "VQX3ContactUtils.h"

#include "VQX3Contact.h"

#include <QHash>

namespace {

const QHash<unsigned, unsigned>& messagingActionToProviderType() {
    static const QHash<unsigned, unsigned> map{{0u, 0u}, {1u, 1u}};
    return map;
}

} // namespace

QList<unsigned> VQX3ContactUtils::messagingActionsForContactAddress(const QString& address,
                                                                    const VQX3Contact& contact) {
    QList<unsigned> actions;
    // Checked before use, because a contact may have no messaging side.
    const auto messaging = contact.messagingValidation();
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
    // The fallback makes an unlisted action such as 7 give provider type 0.
    return messagingActionToProviderType().value(action, 0u);
}
