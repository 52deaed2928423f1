/*
 * Checks which messaging provider is chosen for a set of staged entries, and how address
 * validation is recorded on an entry. The helper stage() turns short descriptions into entries and
 * passes their addresses through applyValidationResult(), so the choice works on recorded results.
 * A table then compares provider, reached contacts, error code and tooltip for each situation, and
 * a last test looks at the recording alone.
 */
#include "Sources/MainWindow/VQX3StagingAreaMessaging.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <gtest/gtest.h>

using namespace VQX3StagingAreaMessaging;

namespace {

struct Staged {
    QString name;                   // empty: a number-only entry
    QHash<unsigned, QString> valid; // recorded valid address per provider type
};

// Returns the entries in the order of the descriptions. An empty name gives an entry without a
// contact, just the number 4711.
QList<StagedContactPtr> stage(const QList<Staged>& people) {
    QList<StagedContactPtr> entries;
    for (const Staged& person : people) {
        auto entry = std::make_shared<VQX3StagedContactModel>();
        if (!person.name.isEmpty()) {
            auto editable = std::make_shared<KXEditableContact>();
            editable->setFirstName(person.name);
            editable->setDisplayName(person.name);
            entry->setContact(VQX3Contact::create(editable));
        } else {
            entry->setNumber(QStringLiteral("4711"));
        }
        ValidationResult result;
        for (auto it = person.valid.cbegin(); it != person.valid.cend(); ++it) {
            result.insert(it.key(), {it.value()});
        }
        if (result.isEmpty()) {
            // Someone without addresses still gets an answer, an empty list for type 0, which is
            // recorded as "not reachable" rather than left unchecked.
            result.insert(0, {});
        }
        applyValidationResult(*entry, result);
        entries << entry;
    }
    return entries;
}

// Type 1 takes a single person; no value means no limit. With Ann and Ben both reachable by type 1
// alone, two exceed the limit of one, so nothing is chosen and the code is 0.
std::optional<unsigned> oneToOneLimit(unsigned type) { return type == 1 ? std::optional<unsigned>(1) : std::nullopt; }

} // namespace

// The provider choice over staged entries and available providers.
TEST(StagingAreaMessagingTest, TheProviderThatReachesMostEntriesIsChosenAndThePassedOverOnesExplainThemselves) {
    struct Case {
        const char* what;
        QList<Staged> people;
        QList<unsigned> types;
        std::optional<unsigned> chosen;
        int valid;
        // No value means no error at all, which differs from code 0. Code 1 comes with a chosen
        // provider, even when everyone is reached and the tooltip is plain "Message".
        std::optional<qint64> code;
        QString tooltip;
    };
    const QString none = QStringLiteral("Group messaging is not supported");
    const QList<Case> cases = {
        {"nobody staged", {}, {0, 1}, std::nullopt, 0, std::nullopt, none},
        {"one reachable contact", {{"Ann", {{0, "ann@im"}}}}, {0, 1}, 0u, 1, 1, QStringLiteral("Message")},
        {"two people, only the one-to-one provider",
         {{"Ann", {{1, "ann@im"}}}, {"Ben", {{1, "ben@im"}}}},
         {1},
         std::nullopt,
         0,
         0,
         none},
        {"one of two unreachable",
         {{"Ann", {{0, "ann@im"}}}, {"Ben", {}}},
         {0},
         0u,
         1,
         1,
         QStringLiteral("Ben does not have a messaging address")},
        {"then a one-to-one provider passed over: the chosen one's explanation stays",
         {{"Ann", {{0, "ann@im"}}}, {"Ben", {}}},
         {0, 1},
         0u,
         1,
         1,
         QStringLiteral("Ben does not have a messaging address")},
        {"ties keep the earlier provider",
         {{"Ann", {{0, "a0"}}}, {"Ben", {{1, "b1"}}}},
         {0},
         0u,
         1,
         1,
         QStringLiteral("Ben does not have a messaging address")},
        {"a number is reached by its own address",
         {{"", {{1, "4711@sms"}}}},
         {0, 1},
         1u,
         1,
         1,
         QStringLiteral("Message")},
        {"no provider reaches anyone", {{"Ann", {}}, {"Ben", {}}}, {0}, std::nullopt, 0, std::nullopt, none},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the EXPECT checks let the loop run on to the
        // remaining rows.
        SCOPED_TRACE(c.what);
        const auto staged = stage(c.people);
        const ValidMessagingInfo info = validMessagingInfo(staged, c.types, oneToOneLimit);
        EXPECT_EQ(info.providerType, c.chosen);
        EXPECT_EQ(info.validContacts.size(), c.valid);
        EXPECT_EQ(info.error ? std::optional<qint64>(info.error->code()) : std::nullopt, c.code);
        // The tooltip is asked for without an error too; the expected text is then the same as for
        // code 0.
        EXPECT_EQ(chatButtonTooltip(info.error), c.tooltip);
    }
}

TEST(StagingAreaMessagingTest, AValidationRecordsTheFirstProviderWithAnAddressAndAYesStays) {
    VQX3StagedContactModel entry;
    // Type 1 is listed first, yet a0 is expected: the lower type wins, and within it the first
    // address.
    applyValidationResult(entry, {{1u, {QStringLiteral("b1")}}, {0u, {QStringLiteral("a0"), QStringLiteral("a1")}}});
    EXPECT_EQ(entry.messagingAddressValidationResult(), std::optional<bool>(true));
    EXPECT_EQ(entry.messagingAddress(), QStringLiteral("a0"));
    EXPECT_TRUE(entry.validMessagingAddressForProviderType(1).isEmpty()) << "one address is recorded";
    // A later empty answer must not undo the recorded yes.
    applyValidationResult(entry, {{0u, {}}});
    EXPECT_EQ(entry.messagingAddressValidationResult(), std::optional<bool>(true));
    VQX3StagedContactModel nobody;
    // The no is recorded when every provider in the result came back empty.
    applyValidationResult(nobody, {{0u, {}}, {1u, {}}});
    EXPECT_EQ(nobody.messagingAddressValidationResult(), std::optional<bool>(false));
}
