/*
 * Narrows a list of addresses to those one provider can reach and hands the survivors to a
 * completion handler. A request first filters by address form and domain, then, if consent and the
 * messaging manager permit, sends the remainder to the service through a watcher. Both paths, and
 * failures, end in completeValidationWithValidatedAddresses, which drops the watcher and calls the
 * handler. The watcher member doubles as the state of the job: it is set while a remote answer is
 * awaited and null otherwise.
 */
#include "VQX3QIBAddressValidator.h"

#include "VQX3QIBMessagingManager.h"

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLEmailValidator.h"

// m_encodedAddresses is built from the member m_addresses, not from the parameter, which has been
// moved from by then. This relies on m_addresses being declared before it in the class.
VQX3QIBAddressValidator::VQX3QIBAddressValidator(QStringList addresses, unsigned providerType,
                                                 std::shared_ptr<VQX3ConfigFactory> configFactory,
                                                 std::weak_ptr<VQX3QIBMessagingManager> messagingManager)
    : m_addresses(std::move(addresses)), m_providerType(providerType),
      m_encodedAddresses(confidentialAddressesForAddresses(m_addresses)), m_configFactory(std::move(configFactory)),
      m_messagingManager(std::move(messagingManager)) {}

std::shared_ptr<VQX3QIBAddressValidator>
VQX3QIBAddressValidator::create(const QStringList& addresses, unsigned providerType,
                                std::shared_ptr<VQX3ConfigFactory> configFactory,
                                const std::shared_ptr<VQX3QIBMessagingManager>& manager) {
    return std::make_shared<VQX3QIBAddressValidator>(addresses, providerType, std::move(configFactory), manager);
}

VQX3QIBAddressValidator::~VQX3QIBAddressValidator() = default;

QStringList VQX3QIBAddressValidator::confidentialAddressesForAddresses(const QStringList& addresses) {
    QStringList encoded;
    for (const auto& address : addresses) {
        encoded.append(VQX3NSString::encodeConfidentialDataWithDefaultMethod(address));
    }
    return encoded;
}

// The handler can run before this returns: an empty list and a purely local check both complete
// synchronously. With three addresses of which one passes the local check, only that one is sent
// to the service.
void VQX3QIBAddressValidator::requestFullValidationWithCompletionHandler(CompletionHandler completionHandler) {
    m_completionHandler = std::move(completionHandler);
    if (m_addresses.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] No addresses to validate. { Called from: %@ }"), ClassName, ClassName);
        completeValidationWithValidatedAddresses({}, std::nullopt);
        return;
    }
    const QStringList local = locallyValidatedAddresses();
    if (remoteValidationEnabledForProviderType(m_providerType) && !local.isEmpty()) {
        validateMessagingAddressesRemotely(local, m_providerType);
    } else {
        completeValidationWithValidatedAddresses(local, std::nullopt);
    }
}

QStringList VQX3QIBAddressValidator::locallyValidatedAddresses() const {
    if (m_providerType == unsigned(VQX3MessagingProviderType::Cloud)) {
        return m_addresses;
    }
    const QStringList domains = routableDomainsForProviderType(m_providerType);
    // An empty domain list filters nothing, and it is also what comes back once the messaging
    // manager is gone.
    if (domains.isEmpty()) {
        return m_addresses;
    }
    QStringList valid;
    for (const auto& address : m_addresses) {
        if (address.isEmpty() || !VQXLEmailValidator::isValidEmailAddress(address)) {
            continue;
        }
        const QString lower = address.toLower();
        for (const auto& domain : domains) {
            if (lower.endsWith(QLatin1Char('@') + domain.toLower())) {
                valid.append(address);
            }
        }
    }
    return valid;
}

bool VQX3QIBAddressValidator::remoteValidationEnabledForProviderType(unsigned providerType) const {
    // The consent setting matters for the Qib type alone; for other types the manager's answer
    // decides.
    if (providerType == unsigned(VQX3MessagingProviderType::Qib) && !QIBAddressValidationAllowed()) {
        return false;
    }
    return validateParticipantAddressesAllowedForProviderType(providerType);
}

void VQX3QIBAddressValidator::validateMessagingAddressesRemotely(const QStringList& addresses, unsigned providerType) {
    m_dataRetrieval = std::make_shared<KXAddressValidationWatcher>();
    m_dataRetrieval->addDelegate(weak_from_this());
    requestValidateAddresses(addresses, m_dataRetrieval, providerType);
    // requestValidateAddresses clears the watcher when there is no manager to ask, so a null here
    // becomes a failure instead of an endless wait.
    if (!m_dataRetrieval) {
        completeValidationWithValidatedAddresses({}, Error(ErrorDomain, 1));
    }
}

void VQX3QIBAddressValidator::completeValidationWithValidatedAddresses(const QStringList& addresses,
                                                                       const std::optional<Error>& error) {
    if (error) {
        VQX3Log::error(QStringLiteral("[%@] Failed with error: %@. { Called from: %@ }"), ClassName,
                       error->description(), ClassName);
    }
    if (m_dataRetrieval) {
        // The delegate is removed before the watcher is let go, and the null member makes later
        // callbacks from that watcher count as stale.
        m_dataRetrieval->removeDelegate(shared_from_this());
        m_dataRetrieval.reset();
    }
    // The handler is moved out and cleared before the call, so a repeated completion finds nothing
    // to call and the handler itself may start a new request.
    if (auto handler = std::move(m_completionHandler)) {
        m_completionHandler = nullptr;
        handler(addresses);
    }
}

bool VQX3QIBAddressValidator::QIBAddressValidationAllowed() const {
    const auto config = m_configFactory ? m_configFactory->currentConfig() : nullptr;
    // Without a configuration the consent counts as not given.
    return config && config->contacts().messagingAddressValidation();
}

QStringList VQX3QIBAddressValidator::routableDomainsForProviderType(unsigned providerType) const {
    const auto manager = m_messagingManager.lock();
    return manager ? manager->routableDomainsForProviderType(providerType) : QStringList();
}

bool VQX3QIBAddressValidator::validateParticipantAddressesAllowedForProviderType(unsigned providerType) const {
    const auto manager = m_messagingManager.lock();
    return manager && manager->validateParticipantAddressesAllowedForProviderType(providerType);
}

void VQX3QIBAddressValidator::requestValidateAddresses(const QStringList& addresses,
                                                       const std::shared_ptr<KXAddressValidationWatcher>& watcher,
                                                       unsigned providerType) {
    if (const auto manager = m_messagingManager.lock()) {
        manager->validateAddresses(addresses, watcher, providerType);
    } else {
        // Nothing can answer the request.
        m_dataRetrieval.reset();
    }
}

void VQX3QIBAddressValidator::dataRetrievalWatcherDidComplete(
    const std::shared_ptr<KXAddressValidationWatcher>& watcher) {
    // Watchers are compared by identity, so an answer to an earlier or already completed request
    // is dropped.
    if (watcher != m_dataRetrieval) {
        return;
    }
    QStringList valid;
    for (const auto& item : watcher->snapshot()) {
        if (item) {
            valid.append(item->validAddresses());
        }
    }
    completeValidationWithValidatedAddresses(valid, std::nullopt);
}

void VQX3QIBAddressValidator::dataRetrievalWatcherDidFailWithError(
    const std::shared_ptr<KXAddressValidationWatcher>& watcher, const Error& error) {
    if (watcher != m_dataRetrieval) {
        return;
    }
    VQX3Log::error(
        QStringLiteral("[%@] Remote validation failed with error: %@ for addresses: %@. { Called from: %@ }"),
        ClassName, error.description(), m_encodedAddresses.join(QStringLiteral(", ")), ClassName);
    // A failed remote check yields an empty list, not the locally accepted addresses; the handler
    // cannot tell it from a check that found none valid.
    completeValidationWithValidatedAddresses({}, error);
}
