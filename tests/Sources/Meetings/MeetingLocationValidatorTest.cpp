/*
 * Checks how the place of a meeting becomes something to dial, to show and to join. The helpers
 * build a location from bridge numbers, a code and a portal room, and run a validator over it; the
 * results depend on the meetings settings, so each test puts its settings scope in place first.
 * The last test works one level up, where the click-to-join data chooses between a validator for
 * the location text and one for the invitation body. There a hook on the shared dialer stands in
 * for the portal, so the test decides when and how it answers.
 */
#include "MeetingsTestSettings.h"

#include "Sources/Meetings/VQX3ClickToJoinData.h"
#include "Sources/Meetings/VQX3MeetingLocationValidator.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The room is used only together with a portal: with an empty portal address both are left unset,
// whatever room was passed.
std::shared_ptr<VQX3MeetingLocation> location(const QStringList& bridges, const QString& accessCode,
                                              const QString& portal = QString(), const QString& room = QString()) {
    auto made = std::make_shared<VQX3MeetingLocation>();
    for (const QString& bridge : bridges) {
        made->addBridgeNumber(bridge);
    }
    made->setAccessCode(accessCode);
    if (!portal.isEmpty()) {
        made->verdakMeetingLocation()->setURL(QUrl(portal));
        made->verdakMeetingLocation()->setVirtualRoom(room);
    }
    return made;
}

// The factory may return null, and so may this helper. Callers that expect a validator use the
// result directly; the check for a missing application mode relies on the null.
std::shared_ptr<VQX3MeetingLocationValidator> validated(std::shared_ptr<VQX3MeetingLocation> place) {
    auto validator = VQX3MeetingLocationValidator::meetingLocationValidatorWithLocation(std::move(place), {}, {});
    if (validator) {
        validator->validate();
    }
    return validator;
}

// The default dialer outlives the test, while the hook refers to the test's locals. Clearing it in
// a destructor also covers an ASSERT that leaves the test early.
struct DialerHooks {
    ~DialerHooks() { VQX3VerdakDialer::defaultDialer()->setRequestValidator({}); }
};

} // namespace

TEST(MeetingLocationValidatorTest, DialStringsJoinTheBridgeNumberACommaAndTheCodesEachClosedByAPound) {
    VQX3MeetingsSettings values = MeetingsSettingsScope::defaults();
    values.conferenceParticipantCode = QStringLiteral("1111");
    values.conferenceModeratorCode = QStringLiteral("9999");
    MeetingsSettingsScope settings(values);
    const QString bridge = QStringLiteral("+1 (555) 010-0100");
    const QString none;
    // The number loses its spaces, brackets and dashes but keeps the plus. With no code there is
    // no comma either. In "1234,,5678" the pauses stay and each run of digits gets its pound;
    // ",,1234#" ends up with three commas, one for joining and two of its own, and its pound is
    // not doubled.
    const std::tuple<QString, const char*> cases[] = {
        {none, "+15550100100"},
        {QStringLiteral("123 456"), "+15550100100,123456#"},
        {QStringLiteral("1234,,5678"), "+15550100100,1234#,,5678#"},
        {QStringLiteral(",,1234#"), "+15550100100,,,1234#"},
        {QStringLiteral("1234#"), "+15550100100,1234#"},
        // The user's own conference: the moderator code in place of the participant code.
        {QStringLiteral("1111"), "+15550100100,9999#"},
        {QStringLiteral("1111,,22"), "+15550100100,1111#,,22#"},
    };
    for (const auto& [code, expected] : cases) {
        const auto validator = validated(location({bridge}, code));
        EXPECT_EQ(validator->dialString(), QString::fromLatin1(expected)) << code.toStdString();
        EXPECT_TRUE(validator->isJoinable());
    }
    // The same rule decides the swap to the moderator code: the participant code has to be the
    // whole code, so "1111,,22" does not count as the user's own conference.
    EXPECT_TRUE(validated(location({bridge}, QStringLiteral("1111")))->locationIsMyQofMeeting());
    EXPECT_FALSE(validated(location({bridge}, QStringLiteral("1111,,22")))->locationIsMyQofMeeting());

    // A room on a host reached by SIP is dialled by its number, whatever bridges exist.
    const auto room = validated(location({bridge}, QStringLiteral("42"), QStringLiteral("https://meet.example.test/r"),
                                         QStringLiteral("4321")));
    // Neither the bridge nor the code 42 appears in the result; the room number is both what is
    // dialled and what is shown.
    EXPECT_EQ(room->dialString(), QStringLiteral("4321"));
    EXPECT_EQ(room->displayableMeetingId(), QStringLiteral("4321"));
    EXPECT_EQ(room->meetingURL(), QUrl(QStringLiteral("https://meet.example.test/r")));
}

TEST(MeetingLocationValidatorTest, AccessCodesComeFromTheTextOrTheConferenceAddressAndShowWithoutPauses) {
    MeetingsSettingsScope settings;
    // The access code is left empty on purpose, so 55555 can only have come from the path of the
    // conference address.
    auto fromAddress = location({QStringLiteral("5550100100")}, QString());
    fromAddress->setQofURL(QUrl(QStringLiteral("https://meet.example.test/55555")));
    const auto validator = validated(fromAddress);
    EXPECT_EQ(validator->accessCode(), QStringLiteral("55555"));
    EXPECT_TRUE(validator->hasValidMeetingURL());

    // Leading pauses are dropped and a closing pound is kept. The nullptr stands for nothing to
    // show; QString treats null and empty as equal, so the comparison accepts either.
    const std::pair<const char*, const char*> shown[] = {{",,,4321", "4321"}, {",,,", nullptr}, {"12#", "12#"}};
    for (const auto& [code, expected] : shown) {
        EXPECT_EQ(validated(location({}, QString::fromLatin1(code)))->displayableAccessCode(),
                  expected ? QString::fromLatin1(expected) : QString())
            << code;
    }
    using V = VQX3MeetingLocationValidator;
    // A range is a start and a length. In ",,12#,34" the digits 12 start at index 2 and 34 at
    // index 6, each two characters long. Text without digits has no range.
    EXPECT_EQ(V::rangeOfAccessCode(QStringLiteral(",,12#,34")), V::Range(2, 2));
    EXPECT_EQ(V::rangeOfPassCode(QStringLiteral(",,12#,34")), V::Range(6, 2));
    EXPECT_FALSE(V::rangeOfAccessCode(QStringLiteral(",#,")));
}

TEST(MeetingLocationValidatorTest, WhatIsJoinableDependsOnTheApplicationModeAndThePortalsAnswer) {
    using Mode = VQXLApplicationMode;
    struct Case {
        Mode mode;
        bool bridge;
        bool portal;
        qint64 answer;
        bool joinable;
    };
    // In full mode a bridge is enough, even when the portal's answer is 2; a portal alone is
    // joinable with 0 but not with 2. In named-meeting mode bridges do not count and only the
    // portal decides. A guest can join neither way.
    const Case cases[] = {
        {Mode::Full, true, false, 0, true},
        {Mode::Full, false, true, 0, true},
        {Mode::Full, false, true, 2, false},
        {Mode::Full, true, true, 2, true},
        {Mode::NamedMeetingOnly, true, false, 0, false},
        {Mode::NamedMeetingOnly, false, true, 1, true},
        {Mode::NamedMeetingOnly, true, true, 2, false},
        {Mode::Guest, true, true, 0, false},
    };
    for (const Case& c : cases) {
        VQX3MeetingsSettings values = MeetingsSettingsScope::defaults();
        values.applicationMode = c.mode;
        MeetingsSettingsScope settings(values);
        const auto validator = validated(
            location(c.bridge ? QStringList{QStringLiteral("5550100100")} : QStringList{}, QString(),
                     c.portal ? QStringLiteral("https://other.example.test/p") : QString(), QStringLiteral("77")));
        ASSERT_TRUE(validator);
        // There is no portal location to answer for when the case has none. The answer is set
        // after validation, and isJoinable() takes it into account without validating again.
        if (validator->validVerdakLocation()) {
            validator->validVerdakLocation()->setReuqestToJoinAllowedResult(c.answer);
        }
        EXPECT_EQ(validator->isJoinable(), c.joinable) << static_cast<int>(c.mode) << c.bridge << c.portal << c.answer;
    }
    VQX3MeetingsSettings other = MeetingsSettingsScope::defaults();
    // With no application mode set and an empty location, the factory returns no validator at all.
    other.applicationMode = std::nullopt;
    MeetingsSettingsScope settings(other);
    EXPECT_FALSE(validated(location({}, QString())));
}

TEST(MeetingLocationValidatorTest, TheChoiceFollowsThePortalsAnswerAndOnlyTrustedPortalsAreAsked) {
    VQX3MeetingsSettings values = MeetingsSettingsScope::defaults();
    // The portal link in the body below is on this host, which is what allows its room to be asked
    // about.
    values.conferencePortalUri = QStringLiteral("https://portal.example.test");
    MeetingsSettingsScope settings(values);
    DialerHooks hooks;
    QStringList asked;
    // Keeps the dialer's completion instead of calling it, so the state before the answer can be
    // checked first.
    VQX3VerdakDialer::ValidationCompletion answer;
    VQX3VerdakDialer::defaultDialer()->setRequestValidator(
        [&](const QUrl& url, const QString& room, VQX3VerdakDialer::ValidationCompletion completion) {
            asked.append(url.host() + QLatin1Char('/') + room);
            answer = std::move(completion);
        });
    // The location text supplies a number and the code 4711; the body holds two portal links on
    // different hosts. Only the first is on the configured host, and its ID becomes the room 8200.
    const auto data = VQX3ClickToJoinData::make(
        QStringLiteral("+1 555 010 0100, access code: 4711"),
        QStringLiteral("Join: https://portal.example.test/meet?ID=8200 or https://evil.example.test/portal?ID=1"), {});
    QList<bool> seen;
    data->addJoinableObserver([&](bool joinable) { seen.append(joinable); });
    // Before the answer the portal room in the body wins over the location's number.
    ASSERT_TRUE(data->isJoinable());
    // The choice is compared by identity: the object in use is the body's validator itself.
    EXPECT_EQ(data->meetingLocationValidator(), data->validatedDetails());
    EXPECT_EQ(data->virtualRoom(), QStringLiteral("8200"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("portal.example.test/8200")});

    // The hook fills this in when the room is asked about; it has to be set before it can be
    // called.
    ASSERT_TRUE(answer);
    // The portal refuses the room. The choice moves to the location's validator, and observers
    // hear one "true", because the bridge number keeps the meeting joinable.
    answer(false, std::nullopt);
    EXPECT_EQ(seen, QList<bool>{true});
    EXPECT_EQ(data->meetingLocationValidator(), data->validatedLocation());
    EXPECT_EQ(data->dialString(), QStringLiteral("+15550100100,4711#"));
    EXPECT_EQ(data->accessNumber(), QStringLiteral("+15550100100"));

    // A link of any other portal host in an invitation is not contacted on its own.
    const auto foreign =
        VQX3ClickToJoinData::make(QString(), QStringLiteral("https://evil.example.test/portal?ID=1"), {});
    // The count is still the one request from the first invitation. The unasked link nevertheless
    // leaves the meeting joinable, since no refusal has come in.
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(foreign->isJoinable());

    // A cloud meeting only in the body; nothing at all.
    const auto cloud = VQX3ClickToJoinData::make(QString(), QStringLiteral("https://meet.lorimel.cloud/abc"), {});
    EXPECT_TRUE(cloud->isCloudMeeting());
    EXPECT_EQ(cloud->meetingLocationValidator(), cloud->validatedDetails());
    // With neither text there is no validator to choose, so the data reports not joinable and a
    // null dial string, not merely an empty one.
    const auto empty = VQX3ClickToJoinData::make(QString(), QString(), {});
    EXPECT_FALSE(empty->isJoinable());
    EXPECT_FALSE(empty->meetingLocationValidator());
    EXPECT_TRUE(empty->dialString().isNull());
}
