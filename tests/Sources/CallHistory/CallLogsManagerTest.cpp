/*
 * Drives the call history manager the way the call log service does, by calling its callbacks for
 * loaded, added and updated entries, and checks the groups, filters, missed-call count, state and
 * notifications that result. The grouping is also compared with a slow reference that tries each
 * entry against the existing groups in turn. The fixture supplies the last sign-out time, which
 * decides from when calls count as missed, and counts list updates in a field that tests reset
 * before the step they look at. Tests that change the time zone or the sign-out time build a fresh
 * manager afterwards.
 */
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Contacts/Model/VQX3Contact.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"

#include "Platform/VornuKexcore/Contacts/KXContact.h"

#include "Platform/Foundation/Notifications.h"

#include "support/TestSupport.h"

#include "CallLogEntries.h"

#include <QRandomGenerator>
#include <QScopeGuard>

#include <ctime>

#include <gtest/gtest.h>

namespace {

using namespace CallLogEntries;

// Every entry against every group, front first; the first group that takes it keeps it.
QList<VQX3CallLogItemPtr> groupOneByOne(const QList<KXCallLogItemPtr>& items) {
    QList<VQX3CallLogItemPtr> groups;
    for (const auto& item : items) {
        bool taken = false;
        for (const auto& group : groups) {
            if (group->canMerge(*item)) {
                group->addCallLogItem(item);
                taken = true;
                // Stopping at the first match matters: without it, an entry that fits two groups
                // would be added to both and its call would be listed twice.
                break;
            }
        }
        if (!taken) {
            // A new group goes to the front, so the following entries are tried against the most
            // recently created group first. The keyed grouping has to reproduce this order as
            // well, because the groups are compared in sequence.
            groups.prepend(std::make_shared<VQX3CallLogItem>(item));
        }
    }
    return groups;
}

// Reduces groups to the record ids of their members. Two results built from different group
// objects can then be compared by value, with the order of the groups and of the members inside
// them included.
QList<QList<qint64>> membership(const QList<VQX3CallLogItemPtr>& groups) {
    QList<QList<qint64>> ids;
    for (const auto& group : groups) {
        QList<qint64> members;
        for (const auto& item : group->memberCallLogItems()) {
            members.append(item->recordId);
        }
        ids.append(members);
    }
    return ids;
}

class CallLogsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before the manager is built, so it is in place whenever the manager asks for
        // the date, even during construction. The lambda reads the fixture's field, which lets a
        // test move the sign-out.
        VQX3CallLogsManager::setLastLogoutDateProvider([this] { return logout; });
        manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                        VQX3AlertHandler::sharedInstance());
        // The observer is registered for the notification's name alone, so it goes on counting
        // when a test replaces the manager. The fixture holds the token so that the counting lasts
        // for the whole test.
        updates = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
            VQX3CallLogManagerDidUpdateCallLogsNotification, [this](const Notification&) { ++posted; }));
    }
    // The provider is static and points into this fixture, so it must be gone before the fixture
    // is.
    void TearDown() override { VQX3CallLogsManager::setLastLogoutDateProvider({}); }

    // One day before Monday: calls from Monday on can count as missed, while a call two days
    // earlier falls before the sign-out.
    QDateTime logout = Monday.addDays(-1);
    std::shared_ptr<VQX3CallLogsManager> manager;
    std::unique_ptr<ObserverToken> updates;
    int posted = 0;
};

} // namespace

TEST(CallLogGroupingTest, TheKeyedPassGroupsLikeComparingEveryGroup) {
    // A fixed seed makes the same build draw the same entries in each run, so a difference between
    // the two groupings can be reproduced.
    QRandomGenerator random(7);
    QList<KXCallLogItemPtr> items;
    for (int i = 0; i < 3000; ++i) {
        // Few numbers, owners and kinds over a few days, some across midnight, some without owner or end.
        const QDateTime start = Monday.addSecs(random.bounded(4 * 86400));
        auto item = std::make_shared<KXCallLogItem>(
            *entry(i + 1, 1 + random.bounded(6), QString::number(5000 + random.bounded(6)), start));
        // A quarter of the entries get a null owner and a quarter an empty one, which have to
        // group alike. The remaining half is spread over the owners 420 and 421.
        switch (random.bounded(4)) {
        case 0:
            item->lineAppearanceOwner = QString();
            break;
        case 1:
            item->lineAppearanceOwner = QStringLiteral("");
            break;
        default:
            item->lineAppearanceOwner = QStringLiteral("42%1").arg(random.bounded(2));
        }
        // About one entry in twenty has no end. The others end up to 7199 seconds after their
        // start, so a call that starts late in the evening can end on the next day.
        item->endTime = random.bounded(20) == 0 ? QDateTime() : start.addSecs(random.bounded(7200));
        // The start is cleared after the end was computed from it, which yields some entries with
        // an end but no start.
        if (random.bounded(40) == 0) {
            item->startTime = QDateTime();
        }
        items.append(item);
    }
    VQX3CallLogGrouping grouping;
    for (const auto& item : items) {
        grouping.add(item);
    }
    EXPECT_EQ(membership(grouping.groups()), membership(groupOneByOne(items)));

    // Feeding more into existing groups gives the same as one pass over everything.
    VQX3CallLogGrouping firstHalf;
    for (qsizetype i = 0; i < items.size() / 2; ++i) {
        firstHalf.add(items[i]);
    }
    // The second grouping starts from the 1500 entries already grouped, as when new calls arrive
    // after a load. It has to take up the existing groups in their order, or later entries would
    // land in another group than in a single pass.
    VQX3CallLogGrouping secondHalf(firstHalf.groups());
    for (qsizetype i = items.size() / 2; i < items.size(); ++i) {
        secondHalf.add(items[i]);
    }
    EXPECT_EQ(membership(secondHalf.groups()), membership(groupOneByOne(items)));
}

TEST_F(CallLogsManagerTest, ALoadGroupsSortsCountsMissedCallsAndKeepsEachCallInOneEntry) {
    // Entries 1 to 3 share number, kind and day and form one group. Entry 4 has another number and
    // entry 5 another day, which makes three rows. Kind 1 counts as missed, but entry 5 lies
    // before the sign-out, so the count is 3.
    const QList<KXCallLogItemPtr> items = {
        entry(1, 1, QStringLiteral("5000"), Monday),
        entry(2, 1, QStringLiteral("5000"), Monday.addSecs(600)),
        entry(3, 1, QStringLiteral("5000"), Monday.addSecs(1200)),
        entry(4, 4, QStringLiteral("5001"), Monday.addSecs(300)),
        entry(5, 1, QStringLiteral("5000"), Monday.addDays(-2)), // before the last sign-out
    };
    manager->callLogServiceDidLoad(nullptr, items, 0);
    EXPECT_EQ(manager->state(), VQX3CallLogsManager::State::Loaded);
    EXPECT_EQ(posted, 1);
    ASSERT_EQ(manager->callLogsCount(), 3u);
    EXPECT_EQ(manager->callLogItemForRow(0)->mergedCount(), 3) << "newest first";
    EXPECT_EQ(manager->callLogItemForRow(1)->remoteNumber(), QStringLiteral("5001"));
    EXPECT_EQ(manager->callLogItemForRow(3), nullptr);
    EXPECT_EQ(manager->missedCallLogs(), 3u);

    // An entry matching two groups joins one of them only.
    manager->callLogServiceDidAddCallLogs(nullptr, {entry(6, 1, QStringLiteral("5000"), Monday.addSecs(1800))});
    int holders = 0;
    for (const auto& group : manager->vqx3LogsArray()) {
        // The probe has neither number nor start and shares just id and kind with the added entry,
        // so a group recognises its member by the record id.
        holders += group->containsCallLogItem(entry(6, 1, QString(), QDateTime())) ? 1 : 0;
    }
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(manager->missedCallLogs(), 4u);
    EXPECT_EQ(manager->callLogItemForRow(0)->mergedCount(), 4);
}

// Where the clocks go back, a local hour comes twice: calls are ordered and counted as
// missed by the moment they happened, not by the time on the clock.
TEST_F(CallLogsManagerTest, CallsInTheHourThatComesTwiceKeepTheirOrder) {
    // An unset variable and an empty one both read as an empty value here. The separate flag lets
    // the guard tell them apart and put back exactly the state it found.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Oslo");
    // The C library takes over a changed TZ once tzset() has run, hence the call after each
    // change. The guard restores the zone even when one of the ASSERT checks below leaves the test
    // early.
    tzset();
    const auto restore = qScopeGuard([&] {
        if (hadZone) {
            qputenv("TZ", zone);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    });
    // 02:30 summer time, then 02:10 and 02:50 winter time on the same night.
    const auto at = [](const char* utc) {
        // The Z in the text makes this a UTC moment. Rebuilding it from milliseconds gives a local
        // time in the zone set above, as a call entry has it: 00:30Z becomes 02:30 in summer time
        // and 01:10Z becomes 02:10 in winter time.
        const QDateTime moment = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODate);
        return QDateTime::fromMSecsSinceEpoch(moment.toMSecsSinceEpoch());
    };
    const QList<KXCallLogItemPtr> items = {
        entry(1, 1, QStringLiteral("5001"), at("2026-10-25T00:30:00Z")),
        entry(2, 1, QStringLiteral("5002"), at("2026-10-25T01:10:00Z")),
        entry(3, 1, QStringLiteral("5003"), at("2026-10-25T01:50:00Z")),
    };
    // Proves that the zone took effect. In a zone without the change, clock order and real order
    // would agree and the checks below would show nothing.
    ASSERT_TRUE(items.first()->startTime.isDaylightTime() && !items.last()->startTime.isDaylightTime());
    // This is 02:50 on the summer clock. By the clock, the calls at 02:30 and 02:10 would both lie
    // before it; by the moment, 01:10Z and 01:50Z come after 00:50Z, which gives the two missed
    // calls expected below.
    logout = at("2026-10-25T00:50:00Z");
    manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                    VQX3AlertHandler::sharedInstance());
    manager->callLogServiceDidLoad(nullptr, items, 0);
    ASSERT_EQ(manager->callLogsCount(), 3u);
    QStringList numbers;
    for (unsigned row = 0; row < 3; ++row) {
        numbers << manager->callLogItemForRow(row)->remoteNumber();
    }
    // Sorting by clock time would give 5003, 5001, 5002, because 02:30 reads later than 02:10. The
    // real order puts 5002 above 5001.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("5003"), QStringLiteral("5002"), QStringLiteral("5001")}));
    EXPECT_EQ(manager->missedCallLogs(), 2u);
}

TEST_F(CallLogsManagerTest, AFailedLoadKeepsTheListAndTheViewLeavesItsLoadingState) {
    manager->callLogServiceDidLoad(nullptr, {entry(1, 3, QStringLiteral("5000"), Monday)}, 0);
    posted = 0;
    // The last argument was 0 for the load that worked; with 5 the load counts as failed. The
    // empty list that comes with it must not replace the entry already held.
    manager->callLogServiceDidLoad(nullptr, {}, 5);
    EXPECT_EQ(manager->state(), VQX3CallLogsManager::State::NotAvailable);
    // One update, so that the list shows that the history is not available instead of
    // loading for good.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(manager->callLogsCount(), 1u);
}

TEST_F(CallLogsManagerTest, FiltersByKindAndOwnerAndStoreTheChoice) {
    manager->updateCallLogService(nullptr);
    // The numbers differ, so each entry forms a group of its own and the counts below are counts
    // of calls. Just entry 7 names a line owner, and entry 6 is the transferred call that stays
    // out of the shown rows.
    const QList<KXCallLogItemPtr> items = {
        entry(1, 1, QStringLiteral("5000"), Monday),
        entry(2, 2, QStringLiteral("5001"), Monday),
        entry(3, 3, QStringLiteral("5002"), Monday),
        entry(4, 6, QStringLiteral("5003"), Monday),
        entry(5, 4, QStringLiteral("5004"), Monday),
        entry(6, 5, QStringLiteral("5005"), Monday),
        entry(7, 4, QStringLiteral("5006"), Monday, QStringLiteral("4200")),
    };
    manager->callLogServiceDidLoad(nullptr, items, 0);
    EXPECT_EQ(manager->vqx3LogsArray().size(), 7);
    EXPECT_EQ(manager->callLogsCount(), 6u) << "transferred calls are never shown";
    const struct {
        qint64 action;
        qint64 owner;
        quint64 shown;
    } cases[] = {{1, -1, 2}, {2, -1, 2}, {4, -1, 2}, {-1, -3, 1}, {-1, -2, 5}, {-1, -4, 0}, {2, -2, 1}};
    for (const auto& c : cases) {
        // Each case sets both filters, since a value left over from the case before would narrow
        // the result as well.
        manager->setCallLogActionFilter(c.action);
        manager->setCallLogOwnerFilter(c.owner);
        EXPECT_EQ(manager->callLogsCount(), c.shown) << c.action << " " << c.owner;
    }
    EXPECT_EQ(VQX3ListDefaults::selectedCallLogActionFilter(), 2);
    EXPECT_EQ(VQX3ListDefaults::selectedCallLogOwnerFilter(), -2);
    posted = 0;
    manager->setCallLogOwnerFilter(-2);
    EXPECT_EQ(posted, 0) << "the same value again posts nothing";

    // Changes the stored owner before a second manager is built. That manager has to start with -4
    // and with the action 2 left by the last case, which shows that the choice is read from the
    // defaults and not held in the first manager.
    manager->setCallLogOwnerFilter(-4);
    auto reread = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                        VQX3AlertHandler::sharedInstance());
    EXPECT_EQ(reread->callLogOwnerFilter(), -4);
    EXPECT_EQ(reread->callLogActionFilter(), 2);
}

TEST_F(CallLogsManagerTest, AfterADisconnectTheNextLoadLeavesTheCountAndAdditionsRaiseIt) {
    manager->callLogServiceDidLoad(nullptr, {entry(1, 1, QStringLiteral("5000"), Monday)}, 0);
    EXPECT_EQ(manager->missedCallLogs(), 1u);
    NotificationCenter::defaultCenter().post(VQX3ConnectionStateChangeNotification, 1);
    // This load holds two missed calls, so a recount would give 2. After the disconnect the count
    // has to stay at the 1 from before.
    manager->callLogServiceDidLoad(
        nullptr, {entry(1, 1, QStringLiteral("5000"), Monday), entry(2, 1, QStringLiteral("5000"), Monday.addSecs(60))},
        0);
    EXPECT_EQ(manager->missedCallLogs(), 1u);
    // Two calls are added but just the first is of kind 1, so the count goes from 1 to 2.
    manager->callLogServiceDidAddCallLogs(nullptr, {entry(3, 1, QStringLiteral("5000"), Monday.addSecs(90)),
                                                    entry(4, 2, QStringLiteral("5000"), Monday)});
    EXPECT_EQ(manager->missedCallLogs(), 2u) << "redirected calls are not missed calls";
}

TEST_F(CallLogsManagerTest, UpdatesRefreshTheirGroupInPlaceAndUnknownOnesAreIgnored) {
    manager->callLogServiceDidLoad(
        nullptr, {entry(1, 3, QStringLiteral("5000"), Monday), entry(2, 3, QStringLiteral("5000"), Monday.addSecs(60))},
        0);
    const auto group = manager->callLogItemForRow(0);
    // Same id as the group's latest member with a new duration: 125 seconds becomes 02:05 in the
    // group's text. Entry 99 would fit the group by number, kind and day, but an update for an
    // unknown id must not add a call, so two entries remain.
    auto longer = std::make_shared<KXCallLogItem>(*entry(2, 3, QStringLiteral("5000"), Monday.addSecs(60)));
    longer->totalDurationInSeconds = 125;
    manager->callLogServiceDidUpdateCallLogs(nullptr, {longer, entry(99, 3, QStringLiteral("5000"), Monday)});
    ASSERT_EQ(manager->callLogsCount(), 1u);
    EXPECT_EQ(manager->callLogItemForRow(0), group) << "the same group object";
    EXPECT_EQ(group->mergedCount(), 2);
    EXPECT_EQ(group->durationDescription(), QStringLiteral("02:05"));
    EXPECT_EQ(manager->kxCallLogItemsArray().size(), 2);
}

TEST_F(CallLogsManagerTest, TheLatestEntryOfAContactIsFoundByItsNumbers) {
    KXContactData data;
    data.contactId = QStringLiteral("history-ada");
    data.firstName = QStringLiteral("Ada");
    // The contact's number is formatted and the entries have bare digits, so the lookup has to
    // compare the dialable form. Entry 3 is the newest call but with another number, which leaves
    // entry 2 as the answer.
    data.phoneNumbers = {{QStringLiteral("+1 (555) 010-1001"), KXContactPhoneNumberType::Work, true, true}};
    data.contactSources = {KXContactSourceType::Enterprise};
    const auto ada = VQX3Contact::create(KXContact::create(data), false);
    manager->callLogServiceDidLoad(nullptr,
                                   {entry(1, 3, QStringLiteral("15550101001"), Monday),
                                    entry(2, 4, QStringLiteral("15550101001"), Monday.addSecs(600)),
                                    entry(3, 3, QStringLiteral("5000"), Monday.addSecs(1200))},
                                   0);
    // The optional separates two outcomes: no value means that no answer has come yet, a null
    // pointer inside means that the lookup finished without a match. The second lookup below needs
    // that difference.
    std::optional<VQX3CallLogItemPtr> found;
    manager->latestCallLogItemForContact(ada, [&](const VQX3CallLogItemPtr& item) { found = item; });
    EXPECT_FALSE(found.has_value()) << "answered later, on the main thread";
    ASSERT_TRUE(TestSupport::runUntil([&] { return found.has_value(); }));
    ASSERT_TRUE(*found);
    EXPECT_EQ((*found)->latestItem()->recordId, 2);

    data.contactId = QStringLiteral("history-bob");
    data.phoneNumbers = {{QStringLiteral("4242"), KXContactPhoneNumberType::Work, true, true}};
    found.reset();
    manager->latestCallLogItemForContact(VQX3Contact::create(KXContact::create(data), false),
                                         [&](const VQX3CallLogItemPtr& item) { found = item; });
    ASSERT_TRUE(TestSupport::runUntil([&] { return found.has_value(); }));
    EXPECT_EQ(*found, nullptr);
}

// The one history of the process outlives a sign-out. A hand-over to the next user's
// service keeps the count and the state until that service has loaded, so the sign-out
// forgets them with the entries: the next user never sees the last user's missed calls,
// also when that user's history fails to load.
TEST_F(CallLogsManagerTest, ASignOutForgetsTheEntriesAndTheMissedCallsBeforeTheNextUser) {
    manager->callLogServiceDidLoad(
        nullptr, {entry(1, 1, QStringLiteral("5000"), Monday), entry(2, 1, QStringLiteral("5001"), Monday)}, 0);
    ASSERT_EQ(manager->missedCallLogs(), 2u);
    int counts = 0;
    // The missed-call count has a notification of its own, apart from the one for the list that
    // the fixture counts. A sign-out has to post each of them once.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification, [&](const Notification&) { ++counts; });
    posted = 0;

    manager->endCallLogService();
    EXPECT_EQ(manager->missedCallLogs(), 0u);
    EXPECT_EQ(counts, 1) << "the badge is told";
    EXPECT_EQ(manager->state(), VQX3CallLogsManager::State::Loading);
    EXPECT_EQ(manager->callLogsCount(), 0u);
    EXPECT_TRUE(manager->vqx3LogsArray().isEmpty());
    EXPECT_EQ(posted, 1) << "the lists are told";

    // The next user's history fails to load: still nothing of the last user's.
    manager->updateCallLogService(nullptr);
    manager->callLogServiceDidLoad(nullptr, {}, 5);
    EXPECT_EQ(manager->missedCallLogs(), 0u);
    EXPECT_EQ(manager->callLogsCount(), 0u);
}
