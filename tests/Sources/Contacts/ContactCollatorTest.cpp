// The contact list's own collation keys order names as the locale's collator does,
// also where the names share their first bytes and differ only further on.

#include "Sources/Contacts/Model/VQX3ContactCollator.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

int collatorSign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

TEST(ContactCollatorTest, KeysOrderNamesAsTheLocalesCollatorWithoutCaseDifferences) {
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
        QString(),
    };
    for (const QLocale& locale : {QLocale(QStringLiteral("en_US")), QLocale(QStringLiteral("de_DE")), QLocale::c()}) {
        SCOPED_TRACE(locale.bcp47Name().toStdString());
        QCollator reference(locale);
        reference.setCaseSensitivity(Qt::CaseInsensitive);
        const VQX3ContactCollator collator(locale);
        for (const auto& a : names) {
            const QByteArray keyA = collator.sortKey(a);
            ASSERT_EQ(keyA.indexOf('\0'), keyA.size() - 1) << a.toStdString();
            for (const auto& b : names) {
                const QByteArray keyB = collator.sortKey(b);
                const int ours = VQX3ContactCollator::compare(keyA, VQX3ContactCollator::prefix(keyA), keyB,
                                                              VQX3ContactCollator::prefix(keyB));
                const int theirs = reference.sortKey(a).compare(reference.sortKey(b));
                EXPECT_EQ(collatorSign(ours), collatorSign(theirs)) << a.toStdString() << " / " << b.toStdString();
            }
        }
    }
}

TEST(ContactCollatorTest, EveryCollatorHasItsOwnGeneration) {
    const VQX3ContactCollator first;
    const VQX3ContactCollator second;
    EXPECT_NE(first.generation(), second.generation());
}

} // namespace
