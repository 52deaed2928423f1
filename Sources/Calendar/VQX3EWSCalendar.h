#pragma once

#include "VQX3CalendarProtocol.h"
#include "VQX3EWSId.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

// The source of calendar-server calendars: the mailbox, by its e-mail address.
class VQX3EWSCalendarSource : public VQX3CalendarSourceProtocol {
public:
    explicit VQX3EWSCalendarSource(QString email) : m_email(std::move(email)) {}
    const QString& email() const { return m_email; }
    QString sourceIdentifier() const override { return m_email; }
    QString title() const override { return m_email; }
    bool operator==(const VQX3EWSCalendarSource& other) const { return m_email == other.m_email; }
    QString description() const { return QStringLiteral("{ SourceIdentifier='%1' }").arg(m_email); }

private:
    QString m_email;
};

// One calendar folder of the calendar server. Its colour comes from the digest of its
// display name followed by its identifier: the same calendar keeps it across runs, and
// two calendars of one name differ.
class VQX3EWSCalendar : public VQX3CalendarProtocol {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSCalendar");

    VQX3EWSCalendar(VQX3EWSId identifier, QString name);
    // Nothing (logged) without an identifier or a display name.
    static std::shared_ptr<VQX3EWSCalendar> make(const std::optional<VQX3EWSId>& identifier,
                                                 const QString& displayName);

    const VQX3EWSId& identifier() const { return m_identifier; }
    const QString& name() const { return m_name; }
    std::shared_ptr<VQX3EWSCalendarSource> source() const { return m_source; }
    void setSource(std::shared_ptr<VQX3EWSCalendarSource> source) { m_source = std::move(source); }
    QString description() const { return QStringLiteral("{ Identifier=%1 }").arg(m_identifier.description()); }

    QString calendarIdentifier() const override { return m_identifier.Id(); }
    QString primaryKey() const override { return m_identifier.Id(); }
    QString title() const override { return m_name; }
    QColor color() const override { return m_color; }
    std::shared_ptr<VQX3CalendarSourceProtocol> calendarSource() const override { return m_source; }

private:
    VQX3EWSId m_identifier;
    QString m_name;
    QColor m_color;
    std::shared_ptr<VQX3EWSCalendarSource> m_source;
};
