#include "VQX3LocalCalendarAdapters.h"

#include <QTimeZone>

VQX3LocalCalendar::VQX3LocalCalendar(LocalCalendarInfo info)
    : m_info(std::move(info)),
      m_source(m_info.sourceIdentifier.isEmpty()
                   ? nullptr
                   : std::make_shared<VQX3LocalCalendarSource>(m_info.sourceIdentifier, m_info.sourceTitle)) {}

QUrl VQX3LocalEventParticipant::URL() const {
    return m_participant.address.isEmpty() ? QUrl() : QUrl(QStringLiteral("mailto:") + m_participant.address);
}

VQX3LocalCalendarEvent::VQX3LocalCalendarEvent(LocalCalendarEvent event, std::shared_ptr<VQX3CalendarProtocol> calendar)
    : m_event(std::move(event)), m_calendar(std::move(calendar)) {
    if (m_event.organizer) {
        m_organizer = std::make_shared<VQX3LocalEventParticipant>(*m_event.organizer);
    }
    for (const auto& attendee : m_event.attendees) {
        m_attendees.append(std::make_shared<VQX3LocalEventParticipant>(attendee));
    }
}

QString VQX3LocalCalendarEvent::primaryKey() const {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    const double seconds = double(reference.msecsTo(m_event.start)) / 1000.0;
    return m_event.identifier + QString::number(seconds, 'f', 0);
}
