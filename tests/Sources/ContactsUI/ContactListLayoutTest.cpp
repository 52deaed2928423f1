/*
 * Holds the rules of the Contacts list against expected values written out by hand. Snapshots go
 * through rowsForSnapshot and come back as a vector of rows, whose kinds, heights, indexes and
 * separators are compared; contacts go with an environment through forContact and come back as the
 * state of their buttons. Neither needs a window. The last test does: it fills a model with the
 * data provider's roles, hovers and clicks in a shown list, and reads the notice from a recording
 * tooltip presenter, whose factory must be set before the list makes its hover view.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
// The rows of the Contacts list for what the manager shows (the groups form, the plain
// list, the search sections with their counts, error rows and more-matches rows), the
// buttons a contact or group row offers, the call id a call-stack drag carries, and the
// information button of a search section that found more than it lists.

#include "Sources/Contacts/Model/ContactGroup.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "fixtures/ComponentAssembly/DefaultContainerMainWindowSession.h"
#include "Sources/ContactsUI/VQX3ContactListLayout.h"
#include "Sources/ContactsUI/VQX3ContactListRowDelegate.h"
#include "Sources/ContactsUI/VQX3ContactSearchHeaderRowView.h"
#include "Sources/ContactsUI/VQX3ContactRowState.h"
#include "Sources/ContactsUI/VQX3ContactsTableViewBaseDataProvider.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3TooltipPresenter.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QEnterEvent>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

namespace contact_list_layout {

using Kind = VQX3ContactListRow::Kind;

// Gives a contact without a messaging side, which the messaging checks further down rely on.
// Without phones the contact has nothing to call.
VQX3ContactPtr listPerson(const QString& first, const QStringList& phones = {}, bool searchResult = false,
                          bool favorite = false) {
    KXContactData data;
    data.firstName = first;
    data.lastName = QStringLiteral("Tester");
    // The first number becomes the Work number and later ones Mobile: two phones give Work, then
    // Mobile.
    for (qsizetype i = 0; i < phones.size(); ++i) {
        data.phoneNumbers.append(
            {phones.at(i), i == 0 ? KXContactPhoneNumberType::Work : KXContactPhoneNumberType::Mobile, i == 0, true});
    }
    data.favorite = favorite;
    return VQX3Contact::create(KXContact::create(data), searchResult);
}

// Names the people P0, P1 and so on, so a name tells the position in the list. A count of 0 gives
// an empty list.
QList<VQX3ContactPtr> listPeople(int count) {
    QList<VQX3ContactPtr> list;
    for (int i = 0; i < count; ++i) {
        list.append(listPerson(QStringLiteral("P%1").arg(i)));
    }
    return list;
}

// The kinds of the rows, as letters: H section header, S search header, C contact,
// G group, M member, E error, X more-matches message, P placeholder.
QString rowShape(const std::vector<VQX3ContactListRow>& rows) {
    QString text;
    for (const auto& row : rows) {
        // The kind's number is the index into the letters, so their order must follow the order of
        // the enumerators: C is 0, M is 1, G is 2, up to P as 7. A kind added in the middle shifts
        // the letters after it, and one with number 8 would read past the end.
        text += QStringLiteral("CMGHSEXP").at(int(row.kind));
    }
    return text;
}

TEST(ContactListLayoutTest, EachFormListsItsRowsInTableOrder) {
    const auto contacts = listPeople(3);
    // The name is printed when a case fails, since the shapes alone would not tell which snapshot
    // it was.
    struct Case {
        const char* name;
        VQX3ContactListSnapshot snapshot;
        QString shape;
    };
    // The starting point for the cases below, which copy it or one of its copies and change a
    // field or so each.
    VQX3ContactListSnapshot groupsCollapsed;
    groupsCollapsed.showGroups = true;
    groupsCollapsed.groupsExpanded = false;
    groupsCollapsed.contacts = contacts;
    // Groups are expanded but there are none, so a placeholder row stands under the first header:
    // HPHCCC.
    VQX3ContactListSnapshot noGroups = groupsCollapsed;
    noGroups.groupsExpanded = true;
    // Collapsing removes the rows under a header but not the header itself, which leaves HH.
    VQX3ContactListSnapshot bothCollapsed = groupsCollapsed;
    bothCollapsed.contactsExpanded = false;
    VQX3ContactListSnapshot localFilter = noGroups;
    localFilter.currentFilter = 2; // local contacts only: no groups, no headers
    VQX3ContactListSnapshot plain;
    plain.contacts = contacts;
    // Clearing wins over everything else in the snapshot: although contacts are set and groups are
    // shown, no row is left, not even a header.
    VQX3ContactListSnapshot cleared = noGroups;
    cleared.clearResults = true;
    VQX3ContactListSnapshot enhanced;
    enhanced.displaySource = 1;
    enhanced.enhancedSearching = true; // only the directory, whatever the capability
    // These two local results must not appear. The expected SC is one header with the single
    // enterprise result.
    enhanced.localResults = listPeople(2);
    enhanced.enterpriseResults = listPeople(1);
    // Both searches are running without results so far, so each section consists of its header
    // alone.
    VQX3ContactListSnapshot searching;
    searching.displaySource = 1;
    searching.networkSearchAllowed = true;
    searching.localSearching = true;
    searching.enterpriseSearching = true;
    const Case cases[] = {
        {"groups collapsed", groupsCollapsed, QStringLiteral("HHCCC")},
        {"no groups yet", noGroups, QStringLiteral("HPHCCC")},
        {"both collapsed", bothCollapsed, QStringLiteral("HH")},
        {"local filter", localFilter, QStringLiteral("CCC")},
        {"plain list", plain, QStringLiteral("CCC")},
        {"results cleared", cleared, QString()},
        {"enhanced search", enhanced, QStringLiteral("SC")},
        {"both searches running", searching, QStringLiteral("SS")},
    };
    for (const auto& c : cases) {
        const auto rows = VQX3ContactListLayout::rowsForSnapshot(c.snapshot);
        EXPECT_EQ(rowShape(rows), c.shape) << c.name;
    }
    // The rows of HPHCCC by index: 0 is the groups header, 1 the placeholder, 2 the contacts
    // header and 3 to 5 the three contacts.
    const auto rows = VQX3ContactListLayout::rowsForSnapshot(noGroups);
    EXPECT_EQ(rows[1].height, 76);
    EXPECT_EQ(rows[1].message, QStringLiteral("To create a contact group,\nclick on the + icon"));
    EXPECT_EQ(rows[2].title, QStringLiteral("All Contacts (3)"));
    EXPECT_EQ(rows[3].contact, contacts[0]);
    // In the plain contacts section the index counts the contacts, so table row 5 has index 2.
    // Search results count differently, as the tests below show.
    EXPECT_EQ(rows[5].index, 2);
    // No contactsCount is set in this snapshot, and the separator still falls under the last of
    // the three contacts.
    EXPECT_TRUE(rows[5].bottomSeparator);
    EXPECT_FALSE(rows[4].bottomSeparator);
}

// The bottom separator: under the group area's last row only when that row is a group,
// and under a member or search result whose index is the last below the manager's count.
TEST(ContactListLayoutTest, TheBottomSeparatorClosesTheGroupAreaAndTheManagersLastContact) {
    const auto contacts = listPeople(3);
    // Three groups for three endings of the group area: an open one with two members, a closed one
    // whose member stays hidden, and an open one without members.
    auto open = std::make_shared<ContactGroup>(QStringLiteral("Open"), listPeople(2));
    open->setExpanded(true);
    auto shut = std::make_shared<ContactGroup>(QStringLiteral("Shut"), listPeople(1));
    shut->setExpanded(false);
    auto empty = std::make_shared<ContactGroup>(QStringLiteral("Empty"));
    empty->setExpanded(true);
    // groupsExpanded keeps its default here, and the group rows in the expected shapes depend on
    // that default being open.
    VQX3ContactListSnapshot groups;
    groups.showGroups = true;
    groups.contacts = contacts;
    groups.contactsCount = 2; // member area index 1 and contact 1 are the last below it
    VQX3ContactListSnapshot search;
    // A single header is expected for this search, as neither a network search nor enterprise
    // results are set.
    search.displaySource = 1;
    search.localResults = listPeople(3);
    search.contactsCount = 3; // a result's index is its table row: row 2 is the last below 3
    struct Case {
        const char* name;
        VQX3ContactListSnapshot snapshot;
        QList<std::shared_ptr<ContactGroup>> groups;
        QString shape;
        QString separators; // '|' under a row with the separator
    };
    // In HGMMGHCCC the group area counts from 0 below its header: Open is 0 and its members are 1
    // and 2. With a count of 2 the member at index 1 has the separator, which is table row 2. Row
    // 4 has it as a group closing the area, and row 7 as contact 1. In HGGMMHCCC the members are
    // at 2 and 3, so none matches; the group at index 1 gets none either, as that rule is for
    // members and not for groups.
    const Case cases[] = {
        {"a collapsed group last", groups, {open, shut}, QStringLiteral("HGMMGHCCC"), QStringLiteral("..|.|..|.")},
        {"members last", groups, {shut, open}, QStringLiteral("HGGMMHCCC"), QStringLiteral(".......|.")},
        {"the empty notice last", groups, {empty}, QStringLiteral("HGPHCCC"), QStringLiteral(".....|.")},
        {"search results", search, {}, QStringLiteral("SCCC"), QStringLiteral("..|.")},
    };
    for (const auto& c : cases) {
        // A copy, because the cases share their base snapshots and differ in the groups put in
        // here.
        VQX3ContactListSnapshot s = c.snapshot;
        s.groups = c.groups;
        const auto rows = VQX3ContactListLayout::rowsForSnapshot(s);
        QString separators;
        for (const auto& row : rows) {
            separators += row.bottomSeparator ? QLatin1Char('|') : QLatin1Char('.');
        }
        EXPECT_EQ(rowShape(rows), c.shape) << c.name;
        EXPECT_EQ(separators, c.separators) << c.name;
    }
    // A filtered list: the contact whose index is the manager's last has it, not the last shown.
    VQX3ContactListSnapshot filtered;
    filtered.contacts = contacts;
    filtered.contactsCount = 2;
    const auto rows = VQX3ContactListLayout::rowsForSnapshot(filtered);
    // Fatal, because the lines after it index into the rows.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[1].bottomSeparator);
    EXPECT_FALSE(rows[2].bottomSeparator);
}

TEST(ContactListLayoutTest, FiftyOneResultsShowFiftyAndTheMoreMatchesRowAndAFailedSearchItsErrorRow) {
    VQX3ContactListSnapshot s;
    s.displaySource = 1;
    s.networkSearchAllowed = true;
    // One more than the fifty that are listed, the smallest number that brings up the more-matches
    // row.
    s.localResults = listPeople(51);
    s.enterpriseError = Error(QStringLiteral("KXContactServiceErrorDomain"), 49, QStringLiteral("Invalid credentials"));
    const auto rows = VQX3ContactListLayout::rowsForSnapshot(s);
    // One header, then 50 contacts and the more-matches message as 51 rows, then the directory's
    // header and its error row: 54 in all.
    ASSERT_EQ(rows.size(), 1u + 51 + 1 + 1);
    EXPECT_EQ(rows[0].kind, Kind::SearchHeader);
    // The subtitle holds the number of listed results, not of found ones. The plus sign is added
    // only when the title is put together from subtitle and moreMatches.
    EXPECT_EQ(rows[0].subtitle, QStringLiteral("50"));
    EXPECT_TRUE(rows[0].moreMatches);
    EXPECT_EQ(VQX3ContactListLayout::searchHeaderTitle(rows[0].title, rows[0].subtitle, false, true),
              QStringLiteral("Contacts (50+)"));
    for (int i = 1; i <= 50; ++i) {
        // Fatal and labelled with the row number, so a shifted list stops at its first wrong row
        // instead of failing fifty times.
        ASSERT_EQ(rows[std::size_t(i)].kind, Kind::Contact) << i;
        EXPECT_EQ(rows[std::size_t(i)].index, i) << "a result's index is its table row";
    }
    EXPECT_EQ(rows[51].kind, Kind::Message);
    EXPECT_EQ(rows[51].message, QStringLiteral("There are more matches.\nPlease refine your search."));
    EXPECT_EQ(rows[51].height, 38) << "a message row, not an error row";
    EXPECT_EQ(rows[52].kind, Kind::SearchHeader);
    EXPECT_EQ(rows[52].title, QStringLiteral("Enterprise Directory"));
    EXPECT_TRUE(rows[52].subtitle.isEmpty()) << "no count for a failed search";
    // The error row stands where the section's results would be, under a header that is kept. It
    // carries the error itself, so the code can be read from the row.
    EXPECT_EQ(rows[53].kind, Kind::Error);
    EXPECT_EQ(rows[53].height, 50);
    EXPECT_EQ(rows[53].error->code(), 49);

    // Fifty exactly: no more-matches row, the count as it is.
    s.localResults = listPeople(50);
    // With 50 results the rows are the header, contacts 1 to 50 and then directly the next header
    // at 51, where the message row was before.
    const auto fifty = VQX3ContactListLayout::rowsForSnapshot(s);
    EXPECT_EQ(fifty[0].subtitle, QStringLiteral("50"));
    EXPECT_FALSE(fifty[0].moreMatches);
    EXPECT_EQ(fifty[50].kind, Kind::Contact);
    EXPECT_EQ(fifty[51].kind, Kind::SearchHeader);
}

// Kind 0 is the groups section and kind 1 the contacts section. The number of elements is always
// shown in these titles, even when it is 0.
TEST(ContactListLayoutTest, HeaderTitlesFollowKindFilterAndSearchState) {
    struct Case {
        int kind;
        qint64 elements;
        int filter;
        const char* title;
    };
    // Filters 1 and 2 both change the title of the contacts section in the same way, while the
    // groups title with filter 2 reads as it does without a filter.
    const Case cases[] = {
        {0, 4, 0, "Contact Groups (4)"},   {1, 0, 0, "All Contacts (0)"},   {1, 7, 1, "Lorimel Contacts (7)"},
        {1, 7, 2, "Lorimel Contacts (7)"}, {0, 2, 2, "Contact Groups (2)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3ContactListLayout::sectionTitle(c.kind, c.elements, c.filter), QLatin1String(c.title))
            << c.kind << " " << c.filter;
    }
    const QString t = QStringLiteral("Enterprise Directory");
    // The last two arguments are searching and more matches. A running search suppresses the count
    // although both a count and more matches are given.
    EXPECT_EQ(VQX3ContactListLayout::searchHeaderTitle(t, QStringLiteral("3"), true, true), t) << "searching: bare";
    // Without a count the plus sign goes as well, so no empty brackets appear after the title.
    EXPECT_EQ(VQX3ContactListLayout::searchHeaderTitle(t, QString(), false, true), t) << "no count: bare";
    EXPECT_EQ(VQX3ContactListLayout::searchHeaderTitle(t, QStringLiteral("3"), false, false),
              t + QStringLiteral(" (3)"));
}

TEST(ContactRowStateTest, TooltipsButtonsAndTheFavouriteButtonFollowContactAndMode) {
    const auto one = listPerson(QStringLiteral("One"), {QStringLiteral("+15550100")});
    const auto two = listPerson(QStringLiteral("Two"), {QStringLiteral("+15550101"), QStringLiteral("+15550102")});
    const auto none = listPerson(QStringLiteral("None"));
    const auto result = listPerson(QStringLiteral("Found"), {QStringLiteral("+15550103")}, true);
    const auto favorite = listPerson(QStringLiteral("Fav"), {QStringLiteral("+15550104")}, false, true);
    // The environment the other cases copy before changing a field, so a difference in the result
    // comes from that field.
    VQX3ContactRowEnvironment full;
    full.anyMessagingProviderEnabled = true;

    // With a single number the call tooltip is one line that ends in the number, without the hint
    // about other addresses.
    const auto s1 = VQX3ContactRowState::forContact(one, full, true, true, true);
    EXPECT_FALSE(s1.callTooltip.contains(QLatin1Char('\n'))) << s1.callTooltip.toStdString();
    EXPECT_TRUE(s1.callTooltip.endsWith(QStringLiteral(" +15550100"))) << s1.callTooltip.toStdString();
    // Showing and enabling are separate answers: the message button is visible here because a
    // provider is enabled, and yet it cannot be used.
    EXPECT_TRUE(s1.callEnabled && s1.videoEnabled && s1.callVisible && s1.imVisible);
    EXPECT_FALSE(s1.imEnabled) << "messaging is not available";
    EXPECT_EQ(s1.imTooltip, QStringLiteral("There is a problem \nwith messaging service"));
    EXPECT_EQ(s1.contactButton, VQX3ContactRowState::ContactButton::NotFavorite);
    EXPECT_EQ(s1.contactButtonTooltip, QStringLiteral("Add to Favorites"));

    // With two numbers the tooltip names the first one, and a second line points to the others.
    const auto s2 = VQX3ContactRowState::forContact(two, full, true, true, true);
    EXPECT_TRUE(s2.callTooltip.contains(QStringLiteral("+15550101\nRight click for other addresses")))
        << s2.callTooltip.toStdString();

    // Without a number there is nothing to call, so both buttons are disabled and the tooltip is
    // empty rather than ending in a missing number.
    const auto s3 = VQX3ContactRowState::forContact(none, full, true, true, true);
    EXPECT_FALSE(s3.callEnabled || s3.videoEnabled);
    EXPECT_TRUE(s3.callTooltip.isEmpty());

    auto shared = full;
    // Only the enabled flag is set. The connected flag keeps its default, which has to be true for
    // the next call to behave as connected.
    shared.sharedControlEnabled = true;
    const auto s4 = VQX3ContactRowState::forContact(one, shared, true, true, true);
    EXPECT_EQ(s4.callTooltip, s1.callTooltip) << "connected to the desk phone";
    // Shared control leaves the audio call as it was and changes the video tooltip.
    EXPECT_EQ(s4.videoTooltip, QStringLiteral("Video is disabled in the current mode"));
    // Now the desk phone is lost as well, and the call tooltip begins with the reason.
    shared.sharedControlConnected = false;
    EXPECT_TRUE(VQX3ContactRowState::forContact(one, shared, true, true, true)
                    .callTooltip.startsWith(QStringLiteral("Desk phone is not available")));

    auto meetingOnly = full;
    // Forbidding calls hides the two call buttons instead of disabling them, and leaves the
    // message and more buttons where they are.
    meetingOnly.callingAllowed = false;
    const auto s5 = VQX3ContactRowState::forContact(one, meetingOnly, true, true, true);
    EXPECT_FALSE(s5.callVisible || s5.videoVisible);
    EXPECT_TRUE(s5.moreVisible && s5.imVisible);

    // A search result is not yet in the contact list, so its button offers adding the contact in
    // place of marking a favorite.
    const auto s6 = VQX3ContactRowState::forContact(result, full, true, false, true);
    EXPECT_EQ(s6.contactButton, VQX3ContactRowState::ContactButton::AddContact);
    EXPECT_EQ(s6.contactButtonTooltip, QStringLiteral("Add to contacts"));
    EXPECT_TRUE(s6.contactButtonEnabled);

    // A favorite keeps its button in a resting row, still enabled and ready to remove the mark,
    // while the call and more buttons are gone. The same resting row for a contact that is no
    // favorite shows no such button.
    const auto resting = VQX3ContactRowState::forContact(favorite, full, false, true, false);
    EXPECT_EQ(resting.contactButton, VQX3ContactRowState::ContactButton::FavoriteResting);
    EXPECT_TRUE(resting.contactButtonEnabled);
    EXPECT_EQ(resting.contactButtonTooltip, QStringLiteral("Remove from Favorites"));
    EXPECT_FALSE(resting.callVisible || resting.moreVisible);
    EXPECT_EQ(VQX3ContactRowState::forContact(one, full, false, true, false).contactButton,
              VQX3ContactRowState::ContactButton::Hidden);
}

// messagingState gives its answer through two output arguments, enabled and tooltip, and both have
// to be written in each case.
TEST(ContactRowStateTest, GroupMessagingIsEnabledOnlyWithAServiceAndAMemberToMessage) {
    struct Case {
        bool service;
        qsizetype members;
        qsizetype valid;
        bool enabled;
        const char* tooltip;
    };
    // One member with an address is enough to go on, as 2 valid of 3 shows. An empty group is
    // disabled without a reason in its tooltip, and a missing service comes first even when all 3
    // members are valid.
    const Case cases[] = {
        {true, 3, 2, true, "Start a group conversation."},
        {true, 3, 0, false, "All contacts in this group do not have messaging addresses"},
        {true, 0, 0, false, ""},
        {false, 3, 3, false, "There is a problem with messaging service"},
    };
    for (const auto& c : cases) {
        // Starts from the opposite of the expected value, and the tooltip from a text no case
        // expects. A function that left either one untouched would fail, also in the case that
        // expects an empty tooltip.
        bool enabled = !c.enabled;
        QString tooltip = QStringLiteral("stale");
        VQX3ContactGroupRowState::messagingState(c.service, c.members, c.valid, enabled, tooltip);
        EXPECT_EQ(enabled, c.enabled) << c.members << " " << c.valid;
        EXPECT_EQ(tooltip, QLatin1String(c.tooltip)) << c.members << " " << c.valid;
    }
    // Members without a validated address are never counted as valid.
    const auto [valid, invalid] = VQX3ContactGroupRowState::classifyMembers({listPerson(QStringLiteral("A")), nullptr});
    EXPECT_TRUE(valid.isEmpty());
    // The contact without an address and the null entry both count as invalid. A null member is
    // neither skipped nor followed.
    EXPECT_EQ(invalid.size(), 2);
}

TEST(ContactListDropTest, OnlyAnEightByteCallIdIsReadFromACallDrag) {
    struct Case {
        QByteArray bytes;
        bool read;
    };
    // Eight different bytes, so a value read in the wrong order or cut short could not equal it.
    quint64 id = 0x0102030405060708ULL;
    QByteArray eight(sizeof id, '\0');
    // Copies the number in the machine's own byte order, and the check below expects the reader to
    // get the same number back.
    std::memcpy(eight.data(), &id, sizeof id);
    // Lengths 8, 7, 9 and 0: one byte too few and one too many are refused alike, so the payload
    // is never cut or padded to fit.
    const Case cases[] = {{eight, true}, {eight.left(7), false}, {eight + 'x', false}, {QByteArray(), false}};
    for (const auto& c : cases) {
        QMimeData data;
        data.setData(VQX3ContactsTableViewBaseDataProvider::CallIdPasteboardType, c.bytes);
        const auto read = VQX3ContactsTableViewBaseDataProvider::callIdFromMimeData(&data);
        EXPECT_EQ(read.has_value(), c.read) << c.bytes.size();
        // The value is looked at only when there is one; reading an empty optional would be
        // undefined.
        if (read) {
            EXPECT_EQ(*read, id);
        }
    }
    // A drag from another program is refused before anything is looked up.
    VQX3ContactsTableViewBaseDataProvider provider(TestSupport::defaultContainerMainWindowSession());
    QMimeData data;
    // The payload is the valid one from above, so its length is not what gets this drop refused.
    data.setData(VQX3ContactsTableViewBaseDataProvider::CallIdPasteboardType, eight);
    EXPECT_FALSE(provider.transferDroppedCall(&data, false, 0));
}

// Keeps the text of the current notice in a string instead of drawing it. An empty string means
// that nothing is shown, which is why cancelling just clears it.
class RecordingTooltips : public VQX3TooltipPresenter {
public:
    using VQX3TooltipPresenter::showTooltipForView;
    void showTooltipForView(QWidget*, const QRectF&, const QString& message, double delay) override {
        shown = message;
        // Kept apart from the text, so it can still be read after the notice has been cancelled.
        lastDelay = delay;
    }
    void cancelCurrentTooltip() override { shown.clear(); }
    double tooltipMaxWidth() const override { return 0; }
    void setTooltipMaxWidth(double) override {}
    bool isTooltipShown() const override { return !shown.isEmpty(); }
    QString shownMessage() const override { return shown; }
    QString shown;
    // Starts at a value that is no delay, so the 0 expected later can only come from a real call.
    double lastDelay = -1;
};

// Only a finished section with more matches than it lists offers the information button;
// a click (or a screen reader's press) shows the notice at once, and the pointer leaving
// the button, or the button moving to another header, takes it away.
TEST(ContactSearchHeaderTest, TheInformationButtonOfMoreMatchesShowsItsNoticeUntilThePointerLeaves) {
    // Has to come before the list makes its hover view, because the recorder is later read back
    // from that view.
    VQX3TooltipPresenter::setFactory([] { return std::make_shared<RecordingTooltips>(); });
    using Provider = VQX3ContactsTableViewBaseDataProvider;
    QStandardItemModel model;
    // Appends a header row with the roles that the list's delegate reads. The model takes over the
    // item, so nothing needs deleting here.
    const auto header = [&](bool loading, bool more) {
        auto* item = new QStandardItem(QStringLiteral("Enterprise Directory"));
        item->setData(int(Kind::SearchHeader), Provider::KindRole);
        item->setData(loading, Provider::LoadingRole);
        item->setData(more, Provider::MoreMatchesRole);
        item->setData(QSize(0, 38), Qt::SizeHintRole);
        model.appendRow(item);
    };
    header(false, true);  // 0: more matches
    header(true, true);   // 1: still searching
    header(false, false); // 2: all found listed
    header(false, true);  // 3: more matches again
    VQX3RowListView list;
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    // The list is passed as parent, so it deletes the delegate.
    list.setRowDelegate(new VQX3ContactListRowDelegate(session->sharedAudioFeatureManager(),
                                                       session->sharedVideoFeatureManager(), &list));
    list.setModel(&model);
    list.resize(320, 200);
    list.show();
    // The checks on visibility and geometry below need a window that is really on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    // Row 1 has more matches but is still loading, and row 2 is finished but has no more. Each
    // lacks one of the two conditions, so no hover view is made.
    for (int row : {1, 2}) {
        list.setHoveredIndex(model.index(row, 0));
        EXPECT_EQ(list.hoverView(), nullptr) << row;
    }
    list.setHoveredIndex(model.index(0, 0));
    auto* view = qobject_cast<VQX3ContactSearchHeaderRowView*>(list.hoverView());
    ASSERT_NE(view, nullptr);
    auto* info = view->findChild<VQX3HoverButton*>(VQX3AutomationContactSearchInfoButtonIdentifier);
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->isVisible());
    // The button sits at the header's right end, 5 points in.
    const QRect rowRect = list.visualRect(model.index(0, 0));
    // Mapped to the viewport because visualRect uses its coordinates; positions from different
    // widgets could not be subtracted.
    const QRect onList(info->mapTo(list.viewport(), QPoint(0, 0)), info->size());
    // QRect::right() lies one less than left plus width. Both sides have that same shift, so the
    // difference is the exact margin.
    EXPECT_EQ(rowRect.right() - onList.right(), VQX3ContactSearchHeaderRowView::InfoButtonRightMargin);
    EXPECT_FALSE(info->accessibleName().isEmpty());
    // Saves a picture of the list only when the variable names a folder. No check depends on it.
    if (const QByteArray folder = qgetenv("LORIMEL_GRAB_DIR"); !folder.isEmpty()) {
        list.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/contact-search-headers.png"));
    }
    // The cast gives null if the view's presenter did not come from the factory set above, and the
    // next line stops the test then.
    auto* tooltips = dynamic_cast<RecordingTooltips*>(view->tooltipHandler());
    ASSERT_NE(tooltips, nullptr);

    // The pointer comes onto the button and clicks it.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), info->mapToGlobal(QPointF(5, 5)));
    // Enter and leave are sent as events made by hand, so the result does not depend on where the
    // real pointer is. sendEvent delivers at once, and the effect can be checked on the next line.
    QApplication::sendEvent(info, &enter);
    QTest::mouseClick(info, Qt::LeftButton);
    EXPECT_EQ(tooltips->shown, QStringLiteral("There are more matches.\nPlease refine your search."));
    EXPECT_EQ(tooltips->lastDelay, 0.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(info, &leave);
    EXPECT_TRUE(tooltips->shown.isEmpty()) << "leaving the button cancels the notice";

    // Presses the button through its accessibility interface, with no pointer on it. Both the
    // interface and its actions can be null, so they are checked before use.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(info);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(tooltips->shown.isEmpty()) << "a screen reader's press shows it too";
    // Row 3 also has more matches and offers the button again, so the notice must vanish because
    // the header changed and not because the button went away.
    list.setHoveredIndex(model.index(3, 0));
    EXPECT_TRUE(tooltips->shown.isEmpty()) << "another header does not keep the notice";
    // The factory is shared by the whole process. An empty function takes the recorder out for
    // later tests.
    VQX3TooltipPresenter::setFactory({});
}

} // namespace contact_list_layout
