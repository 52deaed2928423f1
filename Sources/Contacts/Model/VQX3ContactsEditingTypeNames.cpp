// The type names the contact edit form offers for a new or an existing endpoint.

#include "VQX3ContactTypeNames.h"
#include "VQX3ContactsEditing.h"

#include "VQX3ContactsManager.h"

#include <algorithm>

// Builds the list of type names in layers and picks one name from it. This overload collects the
// basic labels, the next one drops Work from mail when a test on the number of work mail endpoints
// says so, and then sorts. The remaining callers differ in that test: for a new endpoint Work goes
// when the limit is reached, for an existing one when it is exceeded. The phone labels depend on
// the manager having a contact service, so without one the list for phones is empty.
QStringList VQX3ContactsEditing::supportedTypesForEndpointType(unsigned endpointType) const {
    QStringList labels;
    const auto add = [&labels](const QString& label) {
        // Different service types may map to the same name, which should then appear once in the
        // form.
        if (!labels.contains(label)) {
            labels.append(label);
        }
    };
    if (endpointType == VQX3ContactEndpoint::Mail || endpointType == VQX3ContactEndpoint::Messaging) {
        add(VQX3ContactTypeNames::nameForEmailAddressType(KXContactEmailAddressType::Work));
        add(VQX3ContactTypeNames::nameForEmailAddressType(KXContactEmailAddressType::Other));
    } else if (endpointType == VQX3ContactEndpoint::Phone && manager().contactService()) {
        for (const auto type : manager().contactService()->supportedPhoneNumberTypes()) {
            add(VQX3ContactTypeNames::nameForPhoneNumberType(type));
        }
    }
    return labels;
}

QStringList VQX3ContactsEditing::supportedTypesForEndpointType(
    unsigned endpointType, const std::optional<QList<VQX3ContactEndpoint>>& endpoints,
    const std::function<bool(unsigned count)>& shouldRemoveWorkMailType) const {
    QStringList labels = supportedTypesForEndpointType(endpointType);
    const QString work = VQX3ContactTypeNames::nameForEmailAddressType(KXContactEmailAddressType::Work);
    // Messaging offers Work too but is not subject to the limit. If the endpoints or the test are
    // missing, the labels are merely sorted.
    if (endpointType == VQX3ContactEndpoint::Mail && endpoints && shouldRemoveWorkMailType && labels.contains(work)) {
        const auto count = std::count_if(endpoints->cbegin(), endpoints->cend(), [&work](const auto& endpoint) {
            // Case is ignored, so mail endpoints named "Work" and "work", in a list where that is
            // the label, count as 2.
            return endpoint.endpointType() == VQX3ContactEndpoint::Mail &&
                   endpoint.typeName().compare(work, Qt::CaseInsensitive) == 0;
        });
        if (shouldRemoveWorkMailType(unsigned(count))) {
            labels.removeAll(work);
        }
    }
    // This is QString's plain ordering, which is case-sensitive and not locale-aware. It also
    // decides which label becomes the fallback default, since that is the first one.
    std::sort(labels.begin(), labels.end());
    return labels;
}

QStringList VQX3ContactsEditing::supportedTypesForEndpointType(unsigned endpointType,
                                                               bool isExtendedContactDetailsAvailable,
                                                               const QList<VQX3ContactEndpoint>& endpoints) const {
    // Without extended details the limit is unlimited and never reached.
    const unsigned limit = VQX3ContactEndpoint::maximumNumberOfWorkMailEndpoints(isExtendedContactDetailsAvailable);
    // With a limit of 1 and one work mail present, 1 >= 1 removes Work, because a new one would be
    // the second.
    return supportedTypesForEndpointType(endpointType, endpoints, [limit](unsigned count) { return count >= limit; });
}

QString VQX3ContactsEditing::defaultTypeNameForEndpointType(unsigned endpointType,
                                                            bool isExtendedContactDetailsAvailable,
                                                            const QList<VQX3ContactEndpoint>& endpoints) const {
    const QStringList offered =
        supportedTypesForEndpointType(endpointType, isExtendedContactDetailsAvailable, endpoints);
    // Happens for an endpoint type without labels, or for phones without a service; first() below
    // needs a non-empty list.
    if (offered.isEmpty()) {
        return QString(QLatin1String(""));
    }
    const QString preferred = VQX3ContactEndpoint::defaultTypeNameForEndpointType(endpointType);
    // The preferred name may have been dropped by the work mail limit, and then the first in sort
    // order takes its place.
    return offered.contains(preferred) ? preferred : offered.first();
}

QString VQX3ContactsEditing::validTypeNameForEndpoint(const VQX3ContactEndpoint& endpoint,
                                                      bool isExtendedContactDetailsAvailable,
                                                      const QList<VQX3ContactEndpoint>& endpoints) const {
    // The endpoint is among the ones counted: Work goes only when there are more than allowed.
    const unsigned limit = VQX3ContactEndpoint::maximumNumberOfWorkMailEndpoints(isExtendedContactDetailsAvailable);
    // With a limit of 1, a single work mail keeps its name since 1 > 1 is false. With two, 2 > 1
    // removes Work and both fall back to the default.
    const QStringList offered = supportedTypesForEndpointType(endpoint.endpointType(), endpoints,
                                                              [limit](unsigned count) { return count > limit; });
    const bool own = std::any_of(offered.cbegin(), offered.cend(), [&endpoint](const QString& label) {
        return label.compare(endpoint.typeName(), Qt::CaseInsensitive) == 0;
    });
    // Returns the endpoint's own spelling and not the label's, so a name that differs only in case
    // is left as it is.
    return own ? endpoint.typeName()
               : defaultTypeNameForEndpointType(endpoint.endpointType(), isExtendedContactDetailsAvailable, endpoints);
}
