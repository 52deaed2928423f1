// The contact list's own collation keys order names as the locale's collator does,
// also where the names share their first bytes and differ only further on.

#include "Sources/Contacts/Model/VQX3ContactCollator.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Reduces a comparison to -1, 0 or 1, because two comparers may agree on the order and still
// return different magnitudes.
int collatorSign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(ContactCollatorTest, KeysOrderNamesAsTheLocalesCollatorWithoutCaseDifferences) {
    // Mixes shared beginnings, case, accents, digits, another script and the empty string.
    // "Alexandra1" and "alexandra1" must compare as equal, while "Alexandra1" and "Alexandra2"
    // differ only in the last character.
    const QStringList names = {
        QStringLiteral("Alexandra1"),
        QStringLiteral("Alexandra2"),
        QStringLiteral("alexandra1"),
        QStringLiteral("Alexandr"),
        QStringLiteral("Alexandra"),
        QStringLiteral("Émile"),
        QStringLiteral("emile"),
        QStringLiteral("Emil"),
        QStringLiteral("Zoë"),
        QStringLiteral("Zoe"),
        QStringLiteral("Østergaard"),
        QStringLiteral("Ostergaard"),
        QStringLiteral("Nguyễn"),
        QStringLiteral("Åberg"),
        QStringLiteral("A"),
        QStringLiteral("Bob Brennan"),
        QStringLiteral("Bob Brennanx"),
        QStringLiteral("+1 555 0100"),
        QStringLiteral("李"),
        // Longer than a key kept inline.
        QStringLiteral("Maximiliane Alexandrina Konstantinopoulou-Wittelsbach"),
        QStringLiteral("Maximiliane Alexandrina Konstantinopoulou-Wittelsbacher"),
        QString(),
    };
    for (const QLocale& locale : {QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE")), QLocale::c()}) {
        SCOPED_TRACE(locale.bcp47Name().toStdString());
        QCollator reference(locale);
        // The contact collator ignores case, so the reference must do so too or the two would
        // disagree on names differing only in case.
        reference.setCaseSensitivity(Qt::CaseInsensitive);
        const VQX3ContactCollator collator(locale);
        for (const auto& a : names) {
            const VQX3ContactSortKey keyA = collator.sortKey(a);
            // The first zero byte has to be the last byte of the key, so none may occur inside it.
            ASSERT_EQ(keyA.toByteArray().indexOf('\0'), keyA.size() - 1) << a.toStdString();
            for (const auto& b : names) {
                // Keys made into a used key's room compare as fresh ones.
                VQX3ContactSortKey keyB = collator.sortKey(QStringLiteral("Lorem ipsum dolor sit amet, consectetur"));
                // The key already holds a long text, so bytes left over from it would show when b
                // is short, such as "A".
                collator.makeSortKey(b, keyB);
                const int ours = VQX3ContactSortKey::compare(keyA, keyB);
                const int theirs = reference.sortKey(a).compare(reference.sortKey(b));
                // Each pair is met in both orders and each name also meets itself, so reversed and
                // equal results are checked too.
                EXPECT_EQ(collatorSign(ours), collatorSign(theirs)) << a.toStdString() << " / " << b.toStdString();
            }
        }
    }
}

// Both collators are built the same way, so a generation identifies one collator and not its
// locale.
TEST(ContactCollatorTest, EveryCollatorHasItsOwnGeneration) {
    const VQX3ContactCollator first;
    const VQX3ContactCollator second;
    EXPECT_NE(first.generation(), second.generation());
}

} // namespace
