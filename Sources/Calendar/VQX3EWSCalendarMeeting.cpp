#include "VQX3EWSCalendarMeeting.h"

#include "VQX3EWSCalendar.h"

#include "Platform/KXU/VQX3Log.h"

std::shared_ptr<VQX3EWSCalendarMeeting> VQX3EWSCalendarMeeting::make(Fields fields) {
    const char* missing = !fields.identifier           ? "identifier"
                          : !fields.calendarIdentifier ? "calendarIdentifier"
                          : !fields.start.isValid()    ? "start"
                          : !fields.end.isValid()      ? "end"
                          : !fields.organizer          ? "organizer"
                                                       : nullptr;
    if (missing) {
        VQX3Log::invalidParameter(
            ClassName,
            QStringLiteral("initWithIdentifier:calendarIdentifier:meetingType:start:end:"
                           "subject:location:body:isAllDayEvent:isCancelled:organizer:attendees:"),
            QString::fromLatin1(missing));
        return nullptr;
    }
    for (QString* text : {&fields.subject, &fields.location, &fields.body}) {
        if (text->isNull()) {
            *text = QStringLiteral("");
        }
    }
    return std::make_shared<VQX3EWSCalendarMeeting>(std::move(fields));
}

std::shared_ptr<VQX3CalendarProtocol> VQX3EWSCalendarMeeting::calendar() const { return m_calendar.lock(); }
