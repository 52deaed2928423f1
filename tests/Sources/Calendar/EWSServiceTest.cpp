/*
 * Drives the calendar service through its whole life against a simulated server: start, discovery,
 * retrieval, streaming, failures, reconnection and stop. The fixture installs a manual clock and
 * test-driven screen and clock-change sources, fills the server and makes the service, while a
 * recording owner collects what the service reports. Two kinds of time run side by side. Retries,
 * the delayed connection and subscription expiry move when a test advances the manual clock;
 * network traffic and the waits in runUntil take real time. A test therefore typically waits for a
 * state, advances the clock and waits again.
 */
#include "fixtures/CalendarServer/EWSTestServer.h"

#include "Platform/Desktop/ScreenStateSource.h"
#include "Platform/Desktop/SystemClockSource.h"
#include "Platform/Foundation/Clock.h"
#include "Sources/Calendar/VQX3EWSAutodiscoverError.h"
#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSConnectionInfo.h"
#include "Sources/Calendar/VQX3EWSService.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <tuple>

using State = VQX3EWSServiceState;

namespace {

// The service's owner, as a test watches it.
struct RecordingOwner : VQX3EWSServiceDelegate {
    void ewsServiceDidChangeStateTo(VQX3EWSService&, VQX3EWSServiceState state) override { states.append(state); }
    void ewsServiceAvailable(VQX3EWSService&) override { ++available; }
    void ewsServiceUnavailable(VQX3EWSService&) override { ++unavailable; }
    void ewsServiceDidFailWithErrors(VQX3EWSService&, const QList<Error>& errors) override { failures.append(errors); }
    // Meetings are kept by identifier, so one delivered again after a reconnection still counts
    // once, and a removal works with a different object of the same id.
    void ewsServiceDidAddMeetings(VQX3EWSService&, const VQX3EWSMeetingList& meetings) override {
        for (const auto& meeting : meetings) {
            shown.insert(meeting->identifier().Id());
        }
    }
    void ewsServiceDidRemoveMeetings(VQX3EWSService&, const VQX3EWSMeetingList& meetings) override {
        for (const auto& meeting : meetings) {
            shown.remove(meeting->identifier().Id());
        }
    }
    // Answers within the call. With selected empty, every offered calendar is chosen, so a test
    // that sets nothing sees the meetings of both; otherwise the choice is narrowed to the listed
    // ids. offered grows with each call, so its size adds up over reconnections.
    void ewsServiceDidAddCalendars(VQX3EWSService&, const VQX3EWSCalendarList& calendars,
                                   std::function<void(const VQX3EWSCalendarList&)> completion) override {
        offered += calendars;
        VQX3EWSCalendarList chosen;
        for (const auto& calendar : calendars) {
            if (selected.isEmpty() || selected.contains(calendar->identifier().Id())) {
                chosen.append(calendar);
            }
        }
        completion(chosen);
    }

    // Holds the states in the order they were entered, so a test can check the path and not just
    // its end. Clear it before the step under examination.
    QList<VQX3EWSServiceState> states;
    // One entry per report, each with all the errors of that report: failures.size() counts
    // reports, failures.first().size() the errors in the first one.
    QList<QList<Error>> failures;
    QSet<QString> shown;
    QSet<QString> selected;
    VQX3EWSCalendarList offered;
    int available = 0;
    int unavailable = 0;
};

class EWSServiceTest : public ::testing::Test {
protected:
    // The replacement sources go in before the service is made, and the server is filled before a
    // test can start it, so the first retrieval finds all five meetings: three in main, two in
    // team.
    void SetUp() override {
        Clock::setCurrent(clock);
        ScreenStateSource::setCurrent(screens);
        SystemClockSource::setCurrent(wallClock);
        fixture.server.addCalendar({QStringLiteral("main"), QStringLiteral("CKm"), QStringLiteral("Calendar")}, true);
        fixture.server.addCalendar({QStringLiteral("team"), QStringLiteral("CKt"), QStringLiteral("Team")});
        // Writing out std::tuple gives the entries one common type, which a braced list in a
        // range-for needs. The last number is the start in hours from now.
        for (const auto& [id, calendar, hours] :
             {std::tuple{"main-1", "main", 2}, std::tuple{"main-2", "main", 26}, std::tuple{"main-3", "main", 50},
              std::tuple{"team-1", "team", 3}, std::tuple{"team-2", "team", 30}}) {
            fixture.server.addMeeting(meeting(QString::fromLatin1(id), QString::fromLatin1(calendar), hours));
        }
        service = VQX3EWSService::make(owner);
        // Reads networkUp at each call, so a test changes the answer later by assigning the
        // member.
        service->setNetworkReachableTest([this] { return networkUp; });
    }

    // The service goes first, while the sources it was made under are still installed. Events left
    // in the queue then run before those sources are taken away.
    void TearDown() override {
        service.reset();
        TestSupport::processEvents();
        Clock::setCurrent(nullptr);
        ScreenStateSource::setCurrent(nullptr);
        SystemClockSource::setCurrent(nullptr);
    }

    // Returns a value, so a test can alter its own copy, such as enabled or autodiscoverURLs,
    // before handing it to the service.
    VQX3EWSConfiguration configuration(const QString& domain = QStringLiteral("calendar.test")) {
        return *VQX3EWSConfiguration::make(QStringLiteral("localhost:%1").arg(fixture.server.port()), domain, true,
                                           QStringLiteral("Lorimel/1.0"), fixture.credentialProvider,
                                           fixture.certificateManager);
    }

    // The service may be Online before the server has the stream open, so both are awaited. A
    // meeting created or a server stopped right afterwards then meets an open stream.
    void startOnline() {
        service->startWithConfiguration(configuration(),
                                        [](const std::optional<Error>& error) { EXPECT_FALSE(error.has_value()); });
        ASSERT_TRUE(waitFor(State::Online));
        ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.server.openStreamCount() == 1; }));
    }

    // Online and streaming with the times scaled down: a keep-alive after 200 ms of silence,
    // the client's idle time-out of a transfer 1 s.
    void startStreamingOnScaledTimes() {
        fixture.server.setStreamKeepAlive(200);
        service->startWithConfiguration(configuration(), {});
        // The session exists as soon as the start call returns. Its time-out is set before the
        // event loop runs again, and so ahead of the stream request. With 200 ms against 1 s,
        // about five keep-alives fit into one idle time-out.
        ASSERT_TRUE(service->session());
        service->session()->setTransferTimeout(1.0);
        ASSERT_TRUE(waitFor(State::Online));
        ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.server.openStreamCount() == 1; }));
    }

    // Looks at the current state, so it succeeds at once if the service is still in that state
    // from before. After a disturbance, wait first for a sign that the old connection has gone.
    bool waitFor(State state, int timeoutMs = 8000) {
        return TestSupport::runUntil([&] { return service->state() == state; }, timeoutMs);
    }
    // A failure has run its course: offline with a retry or the delayed connection waiting.
    bool waitForOfflineWaiting() {
        return TestSupport::runUntil([&] {
            return service->state() == State::Offline &&
                   (service->isQuickRetryScheduled() || service->isDelayedConnectionScheduled());
        });
    }

    // Times come from the manual clock, so they stay in step with what the service takes for the
    // present. An hoursFromNow of 26 gives a start 93,600 seconds ahead and an end 1,800 seconds
    // after that.
    SimulatedCalendarServer::Meeting meeting(const QString& id, const QString& calendar, int hoursFromNow) const {
        SimulatedCalendarServer::Meeting meeting;
        meeting.id = id;
        meeting.changeKey = QStringLiteral("CK0");
        meeting.calendarId = calendar;
        meeting.start = clock->now().addSecs(3600 * hoursFromNow);
        meeting.end = meeting.start.addSecs(1800);
        meeting.subject = QStringLiteral("Meeting ") + id;
        meeting.organizer = {QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), {}};
        return meeting;
    }

    // Real time at the start, so that the server's week and the client's agree.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc());
    std::shared_ptr<ScreenStateSource> screens = std::make_shared<ScreenStateSource>();
    std::shared_ptr<SystemClockSource> wallClock = std::make_shared<SystemClockSource>();
    EWSClientFixture fixture;
    std::shared_ptr<RecordingOwner> owner = std::make_shared<RecordingOwner>();
    std::shared_ptr<VQX3EWSService> service;
    bool networkUp = true;
};

} // namespace

TEST_F(EWSServiceTest, StartsDiscoversRetrievesSubscribesAndStreams) {
    startOnline();
    // A start passes through Offline before discovery begins, so a full path has four states; the
    // reconnection tests expect the same four.
    EXPECT_EQ(owner->states, (QList<State>{State::Offline, State::Discovering, State::Retrieving, State::Online}));
    EXPECT_EQ(owner->available, 1);
    EXPECT_TRUE(owner->failures.isEmpty());
    ASSERT_TRUE(service->connectionInfo());
    EXPECT_EQ(service->connectionInfo()->email(), QStringLiteral("alice@calendar.test"));
    ASSERT_TRUE(service->subscriptionInfo());
    EXPECT_TRUE(service->subscriptionInfo()->isValid());
    EXPECT_EQ(owner->offered.size(), 2); // the main calendar, then the folder below it
    // selected is empty, so both calendars are chosen: 3 meetings from main and 2 from team.
    ASSERT_TRUE(TestSupport::runUntil([&] { return owner->shown.size() == 5; }));

    // A meeting created on the server reaches the owner through the stream.
    fixture.server.createMeeting(meeting(QStringLiteral("new-one"), QStringLiteral("main"), 5));
    EXPECT_TRUE(TestSupport::runUntil([&] { return owner->shown.contains(QStringLiteral("new-one")); }));

    bool stopped = false;
    // There is a live subscription to end on the server first, so the completion has to be
    // awaited. Without one, a stop completes within the call, as
    // StartingTwiceOrDisabledChangesNothing shows.
    service->stopWithCompletionHandler([&](const std::optional<Error>&) { stopped = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return stopped; }));
    EXPECT_EQ(service->state(), State::Stopped);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("Unsubscribe")), 1);
    EXPECT_EQ(owner->unavailable, 1);
}

TEST_F(EWSServiceTest, ServerDownRetriesQuicklySevenTimesThenWaitsForTheDelayedConnection) {
    startOnline();
    // Stopping the server breaks the open stream, and this first failure already brings the retry
    // count to 1.
    fixture.server.stop();
    ASSERT_TRUE(waitForOfflineWaiting());
    EXPECT_EQ(service->connectionRetryCount(), 1u);
    // Each round fires the waiting retry and sees it fail. Six rounds take the count from 1 to 7;
    // the advance after the loop fires the seventh retry, and its failure is the one that gets
    // reported.
    for (quint32 retry = 2; retry <= 7; ++retry) {
        ASSERT_TRUE(service->isQuickRetryScheduled());
        clock->advance(VQX3EWSService::QuickRetryDelay);
        ASSERT_TRUE(TestSupport::runUntil([&] { return service->connectionRetryCount() == retry; })) << retry;
        // The count can change while the attempt is still under way. The next retry has to be
        // scheduled before the clock moves again, or the advance would find nothing to fire.
        ASSERT_TRUE(waitForOfflineWaiting());
    }
    EXPECT_TRUE(owner->failures.isEmpty()); // quick retries are not reported
    clock->advance(VQX3EWSService::QuickRetryDelay);
    ASSERT_TRUE(TestSupport::runUntil([&] { return !owner->failures.isEmpty(); }));
    EXPECT_TRUE(service->isDelayedConnectionScheduled());
    EXPECT_FALSE(service->isQuickRetryScheduled());
    EXPECT_EQ(owner->failures.first().first().code(), int(VQX3EWSErrorCode::RequestFailed));

    // The server has to return at the same port, since the service still holds the configuration
    // it was started with.
    ASSERT_TRUE(fixture.server.restart());
    clock->advance(VQX3EWSService::DelayedConnectionInterval);
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_EQ(service->connectionRetryCount(), 0u);
    EXPECT_FALSE(service->isDelayedConnectionScheduled());
    EXPECT_TRUE(TestSupport::runUntil([&] { return fixture.server.openStreamCount() == 1; }));
}

TEST_F(EWSServiceTest, SleepFailsAndWakeRediscoversTheKnownServerWithoutAStaleRetryLater) {
    startOnline();
    const auto before = service->connectionInfo();
    // Taken once the service is online, so the requests of the first connection are left out of
    // the comparison.
    const int validations = fixture.server.requestCount(QStringLiteral("GetFolder"));
    owner->states.clear();
    screens->deliver(ScreenStateEvent::ScreensSlept);
    // Checked without running the event loop: the reaction to sleep happens inside deliver.
    EXPECT_EQ(service->state(), State::Offline);
    EXPECT_FALSE(before->isValid());
    EXPECT_TRUE(service->isQuickRetryScheduled());
    EXPECT_TRUE(owner->failures.isEmpty());

    // The manual clock stands still here, so the new connection is owed to the wake and not to the
    // scheduled retry.
    screens->deliver(ScreenStateEvent::ScreensWoke);
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_EQ(owner->states, (QList<State>{State::Offline, State::Discovering, State::Retrieving, State::Online}));
    // The configured server was validated again (one version request more than the
    // main-calendar request of the retrieval).
    EXPECT_GE(fixture.server.requestCount(QStringLiteral("GetFolder")), validations + 2);
    EXPECT_TRUE(service->connectionInfo()->isValid());

    // The retry scheduled at sleep was cancelled by the new connection: it tears
    // nothing down when its time comes.
    owner->states.clear();
    // One second past the retry's time. The clock has not moved since the sleep, so a retry that
    // was still scheduled would fire now.
    clock->advance(VQX3EWSService::QuickRetryDelay + 1);
    TestSupport::processEvents();
    EXPECT_TRUE(owner->states.isEmpty());
    EXPECT_EQ(service->state(), State::Online);

    // Wake while not offline is ignored.
    screens->deliver(ScreenStateEvent::ScreensWoke);
    EXPECT_TRUE(owner->states.isEmpty());
}

TEST_F(EWSServiceTest, ClockJumpDisconnectsUnsubscribesAndDiscoversAgain) {
    startOnline();
    const QString firstSubscription = service->subscriptionInfo()->subscriptionId();
    owner->states.clear();
    wallClock->deliver();
    // Searches the recorded states, because the service may pass through Offline between two looks
    // at the current one. Waiting for Online directly could succeed on the old connection.
    ASSERT_TRUE(TestSupport::runUntil([&] { return owner->states.contains(State::Offline); }));
    ASSERT_TRUE(waitFor(State::Online));
    // The subscription has not run out when the clock jumps, so it is ended on the server, unlike
    // the one in SubscriptionExpiryRenewsEverything.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("Unsubscribe")), 1);
    ASSERT_TRUE(service->subscriptionInfo());
    EXPECT_NE(service->subscriptionInfo()->subscriptionId(), firstSubscription);
    EXPECT_EQ(owner->states, (QList<State>{State::Offline, State::Discovering, State::Retrieving, State::Online}));
}

TEST_F(EWSServiceTest, SessionChangesAndNetworkLossReconnectOrReport) {
    startOnline();
    // A changed user name drops the account: discovery from the address again.
    const auto before = service->connectionInfo();
    // Noted before the change; a higher number afterwards shows that the credentials were
    // consulted again and the old account was not simply reused.
    const int emails = fixture.clientCredentials->asked;
    service->ewsSessionDidDetectUsernameChange(*service->session(), QStringLiteral("alice@calendar.test"));
    EXPECT_FALSE(before->isValid());
    // A record that is missing for the moment also differs from the old one, so this wait may end
    // in the middle of discovery; the wait for Online covers the rest.
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->connectionInfo() != before; }));
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_GT(fixture.clientCredentials->asked, emails);

    // Losing the network is retried quickly; its return connects at once.
    networkUp = false;
    // networkUp is changed before the notification, so that the reachability test agrees with it
    // if the service asks.
    service->networkDidBecomeUnavailable();
    EXPECT_EQ(service->state(), State::Offline);
    EXPECT_TRUE(service->isQuickRetryScheduled());
    networkUp = true;
    service->networkDidBecomeAvailable();
    // The clock is not advanced in between: the network's return makes the connection, and the
    // retry that was waiting is dropped.
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_FALSE(service->isQuickRetryScheduled());

    // An invalid session is not retried quickly: reported, and the delayed connection waits.
    service->ewsSessionDidBecomeInvalidWithError(*service->session(),
                                                 VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidSession));
    EXPECT_EQ(service->state(), State::Offline);
    // The single report of the whole test so far: neither the changed user name nor the lost
    // network produced one.
    ASSERT_EQ(owner->failures.size(), 1);
    EXPECT_EQ(owner->failures.first().first().code(), int(VQX3EWSErrorCode::InvalidSession));
    EXPECT_TRUE(service->isDelayedConnectionScheduled());
    EXPECT_FALSE(service->isQuickRetryScheduled());
}

TEST_F(EWSServiceTest, AnIdleStreamLivesOnKeepAlivesAndASilentOneIsNoticedAndListenedToAgain) {
    // An ASSERT that fails inside a helper leaves just the helper; this macro makes the test end
    // as well.
    ASSERT_NO_FATAL_FAILURE(startStreamingOnScaledTimes());
    owner->states.clear();

    // Three idle time-outs pass with nothing but keep-alives: the same stream stays open.
    const int keepAlives = fixture.server.keepAliveCount();
    // Fifteen keep-alives 200 ms apart take about 3 s, against an idle time-out of 1 s. A time-out
    // that ignored keep-alives would have struck by then.
    ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.server.keepAliveCount() >= keepAlives + 15; }, 8000));
    EXPECT_EQ(service->state(), State::Online);
    EXPECT_TRUE(owner->states.isEmpty());
    // The request counts show that the stream was kept. A quick replacement would also leave one
    // stream open, and openStreamCount alone could not tell the two apart.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("GetStreamingEvents")), 1);
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("Subscribe")), 1);
    EXPECT_EQ(fixture.server.openStreamCount(), 1);
    // A change still comes down the stream.
    fixture.server.createMeeting(meeting(QStringLiteral("while-idle"), QStringLiteral("main"), 4));
    EXPECT_TRUE(TestSupport::runUntil([&] { return owner->shown.contains(QStringLiteral("while-idle")); }));

    // The connection goes silent: past the idle time-out the client gives the stream up,
    // and its retry subscribes and listens again.
    fixture.server.silenceStreams();
    // The idle time-out of the transfer runs in real time, so the loss shows up without moving the
    // manual clock; the retry that follows does need the advance.
    ASSERT_TRUE(waitForOfflineWaiting());
    EXPECT_TRUE(service->isQuickRetryScheduled());
    clock->advance(VQX3EWSService::QuickRetryDelay);
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_TRUE(TestSupport::runUntil([&] {
        // The second request has to be checked too, since a count of one open stream does not say
        // whether it is the new one.
        return fixture.server.openStreamCount() == 1 &&
               fixture.server.requestCount(QStringLiteral("GetStreamingEvents")) == 2;
    }));
}

TEST_F(EWSServiceTest, TheServerEndsTheStreamWhenTheConnectionTimeoutItWasAskedForRunsOut) {
    fixture.server.setStreamMinute(100);
    // Timed from before the stream opens, so that a slow start cannot make the server's
    // thirty scaled minutes look shorter than they were.
    QElapsedTimer open;
    open.start();
    ASSERT_NO_FATAL_FAILURE(startStreamingOnScaledTimes());
    // value(0) gives an empty body if no request was recorded, so the check below fails cleanly
    // instead of reading past the end of the list.
    const QByteArray asked = fixture.server.requestBodies(QStringLiteral("GetStreamingEvents")).value(0);
    EXPECT_TRUE(asked.contains("<m:ConnectionTimeout>30</m:ConnectionTimeout>")) << asked.constData();

    // Thirty minutes of 100 ms (the minute scaled down too): the server writes "Closed"
    // and ends the response; the service comes back with a new subscription after its retry.
    ASSERT_TRUE(waitFor(State::Offline, 8000));
    // The nominal length is 30 x 100 ms = 3,000 ms; the bound leaves 500 ms of slack.
    EXPECT_GE(open.elapsed(), 2500);
    EXPECT_EQ(fixture.server.openStreamCount(), 0);
    // A stream ended by the server is handled like a retryable failure: it leads to a quick retry
    // and the owner gets no report.
    EXPECT_TRUE(owner->failures.isEmpty());
    clock->advance(VQX3EWSService::QuickRetryDelay);
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_TRUE(TestSupport::runUntil([&] { return fixture.server.openStreamCount() == 1; }));
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("Subscribe")), 2);
}

TEST_F(EWSServiceTest, SubscriptionExpiryRenewsEverything) {
    startOnline();
    // Holding both pointers keeps the old records alive, so a new record cannot take the same
    // address and the pointer comparisons below are sound.
    const auto subscription = service->subscriptionInfo();
    const auto info = service->connectionInfo();
    // 1,800 seconds are 30 minutes, long enough for the subscription to run out; the expiry alone
    // then sets off the reconnection.
    clock->advance(1800);
    EXPECT_FALSE(subscription->isValid());
    // The record may be missing for a while during rediscovery. Asking for one that is both set
    // and different skips that gap.
    ASSERT_TRUE(TestSupport::runUntil([&] { return service->connectionInfo() && service->connectionInfo() != info; }));
    ASSERT_TRUE(waitFor(State::Online));
    ASSERT_TRUE(service->subscriptionInfo());
    EXPECT_NE(service->subscriptionInfo(), subscription);
    // The expired record was dropped without an Unsubscribe.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("Unsubscribe")), 0);
}

TEST_F(EWSServiceTest, RefusedCredentialsAreReportedAtOnceNotRetried) {
    fixture.clientCredentials->password = QStringLiteral("wrong");
    service->startWithConfiguration(configuration(QString("")), {});
    // The clock is not advanced before this, so the report comes without a quick retry having had
    // its turn.
    ASSERT_TRUE(TestSupport::runUntil([&] { return !owner->failures.isEmpty(); }));
    EXPECT_EQ(service->state(), State::Offline);
    EXPECT_FALSE(service->isQuickRetryScheduled());
    EXPECT_TRUE(service->isDelayedConnectionScheduled());
    // One report can carry several errors, so the test looks for the code anywhere in the list and
    // does not rely on its position.
    QList<int> codes;
    for (const Error& error : owner->failures.first()) {
        codes.append(int(error.code()));
    }
    EXPECT_TRUE(codes.contains(int(VQX3EWSErrorCode::AuthenticationFailed))) << codes.size();
}

TEST_F(EWSServiceTest, AnAccountWithoutPasswordIsReportedAsMissingCredentialsNotAsBadConfiguration) {
    // The first round has a credential without a password, the second no credential at all; both
    // must end in the same code.
    for (const bool noCredentialAtAll : {false, true}) {
        SCOPED_TRACE(noCredentialAtAll ? "no credential" : "empty password");
        // The owner serves both rounds. A report left over from the first would end the second
        // round's wait at once.
        owner->failures.clear();
        fixture.clientCredentials->password = QString();
        fixture.clientCredentials->hasCredential = !noCredentialAtAll;
        service->startWithConfiguration(configuration(QString("")), {});
        ASSERT_TRUE(TestSupport::runUntil([&] { return !owner->failures.isEmpty(); }));
        QList<int> codes;
        for (const Error& error : owner->failures.first()) {
            codes.append(int(error.code()));
        }
        EXPECT_TRUE(codes.contains(int(VQX3EWSErrorCode::MissingCredentials))) << codes.size();
        EXPECT_FALSE(codes.contains(int(VQX3EWSErrorCode::InvalidConfiguration)));
        EXPECT_FALSE(codes.contains(int(VQX3EWSErrorCode::AuthenticationFailed)));
        // The service must be fully stopped before the next round, since starting it again while
        // it is running is refused with InvalidState.
        service->stopWithCompletionHandler({});
        ASSERT_TRUE(waitFor(State::Stopped));
    }
}

TEST_F(EWSServiceTest, SelectionMadeWhileNotStreamingIsAppliedOnceStreaming) {
    // With both ids listed, the owner's answer to the offer selects both, so the later narrowing
    // to main has to come from selectCalendars.
    owner->selected = {QStringLiteral("main"), QStringLiteral("team")};
    service->startWithConfiguration(configuration(), {});
    ASSERT_TRUE(TestSupport::runUntil([&] { return owner->offered.size() == 2; }));
    // Guards the premise of the test: once the service is online, the selection below would no
    // longer come before streaming.
    EXPECT_NE(service->state(), State::Online);
    // The user deselects the team calendar while the service is still retrieving.
    const auto main = owner->offered.first();
    service->selectCalendars(VQX3EWSCalendarList{main});
    ASSERT_TRUE(waitFor(State::Online));
    ASSERT_TRUE(TestSupport::runUntil([&] {
        // The loop would accept an empty set, so that case is ruled out first. The three ids
        // expected in the end are main-1, main-2 and main-3.
        bool onlyMain = !owner->shown.isEmpty();
        for (const QString& id : owner->shown) {
            onlyMain = onlyMain && id.startsWith(QStringLiteral("main-"));
        }
        return onlyMain && owner->shown.size() == 3;
    }));
    // Both calendars' meetings were loaded; only the chosen one's are shown.
    EXPECT_TRUE(TestSupport::runUntil([&] {
        bool onlyMain = true;
        for (const QString& id : owner->shown) {
            onlyMain = onlyMain && id.startsWith(QStringLiteral("main-"));
        }
        return onlyMain;
    }));
}

TEST_F(EWSServiceTest, StartingTwiceOrDisabledChangesNothing) {
    auto disabled = configuration();
    disabled.enabled = false;
    // Starts out holding an error, so an empty result afterwards proves that the handler ran. As
    // the event loop does not run in between, it also ran within the call.
    std::optional<Error> result = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::Unknown);
    service->startWithConfiguration(disabled, [&](const std::optional<Error>& error) { result = error; });
    EXPECT_FALSE(result.has_value());
    EXPECT_EQ(service->state(), State::Offline);
    // The disabled start was accepted and counts as a start, so this repeat is refused even though
    // nothing is connected.
    service->startWithConfiguration(disabled, [&](const std::optional<Error>& error) { result = error; });
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code(), int(VQX3EWSErrorCode::InvalidState));
    // Gives queued work a chance to run, so that a count of zero does not just mean a request was
    // still pending.
    TestSupport::processEvents();
    EXPECT_EQ(fixture.server.requestedPaths().size(), 0);
    bool stopped = false;
    service->stopWithCompletionHandler([&](const std::optional<Error>& error) {
        EXPECT_FALSE(error.has_value());
        stopped = true;
    });
    // There is no subscription to end, so the stop has no reply to wait for and completes within
    // the call.
    EXPECT_TRUE(stopped);
    EXPECT_EQ(owner->states, (QList<State>{State::Offline, State::Stopping, State::Stopped}));
}

TEST_F(EWSServiceTest, WithoutAConfiguredDomainTheUserNameIsTheAddress) {
    // Autodiscover at the loopback server: no server configured, no domain, so the
    // configuration is not valid and the service reports it without a request.
    auto noDomain = *VQX3EWSConfiguration::make(QString(""), QString(""), true, QString(""), fixture.credentialProvider,
                                                fixture.certificateManager);
    EXPECT_FALSE(noDomain.isValid());
    service->startWithConfiguration(noDomain, {});
    // The report arrives during the start call itself; the event loop does not run before this
    // check.
    ASSERT_EQ(owner->failures.size(), 1);
    EXPECT_EQ(owner->failures.first().first().code(), int(VQX3EWSErrorCode::InvalidConfiguration));

    // With a server and no domain the user name's own domain is kept.
    bool stopped = false;
    // A stop has to come in between, because a service that has been started refuses another
    // start.
    service->stopWithCompletionHandler([&](const std::optional<Error>&) { stopped = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return stopped; }));
    service->startWithConfiguration(configuration(QString("")), {});
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_EQ(service->connectionInfo()->email(), QStringLiteral("alice@calendar.test"));
}

TEST_F(EWSServiceTest, DiscoveryPrefersTheConfiguredServerAndFallsBackToAutodiscover) {
    startOnline();
    using Answer = SimulatedCalendarServer::AutodiscoverAnswer;
    // The good address answers with the test server's own URL and the bad one with an error, so
    // the address a configuration lists decides whether autodiscover succeeds.
    Answer settings;
    settings.externalURL = fixture.server.servicesURL();
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/good.svc"), settings);
    fixture.server.setAutodiscoverAnswer(QStringLiteral("/autodiscover/bad.svc"),
                                         Answer{Answer::Error, QStringLiteral("InvalidUser")});
    struct Result {
        bool done = false;
        std::shared_ptr<VQX3EWSConnectionInfo> info;
        QList<Error> errors;
    };
    // Turns the asynchronous discovery into a plain call. The callback shares ownership of the
    // result, so one arriving after the 10 s wait still writes to a living object. EXPECT is used
    // because a fatal ASSERT cannot appear in a function that returns a value.
    const auto discover = [&](const std::shared_ptr<VQX3EWSConnectionInfo>& known,
                              const VQX3EWSConfiguration& configuration) {
        auto result = std::make_shared<Result>();
        service->autodiscoverWithConnectionInfo(known, QStringLiteral("alice@calendar.test"), configuration,
                                                [result](const auto& info, const QList<Error>& errors) {
                                                    result->done = true;
                                                    result->info = info;
                                                    result->errors = errors;
                                                });
        EXPECT_TRUE(TestSupport::runUntil([&] { return result->done; }, 10000));
        return *result;
    };
    const SimulatedCalendarServer::Failure versionFails{0, {}, QStringLiteral("ErrorServerBusy")};

    // The server fails its validation: the autodiscover addresses are tried.
    auto configured = configuration();
    configured.autodiscoverURLs = {fixture.autodiscoverURL(QStringLiteral("good"))};
    // Arms a failure for the next GetFolder request, the one that validates the configured server.
    // Each discovery below that needs a failed validation arms it again.
    fixture.server.failNext(QStringLiteral("GetFolder"), versionFails);
    const Result fallback = discover(nullptr, configured);
    ASSERT_TRUE(fallback.info);
    EXPECT_EQ(fallback.info->autodiscoverURL(), fixture.autodiscoverURL(QStringLiteral("good")));

    // Both fail: the autodiscover errors first, the validation error last.
    configured.autodiscoverURLs = {fixture.autodiscoverURL(QStringLiteral("bad"))};
    fixture.server.failNext(QStringLiteral("GetFolder"), versionFails);
    const Result both = discover(nullptr, configured);
    EXPECT_FALSE(both.info);
    // One error comes from the bad address and one from the failed validation.
    ASSERT_EQ(both.errors.size(), 2);
    // The reported errors wrap their cause, so the domain is read from the underlying error; it
    // tells an autodiscover failure from a failed validation.
    const auto last = VQX3EWSError::underlyingError(both.errors.last());
    ASSERT_TRUE(last);
    EXPECT_NE(last->domain(), VQX3EWSAutodiscoverError::Domain);
    const auto first = VQX3EWSError::underlyingError(both.errors.first());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->domain(), VQX3EWSAutodiscoverError::Domain);

    // Without a domain the validation error stands alone.
    auto serverOnly = configuration(QString(""));
    fixture.server.failNext(QStringLiteral("GetFolder"), versionFails);
    EXPECT_EQ(discover(nullptr, serverOnly).errors.size(), 1);

    // A record from autodiscover is renewed at its own address, without validation.
    const int validations = fixture.server.requestCount(QStringLiteral("GetFolder"));
    // configured still lists just the bad address, so the good one in the result can come only
    // from the record passed in.
    const Result renewed = discover(fallback.info, configured);
    ASSERT_TRUE(renewed.info);
    EXPECT_EQ(renewed.info->autodiscoverURL(), fixture.autodiscoverURL(QStringLiteral("good")));
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("GetFolder")), validations);
}

TEST_F(EWSServiceTest, AFailedUnsubscribeStillDropsTheRecordAndStopTwiceIsRefused) {
    startOnline();
    // Kept so that the record can still be examined after the service has let go of it.
    const auto subscription = service->subscriptionInfo();
    fixture.server.failNext(QStringLiteral("Unsubscribe"), {0, {}, QStringLiteral("ErrorSubscriptionNotFound")});
    std::optional<Error> second;
    bool stopped = false;
    service->stopWithCompletionHandler([&](const std::optional<Error>&) { stopped = true; });
    // Made while the first stop is still waiting for its Unsubscribe. The refusal comes back
    // within the call, which is why it can be read without running the event loop.
    service->stopWithCompletionHandler([&](const std::optional<Error>& error) { second = error; });
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->code(), int(VQX3EWSErrorCode::InvalidState));
    ASSERT_TRUE(TestSupport::runUntil([&] { return stopped; }));
    // The failed request is not repeated, and the refused second stop sends none of its own.
    EXPECT_EQ(fixture.server.requestCount(QStringLiteral("Unsubscribe")), 1);
    EXPECT_FALSE(service->subscriptionInfo());
    EXPECT_FALSE(subscription->isValid());
    EXPECT_FALSE(service->connectionInfo());
    // Started again after the stop, it runs to streaming once more.
    service->startWithConfiguration(configuration(), {});
    EXPECT_TRUE(waitFor(State::Online));
}

TEST_F(EWSServiceTest, FailuresThatAreNotRetriedStartTheDelayedConnectionOnce) {
    startOnline();
    // An unsupported server version during discovery: reported at once with both errors.
    service->failWithErrors({VQX3EWSError::errorWithCode(VQX3EWSErrorCode::UnsupportedServerVersion),
                             VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidConfiguration)});
    ASSERT_EQ(owner->failures.size(), 1);
    EXPECT_EQ(owner->failures.first().size(), 2);
    EXPECT_TRUE(service->isDelayedConnectionScheduled());
    EXPECT_FALSE(service->isQuickRetryScheduled());

    // A retryable failure meanwhile is retried quickly and leaves the delayed connection
    // as it was; coming online ends both.
    service->failWithCode(VQX3EWSErrorCode::RequestFailed);
    EXPECT_TRUE(service->isQuickRetryScheduled());
    EXPECT_TRUE(service->isDelayedConnectionScheduled());
    // Still the earlier report: a failure that gets a quick retry adds none.
    EXPECT_EQ(owner->failures.size(), 1);
    clock->advance(VQX3EWSService::QuickRetryDelay);
    ASSERT_TRUE(waitFor(State::Online));
    EXPECT_FALSE(service->isDelayedConnectionScheduled());
    EXPECT_EQ(service->connectionRetryCount(), 0u);
    // Reaches the time at which the delayed connection would have fired. Had it outlived the
    // return to Online, it could disturb the running connection here.
    clock->advance(VQX3EWSService::DelayedConnectionInterval);
    TestSupport::processEvents();
    EXPECT_EQ(service->state(), State::Online);
}
