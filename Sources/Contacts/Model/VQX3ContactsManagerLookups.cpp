// The contacts manager's lookups of an address among the endpoints of its list.

#include "VQX3ContactsManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

#include <algorithm>

// True as soon as one endpoint matches; the rest are then not tried.
bool VQX3ContactsManager::endpointsContainAddress(const QList<VQX3ContactEndpoint>& endpoints, const QString& address,
                                                  const EndpointMatcher& matcher) {
    // Calling an empty std::function throws, so a missing matcher ends here as "no match", as does
    // an empty address.
    if (address.isEmpty() || !matcher) {
        return false;
    }
    return std::any_of(endpoints.cbegin(), endpoints.cend(), [&](const VQX3ContactEndpoint& endpoint) {
        // The matcher is never asked about an endpoint without an address, so it need not handle
        // that case itself.
        return !endpoint.address().isEmpty() && matcher(address, endpoint);
    });
}

// The first match in list order wins. Mask bits combine, so one call can search several kinds of
// endpoint; a mask with none of the three bits collects no endpoints and finds nothing.
VQX3ContactPtr VQX3ContactsManager::contactForAddress(const QString& address, unsigned endpointTypeMask,
                                                      const EndpointMatcher& matcher) const {
    for (const auto& contact : m_contacts) {
        QList<VQX3ContactEndpoint> endpoints;
        if (endpointTypeMask & CallEndpointsMask) {
            endpoints.append(contact->callEndpoints());
        }
        if (endpointTypeMask & MailEndpointsMask) {
            endpoints.append(contact->mailEndpoints());
        }
        if (endpointTypeMask & MessagingEndpointsMask) {
            endpoints.append(contact->validMessagingEndpoints());
        }
        if (endpointsContainAddress(endpoints, address, matcher)) {
            return contact;
        }
    }
    // The address passes through the confidential-data encoding before it reaches the log; keep it
    // that way when changing this message.
    VQX3Log::debug(
        QStringLiteral("[%@] Contact for address: '%@' endpointTypeMask: '%lu' not found. { Called from: %@ }"),
        ClassName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(address), quint64(endpointTypeMask),
        description());
    return nullptr;
}
