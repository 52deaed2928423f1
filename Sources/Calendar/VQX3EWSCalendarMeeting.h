#pragma once

#include "VQX3CalendarEventProtocol.h"
#include "VQX3EWSId.h"
#include "VQX3EWSMeetingAttendee.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class VQX3EWSCalendar;

enum class VQX3EWSMeetingType : quint32 { Single = 0, Occurrence = 1, Exception = 2, RecurringMaster = 3 };

// One calendar-server meeting, as read from the server; only its calendar is set later.
class VQX3EWSCalendarMeeting : public VQX3CalendarEventProtocol {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSCalendarMeeting");

    struct Fields {
        std::optional<VQX3EWSId> identifier;
        std::optional<VQX3EWSId> calendarIdentifier;
        VQX3EWSMeetingType meetingType = VQX3EWSMeetingType::Single;
        QDateTime start;
        QDateTime end;
        QString subject;
        QString location;
        QString body;
        bool isAllDayEvent = false;
        bool isCancelled = false;
        std::shared_ptr<VQX3EWSMeetingAttendee> organizer;
        QList<std::shared_ptr<VQX3EWSMeetingAttendee>> attendees;
    };

    // Nothing, with the invalid-parameter line naming the first missing of identifier,
    // calendar identifier, start, end and organizer. Missing texts become empty ones.
    static std::shared_ptr<VQX3EWSCalendarMeeting> make(Fields fields);

    const VQX3EWSId& identifier() const { return *m_fields.identifier; }
    const VQX3EWSId& calendarIdentifier() const { return *m_fields.calendarIdentifier; }
    VQX3EWSMeetingType meetingType() const { return m_fields.meetingType; }
    const QDateTime& start() const { return m_fields.start; }
    const QDateTime& end() const { return m_fields.end; }
    const QString& subject() const { return m_fields.subject; }
    QString location() const override { return m_fields.location; }
    const QString& body() const { return m_fields.body; }
    bool isAllDayEvent() const { return m_fields.isAllDayEvent; }
    bool isCancelled() const override { return m_fields.isCancelled; }
    std::shared_ptr<VQX3EventParticipantProtocol> organizer() const override { return m_fields.organizer; }
    QList<std::shared_ptr<VQX3EventParticipantProtocol>> attendees() const override {
        return {m_fields.attendees.begin(), m_fields.attendees.end()};
    }
    const QList<std::shared_ptr<VQX3EWSMeetingAttendee>>& meetingAttendees() const { return m_fields.attendees; }

    // The event interface: identifiers are the item's Id, texts are never null.
    QString eventIdentifier() const override { return identifier().Id(); }
    QString primaryKey() const override { return identifier().Id(); }
    QString title() const override { return m_fields.subject; }
    QString notes() const override { return m_fields.body; }
    bool isAllDay() const override { return m_fields.isAllDayEvent; }
    bool hasAttendees() const override { return !m_fields.attendees.isEmpty(); }
    QDateTime startDate() const override { return m_fields.start; }
    QDateTime endDate() const override { return m_fields.end; }
    std::shared_ptr<VQX3CalendarProtocol> calendar() const override;

    // Set by the meetings cache on its own thread only.
    std::shared_ptr<VQX3EWSCalendar> ewsCalendar() const { return m_calendar.lock(); }
    void setCalendar(const std::shared_ptr<VQX3EWSCalendar>& calendar) { m_calendar = calendar; }

    QString description() const { return QStringLiteral("{ Identifier=%1 }").arg(identifier().description()); }

    explicit VQX3EWSCalendarMeeting(Fields fields) : m_fields(std::move(fields)) {}

private:
    Fields m_fields;
    std::weak_ptr<VQX3EWSCalendar> m_calendar;
};
