#include "VQX3EWSCalendarItemReader.h"

#include "VQX3EWSCalendarMeeting.h"
#include "VQX3EWSDateFormatter.h"
#include "VQX3EWSMeetingAttendee.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

quint64 VQX3EWSCalendarItemReader::participantStatusForResponseString(const QString& response) {
    if (response == QLatin1String("Organizer") || response == QLatin1String("Accept")) {
        return 2;
    }
    if (response == QLatin1String("Tentative")) {
        return 4;
    }
    if (response == QLatin1String("Decline")) {
        return 3;
    }
    if (response == QLatin1String("NoResponseReceived")) {
        return 1;
    }
    return 0;
}

quint32 VQX3EWSCalendarItemReader::meetingTypeForCalendarItemType(const QString& type) {
    if (type == QLatin1String("Occurrence")) {
        return 1;
    }
    if (type == QLatin1String("Exception")) {
        return 2;
    }
    if (type == QLatin1String("RecurringMaster")) {
        return 3;
    }
    return 0;
}

std::shared_ptr<VQX3EWSMeetingAttendee> VQX3EWSCalendarItemReader::parseXMLAttendeeData(const VQX3EWSXMLNode* node,
                                                                                        bool isOrganizer) {
    if (!node) {
        return nullptr;
    }
    const quint64 status =
        isOrganizer ? 2 : participantStatusForResponseString(node->string(QStringLiteral("t:ResponseType")));
    auto attendee = VQX3EWSMeetingAttendee::make(node->string(QStringLiteral("t:Mailbox.t:EmailAddress")),
                                                 node->string(QStringLiteral("t:Mailbox.t:Name")), status);
    if (!attendee) {
        VQX3Log::warn(
            QStringLiteral("[%@] Failed to parse XML attendee data. Data omitted due to privacy restrictions"),
            ClassName);
    }
    return attendee;
}

std::shared_ptr<VQX3EWSCalendarMeeting> VQX3EWSCalendarItemReader::meetingFromCalendarItem(const VQX3EWSXMLNode& item) {
    VQX3EWSCalendarMeeting::Fields fields;
    if (const VQX3EWSXMLNode* itemId = item.child(QStringLiteral("t:ItemId"))) {
        fields.identifier =
            VQX3EWSId::make(itemId->attribute(QStringLiteral("Id")), itemId->attribute(QStringLiteral("ChangeKey")));
    }
    if (const VQX3EWSXMLNode* folderId = item.child(QStringLiteral("t:ParentFolderId"))) {
        fields.calendarIdentifier = VQX3EWSId::make(folderId->attribute(QStringLiteral("Id")),
                                                    folderId->attribute(QStringLiteral("ChangeKey")));
    }
    fields.organizer = parseXMLAttendeeData(item.child(QStringLiteral("t:Organizer")), true);
    for (const QString& list : {QStringLiteral("t:RequiredAttendees"), QStringLiteral("t:OptionalAttendees")}) {
        const VQX3EWSXMLNode* group = item.child(list);
        if (!group) {
            continue;
        }
        for (const VQX3EWSXMLNode& element : group->children()) {
            if (!element.matches(u"t:Attendee")) {
                continue;
            }
            auto attendee = parseXMLAttendeeData(&element, false);
            if (!attendee ||
                (fields.organizer && attendee->email().compare(fields.organizer->email(), Qt::CaseInsensitive) == 0)) {
                continue;
            }
            fields.attendees.append(attendee);
        }
    }
    const QString& types = VQX3EWSXMLNode::namespaceForPrefix(u"t");
    for (const VQX3EWSXMLNode& child : item.children()) {
        if (child.namespaceURI() != types) {
            continue;
        }
        const QString& name = child.localName();
        if (name == QLatin1String("CalendarItemType")) {
            fields.meetingType = VQX3EWSMeetingType(meetingTypeForCalendarItemType(child.text()));
        } else if (name == QLatin1String("Start")) {
            fields.start = VQX3EWSDateFormatter::dateFromString(child.text());
        } else if (name == QLatin1String("End")) {
            fields.end = VQX3EWSDateFormatter::dateFromString(child.text());
        } else if (name == QLatin1String("Subject")) {
            fields.subject = child.text();
        } else if (name == QLatin1String("Location")) {
            fields.location = child.text();
        } else if (name == QLatin1String("Body")) {
            fields.body = child.text();
        } else if (name == QLatin1String("IsAllDayEvent")) {
            fields.isAllDayEvent = child.text() == QLatin1String("true");
        } else if (name == QLatin1String("IsCancelled")) {
            fields.isCancelled = child.text() == QLatin1String("true");
        }
    }
    auto meeting = VQX3EWSCalendarMeeting::make(std::move(fields));
    if (!meeting) {
        VQX3Log::warn(QStringLiteral("[%@] Failed to parse XML meeting data. Data omitted due to privacy restrictions"),
                      ClassName);
    }
    return meeting;
}
