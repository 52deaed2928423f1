#pragma once

#include "Platform/Desktop/LocalCalendarStore.h"
#include "Sources/Calendar/VQX3CalendarEventProtocol.h"
#include "Sources/Calendar/VQX3CalendarProtocol.h"
#include "Sources/Calendar/VQX3EventParticipantProtocol.h"

#include <memory>

// The desktop's calendars, sources, events and participants behind the calendar
// interfaces that the calendar-server records answer too.
class VQX3LocalCalendarSource : public VQX3CalendarSourceProtocol {
public:
    VQX3LocalCalendarSource(QString identifier, QString title)
        : m_identifier(std::move(identifier)), m_title(std::move(title)) {}
    QString sourceIdentifier() const override { return m_identifier; }
    QString title() const override { return m_title; }

private:
    QString m_identifier;
    QString m_title;
};

class VQX3LocalCalendar : public VQX3CalendarProtocol {
public:
    explicit VQX3LocalCalendar(LocalCalendarInfo info);
    QString calendarIdentifier() const override { return m_info.identifier; }
    // The server path when the calendar has one, else its identifier.
    QString primaryKey() const override { return m_info.serverPath.isEmpty() ? m_info.identifier : m_info.serverPath; }
    QString title() const override { return m_info.title; }
    QColor color() const override { return m_info.color; }
    std::shared_ptr<VQX3CalendarSourceProtocol> calendarSource() const override { return m_source; }

private:
    LocalCalendarInfo m_info;
    std::shared_ptr<VQX3LocalCalendarSource> m_source;
};

class VQX3LocalEventParticipant : public VQX3EventParticipantProtocol {
public:
    explicit VQX3LocalEventParticipant(LocalCalendarParticipant participant) : m_participant(std::move(participant)) {}
    QUrl URL() const override;
    QString name() const override { return m_participant.name; }
    bool isCurrentUser() const override { return m_participant.currentUser; }
    quint64 participantStatus() const override { return m_participant.status; }

private:
    LocalCalendarParticipant m_participant;
};

// One occurrence of a local event. Its key is the event's identifier followed by its
// start in whole seconds since 1 January 2001 UTC, so each occurrence of a repeating
// event is a meeting of its own.
class VQX3LocalCalendarEvent : public VQX3CalendarEventProtocol {
public:
    VQX3LocalCalendarEvent(LocalCalendarEvent event, std::shared_ptr<VQX3CalendarProtocol> calendar);
    QString eventIdentifier() const override { return m_event.identifier; }
    QString primaryKey() const override;
    QString title() const override { return m_event.title; }
    QString location() const override { return m_event.location; }
    QString notes() const override { return m_event.notes; }
    QList<std::shared_ptr<VQX3EventParticipantProtocol>> attendees() const override { return m_attendees; }
    bool isAllDay() const override { return m_event.allDay; }
    bool isCancelled() const override { return m_event.cancelled; }
    bool hasAttendees() const override { return !m_attendees.isEmpty(); }
    QDateTime startDate() const override { return m_event.start; }
    QDateTime endDate() const override { return m_event.end; }
    std::shared_ptr<VQX3EventParticipantProtocol> organizer() const override { return m_organizer; }
    std::shared_ptr<VQX3CalendarProtocol> calendar() const override { return m_calendar; }

private:
    LocalCalendarEvent m_event;
    std::shared_ptr<VQX3CalendarProtocol> m_calendar;
    std::shared_ptr<VQX3EventParticipantProtocol> m_organizer;
    QList<std::shared_ptr<VQX3EventParticipantProtocol>> m_attendees;
};
