// The calendar client's parse of a large answer: a FindItem of 1,000 meetings with
// their properties, read into meeting records, beside a bare pass of libxml2's text
// reader over the same bytes (the floor any reader of these bytes pays).

#include "Sources/Calendar/VQX3EWSCalendarItemReader.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSXMLNode.h"

#include <QXmlStreamWriter>

#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>

namespace {

// Writes one SOAP answer and returns it as UTF-8 bytes. The nesting from s:Envelope down to
// t:CalendarItem is the path the meeting record bench walks by name, so a renamed element here
// leaves that bench with no items to read. A count of zero gives a well-formed answer with an
// empty t:Items.
QByteArray CalendarBenchFindItemAnswer(int count) {
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("s:Envelope"));
    // The element names are written with their prefixes already in them, so the writer declares no
    // namespace by itself; each prefix needs its xmlns attribute here or the names would be
    // unbound for a namespace-aware parser.
    w.writeAttribute(QStringLiteral("xmlns:s"), QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/"));
    w.writeStartElement(QStringLiteral("s:Body"));
    w.writeStartElement(QStringLiteral("m:FindItemResponse"));
    w.writeAttribute(QStringLiteral("xmlns:m"),
                     QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/messages"));
    w.writeAttribute(QStringLiteral("xmlns:t"),
                     QStringLiteral("http://schemas.microsoft.com/exchange/services/2006/types"));
    w.writeStartElement(QStringLiteral("m:ResponseMessages"));
    w.writeStartElement(QStringLiteral("m:FindItemResponseMessage"));
    w.writeAttribute(QStringLiteral("ResponseClass"), QStringLiteral("Success"));
    w.writeTextElement(QStringLiteral("m:ResponseCode"), QStringLiteral("NoError"));
    w.writeStartElement(QStringLiteral("m:RootFolder"));
    w.writeStartElement(QStringLiteral("t:Items"));
    auto mailbox = [&](const QString& element, const QString& name, const QString& response) {
        w.writeStartElement(element);
        w.writeStartElement(QStringLiteral("t:Mailbox"));
        w.writeTextElement(QStringLiteral("t:Name"), name);
        w.writeTextElement(QStringLiteral("t:EmailAddress"), name.toLower() + QStringLiteral("@calendar.test"));
        w.writeTextElement(QStringLiteral("t:RoutingType"), QStringLiteral("SMTP"));
        w.writeEndElement();
        // The organizer is passed an empty response and gets no t:ResponseType; the three
        // attendees each get one.
        if (!response.isEmpty()) {
            w.writeTextElement(QStringLiteral("t:ResponseType"), response);
        }
        w.writeEndElement();
    };
    for (int index = 0; index < count; ++index) {
        w.writeStartElement(QStringLiteral("t:CalendarItem"));
        // An empty element takes its attributes from the writeAttribute calls right after it and
        // needs no end call; an extra writeEndElement would close t:CalendarItem instead.
        w.writeEmptyElement(QStringLiteral("t:ItemId"));
        w.writeAttribute(QStringLiteral("Id"),
                         QStringLiteral("AAMkADk0ZDQ5YjBkLTc2ZjEtNDRmMi1iMTNkLTg5%1AAA=").arg(index));
        w.writeAttribute(QStringLiteral("ChangeKey"), QStringLiteral("DwAAABYAAAB7mUxL%1").arg(index));
        w.writeEmptyElement(QStringLiteral("t:ParentFolderId"));
        w.writeAttribute(QStringLiteral("Id"), QStringLiteral("AQMkADk0ZDQ5YjBkLTc2ZjEtNDRmMi1iMTNkLTg5calendar"));
        w.writeAttribute(QStringLiteral("ChangeKey"), QStringLiteral("AQAAAA=="));
        // The dash, the accent and the cup are multi-byte in UTF-8, so the parse is measured on
        // more than plain ASCII.
        w.writeTextElement(QStringLiteral("t:Subject"), QStringLiteral("Weekly planning %1 – café ☕").arg(index));
        w.writeStartElement(QStringLiteral("t:Body"));
        w.writeAttribute(QStringLiteral("BodyType"), QStringLiteral("Text"));
        w.writeCharacters(
            QStringLiteral("Join the meeting: https://meet.calendar.test/j/%1\nAgenda: status, risks, next steps.")
                .arg(index));
        w.writeEndElement();
        // The remainder keeps the day between 10 and 16, always two digits: index 8 gives
        // 2026-12-11. Many meetings therefore share the same start and end.
        w.writeTextElement(QStringLiteral("t:Start"), QStringLiteral("2026-12-%1T09:00:00Z").arg(10 + index % 7));
        w.writeTextElement(QStringLiteral("t:End"), QStringLiteral("2026-12-%1T09:30:00Z").arg(10 + index % 7));
        w.writeTextElement(QStringLiteral("t:IsAllDayEvent"), QStringLiteral("false"));
        w.writeTextElement(QStringLiteral("t:IsCancelled"), QStringLiteral("false"));
        w.writeTextElement(QStringLiteral("t:Location"), QStringLiteral("Room %1").arg(index % 20));
        w.writeTextElement(QStringLiteral("t:CalendarItemType"), QStringLiteral("Single"));
        mailbox(QStringLiteral("t:Organizer"), QStringLiteral("Bob"), {});
        w.writeStartElement(QStringLiteral("t:RequiredAttendees"));
        mailbox(QStringLiteral("t:Attendee"), QStringLiteral("Alice"), QStringLiteral("Accept"));
        mailbox(QStringLiteral("t:Attendee"), QStringLiteral("Carol"), QStringLiteral("Tentative"));
        mailbox(QStringLiteral("t:Attendee"), QStringLiteral("Dave"), QStringLiteral("NoResponseReceived"));
        w.writeEndElement();
        w.writeEndElement();
    }
    // Closes everything still open, from t:Items out to s:Envelope, which is why those elements
    // have no end calls of their own.
    w.writeEndDocument();
    return bytes;
}

// Built on the first call and kept until exit, so both benches read the same bytes. Each takes the
// reference before its timed loop, which keeps the writing out of the figures.
const QByteArray& CalendarBenchBytes() {
    static const QByteArray bytes = CalendarBenchFindItemAnswer(1000);
    return bytes;
}

} // namespace

// The floor: libxml2's text reader visits every node, nothing is kept.
static void BM_CalendarFindItemBareTextReader(benchmark::State& state) {
    const QByteArray& bytes = CalendarBenchBytes();
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                                     XML_PARSE_NONET | XML_PARSE_COMPACT);
        int nodes = 0;
        // The read gives 1 for a node, 0 at the end and -1 on a parse error; both of the last two
        // end the loop.
        while (xmlTextReaderRead(reader) == 1) {
            if (xmlTextReaderHasAttributes(reader) == 1) {
                while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
                    benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
                }
                // Stepping through the attributes moves the reader's cursor onto them; it has to
                // return to the element before the value below is read as the node's own.
                xmlTextReaderMoveToElement(reader);
            }
            benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
            ++nodes;
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_CalendarFindItemBareTextReader)->Unit(benchmark::kMillisecond);

// The client's parse: the answer as a tree, every calendar item as a meeting record
// with its organizer and attendees.
static void BM_CalendarFindItemMeetingRecords(benchmark::State& state) {
    const QByteArray& bytes = CalendarBenchBytes();
    size_t meetings = 0;
    for (auto _ : state) {
        const auto root = VQX3EWSXMLNode::parse(bytes);
        // Declared inside the loop, so freeing the records and the tree is part of each measured
        // pass.
        QList<std::shared_ptr<VQX3EWSCalendarMeeting>> records;
        for (const VQX3EWSXMLNode* message :
             root->list(QStringLiteral("s:Body.m:FindItemResponse.m:ResponseMessages.m:FindItemResponseMessage"))) {
            // The answer holds a single response message, so the outer loop runs once and this one
            // makes all 1,000 records.
            for (const VQX3EWSXMLNode* item : message->list(QStringLiteral("m:RootFolder.t:Items.t:CalendarItem"))) {
                records.append(VQX3EWSCalendarItemReader::meetingFromCalendarItem(*item));
            }
        }
        // Set afresh in each pass, not summed, so the counter reads 1000 however many iterations
        // run; a lower figure means the paths no longer match the answer.
        meetings = size_t(records.size());
        benchmark::DoNotOptimize(records);
    }
    state.counters["meetings"] = double(meetings);
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_CalendarFindItemMeetingRecords)->Unit(benchmark::kMillisecond);
