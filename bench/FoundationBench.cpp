/*
 * Times one post to a notification center with 50 observers, ten of them under the posted name,
 * and the formatting of one log line from six arguments.
 */
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Notifications.h"

#include <benchmark/benchmark.h>

#include <vector>

static void BM_PostNotificationToTenObservers(benchmark::State& state) {
    NotificationCenter center;
    std::vector<ObserverToken> tokens;
    int delivered = 0;
    for (int i = 0; i < 10; ++i) {
        tokens.push_back(center.addObserver(QStringLiteral("VQX3CallDidEndNotification"),
                                            [&](const Notification&) { ++delivered; }));
    }
    // Observers of other names are passed over on every post.
    for (int i = 0; i < 40; ++i) {
        tokens.push_back(center.addObserver(QStringLiteral("VQX3Other%1").arg(i), [](const Notification&) {}));
    }
    const QString name = QStringLiteral("VQX3CallDidEndNotification");
    for (auto _ : state) {
        // The name is made once, outside the loop, but the QVariant is made on each pass and
        // counts in the figure.
        center.post(name, QVariant(42));
    }
    // Using the handlers' count here keeps their increments from being optimized away.
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(BM_PostNotificationToTenObservers);

static void BM_FormatTypicalLogLine(benchmark::State& state) {
    const QString format = QStringLiteral("[%@] Called method: %@. { Called from: %@ } call id %ld, state %d, %.1f s");
    const QString className = QStringLiteral("VQX3CallSessionManager");
    const QString method = QStringLiteral("startCallWithNumber:");
    for (auto _ : state) {
        // Arguments follow the order of the specifiers: three strings, then 1234 for %ld, 4 for %d
        // and 12.5 for %.1f. The cast makes 1234 a 64-bit value; bare, it would be an int.
        benchmark::DoNotOptimize(cocoaFormat(format, className, method, className, qint64(1234), 4, 12.5));
    }
}
BENCHMARK(BM_FormatTypicalLogLine);
