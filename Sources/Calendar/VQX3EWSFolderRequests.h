#pragma once

#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <QList>

#include <memory>

class VQX3EWSCalendar;
class VQX3EWSServerInfo;

// GetFolder of the distinguished calendar folder: the main calendar.
class VQX3EWSGetMainCalendarRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetMainCalendarRequest");
    explicit VQX3EWSGetMainCalendarRequest(const VQX3EWSServerInfo& serverInfo);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSGetMainCalendarResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSGetMainCalendarResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    int maximumNumberOfMessages() const override { return 1; }
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    std::shared_ptr<VQX3EWSCalendar> calendar() const { return m_calendar; }

private:
    std::shared_ptr<VQX3EWSCalendar> m_calendar;
};

// FindFolder, shallow, below the calendar folder: the other calendar folders.
class VQX3EWSFindCalendarsRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSFindCalendarsRequest");
    explicit VQX3EWSFindCalendarsRequest(const VQX3EWSServerInfo& serverInfo);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
};

class VQX3EWSFindCalendarsResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSFindCalendarsResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    QString XMLResponseMessagesPath() const override;
    int maximumNumberOfMessages() const override { return 1; }
    std::optional<Error> parseXMLResponseMessage(const VQX3EWSXMLNode& message, int index, int total) override;
    const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars() const { return m_calendars; }

private:
    QList<std::shared_ptr<VQX3EWSCalendar>> m_calendars;
};

// The calendar of a folder element (t:CalendarFolder), or null without a folder id or a
// display name.
std::shared_ptr<VQX3EWSCalendar> VQX3EWSCalendarFromFolder(const VQX3EWSXMLNode& folder);
