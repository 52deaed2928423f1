#pragma once

#include "Platform/VornuKexcore/Contacts/KXContactFields.h"

struct SimulatedDirectoryPerson;

// The contact data of a directory entry, from the simulated directory or from the
// attributes of an LDAP entry.
namespace KXDirectoryPerson {

KXContactData contactData(const SimulatedDirectoryPerson& person);
KXContactData contactData(const QString& uid, const QString& firstName, const QString& lastName,
                          const QString& displayName, const QString& email, const QString& workPhone,
                          const QString& mobilePhone, const QString& department, const QString& location,
                          const QString& title, bool hasPicture, const QByteArray& picture = {});

} // namespace KXDirectoryPerson
