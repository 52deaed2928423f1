/*
 * Exercises a history group: a VQX3CallLogItem starts from one call entry and may take in further
 * entries by merging. Each test builds entries with entry() or copies of them, wraps or merges
 * them, and reads back what the group derives: texts, names, images, latest member, matching
 * endpoint and permission to call. The user name and the call gates reach the class through static
 * providers, which the fixture installs before a test and clears after it. A test can therefore
 * steer them by replacing a provider or changing a fixture flag, without a running call engine.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/CallHistory/VQX3CallLogItem.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Meetings/VQX3VerdakDialRequest.h"

#include "CallLogEntries.h"

#include <gtest/gtest.h>

namespace {

using namespace CallLogEntries;

class CallLogItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        VQX3CallLogItem::setSipUsernameProvider([] { return QStringLiteral("4100"); });
        // The lambda reads the two flags when it is called, not when it is installed, so a test
        // can close a gate in its body after SetUp has run. The second argument does not influence
        // the answer.
        VQX3CallLogItem::setCallGatesProvider([this](bool video, bool) { return video ? videoOpen : audioOpen; });
    }
    void TearDown() override {
        // The providers are static and outlive a single test, while the gates lambda holds a
        // pointer to this fixture. Clearing them here keeps later calls from reaching a destroyed
        // fixture.
        VQX3CallLogItem::setSipUsernameProvider({});
        VQX3CallLogItem::setCallGatesProvider({});
    }
    bool audioOpen = true;
    bool videoOpen = true;
};

} // namespace

TEST_F(CallLogItemTest, DurationTexts) {
    // Fractions are cut, not rounded: 59.9 stays at 00:59. The hour field appears from 3600
    // seconds on and does not wrap at a day, so 90000 / 3600 gives 25:00:00. 3725 splits into 3600
    // + 2 * 60 + 5, and a negative duration reads as zero.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {{0, "00:00"},       {59.9, "00:59"},     {90, "01:30"}, {3600, "01:00:00"},
                 {3725, "01:02:05"}, {90000, "25:00:00"}, {-5, "00:00"}};
    for (const auto& c : cases) {
        EXPECT_EQ(VQX3CallLogItem::durationDescriptionForSeconds(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST_F(CallLogItemTest, MergeRules) {
    // The base for the cases below: kind 1, number 5000, owner 4100, on Monday. The first case
    // differs just in id and time of day; each refused case changes one deciding field, so a wrong
    // answer points at a single rule.
    VQX3CallLogItem group(entry(1, 1, QStringLiteral("5000"), Monday, QStringLiteral("4100")));
    const struct {
        const char* what;
        KXCallLogItemPtr item;
        bool merges;
    } cases[] = {
        {"same owner, number, kind and day",
         entry(2, 1, QStringLiteral("5000"), Monday.addSecs(3600), QStringLiteral("4100")), true},
        {"another kind", entry(3, 3, QStringLiteral("5000"), Monday, QStringLiteral("4100")), false},
        {"another owner", entry(4, 1, QStringLiteral("5000"), Monday, QStringLiteral("4200")), false},
        {"another number", entry(5, 1, QStringLiteral("5001"), Monday, QStringLiteral("4100")), false},
        {"another day", entry(6, 1, QStringLiteral("5000"), Monday.addDays(1), QStringLiteral("4100")), false},
        {"no end time",
         [] {
             // entry() derives an end from a valid start, so an entry without one has to be made
             // by copying and then clearing the field. Kind, number, owner and day still match the
             // group, which leaves the end time as the reason for the refusal.
             auto e =
                 std::make_shared<KXCallLogItem>(*entry(7, 1, QStringLiteral("5000"), Monday, QStringLiteral("4100")));
             e->endTime = QDateTime();
             return KXCallLogItemPtr(e);
         }(),
         false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(group.canMerge(*c.item), c.merges) << c.what;
    }
}

TEST_F(CallLogItemTest, AbsentAndEmptyOwnersGroupAlike) {
    // entry() gives a null owner string by default, and the third entry passes an empty one. The
    // two differ for isNull() but have to count as the same owner, or calls on the user's own line
    // would split into two groups.
    VQX3CallLogItem absent(entry(1, 1, QStringLiteral("5000"), Monday));
    EXPECT_TRUE(absent.canMerge(*entry(2, 1, QStringLiteral("5000"), Monday)));
    EXPECT_TRUE(absent.canMerge(*entry(3, 1, QStringLiteral("5000"), Monday, QStringLiteral(""))));
    // Both entries have equal, null numbers, so a plain comparison of the numbers would merge
    // them. The expected refusal keeps unrelated calls without a number from collapsing into one
    // group.
    auto noNumber = entry(4, 1, QString(), Monday);
    EXPECT_FALSE(VQX3CallLogItem(noNumber).canMerge(*entry(5, 1, QString(), Monday))) << "no number, no match";
}

TEST_F(CallLogItemTest, TheLatestMemberIsTheOneThatStartedLast) {
    // The group starts with the later call, two hours after Monday's base time, and then takes an
    // older one. Start date and duration must still come from record 1 with its 10 seconds, so the
    // order of merging does not decide which member is the latest.
    VQX3CallLogItem group(entry(1, 1, QStringLiteral("5000"), Monday.addSecs(7200), QString(), 10));
    group.addCallLogItem(entry(2, 1, QStringLiteral("5000"), Monday, QString(), 20)); // older, merged later
    EXPECT_EQ(group.mergedCount(), 2);
    EXPECT_EQ(group.latestItem()->recordId, 1);
    EXPECT_EQ(group.startDate(), Monday.addSecs(7200));
    EXPECT_EQ(group.durationDescription(), QStringLiteral("00:10"));

    // Merging an updated copy refreshes the member in place.
    auto updated = std::make_shared<KXCallLogItem>(*entry(2, 1, QStringLiteral("5000"), Monday.addSecs(9000)));
    // The copy has the known id 2, so the count stays at 2. Its start moves from 0 to 9000 seconds
    // after Monday, past the 7200 of record 1, which makes record 2 the latest member.
    group.addCallLogItem(updated);
    EXPECT_EQ(group.mergedCount(), 2);
    EXPECT_EQ(group.latestItem()->recordId, 2);
    // A group of two equals a group made from the updated entry alone, so equality does not depend
    // on the number of members.
    EXPECT_TRUE(group.isEqual(VQX3CallLogItem(updated)));
}

TEST_F(CallLogItemTest, NamesOfPartiesGroupsAndRooms) {
    auto unknown = std::make_shared<KXCallLogItem>(*entry(1, 1, QStringLiteral("5000"), Monday));
    // Replaces the participant that entry() added. Name and number are both filled in, yet source
    // type 3 must lead to the placeholder instead of either of them.
    unknown->remoteParticipants = {
        {KXCallLogParticipantSourceType(3), QStringLiteral("Hidden"), QStringLiteral("5000")}};
    EXPECT_EQ(VQX3CallLogItem(unknown).recipientDisplayNameForContact(nullptr), QStringLiteral("Unknown"));

    VQX3CallLogItem byNumber(entry(2, 1, QStringLiteral("5000"), Monday));
    EXPECT_EQ(byNumber.recipientDisplayNameForContact(nullptr), QStringLiteral("5000"));
    byNumber.addCallLogItem(entry(3, 1, QStringLiteral("5000"), Monday.addSecs(60)));
    byNumber.addCallLogItem(entry(4, 1, QStringLiteral("5000"), Monday.addSecs(120)));
    EXPECT_EQ(byNumber.recipientDisplayNameForContact(nullptr), QStringLiteral("5000 (3)"));
    EXPECT_EQ(byNumber.mergedCallLogItemsArray().first()->recipientDisplayNameForContact(nullptr),
              QStringLiteral("5000"))
        << "a member never gets the count";

    // The remote number looks like an address here, and the room name has to win over it.
    auto room = std::make_shared<KXCallLogItem>(*entry(5, 4, QStringLiteral("room@portal"), Monday));
    room->virtualRoomName = QStringLiteral("Design Review");
    room->conferenceId = QStringLiteral("778899");
    VQX3CallLogItem portal(room);
    EXPECT_EQ(portal.recipientDisplayNameForContact(nullptr), QStringLiteral("Design Review"));
    auto again = std::make_shared<KXCallLogItem>(*room);
    // The copy needs an id of its own. With id 5 it would refresh the existing member, as an
    // updated copy does, and the count of 2 would not appear.
    again->recordId = 6;
    portal.addCallLogItem(again);
    EXPECT_EQ(portal.recipientDisplayNameForContact(nullptr), QStringLiteral("Design Review (2)"));
}

TEST_F(CallLogItemTest, ImagesAndAutomationIdentifiersByKind) {
    // Kinds 1 and 2 share an image but not an identifier, while 3 and 6 share both. Kind 5 has an
    // identifier without an image, and the unknown kind 9 must give empty strings for both.
    const struct {
        int type;
        const char* image;
        QString automation;
    } cases[] = {
        {1, "main-history-missed", VQX3AutomationCallLogsMissedRedialButtonIdentifier},
        {2, "main-history-missed", VQX3AutomationCallLogsRedirectedRedialButtonIdentifier},
        {3, "main-history-incoming", VQX3AutomationCallLogsIncomingRedialButtonIdentifier},
        {4, "main-history-outgoing", VQX3AutomationCallLogsOutgoingRedialButtonIdentifier},
        {5, "", VQX3AutomationCallLogsTransferredRedialButtonIdentifier},
        {6, "main-history-incoming", VQX3AutomationCallLogsIncomingRedialButtonIdentifier},
        {9, "", QString()},
    };
    for (const auto& c : cases) {
        // The values as the history file stores them.
        const auto type = static_cast<KXCallLogActionType>(c.type);
        EXPECT_EQ(VQX3CallLogItem::imageForCallLogItemType(type), QString::fromLatin1(c.image)) << c.type;
        EXPECT_EQ(VQX3CallLogItem::automationIdForCallLogItemType(type), c.automation) << c.type;
    }
}

TEST_F(CallLogItemTest, BridgedLineIsDecidedOnceByDialableOwner) {
    EXPECT_FALSE(VQX3CallLogItem(entry(1, 3, QStringLiteral("5000"), Monday)).hasBridgedLine(VQX3CallEngineSettings()));
    // SetUp provides 4100 as the user name. The owner is written as a full SIP address, so it
    // counts as the user's own line just if its dialable part is compared and not the whole text.
    EXPECT_FALSE(VQX3CallLogItem(entry(2, 3, QStringLiteral("5000"), Monday, QStringLiteral("sip:4100@lorimel.test")))
                     .hasBridgedLine(VQX3CallEngineSettings()));
    VQX3CallLogItem shared(entry(3, 3, QStringLiteral("5000"), Monday, QStringLiteral("4200")));
    EXPECT_TRUE(shared.hasBridgedLine(VQX3CallEngineSettings()));
    // From here on the user name equals the owner 4200, so a fresh comparison would say that the
    // line is not bridged. The answer staying true shows that it was stored by the first call.
    VQX3CallLogItem::setSipUsernameProvider([] { return QStringLiteral("4200"); });
    EXPECT_TRUE(shared.hasBridgedLine(VQX3CallEngineSettings())) << "the first answer is kept";
}

TEST_F(CallLogItemTest, PreferredEndpointMatchesPhoneNumbersByDialableString) {
    VQX3CallLogItem item(entry(1, 3, QStringLiteral("+1 (555) 010-2000"), Monday));
    // Stripped of punctuation, the entry's number and the phone endpoint are both 15550102000. The
    // mail address carries the same digits and stands first, so a match that ignored the
    // endpoint's type would pick it. The found address keeps its own formatting.
    const QList<VQX3ContactEndpoint> endpoints = {
        VQX3ContactEndpoint(2, false, QStringLiteral("Mail"), QStringLiteral("15550102000@mail.test"), false, false,
                            false),
        VQX3ContactEndpoint(0, false, QStringLiteral("Phone"), QStringLiteral("1-555-010-2000"), false, false, false),
    };
    const auto found = item.findPreferedEndpoint(endpoints);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->address(), QStringLiteral("1-555-010-2000"));
    EXPECT_FALSE(item.findPreferedEndpoint({endpoints.first()}).has_value());
}

TEST_F(CallLogItemTest, CallPermissionsAndRejoin) {
    audioOpen = false;
    const auto session = std::make_shared<TestSupport::DefaultContainerCallsSession>();
    const auto& audioGates = session->audioFeatureManager();
    VQX3CallLogItem plain(entry(1, 3, QStringLiteral("5000"), Monday));
    EXPECT_FALSE(plain.canMakeAudioCall(audioGates));

    auto meeting = std::make_shared<KXCallLogItem>(*entry(2, 4, QStringLiteral("room@portal"), Monday));
    meeting->conferenceId = QStringLiteral("778899");
    meeting->conferencePasscode = QStringLiteral("1234");
    meeting->portalURL = QUrl(QStringLiteral("https://portal.lorimel.test"));
    meeting->localUserName = QStringLiteral("Alice");
    meeting->isPresentationOnlyMode = true;
    VQX3CallLogItem portal(meeting);
    EXPECT_TRUE(portal.canMakeAudioCall(audioGates)) << "a portal meeting can be rejoined while audio calls are closed";
    EXPECT_TRUE(portal.isChangePresentationOnlyModeAllowed());

    // The copy keeps what makes the meeting rejoinable and adds the private caller. That flag has
    // to win over rejoining, and for video it is the deciding difference too, since videoOpen is
    // still true.
    auto hidden = std::make_shared<KXCallLogItem>(*meeting);
    hidden->isCallerPrivate = true;
    EXPECT_FALSE(VQX3CallLogItem(hidden).canMakeAudioCall(audioGates));
    EXPECT_FALSE(VQX3CallLogItem(hidden).canMakeVideoCall(session->videoFeatureManager()));

    // The callback number comes from the argument, the dial string from the entry's remote number,
    // and the conference id, passcode, user name and presentation flag from the matching fields of
    // the meeting.
    const auto request = portal.verdakDialRequestWithCallbackNumber(QStringLiteral("4100"));
    EXPECT_EQ(request.conferenceID, QStringLiteral("778899"));
    EXPECT_EQ(request.conferencePasscode, QStringLiteral("1234"));
    EXPECT_EQ(request.callbackNumber, QStringLiteral("4100"));
    EXPECT_EQ(request.userName, QStringLiteral("Alice"));
    EXPECT_EQ(request.dialString, QStringLiteral("room@portal"));
    EXPECT_TRUE(request.allowsHTTPUA);
    EXPECT_TRUE(request.presentationOnlyMode);
}
