// The messaging manager's address checks: the routable domains of each provider, the
// service's validation of addresses, and the validators the contact list uses.

#include "VQX3QIBAddressValidation.h"

#include "VQX3MessagingTypeConverter.h"
#include "VQX3QIBAddressValidator.h"
#include "VQX3QIBAddressesValidatorManager.h"
#include "VQX3QIBMessagingManager.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

namespace {
// The messaging service takes provider types in its own numbering, so the calls below that hand it
// a type convert it here first. Callers keep passing the manager's numbering; converting a value
// twice would name the wrong provider.
unsigned addressValidationSdkType(unsigned type) {
    return VQX3MessagingTypeConverter::defaultConverter().KXMessagingProviderTypeForProviderType(type);
}

// The contact list's view of address validation: the messaging service's state and
// the manager's validator runs.
class ContactAddressValidation : public VQX3MessagingAddressValidation {
public:
    // Held weakly because the manager keeps this object in m_addressValidation, and a strong
    // pointer back would keep both alive forever. Each method locks it for the length of one call,
    // and once the manager is gone the answers are false or empty.
    explicit ContactAddressValidation(std::weak_ptr<VQX3QIBMessagingManager> manager) : m_manager(std::move(manager)) {}
    bool serviceAvailable() const override {
        const auto manager = m_manager.lock();
        return manager && manager->messagingService() && manager->messagingService()->serviceAvailable();
    }
    // The validator manager receives done and decides when it runs. With the manager gone, done is
    // dropped without being called.
    void validateContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts, std::function<void()> done) override {
        if (const auto manager = m_manager.lock()) {
            manager->qibAddressesValidatorManager()->validateContacts(contacts, std::move(done));
        }
    }

    QList<unsigned> prioritizedAvailableProviderTypes() const override {
        const auto manager = m_manager.lock();
        return manager ? manager->prioritizedAvailableProviderTypes() : QList<unsigned>();
    }
    bool serviceAvailableForProviderType(unsigned providerType) const override {
        const auto manager = m_manager.lock();
        return manager && manager->serviceAvailableForProviderType(providerType);
    }
    QList<unsigned> enabledProviderTypes() const override {
        const auto manager = m_manager.lock();
        return manager ? manager->configuredEnabledProviderTypes() : QList<unsigned>();
    }
    // The answer comes back directly, from a validator built for this one call. An empty list
    // returns before a validator is made.
    QStringList locallyValidatedAddresses(const QStringList& addresses, unsigned providerType) const override {
        const auto manager = m_manager.lock();
        if (!manager || addresses.isEmpty()) {
            return {};
        }
        return VQX3QIBAddressValidator::create(addresses, providerType, manager->configFactory(), manager)
            ->locallyValidatedAddresses();
    }

private:
    std::weak_ptr<VQX3QIBMessagingManager> m_manager;
};
} // namespace

// An empty list also stands for a missing messaging service, so callers can't tell that from a
// provider without routable domains.
QStringList VQX3QIBAddressValidation::routableDomainsForProviderType(unsigned providerType) const {
    return messagingManager().messagingService()
               ? messagingManager().messagingService()->routableDomainsForProviderType(
                     int(addressValidationSdkType(providerType)))
               : QStringList();
}

// Without a messaging service the answer is false, so a missing service counts as not allowed.
bool VQX3QIBAddressValidation::validateParticipantAddressesAllowedForProviderType(unsigned providerType) const {
    return messagingManager().messagingService() &&
           messagingManager()
               .messagingService()
               ->validateParticipantAddressesCapabilityForProviderType(int(addressValidationSdkType(providerType)))
               ->allowed();
}

// Results go to the watcher, not to the caller. Without a messaging service nothing is started and
// the watcher hears nothing from here.
void VQX3QIBAddressValidation::validateAddresses(const QStringList& addresses,
                                                 const std::shared_ptr<KXAddressValidationWatcher>& watcher,
                                                 unsigned providerType) {
    if (messagingManager().messagingService()) {
        messagingManager().messagingService()->validateAddresses(addresses, watcher,
                                                                 int(addressValidationSdkType(providerType)));
    }
}

// Made on first use and then shared by later calls. The first call must come after a shared_ptr
// owns the manager, so not from its constructor: until then weak_from_this() is empty, and the
// cached object would keep that empty pointer for good.
std::shared_ptr<VQX3QIBAddressesValidatorManager> VQX3QIBAddressValidation::qibAddressesValidatorManager() {
    if (!m_validatorManager) {
        const std::weak_ptr<VQX3QIBMessagingManager> weak = messagingManager().weak_from_this();
        m_validatorManager =
            std::make_shared<VQX3QIBAddressesValidatorManager>([weak] { return weak.lock(); },
                                                               [weak] {
                                                                   // Locked at each call, so the factory is the
                                                                   // manager's current one, or null once the manager is
                                                                   // gone. Capturing a shared_ptr instead would form a
                                                                   // cycle through m_validatorManager.
                                                                   const auto manager = weak.lock();
                                                                   return manager ? manager->configFactory() : nullptr;
                                                               });
    }
    return m_validatorManager;
}

// Cached like the validator manager, with the same need for an owning shared_ptr before the first
// call.
std::shared_ptr<VQX3MessagingAddressValidation> VQX3QIBAddressValidation::addressValidation() {
    if (!m_addressValidation) {
        m_addressValidation = std::make_shared<ContactAddressValidation>(messagingManager().weak_from_this());
    }
    return m_addressValidation;
}

// The cast is unchecked: it holds only while this object is the base part of a
// VQX3QIBMessagingManager, so the class must not be instantiated by itself or inherited by another
// class.
VQX3QIBMessagingManager& VQX3QIBAddressValidation::messagingManager() {
    return static_cast<VQX3QIBMessagingManager&>(*this);
}

const VQX3QIBMessagingManager& VQX3QIBAddressValidation::messagingManager() const {
    return static_cast<const VQX3QIBMessagingManager&>(*this);
}
