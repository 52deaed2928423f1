#pragma once

#include "Platform/VornuKexcore/Contacts/KXContactFields.h"

#include <QString>

// The texts of the SDK's contact fields in a field dump: the value (stringValue) and the
// type (stringType). Plain, yes/no, number and text fields have the empty type.
namespace VQX3ContactFieldLogger {

QString stringValue(bool value);
QString stringValue(double value);
QString stringValue(const QString& value);
QString stringValue(const KXContactPhoneField& field);
QString stringValue(const KXContactEmailAddressField& field);
QString stringValue(const KXContactIMAddressField& field);

// The empty string (not nil): the type column is written, blank.
QString stringType();
// The type name, followed by " <<" for the default number.
QString stringType(const KXContactPhoneField& field);
QString stringType(const KXContactEmailAddressField& field);
// The service's own type text.
QString stringType(const KXContactIMAddressField& field);

} // namespace VQX3ContactFieldLogger
