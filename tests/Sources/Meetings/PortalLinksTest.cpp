/*
 * Follows a portal link from its text to a join: the parser turns it into data, the factory
 * chooses between SIP and the portal's user agent, and the dialer reports the outcome to its
 * caller. The parser tests work on plain strings, while the factory and dialer tests first put a
 * settings scope in place. Two tests are driven by tables whose loops print the row's inputs, so a
 * failing row can be found. The dialer test checks when an answer arrives as well as what it says.
 */
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
#include "MeetingsTestSettings.h"

#include "Sources/Meetings/VQX3PortalURLParser.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Meetings/VQX3VerdakMeetingInfoFactory.h"

#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Tolerant mode lets Qt correct common mistakes in a link instead of giving up on it, so that odd
// input still reaches the parser. The result is null for a link the parser refuses.
std::shared_ptr<VQX3PortalURLData> parse(const char* link) {
    return VQX3PortalURLParser::parse(QUrl(QString::fromUtf8(link), QUrl::TolerantMode));
}

} // namespace

TEST(PortalLinksTest, PortalLinksGiveTheirActionBridgeNumberAndParameters) {
    struct Case {
        const char* link;
        bool accepted;
        VQX3PortalURLAction action;
        const char* bridge;
        const char* meetingID;
        bool presentationOnly;
    };
    using enum VQX3PortalURLAction;
    // Refused rows name just the link and false; their other members are zero-initialised, and the
    // loop moves on before reading them. The accepted rows show that scheme, action and parameter
    // names ignore case, that a repeated parameter takes its last value (meetingid=1 and then
    // MeetingID=2 gives 2), and that an unknown word such as maybe counts as no. A call needs a
    // bridge number, so MeetingID=678 by itself is refused, while DeviceManagement needs none.
    const Case cases[] = {
        {"vornu:call?12345&MeetingID=678&presentationOnly=yes", true, Call, "12345", "678", true},
        {"VORNU:CALL?12345", true, Call, "12345", "", false},
        {"vornu:///video?555&meetingid=1&MeetingID=2", true, Video, "555", "2", false},
        {"vornu://DeviceManagement", true, DeviceManagement, "", "", false},
        {"vornu:call", false},
        {"vornu:call?MeetingID=678", false},
        {"vornu:dial?123", false},
        {"https://portal.example.test/call?123", false},
        {"vornu:call?1&presentationOnly=maybe", true, Call, "1", "", false},
    };
    for (const Case& c : cases) {
        const auto data = parse(c.link);
        ASSERT_EQ(bool(data), c.accepted) << c.link;
        if (!data) {
            continue;
        }
        EXPECT_EQ(data->action, c.action) << c.link;
        EXPECT_EQ(data->bridgeNumber, QString::fromLatin1(c.bridge)) << c.link;
        EXPECT_EQ(data->meetingID, QString::fromLatin1(c.meetingID)) << c.link;
        EXPECT_EQ(data->presentationOnly, c.presentationOnly) << c.link;
    }

    const auto session = parse("vornu:DeviceManagement?session_id=abc");
    ASSERT_TRUE(session);
    EXPECT_EQ(session->sessionID, QStringLiteral("abc"));
    EXPECT_TRUE(session->meetingID.isEmpty());

    // Values keep a further "=", bad pieces are skipped, URLs are read as URLs.
    const auto full = parse("vornu:video?99&subject=a=b&&x==y&&portalURL=https://portal.example.test&"
                            "AcBrandingUrl=not%20a%20url&MeetingPasscode=s3cret&Unknown=1&");
    // The link as a whole is accepted although it contains an empty piece, a piece without a name,
    // an unknown parameter and a trailing separator.
    ASSERT_TRUE(full);
    EXPECT_EQ(full->subject, QStringLiteral("a=b"));
    EXPECT_EQ(full->portalURL, QUrl(QStringLiteral("https://portal.example.test")));
    // The text decodes to words with spaces, which do not make a URL. The field stays empty and
    // the rest of the link still counts.
    EXPECT_TRUE(full->ACBrandingURL.isEmpty());
    EXPECT_EQ(full->meetingPasscode, QStringLiteral("s3cret"));
    // The passcode is held in full in its field but left out of the text form, so printing the
    // data does not reveal it.
    EXPECT_FALSE(full->description().contains(QStringLiteral("s3cret")));
}

TEST(PortalLinksTest, AnEncodedSeparatorStaysInsideItsValue) {
    const auto data = parse("vornu:call?5000&subject=Sales%26Marketing&callbackURL=https%3A%2F%2Fx.example.test%2F"
                            "%3Fa%3D1%26MeetingID%3D666");
    // Pieces have to be split before they are percent-decoded. In the other order the subject
    // would end at Sales, and the MeetingID=666 inside the callback address would become a
    // parameter of the link itself.
    ASSERT_TRUE(data);
    EXPECT_EQ(data->subject, QStringLiteral("Sales&Marketing"));
    EXPECT_EQ(data->callbackURL, QUrl(QStringLiteral("https://x.example.test/?a=1&MeetingID=666")));
    EXPECT_TRUE(data->meetingID.isEmpty()) << "no parameter was smuggled in";
}

TEST(PortalLinksTest, IsMeetingURLDataNeedsABrandingAddressOrAMeetingOnAPortal) {
    VQX3PortalURLData data;
    data.ACBrandingURL = QUrl(QStringLiteral("https://portal.example.test/b.zip"));
    EXPECT_TRUE(data.isMeetingURLData());
    // A fresh object, so that the branding address above cannot satisfy the check. The ID alone is
    // not enough, and adding the portal is the one change that turns the answer.
    VQX3PortalURLData meeting;
    meeting.meetingID = QStringLiteral("1");
    EXPECT_FALSE(meeting.isMeetingURLData());
    meeting.portalURL = QUrl(QStringLiteral("https://portal.example.test"));
    EXPECT_TRUE(meeting.isMeetingURLData());
}

TEST(PortalLinksTest, TheWayToJoinFollowsTheHostTheDialStringAndWhatThePortalAllows) {
    MeetingsSettingsScope settings;
    struct Case {
        bool presentationOnly;
        bool sipAvailable;
        bool listed;
        bool dialString;
        bool httpAllowed;
        bool portal;
        int result; // -1 none, 0 SIP, 1 portal user agent
    };
    // The first three rows show the main rule: a listed host with a dial string is joined through
    // SIP, an unlisted one goes to the portal's user agent, and back to SIP if that is not
    // allowed. Presentation only prefers the portal even where SIP would do. With neither a dial
    // string nor permission for the portal's user agent, an unlisted host yields nothing. The last
    // row has no portal at all and still gives SIP, although SIP is marked unavailable.
    const Case cases[] = {
        {false, true, true, true, true, true, 0},     {false, true, false, true, false, true, 0},
        {false, true, false, true, true, true, 1},    {false, true, false, false, true, true, 1},
        {false, false, true, true, true, true, 1},    {true, true, true, true, true, true, 1},
        {false, true, false, false, false, true, -1}, {true, false, false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        const QUrl portal = !c.portal  ? QUrl()
                            : c.listed ? QUrl(QStringLiteral("https://meet.example.test/p"))
                                       : QUrl(QStringLiteral("https://portal.example.test/p"));
        // The listed flag goes in twice, as the host name chosen above and as the last argument,
        // and the two have to agree.
        const VQX3VerdakMeetingInfoFactory factory(portal, QStringLiteral("8200"), QStringLiteral("4711"),
                                                   c.dialString ? QStringLiteral("8200") : QString(),
                                                   VQX3VideoType::VideoEnabled, c.sipAvailable, c.listed);
        const auto info =
            factory.bestSuitableMeetingInfoWithUserName(QString(), c.presentationOnly, QString(), c.httpAllowed, false);
        // The table depends on the numeric values of the type, 0 for SIP and 1 for the portal's
        // user agent; -1 stands for a null result.
        const int result = info ? int(info->type()) : -1;
        EXPECT_EQ(result, c.result) << c.presentationOnly << c.sipAvailable << c.listed << c.dialString << c.httpAllowed
                                    << c.portal;
        if (info) {
            EXPECT_EQ(info->oneTimePin(), QStringLiteral("4711")) << "another room presents its PIN once";
            EXPECT_EQ(info->videoType(), VQX3VideoType::VideoEnabled);
        }
    }
    const VQX3VerdakMeetingInfoFactory own(QUrl(QStringLiteral("https://meet.example.test/p")), QStringLiteral("8200"),
                                           QStringLiteral("4711"), QString(), VQX3VideoType::NoVideo, true, true);
    // The last argument is now true, for the user's own room. The same 4711 goes in but does not
    // come out as a PIN, and SIP is chosen although the portal's user agent is allowed.
    const auto mine = own.bestSuitableMeetingInfoWithUserName(QString(), false, QString(), true, true);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->type(), VQX3VerdakMeetingInfo::SIPUA);
    EXPECT_TRUE(mine->pin().isEmpty());
    EXPECT_TRUE(mine->portalToken().isEmpty());
    EXPECT_EQ(mine->remoteAddress(), QStringLiteral("8200")) << "without an address the room id is dialled";
}

TEST(PortalLinksTest, AJoinThatCannotGoAheadStillAnswersItsCaller) {
    MeetingsSettingsScope settings;
    VQX3VerdakMeetingInfoFactory::setSipAvailableTest([] { return false; });
    const auto session = std::make_shared<TestSupport::DefaultContainerMeetingsSession>();
    // The portal's user agent, with no call engine to join through: a failure, reported later.
    VQX3VerdakDialRequest request;
    request.portalURL = QUrl(QStringLiteral("https://portal.example.test/p"));
    request.conferenceID = QStringLiteral("8200");
    std::optional<Error> failure;
    // Kept apart from the error, because an empty error means success and could not be told from
    // an answer that has not come yet.
    bool answered = false;
    const auto info =
        VQX3VerdakDialer::defaultDialer()->joinWithRequest(session, request, [&](const std::optional<Error>& e) {
            answered = true;
            failure = e;
        });
    ASSERT_TRUE(info);
    EXPECT_EQ(info->type(), VQX3VerdakMeetingInfo::HTTPUA);
    // The completion must not run inside the call: the caller gets the meeting info first and the
    // failure afterwards.
    EXPECT_FALSE(answered);
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->domain(), KXErrorDomain);

    // Not allowed through the portal and no SIP: nothing to join, and still an answer.
    request.allowsHTTPUA = false;
    // Without this reset the answer to the first join would end the second wait at once.
    answered = false;
    EXPECT_FALSE(
        VQX3VerdakDialer::defaultDialer()->joinWithRequest(session, request, [&](const std::optional<Error>& e) {
            answered = true;
            failure = e;
        }));
    ASSERT_TRUE(TestSupport::runUntil([&] { return answered; }));
    EXPECT_EQ(failure->code(), KXErrorInvalidParameter);
    VQX3VerdakMeetingInfoFactory::setSipAvailableTest({});
}
