/*
 * Runs a real meetings manager over calendar data that a test keeps in memory. SetUp installs
 * settings and a default container, and the container's definition builds the manager, whose store
 * factory reaches the test's store through the file-wide pointer g_store. A test then swaps the
 * events with setEvents, which has the manager read the store again and runs the event loop until
 * its lists agree. TearDown stops the manager while the container still stands, then removes the
 * container and the settings override.
 */
#include "MeetingsScreensFixture.h"

#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
#include "Platform/Foundation/Dispatch.h"
#include "Sources/Core/Container/VQX3Assembly.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Core/Container/VQX3Definition.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Windows/VQX3BaseWindow.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QWidget>

namespace {

// Weak, so that the container's definition does not keep a test's store alive; once the owning
// fixture is gone, lock() gives null.
std::weak_ptr<FakeLocalCalendarStore> g_store;

class MeetingsTestAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("MeetingsTestAssembly"); }
    QList<VQX3Definition> definitions() const override {
        return {VQX3Definition::withClass<VQX3EWSProvider>(
            QStringLiteral("meetingsManager"), VQX3Scope::LazySingleton,
            [](VQX3Resolution&) {
                // The manager holds its session weakly, as the application's session owns it.
                static const auto session = std::make_shared<TestSupport::DefaultContainerMeetingsSession>();
                // The static above outlives each test, so the providers built here share one
                // session and their weak hold on it stays valid.
                return std::make_shared<VQX3EWSProvider>(session);
            },
            [](VQX3EWSProvider& provider) {
                // The inner lambda reads g_store when it is called, not when the definition is
                // made, so the provider gets the store of the test now running.
                provider.setLocalCalendarStoreFactory(
                    []() -> std::shared_ptr<LocalCalendarStore> { return g_store.lock(); });
                provider.setEWSConfigurationProvider([] { return std::optional<VQX3EWSConfiguration>(); });
            })};
    }
};

} // namespace

void FakeLocalCalendarStore::requestAccess(std::function<void(bool, const QString&)> completion) {
    // Access is granted with an empty error text. The answer goes through dispatchMain, so tests
    // run the event loop before they look at results.
    dispatchMain([completion] { completion(true, QString()); });
}

void FakeLocalCalendarStore::fetch(const QDateTime& from, const QDateTime& to, Completion completion) {
    LocalCalendarSnapshot inWindow{snapshot.calendars, {}};
    for (const LocalCalendarEvent& event : snapshot.events) {
        // Keeps an event that overlaps the window, both edges included. For a window from 09:00 to
        // 17:00, an event from 08:30 to 09:00 stays and one ending at 08:59 is dropped. The
        // calendars are returned unfiltered.
        if (event.end >= from && event.start <= to) {
            inWindow.events.append(event);
        }
    }
    // Captured by value, so a test that changes the snapshot afterwards does not alter an answer
    // already on its way.
    dispatchMain([completion, inWindow] { completion(inWindow); });
}

void MeetingsScreensTest::SetUp() {
    VQX3MeetingsSettings settings;
    settings.applicationMode = VQXLApplicationMode::Full;
    settings.conferenceFqdnSipDialList = {QStringLiteral("meet.example.test")};
    VQX3MeetingsSettings::setOverride(settings);
    // Must be set before the manager starts, since its factory takes the store from here.
    g_store = store;
    store->snapshot.calendars = {{QStringLiteral("desk"), QStringLiteral("Desk"), QColor(0x2f, 0x80, 0xed),
                                  QStringLiteral("local"), QStringLiteral("On this computer")},
                                 {QStringLiteral("home"), QStringLiteral("Home"), QColor(0x27, 0xae, 0x60),
                                  QStringLiteral("local"), QStringLiteral("On this computer")},
                                 {QStringLiteral("team"), QStringLiteral("Team"), QColor(0xeb, 0x57, 0x57),
                                  QStringLiteral("shared"), QStringLiteral("Shared")}};
    VQX3Container::containerWithAssemblies({std::make_shared<MeetingsTestAssembly>()})->makeDefault();
    window = std::make_unique<VQX3BaseWindow>();
    window->setObjectName(QStringLiteral("VQX3MainWindowIdentifier"));
    window->resize(420, 560);
    window->show();
    manager()->start();
    // If this wait fails, googletest skips the test body but still runs TearDown.
    ASSERT_TRUE(TestSupport::runUntil([&] { return manager()->meetingsState() == VQX3EWSProvider::Retrieved; }));
    // Without a calendar server the manager reports its configuration once.
    TestSupport::processEvents();
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
}

void MeetingsScreensTest::TearDown() {
    VQX3AlertHandler::sharedInstance().closeAllAlerts();
    // The dialer is shared between tests, so a joiner that one of them installed must not stay
    // behind.
    VQX3VerdakDialer::defaultDialer()->setJoiner({});
    window.reset();
    if (const auto provider = manager()) {
        provider->stop();
        // The stop is awaited here because the manager is still held and its container is still
        // the default one.
        TestSupport::runUntil([&] { return provider->state() == VQX3EWSProvider::StateStopped; });
    }
    TestSupport::processEvents();
    VQX3Container::resetDefaultContainer();
    VQX3MeetingsSettings::setOverride(std::nullopt);
}

// The title repeats the id, so a test can recognise an event by either. Minutes become seconds for
// the end: 30 gives 1800, so a 09:00 start ends at 09:30.
LocalCalendarEvent MeetingsScreensTest::event(const QString& id, const QString& calendar, const QDateTime& start,
                                              int minutes, const QString& location) {
    LocalCalendarEvent event;
    event.identifier = id;
    event.calendarIdentifier = calendar;
    event.title = id;
    event.start = start;
    event.end = start.addSecs(60 * minutes);
    event.location = location;
    return event;
}

void MeetingsScreensTest::setEvents(const QList<LocalCalendarEvent>& events) {
    store->snapshot.events = events;
    manager()->retrieveEKEvents();
    // The wait compares counts, so each event passed in must be one that the manager lists for the
    // next week. A failure here leaves just this helper; the calling test goes on.
    ASSERT_TRUE(TestSupport::runUntil([&] {
        return manager()->nextWeekMeetings().size() == events.size() &&
               manager()->meetingsState() == VQX3EWSProvider::Retrieved;
    }));
    TestSupport::processEvents();
}

std::shared_ptr<VQX3EWSProvider> MeetingsScreensTest::manager() const {
    return VQX3Container::defaultContainer()->component<VQX3EWSProvider>();
}

QString MeetingsScreensTest::grab(QWidget* widget, const QString& name) {
    // The name fills the placeholder: "agenda" gives lorimel-agenda.png, and a second grab under
    // the same name writes to the same path.
    const QString path = QDir::temp().filePath(QStringLiteral("lorimel-%1.png").arg(name));
    widget->grab().save(path);
    return path;
}
