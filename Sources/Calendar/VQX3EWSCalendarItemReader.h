#pragma once

#include <QString>

#include <memory>

class VQX3EWSCalendarMeeting;
class VQX3EWSMeetingAttendee;
class VQX3EWSXMLNode;

// Calendar items (t:CalendarItem) of a calendar-server answer as meeting records.
namespace VQX3EWSCalendarItemReader {
inline const QString ClassName = QStringLiteral("VQX3EWSGetMeetingDetailsResponse");

// Null (with a warning that carries none of the item's data) when a required field is
// missing or unreadable.
std::shared_ptr<VQX3EWSCalendarMeeting> meetingFromCalendarItem(const VQX3EWSXMLNode& item);
std::shared_ptr<VQX3EWSMeetingAttendee> parseXMLAttendeeData(const VQX3EWSXMLNode* attendee, bool isOrganizer);
quint64 participantStatusForResponseString(const QString& response);
quint32 meetingTypeForCalendarItemType(const QString& type);
} // namespace VQX3EWSCalendarItemReader
