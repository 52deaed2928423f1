/*
 * Translates both ways between the phone and e-mail type enums and the localized labels shown for
 * them, and supplies the phone-type orders for picking a number. Both directions draw on the same
 * label helpers, so a label produced from a listed type can be turned back into that type while
 * the labels stay the same. Types without a label of their own and names without a match both end
 * up as Other. Nothing is stored here: labels and lists are built again at each call.
 */
#include "VQX3ContactTypeNames.h"

#include "Platform/Foundation/Localization.h"

namespace VQX3ContactTypeNames {

namespace {

// Phone numbers and e-mail addresses share this label, so a change to its key or text affects
// naming and parsing for both kinds.
QString typeNamesWork() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.work"), QStringLiteral("Work"));
}
QString typeNamesHandle() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.handle"), QStringLiteral("Handle"));
}
QString typeNamesMobile() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.mobile"), QStringLiteral("Mobile"));
}
QString typeNamesHome() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.home"), QStringLiteral("Home"));
}
QString typeNamesFax() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.fax"), QStringLiteral("Fax"));
}
QString typeNamesPager() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.pager"), QStringLiteral("Pager"));
}
QString typeNamesAssistant() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.assistant"), QStringLiteral("Assistant"));
}
// Used for e-mail addresses only; a phone number named with this label is read back as Other.
QString typeNamesCustom() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.custom"), QStringLiteral("Custom"));
}
QString typeNamesOther() {
    return VQX3LocalizedString(QStringLiteral("VQX3KXEndpointLabelType.other"), QStringLiteral("Other"));
}

// Spaces count: "WORK" equals "Work", but " Work" does not.
bool typeNamesEqual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

QString nameForPhoneNumberType(KXContactPhoneNumberType type) {
    switch (type) {
    case KXContactPhoneNumberType::Work:
        return typeNamesWork();
    case KXContactPhoneNumberType::Handle:
        return typeNamesHandle();
    case KXContactPhoneNumberType::Mobile:
        return typeNamesMobile();
    case KXContactPhoneNumberType::Home:
        return typeNamesHome();
    case KXContactPhoneNumberType::Fax:
        return typeNamesFax();
    case KXContactPhoneNumberType::Pager:
        return typeNamesPager();
    case KXContactPhoneNumberType::Assistant:
        return typeNamesAssistant();
    // Takes Other itself and also any type not listed above.
    default:
        return typeNamesOther();
    }
}

QString nameForEmailAddressType(KXContactEmailAddressType type) {
    switch (type) {
    case KXContactEmailAddressType::Work:
        return typeNamesWork();
    case KXContactEmailAddressType::Home:
        return typeNamesHome();
    case KXContactEmailAddressType::Mobile:
        return typeNamesMobile();
    case KXContactEmailAddressType::Custom:
        return typeNamesCustom();
    default:
        return typeNamesOther();
    }
}

KXContactPhoneNumberType phoneNumberTypeForName(const QString& name) {
    // The labels depend on localization, so the table is built at each call instead of being kept
    // static. The first matching row wins, which matters if a translation gives two types the same
    // label. Other needs no row, since the fall-through returns it.
    const std::pair<QString, KXContactPhoneNumberType> table[] = {
        {typeNamesWork(), KXContactPhoneNumberType::Work},
        {typeNamesMobile(), KXContactPhoneNumberType::Mobile},
        {typeNamesHandle(), KXContactPhoneNumberType::Handle},
        {typeNamesHome(), KXContactPhoneNumberType::Home},
        {typeNamesFax(), KXContactPhoneNumberType::Fax},
        {typeNamesPager(), KXContactPhoneNumberType::Pager},
        {typeNamesAssistant(), KXContactPhoneNumberType::Assistant}};
    for (const auto& [label, type] : table) {
        if (typeNamesEqual(label, name)) {
            return type;
        }
    }
    return KXContactPhoneNumberType::Other;
}

KXContactEmailAddressType emailAddressTypeForName(const QString& name) {
    // Custom is recognised here but not for phone numbers; Fax or Pager gives Other.
    const std::pair<QString, KXContactEmailAddressType> table[] = {
        {typeNamesWork(), KXContactEmailAddressType::Work},
        {typeNamesHome(), KXContactEmailAddressType::Home},
        {typeNamesMobile(), KXContactEmailAddressType::Mobile},
        {typeNamesCustom(), KXContactEmailAddressType::Custom}};
    for (const auto& [label, type] : table) {
        if (typeNamesEqual(label, name)) {
            return type;
        }
    }
    return KXContactEmailAddressType::Other;
}

QList<KXContactPhoneNumberType> defaultTypesPriority() {
    // Fax, Pager and Assistant are left out, so this order does not rank them.
    return {KXContactPhoneNumberType::Work, KXContactPhoneNumberType::Mobile, KXContactPhoneNumberType::Home,
            KXContactPhoneNumberType::Other, KXContactPhoneNumberType::Handle};
}

QList<KXContactPhoneNumberType> customTypesPriority(qint64 value) {
    using T = KXContactPhoneNumberType;
    // The six values are the permutations of three types, in pairs that share the first one: 2 and
    // 3 both start with Mobile, and 3 goes on with Home, then Work. Unlike the default order,
    // these hold neither Other nor Handle.
    switch (value) {
    case 0:
        return {T::Work, T::Mobile, T::Home};
    case 1:
        return {T::Work, T::Home, T::Mobile};
    case 2:
        return {T::Mobile, T::Work, T::Home};
    case 3:
        return {T::Mobile, T::Home, T::Work};
    case 4:
        return {T::Home, T::Work, T::Mobile};
    case 5:
        return {T::Home, T::Mobile, T::Work};
    default:
        return {};
    }
}

} // namespace VQX3ContactTypeNames
