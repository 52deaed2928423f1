#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class VQX3Contact;

// What the messaging side (which sits above the contacts) gives them: whether its
// service is available, the validation of the contacts' messaging addresses, which
// stores the valid addresses in each contact and then calls done on the main thread,
// and the provider answers that a contact's messaging endpoints depend on. Provider
// types: 0 the messaging server, 1 the cloud messaging service.
class VQX3MessagingAddressValidation {
public:
    virtual ~VQX3MessagingAddressValidation() = default;
    virtual bool serviceAvailable() const = 0;
    virtual void validateContacts(const QList<std::shared_ptr<VQX3Contact>>& contacts, std::function<void()> done) = 0;

    // The provider types that are enabled and whose service is available, most wanted
    // first.
    virtual QList<unsigned> prioritizedAvailableProviderTypes() const { return {}; }
    virtual bool serviceAvailableForProviderType(unsigned) const { return false; }
    // The provider types the configuration enables, in priority order.
    virtual QList<unsigned> enabledProviderTypes() const { return {}; }
    // The addresses of the list that the provider type can reach by the local check
    // alone (no request to the service).
    virtual QStringList locallyValidatedAddresses(const QStringList&, unsigned) const { return {}; }
};

// Where the contacts of one sign-in find its messaging side, asked at each use: the
// sign-in's messaging manager comes after its contacts, and there is none while signed
// out (nullptr then). The contacts manager makes one over its session and hands it to
// every contact it makes; a contact made without one has no messaging side.
class VQX3ContactsMessaging {
public:
    using Source = std::function<std::shared_ptr<VQX3MessagingAddressValidation>()>;
    explicit VQX3ContactsMessaging(Source source) : m_source(std::move(source)) {}
    std::shared_ptr<VQX3MessagingAddressValidation> validation() const { return m_source ? m_source() : nullptr; }

private:
    const Source m_source;
};
