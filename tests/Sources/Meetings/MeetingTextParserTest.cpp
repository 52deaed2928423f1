/*
 * Checks how invitation text is turned into bridge numbers, access codes, rooms and web addresses.
 * The main test sends a table of texts through parsed(), each as a location or a body field, and
 * compares every part of the resulting location. The others call the phone number step, the static
 * normalisers and the detectors directly. The two tests that build parsers hold a
 * MeetingsSettingsScope while they run and also pass the same default settings to the parser.
 */
#include "MeetingsTestSettings.h"

#include "Sources/Meetings/VQX3MeetingLocationParser.h"
#include "Sources/Meetings/VQX3MeetingTextDetectors.h"

#include <gtest/gtest.h>

namespace {

// A row may stop early: members left out are value-initialised, so the row then expects that part
// to be empty.
struct ParsedCase {
    const char* text;
    qint64 field;
    QStringList bridges;
    QString accessCode; // null: none
    QString room;
    QString pin;
    QString portal;
    QString qof;
    QString cloud;
};

// The parser is a temporary that dies with this statement; the returned shared pointer keeps the
// location alive for the caller.
std::shared_ptr<VQX3MeetingLocation> parsed(const char* text, qint64 field) {
    return VQX3MeetingLocationParser(QString::fromUtf8(text), field, MeetingsSettingsScope::defaults())
        .parsedLocation();
}

} // namespace

TEST(MeetingTextParserTest, FindsBridgeNumbersCodesRoomsAndAddressesInInvitationTexts) {
    MeetingsSettingsScope settings;
    const qint64 L = VQX3MeetingLocationParser::LocationField;
    const qint64 B = VQX3MeetingLocationParser::BodyField;
    // A null string, not just an empty one: a row using it also fails when the code is empty but
    // not null.
    const QString none;
    // Some rows fix finer rules. Of two codes, 111 and 222, the first wins, and a number given
    // twice is listed once. In "+15550100100,,,4321#" one comma separates number and code and the
    // other two stay, giving ",,4321#". A full stop that ends the sentence does not belong to the
    // link before it.
    const ParsedCase cases[] = {
        {"Dial +1 (555) 010-0100, access code: 123 456,,", B, {"+1 (555) 010-0100"}, "123 456"},
        {"Access code: #123 456,,", L, {}, "123 456"},
        {"Conference line +1 555 010 0100 : 98765#", B, {"+15550100100"}, "98765#"},
        {"Press : # when asked", L, {}, none},
        {"Access code: 111 or the passcode: 222", B, {}, "111"},
        {"+15550100100,,,4321#", L, {"+15550100100"}, ",,4321#"},
        {"tel:+15550100100", B, {"+15550100100"}, none},
        {"+1 555 010 0100 or +1 555 010 0100", B, {"+15550100100"}, none},
        {"Call 030 1234 5678 or 030 8765 4321", B, {"03012345678", "03087654321"}, none},
        // Dates and clock times are not telephone numbers.
        {"Tuesday, March 3, 2026 10:00 AM - 11:00 AM, 2026-03-03T10:00:00Z, 03/03/2026", B, {}, none},
        {"Room 2.14, building 5", L, {}, none},
        // A room label gives a room in the location field only.
        {"Meeting room 4321", L, {}, none, "4321"},
        {"Meeting room 4321", B, {}, none},
        {"Meeting room 777 https://video.example.test/join", L, {}, none, "777", {}, "https://video.example.test/join"},
        // Portal links carry the room and its PIN.
        {"https://portal.example.test/meet?ID=1234*5678",
         B,
         {},
         none,
         "1234",
         "5678",
         "https://portal.example.test/meet?ID=1234*5678"},
        {"https://verdak.example.test/j?ID=42***99.",
         B,
         {},
         none,
         "42",
         "99",
         "https://verdak.example.test/j?ID=42***99"},
        {"https://portal.example.test/rooms/recording?ID=1", B, {}, none},
        {"https://other.example.test/x?ID=1234", B, {}, none},
        {"https://other.example.test/x?participantCode=4455", B, {}, "4455"},
        // Conference-server addresses only on hosts of the dial list, with a numeric path.
        {"https://meet.example.test/12345", B, {}, none, {}, {}, {}, "https://meet.example.test/12345"},
        {"https://meet.example.test:8443/a/b?participantCode=77",
         B,
         {},
         "77",
         {},
         {},
         {},
         "https://meet.example.test:8443/a/b?participantCode=77"},
        {"https://meet.example.test/12a45", B, {}, none},
        {"https://elsewhere.example.test/12345", B, {}, none},
        {"Join at https://meet.lorimel.cloud/abc-def-ghi.",
         B,
         {},
         none,
         {},
         {},
         {},
         {},
         "https://meet.lorimel.cloud/abc-def-ghi"},
    };
    for (const ParsedCase& c : cases) {
        // The expectations below do not stop the loop, so each failure needs the row's text to be
        // traced back.
        SCOPED_TRACE(c.text);
        // A text in which nothing is found must still give a location object, because the checks
        // below use it directly.
        const auto location = parsed(c.text, c.field);
        EXPECT_EQ(location->bridgeNumbers(), c.bridges);
        EXPECT_EQ(location->accessCode(), c.accessCode);
        // QString compares null and empty as equal, so the line above cannot tell "no code" from
        // an empty code; this one can.
        EXPECT_EQ(location->accessCode().isNull(), c.accessCode.isNull());
        EXPECT_EQ(location->verdakMeetingLocation()->virtualRoom(), c.room);
        EXPECT_EQ(location->verdakMeetingLocation()->virtualRoomPin(), c.pin);
        EXPECT_EQ(location->verdakMeetingLocation()->URL().toString(), c.portal);
        EXPECT_EQ(location->qofURL().toString(), c.qof);
        EXPECT_EQ(location->cloudMeetingURL().toString(), c.cloud);
    }
}

TEST(MeetingTextParserTest, ANumberFollowedByWordsKeepsTheCodeAfterTheWords) {
    MeetingsSettingsScope settings;
    VQX3MeetingLocationParser parser(QString(), VQX3MeetingLocationParser::BodyField,
                                     MeetingsSettingsScope::defaults());
    // The text goes straight to the phone number step, so the result owes nothing to the
    // detectors. The words between number and digits are dropped: "5550100199 ext. 123" gives the
    // code "123".
    parser.parsePhoneNumber(QStringLiteral("Call 5550100199 ext. 123"));
    EXPECT_EQ(parser.parsedLocation()->bridgeNumbers(), QStringList{QStringLiteral("5550100199")});
    EXPECT_EQ(parser.parsedLocation()->accessCode(), QStringLiteral("123"));
    // "[" is no letter: the code stays with the number.
    VQX3MeetingLocationParser other(QString(), VQX3MeetingLocationParser::BodyField, MeetingsSettingsScope::defaults());
    other.parsePhoneNumber(QStringLiteral("5550100199,[1]"));
    EXPECT_EQ(other.parsedLocation()->bridgeNumbers(), QStringList{QStringLiteral("5550100199")});
    EXPECT_EQ(other.parsedLocation()->accessCode(), QStringLiteral("[1]"));
}

TEST(MeetingTextParserTest, NormalisesNumbersRoomIdsAndPortalAddresses) {
    // Letters become keypad digits whatever their case: CALLNOW is 2-2-5-5-6-6-9. Separators at
    // the end are cut off. A letter without a key, such as É, voids the whole number instead of
    // being skipped.
    const std::pair<const char*, const char*> numbers[] = {
        {"1-800-CALLNOW", "1-800-2255669"},
        {"1-800-callnow", "1-800-2255669"},
        {"0800-CALLNOW", "0800-2255669"},
        {"555 0100 ;/  ", "555 0100"},
        {",;", nullptr},
        {"0800-ÉCOLE", nullptr},
    };
    for (const auto& [text, expected] : numbers) {
        EXPECT_EQ(VQX3MeetingLocationParser::normalizePhoneNumber(QString::fromUtf8(text)),
                  expected ? QString::fromUtf8(expected) : QString())
            << text;
    }
    // Seven digits are refused and ten are accepted, and brackets, blanks and hyphens do not spoil
    // a number.
    EXPECT_FALSE(VQX3MeetingLocationParser::isValidPhoneNumber(QStringLiteral("555-0100")));
    EXPECT_TRUE(VQX3MeetingLocationParser::isValidPhoneNumber(QStringLiteral("(555) 010-0100")));

    // A run of stars of any length shown here parts room and PIN. A missing PIN is allowed, a
    // missing room is not.
    const std::tuple<const char*, const char*, const char*> ids[] = {
        {"1234*5678", "1234", "5678"}, {"1234***5678", "1234", "5678"}, {"1234", "1234", ""},
        {"1234*", "1234", ""},         {"*5678", nullptr, nullptr},
    };
    for (const auto& [text, room, pin] : ids) {
        const auto info = VQX3MeetingLocationParser::verdakVirtualRoomInfoWithID(QString::fromLatin1(text));
        if (!room) {
            EXPECT_FALSE(info) << text;
            continue;
        }
        // Must stop the test on failure, since the next lines dereference the result.
        ASSERT_TRUE(info) << text;
        EXPECT_EQ(info->virtualRoom(), QString::fromLatin1(room));
        EXPECT_EQ(info->virtualRoomPin(), QString::fromLatin1(pin));
    }
    // An address without a scheme gets https, and plain http is raised to https.
    EXPECT_EQ(VQX3MeetingLocationParser::normalizePortalUrl(QStringLiteral("portal.example.test/room/1")),
              QStringLiteral("https://portal.example.test/room/1"));
    EXPECT_EQ(VQX3MeetingLocationParser::normalizePortalUrl(QStringLiteral("http://portal.example.test/x")),
              QStringLiteral("https://portal.example.test/x"));
}

TEST(MeetingTextParserTest, DetectorsReportWhatTheyFoundWithItsRange) {
    const QString text =
        QStringLiteral("See (https://a.example.test/x?y=1), www.b.example.test. Call +1 (555) 010-0100.");
    const auto links = VQX3MeetingTextDetectors::links(text);
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[0].url.toString(), QStringLiteral("https://a.example.test/x?y=1"));
    // Start and length index the original text, so they must leave out the bracket that closes
    // after the link.
    EXPECT_EQ(text.mid(links[0].start, links[0].length), QStringLiteral("https://a.example.test/x?y=1"));
    EXPECT_EQ(links[1].url.toString(), QStringLiteral("http://www.b.example.test"));
    // Links are taken out first, so that digits inside an address cannot be read as a telephone
    // number.
    const auto numbers = VQX3MeetingTextDetectors::phoneNumbers(VQX3MeetingTextDetectors::removing(text, links));
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0].text, QStringLiteral("+1 (555) 010-0100"));
    // The day and the clock time count as two separate finds.
    EXPECT_EQ(VQX3MeetingTextDetectors::dates(QStringLiteral("on 12 March 2026 at 9:30 pm")).size(), 2);
}
