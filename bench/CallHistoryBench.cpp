// The call history's grouping of 10,000 calls (about 100 a day over a hundred days,
// a few dozen parties, two lines), beside a bare linear pass that only keys the same
// entries by owner, number, kind and day (the floor any grouping of them pays). The
// same load is also read from the history's SQLite file, beside a bare read of its rows.

#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/KXU/KXULogger.h"
#include "Platform/Simulation/CallLog/SimulatedCallLogServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/CallLogs/KXCallLogService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Makes the same entries on every call with the same arguments, since the generator's seed is
// fixed; the benches can thus be compared. With the default spacing of 864 seconds a day holds
// 86400 / 864 = 100 calls, so 10,000 entries cover a hundred days. The order of the random draws
// matters: adding or moving one changes all the entries after it.
QList<KXCallLogItemPtr> CallHistoryBenchEntries(int count,
                                                const QDateTime& first = QDateTime(QDate(2026, 1, 1), QTime(8, 0)),
                                                int spacing = 864) {
    QRandomGenerator random(11);
    QList<KXCallLogItemPtr> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<KXCallLogItem>();
        item->recordId = i + 1;
        // The draw is 0 to 3, so the action types run from 1 to 4.
        item->callLogActionType = static_cast<KXCallLogActionType>(1 + int(random.bounded(4)));
        item->remoteNumber = QString::number(5000 + random.bounded(40));
        item->lineAppearanceOwner = random.bounded(5) == 0 ? QStringLiteral("4200") : QString();
        // The random part is at most 599 seconds, less than either spacing in use (864 and 700),
        // so start times rise strictly with the record id. End times need not: a call can last up
        // to 899 seconds and outlast the next one.
        item->startTime = first.addSecs(qint64(i) * spacing + random.bounded(600));
        item->endTime = item->startTime.addSecs(random.bounded(900));
        item->totalDurationInSeconds = double(item->startTime.secsTo(item->endTime));
        item->remoteParticipants.append(
            {KXCallLogParticipantSourceType::NetworkAddress, QStringLiteral("Party"), item->remoteNumber});
        items.append(item);
    }
    return items;
}

// The floor: each entry keyed by owner, number, kind and day, once.
qsizetype CallHistoryBenchKeyEntries(const QList<KXCallLogItemPtr>& items) {
    QHash<QString, QList<KXCallLogItemPtr>> groups;
    for (const auto& item : items) {
        // The separator character keeps neighbouring fields from running together. The day is that
        // of the call's end in local time, so a call over midnight counts for the day it ended. An
        // unowned call of kind 2 with 5003 that ended on 1 January 2026 has an empty first field,
        // then 5003, 2 and the Julian day 2461042.
        const QString key = item->lineAppearanceOwner + QChar(0x1f) + item->remoteNumber + QChar(0x1f) +
                            QString::number(static_cast<int>(item->callLogActionType)) + QChar(0x1f) +
                            QString::number(item->endTime.toLocalTime().date().toJulianDay());
        groups[key].append(item);
    }
    return groups.size();
}

void CallHistoryBenchLinearPass(benchmark::State& state) {
    const auto items = CallHistoryBenchEntries(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CallHistoryBenchKeyEntries(items));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallHistoryBenchLinearPass)->Arg(10000)->Unit(benchmark::kMillisecond);

void CallHistoryBenchGrouping(benchmark::State& state) {
    const auto items = CallHistoryBenchEntries(int(state.range(0)));
    for (auto _ : state) {
        // A new grouping for each pass; one kept across passes would go on taking the same entries
        // again.
        VQX3CallLogGrouping grouping;
        for (const auto& item : items) {
            grouping.add(item);
        }
        benchmark::DoNotOptimize(grouping.groups().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallHistoryBenchGrouping)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole load: grouping, sorting newest first and filtering.
void CallHistoryBenchManagerLoad(benchmark::State& state) {
    const auto items = CallHistoryBenchEntries(int(state.range(0)));
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    for (auto _ : state) {
        // Calls the manager's delegate method directly, with no service and with status 0, which
        // the delegate further down also takes for success. No file or service thread is involved,
        // so the figure is the manager's own work on the list.
        manager->callLogServiceDidLoad(nullptr, items, 0);
        benchmark::DoNotOptimize(manager->callLogsCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallHistoryBenchManagerLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same load as the program runs it with its log files set up, where every debug
// line is formatted and written.
void CallHistoryBenchManagerLoadWithLogFiles(benchmark::State& state) {
    const auto items = CallHistoryBenchEntries(int(state.range(0)));
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    QTemporaryDir folder;
    KXULogConfiguration configuration;
    configuration.setLoggingDirectoryPath(folder.path());
    configuration.setMaxNumberLogFiles(2);
    KXULoggerFactory::configure(configuration);
    for (auto _ : state) {
        manager->callLogServiceDidLoad(nullptr, items, 0);
        benchmark::DoNotOptimize(manager->callLogsCount());
    }
    // Runs while the temporary folder still exists, since the folder is removed only when the
    // function returns, and ends the logging set up here so that the benches after this one don't
    // run with it.
    KXULoggerFactory::reset();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallHistoryBenchManagerLoadWithLogFiles)->Arg(10000)->Unit(benchmark::kMillisecond);

// --- From the SQLite file ------------------------------------------------------------

const QString benchCallLogUser = QStringLiteral("bench@demo.lorimel.test");

// Keeps the event loop turning so that a service's answer can reach this thread, and tests the
// condition between turns. It polls without sleeping, so a finished load is noticed quickly, at
// the price of CPU spent waiting. After the timeout it returns false.
bool CallHistoryBenchRunUntil(const std::function<bool()>& condition, int timeoutMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

class CallHistoryBenchDelegate : public KXCallLogServiceDelegate {
public:
    // Stays at -1 until an answer comes, which is what the waits test for. A failed load stores 0,
    // so it ends the wait too and doesn't run into the timeout.
    qsizetype loaded = -1;
    void callLogServiceDidLoad(const std::shared_ptr<KXCallLogService>&, const QList<KXCallLogItemPtr>& items,
                               int status) override {
        loaded = status == 0 ? items.size() : 0;
    }
};

// A history file of the given entries, all inside the kept days, written once in one
// transaction (the service makes its table on its first read).
struct CallHistoryBenchFile {
    QTemporaryDir folder;
    QString path;
    int count = 0;

    // Works in two steps that can't be swapped: the service's first read creates the callLogs
    // table, and only then can the rows be inserted through a separate connection.
    explicit CallHistoryBenchFile(int entries) : count(entries) {
        path = folder.path() + QStringLiteral("/CallLogs.sqlite");
        {
            auto service = std::make_shared<KXCallLogService>(benchCallLogUser, path);
            auto delegate = std::make_shared<CallHistoryBenchDelegate>();
            service->setDelegate(delegate);
            CallHistoryBenchRunUntil([&] { return delegate->loaded >= 0; });
        }
        const QString connection = QStringLiteral("CallHistoryBenchSeed");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(path);
            db.open();
            // Without a surrounding transaction SQLite would commit each of the 10,000 inserts on
            // its own, which is far slower.
            db.transaction();
            QSqlQuery insert(db);
            // Eight values are bound, in the order of the question marks; callerPrivate,
            // conferenceParticipants and isConference are fixed in the text. A column added here
            // needs its addBindValue at the same place in the loop below.
            insert.prepare(QStringLiteral(
                "INSERT INTO callLogs (userAddress, remoteNumber, lineAppearanceOwner, actionType, startTime, "
                "endTime, duration, callerPrivate, participants, conferenceParticipants, isConference) VALUES "
                "(?, ?, ?, ?, ?, ?, ?, 0, ?, '[]', 0)"));
            // At 700 seconds apart, 10,000 entries span 7,000,000 seconds, about 81 days, so the
            // newest call ends nearly four days before now. Somewhat more than 10,400 entries
            // would reach into the future.
            const QDateTime first = Clock::current().now().addDays(-85);
            for (const auto& item : CallHistoryBenchEntries(entries, first, 700)) {
                insert.addBindValue(benchCallLogUser);
                insert.addBindValue(item->remoteNumber);
                // A null owner is stored as SQL NULL, not as an empty text.
                insert.addBindValue(item->lineAppearanceOwner.isNull() ? QVariant()
                                                                       : QVariant(item->lineAppearanceOwner));
                insert.addBindValue(static_cast<int>(item->callLogActionType));
                insert.addBindValue(item->startTime.toMSecsSinceEpoch());
                insert.addBindValue(item->endTime.toMSecsSinceEpoch());
                insert.addBindValue(item->totalDurationInSeconds);
                insert.addBindValue(
                    QStringLiteral("[{\"displayName\":\"Party\",\"remoteNumber\":\"%1\",\"sourceType\":1}]")
                        .arg(item->remoteNumber));
                insert.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    // The file is written on the first call and shared by the benches that read from SQLite. They
    // call this before their timed loops, so the seeding isn't measured.
    static CallHistoryBenchFile& shared() {
        static CallHistoryBenchFile file(10000);
        return file;
    }
};

// The service's read alone: the rows read on its thread into entries, handed to a
// delegate that only counts them.
void CallHistoryBenchSqliteRead(benchmark::State& state) {
    auto& file = CallHistoryBenchFile::shared();
    qsizetype loaded = 0;
    for (auto _ : state) {
        auto service = std::make_shared<KXCallLogService>(benchCallLogUser, file.path);
        // A new delegate starts at -1 again; a reused one would still hold the last count and end
        // the wait at once.
        auto delegate = std::make_shared<CallHistoryBenchDelegate>();
        service->setDelegate(delegate);
        CallHistoryBenchRunUntil([&] { return delegate->loaded >= 0; });
        loaded = delegate->loaded;
    }
    state.counters["entries"] = double(loaded);
    state.SetItemsProcessed(state.iterations() * file.count);
}
BENCHMARK(CallHistoryBenchSqliteRead)->Unit(benchmark::kMillisecond);

// The bare read of the file's rows: one query, the columns into entries, nothing else.
QList<KXCallLogItemPtr> CallHistoryBenchBareRead(const QSqlDatabase& db) {
    QSqlQuery query(db);
    // Rows are read once from first to last, so Qt needn't cache them. This has to be set before
    // the query is prepared.
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, remoteNumber, lineAppearanceOwner, actionType, startTime, endTime, "
                                 "duration, participants FROM callLogs WHERE userAddress = ? ORDER BY id"));
    query.addBindValue(benchCallLogUser);
    query.exec();
    QList<KXCallLogItemPtr> items;
    while (query.next()) {
        auto item = std::make_shared<KXCallLogItem>();
        item->recordId = query.value(0).toLongLong();
        item->remoteNumber = query.value(1).toString();
        item->lineAppearanceOwner = query.value(2).toString();
        item->callLogActionType = static_cast<KXCallLogActionType>(query.value(3).toInt());
        item->startTime = QDateTime::fromMSecsSinceEpoch(query.value(4).toLongLong());
        item->endTime = QDateTime::fromMSecsSinceEpoch(query.value(5).toLongLong());
        item->totalDurationInSeconds = query.value(6).toDouble();
        // The participants column goes in as its raw JSON text; leaving it unparsed keeps this
        // read a floor for the service's.
        item->remoteParticipants.append(
            {KXCallLogParticipantSourceType::NetworkAddress, QStringLiteral("Party"), query.value(7).toString()});
        items.append(item);
    }
    return items;
}

// The bare read alone (keyed = false), or the floor of a load from the file: the bare
// read's entries keyed once (keyed = true).
void CallHistoryBenchBareSqliteRead(benchmark::State& state) {
    auto& file = CallHistoryBenchFile::shared();
    const bool keyed = state.range(0) != 0;
    const QString connection = QStringLiteral("CallHistoryBenchBare");
    {
        // The connection is opened once, before the timed loop, so the figure covers the query and
        // the rows but not the opening of the file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file.path);
        db.open();
        qsizetype loaded = 0;
        for (auto _ : state) {
            const auto items = CallHistoryBenchBareRead(db);
            loaded = items.size();
            if (keyed) {
                benchmark::DoNotOptimize(CallHistoryBenchKeyEntries(items));
            }
        }
        state.counters["entries"] = double(loaded);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    state.SetItemsProcessed(state.iterations() * file.count);
}
BENCHMARK(CallHistoryBenchBareSqliteRead)->ArgName("keyed")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The whole load as a sign-in runs it: the manager given a fresh service over the file,
// the rows read, grouped, sorted and filtered.
void CallHistoryBenchManagerLoadFromSqlite(benchmark::State& state) {
    auto& file = CallHistoryBenchFile::shared();
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    for (auto _ : state) {
        auto service = std::make_shared<KXCallLogService>(benchCallLogUser, file.path);
        manager->updateCallLogService(service);
        CallHistoryBenchRunUntil([&] {
            // The wait needs entries as well as the Loaded state, so a load that came back empty
            // would wait until the timeout of 60 seconds.
            return manager->state() == VQX3CallLogsManager::State::Loaded && !manager->kxCallLogItemsArray().isEmpty();
        });
        benchmark::DoNotOptimize(manager->callLogsCount());
        // Taking the service away from the manager readies it for the next pass and is kept out of
        // the measured time.
        state.PauseTiming();
        manager->updateCallLogService(nullptr);
        state.ResumeTiming();
    }
    // This is the number of rows written to the file, not a count taken from the manager.
    state.counters["entries"] = double(file.count);
    state.SetItemsProcessed(state.iterations() * file.count);
}
BENCHMARK(CallHistoryBenchManagerLoadFromSqlite)->Unit(benchmark::kMillisecond);

} // namespace
