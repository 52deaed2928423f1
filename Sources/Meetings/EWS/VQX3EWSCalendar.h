/*
 * Plain value holders for calendar folders and the mailbox they come from. A calendar shares
 * ownership of its source, so several calendars can point to one mailbox, which lives as long as
 * any of them does.
 */
#pragma once

#include "VQX3EWSId.h"

#include <QString>

#include <memory>

// The source of calendar-server calendars: the mailbox, by its e-mail address.
class VQX3EWSCalendarSource {
public:
    explicit VQX3EWSCalendarSource(QString email) : m_email(std::move(email)) {}
    const QString& email() const { return m_email; }

private:
    QString m_email;
};

// One calendar folder of the calendar server.
class VQX3EWSCalendar {
public:
    VQX3EWSCalendar(VQX3EWSId identifier, QString name)
        : m_identifier(std::move(identifier)), m_name(std::move(name)) {}

    const VQX3EWSId& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    // Null until setSource() has been called with a source.
    std::shared_ptr<VQX3EWSCalendarSource> source() const { return m_source; }
    void setSource(std::shared_ptr<VQX3EWSCalendarSource> source) { m_source = std::move(source); }
    QString description() const { return QStringLiteral("{ Calendar=%1 }").arg(m_identifier.description()); }

private:
    VQX3EWSId m_identifier;
    QString m_name;
    std::shared_ptr<VQX3EWSCalendarSource> m_source;
};
