// Contact dumps write personal fields only in confidential form, in fixed columns.

#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Contacts/Model/VQX3ContactLogger.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Toolkit/VQX3NSString.h"

#include "support/TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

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
    for (const QString& secret :
         {QStringLiteral("Dana"), QStringLiteral("Dumont"), QStringLiteral("fair"), QStringLiteral("+1 555 0100"),
          QStringLiteral("+1 555 0101"), QStringLiteral("example.org"), QStringLiteral("EMP-4711"),
          QStringLiteral("0815"), QStringLiteral("Parking")}) {
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
    }
    const auto enc = [](const QString& s) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(s); };
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("- FirstName            : ") + enc(QStringLiteral("Dana")) + QLatin1Char(' ')));
    EXPECT_TRUE(lines.contains(QStringLiteral("- Language             : fr_FR ")));
    // Two numbers, two titled lines; the default one's marker survives the 6-character type column
    // only for short type names, and a denied write shows in the capability column.
    const auto phone = lines.filter(QStringLiteral("- PhoneNumbers["));
    ASSERT_EQ(phone.size(), 2);
    EXPECT_TRUE(phone.at(0).startsWith(QStringLiteral("- PhoneNumbers[0]      [ ")));
    EXPECT_TRUE(phone.at(1).startsWith(QStringLiteral("- PhoneNumbers[1]      [ ")));
    EXPECT_NE(phone.at(0).section(QLatin1Char(']'), 2), phone.at(1).section(QLatin1Char(']'), 2));
    EXPECT_FALSE(lines.filter(QStringLiteral("- IsFavorite           : NO")).isEmpty());
    EXPECT_TRUE(lines.filter(QStringLiteral("Rank")).isEmpty()); // no rank, no line
    // Multi-value custom fields: one encoded line per value, none for an empty field;
    // the flags in the clear.
    EXPECT_TRUE(lines.contains(QStringLiteral("- Custom1[0]           : ") + enc(QStringLiteral("EMP-4711")) +
                               QLatin1Char(' ')));
    EXPECT_TRUE(lines.contains(QStringLiteral("- Custom1[1]           : ") + enc(QStringLiteral("Badge 0815")) +
                               QLatin1Char(' ')));
    EXPECT_TRUE(lines.filter(QStringLiteral("- Custom2")).isEmpty());
    EXPECT_EQ(lines.filter(QStringLiteral("- Custom3[0]")).size(), 1);
    for (const QString& flag :
         {QStringLiteral("- IsVIP                : YES "), QStringLiteral("- IsVideoCapable       : NO "),
          QStringLiteral("- CanAddEmailAddress   : YES "), QStringLiteral("- CanAddIMAddress      : NO ")}) {
        EXPECT_TRUE(lines.contains(flag)) << flag.toStdString();
    }
    // The fields come in their fixed order.
    const auto at = [&](const QString& prefix) {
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
    VQX3ContactLogger::appendString(line, QStringLiteral("AVeryLongTitleOfMoreThanTwenty"), QStringLiteral("v"),
                                    QStringLiteral("Mobile <<"), {}, QStringLiteral("InsufficientPermission"), false);
    EXPECT_EQ(line, QStringLiteral("- AVeryLongTitleOfMore [ Mobile ] [ Insufficient ] : v \n"));
    VQX3ContactLogger::appendString(line, QStringLiteral("Empty"), QString(), {}, {}, {}, false);
    EXPECT_EQ(line.count(QLatin1Char('\n')), 1);
}

TEST(ContactLoggerTest, DumpsAreWrittenAtTheirLevelOnlyAndWithoutNamesInTheClear) {
    const auto contact = VQX3Contact::create(dumpedContact(), false);
    TestSupport::LogCapture log;
    VQX3ContactLogger::logContact(*contact, QString(), 0, QStringLiteral("Sender"));
    VQX3ContactLogger::logKxContact(*contact->kxContact(), QStringLiteral("Saving contact"), 3,
                                    QStringLiteral("Sender"));
    VQX3ContactLogger::logString(QStringLiteral("never written"), 4);
    const auto errors = log.textsAt(KXULogLevel::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).startsWith(QStringLiteral("[VQX3ContactLogger] Sender (CONTACT DUMP) : VQX3Contact=")));
    EXPECT_TRUE(errors.at(0).endsWith(QStringLiteral("PresenceState: ") +
                                      VQX3ValueToString::stringWithKXPresenceState(1) + QStringLiteral(" }")));
    EXPECT_FALSE(errors.at(0).contains(QStringLiteral("Dana")));
    const auto debug = log.textsAt(KXULogLevel::Debug);
    EXPECT_EQ(debug.filter(QStringLiteral("(CONTACT DUMP) Saving contact: KXContact=")).size(), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("never written")));
}

TEST(ContactLoggerTest, BasicContactDataWritesFourDebugLinesInConfidentialForm) {
    const auto enc = [](const QString& s) { return VQX3NSString::encodeConfidentialDataWithDefaultMethod(s); };
    TestSupport::LogCapture log;
    const auto contact = VQX3Contact::create(dumpedContact(), false);
    contact->logBasicContactData();
    KXContactData bare;
    bare.contactId = QStringLiteral("bare-1");
    bare.lastName = QStringLiteral("Solo");
    bare.contactSources = {KXContactSourceType::Local};
    VQX3Contact::create(KXContact::create(bare), false)->logBasicContactData();

    const QStringList expected = {
        QStringLiteral("[VQX3Contact] firstName: ") + enc(QStringLiteral("Dana")),
        QStringLiteral("[VQX3Contact] lastName: ") + enc(QStringLiteral("Dumont")),
        QStringLiteral("[VQX3Contact] phoneAddress: ") +
            enc(VQX3Contact::normalizePhoneNumberAndPlusSign(contact->phoneAddress())),
        QStringLiteral("[VQX3Contact] emailAddress: ") + enc(QStringLiteral("dana@example.org")),
        QStringLiteral("[VQX3Contact] firstName: nil"),
        QStringLiteral("[VQX3Contact] lastName: ") + enc(QStringLiteral("Solo")),
        QStringLiteral("[VQX3Contact] phoneAddress: nil"),
        QStringLiteral("[VQX3Contact] emailAddress: nil"),
    };
    const QRegularExpression basic(
        QStringLiteral("^\\[VQX3Contact\\] (firstName|lastName|phoneAddress|emailAddress): "));
    EXPECT_EQ(log.textsAt(KXULogLevel::Debug).filter(basic), expected);
    EXPECT_FALSE(log.contains(QStringLiteral("Dana")));
    EXPECT_FALSE(log.contains(QStringLiteral("5550100")));
}

} // namespace
