// One busy conversation: 10,000 messages arriving in pages of 15, in no particular
// order, merged into the conversation's list (without duplicates, newest first) and
// the display list built, next to the bare limit of the same work (sort each batch,
// merge it into a sorted vector, skip known identifiers).

#include "Sources/Messaging/VQX3MessagingConversation.h"

#include <QDateTime>
#include <QSet>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace {

// Measures how fast shuffled pages of messages become one list, newest first and without
// duplicates. The messages and their batches are made once per benchmark run, ahead of the timed
// loop, and are only shared by pointer afterwards. One benchmark feeds the batches to a new
// conversation in each iteration; the other does the same merging by hand with a set of known
// identifiers and a sorted vector.
constexpr int benchMessageCount = 10000;
constexpr int benchBatchSize = 15;

// The messages in batches of 15, the batches shuffled, every tenth batch repeating a
// message of the batch before it.
std::vector<QList<std::shared_ptr<KXMessage>>> benchBatches() {
    const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
    auto alice = std::make_shared<KXMessagingParticipant>(QStringLiteral("alice@demo.lorimel.test"), true);
    std::vector<std::shared_ptr<KXMessage>> all;
    all.reserve(benchMessageCount);
    for (int i = 0; i < benchMessageCount; ++i) {
        // Received dates lie one second apart, so no two messages tie and the sorted order is
        // unambiguous.
        all.push_back(std::make_shared<KXMessage>(
            std::weak_ptr<KXMessagingConversation>(), QStringLiteral("msg-%1").arg(i), KXMessageType::Text,
            KXMessageStatus::Completed, QStringLiteral("Message number %1").arg(i), i % 3 ? bob : alice,
            start.addSecs(i)));
    }
    std::vector<QList<std::shared_ptr<KXMessage>>> batches;
    for (int i = 0; i < benchMessageCount; i += benchBatchSize) {
        QList<std::shared_ptr<KXMessage>> batch;
        for (int j = std::min(benchMessageCount, i + benchBatchSize) - 1; j >= i; --j) {
            batch.append(all[j]); // newest first, as the service pages
        }
        // Batch 9 holds messages 149 down to 135 and gets 134 on its end, the newest of batch 8,
        // so it stays newest first. The first batch to qualify starts at 135, so i - 1 is never
        // negative.
        if ((i / benchBatchSize) % 10 == 9) {
            batch.append(all[i - 1]);
        }
        batches.push_back(batch);
    }
    // The fixed seed gives both benchmarks the same order of batches.
    std::mt19937 random(42);
    std::shuffle(batches.begin(), batches.end(), random);
    return batches;
}

// Must stay a strict comparison: std::sort and std::merge need equal dates to compare false both
// ways.
bool benchNewerFirst(const std::shared_ptr<KXMessage>& a, const std::shared_ptr<KXMessage>& b) {
    return a->receivedDate() > b->receivedDate();
}

void BM_MessagingMergeIntoConversation(benchmark::State& state) {
    const auto batches = benchBatches();
    for (auto _ : state) {
        VQX3MessagingConversation conversation(nullptr);
        for (const auto& batch : batches) {
            conversation.addMessagesFromArray(batch, false);
        }
        auto rows = conversation.messages();
        benchmark::DoNotOptimize(rows.data());
        // The batches carry 10,066 entries, 66 of them repeats, so the right count shows that the
        // repeats were dropped.
        if (rows.size() != size_t(benchMessageCount)) {
            state.SkipWithError("wrong number of rows");
        }
    }
    state.counters["messages"] = benchMessageCount;
}
BENCHMARK(BM_MessagingMergeIntoConversation)->Unit(benchmark::kMillisecond);

void BM_MessagingMergeBareLimit(benchmark::State& state) {
    const auto batches = benchBatches();
    for (auto _ : state) {
        std::vector<std::shared_ptr<KXMessage>> sorted;
        QSet<QString> known;
        for (const auto& batch : batches) {
            std::vector<std::shared_ptr<KXMessage>> fresh;
            for (const auto& message : batch) {
                // Whichever of batches 8 and 9 comes first brings in message 134, and the other
                // one skips it.
                if (!known.contains(message->messageId())) {
                    known.insert(message->messageId());
                    fresh.push_back(message);
                }
            }
            std::sort(fresh.begin(), fresh.end(), benchNewerFirst);
            std::vector<std::shared_ptr<KXMessage>> merged;
            merged.reserve(sorted.size() + fresh.size());
            // Both inputs are already sorted by the same rule, as std::merge requires. Moving the
            // pointers saves reference counting and leaves sorted with empty ones, which the next
            // statement replaces.
            std::merge(std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()),
                       std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()),
                       std::back_inserter(merged), benchNewerFirst);
            sorted = std::move(merged);
        }
        std::vector<std::shared_ptr<KXMessage>> rows(sorted.begin(), sorted.end());
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["messages"] = benchMessageCount;
}
BENCHMARK(BM_MessagingMergeBareLimit)->Unit(benchmark::kMillisecond);

} // namespace
