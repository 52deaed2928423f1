// The contact row's text shows the name it is sorted by in bold: where a name occurs
// twice, the occurrence that stands in the sort key's place.

#include "Sources/Contacts/Model/VQX3Contact.h"

#include <gtest/gtest.h>

namespace {

VQX3ContactPtr named(const QString& first, const QString& last, bool searchResult = false) {
    static int counter = 0;
    KXContactData data;
    data.contactId = QStringLiteral("display-%1").arg(++counter);
    data.firstName = first;
    data.lastName = last;
    data.displayName = first + QLatin1Char(' ') + last;
    data.contactSources = {KXContactSourceType::Enterprise};
    return VQX3Contact::create(KXContact::create(data), searchResult);
}

// The one attributed range, or (-1, 0) for a plain text.
std::pair<qsizetype, qsizetype> boldRange(const VQX3AttributedString& text) {
    for (const auto& run : text.runs()) {
        if (!run.attributes.properties().isEmpty()) {
            return {run.location, run.length};
        }
    }
    return {-1, 0};
}

TEST(ContactDisplayStringTest, TheSortKeyNameIsBoldWhereItStandsInTheText) {
    struct Case {
        QString first, last;
        int sortOrder;
        unsigned displayOrder;
        QString text;
        std::pair<qsizetype, qsizetype> bold;
    };
    const Case cases[] = {
        {QStringLiteral("Anna"), QStringLiteral("Anna"), 1, 0, QStringLiteral("Anna Anna"), {5, 4}},
        {QStringLiteral("Anna"), QStringLiteral("Anna"), 0, 0, QStringLiteral("Anna Anna"), {0, 4}},
        {QStringLiteral("Lee"), QStringLiteral("Lee"), 0, 1, QStringLiteral("Lee, Lee"), {5, 3}},
        {QStringLiteral("Lee"), QStringLiteral("Lee"), 1, 1, QStringLiteral("Lee, Lee"), {0, 3}},
        {QStringLiteral("Ivo"), QString(), 1, 0, QStringLiteral("Ivo"), {-1, 0}},
        {QStringLiteral("Ivo"), QStringLiteral("Ilic"), 7, 0, QStringLiteral("Ivo Ilic"), {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.text + QStringLiteral(" sort %1").arg(c.sortOrder)).toStdString());
        const auto text = named(c.first, c.last)->attributedDisplayStringForSortOrder(c.sortOrder, c.displayOrder);
        EXPECT_EQ(text.string(), c.text);
        EXPECT_EQ(boldRange(text), c.bold);
    }
    // A directory search result shows its display name, plain.
    const auto result = named(QStringLiteral("Ola"), QStringLiteral("Olsen"), true);
    EXPECT_EQ(boldRange(result->attributedDisplayStringForSortOrder(1, 0)), (std::pair<qsizetype, qsizetype>{-1, 0}));
}

} // namespace
