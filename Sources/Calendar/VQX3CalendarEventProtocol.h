#pragma once

#include "VQX3CalendarProtocol.h"
#include "VQX3EventParticipantProtocol.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

// A calendar event as the meetings screens show it, whether it comes from a local
// calendar or from the calendar server.
class VQX3CalendarEventProtocol {
public:
    virtual ~VQX3CalendarEventProtocol() = default;
    virtual QString eventIdentifier() const = 0;
    virtual QString primaryKey() const = 0;
    virtual QString title() const = 0;
    virtual QString location() const = 0;
    virtual QString notes() const = 0;
    virtual QList<std::shared_ptr<VQX3EventParticipantProtocol>> attendees() const = 0;
    virtual bool isAllDay() const = 0;
    virtual bool isCancelled() const = 0;
    virtual bool hasAttendees() const = 0;
    virtual QDateTime startDate() const = 0;
    virtual QDateTime endDate() const = 0;
    virtual std::shared_ptr<VQX3EventParticipantProtocol> organizer() const = 0;
    virtual std::shared_ptr<VQX3CalendarProtocol> calendar() const = 0;
};
