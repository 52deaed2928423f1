#pragma once

#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QStringList>

#include <memory>

class VQX3MessagingAddressValidation;
class VQX3QIBAddressesValidatorManager;
class VQX3QIBMessagingManager;

// The messaging manager's address checks: the routable domains of each provider, the
// service's validation of addresses, and the validators the contact list uses. The
// messaging manager derives from it.
class VQX3QIBAddressValidation {
public:
    QStringList routableDomainsForProviderType(unsigned providerType) const;
    bool validateParticipantAddressesAllowedForProviderType(unsigned providerType) const;
    void validateAddresses(const QStringList& addresses, const std::shared_ptr<KXAddressValidationWatcher>& watcher,
                           unsigned providerType);
    // The one validator manager of the signed-in user's messaging.
    std::shared_ptr<VQX3QIBAddressesValidatorManager> qibAddressesValidatorManager();
    // What the contact list validates its contacts' addresses with; it comes with every
    // provider-availability notification.
    std::shared_ptr<VQX3MessagingAddressValidation> addressValidation();

protected:
    VQX3QIBAddressValidation() = default;
    ~VQX3QIBAddressValidation() = default;

    std::shared_ptr<VQX3QIBAddressesValidatorManager> m_validatorManager;
    std::shared_ptr<VQX3MessagingAddressValidation> m_addressValidation;

private:
    VQX3QIBMessagingManager& messagingManager();
    const VQX3QIBMessagingManager& messagingManager() const;
};
