#pragma once

#include "Sources/Contacts/Model/VQX3ContactEndpoint.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

class VQX3DialableKey;

// The address rules of contacts, without a contact: the dialable form of an address,
// phone-number normalising and comparison, the choice of the preferred endpoint, the
// endpoint lookups by address and the process-wide phone-type priority. Class operations only,
// called by this class's name.
class VQX3ContactAddresses {
public:
    VQX3ContactAddresses() = delete;

    // A phone number is valid when not empty; a mail address when not empty and of
    // e-mail form.
    static bool isValidPhoneNumber(const QString& number) { return !number.isEmpty(); }
    static bool isValidMailAddress(const QString& address);
    // How the addresses of an endpoint type compare: phones by phoneAddressesEqual,
    // mail and messaging addresses ignoring case; no comparison for other types.
    using AddressComparator = std::function<bool(const QString&, const QString&)>;
    static AddressComparator comparatorForEndpointType(unsigned type);
    static std::optional<VQX3ContactEndpoint> findEndpointWithAddress(const QString& address,
                                                                      const QList<VQX3ContactEndpoint>& endpoints,
                                                                      const AddressComparator& comparator);
    // The index of the first equal address, -1 when none.
    static qsizetype indexOfAddress(const QString& address, const QStringList& addresses,
                                    const AddressComparator& comparator);
    // No when a preferred endpoint of the list does not let its flag change.
    static bool canChangePreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints);
    // The phone-type priority of the settings (contactDefaultNumber), process-wide.
    static void setContactDefaultNumber(qint64 value);
    static qint64 contactDefaultNumber();
    // The dialable part of an address (VQX3EndpointAddressParser::callStringFromAddress),
    // worked out without regular expressions for the lookups over the whole list.
    static QString dialableNumber(const QString& address);
    // The same into a caller's buffer, without allocating: the length of the dialable
    // number (0 for none), or -1 when only the parser can tell (line breaks, a run longer
    // than the buffer).
    static constexpr qsizetype dialableBufferSize = 64;
    static qsizetype dialableNumberInto(QStringView address, QChar (&buffer)[dialableBufferSize]);
    // The dialable number of an address as a lookup key (empty for none), equal to the
    // key of dialableNumber(address). A plain run of digits is packed as it is read.
    static VQX3DialableKey dialableKey(const QString& address);
    static QString normalizePhoneNumber(const QString& number);
    static QString normalizePhoneNumberAndPlusSign(const QString& number);
    static QString domainsFromAddress(const QString& address);
    static QString removeDomainsFromAddress(const QString& address);
    // One leading "+" on either side is ignored; the rest compares case-insensitively.
    static bool phoneAddressesEqual(const QString& a, const QString& b);
    static std::optional<VQX3ContactEndpoint> findPreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints);
    static std::optional<VQX3ContactEndpoint> findPreferedEndpoint(const QList<VQX3ContactEndpoint>& endpoints,
                                                                   const QList<KXContactPhoneNumberType>& priority);
    // The index of the preferred phone field of an SDK list, -1 when empty.
    static int findPreferedPhoneField(const QList<KXContactPhoneField>& fields);
    static QList<VQX3ContactEndpoint>
    removeDuplicates(const QList<VQX3ContactEndpoint>& endpoints, const std::optional<VQX3ContactEndpoint>& prefered,
                     const std::function<bool(const QString&, const QString&)>& equal);
};
