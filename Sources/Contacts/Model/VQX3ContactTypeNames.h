#pragma once

#include "Platform/VornuKexcore/Contacts/KXContactTypes.h"

#include <QList>
#include <QString>

// The localized type names of phone numbers and e-mail addresses, their SDK types,
// and the phone-type priorities that choose a contact's preferred number.
namespace VQX3ContactTypeNames {

QString nameForPhoneNumberType(KXContactPhoneNumberType type);
QString nameForEmailAddressType(KXContactEmailAddressType type);
// Case-insensitive; an unknown name is Other.
KXContactPhoneNumberType phoneNumberTypeForName(const QString& name);
KXContactEmailAddressType emailAddressTypeForName(const QString& name);

// Work, Mobile, Home, Other, Handle.
QList<KXContactPhoneNumberType> defaultTypesPriority();
// The order chosen in the settings (contactDefaultNumber 0 to 5); empty for any other value.
QList<KXContactPhoneNumberType> customTypesPriority(qint64 contactDefaultNumber);

} // namespace VQX3ContactTypeNames
