/*
 * Runs the meetings cache together with the real connection manager against a simulated calendar
 * server. The driver stands between them: it passes the cache's questions to the manager, hands
 * the answers back, and feeds streamed events into the cache. Connecting runs as a chain of
 * callbacks, from calendars through meeting ids and details to a subscription and an open stream.
 * The test then changes meetings on the server, ends the stream in two ways, and follows the
 * effect in the driver's map of shown meetings.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSConnectionInfo.h"
#include "Sources/Calendar/VQX3EWSError.h"
#include "Sources/Calendar/VQX3EWSMeetingsCache.h"
#include "Sources/Calendar/VQX3EWSStreamingRequests.h"
#include "Sources/Calendar/VQX3EWSSubscriptionInfo.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Plays the calendar service: answers the cache's requests through the connection
// manager, keeps one long poll open and reconnects it when the server ends it.
class CalendarDriver : public VQX3EWSMeetingsCacheDelegate,
                       public VQX3EWSGetStreamingEventsResponseDelegate,
                       public std::enable_shared_from_this<CalendarDriver> {
public:
    // The fixture is kept by reference, so it has to outlive the driver. The test declares it
    // first for that reason.
    explicit CalendarDriver(EWSClientFixture& fixture) : m_fixture(fixture), m_info(fixture.connectionInfo()) {}

    void ewsMeetingsCacheDidAddMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& list) override {
        for (const auto& meeting : list) {
            // A changed meeting arrives as a new object and replaces the one stored under its id.
            shown.insert(meeting->identifier().Id(), meeting);
        }
        ++addNotices;
    }
    void ewsMeetingsCacheDidRemoveMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& list) override {
        for (const auto& meeting : list) {
            // Objects are compared, not ids. If the new version of a meeting was added before its
            // old version is removed, the map already holds the new object and keeps it.
            if (shown.value(meeting->identifier().Id()) == meeting) {
                shown.remove(meeting->identifier().Id());
            }
        }
        ++removeNotices;
    }
    void ewsMeetingsCacheDidRequestMeetings(VQX3EWSMeetingsCache&, const QList<VQX3EWSId>& ids,
                                            std::function<void(const VQX3EWSMeetingList&)> completion) override {
        // Counts meetings and not requests, so the test can tell whether a version already held
        // was fetched again.
        detailsAsked += int(ids.size());
        // The completion is copied into the callback because the answer comes later. The second
        // result is not evaluated: the cache gets whatever list was delivered.
        m_fixture.manager->getMeetingDetailsWithConnectionInfo(
            m_info, ids, [completion](const auto& meetings, const auto&) { completion(meetings); });
    }
    void ewsMeetingsCacheDidRequestMeetingIDs(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars,
                                              std::function<void(const QList<VQX3EWSId>&)> completion) override {
        findMeetings(calendars, completion);
    }
    void ewsGetStreamingEventsResponseDidReceiveData(VQX3EWSGetStreamingEventsResponse&,
                                                     const std::optional<VQX3EWSGetStreamingEventsResponseData>& data,
                                                     const QString&, bool closed) override {
        // A closing notice carries no changes to apply. Listening again is left to the completion
        // in listen(), so that one ending does not open two streams.
        if (closed || !data) {
            return;
        }
        ++batches;
        cache->processStreamingEvents(data->created, data->modified, data->moved, data->deleted);
    }

    void findMeetings(const VQX3EWSCalendarList& calendars, std::function<void(const QList<VQX3EWSId>&)> completion) {
        // The window reaches from one day back to eight days ahead and is recomputed on each call,
        // so a repeated read moves along with the time.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_fixture.manager->findMeetingsWithConnectionInfo(
            m_info, calendars, now.addDays(-1), now.addDays(8), 100,
            [completion](const auto& ids, const auto&) { completion(ids); });
    }

    // Calendars, then the meetings of the selected ones, then the subscription.
    void connect() {
        // The callbacks hold weak pointers. The driver owns the cache, and a strong reference
        // stored in a pending callback would keep the driver alive beyond its test.
        std::weak_ptr<CalendarDriver> weak = weak_from_this();
        m_fixture.manager->findCalendarsWithConnectionInfo(m_info, [weak](const auto& calendars, const auto&) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->calendars = calendars;
            // The connection info and calendars have to be known to the cache before any meetings
            // are loaded. Its answer is the selection, and only those calendars are searched.
            self->cache->updateConnectionInfo(self->m_info, calendars, [weak](const VQX3EWSCalendarList& selected) {
                const auto self = weak.lock();
                self->findMeetings(selected, [weak, selected](const QList<VQX3EWSId>& ids) {
                    const auto self = weak.lock();
                    self->cache->updateCalendars(selected, ids, [weak](const VQX3EWSCalendarList&) {
                        if (const auto self = weak.lock()) {
                            self->online = true;
                            // Subscribing comes last, after the cache has taken in the meetings,
                            // so streamed changes meet a filled cache.
                            self->subscribe();
                        }
                    });
                });
            });
        });
    }
    void subscribe() {
        std::weak_ptr<CalendarDriver> weak = weak_from_this();
        m_fixture.manager->subscribeWithConnectionInfo(m_info, calendars,
                                                       [weak](const auto& subscription, const auto&) {
                                                           // Without a subscription there is nothing to listen
                                                           // to, so the chain ends here.
                                                           if (const auto self = weak.lock(); self && subscription) {
                                                               self->subscription = subscription;
                                                               self->listen();
                                                           }
                                                       });
    }
    // Each poll ends by starting the next with the same subscription, so closing or cutting the
    // stream needs no action by the test. The loop stops once the driver is gone and its weak
    // pointer no longer locks.
    void listen() {
        ++polls;
        std::weak_ptr<CalendarDriver> weak = weak_from_this();
        m_fixture.manager->getStreamingEventsWithConnectionInfo(m_info, subscription, 30, weak_from_this(),
                                                                [weak](const std::optional<Error>& error) {
                                                                    const auto self = weak.lock();
                                                                    if (!self) {
                                                                        return;
                                                                    }
                                                                    // The ending is stored before the next poll opens.
                                                                    // When the test sees an open stream again, the
                                                                    // reason for the last ending is already recorded.
                                                                    self->endings.append(error);
                                                                    self->listen(); // the stream ended: again
                                                                });
    }

    // Assigned after construction, because the cache is made with a shared pointer to the driver,
    // which must exist first.
    std::shared_ptr<VQX3EWSMeetingsCache> cache;
    VQX3EWSCalendarList calendars;
    std::shared_ptr<VQX3EWSSubscriptionInfo> subscription;
    QHash<QString, std::shared_ptr<VQX3EWSCalendarMeeting>> shown;
    QList<std::optional<Error>> endings;
    int addNotices = 0;
    int removeNotices = 0;
    int detailsAsked = 0;
    int batches = 0;
    int polls = 0;
    bool online = false;

private:
    EWSClientFixture& m_fixture;
    std::shared_ptr<VQX3EWSConnectionInfo> m_info;
};

SimulatedCalendarServer::Meeting meetingAt(const QString& id, const QString& calendar, int hoursFromNow) {
    SimulatedCalendarServer::Meeting meeting;
    meeting.id = id;
    meeting.changeKey = QStringLiteral("CK-new");
    meeting.calendarId = calendar;
    // The offset counts from midnight UTC of the current date plus one day, not from the present
    // moment. With 2 it is 26 hours, so the meeting starts at 02:00 the next day and lies within
    // the search window.
    meeting.start = QDateTime(QDate::currentDate(), QTime(0, 0), Qt::UTC).addSecs(3600 * (hoursFromNow + 24));
    meeting.end = meeting.start.addSecs(3600);
    meeting.subject = QStringLiteral("Stand-up ☕ naïve");
    meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
    return meeting;
}

} // namespace

TEST(EWSMeetingsCacheTest, AWeekOfMeetingsIsReadAndKeptCurrentByTheStream) {
    EWSClientFixture fixture;
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("FCK"), QStringLiteral("Calendar")}, true);
    fixture.server.addCalendar({QStringLiteral("team"), QStringLiteral("FCK"), QStringLiteral("Team")});
    fixture.addWeekOfMeetings(QStringLiteral("main"), 14);
    fixture.addWeekOfMeetings(QStringLiteral("team"), 3);
    // Every streamed document reaches the client in pieces that end inside tags and
    // inside the two-byte and three-byte characters of the subjects and ids.
    fixture.server.setStreamChunkSizes({1, 7, 60, 301, 5, 2});

    // The driver has to be owned by a shared pointer, since connect(), subscribe() and listen()
    // use weak_from_this().
    auto driver = std::make_shared<CalendarDriver>(fixture);
    driver->cache = VQX3EWSMeetingsCache::make(driver);
    bool started = false;
    // The cache is started, and its completion awaited, before connecting makes the first calls to
    // it.
    driver->cache->startWithCompletionHandler([&] { started = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return started; }));
    driver->connect();
    // The open stream is the last link of the connection chain, so the meetings have been loaded
    // by then and can be counted without another wait.
    ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.server.openStreamCount() == 1; }, 15000));
    // 14 meetings in "main" and 3 in "team" make 17. The same number for the details shows that
    // each was requested once.
    EXPECT_EQ(driver->shown.size(), 17);
    EXPECT_EQ(driver->detailsAsked, 17);
    ASSERT_TRUE(driver->shown.contains(QStringLiteral("main-meeting-3")));
    // The meeting leads back to a calendar with its display name, so it was tied to the calendar
    // object and not just to the id.
    EXPECT_EQ(driver->shown.value(QStringLiteral("main-meeting-3"))->ewsCalendar()->name(), QStringLiteral("Calendar"));

    // Created, modified and deleted on the server, the changes come down the stream.
    fixture.server.createMeeting(meetingAt(QStringLiteral("new-é-☕"), QStringLiteral("main"), 2));
    ASSERT_TRUE(TestSupport::runUntil([&] { return driver->shown.contains(QStringLiteral("new-é-☕")); }, 10000));
    EXPECT_EQ(driver->shown.value(QStringLiteral("new-é-☕"))->subject(), QStringLiteral("Stand-up ☕ naïve"));
    fixture.server.modifyMeeting(QStringLiteral("main-meeting-1"),
                                 [](auto& meeting) { meeting.subject = QStringLiteral("Moved to Friday"); });
    ASSERT_TRUE(TestSupport::runUntil(
        [&] {
            // The entry is looked up on every poll, since the update replaces the object. The null
            // check covers a moment when the meeting might be missing from the map.
            const auto meeting = driver->shown.value(QStringLiteral("main-meeting-1"));
            return meeting && meeting->subject() == QStringLiteral("Moved to Friday");
        },
        10000));
    fixture.server.deleteMeeting(QStringLiteral("team-meeting-2"));
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return !driver->shown.contains(QStringLiteral("team-meeting-2")); }, 10000));
    // A lower bound, because the server may spread three changes over more than three batches.
    EXPECT_GE(driver->batches, 3);
    // One meeting was added and one deleted, so the total is 17 again. The modified one replaced
    // its old version and did not add to it.
    EXPECT_EQ(driver->shown.size(), 17);
    const int askedBefore = driver->detailsAsked;

    // The server closes the stream, then cuts it: each time the client listens again.
    fixture.server.closeStreams();
    // Both conditions are needed: the ending shows that the old stream is gone, the count that a
    // new one has taken its place.
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return driver->endings.size() == 1 && fixture.server.openStreamCount() == 1; }, 10000));
    // An orderly close has its own error code. For the cut below, the presence of some error is
    // all that is checked.
    EXPECT_TRUE(VQX3EWSError::hasCode(driver->endings[0], VQX3EWSErrorCode::SubscriptionClosed));
    fixture.server.cutStreams();
    ASSERT_TRUE(TestSupport::runUntil(
        [&] { return driver->endings.size() == 2 && fixture.server.openStreamCount() == 1; }, 10000));
    EXPECT_TRUE(driver->endings[1].has_value());
    // A deletion after two reconnections shows that the third stream still delivers events to the
    // cache.
    fixture.server.deleteMeeting(QStringLiteral("main-meeting-5"));
    ASSERT_TRUE(
        TestSupport::runUntil([&] { return !driver->shown.contains(QStringLiteral("main-meeting-5")); }, 10000));
    // Listening again must not trigger a full reload, which would ask for about 17 meetings. At
    // most one further request is tolerated.
    EXPECT_LE(driver->detailsAsked - askedBefore, 1) << "versions already held are not downloaded again";
}
