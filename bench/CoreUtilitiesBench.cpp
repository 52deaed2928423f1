/*
 * Times one write and one read of the expiry cache per iteration, with 1,000 and with 10,000
 * distinct keys. The keys are formatted before the timed loops, which walk them in a ring.
 */
#include "Sources/Core/VQX3TimedExpiryCache.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

// Portal-client sized: a few thousand keys of a day's use.
QStringList cacheKeys(int count) {
    QStringList keys;
    keys.reserve(count);
    for (int i = 0; i < count; ++i) {
        keys.append(QStringLiteral("https://portal.example.com/api/v1/users/%1/avatar").arg(i));
    }
    return keys;
}

} // namespace

static void BM_ExpiryCacheSet(benchmark::State& state) {
    VQX3TimedExpiryCache cache(86400);
    const QStringList keys = cacheKeys(static_cast<int>(state.range(0)));
    const QVariant value(QStringLiteral("{\"displayName\":\"Ada Lovelace\"}"));
    qsizetype i = 0;
    for (auto _ : state) {
        cache.setObject(value, keys.at(i));
        // With 1,000 keys, index 999 wraps to 0: the first lap sets new keys, later laps set the
        // same ones again.
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_ExpiryCacheSet)->Arg(1000)->Arg(10000);

static void BM_ExpiryCacheGet(benchmark::State& state) {
    VQX3TimedExpiryCache cache(86400);
    const QStringList keys = cacheKeys(static_cast<int>(state.range(0)));
    // Filled ahead of the timing, so each read asks for a key that was set.
    for (const QString& key : keys) {
        cache.setObject(key, key);
    }
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.objectForKey(keys.at(i)));
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_ExpiryCacheGet)->Arg(1000)->Arg(10000);
