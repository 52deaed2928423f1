// The History list over a long history (10,000 and 100,000 calls, each to its own party
// so that every call is a row): its first paint, from making the list to the first paint
// of its rows, with the memory that takes; then a scroll through the whole list a
// screenful at a time, each step painted at once, with its mean and slowest frame. Beside
// each, the floor: a bare QListView over the same rows (the party and the time of each,
// read from the manager when the view asks for them).

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/CallHistory/VQX3CallLogsListView.h"
#include "Sources/CallHistory/VQX3CallLogsManager.h"
#include "Sources/Support/VQX3NSDate.h"
#include "Sources/Toolkit/VQX3ScrollViews.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include "fixtures/ComponentAssembly/DefaultContainerHistorySession.h"
#include "fixtures/ComponentAssembly/DefaultContainerCallsSession.h"

namespace {

// Builds a manager filled with made-up calls, newest first. Call i starts i times 600 seconds
// before a moment one minute ago, so for 100,000 calls the oldest lies about 694 days back. The
// record ids run from 1 to count.
std::shared_ptr<VQX3CallLogsManager> historyListBenchManager(int count) {
    QList<KXCallLogItemPtr> items;
    items.reserve(count);
    const QDateTime last = QDateTime::currentDateTime().addSecs(-60);
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<KXCallLogItem>();
        item->recordId = i + 1;
        // Goes round the enum values 1 to 4 by turns; 0 is not used.
        item->callLogActionType = static_cast<KXCallLogActionType>(1 + i % 4);
        // A number of its own for each call: 100,000 calls give 100000 to 199999, all of six
        // digits.
        item->remoteNumber = QString::number(100000 + i);
        // The product is taken in 64 bits, as an int would overflow once i passed about 3.5
        // million.
        item->startTime = last.addSecs(-qint64(i) * 600);
        // Durations run from 30 to 629 seconds. Call 0 starts 60 seconds ago and ends 30 seconds
        // ago, so even the newest call is already over.
        item->endTime = item->startTime.addSecs(30 + i % 600);
        item->totalDurationInSeconds = double(item->startTime.secsTo(item->endTime));
        item->remoteParticipants.append(
            {KXCallLogParticipantSourceType::NetworkAddress, QStringLiteral("Party %1").arg(i), item->remoteNumber});
        items.append(item);
    }
    auto manager = std::make_shared<VQX3CallLogsManager>(TestSupport::defaultContainerCallsSession(),
                                                         VQX3AlertHandler::sharedInstance());
    // The calls are handed over by calling the load callback directly, with null as its first
    // argument, so no service has to deliver them.
    manager->callLogServiceDidLoad(nullptr, items, 0);
    return manager;
}

// Keeps one manager for counts up to 10,000 and one for larger counts, so the benchmarks share
// each history instead of building it again. The reference points into the static array: asking
// for another count in the same slot replaces the manager there.
const std::shared_ptr<VQX3CallLogsManager>& historyListBenchShared(int count) {
    static std::shared_ptr<VQX3CallLogsManager> managers[2];
    auto& manager = managers[count > 10000 ? 1 : 0];
    // The count held is compared with the count asked for, so calls merged into fewer entries
    // would cause a rebuild at every request. The callers fetch the manager before their timed
    // loops, which keeps the building out of the figures.
    if (!manager || int(manager->callLogsCount()) != count) {
        manager = historyListBenchManager(count);
    }
    return manager;
}

// The floor's rows: what a row says, read from the manager as it is painted.
class HistoryListBenchModel : public QAbstractListModel {
public:
    explicit HistoryListBenchModel(std::shared_ptr<VQX3CallLogsManager> manager) : m_manager(std::move(manager)) {}
    // A flat list: only the invisible root has rows, and a row has no children.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_manager->callLogsCount());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles get an invalid QVariant, which leaves fonts, colours and sizes to the view's
        // defaults.
        if (role != Qt::DisplayRole) {
            return {};
        }
        // Nothing is cached here, so the manager's lookup and the date formatting are paid again
        // each time the view asks for the text.
        const auto item = m_manager->callLogItemForRow(quint64(index.row()));
        return item ? item->remoteNumber() + QStringLiteral(", ") +
                          VQX3NSDate::formattedDateTimeStringForCallLog(item->startDate())
                    : QVariant();
    }

private:
    std::shared_ptr<VQX3CallLogsManager> m_manager;
};

// The process's resident memory. The second field of statm counts pages, taken here as 4 KiB each:
// 2560 pages give 10240 KiB. Where the file can't be opened the result is 0, and the growth
// counters then show 0 as well.
qint64 historyListBenchResidentKiB() {
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4 : 0;
}

// Counts the paints of a view and what it holds.
class HistoryListBenchPaints : public QObject {
public:
    // Borrowed; while it is null no paint is counted.
    QWidget* view = nullptr;
    int paints = 0;
    // Sees an event before its receiver does, and returns false so that the paint still goes
    // ahead. The widget test comes first because the cast below relies on it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && view &&
            (watched == view || view->isAncestorOf(static_cast<QWidget*>(watched)))) {
            ++paints;
        }
        return false;
    }
};

// Turns the event loop until the condition holds. The condition is tested before any event is
// processed, and again only after a pass has returned, so a paint that fulfils it has been
// delivered by then. A timeout is not reported to the caller.
void historyListBenchRunUntil(const std::function<bool()>& condition, int timeoutMs = 120000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// A shown view of the list (floor = false) or the bare one, and its scroll area.
struct HistoryListBenchView {
    std::unique_ptr<QWidget> widget;
    // Not owned here. For the floor it is the same object as widget.
    QAbstractScrollArea* scrollArea = nullptr;
    // Held here because setModel does not take ownership of a model.
    std::unique_ptr<HistoryListBenchModel> model;

    HistoryListBenchView(const std::shared_ptr<VQX3CallLogsManager>& manager, bool floor) {
        if (floor) {
            auto* list = new QListView;
            model = std::make_unique<HistoryListBenchModel>(manager);
            // Lets the view measure one row and use that size for all, rather than asking for the
            // text of every row to lay them out.
            list->setUniformItemSizes(true);
            // Scrolled by the pixel, as the list is.
            list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
            list->setModel(model.get());
            scrollArea = list;
            widget.reset(list);
        } else {
            auto* list = new VQX3CallLogsListView(manager, TestSupport::defaultContainerHistorySession());
            scrollArea = list->scrollView();
            widget.reset(list);
        }
    }
};

constexpr QSize historyListBenchSize(364, 700);

// The timed span runs from making the view to its first paint; taking it down happens with the
// clock paused.
void HistoryListFirstPaint(benchmark::State& state, bool floor) {
    const auto& manager = historyListBenchShared(int(state.range(0)));
    qint64 grownKiB = 0;
    for (auto _ : state) {
        const qint64 before = historyListBenchResidentKiB();
        HistoryListBenchPaints paints;
        auto view = std::make_unique<HistoryListBenchView>(manager, floor);
        paints.view = view->widget.get();
        // Installed on the application because child widgets receive their own paint events, which
        // a filter on the outer widget would not see.
        qApp->installEventFilter(&paints);
        view->widget->resize(historyListBenchSize);
        view->widget->show();
        historyListBenchRunUntil([&] { return paints.paints > 0; });
        state.PauseTiming();
        // Keeps the largest growth of the iterations. Memory freed by one may stay with the
        // process, so a later one can show less.
        grownKiB = std::max<qint64>(grownKiB, historyListBenchResidentKiB() - before);
        // The filter goes before the view, since it compares each painted widget with a view that
        // the next line destroys.
        qApp->removeEventFilter(&paints);
        view.reset();
        // Works off the events left by the teardown now, so that they don't fall into the next
        // timed span.
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(manager->callLogsCount());
    state.counters["grown_MiB"] = double(grownKiB) / 1024.0;
}

void HistoryListScroll(benchmark::State& state, bool floor) {
    const auto& manager = historyListBenchShared(int(state.range(0)));
    HistoryListBenchView view(manager, floor);
    view.widget->resize(historyListBenchSize);
    view.widget->show();
    QWidget* viewport = view.scrollArea->viewport();
    historyListBenchRunUntil([&] { return viewport->isVisible(); });
    QScrollBar* bar = view.scrollArea->verticalScrollBar();
    // Lets pending layout work finish before the scroll range is read.
    QCoreApplication::processEvents();
    double slowest = 0;
    double total = 0;
    qint64 frames = 0;
    // Taken once the view is shown, so the growth reported is that of scrolling alone.
    const qint64 before = historyListBenchResidentKiB();
    for (auto _ : state) {
        bar->setValue(0);
        QCoreApplication::processEvents();
        // The maximum is read afresh at each step in case the range changes on the way. With a
        // maximum of 1500 and a viewport 700 high the stops are 700, 1400 and 1500: three frames.
        // A list that fits has a maximum of 0 and gives no frames.
        for (int value = 0; value < bar->maximum();) {
            value = std::min(bar->maximum(), value + viewport->height());
            QElapsedTimer frame;
            frame.start();
            bar->setValue(value);
            // repaint() paints before it returns, where update() would only queue the paint and
            // leave it outside the measured time.
            viewport->repaint();
            const double ms = double(frame.nsecsElapsed()) / 1e6;
            slowest = std::max(slowest, ms);
            total += ms;
            ++frames;
        }
    }
    state.counters["rows"] = double(manager->callLogsCount());
    state.counters["frames"] = double(frames);
    state.counters["mean_frame_ms"] = frames ? total / double(frames) : 0;
    state.counters["slowest_frame_ms"] = slowest;
    state.counters["grown_MiB"] = double(historyListBenchResidentKiB() - before) / 1024.0;
}

void BM_HistoryListFirstPaint(benchmark::State& state) { HistoryListFirstPaint(state, false); }
void BM_HistoryListFloorFirstPaint(benchmark::State& state) { HistoryListFirstPaint(state, true); }
void BM_HistoryListScroll(benchmark::State& state) { HistoryListScroll(state, false); }
void BM_HistoryListFloorScroll(benchmark::State& state) { HistoryListScroll(state, true); }

BENCHMARK(BM_HistoryListFloorFirstPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryListFirstPaint)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration is already a scroll through the whole list, so its frames supply the samples.
BENCHMARK(BM_HistoryListFloorScroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HistoryListScroll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
