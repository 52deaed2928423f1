// Contact dumps write personal fields only in confidential form, in fixed columns.

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactLogger.h"
#include "Platform/VornuKexcore/Contacts/Internal/KXDirectoryPerson.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Support/VQX3NSString.h"

#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Builds a contact that exercises the dump's branches: two phone numbers, of which the first is
// the default and the second may not be written, custom fields with two, no and one value, and no
// rank. Its single source, Enterprise, is what the dump shows as LDAP.
std::shared_ptr<KXContact> dumpedContact() {
    KXContactData data;
    data.contactId = QStringLiteral("dump-1");
    data.firstName = QStringLiteral("Dana");
    data.lastName = QStringLiteral("Dumont");
    data.language = QStringLiteral("fr_FR");
    data.notes = QStringLiteral("Met at the fair");
    data.phoneNumbers = {{QStringLiteral("+1 555 0100"), KXContactPhoneNumberType::Work, true, true},
                         {QStringLiteral("+1 555 0101"), KXContactPhoneNumberType::Mobile, false, false}};
    data.emailAddresses = {{QStringLiteral("dana@example.org"), KXContactEmailAddressType::Work, true}};
    data.contactSources = {KXContactSourceType::Enterprise};
    data.uniqueAddressForMatching = QStringLiteral("dana@example.org");
    data.custom1 = {QStringLiteral("EMP-4711"), QStringLiteral("Badge 0815")};
    data.custom3 = {QStringLiteral("Parking B7")};
    data.isVIP = true;
    data.canAddEmailAddress = true;
    return KXContact::create(data);
}

TEST(ContactLoggerTest, TheFieldDumpKeepsPersonalDataConfidentialInFixedColumns) {
    const auto contact = dumpedContact();
    QString text;
    VQX3ContactLogger::appendString(text, *contact);
    // Fragments are searched as well as whole values, so part of a name, note or address left in
    // the clear would also be noticed, wherever it stands in the dump.
    for (const QString& secret :
         {QStringLiteral("Dana"), QStringLiteral("Dumont"), QStringLiteral("fair"), QStringLiteral("+1 555 0100"),
          QStringLiteral("+1 555 0101"), QStringLiteral("example.org"), QStringLiteral("EMP-4711"),
          QStringLiteral("Badge"), QStringLiteral("Parking")}) {
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    }
    // Expected values go through the same encoder as the dump, so the test does not depend on what
    // the encoded form looks like.
    const auto enc = [](const QString& s) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(s); };
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An enterprise-list contact's fields come from the directory and may be written.
    const QString columns = QStringLiteral("[        ] [ LDAP     ] [ NotDenied    ] : ");
    // The title is padded to 20 characters and a space follows the value, so the expected line
    // must end with that space to match. The type column stays blank for a field that has no type.
    EXPECT_TRUE(lines.contains(QStringLiteral("- FirstName            ") + columns + enc(QStringLiteral("Dana")) +
                               QLatin1Char(' ')));
    // The language is written in the clear, unlike the name, but has the same columns.
    EXPECT_TRUE(lines.contains(QStringLiteral("- Language             ") + columns + QStringLiteral("fr_FR ")));
    // Two numbers, two titled lines; the default one's marker survives the 6-character type column
    // only for short type names, and a denied write shows in the capability column.
    const auto phone = lines.filter(QStringLiteral("- PhoneNumbers["));
    ASSERT_EQ(phone.size(), 2);
    EXPECT_TRUE(phone.at(0).startsWith(QStringLiteral("- PhoneNumbers[0]      [ ")));
    EXPECT_TRUE(phone.at(1).startsWith(QStringLiteral("- PhoneNumbers[1]      [ ")));
    // The first closing bracket belongs to the index in the title and the second ends the type
    // column, so this compares the lines from the source column on, where write capability and
    // number differ.
    EXPECT_NE(phone.at(0).section(QLatin1Char(']'), 2), phone.at(1).section(QLatin1Char(']'), 2));
    // The default number's type reads "Work <<", seven characters, and is cut to "Work <". The
    // second number is not the default, and "Mobile" fills the six characters exactly.
    EXPECT_EQ(phone.at(0), QStringLiteral("- PhoneNumbers[0]      [ Work < ] [ LDAP     ] [ NotDenied    ] : ") +
                               enc(QStringLiteral("+1 555 0100")) + QLatin1Char(' '));
    EXPECT_EQ(phone.at(1), QStringLiteral("- PhoneNumbers[1]      [ Mobile ] [ LDAP     ] [ Insufficient ] : ") +
                               enc(QStringLiteral("+1 555 0101")) + QLatin1Char(' '));
    EXPECT_TRUE(lines.contains(QStringLiteral("- IsFavorite           ") + columns + QStringLiteral("NO ")));
    EXPECT_TRUE(lines.filter(QStringLiteral("Rank")).isEmpty()); // no rank, no line
    // Multi-value custom fields: one encoded line per value, none for an empty field;
    // the flags in the clear.
    EXPECT_TRUE(lines.contains(QStringLiteral("- Custom1[0]           ") + columns + enc(QStringLiteral("EMP-4711")) +
                               QLatin1Char(' ')));
    EXPECT_TRUE(lines.contains(QStringLiteral("- Custom1[1]           ") + columns + enc(QStringLiteral("Badge 0815")) +
                               QLatin1Char(' ')));
    // An empty field gives no line, not even one with an empty value, whereas Custom3 with its one
    // value still gets the index 0.
    EXPECT_TRUE(lines.filter(QStringLiteral("- Custom2")).isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("- Custom3[0]")).size(), 1);
    // The plain values have no columns.
    for (const QString& flag :
         {QStringLiteral("- IsVIP                ") + columns + QStringLiteral("YES "),
          QStringLiteral("- IsVideoCapable       ") + columns + QStringLiteral("NO "),
          QStringLiteral("- IsExtended           : NO "), QStringLiteral("- CanAddEmailAddress   : YES "),
          QStringLiteral("- CanAddIMAddress      : NO ")}) {
        // Whole lines are compared. IsVIP and IsVideoCapable carry the three columns, while
        // IsExtended and the two CanAdd flags go straight from the title to the value.
        EXPECT_TRUE(lines.contains(flag)) << flag.toStdString();
    }
    // The fields come in their fixed order.
    const auto at = [&](const QString& prefix) {
        // Gives the index of the first line that starts with the prefix, or -1 if there is none,
        // so two fields can be compared by their position in the dump.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(prefix)) {
                return i;
            }
        }
        return qsizetype(-1);
    };
    EXPECT_LT(at(QStringLiteral("- Notes")), at(QStringLiteral("- Custom1[0]")));
    EXPECT_LT(at(QStringLiteral("- Custom3[0]")), at(QStringLiteral("- PhoneNumbers[0]")));
    EXPECT_LT(at(QStringLiteral("- IsBuddy")), at(QStringLiteral("- IsVIP")));
    EXPECT_LT(at(QStringLiteral("- IsExtended")), at(QStringLiteral("- CanAddEmailAddress")));

    // One line: cut and padded columns; nothing for an empty value.
    QString line;
    // The title is cut after 20 characters to "AVeryLongTitleOfMore", the type after 6 to "Mobile"
    // and the capability after 12 to "Insufficient". The empty source leaves no column behind, and
    // with false as the last argument the value is written as it is.
    VQX3ContactLogger::appendString(line, QStringLiteral("AVeryLongTitleOfMoreThanTwenty"), QStringLiteral("v"),
                                    QStringLiteral("Mobile <<"), {}, QStringLiteral("InsufficientPermission"), false);
    EXPECT_EQ(line, QStringLiteral("- AVeryLongTitleOfMore [ Mobile ] [ Insufficient ] : v \n"));
    // This appends to the same string, so the count of line breaks stays at 1 if the empty value
    // has written nothing.
    VQX3ContactLogger::appendString(line, QStringLiteral("Empty"), QString(), {}, {}, {}, false);
    EXPECT_EQ(line.count(QLatin1Char('\n')), 1);
}

// Each field line names where the field comes from and whether it may be written: an
// address-book contact's fields are local and writable, a directory result's come from
// the directory and are read-only, a contact in both sources takes its first one.
TEST(ContactLoggerTest, TheFieldDumpShowsEachFieldsSourceAndWriteCapability) {
    const auto enc = [](const QString& s) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(s); };
    // Builds a contact from the data and returns its dump as lines without their line breaks, each
    // still ending in the space after the value.
    const auto dump = [](const KXContactData& data) {
        QString text;
        VQX3ContactLogger::appendString(text, *KXContact::create(data));
        return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    KXContactData local;
    local.contactId = QStringLiteral("local-7");
    local.firstName = QStringLiteral("Lena");
    // The rank has a line only when this flag is set; the contact in the test above leaves it
    // unset and has none.
    local.hasRank = true;
    local.rank = 2.5;
    local.phoneNumbers = {{QStringLiteral("0711 4242"), KXContactPhoneNumberType::Pager, true, true}};
    local.emailAddresses = {{QStringLiteral("lena@home.example"), KXContactEmailAddressType::Home, true}};
    local.IMAddresses = {{QStringLiteral("lena@chat.example"), QStringLiteral("Handle"), true}};
    local.contactSources = {KXContactSourceType::Local};
    const QStringList localLines = dump(local);
    // These are samples, not the whole dump: the loop below checks that each line is present, and
    // other lines may stand between them. Rank, the second entry, is used again by its index
    // further down, so the order of this list matters.
    const QStringList expectedLocal = {
        QStringLiteral("- FirstName            [        ] [ Local    ] [ NotDenied    ] : ") +
            enc(QStringLiteral("Lena")) + QLatin1Char(' '),
        QStringLiteral("- Rank                 [        ] [ Local    ] [ NotDenied    ] : 2.5 "),
        // " <<" is appended before the cut: after a five-letter type name nothing of it is left.
        QStringLiteral("- PhoneNumbers[0]      [ Pager  ] [ Local    ] [ NotDenied    ] : ") +
            enc(QStringLiteral("0711 4242")) + QLatin1Char(' '),
        QStringLiteral("- EmailAddresses[0]    [ Home   ] [ Local    ] [ NotDenied    ] : ") +
            enc(QStringLiteral("lena@home.example")) + QLatin1Char(' '),
        QStringLiteral("- IMAddresses[0]       [ Handle ] [ Local    ] [ NotDenied    ] : ") +
            enc(QStringLiteral("lena@chat.example")) + QLatin1Char(' '),
        QStringLiteral("- IsBuddy              [        ] [ Local    ] [ NotDenied    ] : NO "),
        QStringLiteral("- IsExtended           : NO "),
    };
    for (const QString& line : expectedLocal) {
        EXPECT_TRUE(localLines.contains(line)) << line.toStdString();
    }

    // A person built from directory data has no write permission on the fields checked below, the
    // number included, and counts as extended, where the local contact above says NO.
    const QStringList directory =
        dump(KXDirectoryPerson::contactData(QStringLiteral("carol"), QStringLiteral("Carol"), QStringLiteral("Cruz"),
                                            QStringLiteral("Carol Cruz"), QStringLiteral("carol@demo.example"),
                                            QStringLiteral("+1 555 0177"), {}, QStringLiteral("Sales"), {}, {}, false));
    const QStringList expectedDirectory = {
        QStringLiteral("- LastName             [        ] [ LDAP     ] [ Insufficient ] : ") +
            enc(QStringLiteral("Cruz")) + QLatin1Char(' '),
        QStringLiteral("- Department           [        ] [ LDAP     ] [ Insufficient ] : ") +
            enc(QStringLiteral("Sales")) + QLatin1Char(' '),
        QStringLiteral("- PhoneNumbers[0]      [ Work < ] [ LDAP     ] [ Insufficient ] : ") +
            enc(QStringLiteral("+1 555 0177")) + QLatin1Char(' '),
        QStringLiteral("- IsFavorite           [        ] [ LDAP     ] [ Insufficient ] : NO "),
        QStringLiteral("- AddressForMatching   : ") + enc(QStringLiteral("carol@demo.example")) + QLatin1Char(' '),
        QStringLiteral("- IsExtended           : YES "),
    };
    for (const QString& line : expectedDirectory) {
        EXPECT_TRUE(directory.contains(line)) << line.toStdString();
    }
    // Here the full dump is searched, not just the expected lines, so a name or address in the
    // clear in a field not listed above is caught too.
    for (const QString& line : directory) {
        EXPECT_FALSE(line.contains(QStringLiteral("Carol")) || line.contains(QStringLiteral("Sales")) ||
                     line.contains(QStringLiteral("demo.example")))
            << line.toStdString();
    }

    // The copy keeps the local contact's fields and changes only the sources. With Local first,
    // the Rank line is the same as before.
    KXContactData both = local;
    both.contactSources = {KXContactSourceType::Local, KXContactSourceType::Enterprise};
    EXPECT_TRUE(dump(both).contains(expectedLocal.at(1)));
    both.contactSources = {KXContactSourceType::Enterprise, KXContactSourceType::Local};
    // With Enterprise first the source column changes to LDAP while the capability stays
    // NotDenied, so the write permission does not follow from the source.
    EXPECT_TRUE(
        dump(both).contains(QStringLiteral("- Rank                 [        ] [ LDAP     ] [ NotDenied    ] : 2.5 ")));
}

TEST(ContactLoggerTest, DumpsAreWrittenAtTheirLevelOnlyAndWithoutNamesInTheClear) {
    const auto contact = VQX3Contact::create(dumpedContact(), false);
    TestSupport::LogCapture log;
    // The third argument is the level: 0 is logged as an error and 3 as debug, while 4 in the last
    // call is written nowhere.
    VQX3ContactLogger::logContact(*contact, QString(), 0, QStringLiteral("Sender"));
    VQX3ContactLogger::logKxContact(*contact->kxContact(), QStringLiteral("Saving contact"), 3,
                                    QStringLiteral("Sender"));
    VQX3ContactLogger::logString(QStringLiteral("never written"), 4);
    const auto errors = log.textsAt(KXULogLevel::Error);
    ASSERT_EQ(errors.size(), 1);
    // The empty title leaves nothing between the dump marker and the colon; the second call's
    // title, "Saving contact", stands in that place.
    EXPECT_TRUE(errors.at(0).startsWith(QStringLiteral("[VQX3ContactLogger] Sender (CONTACT DUMP) : VQX3Contact=")));
    // The text ends with the presence state, here 1 in its readable form, followed by the closing
    // brace.
    EXPECT_TRUE(errors.at(0).endsWith(QStringLiteral("PresenceState: ") +
                                      VQX3ValueToString::stringWithKXPresenceState(1) + QStringLiteral(" }")));
    EXPECT_FALSE(errors.at(0).contains(QStringLiteral("Dana")));
    const auto debug = log.textsAt(KXULogLevel::Debug);
    EXPECT_EQ(debug.filter(QStringLiteral("(CONTACT DUMP) Saving contact: KXContact=")).size(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("never written")));
}

TEST(ContactLoggerTest, BasicContactDataWritesFourDebugLinesInConfidentialForm) {
    const auto enc = [](const QString& s) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(s); };
    // The capture is set up before the first contact is logged, since the test compares the
    // complete sequence of lines.
    TestSupport::LogCapture log;
    const auto contact = VQX3Contact::create(dumpedContact(), false);
    contact->logBasicContactData();
    // This contact has a last name but no first name, phone number or mail address, and each of
    // those three missing values must be logged as "nil" in place of an encoded text.
    KXContactData bare;
    bare.contactId = QStringLiteral("bare-1");
    bare.lastName = QStringLiteral("Solo");
    bare.contactSources = {KXContactSourceType::Local};
    VQX3Contact::create(KXContact::create(bare), false)->logBasicContactData();

    // The lines are expected in this order, four for each contact. The phone number is normalized
    // before it is encoded, so encoding the number as entered, with its spaces, would not match.
    const QStringList expected = {
        QStringLiteral("[VQX3Contact] firstName: ") + enc(QStringLiteral("Dana")),
        QStringLiteral("[VQX3Contact] lastName: ") + enc(QStringLiteral("Dumont")),
        QStringLiteral("[VQX3Contact] phoneAddress: ") +
            enc(VQX3ContactAddresses::normalizePhoneNumberAndPlusSign(contact->phoneAddress())),
        QStringLiteral("[VQX3Contact] emailAddress: ") + enc(QStringLiteral("dana@example.org")),
        QStringLiteral("[VQX3Contact] firstName: nil"),
        QStringLiteral("[VQX3Contact] lastName: ") + enc(QStringLiteral("Solo")),
        QStringLiteral("[VQX3Contact] phoneAddress: nil"),
        QStringLiteral("[VQX3Contact] emailAddress: nil"),
    };
    // The anchored pattern keeps just the four basic lines, so other debug output does not disturb
    // the comparison. Comparing the filtered list as a whole also fixes the number and order of
    // the lines.
    const QRegularExpression basic(
        QStringLiteral("^\\[VQX3Contact\\] (firstName|lastName|phoneAddress|emailAddress): "));
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter(basic), expected);
    EXPECT_FALSE(log.contains(QStringLiteral("Dana")));
    // The search is for digits without spaces, because the logged number is the normalized one;
    // looking for "555 0100" would miss it.
    EXPECT_FALSE(log.contains(QStringLiteral("5550100")));
}

} // namespace
