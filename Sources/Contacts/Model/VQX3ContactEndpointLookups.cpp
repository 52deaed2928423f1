// Looking up and comparing a contact's endpoints by address.
#include "VQX3Contact.h"

#include "Platform/VQXLibrary/VQXLEmailValidator.h"

#include <algorithm>

bool VQX3ContactAddresses::isValidMailAddress(const QString& address) {
    return !address.isEmpty() && VQXLEmailValidator::isValidEmailAddress(address);
}

// An unknown type yields an empty function. Calling that throws std::bad_function_call, so test it
// first, as the two lookups below do.
VQX3ContactAddresses::AddressComparator VQX3ContactAddresses::comparatorForEndpointType(unsigned type) {
    switch (type) {
    case VQX3ContactEndpoint::Phone:
        return &VQX3ContactAddresses::phoneAddressesEqual;
    case VQX3ContactEndpoint::Mail:
    case VQX3ContactEndpoint::Messaging:
        return [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    default:
        return {};
    }
}

std::optional<VQX3ContactEndpoint>
VQX3ContactAddresses::findEndpointWithAddress(const QString& address, const QList<VQX3ContactEndpoint>& endpoints,
                                              const AddressComparator& comparator) {
    if (!comparator) {
        return std::nullopt;
    }
    // The first match in list order wins, with the stored address passed as the first argument.
    // The result is a copy, so changing it leaves the list as it was.
    const auto found = std::find_if(endpoints.cbegin(), endpoints.cend(), [&](const VQX3ContactEndpoint& endpoint) {
        return comparator(endpoint.address(), address);
    });
    return found == endpoints.cend() ? std::nullopt : std::optional<VQX3ContactEndpoint>(*found);
}

qsizetype VQX3ContactAddresses::indexOfAddress(const QString& address, const QStringList& addresses,
                                               const AddressComparator& comparator) {
    // No comparator gives the same answer as no match, so callers cannot tell the two apart.
    if (!comparator) {
        return -1;
    }
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (comparator(addresses.at(i), address)) {
            return i;
        }
    }
    return -1;
}

// Only an endpoint that is both preferred and locked blocks the change. An empty list allows it,
// and so does a list of mail endpoints made from SDK fields, which are locked but not preferred.
bool VQX3ContactAddresses::canChangePreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints) {
    return std::none_of(endpoints.cbegin(), endpoints.cend(), [](const VQX3ContactEndpoint& endpoint) {
        return endpoint.isPrefered() && !endpoint.isPreferedFlagEditable();
    });
}

// Searches the phone endpoints alone, and a leading plus does not matter: "+123" finds a stored
// "123".
std::optional<VQX3ContactEndpoint> VQX3Contact::phoneEndpointForAddress(const QString& address) const {
    return VQX3ContactAddresses::findEndpointWithAddress(address, callEndpoints(),
                                                         &VQX3ContactAddresses::phoneAddressesEqual);
}
