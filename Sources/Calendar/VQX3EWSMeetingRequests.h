#pragma once

#include "VQX3EWSId.h"
#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <QDateTime>
#include <QList>

#include <memory>

class VQX3EWSCalendar;
class VQX3EWSCalendarMeeting;
class VQX3EWSServerInfo;

// FindItem with a calendar view over calendar folders: the meetings' identifiers.
class VQX3EWSFindMeetingsRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSFindMeetingsRequest");
    VQX3EWSFindMeetingsRequest(const VQX3EWSServerInfo& serverInfo,
                               const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars, const QDateTime& startDate,
                               const QDateTime& endDate, quint32 maxResults);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSFindMeetingsResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSFindMeetingsResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    const QList<VQX3EWSId>& meetingIDs() const { return m_meetingIDs; }
    // Whether a folder's view held more items than the maximum, and the start of the
    // earliest last item among those folders (where the next page begins).
    bool isTruncated() const { return m_truncated; }
    const QDateTime& nextPageStart() const { return m_nextPageStart; }

private:
    QList<VQX3EWSId> m_meetingIDs;
    bool m_truncated = false;
    QDateTime m_nextPageStart;
};

// GetItem of calendar items with the properties a meeting record holds.
class VQX3EWSGetMeetingDetailsRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetMeetingDetailsRequest");
    VQX3EWSGetMeetingDetailsRequest(const VQX3EWSServerInfo& serverInfo, const QList<VQX3EWSId>& meetingIDs);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

// A message that answers ErrorItemNotFound (an item deleted since it was listed) is
// passed over: the other items of the request are still reported.
class VQX3EWSGetMeetingDetailsResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetMeetingDetailsResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    const QList<std::shared_ptr<VQX3EWSCalendarMeeting>>& meetings() const { return m_meetings; }
    int missingItemCount() const { return m_missingItemCount; }

private:
    QList<std::shared_ptr<VQX3EWSCalendarMeeting>> m_meetings;
    int m_missingItemCount = 0;
};
