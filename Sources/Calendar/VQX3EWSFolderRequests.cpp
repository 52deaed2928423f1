#include "VQX3EWSFolderRequests.h"

#include "VQX3EWSCalendar.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

namespace {

void VQX3EWSFolderRequestsBegin(VQX3EWSSoapWriter& writer, const VQX3EWSServerInfo& serverInfo) {
    writer.beginHeader(serverInfo.versionString());
    writer.endHeader();
    writer.beginBody();
}

QByteArray VQX3EWSGetMainCalendarBody(const VQX3EWSServerInfo& serverInfo) {
    VQX3EWSSoapWriter writer(true, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                    {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace}});
    VQX3EWSFolderRequestsBegin(writer, serverInfo);
    writer.begin(QStringLiteral("GetFolder"), {{QStringLiteral("xmlns"), VQX3EWSSoapWriter::MessagesNamespace},
                                               {QStringLiteral("xmlns:t"), VQX3EWSSoapWriter::TypesNamespace}});
    writer.begin(QStringLiteral("FolderShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("Default"));
    writer.end();
    writer.begin(QStringLiteral("FolderIds"));
    writer.empty(QStringLiteral("t:DistinguishedFolderId"), {{QStringLiteral("Id"), QStringLiteral("calendar")}});
    return writer.finish();
}

QByteArray VQX3EWSFindCalendarsBody(const VQX3EWSServerInfo& serverInfo) {
    VQX3EWSSoapWriter writer(true, {{QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace},
                                    {QStringLiteral("t"), VQX3EWSSoapWriter::TypesNamespace}});
    VQX3EWSFolderRequestsBegin(writer, serverInfo);
    writer.begin(QStringLiteral("FindFolder"), {{QStringLiteral("xmlns"), VQX3EWSSoapWriter::MessagesNamespace},
                                                {QStringLiteral("Traversal"), QStringLiteral("Shallow")}});
    writer.begin(QStringLiteral("FolderShape"));
    writer.text(QStringLiteral("t:BaseShape"), QStringLiteral("Default"));
    writer.end();
    writer.begin(QStringLiteral("ParentFolderIds"));
    writer.empty(QStringLiteral("t:DistinguishedFolderId"), {{QStringLiteral("Id"), QStringLiteral("calendar")}});
    return writer.finish();
}

} // namespace

std::shared_ptr<VQX3EWSCalendar> VQX3EWSCalendarFromFolder(const VQX3EWSXMLNode& folder) {
    const auto identifier = VQX3EWSId::make(folder.string(QStringLiteral("t:FolderId._Id")),
                                            folder.string(QStringLiteral("t:FolderId._ChangeKey")));
    return VQX3EWSCalendar::make(identifier, folder.string(QStringLiteral("t:DisplayName")));
}

VQX3EWSGetMainCalendarRequest::VQX3EWSGetMainCalendarRequest(const VQX3EWSServerInfo& serverInfo)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSGetMainCalendarBody(serverInfo)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSGetMainCalendarRequest::createResponse() {
    return std::make_shared<VQX3EWSGetMainCalendarResponse>(shared_from_this());
}

QString VQX3EWSGetMainCalendarResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:GetFolderResponse.m:ResponseMessages.m:GetFolderResponseMessage");
}

std::optional<Error> VQX3EWSGetMainCalendarResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                             int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    const VQX3EWSXMLNode* folder = message.node(QStringLiteral("m:Folders.t:CalendarFolder"));
    if (!folder) {
        VQX3Log::warn(QStringLiteral("[%@] Main calendar has not been found!"), className());
        return std::nullopt;
    }
    m_calendar = VQX3EWSCalendarFromFolder(*folder);
    if (!m_calendar) {
        VQX3Log::warn(
            QStringLiteral("[%@] Failed to parse XML calendar data. Data omitted due to privacy restrictions"),
            className());
    }
    return std::nullopt;
}

VQX3EWSFindCalendarsRequest::VQX3EWSFindCalendarsRequest(const VQX3EWSServerInfo& serverInfo)
    : VQX3EWSRequest(serverInfo.URL(), VQX3EWSFindCalendarsBody(serverInfo)) {}

std::shared_ptr<VQX3EWSResponse> VQX3EWSFindCalendarsRequest::createResponse() {
    return std::make_shared<VQX3EWSFindCalendarsResponse>(shared_from_this());
}

QString VQX3EWSFindCalendarsResponse::XMLResponseMessagesPath() const {
    return QStringLiteral("s:Body.m:FindFolderResponse.m:ResponseMessages.m:FindFolderResponseMessage");
}

std::optional<Error> VQX3EWSFindCalendarsResponse::parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index,
                                                                           int total) {
    if (auto error = VQX3EWSResponse::parseXMLResponseMessage(message, index, total)) {
        return error;
    }
    for (const VQX3EWSXMLNode* folder : message.list(QStringLiteral("m:RootFolder.t:Folders.t:CalendarFolder"))) {
        if (auto calendar = VQX3EWSCalendarFromFolder(*folder)) {
            m_calendars.append(calendar);
        } else {
            VQX3Log::warn(
                QStringLiteral("[%@] Failed to parse XML calendar data. Calendar omitted due to privacy restrictions"),
                className());
        }
    }
    if (m_calendars.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] No calendars have been found!"), className());
    }
    return std::nullopt;
}
