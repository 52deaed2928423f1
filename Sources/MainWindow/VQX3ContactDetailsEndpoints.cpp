#include "VQX3ContactDetailsEndpoints.h"

#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/Foundation/Localization.h"

#include <algorithm>

VQX3ContactDetailsEndpoints VQX3ContactDetailsEndpoints::forContact(const VQX3ContactPtr& contact) {
    VQX3ContactDetailsEndpoints e;
    if (!contact) {
        return e;
    }
    e.m_capabilities.extendedContactDetails = contact->details().isExtendedContactDetailsAvailable();
    e.list(Type::Phone) = contact->callEndpoints();
    e.list(Type::Mail) = contact->mailEndpoints();
    e.list(Type::Messaging) = contact->validMessagingEndpoints();
    return e;
}

VQX3ContactEndpoint VQX3ContactDetailsEndpoints::emptyEndpoint(Type type) {
    // A new phone number is the default and may stop being one; the others are not.
    const bool phone = type == Type::Phone;
    return VQX3ContactEndpoint(type, phone, VQX3ContactEndpoint::defaultTypeNameForEndpointType(type), QString(), true,
                               true, phone);
}

VQX3ContactDetailsEndpoints VQX3ContactDetailsEndpoints::forEditing(QList<VQX3ContactEndpoint> phones,
                                                                    QList<VQX3ContactEndpoint> mails,
                                                                    QList<VQX3ContactEndpoint> messaging,
                                                                    Capabilities capabilities) {
    VQX3ContactDetailsEndpoints e;
    e.m_editMode = true;
    e.m_capabilities = capabilities;
    e.list(Type::Phone) = std::move(phones);
    e.list(Type::Mail) = std::move(mails);
    e.list(Type::Messaging) = std::move(messaging);
    for (Type type : {Type::Phone, Type::Mail, Type::Messaging}) {
        if (e.list(type).isEmpty()) {
            e.list(type).append(emptyEndpoint(type));
        }
    }
    return e;
}

int VQX3ContactDetailsEndpoints::preferedRow(Type type) const {
    const auto& endpoints = this->endpoints(type);
    for (qsizetype i = 0; i < endpoints.size(); ++i) {
        if (endpoints.at(i).isPrefered()) {
            return int(i);
        }
    }
    return -1;
}

qsizetype VQX3ContactDetailsEndpoints::countTowardsLimit(Type type) const {
    const auto& endpoints = this->endpoints(type);
    if (type != Type::Messaging) {
        return endpoints.size();
    }
    return std::count_if(endpoints.begin(), endpoints.end(),
                         [](const VQX3ContactEndpoint& endpoint) { return endpoint.isAddressEditable(); });
}

bool VQX3ContactDetailsEndpoints::canAdd(Type type) const {
    if (!m_editMode) {
        return false;
    }
    const bool writable = type == Type::Phone  ? m_capabilities.phoneWritable
                          : type == Type::Mail ? m_capabilities.mailWritable
                                               : m_capabilities.messagingWritable;
    const unsigned limit = VQX3ContactEndpoint::maximumNumberOfEndpoints(type, m_capabilities.extendedContactDetails);
    return writable && (limit == VQX3ContactEndpoint::Unlimited || countTowardsLimit(type) < qsizetype(limit));
}

bool VQX3ContactDetailsEndpoints::add(Type type) {
    if (!canAdd(type)) {
        return false;
    }
    VQX3ContactEndpoint endpoint = emptyEndpoint(type);
    endpoint.setPrefered(false);
    list(type).append(endpoint);
    return true;
}

bool VQX3ContactDetailsEndpoints::remove(Type type, int row) {
    auto& endpoints = list(type);
    if (!m_editMode || row < 0 || row >= endpoints.size()) {
        return false;
    }
    endpoints.removeAt(row);
    if (endpoints.isEmpty()) {
        endpoints.append(emptyEndpoint(type));
    }
    return true;
}

bool VQX3ContactDetailsEndpoints::setDefault(Type type, int row, bool on) {
    auto& endpoints = list(type);
    if (row < 0 || row >= endpoints.size() || !VQX3ContactAddresses::canChangePreferedEndpoint(endpoints)) {
        return false;
    }
    for (auto& endpoint : endpoints) {
        endpoint.setPrefered(false);
    }
    endpoints[row].setPrefered(on);
    return true;
}

void VQX3ContactDetailsEndpoints::setAddress(Type type, int row, const QString& address) {
    auto& endpoints = list(type);
    if (row >= 0 && row < endpoints.size() && endpoints.at(row).isAddressEditable()) {
        endpoints[row].setAddress(address);
    }
}

void VQX3ContactDetailsEndpoints::setTypeName(Type type, int row, const QString& name) {
    auto& endpoints = list(type);
    if (row >= 0 && row < endpoints.size() && endpoints.at(row).isTypeNameEditable()) {
        endpoints[row].setTypeName(name.toUpper());
    }
}

bool VQX3ContactDetailsEndpoints::checkRequiredFields() const {
    for (Type type : {Type::Phone, Type::Mail}) {
        for (const auto& endpoint : endpoints(type)) {
            // A blank address is no address.
            if (!endpoint.address().trimmed().isEmpty()) {
                return true;
            }
        }
    }
    return false;
}

QString VQX3ContactDetailsEndpoints::placeholder(Type type) {
    return type == Type::Phone
               ? VQX3LocalizedString("VQX3ContactDetailsEndpointsViewController.call.placeholder", "Number")
               : VQX3LocalizedString("VQX3ContactDetailsEndpointsViewController.address", "Address");
}

QString VQX3ContactDetailsEndpoints::requiredPlaceholder(Type type) {
    switch (type) {
    case Type::Phone:
        return VQX3LocalizedString("VQX3ContactDetailsEndpointsViewController.call.requiredPlaceholder",
                                   "Number is required");
    case Type::Mail:
        return VQX3LocalizedString("VQX3ContactDetailsEndpointsViewController.mail.requiredPlaceholder",
                                   "Address is required");
    default:
        return placeholder(type);
    }
}

QString VQX3ContactDetailsEndpoints::placeholderForRow(Type type) const {
    return checkRequiredFields() ? placeholder(type) : requiredPlaceholder(type);
}
