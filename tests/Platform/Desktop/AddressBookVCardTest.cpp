#include "Platform/Desktop/AddressBookStore.h"

#include <gtest/gtest.h>

TEST(AddressBookVCardTest, ContactsSurviveExportAndImportAndForeignCardsAreRead) {
    AddressBookPerson dora;
    dora.uid = QStringLiteral("dora-1");
    dora.firstName = QStringLiteral("Dora");
    dora.lastName = QStringLiteral("Diehl-Ünal");
    dora.fullName = QStringLiteral("Dora Diehl-Ünal");
    dora.company = QStringLiteral("Acme; Sales, North"); // the separators vCard escapes
    dora.title = QStringLiteral("Head of \"things\"");
    dora.notes = QStringLiteral("first line\nsecond line, with a comma\\ and a backslash");
    dora.emailAddresses = {QStringLiteral("dora@example.test"), QStringLiteral("d.diehl@home.test")};
    dora.phoneNumbers = {{QStringLiteral("+49 30 1234567"), QStringLiteral("work")},
                         {QStringLiteral("+49 170 1234567"), QStringLiteral("cell")},
                         {QStringLiteral("1002"), QString()}};
    dora.sipAddresses = {QStringLiteral("sip:dora@pbx.example")};
    dora.photo = QByteArray("\x89PNG\r\n\x1a\n\0\1\2\3", 12);
    AddressBookPerson eli;
    eli.firstName = QStringLiteral("Eli");
    eli.fullName = QStringLiteral("Eli");

    const QString text = AddressBookVCard::write({dora, eli});
    EXPECT_TRUE(text.startsWith(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n"))) << text.toStdString();
    QString error;
    const QList<AddressBookPerson> back = AddressBookVCard::read(text, &error);
    ASSERT_EQ(back.size(), 2) << error.toStdString();
    EXPECT_EQ(back.at(0), dora);
    EXPECT_EQ(back.at(1).firstName, QStringLiteral("Eli"));
    EXPECT_EQ(back.at(1).fullName, QStringLiteral("Eli"));

    // A card from another program: folded lines, lower-case names, a TYPE list and 2.1 style.
    const QList<AddressBookPerson> foreign = AddressBookVCard::read(
        QStringLiteral("begin:vcard\nversion:3.0\nfn:Fay Fink\nn:Fink;Fay;;;\n"
                       "tel;type=HOME,VOICE:+1 650 253\n 0000\nEMAIL;TYPE=INTERNET:fay@example.test\nend:vcard\n"));
    ASSERT_EQ(foreign.size(), 1);
    EXPECT_EQ(foreign.at(0).lastName, QStringLiteral("Fink"));
    EXPECT_EQ(foreign.at(0).phoneNumbers,
              (QList<AddressBookPhone>{{QStringLiteral("+1 650 2530000"), QStringLiteral("home")}}));
    EXPECT_EQ(foreign.at(0).emailAddresses, QStringList{QStringLiteral("fay@example.test")});

    for (const QString& bad :
         {QStringLiteral(""), QStringLiteral("not a card"), QStringLiteral("BEGIN:VCARD\r\nFN:Cut off\r\n")}) {
        QString reason;
        EXPECT_TRUE(AddressBookVCard::read(bad, &reason).isEmpty()) << bad.toStdString();
        EXPECT_FALSE(reason.isEmpty());
    }
}
