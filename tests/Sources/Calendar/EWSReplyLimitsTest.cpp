/*
 * Builds XML documents of exact size from small generators and checks both sides of the reply
 * limits. The first test hands them straight to the parser; the second sends two of them from the
 * test server through a client session, where the refusal must arrive as an error in the response.
 * Both tests also put a time limit on the outcome, because a refusal that comes slowly is a
 * failure too.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Calendar/VQX3EWSFolderRequests.h"
#include "Sources/Calendar/VQX3EWSReplyLimits.h"
#include "Sources/Calendar/VQX3EWSServerInfo.h"
#include "Sources/Calendar/VQX3EWSXMLNode.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

// The attribute names are numbered because XML forbids a repeated name, which would get the
// document refused for another reason. A count of 2 gives a0 and a1 on one element.
QByteArray elementWithAttributes(qsizetype count) {
    QByteArray document = "<r><e";
    for (qsizetype i = 0; i < count; ++i) {
        document += " a" + QByteArray::number(i) + "=\"v\"";
    }
    return document + "/></r>";
}

// No root is added around the elements, so depth is the exact number open at the innermost point.
QByteArray nested(qsizetype depth) { return QByteArray("<e>").repeated(depth) + QByteArray("</e>").repeated(depth); }

// The root is an element as well, so siblings(MaximumElements) holds MaximumElements + 1 of them.
QByteArray siblings(qsizetype count) { return "<r>" + QByteArray("<e/>").repeated(count) + "</r>"; }

} // namespace

TEST(EWSReplyLimitsTest, DocumentsBeyondTheLimitsAreRefusedBeforeTheyAreParsed) {
    using namespace VQX3EWSReplyLimits;
    const struct {
        const char* name;
        QByteArray document;
        bool parses;
    } cases[] = {
        {"attributes at the limit", elementWithAttributes(MaximumAttributesPerElement), true},
        {"one attribute too many", elementWithAttributes(MaximumAttributesPerElement + 1), false},
        // libxml2 spends minutes on this one alone.
        {"200,000 attributes", elementWithAttributes(200000), false},
        {"depth at the limit", nested(MaximumDepth), true},
        {"one level too deep", nested(MaximumDepth + 1), false},
        {"many elements", siblings(1000), true},
        {"one element too many", siblings(MaximumElements), false},
        // Markup inside quotes, comments and CDATA counts for nothing.
        {"quoted and hidden markup",
         "<r a=\"x=y/>\" b='=='><!-- <e a=1 b=2> --><![CDATA[<e><e><e>]]><?pi x=1?><e/></r>", true},
    };
    for (const auto& c : cases) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(VQX3EWSXMLNode::parse(c.document).has_value(), c.parses) << c.name;
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
    }
}

TEST(EWSReplyLimitsTest, AnOversizedOrHostileReplyIsRefusedQuicklyAsAnInvalidResponse) {
    EWSClientFixture fixture;
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("FCK"), QStringLiteral("Calendar")});
    auto serverInfo = VQX3EWSServerInfo::make(fixture.server.servicesURL());
    // One element around MaximumReplyBytes spaces is well formed and passes the limit by the 7
    // bytes of its tags, so size is the one thing against it.
    const QByteArray oversized = "<r>" + QByteArray(VQX3EWSReplyLimits::MaximumReplyBytes, ' ') + "</r>";
    for (const QByteArray& body : {oversized, elementWithAttributes(200000)}) {
        // Status 200 leaves the body as the cause of the error.
        fixture.server.failNext(QStringLiteral("GetFolder"), {200, body, QString()});
        int completions = 0;
        std::optional<Error> error;
        QElapsedTimer timer;
        timer.start();
        fixture.session->sendRequest(std::make_shared<VQX3EWSGetMainCalendarRequest>(*serverInfo),
                                     [&](const std::shared_ptr<VQX3EWSResponse>& response) {
                                         ++completions;
                                         error = response->error();
                                     });
        ASSERT_TRUE(TestSupport::runUntil([&] { return completions > 0; }, 30000));
        EXPECT_LT(timer.elapsed(), 20000);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(VQX3EWSError::hasCode(error, VQX3EWSErrorCode::InvalidResponse)) << body.size();
    }
}
