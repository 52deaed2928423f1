/*
 * Checks the calendar-side EWS value types directly, and runs one meeting search end to end
 * against a simulated server. Calendars, configurations and meetings are built from literals and
 * queried at once. The search instead fills the fixture's server, calls the manager and waits for
 * its callback. Subscription records run on a manual clock installed as the current one, so their
 * expiry is stepped by hand. Apart from that clock, each test builds its own objects and leaves
 * nothing for the next.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSMeetingAttendee.h"
#include "Sources/Calendar/VQX3EWSConfiguration.h"
#include "Sources/Calendar/VQX3EWSSubscriptionInfo.h"
#include "Platform/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(EWSFoldersAndSearchTest, CalendarColoursComeFromNameAndIdentifier) {
    // The identifier factory gives back an optional that is dereferenced unchecked here, so the
    // literals must be ones it accepts.
    const VQX3EWSCalendar team(*VQX3EWSId::make(QStringLiteral("A1"), QStringLiteral("ck")), QStringLiteral("Team"));
    const VQX3EWSCalendar again(*VQX3EWSId::make(QStringLiteral("A1"), QStringLiteral("ck2")), QStringLiteral("Team"));
    const VQX3EWSCalendar other(*VQX3EWSId::make(QStringLiteral("B2"), QStringLiteral("ck")), QStringLiteral("Team"));
    EXPECT_EQ(team.color(), again.color()); // the same calendar, whatever its change key
    EXPECT_NE(team.color(), other.color()); // same name, another folder
    // Both accessors give the bare identifier, without the change key, so they stay the same when
    // the change key moves from "ck" to "ck2".
    EXPECT_EQ(team.calendarIdentifier(), QStringLiteral("A1"));
    EXPECT_EQ(team.primaryKey(), QStringLiteral("A1"));
    EXPECT_FALSE(VQX3EWSCalendar::make(std::nullopt, QStringLiteral("x")));
    EXPECT_FALSE(VQX3EWSCalendar::make(VQX3EWSId::make(QStringLiteral("C"), QString()), QString()));
}

// Puts 250 meetings in one calendar and a single one in another, then searches both with a limit
// of 100. The larger calendar overflows that limit twice while the smaller never does, so the
// search must go on for one calendar without losing or repeating results from the other.
TEST(EWSFoldersAndSearchTest, ACutOffCalendarViewIsReadPageByPage) {
    EWSClientFixture fixture;
    fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("CKm"), QStringLiteral("Calendar")}, true);
    fixture.server.addCalendar({QStringLiteral("small"), QStringLiteral("CKs"), QStringLiteral("Small")});
    const QDateTime start = QDateTime::currentDateTimeUtc().addSecs(60);
    for (int index = 0; index < 250; ++index) {
        SimulatedCalendarServer::Meeting meeting;
        meeting.id = QStringLiteral("busy-%1").arg(index);
        meeting.changeKey = QStringLiteral("CK0");
        meeting.calendarId = QStringLiteral("main");
        // Integer division pairs the meetings: 0 and 1 begin at start, 2 and 3 at 1800 seconds
        // later, and 248 and 249 at 124 * 1800 = 223200 seconds, about 2.6 days. That keeps them
        // all inside the seven-day window. Since two meetings share each start, a start time alone
        // can't tell which of them has already been read.
        meeting.start = start.addSecs(1800 * (index / 2)); // two at a time
        meeting.end = meeting.start.addSecs(1800);
        meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
        fixture.server.addMeeting(meeting);
    }
    SimulatedCalendarServer::Meeting lone;
    lone.id = QStringLiteral("lone");
    lone.changeKey = QStringLiteral("CK0");
    lone.calendarId = QStringLiteral("small");
    lone.start = start;
    lone.end = start.addSecs(600);
    lone.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
    fixture.server.addMeeting(lone);

    const QList<std::shared_ptr<VQX3EWSCalendar>> calendars{
        std::make_shared<VQX3EWSCalendar>(*VQX3EWSId::make(QStringLiteral("main"), QStringLiteral("CKm")),
                                          QStringLiteral("Calendar")),
        std::make_shared<VQX3EWSCalendar>(*VQX3EWSId::make(QStringLiteral("small"), QStringLiteral("CKs")),
                                          QStringLiteral("Small"))};
    QList<VQX3EWSId> found;
    bool done = false;
    // The window opens 60 seconds before the first meeting, so no meeting sits on its lower edge.
    // The callback writes to locals captured by reference, and these are only read after the wait
    // below has seen done.
    fixture.manager->findMeetingsWithConnectionInfo(fixture.connectionInfo(), calendars, start.addSecs(-60),
                                                    start.addDays(7), 100,
                                                    [&](const QList<VQX3EWSId>& identifiers, const auto& error) {
                                                        EXPECT_FALSE(error.has_value());
                                                        found = identifiers;
                                                        done = true;
                                                    });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 10000));
    EXPECT_EQ(found.size(), 251); // every meeting once, none twice
    // At 100 a page, 250 meetings need at least three requests by themselves. A total of three
    // therefore leaves none over for the small calendar, whose one meeting has to arrive in a
    // request shared with the main one.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("FindItem")), 3);
}

TEST(EWSFoldersAndSearchTest, SubscriptionRecordsExpireOnceAndDescribeThemselves) {
    auto clock = std::make_shared<ManualClock>();
    // The manual clock must be in place before any record is made, so that the expiry follows
    // advance() and not real time.
    Clock::setCurrent(clock);
    struct Watcher : VQX3EWSSubscriptionInfoDelegate {
        void ewsSubscriptionInfoDidBecomeInvalid(VQX3EWSSubscriptionInfo&) override { ++told; }
        int told = 0;
    };
    auto watcher = std::make_shared<Watcher>();
    // A timeout of 0 makes a record that describes itself as manual, in contrast to the timed ones
    // below.
    auto manual = VQX3EWSSubscriptionInfo::make(QStringLiteral("s1"), 0);
    EXPECT_TRUE(manual->description().contains(QStringLiteral("MANUAL")));
    auto expiring = VQX3EWSSubscriptionInfo::make(QStringLiteral("s2"), 1800);
    expiring->addDelegate(watcher);
    EXPECT_TRUE(expiring->expirationDate().isValid());
    // Advances by exactly the timeout, which pins the boundary: the record is already invalid when
    // 1800 is reached, not only once it has passed.
    clock->advance(1800);
    EXPECT_FALSE(expiring->isValid());
    EXPECT_EQ(watcher->told, 1);
    expiring->invalidateAndNotify(true);
    EXPECT_EQ(watcher->told, 1); // told once only
    EXPECT_TRUE(expiring->description().contains(QStringLiteral("EXPIRED")));

    auto silent = VQX3EWSSubscriptionInfo::make(QStringLiteral("s3"), 60);
    silent->addDelegate(watcher);
    silent->invalidateAndNotify(false);
    // Goes well beyond the timeout of 60. An expiry still pending after the quiet invalidation
    // would raise the shared watcher's count to 2.
    clock->advance(120);
    EXPECT_EQ(watcher->told, 1); // invalidated quietly, and the expiry never fires
    EXPECT_FALSE(VQX3EWSSubscriptionInfo::make(QString(), 10));
    // The current clock is shared beyond this test, so the manual one is taken out again. The
    // EXPECT checks above don't leave the function when they fail, so this line is still reached.
    Clock::setCurrent(nullptr);
}

TEST(EWSFoldersAndSearchTest, ConfigurationsAreTrimmedAndValidatedAndListSixAddresses) {
    auto credentials = VQX3EWSCredentialProvider::make(std::make_shared<FakeClientCredentials>(), QStringLiteral(""));
    auto certificates = std::make_shared<VQX3EWSCertificateManager>();
    const auto make = [&](const QString& server, const QString& domain) {
        return VQX3EWSConfiguration::make(server, domain, true, QString(""), credentials, certificates);
    };
    // A server of blanks alone is trimmed to empty and still accepted, because the domain is
    // enough to make the configuration valid.
    const auto trimmed = make(QStringLiteral("  "), QStringLiteral("  example.test \n"));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->domain, QStringLiteral("example.test"));
    EXPECT_TRUE(trimmed->server.isEmpty());
    EXPECT_TRUE(trimmed->isValid());
    // The list comparison is sensitive to order: three hosts over https come first, then the same
    // three over http, so plain http is only listed after every https address.
    const QStringList expected{QStringLiteral("https://autodiscover.example.test/autodiscover/autodiscover.svc"),
                               QStringLiteral("https://example.test/autodiscover/autodiscover.svc"),
                               QStringLiteral("https://email.example.test/autodiscover/autodiscover.svc"),
                               QStringLiteral("http://autodiscover.example.test/autodiscover/autodiscover.svc"),
                               QStringLiteral("http://example.test/autodiscover/autodiscover.svc"),
                               QStringLiteral("http://email.example.test/autodiscover/autodiscover.svc")};
    QStringList listed;
    for (const QUrl& url : trimmed->autodiscoverURLs) {
        listed.append(url.toString());
    }
    EXPECT_EQ(listed, expected);

    EXPECT_FALSE(make(QString(""), QString(""))->isValid());
    EXPECT_TRUE(make(QStringLiteral("mail.example.test"), QString(""))->isValid());
    EXPECT_TRUE(make(QStringLiteral("mail.example.test"), QString(""))->autodiscoverURLs.isEmpty());
    // Every object argument is required.
    EXPECT_FALSE(make(QString(), QString("")));
    EXPECT_FALSE(VQX3EWSConfiguration::make(QString(""), QString(""), true, QString(""), nullptr, certificates));
    EXPECT_FALSE(VQX3EWSConfiguration::make(QString(""), QString(""), true, QString(""), credentials, nullptr));
}

TEST(EWSFoldersAndSearchTest, MeetingsAnswerTheEventInterface) {
    VQX3EWSCalendarMeeting::Fields fields;
    fields.identifier = VQX3EWSId::make(QStringLiteral("item-1"), QStringLiteral("ck"));
    fields.calendarIdentifier = VQX3EWSId::make(QStringLiteral("main"), QStringLiteral("fck"));
    fields.start = QDateTime::currentDateTimeUtc();
    fields.end = fields.start.addSecs(600);
    fields.organizer = VQX3EWSMeetingAttendee::make(QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), 2);
    const auto meeting = VQX3EWSCalendarMeeting::make(fields);
    ASSERT_TRUE(meeting);
    // Reads go through the interface while setCalendar() below is called on the concrete type.
    // Both names refer to one object, so the change shows through this reference.
    const VQX3CalendarEventProtocol& event = *meeting;
    EXPECT_EQ(event.eventIdentifier(), QStringLiteral("item-1"));
    EXPECT_EQ(event.primaryKey(), QStringLiteral("item-1"));
    // No title was set in the fields, yet the interface must answer with an empty string that is
    // not null, a difference QString keeps.
    EXPECT_FALSE(event.title().isNull());
    EXPECT_TRUE(event.title().isEmpty());
    EXPECT_TRUE(event.notes().isEmpty());
    EXPECT_FALSE(event.hasAttendees());
    EXPECT_TRUE(event.attendees().isEmpty());
    EXPECT_EQ(event.organizer()->participantStatus(), 2u);
    // Having the calendar's identifier in the fields is not enough: the calendar stays null until
    // setCalendar() attaches one.
    EXPECT_FALSE(event.calendar());
    auto calendar = std::make_shared<VQX3EWSCalendar>(*fields.calendarIdentifier, QStringLiteral("Calendar"));
    meeting->setCalendar(calendar);
    ASSERT_TRUE(event.calendar());
    EXPECT_EQ(event.calendar()->title(), QStringLiteral("Calendar"));

    // The other fields are those that produced a meeting above, so the missing organizer alone
    // accounts for the refusal.
    fields.organizer.reset();
    EXPECT_FALSE(VQX3EWSCalendarMeeting::make(fields)); // no meeting without an organizer
}
