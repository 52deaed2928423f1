/*
 * Turns a directory entry into contact data. The overload for a simulated person hands the common
 * fields to the field-by-field overload, then adds the custom fields and flags for which that one
 * has no parameters.
 */
#include "KXDirectoryPerson.h"

#include "Platform/Simulation/Directory/SimulatedDirectory.h"

namespace KXDirectoryPerson {

KXContactData contactData(const SimulatedDirectoryPerson& p) {
    KXContactData data = contactData(p.uid, p.firstName, p.lastName, p.displayName, p.email, p.workPhone, p.mobilePhone,
                                     p.department, p.location, p.title, p.hasPicture, p.picture);
    data.custom1 = p.custom1;
    data.custom2 = p.custom2;
    data.custom3 = p.custom3;
    data.isVIP = p.isVIP;
    data.videoCapable = p.videoCapable;
    return data;
}

KXContactData contactData(const QString& uid, const QString& firstName, const QString& lastName,
                          const QString& displayName, const QString& email, const QString& workPhone,
                          const QString& mobilePhone, const QString& department, const QString& location,
                          const QString& title, bool hasPicture, const QByteArray& picture) {
    KXContactData data;
    // The email identifies the entry, and the uid stands in when there is none. Lower-casing makes
    // spellings that differ only in case agree: no email and the uid "JDoe" give the contactId
    // "directory-jdoe" and the matching key "jdoe".
    const QString address = email.isEmpty() ? uid : email;
    data.contactId = QStringLiteral("directory-") + address.toLower();
    data.firstName = firstName;
    data.lastName = lastName;
    data.displayName = displayName;
    data.department = department;
    data.location = location;
    data.title = title;
    // Picture bytes alone set the flag, but the flag can also come without bytes, so true doesn't
    // promise that picture is filled.
    data.hasPicture = hasPicture || !picture.isEmpty();
    data.picture = picture;
    data.extendedContactDetailsAvailable = true;
    if (!workPhone.isEmpty()) {
        data.phoneNumbers.append({workPhone, KXContactPhoneNumberType::Work, true, false});
    }
    if (!mobilePhone.isEmpty()) {
        data.phoneNumbers.append({mobilePhone, KXContactPhoneNumberType::Mobile, false, false});
    }
    if (!email.isEmpty()) {
        // The one email serves as both mail and chat address; without it both lists stay empty.
        data.emailAddresses.append({email, KXContactEmailAddressType::Work, false});
        data.IMAddresses.append({email, QStringLiteral("Handle"), false});
    }
    data.uniqueAddressForMatching = address.toLower();
    // A directory result is enterprise data, not yet in the user's own list.
    data.contactSources = {KXContactSourceType::Enterprise};
    return data;
}

} // namespace KXDirectoryPerson
