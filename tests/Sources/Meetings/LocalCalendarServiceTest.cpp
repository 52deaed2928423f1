// The desktop's own calendars through a private Evolution Data Server: the test runs
// itself again on a session bus of its own, with a HOME whose system calendar holds one
// event, so the service it starts reads nothing of the machine's user.

#include "fixtures/CalendarServer/EWSTestServer.h"
#include "MeetingsTestSettings.h"

#include "Platform/Desktop/LocalCalendarStore.h"
#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Desktop/SystemClockSource.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList weekTitles(const std::shared_ptr<VQX3EWSProvider>& provider) {
    QStringList titles;
    for (const auto& meeting : provider->nextWeekMeetings()) {
        titles.append(meeting->title());
    }
    return titles;
}

// The manager over the desktop's calendar service and a loopback calendar server with
// one meeting, once both have answered.
QStringList loadWeek(EWSClientFixture& fixture) {
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("CKm"), QStringLiteral("Calendar")}, true);
    SimulatedCalendarServer::Meeting meeting;
    meeting.id = QStringLiteral("server-1");
    meeting.changeKey = QStringLiteral("CK0");
    meeting.calendarId = QStringLiteral("main");
    meeting.start = QDateTime::currentDateTimeUtc().addSecs(7200);
    meeting.end = meeting.start.addSecs(1800);
    meeting.subject = QStringLiteral("Server meeting");
    meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
    fixture.server.addMeeting(meeting);
    auto provider = std::make_shared<VQX3EWSProvider>();
    provider->setLocalCalendarStoreFactory([] { return std::make_shared<EDSCalendarStore>(); });
    provider->setEWSConfigurationProvider([&fixture] {
        return VQX3EWSConfiguration::make(QStringLiteral("localhost:%1").arg(fixture.server.port()),
                                          QStringLiteral("calendar.test"), true, QStringLiteral("Lorimel/1.0"),
                                          fixture.credentialProvider, fixture.certificateManager);
    });
    provider->start();
    EXPECT_TRUE(TestSupport::runUntil(
        [&] {
            return provider->ekMeetingsState() == VQX3EWSProvider::Retrieved &&
                   weekTitles(provider).contains(QStringLiteral("Server meeting"));
        },
        30000));
    QStringList titles = weekTitles(provider);
    provider->stop();
    TestSupport::runUntil([&] { return provider->state() == VQX3EWSProvider::StateStopped; }, 8000);
    titles.sort();
    return titles;
}

} // namespace

TEST(LocalCalendarServiceTest, AnEventOfTheDesktopsCalendarShowsInTheWeekOnlyWhileItsServiceRuns) {
    MeetingsSettingsScope settings;
    ScreenStateSource::setCurrent(std::make_shared<ScreenStateSource>());
    SystemClockSource::setCurrent(std::make_shared<SystemClockSource>());
    if (qEnvironmentVariableIsSet("LORIMEL_EDS_CHILD")) {
        // The service could be started on this bus but does not run: the program leaves
        // it so, and has no desktop calendars.
        const QString service = EDSCalendarStore::RegistryService;
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        ASSERT_TRUE(bus);
        ASSERT_TRUE(bus->activatableServiceNames().value().contains(service));
        ASSERT_FALSE(bus->isServiceRegistered(service).value());
        {
            EWSClientFixture fixture;
            EXPECT_EQ(loadWeek(fixture), QStringList{QStringLiteral("Server meeting")});
        }
        EXPECT_FALSE(bus->isServiceRegistered(service).value()) << "the calendar service was started";
        // Once the desktop runs it, its calendars join the server's.
        ASSERT_TRUE(bus->startService(service).isValid());
        ASSERT_TRUE(TestSupport::runUntil([&] { return bus->isServiceRegistered(service).value(); }, 30000));
        EWSClientFixture fixture;
        EXPECT_EQ(loadWeek(fixture), (QStringList{QStringLiteral("Desk review"), QStringLiteral("Server meeting")}));
        return;
    }
    // Without the service (the test run keeps it out) the week is the server's alone.
    {
        EWSClientFixture fixture;
        EXPECT_EQ(loadWeek(fixture), QStringList{QStringLiteral("Server meeting")});
    }
    const QString runner = QStandardPaths::findExecutable(QStringLiteral("dbus-run-session"));
    const QString registry =
        QStringLiteral("/usr/share/dbus-1/services/org.gnome.evolution.dataserver.Sources5.service");
    if (runner.isEmpty() || !QFile::exists(registry)) {
        GTEST_SKIP() << "Evolution Data Server is not installed";
    }
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral(".local/share"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/evolution/calendar/system")));
    const auto stamp = [](const QDateTime& time) {
        return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    };
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(3600);
    QFile calendar(data + QStringLiteral("/evolution/calendar/system/calendar.ics"));
    ASSERT_TRUE(calendar.open(QIODevice::WriteOnly));
    calendar.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lorimel//Test//EN\r\n"
                                  "BEGIN:VEVENT\r\nUID:lorimel-desk-review\r\nDTSTAMP:%1\r\nDTSTART:%2\r\nDTEND:%3\r\n"
                                  "SUMMARY:Desk review\r\nLOCATION:+1 555 010 0100\r\n"
                                  "ORGANIZER;CN=Dana:mailto:dana@example.test\r\n"
                                  "ATTENDEE;CN=Eve;PARTSTAT=ACCEPTED:mailto:eve@example.test\r\n"
                                  "END:VEVENT\r\nEND:VCALENDAR\r\n")
                       .arg(stamp(start.addDays(-1)), stamp(start), stamp(start.addSecs(1800)))
                       .toUtf8());
    calendar.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("LORIMEL_EDS_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LORIMEL_CALENDAR_REGISTRY_SERVICE"),
                       QStringLiteral("org.gnome.evolution.dataserver.Sources5"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(runner, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=LocalCalendarServiceTest.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(TestSupport::runUntil([&] { return child.state() == QProcess::NotRunning; }, 90000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.right(4000).toStdString();
    ScreenStateSource::setCurrent(nullptr);
    SystemClockSource::setCurrent(nullptr);
}
