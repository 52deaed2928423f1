/*
 * Turns contact field values into the value and type texts of a dump, with the overload picked by
 * the argument's C++ type. Phone and e-mail types get their names from VQX3ValueToString; a
 * messaging type is already text.
 */
#include "VQX3ContactFieldLogger.h"

#include "Sources/Core/VQX3ValueToString.h"

namespace VQX3ContactFieldLogger {

// A bare string literal passed to stringValue would land here, as pointer to bool beats conversion
// to QString; wrap literals in QString.
QString stringValue(bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); }
// Enough digits that two neighbouring ranks never print alike.
QString stringValue(double value) { return QString::number(value, 'g', 16); }
QString stringValue(const QString& value) { return value; }
QString stringValue(const KXContactPhoneField& field) { return field.phoneNumber; }
QString stringValue(const KXContactEmailAddressField& field) { return field.address; }
QString stringValue(const KXContactIMAddressField& field) { return field.value; }

QString stringType() { return QString(QLatin1String("")); }

QString stringType(const KXContactPhoneField& field) {
    QString type = VQX3ValueToString::stringWithKXContactPhoneNumberType(int(field.type));
    if (field.isDefaultPhoneNumber) {
        type += QStringLiteral(" <<");
    }
    return type;
}

QString stringType(const KXContactEmailAddressField& field) {
    return VQX3ValueToString::stringWithKXContactEmailAddressType(int(field.type));
}

// A null type is replaced by the blank type text, so the result is not null.
QString stringType(const KXContactIMAddressField& field) { return field.type.isNull() ? stringType() : field.type; }

} // namespace VQX3ContactFieldLogger
