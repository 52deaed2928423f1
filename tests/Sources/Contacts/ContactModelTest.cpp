/*
 * Checks the contact model through its public calls: names, phone and mail endpoints, participant
 * matching, dialable keys and their index, messaging addresses, favorites and the quick-search
 * cache. The small builders turn plain strings into SDK contact data, wrap that data as a contact,
 * and reduce results to string lists that are easy to compare. Many tests then run a table of
 * cases through one call and print the case's name or input when it fails. Some state outlives a
 * single call: the id counter, the static default-number setting and the current clock, which the
 * cache tests replace and put back.
 */
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3DialableIndex.h"
#include "Sources/Contacts/Model/VQX3FavoriteContactsManager.h"
#include "Sources/Contacts/Model/VQX3MessagingAddressValidation.h"
#include "Sources/Contacts/Model/VQX3QuickSearchCache.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/Core/VQX3EndpointAddressParser.h"
#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "support/TestSupport.h"

#include <QStringList>

#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Counted up before use, so the first contact is test-1. It is not reset between tests, so
// contacts built by makeContact in one run do not share an id.
int contactModelTestCounter = 0;

// Builds the SDK data first and wraps it afterwards, so a test sees the contact as it would be
// made from delivered data. Arguments left out stay empty, but the source defaults to Enterprise;
// the cache tests rely on that, because a Local contact is not remembered by query.
VQX3ContactPtr makeContact(const QString& first, const QString& last, QList<KXContactPhoneField> phones = {},
                           QStringList emails = {},
                           QList<KXContactSourceType> sources = {KXContactSourceType::Enterprise}) {
    KXContactData data;
    data.contactId = QStringLiteral("test-%1").arg(++contactModelTestCounter);
    data.firstName = first;
    data.lastName = last;
    data.phoneNumbers = phones;
    for (const auto& email : emails) {
        data.emailAddresses.append({email, KXContactEmailAddressType::Work, true});
    }
    data.contactSources = sources;
    return VQX3Contact::create(KXContact::create(data), false);
}

// The last member is fixed to true for numbers made here. A test that needs another value there
// has to write the KXContactPhoneField out in full.
KXContactPhoneField phone(const QString& number, KXContactPhoneNumberType type = KXContactPhoneNumberType::Work,
                          bool isDefault = false) {
    return {number, type, isDefault, true};
}

// Keeps the order of the endpoints, so comparing the result checks the order as well as the
// content.
QStringList addresses(const QList<VQX3ContactEndpoint>& endpoints) {
    QStringList list;
    for (const auto& endpoint : endpoints) {
        list << endpoint.address();
    }
    return list;
}

// The order of fallback is names, then phone number, then a fixed text. Display and sort texts
// part ways at the end: a contact with neither name nor number shows "Unknown" but has a null sort
// string, so the placeholder is never sorted as if it were a name.
TEST(ContactModelTest, DisplayAndSortTextsFallBackInOrder) {
    const auto nobody = makeContact({}, {});
    EXPECT_EQ(nobody->contactDisplayForCase(0, VQX3Contact::FirstNameFirst), QStringLiteral("Unknown"));
    EXPECT_TRUE(nobody->sortStringForSortOrder(VQX3Contact::ByFirstName).isNull());

    // With just one name there is nothing to separate, so the last-name-first form must not leave
    // a stray comma: "Ada", not ", Ada".
    const auto firstOnly = makeContact(QStringLiteral("Ada"), {});
    EXPECT_EQ(firstOnly->contactDisplayForCase(0, VQX3Contact::LastNameFirst), QStringLiteral("Ada"));
    const auto both = makeContact(QStringLiteral("Ada"), QStringLiteral("Lovelace"));
    EXPECT_EQ(both->contactDisplayForCase(0, VQX3Contact::LastNameFirst), QStringLiteral("Lovelace, Ada"));
    EXPECT_EQ(both->contactDisplayForCase(0, VQX3Contact::FirstNameFirst), QStringLiteral("Ada Lovelace"));
    EXPECT_EQ(both->sortStringForSortOrder(VQX3Contact::ByLastName), QStringLiteral("Lovelace"));

    // The number stands in for the name in its normalised form, without spaces, brackets and
    // dashes but with its plus. Display and sort give the same text here, so the contact is listed
    // under what it shows.
    const auto phoneOnly = makeContact({}, {}, {phone(QStringLiteral("+1 (555) 010-1001"))});
    EXPECT_EQ(phoneOnly->contactDisplayForCase(0, 0), QStringLiteral("+15550101001"));
    EXPECT_EQ(phoneOnly->sortStringForSortOrder(0), QStringLiteral("+15550101001"));
}

TEST(ContactModelTest, PhoneAndMailEndpointsAreNormalisedAndDeduplicated) {
    struct Case {
        const char* name;
        QList<KXContactPhoneField> phones;
        QStringList expected;
    };
    // Each row gives the raw numbers and the exact endpoint list they must become. Two spellings
    // that differ by one plus count as the same number and leave one entry, as 4930123 and
    // +4930123 do. The default flag is weighed before the plus, so a default 4930123 is kept and
    // +4930123 goes. With ++4930123 the rule does not apply, and both entries stay in their given
    // order.
    const Case cases[] = {
        {"formatting goes", {phone(QStringLiteral("+1 (555) 010-1001"))}, {QStringLiteral("+15550101001")}},
        {"domain part goes, a bare domain is dropped",
         {phone(QStringLiteral("1001@sip.example")), phone(QStringLiteral("@sip.example"))},
         {QStringLiteral("1001")}},
        {"plus form wins",
         {phone(QStringLiteral("4930123")), phone(QStringLiteral("+4930123"))},
         {QStringLiteral("+4930123")}},
        {"the default number wins over the plus form",
         {phone(QStringLiteral("4930123"), KXContactPhoneNumberType::Work, true), phone(QStringLiteral("+4930123"))},
         {QStringLiteral("4930123")}},
        {"two plus signs are another number",
         {phone(QStringLiteral("++4930123")), phone(QStringLiteral("4930123"))},
         {QStringLiteral("++4930123"), QStringLiteral("4930123")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(addresses(makeContact(QStringLiteral("A"), QStringLiteral("B"), c.phones)->callEndpoints()),
                  c.expected)
            << c.name;
    }
    const auto mail = makeContact(
        QStringLiteral("A"), QStringLiteral("B"), {},
        {QStringLiteral("Ada@Example.org"), QStringLiteral("ada@example.org"), QStringLiteral("not-an-address")});
    EXPECT_EQ(addresses(mail->mailEndpoints()), QStringList{QStringLiteral("Ada@Example.org")});
}

// The default-number setting is static, not part of a contact. Changing it therefore alters the
// answer of a contact built before the change, which is why one contact serves both checks.
TEST(ContactModelTest, ThePreferredNumberFollowsTheTypePriority) {
    const auto contact = makeContact(QStringLiteral("A"), QStringLiteral("B"),
                                     {phone(QStringLiteral("111"), KXContactPhoneNumberType::Work),
                                      phone(QStringLiteral("333"), KXContactPhoneNumberType::Home)});
    // The contact has no Mobile number, so the search moves on to Home and finds 333, although
    // Work 111 comes first in the contact's own list.
    VQX3ContactAddresses::setContactDefaultNumber(3); // Mobile, Home, Work
    EXPECT_EQ(contact->phoneAddress(), QStringLiteral("333"));
    // The value set here stays in force after the test ends, as nothing puts an earlier one back.
    // A later test that depends on another priority must set it itself.
    VQX3ContactAddresses::setContactDefaultNumber(9); // none: the default priority
    EXPECT_EQ(contact->phoneAddress(), QStringLiteral("111"));
}

TEST(ContactModelTest, AParticipantMatchesByTheWholeNormalisedAddressOrLastByTheDisplayName) {
    // makeContact takes no display name, so its data is copied, given one and wrapped again. The
    // contact without a display name is built separately, to show that "Carol" and "Castillo" are
    // not joined to stand in for it.
    KXContactData data = makeContact(QStringLiteral("Carol"), QStringLiteral("Castillo"),
                                     {phone(QStringLiteral("+1 555 010 1003")), phone(QStringLiteral("12"))},
                                     {QStringLiteral("carol@demo.lorimel.test")})
                             ->kxContact()
                             ->data();
    data.displayName = QStringLiteral("Carol C.");
    const auto contact = VQX3Contact::create(KXContact::create(data), false);
    const auto noDisplayName = makeContact(QStringLiteral("Carol"), QStringLiteral("Castillo"));
    // The display name is the last test, whatever the address; the names in order are not it.
    EXPECT_FALSE(noDisplayName->matchesParticipant({}, QStringLiteral("Carol Castillo")));
    struct Case {
        QString address;
        QString displayName;
        bool matches;
    };
    // Addresses are reduced before they are compared: scheme, domain, parameters, punctuation and
    // plus do not count for a number, and case does not count for mail. After that the whole text
    // must agree. The contact's own 12 occurs inside 5551234127, and 1003 ends its longer number,
    // yet neither matches. When the address fails or is absent, an equal display name still gives
    // a match.
    const Case cases[] = {
        {QStringLiteral("+15550101003"), {}, true},
        {QStringLiteral("sip:15550101003@demo.lorimel.test"), {}, true},
        {QStringLiteral("sip:+1-555-010-1003@demo.lorimel.test;user=phone"), {}, true},
        {QStringLiteral("sip:CAROL@demo.lorimel.test"), {}, true},
        {QStringLiteral("12"), {}, true},
        // A short number never matches as a part of a longer one, nor the reverse.
        {QStringLiteral("5551234127"), {}, false},
        {QStringLiteral("1003"), {}, false},
        {QStringLiteral("sip:bob@demo.lorimel.test"), QStringLiteral("Carol C."), true},
        {QStringLiteral("sip:bob@demo.lorimel.test"), QStringLiteral("Someone Else"), false},
        {{}, QStringLiteral("Carol C."), true},
        {{}, QStringLiteral("Someone Else"), false},
        {QStringLiteral("5551234127"), {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(contact->matchesParticipant(c.address, c.displayName), c.matches) << c.address.toStdString();
    }
}

TEST(ContactModelTest, ATwinHasTheSameNamesMailAndNumberWithOrWithoutItsPlus) {
    // A null number or mail means the twin gets an empty list, not a list with an empty entry. The
    // last name is the same for each twin, so a row varies by first name, number or mail alone.
    const auto twin = [](const QString& first, const QString& number, const QString& mail) {
        return makeContact(first, QStringLiteral("Castillo"),
                           number.isNull() ? QList<KXContactPhoneField>{} : QList{phone(number)},
                           mail.isNull() ? QStringList{} : QStringList{mail});
    };
    const QString carol = QStringLiteral("Carol");
    const QString mail = QStringLiteral("carol@demo.lorimel.test");
    const auto local = twin(carol, QStringLiteral("+1 555 010 1003"), mail);
    struct Case {
        const char* what;
        VQX3ContactPtr other;
        bool similar;
    };
    // The number is compared in reduced form, so "+1 555 010 1003" equals 15550101003. Mail is
    // stricter here than in the matching of participants: the same address in capitals makes the
    // contacts different. A value present on one side and absent on the other is a difference too.
    const Case cases[] = {
        {"the same number without its plus", twin(carol, QStringLiteral("15550101003"), mail), true},
        {"the same number with its plus", twin(carol, QStringLiteral("+15550101003"), mail), true},
        {"another number", twin(carol, QStringLiteral("+15550101004"), mail), false},
        {"no number", twin(carol, QString(), mail), false},
        {"the address in other letters", twin(carol, QStringLiteral("+15550101003"), mail.toUpper()), false},
        {"no address", twin(carol, QStringLiteral("+15550101003"), QString()), false},
        {"another first name", twin(QStringLiteral("Carla"), QStringLiteral("+15550101003"), mail), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(local->isSimilarTo(*c.other), c.similar) << c.what;
        // Asked in both directions because the plus or the missing value may sit on either side,
        // and the answer must not depend on which contact is asked.
        EXPECT_EQ(c.other->isSimilarTo(*local), c.similar) << c.what << " (the other way)";
    }
    // Neither has a number or an address: no text on both sides is the same text.
    EXPECT_TRUE(twin(carol, QString(), QString())->isSimilarTo(*twin(carol, QString(), QString())));
}

// The address parser serves as the reference, so no expected numbers are written down. Whoever
// changes the parser's rules must change the fast path with them, or the two give different
// numbers for the same address.
TEST(ContactModelTest, TheFastDialableNumberAgreesWithTheAddressParser) {
    const QString addresses[] = {
        QStringLiteral("+1 (555) 010-1001"),
        QStringLiteral("sip:+1-555-010-1003@demo.lorimel.test;user=phone"),
        QStringLiteral("sip:bob@host2.example.com"),
        QStringLiteral("*72 1002#"),
        QStringLiteral("tel:1002,,3#"),
        QStringLiteral("no digits"),
        QString(),
        QStringLiteral("12\n34"),
        QStringLiteral("a1b2"),
        QStringLiteral("+44\u00a020 7946 0958"),
        QStringLiteral("(030) 1234-56"),
        QStringLiteral("**"),
        QStringLiteral("12*#,5 x 9"),
        QStringLiteral("ext. \u0661\u0662\u0663"),
        QStringLiteral("1 2\u20283"),
        QString(80, QLatin1Char('7')),
        // Line breaks late in the text, in a word of four and in the last characters.
        QStringLiteral("sip:1002@demo.lorimel.test\r"),
        QStringLiteral("sip:+1555\u0085300@demo.lorimel.test"),
        QStringLiteral("1002@host\u2029x"),
        QStringLiteral("**\u3000x 5"),
        QString(64, QLatin1Char('7')),
        QString(63, QLatin1Char('7')) + QStringLiteral("##"),
        // The usual addresses read in one pass, and those next to them that are not.
        QStringLiteral("sip:+15553000000@demo.lorimel.test"),
        QStringLiteral("tel:+1-555-010-1001;ext=22"),
        QStringLiteral("555.010.1001"),
        QStringLiteral("1002 x 55"),
        QStringLiteral("1002ext55"),
        QStringLiteral("#12@host"),
        QStringLiteral("sip:*72@host"),
        QStringLiteral("ABC-DEF"),
        QStringLiteral("   "),
        QStringLiteral("0012"),
        QStringLiteral("12345678901234567@host"),
        QStringLiteral("123456789012345678@host"),
        QStringLiteral("12345678901234567 8"),
        QStringLiteral("1002\n"),
        QStringLiteral("1002@ho\nst.example.org"),
        QStringLiteral("1002@host.example\norg"),
        QStringLiteral("\n1002"),
        QStringLiteral("1002\u00a0"),
        QStringLiteral("1002\u00e9"),
        QStringLiteral("1002(3)"),
        QStringLiteral("1002,"),
    };
    for (const auto& address : addresses) {
        const QString parsed = VQX3EndpointAddressParser::defaultParser().callStringFromAddress(address);
        EXPECT_EQ(VQX3ContactAddresses::dialableNumber(address), parsed) << address.toStdString();
        // The key made directly from the address must equal the key made from the parsed number.
        // Otherwise a contact stored by one route would not be found by the other.
        EXPECT_EQ(VQX3ContactAddresses::dialableKey(address), VQX3DialableKey(parsed)) << address.toStdString();
        // QString::remove changes the string it is called on, so it works on a copy and the
        // address in the list stays as it was. This form keeps the plus, unlike the dialable
        // number.
        EXPECT_EQ(VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(address),
                  QString(address).remove(VQX3EndpointAddressParser::phoneNumberAndPlusFormattingCharacters()));
    }
}

// The lookup index takes the dialable numbers straight from the SDK fields: the same set
// as the displayed numbers give.
TEST(ContactModelTest, DialableNumbersAreThoseOfTheDisplayedNumbers) {
    // Five fields leave two dialable numbers. The domain falls away from the first; the second and
    // third are the same number once the plus and the punctuation are gone; sip:abc@1234 has
    // digits in its domain only, and the last has none at all.
    const auto contact =
        makeContact(QStringLiteral("Ada"), QStringLiteral("Alder"),
                    {{QStringLiteral("1002@demo.lorimel.test"), KXContactPhoneNumberType::Work, false, true},
                     {QStringLiteral("+1 (555) 010-1001"), KXContactPhoneNumberType::Mobile, true, true},
                     {QStringLiteral("1-555-010-1001"), KXContactPhoneNumberType::Home, false, true},
                     {QStringLiteral("sip:abc@1234"), KXContactPhoneNumberType::Other, false, true},
                     {QStringLiteral(" ( ) "), KXContactPhoneNumberType::Fax, false, true}});
    QStringList displayed;
    for (const auto& endpoint : contact->callEndpoints()) {
        const QString dialable = VQX3ContactAddresses::dialableNumber(endpoint.address());
        // Different displayed endpoints may reduce to the same dialable number, and some reduce to
        // nothing, so duplicates and empty results are left out before the lists are compared.
        if (!dialable.isEmpty() && !displayed.contains(dialable)) {
            displayed << dialable;
        }
    }
    auto fromFields = contact->dialableNumbers();
    // Both lists are sorted because the two routes may meet the numbers in different orders, and
    // that is not what is compared here. The set's own list is compared unsorted further down, so
    // it has to keep the order that dialableNumbers() gives.
    std::sort(displayed.begin(), displayed.end());
    std::sort(fromFields.begin(), fromFields.end());
    EXPECT_EQ(fromFields, displayed);
    EXPECT_EQ(fromFields, (QStringList{QStringLiteral("1002"), QStringLiteral("15550101001")}));
    // The kept set answers for whole numbers only, not for parts or joins of them.
    const auto& set = contact->dialableNumberSet();
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(set.toList(), contact->dialableNumbers());
    EXPECT_TRUE(set.contains(u"1002"));
    EXPECT_TRUE(set.contains(u"15550101001"));
    // Each of these texts would be found by a plain substring search in the numbers joined by line
    // breaks: 100 is the start of 1002, and the joined pairs cover both orders. The empty text and
    // the lone line break must not count as numbers either.
    for (const auto* part : {u"100", u"15550101001\n1002", u"1002\n15550101001", u"", u"\n"}) {
        EXPECT_FALSE(set.contains(QStringView(part)));
    }
}

// Numbers are keys whether packed (up to 17 plain digits) or kept as text: leading zeros
// count, and each key gives its number back.
TEST(ContactModelTest, DialableKeysTellNumbersApartAndGiveThemBack) {
    // Read as plain values, 123, 0123 and 00123 would all be 123, so a packed key has to hold the
    // leading zeros as well. The lengths 17 and 18 lie on the two sides of the packing limit, and
    // the entries with *, # or a comma cannot be packed as digits.
    const QStringList numbers = {
        QStringLiteral("123"),
        QStringLiteral("0123"),
        QStringLiteral("00123"),
        QStringLiteral("0"),
        QStringLiteral("12345678901234567"),  // 17 digits, the longest packed
        QStringLiteral("123456789012345678"), // 18, as text
        QStringLiteral("012345678901234567"), // 18 with a leading zero
        QStringLiteral("99999999999999999"),
        QStringLiteral("*72"),
        QStringLiteral("12#"),
        QStringLiteral("5,1"),
    };
    QSet<VQX3DialableKey> keys;
    for (const auto& number : numbers) {
        const VQX3DialableKey key(number);
        EXPECT_EQ(key.toString(), number);
        // The second key is made from a separate string, so equality has to come from the content
        // and not from shared storage.
        EXPECT_EQ(key, VQX3DialableKey(QString(number)));
        // Equal keys must give equal hashes under the same seed, or QSet would look for a stored
        // key in the wrong place. The 7 matters only in being the same on both sides.
        EXPECT_EQ(qHash(key, 7), qHash(VQX3DialableKey(QString(number)), 7));
        keys.insert(key);
    }
    // A set drops equal keys, so a size equal to the list's shows that no two of the numbers
    // became the same key.
    EXPECT_EQ(keys.size(), numbers.size());
    // The number 0 is a real key and must not be confused with the key of no text, though the
    // value of its digits is zero.
    EXPECT_TRUE(VQX3DialableKey(QStringView()).isEmpty());
    EXPECT_FALSE(VQX3DialableKey(u"0").isEmpty());
}

// The index answers as a plain hash would through insertions, replacements and removals,
// with numbers crowding into neighbouring slots while the table grows from empty.
TEST(ContactModelTest, TheDialableIndexAnswersAsAHashThroughChanges) {
    const VQX3ContactPtr people[] = {makeContact(QStringLiteral("Ada"), {}), makeContact(QStringLiteral("Bob"), {}),
                                     makeContact(QStringLiteral("Cy"), {})};
    // The seed is fixed and the generator's raw values are set by the C++ standard, so a failing
    // step can be repeated exactly. A library distribution would not promise the same sequence
    // everywhere.
    std::mt19937 random(5);
    QStringList numbers;
    for (int i = 0; i < 3000; ++i) {
        // The value has up to eight digits and is padded with zeros to a width from 1 to 10. For
        // example, 42 with width 5 becomes 00042, while width 1 leaves 42, as rightJustified does
        // not cut by default. This yields many numbers that differ in their leading zeros alone.
        numbers << QString::number(random() % 100000000).rightJustified(int(1 + random() % 10), QLatin1Char('0'));
    }
    // These three are kept as text and not packed, so both kinds of key share one table during the
    // changes.
    numbers << QStringLiteral("*72") << QStringLiteral("123456789012345678") << QStringLiteral("5,1");
    VQX3DialableIndex index;
    QHash<QString, VQX3ContactPtr> expected;
    // A plain QHash gives the expected answer. Its value() returns a null pointer for a missing
    // number, and the people are never null, so null means exactly "not in the index". For a
    // number that is present, the index must also return the same person, which catches a
    // replacement that did not take effect.
    const auto agrees = [&](const QString& number) {
        const auto found = index.constFind(VQX3DialableKey(number));
        const auto want = expected.value(number);
        return want ? found != index.cend() && found.value() == want : found == index.cend();
    };
    for (int step = 0; step < 20000; ++step) {
        const QString& number = numbers.at(qsizetype(random() % numbers.size()));
        // About one step in three removes and the others insert, so the table grows over time. The
        // number is drawn without asking whether it is present: removals also hit absent numbers,
        // and insertions also replace the person of one already stored.
        if (random() % 3 == 0) {
            index.remove(VQX3DialableKey(number));
            expected.remove(number);
        } else {
            const auto& person = people[random() % 3];
            index.insert(VQX3DialableKey(number), person);
            expected.insert(number, person);
        }
        ASSERT_TRUE(agrees(number)) << step << " " << number.toStdString();
        // The check after each step sees only the number just changed. This sweep, at steps 0,
        // 2500 and so on up to 17500, asks for the whole list, so it notices when a change to one
        // number has lost or altered another. It is not done at each step because it costs over
        // 3000 lookups.
        if (step % 2500 == 0) {
            ASSERT_EQ(index.size(), expected.size()) << step;
            for (const auto& other : std::as_const(numbers)) {
                ASSERT_TRUE(agrees(other)) << step << " " << other.toStdString();
            }
        }
    }
    // The list is removed in full, including repeated numbers and those already gone. The size
    // must still end at exactly 0, so removing an absent number may not lower the count.
    for (const auto& number : std::as_const(numbers)) {
        index.remove(VQX3DialableKey(number));
    }
    EXPECT_EQ(index.size(), 0);
    EXPECT_EQ(index.value(VQX3DialableKey(numbers.first())), nullptr);
}

TEST(ContactModelTest, ValidMessagingAddressesAreKeptPerProviderType) {
    KXContactData data;
    data.contactId = QStringLiteral("messaging");
    data.emailAddresses = {{QStringLiteral("ada@example.org"), KXContactEmailAddressType::Work, true},
                           {QString(), KXContactEmailAddressType::Other, true}};
    data.IMAddresses = {{QStringLiteral("ADA@example.org"), QStringLiteral("xmpp"), true},
                        {QStringLiteral("ada.im@example.org"), QStringLiteral("xmpp"), true}};
    const auto contact = VQX3Contact::create(KXContact::create(data), false);
    EXPECT_EQ(contact->allMessagingAddresses(),
              (QStringList{QStringLiteral("ada@example.org"), QStringLiteral("ada.im@example.org")}));
    // An optional without a value means that this provider type has not been validated. That is a
    // different answer from an empty list, which means it was validated and nothing was valid.
    EXPECT_FALSE(contact->validMessagingAddressesForProviderType(0)) << "not validated yet";
    contact->setValidMessagingAddresses(QStringList{QStringLiteral("ada@example.org")}, 0);
    // Storing no value still marks the type as validated: type 1 reads back as an empty list
    // below, not as an absent one.
    contact->setValidMessagingAddresses(std::nullopt, 1);
    EXPECT_TRUE(contact->isValidMessageAddress(QStringLiteral("Ada@Example.org"), 0));
    EXPECT_FALSE(contact->isValidMessageAddress(QString(), 0));
    EXPECT_EQ(contact->validMessagingAddressesForProviderType(1), QStringList()) << "validated, nothing valid";
    EXPECT_FALSE(contact->isValidMessageAddress(QStringLiteral("ada@example.org"), 1));
}

TEST(ContactModelTest, AMessagingParticipantMatchesAtTheDefaultMessagingAddress) {
    struct Messaging : VQX3MessagingAddressValidation {
        bool serviceAvailable() const override { return true; }
        void validateContacts(const QList<VQX3ContactPtr>&, std::function<void()> done) override { done(); }
        QList<unsigned> prioritizedAvailableProviderTypes() const override { return {0}; }
        QList<unsigned> enabledProviderTypes() const override { return {0}; }
    };
    // The sign-in's messaging side, asked at each use.
    bool signedIn = true;
    // The contact's messaging side holds a function and not the service itself, so the service can
    // come and go while the contact lives. The flag is captured by reference and must therefore be
    // declared before this object, so that it outlives it.
    const auto messaging = std::make_shared<VQX3ContactsMessaging>(
        [&signedIn, validation = std::make_shared<Messaging>()]() -> std::shared_ptr<VQX3MessagingAddressValidation> {
            return signedIn ? validation : nullptr;
        });
    KXContactData data;
    data.contactId = QStringLiteral("im-match");
    data.IMAddresses = {{QStringLiteral("ada.im@chat.example"), QStringLiteral("xmpp"), true},
                        {QStringLiteral("ada.other@chat.example"), QStringLiteral("xmpp"), true}};
    const auto contact = VQX3Contact::create(KXContact::create(data), false, messaging);
    // Just one of the two addresses is valid for type 0, the type the service offers, which makes
    // it the address the contact is messaged at. The other is known to the contact but gives no
    // match.
    contact->setValidMessagingAddresses(QStringList{QStringLiteral("ada.im@chat.example")}, 0);
    contact->setValidMessagingAddresses(QStringList(), 1);
    EXPECT_TRUE(contact->matchesParticipant(QStringLiteral("sip:Ada.IM@chat.example"), QString()));
    // Another messaging address of the contact that is not the one it is messaged at.
    EXPECT_FALSE(contact->matchesParticipant(QStringLiteral("ada.other@chat.example"), QString()));
    EXPECT_FALSE(contact->matchesParticipant(QStringLiteral("someone@chat.example"), QString()));
    // The contact and its validated addresses do not change here. Only the service goes away, and
    // with it the default messaging address, so the address that matched above no longer does. The
    // match must therefore not be remembered from the earlier call.
    signedIn = false;
    EXPECT_FALSE(contact->matchesParticipant(QStringLiteral("ada.im@chat.example"), QString()));
}

// The favorites code writes description() into its log reports, so a name in this text would end
// up in the log.
TEST(ContactModelTest, ContactDescriptionsCarryNoPersonalDataInTheClear) {
    const auto contact = makeContact(QStringLiteral("Carol"), QStringLiteral("Castillo"));
    EXPECT_FALSE(contact->description().contains(QStringLiteral("Carol")));
    EXPECT_FALSE(contact->description().contains(QStringLiteral("Castillo")));
}

// One set of data is wrapped in three ways to show which answers come from the data and which from
// the kind of contact. The details read the same through a listed and an editable contact, while
// the capabilities differ.
TEST(ContactModelTest, PlainFieldsAndCapabilitiesFollowTheWrappedObject) {
    KXContactData data;
    data.contactId = QStringLiteral("fields-1");
    data.alias = QStringLiteral("Anna");
    data.asciiAlias = QStringLiteral("Ana");
    data.manager = QStringLiteral("M");
    data.streetAddress = QStringLiteral("1 Main St");
    data.city = QStringLiteral("Springfield");
    data.state = QStringLiteral("IL");
    data.country = QStringLiteral("US");
    data.postalCode = QStringLiteral("62701");
    data.contactSources = {KXContactSourceType::Local};
    const auto listed = VQX3Contact::create(KXContact::create(data), false);
    EXPECT_EQ(listed->details().manager(), QStringLiteral("M"));
    EXPECT_EQ(listed->details().streetAddress(), QStringLiteral("1 Main St"));
    EXPECT_EQ(listed->details().cityAddress(), QStringLiteral("Springfield"));
    EXPECT_EQ(listed->details().stateAddress(), QStringLiteral("IL"));
    EXPECT_EQ(listed->details().countryAddress(), QStringLiteral("US"));
    EXPECT_EQ(listed->details().postalCode(), QStringLiteral("62701"));
    EXPECT_EQ(listed->contactSources(), QList<KXContactSourceType>{KXContactSourceType::Local});
    EXPECT_FALSE(listed->alias().isEmpty());

    // The data is copied before it is changed, because the editable contact below is still made
    // from the original.
    auto directoryData = data;
    directoryData.contactId = QStringLiteral("directory-1");
    directoryData.contactSources = {KXContactSourceType::Enterprise};
    const auto directory = VQX3Contact::create(KXContact::create(directoryData), true);
    const auto editable = VQX3Contact::create(std::make_shared<KXEditableContact>(data));
    struct Case {
        VQX3ContactPtr contact;
        bool update;
        bool fields;
    };
    // The first flag covers update and delete, the second covers notes and the three endpoint
    // lists. A listed contact allows both groups and the directory one neither. An editable
    // contact lets its fields change but cannot itself be updated or deleted.
    for (const auto& [contact, update, fields] :
         {Case{listed, true, true}, Case{directory, false, false}, Case{editable, false, true}}) {
        EXPECT_EQ(KXCapability::isAllowed(contact->capabilities().updateCapability()), update);
        EXPECT_EQ(KXCapability::isAllowed(contact->capabilities().deleteCapability()), update);
        EXPECT_EQ(contact->capabilities().isNotesEditAllowed(), fields);
        EXPECT_EQ(KXCapability::isAllowed(contact->capabilities().callEndpointsUpadteCapability()), fields);
        EXPECT_EQ(KXCapability::isAllowed(contact->capabilities().mailEndpointsUpadteCapability()), fields);
        EXPECT_EQ(KXCapability::isAllowed(contact->capabilities().messageEndpointsUpadteCapability()), fields);
    }
    // The data names Local as its source, yet an editable contact reports none. Its details still
    // come from that data.
    EXPECT_TRUE(editable->contactSources().isEmpty());
    EXPECT_EQ(editable->details().postalCode(), QStringLiteral("62701"));
}

// Favorites ---------------------------------------------------------------------------------

VQX3ContactPtr favorite(const QString& name, std::optional<double> rank) {
    KXContactData data;
    data.contactId = QStringLiteral("fav-") + name;
    data.firstName = name;
    data.lastName = name;
    data.favorite = true;
    data.hasRank = rank.has_value();
    data.rank = rank.value_or(0);
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), false);
}

// Writes each update as name=rank in the order it was returned, so a comparison also checks which
// contacts were left out.
QStringList rankList(const std::vector<std::pair<VQX3ContactPtr, double>>& ranks) {
    QStringList list;
    for (const auto& [contact, rank] : ranks) {
        list << QStringLiteral("%1=%2").arg(contact->firstName()).arg(rank);
    }
    return list;
}

TEST(FavoritesTest, DragCalculationsGiveTheWorkedRanks) {
    VQX3FavoriteContactsUtilities utilities;
    const auto a = favorite(QStringLiteral("A"), 100), b = favorite(QStringLiteral("B"), 90),
               c = favorite(QStringLiteral("C"), 80), d = favorite(QStringLiteral("D"), 70);
    const QList<VQX3ContactPtr> list{a, b, c, d};
    struct Case {
        QList<VQX3ContactPtr> dragged;
        VQX3ContactPtr target;
        QStringList expected;
    };
    // A dragged contact lands in front of the target, halfway between its new neighbours. A
    // dropped before D lies between C at 80 and D at 70 and gets 75; D before B lies between 100
    // and 90 and gets 95. In front of the first there is no upper neighbour, and B gets 110, ten
    // above A. No target means the end of the list, where A gets 65, below D's 70. An empty result
    // means that nothing has to be written.
    const Case cases[] = {
        {{a}, d, {QStringLiteral("A=75")}},
        {{d}, b, {QStringLiteral("D=95")}},
        {{b}, a, {QStringLiteral("B=110")}},
        {{a}, nullptr, {QStringLiteral("A=65")}},
        {{b}, c, {}},                                // already in place
        {{c}, c, {}},                                // onto itself
        {{favorite(QStringLiteral("X"), 5)}, b, {}}, // not a favorite
    };
    for (const auto& cs : cases) {
        EXPECT_EQ(rankList(utilities.calculateRanksForDraggedContacts(cs.dragged, cs.target, list)), cs.expected);
    }
    const auto a2 = favorite(QStringLiteral("A"), 100), b0 = favorite(QStringLiteral("B"), 0),
               c0 = favorite(QStringLiteral("C"), 0), d0 = favorite(QStringLiteral("D"), 0);
    // D goes in front of B, between A at 100 and B at 0, so it gets 50. B and C keep their shared
    // 0, and no update is returned for them.
    EXPECT_EQ(rankList(utilities.calculateRanksForDraggedContacts({d0}, b0, {a2, b0, c0, d0})),
              QStringList{QStringLiteral("D=50")});
    EXPECT_EQ(rankList(utilities.calculateRanksForDraggedContacts({a2}, d0, {a2, b0, c0, d0})),
              (QStringList{QStringLiteral("A=75"), QStringLiteral("B=50"), QStringLiteral("C=25")}));
}

TEST(FavoritesTest, OrderIsByRankThenByTheListOrderAndNewFavoritesGoLast) {
    // The comparison handed in decides only between equal ranks: Amy and Zed both have 9000 and
    // come out by name, whichever was given first.
    VQX3FavoriteContactsManager favorites(
        [](const VQX3Contact& x, const VQX3Contact& y) { return x.firstName().compare(y.firstName()); });
    // With no favorites to go below, a new one starts at 10000, which leaves room beneath it for
    // those added later.
    EXPECT_EQ(favorites.rankForCreatedFavorite(), 10000);
    const auto low = favorite(QStringLiteral("Low"), 5);
    // NaN compares false with any number, so sorting by it directly would give no consistent
    // order. Counted as 0 it has a definite place, here behind Low with 5.
    const auto nan = favorite(QStringLiteral("Nan"), std::nan(""));
    favorites.updateContacts({low, favorite(QStringLiteral("Zed"), 9000), favorite(QStringLiteral("Amy"), 9000), nan});
    QStringList names;
    for (const auto& contact : favorites.contacts()) {
        names << contact->firstName();
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Amy"), QStringLiteral("Zed"), QStringLiteral("Low"),
                                  QStringLiteral("Nan")}));
    // The last favorite has no valid rank: counts as 0, the next gets 0.
    EXPECT_EQ(favorites.rankForCreatedFavorite(), 0);
    favorites.removeContact(nan);
    EXPECT_EQ(favorites.rankForCreatedFavorite(), 0); // 5 - 10 is not valid
}

TEST(FavoritesTest, EveryDragOutcomeIsOneReportAtItsLevel) {
    VQX3FavoriteContactsUtilities utilities;
    const auto a = favorite(QStringLiteral("A"), 100), b = favorite(QStringLiteral("B"), 90),
               c = favorite(QStringLiteral("C"), 80);
    const auto stranger = favorite(QStringLiteral("X"), 5);
    const QList<VQX3ContactPtr> list{a, b, c};
    const QString failed =
        QStringLiteral("[VQX3FavoriteContactsUtilities] Failed to calculate ranks for dragged contacts");
    const QString succeeded =
        QStringLiteral("[VQX3FavoriteContactsUtilities] Successfully calculated ranks for dragged contacts");
    struct Case {
        QList<VQX3ContactPtr> dragged;
        VQX3ContactPtr target;
        QStringList ranks;
        KXULogLevel level;
        QString report; // how the report starts
        QString warning;
    };
    // A drop that changes nothing is a success and is reported at Debug. Dropping C onto itself
    // empties the dragged list, because the target is taken out of it first, and that is a
    // failure. A target outside the favorites is a failure too, whereas a stranger among the
    // dragged contacts is skipped with a warning and the rest still move: C gets 110, ten above A.
    const Case cases[] = {
        {{b},
         c,
         {},
         KXULogLevel::Debug,
         succeeded + QStringLiteral(": Nothing needs to be changed, dragged contacts are in correct location {\n")},
        {{c},
         c,
         {},
         KXULogLevel::Error,
         failed + QStringLiteral(": List of dragged contacts is empty {\n"),
         QStringLiteral("[VQX3FavoriteContactsUtilities] Removing target contact from dragged contacts")},
        {{a}, stranger, {}, KXULogLevel::Error, failed + QStringLiteral(" {\n")},
        {{stranger, c},
         a,
         {QStringLiteral("C=110")},
         KXULogLevel::Debug,
         succeeded + QStringLiteral(" {\n"),
         QStringLiteral("[VQX3FavoriteContactsUtilities] Dragged contact ") + stranger->description() +
             QStringLiteral(" was not found in favorite contacts")},
    };
    for (const auto& cs : cases) {
        // Made anew for each case, so the count of reports below does not include those of the
        // case before.
        TestSupport::LogCapture log;
        EXPECT_EQ(rankList(utilities.calculateRanksForDraggedContacts(cs.dragged, cs.target, list)), cs.ranks);
        // The filter text occurs in both the success and the failure wording. A second report at
        // this level would therefore be counted whichever outcome it told of.
        const auto reports = log.textsAt(cs.level).filter(QStringLiteral(" ranks for dragged contacts"));
        ASSERT_EQ(reports.size(), 1) << cs.report.toStdString();
        EXPECT_TRUE(reports.first().startsWith(cs.report)) << reports.first().toStdString();
        EXPECT_TRUE(reports.first().contains(QStringLiteral("\nFAVORITE CONTACTS: QList with 3 object(s)\n0) ") +
                                             a->description()));
        EXPECT_TRUE(reports.first().contains(QStringLiteral("\nTARGET CONTACT:\n- ") + cs.target->description()));
        // The updates section must be present exactly when ranks are expected. Its text is written
        // for C with 110, the one case here that has ranks, so a new case with other ranks needs
        // its own text.
        EXPECT_EQ(reports.first().contains(QStringLiteral("\nREQUIRED UPDATES: QMap with 1 object(s)\n- ") +
                                           c->description() + QStringLiteral(" => 110")),
                  !cs.ranks.isEmpty());
        EXPECT_TRUE(reports.first().endsWith(QStringLiteral("\n}\n")));
        // An empty text means that the case makes no claim about warnings, not that none may
        // appear.
        if (!cs.warning.isEmpty()) {
            EXPECT_TRUE(log.contains(cs.warning, KXULogLevel::Warn)) << cs.warning.toStdString();
        }
    }
    // Other levels are accepted, unknown ones are not logged; a failure never gives updates.
    TestSupport::LogCapture log;
    const VQX3FavoriteContactsUtilities::RankUpdates updates{{a, 1.0}};
    EXPECT_EQ(VQX3FavoriteContactsUtilities::completeDragOperation({}, nullptr, list, updates, QString(), 2).size(),
              1u);
    EXPECT_TRUE(VQX3FavoriteContactsUtilities::completeDragOperation({}, nullptr, list, updates, QString(), 0).empty());
    VQX3FavoriteContactsUtilities::completeDragOperation({}, nullptr, list, updates, QString(), 7);
    EXPECT_EQ(log.textsAt(KXULogLevel::Info).size(), 1);
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(FavoritesTest, TheManagerTellsItsDelegatesOfEveryChangeOnce) {
    // Writes down each notice in the order it arrives, so the tests can compare both the events
    // and their sequence.
    struct Recorder : VQX3FavoriteContactsManagerDelegate {
        QStringList heard;
        void favoriteContactsManagerDidAddContact(VQX3FavoriteContactsManager&, const VQX3ContactPtr& c) override {
            heard << QStringLiteral("add ") + c->firstName();
        }
        void favoriteContactsManagerDidRemoveContact(VQX3FavoriteContactsManager&, const VQX3ContactPtr& c) override {
            heard << QStringLiteral("remove ") + c->firstName();
        }
        void favoriteContactsManagerDidRemoveAllContacts(VQX3FavoriteContactsManager&) override {
            heard << QStringLiteral("removeAll");
        }
        void favoriteContactsManagerDidReorderContacts(VQX3FavoriteContactsManager&) override {
            heard << QStringLiteral("reorder");
        }
    };
    VQX3FavoriteContactsManager favorites;
    const auto recorder = std::make_shared<Recorder>();
    favorites.addDelegate(recorder);
    // Added a second time on purpose: the lists below hold each event once, so a delegate that is
    // already known must not be told twice.
    favorites.addDelegate(recorder);
    const auto a = favorite(QStringLiteral("A"), 100), b = favorite(QStringLiteral("B"), 90),
               c = favorite(QStringLiteral("C"), 80);
    // Given out of order, the contacts come back by falling rank: 100, 90, 80.
    favorites.updateContacts({c, a, b});
    EXPECT_EQ(favorites.contacts(), (QList<VQX3ContactPtr>{a, b, c}));
    EXPECT_TRUE(favorites.description().endsWith(QStringLiteral(" { count=3 }")));
    // The list read again without B, and A no longer a favorite.
    // (The service's update of the flag, written straight into the SDK contact's data.)
    const_cast<KXContactData&>(a->kxContact()->data()).favorite = false;
    recorder->heard.clear();
    favorites.updateContacts({a, c});
    // A leaves for its flag and B for being absent from the list. C stays, and no notice is sent
    // for it.
    EXPECT_EQ(recorder->heard, (QStringList{QStringLiteral("remove A"), QStringLiteral("remove B")}));
    EXPECT_EQ(favorites.contacts(), QList<VQX3ContactPtr>{c});
    recorder->heard.clear();
    // B is still a favorite and is added again. A is neither a favorite nor held by the manager,
    // so its update sends no notice.
    favorites.updateContact(b);
    favorites.updateContact(a);
    // A new filter is applied at once to the contacts already held, so C is removed without
    // another update of the list.
    favorites.setAdditionalFilter([](const VQX3Contact& x) { return x.firstName() != QStringLiteral("C"); });
    EXPECT_EQ(recorder->heard, (QStringList{QStringLiteral("add B"), QStringLiteral("remove C")}));
    QStringList seen;
    favorites.enumerateContactsUsingBlock([&](const VQX3ContactPtr& x, int, bool& stop) {
        seen << x->firstName();
        stop = true;
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("B")});
    // Clearing sends one common notice and no separate "remove B". The second call finds nothing
    // to clear and stays silent, which keeps the total at three: add B, remove C, removeAll.
    favorites.removeAllContacts();
    favorites.removeAllContacts();
    EXPECT_EQ(recorder->heard.last(), QStringLiteral("removeAll"));
    EXPECT_EQ(recorder->heard.size(), 3);
}

TEST(ContactsUtilitiesTest, TheAdditionalRulesOnlyExtendTheBaseOnes) {
    // The counters show how often a rule was asked, not just what came out. The lambdas capture
    // them by reference, so they keep counting inside the copies held by the function objects.
    int additionalAsked = 0;
    const VQX3ContactsUtilities::Comparator byLength = [](const VQX3Contact& x, const VQX3Contact& y) {
        return int(x.firstName().size()) - int(y.firstName().size());
    };
    const VQX3ContactsUtilities::Comparator byName = [&](const VQX3Contact& x, const VQX3Contact& y) {
        ++additionalAsked;
        return x.firstName().compare(y.firstName());
    };
    int baseFilterAsked = 0;
    VQX3ContactsUtilities utilities(byLength, [&](const VQX3Contact& x) {
        ++baseFilterAsked;
        return !x.firstName().startsWith(QLatin1Char('X'));
    });
    const auto bo = favorite(QStringLiteral("Bo"), 1), al = favorite(QStringLiteral("Al"), 1),
               eve = favorite(QStringLiteral("Eve"), 1), xi = favorite(QStringLiteral("Xi"), 1);

    // Without an additional ordering the merged one is the base one itself.
    EXPECT_EQ(utilities.mergeWithAdditionalComparator({}).target_type(), byLength.target_type());
    // Bo and Al have the same length, so the base comparison gives 0 and the name decides. Eve is
    // longer than Al, so the next check is settled without asking for the name.
    EXPECT_LT(utilities.compareContactsWithAdditionalComparator(al, bo, byName), 0);
    EXPECT_EQ(additionalAsked, 1);
    EXPECT_GT(utilities.compareContactsWithAdditionalComparator(eve, al, byName), 0);
    EXPECT_EQ(additionalAsked, 1); // the base ordering decided
    // Missing contacts order last.
    EXPECT_GT(VQX3ContactsUtilities::compareContacts(nullptr, al, byName), 0);
    EXPECT_LT(VQX3ContactsUtilities::compareContacts(al, nullptr, byName), 0);
    EXPECT_EQ(utilities.sortedContacts({eve, nullptr, bo, al}, byName), (QList<VQX3ContactPtr>{al, bo, eve, nullptr}));
    EXPECT_TRUE(utilities.areContactsSorted({}, byName));
    EXPECT_TRUE(utilities.areContactsSorted({eve}, byName));
    // The same pair is out of order by name but in order without the additional rule, since two
    // names of equal length count as sorted either way round.
    EXPECT_FALSE(utilities.areContactsSorted({bo, al}, byName));
    EXPECT_TRUE(utilities.areContactsSorted({bo, al}, {}));

    // The additional condition is asked only when the base one holds.
    int additionalFilterAsked = 0;
    const VQX3ContactsUtilities::Filter shortName = [&](const VQX3Contact& x) {
        ++additionalFilterAsked;
        return x.firstName().size() == 2;
    };
    QList<VQX3ContactPtr> list{bo, eve, xi, al};
    QList<VQX3ContactPtr> removed;
    // The list is changed in place, and what falls out is collected in its original order,
    // whichever rule rejected it. Xi fails the base rule and the short-name rule is not asked
    // about it, hence three questions for four contacts.
    utilities.filterContacts(list, shortName, &removed);
    EXPECT_EQ(list, (QList<VQX3ContactPtr>{bo, al}));
    EXPECT_EQ(removed, (QList<VQX3ContactPtr>{eve, xi}));
    EXPECT_EQ(additionalFilterAsked, 3);
    QList<VQX3ContactPtr> rejected;
    // A null contact is rejected before any rule could be applied to it, and it still appears
    // among the rejected ones. The rules take a reference and could not be called with it.
    EXPECT_EQ(utilities.filteredContacts({xi, nullptr, eve}, {}, &rejected), QList<VQX3ContactPtr>{eve});
    EXPECT_EQ(rejected, (QList<VQX3ContactPtr>{xi, nullptr}));
    EXPECT_FALSE(utilities.isValidContact(nullptr, {}));
    EXPECT_GT(baseFilterAsked, 0);
}

// Quick-search cache ------------------------------------------------------------------------

class QuickSearchCacheTest : public testing::Test {
protected:
    // The manual clock is made current before the test body runs, so the cache's ages move only by
    // advance(). GoogleTest makes a new fixture for each test, so each starts with its own clock.
    void SetUp() override { Clock::setCurrent(clock); }
    // Without this the manual clock would stay current for tests that run later.
    void TearDown() override { Clock::setCurrent(nullptr); }
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(QuickSearchCacheTest, RecordsAgePerScopeAndOverflowEvictsTheOldestQuarter) {
    VQX3QuickSearchCache cache(100, 100, 60, 60);
    const auto carol = makeContact(QStringLiteral("Carol"), QStringLiteral("Castillo"));
    // A record belongs to its query and its scope together, so the same 1003 is unknown in scope
    // 1.
    cache.storeEnterpriseContact(carol, 0, QStringLiteral("1003"));
    EXPECT_EQ(cache.fetchEnterpriseContact(QStringLiteral("1003"), 0), carol);
    EXPECT_FALSE(cache.fetchEnterpriseContact(QStringLiteral("1003"), 1));
    clock->advance(60);
    EXPECT_EQ(cache.fetchEnterpriseContact(QStringLiteral("1003"), 0), carol); // exactly the limit still answers
    clock->advance(1);
    EXPECT_FALSE(cache.fetchEnterpriseContact(QStringLiteral("1003"), 0));

    const auto local = makeContact(QStringLiteral("L"), QStringLiteral("L"), {}, {}, {KXContactSourceType::Local});
    cache.storeEnterpriseContact(local, 0, QStringLiteral("x"));
    // The count is 0 although Carol was stored earlier: her record has passed its age and is no
    // longer held, and the local contact was not taken in.
    EXPECT_EQ(cache.queryRecordsCount(), 0); // only enterprise contacts are remembered by query

    // The scopes alternate, so neither has more than 51 records and the limit of 100 must apply to
    // both together. The small advance gives each record its own age, which makes "the oldest"
    // definite; it adds up to about 0.1, far below the age limit of 60.
    for (int i = 0; i < 101; ++i) {
        cache.storeEnterpriseContact(carol, i % 2, QStringLiteral("q%1").arg(i));
        clock->advance(0.001);
    }
    // In whole numbers, 101 * 25 - 25 is 2500, and divided by 100 that makes 25 evicted records,
    // so 76 remain. The oldest, q0, is among those gone, while q100, whose storing caused the
    // overflow, is kept.
    EXPECT_EQ(cache.queryRecordsCount(), 101 - (101 * 25 - 25) / 100);
    EXPECT_FALSE(cache.fetchEnterpriseContact(QStringLiteral("q0"), 0));
    EXPECT_EQ(cache.fetchEnterpriseContact(QStringLiteral("q100"), 0), carol);
    cache.removeContact(carol);
    EXPECT_EQ(cache.queryRecordsCount(), 0);
}

TEST_F(QuickSearchCacheTest, ContactRecordsAgeAndRemovingAContactTakesEveryRecordOfIt) {
    // The last two arguments differ so that the ages can be told apart: contact records live to
    // 120, twice as long as query records.
    VQX3QuickSearchCache cache(100, 100, 60, 120);
    const auto carol = makeContact(QStringLiteral("Carol"), QStringLiteral("Castillo"));
    cache.storeContact(carol);
    cache.storeEnterpriseContact(carol, 0, QStringLiteral("1003"));
    cache.storeEnterpriseContact(carol, 1, QStringLiteral("1003"));
    // Scopes 0 and 1 are taken, but scope 2 is not: the count stays at 2, and there is no record
    // set for it to return.
    cache.storeEnterpriseContact(carol, 2, QStringLiteral("1003"));
    EXPECT_EQ(cache.queryRecordsCount(), 2);
    EXPECT_FALSE(cache.fetchEnterpriseContact(QStringLiteral("1003"), 2));
    EXPECT_FALSE(cache.queryRecordsForScope(2));
    EXPECT_EQ(cache.queryRecordsForScope(1)->size(), 1);
    EXPECT_EQ(cache.fetchContact(carol->kxContact()), carol);
    clock->advance(120);
    EXPECT_EQ(cache.fetchContact(carol->kxContact()), carol);
    cache.storeContact(carol); // stored again: its age starts over
    clock->advance(100);
    // 220 have passed since the first store, well over the limit of 120. The record still answers
    // because it was stored again 100 ago.
    EXPECT_EQ(cache.fetchContact(carol->kxContact()), carol);
    cache.removeContact(carol);
    EXPECT_EQ(cache.queryRecordsCount(), 0);
    EXPECT_EQ(cache.contactRecordsCount(), 0);
    cache.storeContact(carol);
    clock->advance(121);
    EXPECT_FALSE(cache.fetchContact(carol->kxContact()));
    // The failed fetch does more than hide the record: once it is too old, it is no longer counted
    // either.
    EXPECT_EQ(cache.contactRecordsCount(), 0);

    // Refused arguments are logged and store or remove nothing.
    TestSupport::LogCapture log;
    const auto editable = VQX3Contact::create(std::make_shared<KXEditableContact>());
    // An editable contact has no KXContact behind it, and the refusal names exactly that,
    // contact.contact. The last call has a good contact but a null query, so it is refused for the
    // query's length.
    cache.storeEnterpriseContact(editable, 0, QStringLiteral("1004"));
    cache.storeContact(editable);
    cache.removeContact(nullptr);
    cache.storeEnterpriseContact(carol, 0, QString());
    EXPECT_EQ(cache.queryRecordsCount() + cache.contactRecordsCount(), 0);
    // The log texts are compared word for word, so a change to the wording in the cache has to be
    // made here too.
    for (const auto& line :
         {QStringLiteral("storeEnterpriseContact:scope:query: Invalid parameter not satisfying: contact.contact"),
          QStringLiteral("storeContact: Invalid parameter not satisfying: contact.contact"),
          QStringLiteral("removeContact: Invalid parameter not satisfying: contact"),
          QStringLiteral("storeEnterpriseContact:scope:query: Invalid parameter not satisfying: query.length")}) {
        EXPECT_TRUE(log.contains(QStringLiteral("[VQX3QuickSearchCache] ") + line, KXULogLevel::Error))
            << line.toStdString();
    }
}

TEST(QuickSearchCacheLimitsTest, InvalidLimitsFallBackToTheDefaults) {
    // Each argument is out of range by itself: 99 and 59 lie one below the 100 and 60 that the
    // tests above use as valid limits, and the other two are too large. The constructor does not
    // fail on them but puts in its defaults, 500 records and an age of 43200.
    VQX3QuickSearchCache cache(99, 1001, 59, 86401);
    EXPECT_EQ(cache.maxQueryRecords(), 500u);
    EXPECT_EQ(cache.maxContactRecords(), 500u);
    EXPECT_EQ(cache.maxQueryRecordAge(), 43200);
    EXPECT_EQ(cache.maxContactRecordAge(), 43200);
}

} // namespace
