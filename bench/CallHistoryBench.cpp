// The call history's grouping of 10,000 calls (about 100 a day over a hundred days,
// a few dozen parties, two lines), beside a bare linear pass that only keys the same
// entries by owner, number, kind and day (the floor any grouping of them pays).

#include "Sources/CallHistory/VQX3CallLogsManager.h"

#include <QHash>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

QList<KXCallLogItemPtr> CallHistoryBenchEntries(int count) {
    QRandomGenerator random(11);
    const QDateTime first(QDate(2026, 1, 1), QTime(8, 0));
    QList<KXCallLogItemPtr> items;
    items.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<KXCallLogItem>();
        item->recordId = i + 1;
        item->callLogActionType = 1 + int(random.bounded(4));
        item->remoteNumber = QString::number(5000 + random.bounded(40));
        item->lineAppearanceOwner = random.bounded(5) == 0 ? QStringLiteral("4200") : QString();
        item->startTime = first.addSecs(qint64(i) * 864 + random.bounded(600));
        item->endTime = item->startTime.addSecs(random.bounded(900));
        item->totalDurationInSeconds = double(item->startTime.secsTo(item->endTime));
        item->remoteParticipants.append({1, QStringLiteral("Party"), item->remoteNumber});
        items.append(item);
    }
    return items;
}

void CallHistoryBenchLinearPass(benchmark::State& state) {
    const auto items = CallHistoryBenchEntries(int(state.range(0)));
    for (auto _ : state) {
        QHash<QString, QList<KXCallLogItemPtr>> groups;
        for (const auto& item : items) {
            const QString key = item->lineAppearanceOwner + QChar(0x1f) + item->remoteNumber + QChar(0x1f) +
                                QString::number(item->callLogActionType) + QChar(0x1f) +
                                QString::number(item->endTime.toLocalTime().date().toJulianDay());
            groups[key].append(item);
        }
        benchmark::DoNotOptimize(groups.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallHistoryBenchLinearPass)->Arg(10000)->Unit(benchmark::kMillisecond);

void CallHistoryBenchGrouping(benchmark::State& state) {
    const auto items = CallHistoryBenchEntries(int(state.range(0)));
    for (auto _ : state) {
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
    auto manager = std::make_shared<VQX3CallLogsManager>();
    for (auto _ : state) {
        manager->callLogServiceDidLoad(nullptr, items, 0);
        benchmark::DoNotOptimize(manager->callLogsCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(CallHistoryBenchManagerLoad)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
