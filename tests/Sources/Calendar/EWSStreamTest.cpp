/*
 * Feeds raw bytes to a streaming response and to the splitter, and checks that the events do not
 * depend on where the reads end. A request creates the response, receiveStreamData() takes the
 * bytes and returns an error or nothing, and the delegate collects the item ids. The test
 * processes pending events before it looks at the delegate's record. The server URL only serves to
 * build the request; the bytes come from eventsDocument().
 */
#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Calendar/VQX3EWSStreamSplitter.h"
#include "Sources/Calendar/VQX3EWSStreamingRequests.h"
#include "Sources/Calendar/VQX3EWSServerInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Builds one complete answer with a single created event. The placeholders are filled by number,
// so id goes to %1 although %2 stands earlier in the text. The result is UTF-8, which gives the
// letters used below their two and three bytes.
QByteArray eventsDocument(const QString& id, const QString& status = QStringLiteral("OK")) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap11:Envelope "
               "xmlns:soap11=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap11:Body><m:GetStreamingEventsResponse "
               "xmlns:m=\"http://schemas.microsoft.com/exchange/services/2006/messages\" "
               "xmlns:t=\"http://schemas.microsoft.com/exchange/services/2006/types\"><m:ResponseMessages>"
               "<m:GetStreamingEventsResponseMessage ResponseClass=\"Success\"><m:ResponseCode>NoError</m:ResponseCode>"
               "<m:ConnectionStatus>%2</m:ConnectionStatus><m:Notifications><m:Notification>"
               "<t:SubscriptionId>sub</t:SubscriptionId><t:CreatedEvent><t:ItemId Id=\"%1\" ChangeKey=\"ck\"/>"
               "</t:CreatedEvent></m:Notification></m:Notifications></m:GetStreamingEventsResponseMessage>"
               "</m:ResponseMessages></m:GetStreamingEventsResponse></soap11:Body></soap11:Envelope>")
        .arg(id, status)
        .toUtf8();
}

// Keeps the ids in the order they arrive. A call may come without data, and closed stays true once
// any call has reported it.
struct Recorder : VQX3EWSGetStreamingEventsResponseDelegate {
    void ewsGetStreamingEventsResponseDidReceiveData(VQX3EWSGetStreamingEventsResponse&,
                                                     const std::optional<VQX3EWSGetStreamingEventsResponseData>& data,
                                                     const QString&, bool closed) override {
        if (data) {
            for (const auto& id : data->created) {
                ids.append(id.Id());
            }
        }
        this->closed = this->closed || closed;
    }
    QStringList ids;
    bool closed = false;
};

} // namespace

// Reads end anywhere: between documents, inside a tag, inside a two-byte and a
// three-byte character, one byte at a time. The same events come out every time.
TEST(EWSStreamTest, DocumentsSplitAtAnyByteAreReadWhole) {
    const QByteArray first = eventsDocument(QStringLiteral("Ä-first"));
    const QByteArray second = eventsDocument(QStringLiteral("☕-second"));
    const QByteArray stream = first + "\r\n" + second;
    // indexOf() finds the first byte of the letter; one further is the gap between its two bytes.
    const qsizetype twoByte = first.indexOf("Ä") + 1;
    // The offset counts the first document, the two bytes of "\r\n" and the position in the second
    // document. With the cut one byte later as well, the three bytes of the character arrive in
    // three reads.
    const qsizetype threeByte = first.size() + 2 + second.indexOf("☕") + 1;
    // The ">" in the pattern passes over the opening tag, where a space follows the name. The cut
    // therefore falls in the closing tag, right after "soap".
    const qsizetype inTag = first.indexOf("soap11:Envelope>") + 4;

    // Cuts are ascending offsets into stream, and n cuts give n + 1 reads. The row for the closing
    // tag also cuts at first.size() + 1, between "\r" and "\n".
    const struct {
        const char* name;
        QList<qsizetype> cuts;
    } cases[] = {
        {"in one read", {}},
        {"between the documents", {first.size()}},
        {"inside a tag", {inTag}},
        {"inside a two-byte character", {twoByte}},
        {"inside a three-byte character", {threeByte, threeByte + 1}},
        {"inside the closing tag of the first", {first.size() - 3, first.size() + 1}},
        {"one byte at a time",
         [&] {
             QList<qsizetype> all;
             // Runs from 1 to size - 1, so each read holds exactly one byte and none is empty.
             for (qsizetype at = 1; at < stream.size(); ++at) {
                 all.append(at);
             }
             return all;
         }()},
    };
    auto serverInfo = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.calendar.test/EWS/Exchange.asmx")));
    for (const auto& split : cases) {
        // Each case needs its own recorder and response, since a response carries unfinished bytes
        // from one read to the next.
        auto recorder = std::make_shared<Recorder>();
        auto request =
            std::make_shared<VQX3EWSGetStreamingEventsRequest>(*serverInfo, QStringLiteral("sub"), 30, recorder);
        auto response = request->createResponse();
        qsizetype at = 0;
        for (const qsizetype cut : split.cuts) {
            EXPECT_FALSE(response->receiveStreamData(stream.mid(at, cut - at))) << split.name;
            at = cut;
        }
        EXPECT_FALSE(response->receiveStreamData(stream.mid(at))) << split.name;
        TestSupport::processEvents();
        // Comparing the whole list also catches an event that is doubled or out of order.
        EXPECT_EQ(recorder->ids, (QStringList{QStringLiteral("Ä-first"), QStringLiteral("☕-second")})) << split.name;
    }
}

TEST(EWSStreamTest, AClosedOrBrokenStreamEndsWithItsError) {
    auto serverInfo = VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.calendar.test/EWS/Exchange.asmx")));
    auto recorder = std::make_shared<Recorder>();
    auto request = std::make_shared<VQX3EWSGetStreamingEventsRequest>(*serverInfo, QStringLiteral("sub"), 30, recorder);
    auto closed = request->createResponse();
    EXPECT_TRUE(
        VQX3EWSError::hasCode(closed->receiveStreamData(eventsDocument(QStringLiteral("x"), QStringLiteral("Closed"))),
                              VQX3EWSErrorCode::SubscriptionClosed));
    TestSupport::processEvents();
    EXPECT_TRUE(recorder->closed);
    // The closing document does carry a created event, "x", but its id is not passed on.
    EXPECT_TRUE(recorder->ids.isEmpty());

    // Bytes that cannot start a document, and a document that never ends.
    VQX3EWSStreamSplitter splitter;
    bool failed = false;
    EXPECT_TRUE(splitter.append("not xml", &failed).isEmpty());
    EXPECT_TRUE(failed);
    VQX3EWSStreamSplitter endless;
    endless.append("<a>", &failed);
    // An open element is merely unfinished, not wrong. The flag was still true from the splitter
    // before, so append() must also write false.
    EXPECT_FALSE(failed);
    // With the three bytes of "<a>" already held, this goes over the limit by three.
    endless.append(QByteArray(VQX3EWSStreamSplitter::MaximumDocumentSize, 'x'), &failed);
    EXPECT_TRUE(failed);
    // On failure the held bytes are dropped.
    EXPECT_EQ(endless.pendingSize(), 0);
}
