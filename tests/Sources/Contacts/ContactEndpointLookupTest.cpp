/*
 * Pins how contact addresses are compared, searched and checked. The endpoint type selects a
 * comparator, which is then handed to the list lookups, so the type decides whether a leading plus
 * or letter case matters. The same phone rule is followed through a whole contact, whose endpoint
 * carries a normalized form of the number it was given. The last test covers when the preferred
 * endpoint may change and which strings pass as numbers or mail addresses.
 */
#include "Sources/Contacts/Model/VQX3Contact.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <gtest/gtest.h>

namespace contact_endpoint_lookup {

VQX3ContactEndpoint endpoint(unsigned type, const QString& address, bool prefered = false,
                             bool preferedEditable = true) {
    return VQX3ContactEndpoint(type, prefered, QStringLiteral("Work"), address, true, true, preferedEditable);
}

TEST(ContactEndpointLookup, AddressesCompareByTheirEndpointTypesRule) {
    struct Case {
        unsigned type;
        QString a;
        QString b;
        bool equal;
    };
    // Type 0 ignores one leading plus: "++4930123" still has one left and so differs from
    // "4930123". Types 1 and 2 ignore case but treat a plus as an ordinary character.
    const QList<Case> cases{
        {0, QStringLiteral("+4930123"), QStringLiteral("4930123"), true},
        {0, QStringLiteral("++4930123"), QStringLiteral("4930123"), false},
        {0, QStringLiteral("4930123"), QStringLiteral("49301234"), false},
        {1, QStringLiteral("Bob@Demo.test"), QStringLiteral("bob@demo.test"), true},
        {2, QStringLiteral("BOB@demo.test"), QStringLiteral("bob@demo.test"), true},
        {1, QStringLiteral("+bob@demo.test"), QStringLiteral("bob@demo.test"), false},
    };
    for (const auto& c : cases) {
        const auto comparator = VQX3ContactAddresses::comparatorForEndpointType(c.type);
        ASSERT_TRUE(comparator);
        EXPECT_EQ(comparator(c.a, c.b), c.equal) << c.type << " " << c.a.toStdString() << " " << c.b.toStdString();
    }
    EXPECT_FALSE(VQX3ContactAddresses::comparatorForEndpointType(3));
}

TEST(ContactEndpointLookup, TheFirstEqualAddressIsFound) {
    const auto phones = VQX3ContactAddresses::comparatorForEndpointType(0);
    // Both "+5002" and "5002" equal the searched "5002", so getting "+5002" back shows that list
    // order wins over an exact match.
    const QList<VQX3ContactEndpoint> list{endpoint(0, QStringLiteral("5001")), endpoint(0, QStringLiteral("+5002")),
                                          endpoint(0, QStringLiteral("5002"))};
    const auto found = VQX3ContactAddresses::findEndpointWithAddress(QStringLiteral("5002"), list, phones);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address(), QStringLiteral("+5002"));
    EXPECT_FALSE(VQX3ContactAddresses::findEndpointWithAddress(QStringLiteral("500"), list, phones));
    // Without a comparator nothing matches, not even "5001", which is in the list character for
    // character.
    EXPECT_FALSE(VQX3ContactAddresses::findEndpointWithAddress(QStringLiteral("5001"), list, {}));

    const QStringList mails{QStringLiteral("a@demo.test"), QStringLiteral("B@demo.test")};
    const auto mail = VQX3ContactAddresses::comparatorForEndpointType(1);
    EXPECT_EQ(VQX3ContactAddresses::indexOfAddress(QStringLiteral("b@DEMO.test"), mails, mail), 1);
    EXPECT_EQ(VQX3ContactAddresses::indexOfAddress(QStringLiteral("c@demo.test"), mails, mail), -1);

    KXContactData data;
    data.contactId = QStringLiteral("lookup-1");
    data.phoneNumbers = {{QStringLiteral("+1 (555) 000-1"), KXContactPhoneNumberType::Work, false, true}};
    const auto contact = VQX3Contact::create(KXContact::create(data), false);
    // The endpoint has lost the punctuation but kept its plus. The comparison ignores that plus,
    // so "15550001" finds "+15550001", while "1555000" below, one digit short, finds nothing.
    const auto phone = contact->phoneEndpointForAddress(QStringLiteral("15550001"));
    ASSERT_TRUE(phone);
    EXPECT_EQ(phone->address(), QStringLiteral("+15550001"));
    EXPECT_FALSE(contact->phoneEndpointForAddress(QStringLiteral("1555000")));
}

TEST(ContactEndpointLookup, APreferredEndpointWithAFixedFlagKeepsThePreferenceWhereItIs) {
    EXPECT_TRUE(VQX3ContactAddresses::canChangePreferedEndpoint({}));
    // A fixed flag blocks the change only on the endpoint that is preferred. Here the fixed "5002"
    // is not preferred; in the next case it is.
    EXPECT_TRUE(VQX3ContactAddresses::canChangePreferedEndpoint(
        {endpoint(0, QStringLiteral("5001"), true, true), endpoint(0, QStringLiteral("5002"), false, false)}));
    EXPECT_FALSE(VQX3ContactAddresses::canChangePreferedEndpoint(
        {endpoint(0, QStringLiteral("5001")), endpoint(0, QStringLiteral("5002"), true, false)}));
    EXPECT_TRUE(VQX3ContactAddresses::isValidPhoneNumber(QStringLiteral("5")));
    EXPECT_FALSE(VQX3ContactAddresses::isValidPhoneNumber(QString()));
    EXPECT_TRUE(VQX3ContactAddresses::isValidMailAddress(QStringLiteral("bob@demo.test")));
    EXPECT_FALSE(VQX3ContactAddresses::isValidMailAddress(QStringLiteral("bob")));
    EXPECT_FALSE(VQX3ContactAddresses::isValidMailAddress(QString()));
}

} // namespace contact_endpoint_lookup
