// The contact's messaging endpoints, its default messaging address and the provider
// types through which one of its addresses can be messaged.
#include "VQX3Contact.h"
#include "VQX3ContactUtils.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"

namespace {

bool sameMessagingAddress(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Endpoints of type 2 from SDK fields, kept only when valid for the provider type,
// with duplicates (ignoring letter case) removed.
template <class Field, class Make>
QList<VQX3ContactEndpoint> validEndpoints(const VQX3Contact& contact, const QList<Field>& fields, unsigned providerType,
                                          Make make) {
    QList<VQX3ContactEndpoint> list;
    for (const auto& field : fields) {
        VQX3ContactEndpoint endpoint = make(field);
        if (contact.isValidMessageAddress(endpoint.address(), providerType)) {
            list.append(endpoint);
        }
    }
    return VQX3ContactAddresses::removeDuplicates(list, VQX3ContactAddresses::findPreferedEndpoint(list),
                                                  sameMessagingAddress);
}

VQX3ContactEndpoint messagingEndpointFromEmail(const KXContactEmailAddressField& field) {
    const VQX3ContactEndpoint mail = VQX3ContactEndpoint::fromEmailField(field);
    return VQX3ContactEndpoint(VQX3ContactEndpoint::Messaging, false, mail.typeName(), mail.address(),
                               mail.isAddressEditable(), mail.isTypeNameEditable(), false);
}

} // namespace

QList<VQX3ContactEndpoint> VQX3Contact::editableMessageEndpoints() const {
    QList<VQX3ContactEndpoint> list;
    for (const auto& field : data().IMAddresses) {
        list.append(VQX3ContactEndpoint::fromIMField(field));
    }
    return list;
}

QList<VQX3ContactEndpoint> VQX3Contact::endpointsForEndpointType(unsigned type) const {
    switch (type) {
    case VQX3ContactEndpoint::Phone:
        return callEndpoints();
    case VQX3ContactEndpoint::Mail:
        return mailEndpoints();
    case VQX3ContactEndpoint::Messaging:
        return validMessagingEndpoints();
    default:
        return {};
    }
}

QString VQX3Contact::addressForEndpointType(unsigned type) const {
    const auto prefered = VQX3ContactAddresses::findPreferedEndpoint(endpointsForEndpointType(type));
    return prefered ? prefered->address() : QString();
}

QList<VQX3ContactEndpoint> VQX3Contact::validMessagingEndpoints() const {
    const auto messaging = messagingValidation();
    if (!messaging) {
        // No messaging side (nobody signed in, or a contact of no sign-in): nothing can be
        // messaged, and nothing is stored that a later validation would have to correct.
        return {};
    }
    qsizetype total = 0;
    for (unsigned type : {0u, 1u}) {
        if (!m_validMessagingAddresses.contains(type)) {
            VQX3Log::warn(QStringLiteral("[%@] Messaging addresses for %@ are not validated yet, performing fast local "
                                         "validation.. { Called from: %@ }"),
                          ClassName, QString::number(type), description());
            m_validMessagingAddresses.insert(type, messaging->locallyValidatedAddresses(allMessagingAddresses(), type));
        }
        total += m_validMessagingAddresses.value(type).size();
    }
    if (total == 0) {
        return {};
    }
    QList<VQX3ContactEndpoint> result;
    const auto append = [&result](const QList<VQX3ContactEndpoint>& endpoints) {
        for (const auto& endpoint : endpoints) {
            if (!result.contains(endpoint)) {
                result.append(endpoint);
            }
        }
    };
    for (unsigned type : messaging->enabledProviderTypes()) {
        const auto mails = validEndpoints(*this, data().emailAddresses, type, messagingEndpointFromEmail);
        const auto ims = validEndpoints(*this, data().IMAddresses, type, &VQX3ContactEndpoint::fromIMField);
        if (type == unsigned(VQX3MessagingProviderType::Cloud)) {
            append(ims);
            append(mails);
        } else {
            append(!mails.isEmpty() ? mails : ims);
        }
    }
    return result;
}

std::optional<VQX3ContactEndpoint>
VQX3Contact::preferedMessagingEndpointFromEndpoints(const QList<VQX3ContactEndpoint>& endpoints) const {
    const auto messaging = messagingValidation();
    if (!messaging) {
        return std::nullopt;
    }
    for (unsigned type : messaging->prioritizedAvailableProviderTypes()) {
        for (const auto& endpoint : endpoints) {
            if (messagingAddressValidForProviderType(endpoint.address(), type)) {
                return endpoint;
            }
        }
    }
    return std::nullopt;
}

std::optional<VQX3ContactEndpoint> VQX3Contact::defaultMessagingEndpoint() const {
    return preferedMessagingEndpointFromEndpoints(endpointsForEndpointType(VQX3ContactEndpoint::Messaging));
}

QString VQX3Contact::defaultMessagingAddress() const {
    const auto endpoint = defaultMessagingEndpoint();
    return endpoint ? endpoint->address() : QString();
}

QList<unsigned> VQX3Contact::prioritizedAvailableProviderTypesForMessagingAddress(const QString& address) const {
    QList<unsigned> types;
    const auto messaging = messagingValidation();
    if (!messaging) {
        return types;
    }
    for (unsigned type : messaging->prioritizedAvailableProviderTypes()) {
        if (messagingAddressValidForProviderType(address, type)) {
            types.append(type);
        }
    }
    return types;
}
