#include "SimulatedCalendarDemo.h"

#include "SimulatedCalendarServer.h"

#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QTimeZone>

namespace {

SimulatedCalendarServer::Attendee SimulatedCalendarDemoPerson(const QString& name, const QString& response = {}) {
    return {name.toLower() + QStringLiteral("@") + SimulatedProvisioning::DemoDomain, name,
            response.isEmpty() ? QStringLiteral("Accept") : response};
}

} // namespace

SimulatedCalendarServer* SimulatedCalendarDemo::start(SimulatedProvisioning& provisioning, QObject* parent) {
    auto server = new SimulatedCalendarServer(parent);
    if (!server->listen()) {
        delete server;
        return nullptr;
    }
    for (const QString& email : provisioning.userEmails()) {
        const SimulatedUser* user = provisioning.user(email);
        if (!user || !email.endsWith(QStringLiteral("@") + SimulatedProvisioning::DemoDomain)) {
            continue;
        }
        for (const SimulatedServiceCredential& credential : user->credentials) {
            server->addAccount(email, credential.password);
            break;
        }
    }
    server->addCalendar({QStringLiteral("demo-calendar"), QStringLiteral("FCK1"), QStringLiteral("Calendar")}, true);
    server->addCalendar({QStringLiteral("demo-team"), QStringLiteral("FCK1"), QStringLiteral("Team")});

    const QDate today = QDate::currentDate();
    const QTimeZone local = QTimeZone::systemTimeZone();
    int number = 0;
    auto add = [&](const QString& calendar, int day, QTime time, int minutes, const QString& subject,
                   const QString& location, const QString& body, const SimulatedCalendarServer::Attendee& organizer) {
        SimulatedCalendarServer::Meeting meeting;
        meeting.id = QStringLiteral("demo-meeting-%1").arg(++number);
        meeting.changeKey = QStringLiteral("CK1");
        meeting.calendarId = calendar;
        meeting.start = QDateTime(today.addDays(day), time, local).toUTC();
        meeting.end = meeting.start.addSecs(60 * minutes);
        meeting.subject = subject;
        meeting.location = location;
        meeting.body = body;
        meeting.organizer = organizer;
        meeting.required = {SimulatedCalendarDemoPerson(QStringLiteral("Alice")),
                            SimulatedCalendarDemoPerson(QStringLiteral("Bob"), QStringLiteral("Tentative")),
                            SimulatedCalendarDemoPerson(QStringLiteral("Carol"), QStringLiteral("NoResponseReceived"))};
        server->addMeeting(meeting);
    };
    const auto alice = SimulatedCalendarDemoPerson(QStringLiteral("Alice"));
    const auto bob = SimulatedCalendarDemoPerson(QStringLiteral("Bob"));
    // Portal rooms of the demo domain's meeting host, which is reached by SIP: a click
    // dials the room. Room 7000 is the call server's demo conference.
    const QString portal = QStringLiteral("https://meet.%1/join/portal?ID=").arg(SimulatedProvisioning::DemoDomain);
    // Always one meeting going on when the demo starts, whatever the time of day.
    {
        const QDateTime now = QDateTime::currentDateTime();
        SimulatedCalendarServer::Meeting meeting;
        meeting.id = QStringLiteral("demo-meeting-%1").arg(++number);
        meeting.changeKey = QStringLiteral("CK1");
        meeting.calendarId = QStringLiteral("demo-team");
        meeting.start = now.addSecs(-5 * 60).toUTC();
        meeting.end = meeting.start.addSecs(60 * 60);
        meeting.subject = QStringLiteral("Weekly planning");
        meeting.location = QStringLiteral("Lorimel meeting 7000");
        meeting.body = QStringLiteral("Join the meeting: ") + portal + QStringLiteral("7000\nOr dial 7000.");
        meeting.organizer = bob;
        meeting.required = {alice, SimulatedCalendarDemoPerson(QStringLiteral("Carol"), QStringLiteral("Tentative"))};
        server->addMeeting(meeting);
    }
    for (int day = 0; day < 7; ++day) {
        if (today.addDays(day).dayOfWeek() > 5) {
            continue;
        }
        add(QStringLiteral("demo-team"), day, QTime(9, 30), 15, QStringLiteral("Team stand-up"),
            QStringLiteral("Lorimel meeting 7000"),
            QStringLiteral("Join the meeting: %1%2\nOr dial %2 from a room system.")
                .arg(portal, QStringLiteral("7000")),
            bob);
    }
    add(QStringLiteral("demo-calendar"), 0, QTime(14, 0), 30, QStringLiteral("1:1 Alice / Bob"),
        QStringLiteral("Room 2.14"), QStringLiteral("Weekly check-in.\nDial-in: +1 (555) 010-0100\nAccess code: 5000"),
        bob);
    add(QStringLiteral("demo-calendar"), 0, QTime(16, 30), 45, QStringLiteral("Design review"),
        QStringLiteral("Online"), QStringLiteral("Join the meeting: %1%2").arg(portal, QStringLiteral("8200*4711")),
        alice);
    add(QStringLiteral("demo-calendar"), 1, QTime(11, 0), 60, QStringLiteral("Quarterly review"),
        QStringLiteral("Lorimel meeting 8100"),
        QStringLiteral("Join the meeting: %1%2").arg(portal, QStringLiteral("8100")), alice);
    add(QStringLiteral("demo-calendar"), 2, QTime(16, 0), 45, QStringLiteral("Customer demo"),
        QStringLiteral("+1 555 010 0199,,4711#"), QStringLiteral("Call in from any phone."), alice);
    add(QStringLiteral("demo-calendar"), 4, QTime(12, 0), 60, QStringLiteral("Lunch & learn: streaming calendars"),
        QStringLiteral("Kitchen"), QString(), bob);
    return server;
}
