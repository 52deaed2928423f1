/*
 * Checks how the participant list is filtered, counted, named and sorted. The fixture fills a
 * conference with participants whose flags place them in different filters, then builds the filter
 * over it with a delegate that counts change notices. Setting a filter type reads the roster anew,
 * while setting a sort criterion only reorders the members already held. Tests that change the
 * bridge wait until the conference or a counter shows the change before they read the list.
 */
#include "RosterFixture.h"

#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/ConferenceUI/VQX3ParticipantListFilter.h"
#include "Sources/ConferenceUI/VQX3ParticipantSortingUtil.h"

#include "support/TestSupport.h"

namespace {

// Counting the notices, rather than noting that one came, lets the tests demand exactly one per
// change.
class CountingDelegate : public VQX3ParticipantListFilterDelegate {
public:
    void filterDataDidChange() override { ++changes; }
    int changes = 0;
};

// Keeps the list's order and the names' case, so a comparison checks sorting too and tells "bob"
// from "Bob".
QStringList namesOf(const VQX3ParticipantListFilter::Participants& participants) {
    QStringList names;
    for (const auto& p : participants) {
        names << p->displayName();
    }
    return names;
}

} // namespace

class RosterFilterTest : public RosterTest {
protected:
    void SetUp() override {
        RosterTest::SetUp();
        // Alice (the local user) is first; the others follow a second apart.
        join(QStringLiteral("bob"));
        // Carol belongs to two filters at once: raised hands, and not in video because the server
        // blocks hers.
        join(QStringLiteral("Carol"), [](SimulatedConferenceParticipant& p) {
            p.videoBlockedByServer = true;
            p.handRaised = true;
        });
        join(QStringLiteral("Dan"), [](SimulatedConferenceParticipant& p) {
            p.sendsVideo = false;
            p.applicationSharing = true;
        });
        join(QStringLiteral("Bob"));
        // Built last, so its first read already finds all five participants.
        filter = std::make_unique<VQX3ParticipantListFilter>(conference(), delegate);
    }

    // Declared before the filter, so it is destroyed after it and outlives its user.
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::unique_ptr<VQX3ParticipantListFilter> filter;
};

TEST_F(RosterFilterTest, FiltersCountAndNameTheirMembers) {
    EXPECT_EQ(delegate->changes, 1) << "a new filter tells its delegate at once";
    EXPECT_EQ(namesOf(filter->filteredParticipants()), QStringList({"Bob", "Dan", "Carol", "bob", "Alice Archer"}))
        << "a new roster lists the latest arrival first";
    // Index 0 is the local user, which makes index 1 the first to join.
    bridge->removeParticipant(bridge->participants().at(1).participantId); // bob leaves
    ASSERT_TRUE(TestSupport::runUntil([&] { return conference()->participants().size() == 4; }));
    settle();

    struct Case {
        qint64 type;
        QString name;
        QStringList members;
    };
    // Type 2 is left to the recent talkers test, as it needs talkers set on the bridge. Types 3
    // and 4 split the four present between them, 1 + 3, and someone who left appears under type 1
    // only. Numbers outside the known types, such as 7 and -1, give no name and no members.
    const QList<Case> cases = {
        {0, "All Participants", {"Bob", "Dan", "Carol", "Alice Archer"}},
        {1, "Dropped participants", {"bob"}},
        {3, "In Collaboration", {"Dan"}},
        {4, "Not in collaboration", {"Bob", "Carol", "Alice Archer"}},
        {5, "Not in Video", {"Dan", "Carol"}}, // receive only, blocked by the server
        {6, "Raised hands", {"Carol"}},
        {7, QString(), {}},
        {-1, QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(VQX3ParticipantListFilter::filterNameForType(c.type), c.name);
        // Asked before the type is switched, so the counter has to work for a filter that is not
        // the current one.
        EXPECT_EQ(filter->counterForFilterType(c.type), quint64(c.members.size()));
        filter->setFilterType(c.type);
        QStringList expected = c.members;
        if (c.type == 1) {
            expected = {"bob"};
        }
        EXPECT_EQ(namesOf(filter->filteredParticipants()), expected);
    }
    // Qt treats a null and an empty string as equal, so the comparison in the loop cannot tell
    // them apart; this check can.
    EXPECT_TRUE(VQX3ParticipantListFilter::filterNameForType(7).isNull());
}

TEST_F(RosterFilterTest, SortingKeepsTheFilterAndReadsNoNewArrivals) {
    filter->setFilterType(6);
    // Eve raises her hand after the filter was applied, so she matches it but is not yet in its
    // list.
    join(QStringLiteral("Eve"), [](SimulatedConferenceParticipant& p) { p.handRaised = true; });
    filter->setSortCriterion(1, false); // "Reverse alphabetically"
    EXPECT_EQ(namesOf(filter->filteredParticipants()), QStringList({"Carol"}))
        << "a re-sort keeps the raised-hands filter and does not bring in Eve";
    // Setting the same type again is not skipped: it reads the roster afresh, which brings Eve in,
    // and the reverse alphabetical order puts her ahead of Carol.
    filter->setFilterType(6);
    EXPECT_EQ(namesOf(filter->filteredParticipants()), QStringList({"Eve", "Carol"}));

    filter->setFilterType(0);
    struct Case {
        qint64 criterion;
        bool ascending;
        QStringList names;
    };
    // Criterion 1 sorts by name and criterion 0 by arrival. Names compare by character code, where
    // "b" (98) comes after "E" (69), so "bob" lands behind "Eve" when ascending. By arrival,
    // descending starts with Eve, the last to join, and ascending with the local user.
    const QList<Case> cases = {
        {1, true, {"Alice Archer", "Bob", "Carol", "Dan", "Eve", "bob"}}, // capitals first
        {1, false, {"bob", "Eve", "Dan", "Carol", "Bob", "Alice Archer"}},
        {0, false, {"Eve", "Bob", "Dan", "Carol", "bob", "Alice Archer"}},
        {0, true, {"Alice Archer", "bob", "Carol", "Dan", "Bob", "Eve"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.names.join(',')));
        const int before = delegate->changes;
        filter->setSortCriterion(c.criterion, c.ascending);
        EXPECT_EQ(namesOf(filter->filteredParticipants()), c.names);
        // One sort gives one notice, measured against the count taken just before the call.
        EXPECT_EQ(delegate->changes, before + 1);
    }
    // Another criterion keeps the order it is given.
    const auto list = filter->filteredParticipants();
    EXPECT_EQ(namesOf(VQX3ParticipantSortingUtil::sortArray(list, 2, true)), namesOf(list));
}

TEST_F(RosterFilterTest, RecentTalkersFollowTheBridgeAndAGoneConferenceReadsEmpty) {
    const QString dan = participantNamed("Dan")->participantId();
    const QString carol = participantNamed("Carol")->participantId();
    bridge->setTalkers({dan, carol});
    // The talkers reach the conference through the event loop, so the counter is polled until both
    // are in.
    ASSERT_TRUE(TestSupport::runUntil([&] { return filter->counterForFilterType(2) == 2; }));
    filter->setFilterType(2);
    EXPECT_EQ(namesOf(filter->filteredParticipants()), QStringList({"Dan", "Carol"}));

    // Built with an empty conference pointer and no delegate, so construction, reading and
    // counting must all cope without either.
    VQX3ParticipantListFilter orphan(std::weak_ptr<KXConference>(), {});
    EXPECT_TRUE(orphan.filteredParticipants().isEmpty());
    EXPECT_EQ(orphan.counterForFilterType(0), 0u);
}
