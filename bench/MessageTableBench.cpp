// The message table paged from the newest message to the oldest of a conversation of
// 10,000 messages, 15 at a time as the table asks for them: each page is merged into
// the conversation, the rows are taken again and the rows that came into view are laid
// out for their heights. Next to it the bare limit of the same work: a sorted vector
// of the same records, grown page by page, each new record laid out by the same text
// measurer.

#include "Sources/Messaging/VQX3MessagingConversation.h"
#include "Sources/Messaging/VQX3QIBMessagesDataProvider.h"

#include <QDateTime>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int tableMessageCount = 10000;
constexpr int tablePageSize = 15;
constexpr int tableWidth = 480;

// Newest first, the way the server pages; texts of one to four lines' length.
std::vector<std::shared_ptr<KXMessage>> tableMessages() {
    const auto start = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    auto bob = std::make_shared<KXMessagingParticipant>(QStringLiteral("bob@demo.lorimel.test"), false);
    auto alice = std::make_shared<KXMessagingParticipant>(QStringLiteral("alice@demo.lorimel.test"), true);
    const QString words = QStringLiteral("the harbour plans for next quarter need another look before friday ");
    std::vector<std::shared_ptr<KXMessage>> all;
    all.reserve(tableMessageCount);
    for (int i = tableMessageCount - 1; i >= 0; --i) {
        all.push_back(std::make_shared<KXMessage>(
            std::weak_ptr<KXMessagingConversation>(), QStringLiteral("msg-%1").arg(i), KXMessageType::Text,
            KXMessageStatus::Completed, QStringLiteral("%1: ").arg(i) + words.repeated(1 + i % 7), i % 3 ? bob : alice,
            start.addSecs(qint64(i) * 90)));
    }
    return all;
}

bool tableReady(benchmark::State& state) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        state.SkipWithError("text layout needs the GUI application");
        return false;
    }
    return true;
}

void BM_MessageTablePagedToTheOldest(benchmark::State& state) {
    if (!tableReady(state)) {
        return;
    }
    const auto all = tableMessages();
    for (auto _ : state) {
        auto conversation = std::make_shared<VQX3MessagingConversation>(nullptr);
        VQX3QIBMessagesDataProvider provider;
        provider.setTableWidth(tableWidth);
        qint64 total = 0;
        for (int first = 0; first < tableMessageCount; first += tablePageSize) {
            QList<std::shared_ptr<KXMessage>> page(all.begin() + first,
                                                   all.begin() + std::min(tableMessageCount, first + tablePageSize));
            conversation->addMessagesFromArray(page, true);
            conversation->refreshQIBMessages();
            if (first == 0) {
                provider.configureWithConversation(conversation);
            } else {
                provider.reload();
            }
            for (int row = first; row < provider.numberOfRows(); ++row) {
                total += provider.heightOfRow(row);
            }
        }
        benchmark::DoNotOptimize(total);
        if (provider.numberOfRows() != tableMessageCount) {
            state.SkipWithError("wrong number of rows");
        }
    }
    state.counters["messages"] = tableMessageCount;
}
BENCHMARK(BM_MessageTablePagedToTheOldest)->Unit(benchmark::kMillisecond);

struct TableRecord {
    QString body;
    QDateTime received;
    bool fromMe = false;
};

void BM_MessageTablePagedBareLimit(benchmark::State& state) {
    if (!tableReady(state)) {
        return;
    }
    const auto all = tableMessages();
    const QFont font = VQX3MessageTextMeasurer::messageFont();
    for (auto _ : state) {
        std::vector<TableRecord> sorted;
        std::vector<int> heights;
        qint64 total = 0;
        for (int first = 0; first < tableMessageCount; first += tablePageSize) {
            const int end = std::min(tableMessageCount, first + tablePageSize);
            for (int i = first; i < end; ++i) {
                sorted.push_back({all[size_t(i)]->body(), all[size_t(i)]->receivedDate(), all[size_t(i)]->isFromMe()});
            }
            for (int i = first; i < end; ++i) {
                const auto& record = sorted[size_t(i)];
                const int width = VQX3QIBMessagesDataProvider::textWidthForTable(tableWidth, record.fromMe);
                const qreal text = VQX3MessageTextMeasurer::heightForMessageSize(QSizeF(width, 1e9), record.body, font);
                heights.push_back(int(text) + VQX3QIBMessagesDataProvider::RowPadding);
                total += heights.back();
            }
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["messages"] = tableMessageCount;
}
BENCHMARK(BM_MessageTablePagedBareLimit)->Unit(benchmark::kMillisecond);

} // namespace
