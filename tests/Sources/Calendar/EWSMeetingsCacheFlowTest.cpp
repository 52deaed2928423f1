/*
 * Checks how the meetings cache turns calendar lists, meeting ids and streamed changes into added
 * and removed notices. The scripted delegate takes the place of the calendar service: it answers
 * the cache's questions from a table of meetings and records what was asked and shown. Tests first
 * load the cache, change the table, feed in stream events, and then compare the recorded calls and
 * a snapshot of the cache. The cache answers through callbacks, so results are read after polling
 * or settling.
 */
#include "Platform/Foundation/Clock.h"
#include "Sources/Calendar/VQX3EWSCalendar.h"
#include "Sources/Calendar/VQX3EWSCalendarMeeting.h"
#include "Sources/Calendar/VQX3EWSConnectionInfo.h"
#include "Sources/Calendar/VQX3EWSMeetingAttendee.h"
#include "Sources/Calendar/VQX3EWSMeetingsCache.h"
#include "Sources/Calendar/VQX3EWSServerInfo.h"
#include "Sources/Calendar/VQX3EWSStreamingRequests.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The id and change key together name one version of a meeting: the same id with another key
// stands for a changed item. The calendar id decides which calendar the scripted service lists it
// under.
std::shared_ptr<VQX3EWSCalendarMeeting> meeting(const QString& id, const QString& changeKey, const QString& calendar,
                                                VQX3EWSMeetingType type = VQX3EWSMeetingType::Single) {
    VQX3EWSCalendarMeeting::Fields fields;
    fields.identifier = VQX3EWSId::make(id, changeKey);
    fields.calendarIdentifier = VQX3EWSId::make(calendar, QStringLiteral("fck"));
    fields.meetingType = type;
    fields.start = QDateTime::currentDateTimeUtc();
    fields.end = fields.start.addSecs(600);
    fields.organizer = VQX3EWSMeetingAttendee::make(QStringLiteral("bob@calendar.test"), QStringLiteral("Bob"), 2);
    return VQX3EWSCalendarMeeting::make(fields);
}

// A service that answers from a table of meetings, or not at all.
struct ScriptedService : VQX3EWSMeetingsCacheDelegate {
    // Records the meeting in two ways: the map holds the latest version shown, and the list keeps
    // every notice, so a meeting announced twice is visible there.
    void ewsMeetingsCacheDidAddMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& list) override {
        for (const auto& m : list) {
            shown.insert(m->identifier().Id(), m->identifier().changeKey());
            addedIds.append(m->identifier().Id());
        }
    }
    // A notice removes an entry only if it names the version on show. If "9" has been added for w2
    // and the removal of its old "1" arrives afterwards, w2 stays shown.
    void ewsMeetingsCacheDidRemoveMeetings(VQX3EWSMeetingsCache&, const VQX3EWSMeetingList& list) override {
        for (const auto& m : list) {
            if (shown.value(m->identifier().Id()) == m->identifier().changeKey()) {
                shown.remove(m->identifier().Id());
            }
        }
    }
    // Answers with the offered calendars whose id is in the selection. The call to done happens
    // before this method returns, so the cache must cope with an immediate answer.
    void ewsMeetingsCacheDidAddCalendars(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& offered,
                                         std::function<void(const std::optional<VQX3EWSCalendarList>&)> done) override {
        VQX3EWSCalendarList chosen;
        for (const auto& calendar : offered) {
            if (selection.contains(calendar->identifier().Id())) {
                chosen.append(calendar);
            }
        }
        done(chosen);
    }
    void ewsMeetingsCacheDidRequestMeetings(VQX3EWSMeetingsCache&, const QList<VQX3EWSId>& ids,
                                            std::function<void(const VQX3EWSMeetingList&)> done) override {
        // Recorded before the silent check, so a question that stays unanswered still counts as
        // asked.
        asked.append(ids);
        if (silent) {
            return; // never answers
        }
        VQX3EWSMeetingList found;
        // Ids missing from the table are left out of the answer, so the cache can get back fewer
        // meetings than it asked for.
        for (const auto& id : ids) {
            if (server.contains(id.Id())) {
                found.append(server.value(id.Id()));
            }
        }
        done(found);
    }
    void ewsMeetingsCacheDidRequestMeetingIDs(VQX3EWSMeetingsCache&, const VQX3EWSCalendarList& calendars,
                                              std::function<void(const QList<VQX3EWSId>&)> done) override {
        ++idRequests;
        QStringList named;
        for (const auto& calendar : calendars) {
            named.append(calendar->identifier().Id());
        }
        idRequestCalendars.append(named);
        QList<VQX3EWSId> ids;
        for (const auto& m : server) {
            // Matches are collected for each calendar in the list, so a calendar named twice
            // yields its ids twice. With w1 to w4 in "work", a request for work and work returns
            // eight ids.
            for (const auto& calendar : calendars) {
                if (calendar->identifier().Id() == m->calendarIdentifier().Id()) {
                    ids.append(m->identifier());
                }
            }
        }
        done(ids);
    }
    QHash<QString, std::shared_ptr<VQX3EWSCalendarMeeting>> server;
    // Maps a meeting id to the change key of the version last shown.
    QHash<QString, QString> shown;
    // Only "work" is selected, which makes "home" the calendar whose meetings are held but not
    // shown.
    QSet<QString> selection{QStringLiteral("work")};
    QList<VQX3EWSId> asked;
    QStringList addedIds;
    QList<QStringList> idRequestCalendars;
    int idRequests = 0;
    bool silent = false;
};

// Two calendars and three meetings: w1 and w2 in "work", h1 in "home". Nothing is loaded by
// construction, so a test can still alter the table, the timeout or the silent flag first.
struct CacheFixture {
    CacheFixture() {
        for (const QString& id : {QStringLiteral("work"), QStringLiteral("home")}) {
            calendars.append(std::make_shared<VQX3EWSCalendar>(*VQX3EWSId::make(id, QStringLiteral("fck")), id));
        }
        for (const auto& m : {meeting(QStringLiteral("w1"), QStringLiteral("1"), QStringLiteral("work")),
                              meeting(QStringLiteral("w2"), QStringLiteral("1"), QStringLiteral("work")),
                              meeting(QStringLiteral("h1"), QStringLiteral("1"), QStringLiteral("home"))}) {
            service->server.insert(m->identifier().Id(), m);
        }
        cache = VQX3EWSMeetingsCache::make(service);
    }
    // Connection-info update, then a refresh of every calendar, as the service does.
    void load() {
        bool done = false;
        cache->updateConnectionInfo(info, calendars, [&](const VQX3EWSCalendarList&) { done = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
        // The ids cover both calendars, including the one not selected. The cache therefore knows
        // h1, which a later test needs when it deletes that meeting.
        QList<VQX3EWSId> ids;
        for (const auto& m : service->server) {
            ids.append(m->identifier());
        }
        done = false;
        cache->updateCalendars(calendars, ids, [&](const VQX3EWSCalendarList&) { done = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    }
    // The copy arrives through a callback, so this waits for it. If none arrives, the expectation
    // fails and an empty snapshot is returned, which lets the caller go on without reading an
    // empty optional.
    VQX3EWSMeetingsCache::Snapshot snapshot() {
        std::optional<VQX3EWSMeetingsCache::Snapshot> taken;
        cache->snapshot([&](const auto& copy) { taken = copy; });
        EXPECT_TRUE(TestSupport::runUntil([&] { return taken.has_value(); }));
        return taken.value_or(VQX3EWSMeetingsCache::Snapshot{});
    }
    // Used before checking that something did not happen, where there is no condition to wait for.
    // A snapshot round trip on each side of some event processing gives work already under way the
    // chance to finish.
    void settle() {
        snapshot();
        TestSupport::processEvents(5);
        snapshot();
    }

    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    std::shared_ptr<VQX3EWSMeetingsCache> cache;
    VQX3EWSCalendarList calendars;
    std::shared_ptr<VQX3EWSConnectionInfo> info = VQX3EWSConnectionInfo::make(
        QStringLiteral("alice@calendar.test"),
        VQX3EWSServerInfo::make(QUrl(QStringLiteral("https://mail.calendar.test/EWS/Exchange.asmx"))), QUrl(), 0);
};

} // namespace

TEST(EWSMeetingsCacheFlowTest, LimitsOutsideTheirRangesFallBackToTheDefaults) {
    // Values outside the range are replaced by the default and not moved to the nearest limit: 59
    // becomes 43200, 86399 becomes 345600 and 99 becomes 512.
    auto cache = VQX3EWSMeetingsCache::make({}, 59, 86399, 99);
    EXPECT_EQ(cache->refreshPeriod(), 43200);
    EXPECT_EQ(cache->maxRecordAge(), 345600);
    EXPECT_EQ(cache->maxNumberOfRecords(), 512u);
    // These three values are still within their ranges and are kept as given.
    auto edges = VQX3EWSMeetingsCache::make({}, 86400, 691200, 1000);
    EXPECT_EQ(edges->refreshPeriod(), 86400);
    EXPECT_EQ(edges->maxRecordAge(), 691200);
    EXPECT_EQ(edges->maxNumberOfRecords(), 1000u);
}

TEST(EWSMeetingsCacheFlowTest, ABatchThatChangesAndDeletesAnItemEndsWithItDeleted) {
    CacheFixture fixture;
    fixture.load();
    EXPECT_EQ(fixture.service->shown.keys().size(), 2) << "only the selected calendar is shown";
    // Loading has asked for meetings too. Clearing the record leaves only the questions caused by
    // the stream events.
    fixture.service->asked.clear();

    // The cache holds w1 with key "1", so key "2" on its own would be a change worth looking up.
    // The deletion in the same batch has to take precedence.
    const auto w1 = *VQX3EWSId::make(QStringLiteral("w1"), QStringLiteral("2"));
    // The four lists are the created, modified, moved and deleted ids, in that order.
    fixture.cache->processStreamingEvents({}, {w1}, {}, {w1});
    fixture.settle();
    EXPECT_FALSE(fixture.service->shown.contains(QStringLiteral("w1")));
    EXPECT_TRUE(fixture.service->asked.isEmpty()) << "a deleted item is not looked up";
    EXPECT_FALSE(fixture.snapshot().meetings.value(QStringLiteral("work")).contains(QStringLiteral("w1")));
    EXPECT_EQ(fixture.service->idRequests, 0);

    // A meeting deleted from a calendar that is not selected was found: nothing is re-read.
    fixture.cache->processStreamingEvents({}, {}, {}, {*VQX3EWSId::make(QStringLiteral("h1"), QString())});
    fixture.settle();
    EXPECT_FALSE(fixture.snapshot().meetings.value(QStringLiteral("home")).contains(QStringLiteral("h1")));
    EXPECT_EQ(fixture.service->idRequests, 0);
    // An id no calendar holds sends every calendar to be read again.
    fixture.cache->processStreamingEvents({}, {}, {}, {*VQX3EWSId::make(QStringLiteral("elsewhere"), QString())});
    fixture.settle();
    EXPECT_EQ(fixture.service->idRequests, 1);

    // A changed recurring series is read again whole.
    fixture.service->server.insert(QStringLiteral("w2"),
                                   meeting(QStringLiteral("w2"), QStringLiteral("9"), QStringLiteral("work"),
                                           VQX3EWSMeetingType::RecurringMaster));
    fixture.cache->processStreamingEvents({}, {*VQX3EWSId::make(QStringLiteral("w2"), QStringLiteral("9"))}, {}, {});
    EXPECT_TRUE(TestSupport::runUntil(
        [&] { return fixture.service->shown.value(QStringLiteral("w2")) == QStringLiteral("9"); }));
    // The count goes from 1 to 2: the series is not fetched as a single meeting but by listing its
    // calendar again.
    EXPECT_EQ(fixture.service->idRequests, 2);
    EXPECT_TRUE(fixture.snapshot().outdatedCalendars.isEmpty());
}

TEST(EWSMeetingsCacheFlowTest, ACalendarToReadAgainForTwoMeetingsIsAskedForTwiceAndShowsEachOnce) {
    CacheFixture fixture;
    fixture.load();
    fixture.service->addedIds.clear();
    // These meetings join the table after loading, so the cache knows neither of them when their
    // creation is streamed.
    for (const QString& id : {QStringLiteral("w3"), QStringLiteral("w4")}) {
        fixture.service->server.insert(id, meeting(id, QStringLiteral("1"), QStringLiteral("work")));
    }
    fixture.cache->processStreamingEvents({*VQX3EWSId::make(QStringLiteral("w3"), QStringLiteral("1")),
                                           *VQX3EWSId::make(QStringLiteral("w4"), QStringLiteral("1"))},
                                          {}, {}, {});
    // Waiting for the first request and then settling lets a second one appear, which the
    // comparison of the whole list below would catch.
    ASSERT_TRUE(TestSupport::runUntil([&] { return fixture.service->idRequests == 1; }));
    fixture.settle();
    // Each new meeting sends its calendar to be read again: the request names it twice.
    EXPECT_EQ(fixture.service->idRequestCalendars,
              (QList<QStringList>{{QStringLiteral("work"), QStringLiteral("work")}}));
    QStringList added = fixture.service->addedIds;
    // The table is a hash without a defined order, so the ids are sorted before comparing.
    // Repeated ids would survive the sort and fail the comparison.
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("w3"), QStringLiteral("w4")})) << "each shown once";
    EXPECT_TRUE(fixture.snapshot().outdatedCalendars.isEmpty());
}

TEST(EWSMeetingsCacheFlowTest, AServiceThatNeverAnswersDoesNotHoldTheFlowForEver) {
    CacheFixture fixture;
    TestSupport::LogCapture log;
    // A short limit keeps the test quick. It is set before the first question, and the wait below
    // is far longer, so the cache has time to give up by itself.
    fixture.cache->setAnswerTimeout(0.2);
    // Silence applies to requests for meeting details. Calendar selection and id listing are still
    // answered.
    fixture.service->silent = true;
    bool done = false;
    fixture.cache->updateConnectionInfo(fixture.info, fixture.calendars,
                                        [&](const VQX3EWSCalendarList&) { done = true; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
    VQX3EWSCalendarList outdated;
    done = false;
    fixture.cache->updateCalendars(fixture.calendars, {*VQX3EWSId::make(QStringLiteral("w1"), QStringLiteral("1"))},
                                   [&](const VQX3EWSCalendarList& still) {
                                       outdated = still;
                                       done = true;
                                   });
    ASSERT_TRUE(TestSupport::runUntil([&] { return done; }, 3000));
    // An empty list means that no calendar is left marked for another read: giving up on one
    // meeting does not make its calendar outdated.
    EXPECT_TRUE(outdated.isEmpty()) << "the calendars were read, without the meeting that never came";
    EXPECT_TRUE(fixture.service->shown.isEmpty());
    // Only the question left unanswered timed out; the calendars were answered at once.
    EXPECT_EQ(log.textsAt(KXULogLevel::Warn).filter(QStringLiteral("did not answer in time")).size(), 1);
}

TEST(EWSMeetingsCacheFlowTest, TheRecordStoreIsBoundedAndAged) {
    auto clock = std::make_shared<ManualClock>();
    // The manual clock is in place before the cache exists, so record ages are measured against it
    // from the start and move only when the test advances it.
    Clock::setCurrent(clock);
    {
        // The inner block destroys the cache before the clock is reset at the end, so the cache
        // does not outlive the clock it was tested with.
        CacheFixture fixture;
        fixture.service->server.clear();
        QList<VQX3EWSId> ids;
        // 513 meetings are one more than the default bound of 512, the smallest load that triggers
        // trimming.
        for (int index = 0; index < 513; ++index) {
            auto m = meeting(QStringLiteral("m%1").arg(index), QStringLiteral("1"), QStringLiteral("work"));
            fixture.service->server.insert(m->identifier().Id(), m);
            ids.append(m->identifier());
        }
        bool done = false;
        fixture.cache->updateConnectionInfo(fixture.info, fixture.calendars, [&](const auto&) { done = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
        done = false;
        fixture.cache->updateCalendars(fixture.calendars, ids, [&](const auto&) { done = true; });
        ASSERT_TRUE(TestSupport::runUntil([&] { return done; }));
        const auto loaded = fixture.snapshot();
        // A quarter of 512 is 128, so 513 records shrink to 385. Trimming this many at once leaves
        // room for further records before the bound is reached again.
        EXPECT_EQ(loaded.recordCount, 513 - 128) << "a quarter goes when the bound is passed";
        // Records and calendar contents are counted separately: dropping a record does not take
        // the meeting out of its calendar.
        EXPECT_EQ(loaded.meetings.value(QStringLiteral("work")).size(), 513)
            << "the meetings are delivered all the same";

        // The age limit is inclusive. At exactly the maximum all 385 records stay, and one step
        // further they all go, since they were stored at the same clock time.
        clock->advance(VQX3EWSMeetingsCache::DefaultMaxRecordAge);
        fixture.cache->age();
        EXPECT_EQ(fixture.snapshot().recordCount, 385) << "exactly the maximum age stays";
        clock->advance(1);
        fixture.cache->age();
        EXPECT_EQ(fixture.snapshot().recordCount, 0);
    }
    Clock::setCurrent(nullptr);
}
