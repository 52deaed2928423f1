// The resolver's choice among the contacts found for one query, and what it writes to
// the log about a resolution.

#include "Sources/Contacts/Model/VQX3ContactResolver.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds SDK contacts from small tables and hands them straight to the matching function, so the
// choice is tested without a service, a directory or an event loop. A candidate's name becomes its
// first name, which is how a case tells who won. The second test covers the creation of a request:
// it gives null and logs an error when the queries or the completion are missing.
struct Candidate {
    const char* name;
    bool enterprise;
    const char* lastName;
    bool picture;
};

// The name serves as identifier and first name, so names within one case must differ. Each
// candidate gets exactly one source, and its last name decides which family it belongs to.
std::shared_ptr<KXContact> resolverCandidate(const Candidate& candidate) {
    KXContactData data;
    data.contactId = QString::fromUtf8(candidate.name);
    data.firstName = QString::fromUtf8(candidate.name);
    data.lastName = QString::fromUtf8(candidate.lastName);
    data.hasPicture = candidate.picture;
    data.contactSources = {candidate.enterprise ? KXContactSourceType::Enterprise : KXContactSourceType::Local};
    return KXContact::create(data);
}

struct BestMatchCase {
    const char* what;
    const char* query;
    unsigned scope;
    // The order counts: when Ann and Ben are both directory people named Lee with pictures, the
    // first in the list is expected.
    std::vector<Candidate> candidates;
    const char* expected; // the chosen candidate's name, or nullptr for no match
};

TEST(ContactResolverTest, TheBestMatchPrefersTheDirectoryAndBreaksTiesOnlyForLongQueriesOfOneFamily) {
    // The rows differ in few points at a time. For two Lees from the directory, the 10 characters
    // of 5550101001 let the picture decide for Ben, while the 9 characters of 555010100 give no
    // match although both have pictures. The short query "ann" with scope 1 does get a match, so
    // the length limit seen with scope 0 does not hold there.
    const std::vector<BestMatchCase> cases = {
        {"nothing found", "5550101001", 0, {}, nullptr},
        {"one candidate, whatever it is", "12", 0, {{"Lou", false, "Local", false}}, "Lou"},
        {"9-character number, two directory people",
         "555010100",
         0,
         {{"Ann", true, "Lee", true}, {"Ben", true, "Lee", true}},
         nullptr},
        {"10 characters, one family, only the second with a picture",
         "5550101001",
         0,
         {{"Ann", true, "Lee", false}, {"Ben", true, "Lee", true}},
         "Ben"},
        {"a short handle, one family, both with pictures",
         "ann",
         1,
         {{"Ann", true, "Lee", true}, {"Ben", true, "Lee", true}},
         "Ann"},
        {"two families, one with a picture",
         "5550101001",
         0,
         {{"Ann", true, "Lee", false}, {"Ben", true, "Moss", true}},
         nullptr},
        {"one family without any picture",
         "5550101001",
         0,
         {{"Ann", true, "Lee", false}, {"Ben", true, "Lee", false}},
         nullptr},
        {"one directory person among address-book ones",
         "12",
         0,
         {{"Lou", false, "Lee", true},
          {"Ann", true, "Moss", false},
          {"Max", false, "Lee", true},
          {"Kim", false, "Lee", true}},
         "Ann"},
        {"several directory people: the address book is not considered",
         "5550101001",
         0,
         {{"Lou", false, "Lee", true}, {"Ann", true, "Moss", false}, {"Ben", true, "Moss", true}},
         "Ben"},
        {"address book only: two, short query",
         "12",
         0,
         {{"Lou", false, "Lee", false}, {"Max", false, "Lee", false}},
         nullptr},
        {"address book only: one family, long query",
         "5550101001",
         0,
         {{"Lou", false, "Lee", false}, {"Max", false, "Lee", true}},
         "Max"},
    };
    for (const auto& c : cases) {
        QList<std::shared_ptr<KXContact>> candidates;
        for (const auto& candidate : c.candidates) {
            candidates << resolverCandidate(candidate);
        }
        const auto match =
            VQX3ContactResolverRequest::bestContactMatch(candidates, QString::fromUtf8(c.query), c.scope);
        // A null expectation must be sorted out first, as it stands for no match and not for a
        // name. The ASSERT then stops the test before a missing match is dereferenced.
        if (c.expected) {
            ASSERT_TRUE(match) << c.what;
            EXPECT_EQ(match->firstName(), QString::fromUtf8(c.expected)) << c.what;
        } else {
            EXPECT_FALSE(match) << c.what << ": " << (match ? match->firstName().toStdString() : std::string());
        }
    }
}

TEST(ContactResolverTest, ARequestWithoutQueriesOrCompletionIsNotMadeAndSaysWhy) {
    TestSupport::LogCapture log;
    const auto done = [](VQX3ContactResolverRequest&) {};
    // The first call lacks queries and the second a completion, so the two errors are expected in
    // that order.
    EXPECT_FALSE(VQX3ContactResolverRequest::create({}, 0, 2, nullptr, nullptr, {}, done));
    EXPECT_FALSE(VQX3ContactResolverRequest::create({QStringLiteral("5550101001")}, 0, 2, nullptr, nullptr, {}, {}));
    const QStringList errors = log.textsAt(KXULogLevel::Error);
    // An ASSERT, because the lines below index both entries.
    ASSERT_EQ(errors.size(), 2);
    // Only the end of the message is compared, which leaves the prefix in front of it free to
    // vary.
    EXPECT_TRUE(errors.at(0).endsWith(QStringLiteral("Invalid parameter not satisfying: queries")));
    EXPECT_TRUE(errors.at(1).endsWith(QStringLiteral("Invalid parameter not satisfying: completionHandler")));
    // The control case: one query and a completion suffice, even with both pointer arguments null.
    EXPECT_TRUE(VQX3ContactResolverRequest::create({QStringLiteral("5550101001")}, 0, 2, nullptr, nullptr, {}, done));
}

} // namespace
