/*
 * Converts the SDK's phone, e-mail and messaging fields into endpoints for display and editing,
 * and back into fields for a save. The endpoint keeps its type as a name only, so phone and e-mail
 * types pass through the name table in both directions, while a messaging type is plain text and
 * passes unchanged. The remaining functions depend on no endpoint: they give type texts, the
 * default type name and the limits on how many endpoints a contact may have.
 */
#include "VQX3ContactEndpoint.h"

#include "VQX3ContactTypeNames.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Support/VQX3NSString.h"

VQX3ContactEndpoint::VQX3ContactEndpoint(unsigned endpointType, bool prefered, QString typeName, QString address,
                                         bool addressEditable, bool typeNameEditable, bool preferedFlagEditable)
    : m_addressEditable(addressEditable), m_typeNameEditable(typeNameEditable),
      m_preferedFlagEditable(preferedFlagEditable), m_prefered(prefered), m_endpointType(endpointType),
      m_typeName(std::move(typeName)), m_address(std::move(address)) {}

// The field's one writable flag governs both address and type name. The preferred flag stays
// editable even on a read-only number, so such an endpoint never blocks a change of the preferred
// one.
VQX3ContactEndpoint VQX3ContactEndpoint::fromPhoneField(const KXContactPhoneField& field) {
    // The field's own flag: the capability object it would make says the same.
    const bool writable = field.writable;
    return VQX3ContactEndpoint(Phone, field.isDefaultPhoneNumber,
                               VQX3ContactTypeNames::nameForPhoneNumberType(field.type), field.phoneNumber, writable,
                               writable, true);
}

// Mail and messaging endpoints start as not preferred, with that flag locked; only phones carry a
// default.
VQX3ContactEndpoint VQX3ContactEndpoint::fromEmailField(const KXContactEmailAddressField& field) {
    const bool writable = field.writable;
    return VQX3ContactEndpoint(Mail, false, VQX3ContactTypeNames::nameForEmailAddressType(field.type), field.address,
                               writable, writable, false);
}

VQX3ContactEndpoint VQX3ContactEndpoint::fromIMField(const KXContactIMAddressField& field) {
    const bool writable = field.writable;
    return VQX3ContactEndpoint(Messaging, false, field.type, field.value, writable, writable, false);
}

// The SDK type is looked up from the current name, so a setTypeName call decides what is saved.
// The closing true is fixed and does not follow this endpoint's editable flags.
KXContactPhoneField VQX3ContactEndpoint::phoneField() const {
    return {m_address, VQX3ContactTypeNames::phoneNumberTypeForName(m_typeName), m_prefered, true};
}

KXContactEmailAddressField VQX3ContactEndpoint::emailField() const {
    return {m_address, VQX3ContactTypeNames::emailAddressTypeForName(m_typeName), true};
}

KXContactIMAddressField VQX3ContactEndpoint::imField() const { return {m_address, m_typeName, true}; }

QString VQX3ContactEndpoint::description() const {
    // The address is encoded before it enters the text, since descriptions may end up in logs; the
    // pointer tells apart endpoints that compare equal.
    return cocoaFormat(QStringLiteral("%@=%p { endpointType=%@, prefered=%hhd, typeName='%@' address='%@' }"),
                       ClassName, static_cast<const void*>(this), stringWithEndpointType(m_endpointType), m_prefered,
                       m_typeName, VQX3NSString::encodeConfidentialDataWithDefaultMethod(m_address));
}

QString VQX3ContactEndpoint::stringWithEndpointType(unsigned type) {
    switch (type) {
    case Phone:
        return QStringLiteral("Phone");
    case Mail:
        return QStringLiteral("Mail");
    case Messaging:
        return QStringLiteral("Messaging");
    default:
        return QStringLiteral("Unknown");
    }
}

// The argument is ignored: mail and messaging endpoints get the phone table's Work name too.
QString VQX3ContactEndpoint::defaultTypeNameForEndpointType(unsigned) {
    return VQX3ContactTypeNames::nameForPhoneNumberType(KXContactPhoneNumberType::Work);
}

// Unlimited is the largest unsigned value, so a count can be compared with the result directly,
// but adding 1 to it wraps to 0. An unknown type allows none.
unsigned VQX3ContactEndpoint::maximumNumberOfEndpoints(unsigned type, bool extended) {
    switch (type) {
    case Phone:
        return extended ? Unlimited : 6;
    case Mail:
    case Messaging:
        return extended ? Unlimited : 1;
    default:
        return 0;
    }
}

// The reverse of the limits above: without extended details there is no separate work limit, as
// the total for mail is already 1.
unsigned VQX3ContactEndpoint::maximumNumberOfWorkMailEndpoints(bool extended) { return extended ? 1 : Unlimited; }
