#pragma once

#include <QColor>
#include <QString>

#include <memory>

// The account or mailbox that holds calendars, whichever kind of calendar it is.
class VQX3CalendarSourceProtocol {
public:
    virtual ~VQX3CalendarSourceProtocol() = default;
    virtual QString sourceIdentifier() const = 0;
    virtual QString title() const = 0;
};

// A calendar as the meetings screens list, select and colour it, whether it is a local
// calendar or a calendar-server folder.
class VQX3CalendarProtocol {
public:
    virtual ~VQX3CalendarProtocol() = default;
    virtual QString calendarIdentifier() const = 0;
    virtual QString primaryKey() const = 0;
    virtual QString title() const = 0;
    virtual QColor color() const = 0;
    virtual std::shared_ptr<VQX3CalendarSourceProtocol> calendarSource() const { return nullptr; }
};
