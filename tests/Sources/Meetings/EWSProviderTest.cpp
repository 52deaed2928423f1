/*
 * Runs the meetings provider against a simulated calendar server and a fake desktop calendar
 * store, and checks how it merges, filters, reloads and stops. Loading is asynchronous: a test
 * starts the provider and waits until the expected numbers of server and local meetings are there,
 * and stopping is waited for likewise. The manual clock sets when the meetings lie and when a
 * delayed restart is due. The last test skips all this and calls the provider's service callbacks
 * directly.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"
#include "fixtures/ComponentAssembly/DefaultContainerMeetingsSession.h"
#include "MeetingsTestSettings.h"

#include "Platform/Desktop/LocalCalendarStore.h"
#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Desktop/SystemClockSource.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3LocalCalendarAdapters.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Core/VQX3ErrorCenter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The desktop's calendars as a test lays them out.
class FakeLocalCalendarStore : public LocalCalendarStore {
public:
    // Answers later through the main queue, never inside the call. The flag is copied when access
    // is asked for, so changing it afterwards affects the next request and not this one.
    void requestAccess(std::function<void(bool, const QString&)> completion) override {
        dispatchMain([completion, granted = granted] { completion(granted, QString()); });
    }
    // Hands over an event when it touches the window at all, both ends included: one that began
    // before the window but ends in it counts, and so does one ending exactly at its start. The
    // calendars are passed on unfiltered, even those with no event in the window.
    void fetch(const QDateTime& from, const QDateTime& to, Completion completion) override {
        ++fetches;
        LocalCalendarSnapshot inWindow{snapshot.calendars, {}};
        for (const LocalCalendarEvent& event : snapshot.events) {
            if (event.end >= from && event.start <= to) {
                inWindow.events.append(event);
            }
        }
        // The result is captured by value, so a test may alter the snapshot at once without
        // changing an answer already on its way.
        dispatchMain([completion, inWindow] { completion(inWindow); });
    }
    void setChangeHandler(std::function<void()> handler) override { changeHandler = std::move(handler); }
    // The desktop reports a change, later, as its service does.
    void change() {
        // Without a handler the change is dropped, not kept for a later one.
        if (changeHandler) {
            dispatchMain(changeHandler);
        }
    }
    bool granted = true;
    // Counts the reads, so a test can tell that a change did not cause one.
    int fetches = 0;
    LocalCalendarSnapshot snapshot;
    std::function<void()> changeHandler;
};

// The length is given in minutes: 30 becomes 60 * 30 = 1800 seconds. The title is derived from the
// identifier.
LocalCalendarEvent localEvent(const QString& id, const QString& calendar, const QDateTime& start, int minutes) {
    LocalCalendarEvent event;
    event.identifier = id;
    event.calendarIdentifier = calendar;
    event.title = QStringLiteral("Local ") + id;
    event.start = start;
    event.end = start.addSecs(60 * minutes);
    return event;
}

// Lays out two server and two local meetings within the coming week, plus a local one that is
// already over. The provider is made with the fixture but not started, so a test can still change
// the store or the settings first.
class EWSProviderTest : public ::testing::Test {
protected:
    // The user's session the managers are made in (they hold it weakly, as the
    // application's session owns its manager).
    const std::shared_ptr<VQX3MeetingsSession> session =
        std::make_shared<TestSupport::DefaultContainerMeetingsSession>();
    void SetUp() override {
        // The replaced sources are shared by the whole process, and TearDown() puts them back. The
        // provider already exists at this point but is started only later, by the test.
        Clock::setCurrent(clock);
        ScreenStateSource::setCurrent(screens);
        SystemClockSource::setCurrent(wallClock);
        const QDateTime now = clock->now().toLocalTime();
        fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("CKm"), QStringLiteral("Calendar")}, true);
        fixture.server.addCalendar({QStringLiteral("team"), QStringLiteral("CKt"), QStringLiteral("Team")});
        // The server's two meetings lie in different calendars, ten minutes and one day ahead, so
        // that leaving out one calendar removes exactly one of them.
        fixture.server.addMeeting(
            serverMeeting(QStringLiteral("server-soon"), QStringLiteral("main"), now.addSecs(600)));
        fixture.server.addMeeting(
            serverMeeting(QStringLiteral("server-tomorrow"), QStringLiteral("team"), now.addDays(1)));
        store->snapshot.calendars = {{QStringLiteral("desk"), QStringLiteral("Desk"), QColor(Qt::red),
                                      QStringLiteral("local"), QStringLiteral("On this computer")}};
        // The first began five minutes ago and runs 25 more, so it is still current; the second is
        // two days off, within the week but not today.
        store->snapshot.events = {
            localEvent(QStringLiteral("local-now"), QStringLiteral("desk"), now.addSecs(-300), 30),
            localEvent(QStringLiteral("local-later"), QStringLiteral("desk"), now.addDays(2), 30),
        };
        // Ended 20 minutes ago: outside the local window altogether.
        store->snapshot.events.append(
            localEvent(QStringLiteral("local-over"), QStringLiteral("desk"), now.addSecs(-50 * 60), 30));
        // Counts the posted changes for the whole test; how many come depends on how the two sides
        // happen to load.
        observer = NotificationCenter::defaultCenter().addObserver(VQX3MeetingsManagerDidChangeMeetings,
                                                                   [this](const Notification&) { ++changes; });
    }
    void TearDown() override {
        // The provider goes first, and work it left in the queue then runs while the replaced
        // clocks are still in place.
        provider.reset();
        TestSupport::processEvents();
        Clock::setCurrent(nullptr);
        ScreenStateSource::setCurrent(nullptr);
        SystemClockSource::setCurrent(nullptr);
    }

    SimulatedCalendarServer::Meeting serverMeeting(const QString& id, const QString& calendar,
                                                   const QDateTime& start) const {
        SimulatedCalendarServer::Meeting meeting;
        meeting.id = id;
        meeting.changeKey = QStringLiteral("CK0");
        meeting.calendarId = calendar;
        // The server is given UTC, while the tests reckon in local time.
        meeting.start = start.toUTC();
        meeting.end = meeting.start.addSecs(1800);
        meeting.subject = QStringLiteral("Server ") + id;
        // The ID in this link is what the provider is expected to turn into the dial string 7000.
        meeting.location = QStringLiteral("https://meet.example.test/join/portal?ID=7000");
        meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
        return meeting;
    }

    // Makes a provider that is wired to the fake store and the simulated server but not started.
    // Tests also use it to act out a program restart, with the same store and server behind the
    // new provider. Both callbacks capture this, so the provider must not outlive the fixture.
    std::shared_ptr<VQX3EWSProvider> makeProvider() {
        auto made = std::make_shared<VQX3EWSProvider>(session);
        made->setLocalCalendarStoreFactory([this] { return store; });
        made->setEWSConfigurationProvider([this] {
            // The port is read when the configuration is asked for; the server has been listening
            // since the fixture member was built.
            return VQX3EWSConfiguration::make(QStringLiteral("localhost:%1").arg(fixture.server.port()),
                                              QStringLiteral("calendar.test"), true, QStringLiteral("Lorimel/1.0"),
                                              fixture.credentialProvider, fixture.certificateManager);
        });
        return made;
    }

    // Keeps the order of the meetings, so comparing the result checks the sorting as well.
    static QStringList keys(const QList<VQX3EWSProvider::MeetingPtr>& meetings) {
        QStringList found;
        for (const auto& meeting : meetings) {
            found.append(meeting->eventIdentifier());
        }
        return found;
    }

    // Starts the provider and waits until it is started and holds exactly the given numbers of
    // server and local meetings. The counts and the state must fit at the same moment, so a
    // half-finished load does not end the wait. A surplus meeting does not satisfy it either: the
    // wait then runs out and returns false.
    bool startAndLoad(int serverMeetings, int localMeetings) {
        provider->start();
        return TestSupport::runUntil(
            [&] {
                int server = 0;
                int local = 0;
                for (const auto& meeting : provider->nextWeekMeetings()) {
                    (provider->isEKMeeting(meeting) ? local : server) += 1;
                }
                return server == serverMeetings && local == localMeetings &&
                       provider->state() == VQX3EWSProvider::StateStarted;
            },
            10000);
    }

    // stop() only begins the stopping, so the stopped state has to be waited for before lists or
    // counters are compared.
    bool stop() {
        provider->stop();
        return TestSupport::runUntil([&] { return provider->state() == VQX3EWSProvider::StateStopped; }, 8000);
    }

    MeetingsSettingsScope settings;
    // Starts at the real current time and from then on moves only when a test advances it.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<ScreenStateSource> screens = std::make_shared<ScreenStateSource>();
    std::shared_ptr<SystemClockSource> wallClock = std::make_shared<SystemClockSource>();
    EWSClientFixture fixture;
    std::shared_ptr<FakeLocalCalendarStore> store = std::make_shared<FakeLocalCalendarStore>();
    // Members are initialised in the order they are declared, and makeProvider() uses the session,
    // the fixture and the store, so this has to stay below them.
    std::shared_ptr<VQX3EWSProvider> provider = makeProvider();
    ObserverToken observer;
    int changes = 0;
};

} // namespace

TEST_F(EWSProviderTest, LocalEventsAndCalendarServerMeetingsMergeIntoTodayAndTheWeek) {
    ASSERT_TRUE(startAndLoad(2, 2));
    // Ordered by start time across both sources: five minutes ago, in ten minutes, in one day, in
    // two days.
    EXPECT_EQ(keys(provider->nextWeekMeetings()),
              (QStringList{QStringLiteral("local-now"), QStringLiteral("server-soon"),
                           QStringLiteral("server-tomorrow"), QStringLiteral("local-later")}));
    // Only the first two entries are compared; of the later meetings, the test rules out just the
    // one two days ahead.
    EXPECT_EQ(keys(provider->todaysMeetings()).mid(0, 2),
              (QStringList{QStringLiteral("local-now"), QStringLiteral("server-soon")}));
    EXPECT_FALSE(keys(provider->todaysMeetings()).contains(QStringLiteral("local-later")));
    EXPECT_EQ(provider->meetingsState(), VQX3EWSProvider::Retrieved);
    // The exact number is left open, since the two sides load separately and may report together
    // or apart.
    EXPECT_GT(changes, 0);
    // Every calendar of both kinds, by title.
    QStringList titles;
    for (const auto& calendar : provider->availableCalendars()) {
        titles.append(calendar->title());
    }
    // One alphabetical list: the local Desk stands between the server's two calendars.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Calendar"), QStringLiteral("Desk"), QStringLiteral("Team")}));
    // A server meeting's portal link on a host reached by SIP is joinable by its room.
    const auto soon = provider->meetings()->ewsMeetingsMap().value(QStringLiteral("server-soon"));
    // Taken while the provider is running; the test goes on holding the meeting after the stop.
    ASSERT_TRUE(soon);
    EXPECT_TRUE(soon->locationData()->isJoinable());
    EXPECT_EQ(soon->dialString(), QStringLiteral("7000"));

    ASSERT_TRUE(stop());
    EXPECT_TRUE(provider->nextWeekMeetings().isEmpty());
    EXPECT_TRUE(provider->todaysMeetings().isEmpty());
    // A meeting the provider has already let go of may still be asked about; the answer is then
    // false.
    EXPECT_FALSE(provider->isEKMeeting(soon));
}

TEST_F(EWSProviderTest, TheSelectionOfCalendarsIsKeptAcrossARestart) {
    ASSERT_TRUE(startAndLoad(2, 2));
    QList<VQX3EWSProvider::CalendarPtr> chosen;
    for (const auto& calendar : provider->availableCalendars()) {
        if (calendar->title() != QLatin1String("Calendar")) {
            chosen.append(calendar);
        }
    }
    provider->setSelectedCalendars(chosen);
    // Leaving out "Calendar" removes server-soon and nothing else: 4 - 1 = 3 meetings.
    ASSERT_TRUE(TestSupport::runUntil([&] { return provider->nextWeekMeetings().size() == 3; }, 10000));
    ASSERT_TRUE(stop());

    // The program starts again: a new manager reads the stored choice.
    provider = makeProvider();
    // Of the server's meetings only server-tomorrow, in Team, is left; both local ones belong to
    // Desk.
    ASSERT_TRUE(startAndLoad(1, 2));
    EXPECT_FALSE(keys(provider->nextWeekMeetings()).contains(QStringLiteral("server-soon")));
    QStringList selected;
    for (const auto& calendar : provider->selectedCalendars()) {
        selected.append(calendar->title());
    }
    // Sorted by the test, so the order in which the provider returns the selection is not fixed
    // here.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{QStringLiteral("Desk"), QStringLiteral("Team")}));

    // An empty choice selects nothing; no choice is every calendar again.
    provider->setSelectedCalendars(QList<VQX3EWSProvider::CalendarPtr>{});
    // Goes from three meetings to one: the two local ones leave with their calendar, while
    // server-tomorrow remains.
    ASSERT_TRUE(TestSupport::runUntil([&] { return provider->nextWeekMeetings().size() == 1; }, 10000))
        << "the server's meetings of the calendar that was followed stay until the service drops them";
    // No value is not the same as the empty list above: it lifts the restriction, and the three
    // known calendars count as selected again.
    provider->setSelectedCalendars(std::nullopt);
    EXPECT_EQ(provider->selectedCalendars().size(), 3);
}

TEST_F(EWSProviderTest, AChangeInTheDesktopsCalendarsIsReadWhileStarted) {
    ASSERT_TRUE(startAndLoad(2, 2));
    const QDateTime now = clock->now().toLocalTime();
    // The snapshot is altered before change() is called, because the provider reads it anew when
    // the report arrives.
    store->snapshot.calendars.append({QStringLiteral("home"), QStringLiteral("Home"), QColor(Qt::blue),
                                      QStringLiteral("local"), QStringLiteral("On this computer")});
    store->snapshot.events.append(
        localEvent(QStringLiteral("local-new"), QStringLiteral("home"), now.addSecs(3600), 30));
    store->change();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return keys(provider->nextWeekMeetings()).contains(QStringLiteral("local-new")); }, 10000))
        << "a new desktop event shows without a restart";

    // The calendars come in their sources; a calendar the desktop drops leaves the filter.
    const auto groups = provider->availableCalendarGroups();
    QStringList groupTitles;
    for (const auto& group : groups) {
        groupTitles.append(group->title());
    }
    // Two groups: the store's single source and the calendar server's. The order of the groups is
    // not checked, so the loop below picks the expected titles by the group's own title.
    ASSERT_EQ(groupTitles.size(), 2);
    EXPECT_TRUE(groupTitles.contains(QStringLiteral("On this computer")));
    for (const auto& group : groups) {
        QStringList titles;
        for (const auto& calendar : provider->calendarsForSource(group)) {
            titles.append(calendar->title());
        }
        EXPECT_EQ(titles, group->title() == QLatin1String("On this computer")
                              ? (QStringList{QStringLiteral("Desk"), QStringLiteral("Home")})
                              : (QStringList{QStringLiteral("Calendar"), QStringLiteral("Team")}));
    }
    EXPECT_TRUE(provider->calendarWithIdentifier(QStringLiteral("home")));
    // Home and its event were appended last, so removing the last of each takes out just these
    // two.
    store->snapshot.calendars.removeLast();
    store->snapshot.events.removeLast();
    store->change();
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return !provider->calendarWithIdentifier(QStringLiteral("home")); }, 10000));
    EXPECT_FALSE(keys(provider->nextWeekMeetings()).contains(QStringLiteral("local-new")));
    // Back to Desk and the server's two, so dropping a calendar leaves the others alone.
    EXPECT_EQ(provider->availableCalendars().size(), 3);

    // Once stopped, the desktop's changes are not followed.
    ASSERT_TRUE(stop());
    // Taken after the stop has completed, so reads made while stopping do not disturb the
    // comparison.
    const int fetches = store->fetches;
    store->change();
    TestSupport::processEvents();
    EXPECT_EQ(store->fetches, fetches);
}

TEST_F(EWSProviderTest, StartAndStopWaitForEachOtherAndEndInTheLastOneAsked) {
    ASSERT_TRUE(startAndLoad(2, 2));
    provider->start();
    EXPECT_EQ(provider->state(), VQX3EWSProvider::StateStarted) << "a second start does nothing";
    provider->stop();
    // The state changes within the call to stop(), but the stopped state comes later. The next
    // start therefore surely meets a provider that is still stopping.
    ASSERT_EQ(provider->state(), VQX3EWSProvider::StateStopping);
    provider->start();
    // The start asked above does not cancel the stop: the stopped state is reached first, and the
    // restart then waits for the clock.
    ASSERT_TRUE(TestSupport::runUntil([&] { return provider->state() == VQX3EWSProvider::StateStopped; }, 8000));
    // Just past the one second after which the postponed start runs; without the advance it would
    // stay pending, as the manual clock stands still.
    clock->advance(1.1);
    EXPECT_TRUE(TestSupport::runUntil([&] { return provider->state() == VQX3EWSProvider::StateStarted; }, 8000))
        << "the start asked while stopping runs a second later";
    ASSERT_TRUE(stop());

    // Without local access the local side is unavailable; the server's meetings alone decide.
    store->granted = false;
    // No local meeting may appear, although the store still holds two in the window.
    ASSERT_TRUE(startAndLoad(2, 0));
    EXPECT_EQ(provider->ekMeetingsState(), VQX3EWSProvider::Unavailable);
    // An unavailable local side does not pull down the combined state, which stays Retrieved like
    // the server's.
    EXPECT_EQ(provider->meetingsState(), VQX3EWSProvider::Retrieved);
    // The desktop's calendars are listed all the same; every meeting is the server's.
    EXPECT_TRUE(
        TestSupport::runUntil([&] { return provider->calendarWithIdentifier(QStringLiteral("desk")) != nullptr; }));
    // The loop below would pass on an empty list without checking anything.
    ASSERT_FALSE(provider->nextWeekMeetings().isEmpty());
    for (const auto& meeting : provider->nextWeekMeetings()) {
        EXPECT_TRUE(provider->isEWSMeeting(meeting));
        EXPECT_FALSE(provider->isEKMeeting(meeting));
    }

    // A manager gone with a retry pending leaves nothing behind.
    provider->stop();
    // Asked while stopping, so it leaves a delayed start behind, and the provider is destroyed
    // before that is due.
    provider->start();
    provider.reset();
    // Passes the one-second delay, so a start still tied to the destroyed provider would show up
    // here.
    clock->advance(2.0);
    TestSupport::processEvents();
}

// The last holder of a sign-in's manager hands it to its stop: it lives until that stop
// has completed (one already going is waited for) and goes then, stopped and with no
// meetings left, whatever state it was in.
TEST_F(EWSProviderTest, AManagerHandedToItsStopLivesUntilItHasStopped) {
    // The three starting points differ in what the stop finds: nothing to do, a running provider,
    // or a stop already under way.
    for (const auto state :
         {VQX3EWSProvider::StateStopped, VQX3EWSProvider::StateStarted, VQX3EWSProvider::StateStopping}) {
        SCOPED_TRACE(VQX3EWSProvider::stringWithState(state).toStdString());
        provider = makeProvider();
        if (state != VQX3EWSProvider::StateStopped) {
            ASSERT_TRUE(startAndLoad(2, 2));
            if (state == VQX3EWSProvider::StateStopping) {
                provider->stop();
            }
        }
        ASSERT_EQ(provider->state(), state);
        // Starts empty, and the count below at -1, values the completion cannot leave there; so a
        // completion that did not run is told from one that found no meetings.
        std::optional<VQX3EWSProvider::State> stateAtTheEnd;
        qsizetype meetingsAtTheEnd = -1;
        const std::weak_ptr<VQX3EWSProvider> handed = provider;
        // The completion holds the provider itself, so once the test lets go, the pending stop
        // alone keeps it alive. The two results are captured by reference; they stay valid because
        // the wait below outlasts the completion.
        provider->stopThen([held = provider, &stateAtTheEnd, &meetingsAtTheEnd] {
            stateAtTheEnd = held->state();
            meetingsAtTheEnd = held->nextWeekMeetings().size();
        });
        provider.reset();
        EXPECT_FALSE(handed.expired()) << "the stop holds it";
        // The provider can go only after the completion and the reference in it have been
        // destroyed.
        ASSERT_TRUE(TestSupport::runUntil([&] { return handed.expired(); }, 10000));
        EXPECT_EQ(stateAtTheEnd, VQX3EWSProvider::StateStopped);
        EXPECT_EQ(meetingsAtTheEnd, 0);
    }
}

TEST(EWSProviderStateTest, TheCombinedStateAndTheCalendarServersErrorEntries) {
    using P = VQX3EWSProvider;
    using S = P::MeetingsState;
    const S N = S::NotRetrieved, R = S::Retrieving, D = S::Retrieved, U = S::Unavailable;
    // Each row is server, local, combined. A server that failed shows even when the local side has
    // loaded (U, D gives U), while a missing local side is hidden by a loaded server (D, U gives
    // D). While one side is still retrieving and the other is unavailable, the result is
    // Retrieving. A side that has not been retrieved yields to the other side's result.
    const std::tuple<S, S, S> table[] = {
        {U, U, U}, {D, D, D}, {R, U, R}, {U, R, R}, {U, D, U}, {D, U, D}, {N, U, U}, {N, N, N}, {N, D, D}, {D, N, D},
    };
    for (const auto& [server, local, combined] : table) {
        EXPECT_EQ(P::combinedMeetingsState(server, local), combined) << int(server) << "," << int(local);
    }

    const auto session = std::make_shared<TestSupport::DefaultContainerMeetingsSession>();
    // This provider is not started; the service's callbacks are called by hand with its own
    // service object.
    auto provider = std::make_shared<P>(session);
    auto service = provider->ewsService();
    // Shared by the whole process, so the exact counts below rely on no entries being there when
    // the test begins.
    auto& center = VQX3ErrorCenter::sharedInstance();
    const auto ewsError = [](int code) { return VQX3EWSError::errorWithCode(VQX3EWSErrorCode(code)); };
    provider->ewsServiceDidFailWithErrors(*service, {ewsError(6), ewsError(10)});
    EXPECT_EQ(provider->ewsMeetingsState(), P::Unavailable);
    EXPECT_TRUE(center.hasNotification(VQX3ErrorCenter::ClientCertificateBaseType + 0));
    EXPECT_EQ(center.notifications().size(), 2);
    // Adds to the two entries already there, as no change of state came in between: code 3 gives
    // one, 16 given twice gives one, and 42 gives none, so 2 + 2 = 4.
    provider->ewsServiceDidFailWithErrors(*service, {ewsError(3), ewsError(16), ewsError(16), ewsError(42)});
    EXPECT_TRUE(center.hasNotification(17));
    EXPECT_TRUE(center.hasNotification(20));
    EXPECT_EQ(center.notifications().size(), 4) << "one entry per type; an unknown code adds none";
    // No calendar password: the missing-credentials entry, not a configuration problem.
    provider->ewsServiceDidChangeStateTo(*service, VQX3EWSServiceState::Discovering);
    provider->ewsServiceDidFailWithErrors(*service, {ewsError(int(VQX3EWSErrorCode::MissingCredentials))});
    EXPECT_TRUE(center.hasNotification(74));
    EXPECT_FALSE(center.hasNotification(17));
    EXPECT_EQ(center.notifications().size(), 1);
    // A new attempt removes the entry again and shows the server side as retrieving. It also
    // leaves the shared error center empty for the tests that follow.
    provider->ewsServiceDidChangeStateTo(*service, VQX3EWSServiceState::Discovering);
    EXPECT_TRUE(center.notifications().isEmpty());
    EXPECT_EQ(provider->ewsMeetingsState(), P::Retrieving);
}
