#include "VQX3EWSMeetingRequests.h"

#include "VQX3EWSCalendar.h"
#include "VQX3EWSCalendarItemReader.h"
#include "VQX3EWSCalendarMeeting.h"
#include "VQX3EWSDateFormatter.h"
#include "VQX3EWSResponseError.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

namespace {

QByteArray VQX3EWSFindMeetingsBody(const VQX3EWSServerInfo& serverInfo,
                                   const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars, const QDateTime& startDate,
                                   const QDateTime& endDate, quint32 maxResults) {
    VQX3EWSSoapWriter writer(false, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                     {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace}});
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("FindItem"), {{QStringLiteral("xmlns"), VQX3EWSSoapWriter::MessagesNamespace},
                                              {QStringLiteral("xmlns:t"), VQX3EWSSoapWriter::TypesNamespace},
                                              {QStringLiteral("Traversal"), QStringLiteral("Shallow")}});
    writer.begin(QStringLiteral("ItemShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("IdOnly"));
    writer.text(QStringLiteral("t:BodyType"), QStringLiteral("Text"));
    // The start of each item tells where the next page of a cut-off view begins.
    writer.begin(QStringLiteral("t:AdditionalProperties"));
    writer.empty(QStringLiteral("t:FieldURI"), {{QStringLiteral("FieldURI"), QStringLiteral("calendar:Start")}});
    writer.end();
    writer.end();
    writer.empty(QStringLiteral("CalendarView"),
                 {{QStringLiteral("MaxEntriesReturned"), QString::number(maxResults)},
                  {QStringLiteral("StartDate"), VQX3EWSDateFormatter::stringFromDate(startDate)},
                  {QStringLiteral("EndDate"), VQX3EWSDateFormatter::stringFromDate(endDate)}});
    writer.begin(QStringLiteral("ParentFolderIds"));
    for (const auto& calendar : calendars) {
        writer.empty(QStringLiteral("t:FolderId"), {{QStringLiteral("Id"), calendar->identifier().Id()},
                                                    {QStringLiteral("ChangeKey"), calendar->identifier().changeKey()}});
        writer.characters(QStringLiteral("\n"));
    }
    return writer.finish();
}

QByteArray VQX3EWSGetMeetingDetailsBody(const VQX3EWSServerInfo& serverInfo, const QList<VQX3EWSId>& meetingIDs) {
    VQX3EWSSoapWriter writer(false, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                     {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace}});
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
    writer.begin(QStringLiteral("GetItem"), {{QStringLiteral("xmlns"), VQX3EWSSoapWriter::MessagesNamespace}});
    writer.begin(QStringLiteral("ItemShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("IdOnly"));
    writer.text(QStringLiteral("t:BodyType"), QStringLiteral("Text"));
    writer.begin(QStringLiteral("t:AdditionalProperties"));
    for (const char* field :
         {"calendar:Start", "calendar:End", "item:Subject", "calendar:Location", "item:Body", "calendar:IsAllDayEvent",
          "calendar:IsCancelled", "calendar:CalendarItemType", "calendar:RequiredAttendees",
          "calendar:OptionalAttendees", "calendar:Organizer", "item:ParentFolderId"}) {
        writer.empty(QStringLiteral("t:FieldURI"), {{QStringLiteral("FieldURI"), QString::fromLatin1(field)}});
    }
    writer.end();
    writer.end();
    writer.begin(QStringLiteral("ItemIds"));
    for (const VQX3EWSId& identifier : meetingIDs) {
        writer.empty(QStringLiteral("t:ItemId"),
                     {{QStringLiteral("Id"), identifier.Id()}, {QStringLiteral("ChangeKey"), identifier.changeKey()}});
    }
    return writer.finish();
}

} // namespace

VQX3EWSFindMeetingsRequest::VQX3EWSFindMeetingsRequest(const VQX3EWSServerInfo& serverInfo,
                                                       const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars,
                                                       const QDateTime& startDate, const QDateTime& endDate,
                                                       quint32 maxResults)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSFindMeetingsBody(serverInfo, calendars, startDate, endDate, maxResults)) {
}

std::shared_ptr<VQX3EWSResponse> VQX3EWSFindMeetingsRequest::createResponse() {
    return std::make_shared<VQX3EWSFindMeetingsResponse>(shared_from_this());
}

QString VQX3EWSFindMeetingsResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:FindItemResponse.m:ResponseMessages.m:FindItemResponseMessage");
}

std::optional<Error> VQX3EWSFindMeetingsResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                          int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    QDateTime lastStart;
    QList<VQX3EWSId> found;
    for (const VQX3EWSXMLNode* item : message.list(QStringLiteral("m:RootFolder.t:Items.t:CalendarItem"))) {
        if (auto identifier = VQX3EWSId::make(item->string(QStringLiteral("t:ItemId._Id")),
                                              item->string(QStringLiteral("t:ItemId._ChangeKey")))) {
            found.append(*identifier);
        } else {
            VQX3Log::warn(
                QStringLiteral("[%@] Failed to parse XML meeting data. Data omitted due to privacy restrictions"),
                ClassName);
        }
        const QDateTime start = VQX3EWSDateFormatter::dateFromString(item->string(QStringLiteral("t:Start")));
        if (start.isValid() && (!lastStart.isValid() || start > lastStart)) {
            lastStart = start;
        }
    }
    if (found.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] No meeting IDs have been found in response message: %ld/%ld!"), ClassName,
                      qint64(index + 1), qint64(total));
    } else {
        // This message's identifiers come before those of the earlier messages.
        m_meetingIDs = found + m_meetingIDs;
    }
    // A folder whose view was cut off at the maximum: the rest starts at its last item.
    if (message.string(QStringLiteral("m:RootFolder._IncludesLastItemInRange")) == QLatin1String("false")) {
        VQX3Log::warn(QStringLiteral("[%@] Calendar view was cut off at the maximum in response message: %ld/%ld"),
                      ClassName, qint64(index + 1), qint64(total));
        m_truncated = true;
        if (lastStart.isValid() && (!m_nextPageStart.isValid() || lastStart < m_nextPageStart)) {
            m_nextPageStart = lastStart;
        }
    }
    return std::nullopt;
}

VQX3EWSGetMeetingDetailsRequest::VQX3EWSGetMeetingDetailsRequest(const VQX3EWSServerInfo& serverInfo,
                                                                 const QList<VQX3EWSId>& meetingIDs)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSGetMeetingDetailsBody(serverInfo, meetingIDs)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSGetMeetingDetailsRequest::createResponse() {
    return std::make_shared<VQX3EWSGetMeetingDetailsResponse>(shared_from_this());
}

QString VQX3EWSGetMeetingDetailsResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:GetItemResponse.m:ResponseMessages.m:GetItemResponseMessage");
}

std::optional<Error> VQX3EWSGetMeetingDetailsResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                               int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        if (error->domain() == VQX3EWSResponseError::Domain && error->code() == VQX3EWSResponseError::ItemNotFound) {
            ++m_missingItemCount;
            VQX3Log::warn(QStringLiteral("[%@] Meeting of response message: %ld/%ld no longer exists"), className(),
                          qint64(index + 1), qint64(total));
            return std::nullopt;
        }
        return error;
    }
    int found = 0;
    for (const VQX3EWSXMLNode* item : message.list(QStringLiteral("m:Items.t:CalendarItem"))) {
        if (auto meeting = VQX3EWSCalendarItemReader::meetingFromCalendarItem(*item)) {
            m_meetings.append(meeting);
            ++found;
        }
    }
    if (found == 0) {
        VQX3Log::warn(QStringLiteral("[%@] No meeting details have been found in response message: %ld/%ld!"),
                      className(), qint64(index + 1), qint64(total));
    }
    return std::nullopt;
}
