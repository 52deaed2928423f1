// The desktop's own calendars through a private Evolution Data Server: the test runs
// itself again on a session bus of its own, with a HOME whose system calendar holds one
// event, so the service it starts reads nothing of the machine's user.

// libecal's GLib headers use "signals" as a name, which Qt defines as a macro.
#pragma push_macro("signals")
#undef signals
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <libecal/libecal.h>
#pragma GCC diagnostic pop
#pragma pop_macro("signals")

#include "fixtures/CalendarServer/EWSTestServer.h"
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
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

#include <thread>

namespace {

// Titles come in whatever order the provider lists the meetings, and each call reads the list
// afresh, so polling it picks up later changes. Callers either sort the result or only ask whether
// it contains a title.
QStringList weekTitles(const std::shared_ptr<VQX3EWSProvider>& provider) {
    QStringList titles;
    for (const auto& meeting : provider->nextWeekMeetings()) {
        titles.append(meeting->title());
    }
    return titles;
}

// The manager over the desktop's calendar service and a loopback calendar server with
// one meeting, once both have answered.
std::shared_ptr<VQX3EWSProvider> startProvider(EWSClientFixture& fixture) {
    // The id "main" ties the two together: the meeting below names it as its calendarId.
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("CKm"), QStringLiteral("Calendar")}, true);
    SimulatedCalendarServer::Meeting meeting;
    meeting.id = QStringLiteral("server-1");
    meeting.changeKey = QStringLiteral("CK0");
    meeting.calendarId = QStringLiteral("main");
    // Two hours ahead and half an hour long, so the meeting is still to come for the whole run and
    // falls within the coming week.
    meeting.start = QDateTime::currentDateTimeUtc().addSecs(7200);
    meeting.end = meeting.start.addSecs(1800);
    meeting.subject = QStringLiteral("Server meeting");
    meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
    fixture.server.addMeeting(meeting);
    // The manager holds its session weakly, as the application's session owns it.
    static const auto session = std::make_shared<TestSupport::DefaultContainerMeetingsSession>();
    auto provider = std::make_shared<VQX3EWSProvider>(session);
    // The store factory and the configuration provider are both set before start(), so the
    // provider has its two sources when it begins to load.
    provider->setLocalCalendarStoreFactory([] { return std::make_shared<EDSCalendarStore>(); });
    // The fixture is captured by reference and its port is read on each call, so the fixture has
    // to outlive the provider. Callers declare the fixture first for that reason.
    provider->setEWSConfigurationProvider([&fixture] {
        return VQX3EWSConfiguration::make(QStringLiteral("localhost:%1").arg(fixture.server.port()),
                                          QStringLiteral("calendar.test"), true, QStringLiteral("Lorimel/1.0"),
                                          fixture.credentialProvider, fixture.certificateManager);
    });
    provider->start();
    // The state and the title are checked together, so the wait ends only when the week holds the
    // server's meeting. EXPECT is used because gtest's ASSERT macros cannot return from a function
    // that has a result; after a timeout the provider is still handed back.
    EXPECT_TRUE(TestSupport::runUntil(
        [&] {
            return provider->ekMeetingsState() == VQX3EWSProvider::Retrieved &&
                   weekTitles(provider).contains(QStringLiteral("Server meeting"));
        },
        30000));
    return provider;
}

// Asks for the stop, then waits for the stopped state, so that callers do not tear down the
// fixture while the provider is still shutting down.
void stopProvider(const std::shared_ptr<VQX3EWSProvider>& provider) {
    provider->stop();
    TestSupport::runUntil([&] { return provider->state() == VQX3EWSProvider::StateStopped; }, 8000);
}

// One full round against the given server: start, read, stop. The titles are copied before the
// stop and sorted, so a comparison does not depend on which calendar answered first.
QStringList loadWeek(EWSClientFixture& fixture) {
    const auto provider = startProvider(fixture);
    QStringList titles = weekTitles(provider);
    stopProvider(provider);
    titles.sort();
    return titles;
}

// The quotes in the pattern keep T and Z as plain letters, and the conversion to UTC makes the Z
// true. For example, 09:05:00 UTC on 2 January 2030 becomes 20300102T090500Z.
QString icsStamp(const QDateTime& time) { return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")); }

// Adds an event to the desktop's own calendar through the service's client, as a
// calendar program would, on a thread and main context of its own.
bool addDesktopEvent(const QString& uid, const QString& summary, const QDateTime& start) {
    // The five-argument form of arg() fills all places in one pass, so a percent sign in the
    // summary is not taken for another place marker.
    const QByteArray ics =
        QStringLiteral("BEGIN:VEVENT\r\nUID:%1\r\nDTSTAMP:%2\r\nDTSTART:%3\r\nDTEND:%4\r\n"
                       "SUMMARY:%5\r\nEND:VEVENT\r\n")
            .arg(uid, icsStamp(start.addDays(-1)), icsStamp(start), icsStamp(start.addSecs(1800)), summary)
            .toUtf8();
    bool added = false;
    // The thread is joined at once, which is why it may capture the locals by reference and why
    // "added" can be read afterwards without a lock.
    std::thread([&] {
        GMainContext* context = g_main_context_new();
        // Must come before any libecal object is made: GLib ties asynchronous work and signals to
        // the context that is the thread's default at that time. Without it they would land on the
        // global context, which belongs to the main thread.
        g_main_context_push_thread_default(context);
        GError* error = nullptr;
        // Each step runs only if the one before it succeeded, so the single error variable is set
        // at most once before it is cleared.
        if (ESourceRegistry* registry = e_source_registry_new_sync(nullptr, &error)) {
            ESource* source = e_source_registry_ref_builtin_calendar(registry);
            if (EClient* client =
                    e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, 10, nullptr, &error)) {
                ICalComponent* component = i_cal_component_new_from_string(ics.constData());
                gchar* createdUid = nullptr;
                // Text that does not parse gives a null component; the && then skips the call and
                // leaves "added" false.
                added = component &&
                        e_cal_client_create_object_sync(E_CAL_CLIENT(client), component, E_CAL_OPERATION_FLAG_NONE,
                                                        &createdUid, nullptr, &error);
                // The uid returned by the service belongs to the caller. It stays null when
                // nothing was created, which g_free accepts.
                g_free(createdUid);
                if (component) {
                    g_object_unref(component);
                }
                g_object_unref(client);
            }
            g_object_unref(source);
            g_object_unref(registry);
        }
        g_clear_error(&error);
        // Runs what the released objects left queued on this context. FALSE means do not block, so
        // the loop ends as soon as nothing is ready.
        while (g_main_context_iteration(context, FALSE)) {
        }
        // The pop has to happen on the thread that pushed, and before the last reference to the
        // context is dropped.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }).join();
    return added;
}

} // namespace

// The body plays two parts. Run normally, it checks the week without the service, prepares a home
// directory and starts its own program under dbus-run-session. That child finds the environment
// variable set and takes the first branch, where the calendar service is really used.
TEST(LocalCalendarServiceTest, AnEventOfTheDesktopsCalendarShowsInTheWeekOnlyWhileItsServiceRuns) {
    MeetingsSettingsScope settings;
    ScreenStateSource::setCurrent(std::make_shared<ScreenStateSource>());
    SystemClockSource::setCurrent(std::make_shared<SystemClockSource>());
    if (qEnvironmentVariableIsSet("LORIMEL_EDS_CHILD")) {
        // The service could be started on this bus but does not run: the program leaves
        // it so, and has no desktop calendars.
        const QString service = EDSCalendarStore::RegistryService;
        // The pointer belongs to the connection and is null when there is no session bus.
        QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
        ASSERT_TRUE(bus);
        // Both conditions give the next check its meaning: were the service not startable here,
        // finding it still stopped after the load would prove nothing.
        ASSERT_TRUE(bus->activatableServiceNames().value().contains(service));
        ASSERT_FALSE(bus->isServiceRegistered(service).value());
        {
            // The block ends this fixture before the service is started, so the later load gets a
            // server of its own.
            EWSClientFixture fixture;
            EXPECT_EQ(loadWeek(fixture), QStringList{QStringLiteral("Server meeting")});
        }
        EXPECT_FALSE(bus->isServiceRegistered(service).value()) << "the calendar service was started";
        // Once the desktop runs it, its calendars join the server's.
        ASSERT_TRUE(bus->startService(service).isValid());
        // The reply to the start request and the name appearing on the bus are checked separately,
        // since the load below needs the name to be registered.
        ASSERT_TRUE(TestSupport::runUntil([&] { return bus->isServiceRegistered(service).value(); }, 30000));
        EWSClientFixture fixture;
        EXPECT_EQ(loadWeek(fixture), (QStringList{QStringLiteral("Desk review"), QStringLiteral("Server meeting")}));
        // An event added on the desktop while the program runs shows without a restart.
        EWSClientFixture watched;
        // Uses startProvider rather than loadWeek because the provider has to stay running while
        // the event is added.
        const auto provider = startProvider(watched);
        // Shows that the desktop calendar is already loaded, so the new title further down can
        // only arrive as an update and not with the first load.
        ASSERT_TRUE(weekTitles(provider).contains(QStringLiteral("Desk review")));
        ASSERT_TRUE(addDesktopEvent(QStringLiteral("lorimel-added"), QStringLiteral("Added on the desk"),
                                    QDateTime::currentDateTimeUtc().addSecs(5400)));
        EXPECT_TRUE(TestSupport::runUntil(
            [&] { return weekTitles(provider).contains(QStringLiteral("Added on the desk")); }, 30000));
        stopProvider(provider);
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
    // Both the bus runner and the service's activation file are needed. The skip comes after the
    // check above, so that part still counts on a machine without them.
    if (runner.isEmpty() || !QFile::exists(registry)) {
        GTEST_SKIP() << "Evolution Data Server is not installed";
    }
    // Deletes its tree when destroyed. It is declared before the child process, so it is destroyed
    // after it.
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral(".local/share"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/evolution/calendar/system")));
    const auto stamp = icsStamp;
    // One hour ahead: if the test starts at 09:00 UTC, the event runs from 10:00 to 10:30 and is
    // stamped the day before.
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
    // Flushes QFile's buffer, so the service started by the child finds the whole calendar on
    // disk.
    calendar.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // Changing HOME alone would not be enough: XDG variables inherited from the user's session
    // take precedence over the paths derived from it.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    environment.insert(QStringLiteral("LORIMEL_EDS_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LORIMEL_CALENDAR_REGISTRY_SERVICE"),
                       QStringLiteral("org.gnome.evolution.dataserver.Sources5"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // readAll() reads standard output by default; merging the channels brings the error output
    // into the failure message too.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The "--" ends the runner's own options. The filter keeps the child to this suite, so it
    // comes straight back into this test.
    child.start(runner, {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                         QStringLiteral("--gtest_filter=LocalCalendarServiceTest.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(TestSupport::runUntil([&] { return child.state() == QProcess::NotRunning; }, 90000));
    const QByteArray output = child.readAll();
    // An exit code means something only after a normal exit, so a crash is reported separately. A
    // failed check in the child shows up here as a non-zero code, with the last 4000 bytes of its
    // output.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << output.right(4000).toStdString();
    // The two sources are shared by the whole process, so they are removed before other tests run.
    ScreenStateSource::setCurrent(nullptr);
    SystemClockSource::setCurrent(nullptr);
}
