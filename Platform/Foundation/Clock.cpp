#include "Clock.h"

#include "SharedInstances.h"
#include "TimerCoalescing.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

// The QTimer's own connection keeps the state alive until the work has run (once)
// or the timer is cancelled, so dropping the handle never drops the work.
struct SystemTimerState {
    QPointer<QTimer> timer;
    std::function<void()> work;
    qint64 intervalMs = 0;
    QDateTime fireDate;
    bool firing = false;

    void cancel() {
        if (timer) {
            timer->stop();
            timer->disconnect();
            // A timer stopped outside its own timeout goes at once: a deferred delete posts an
            // event, and a timer cancelled while the application destroys its queued events
            // (a queued completion holding the timer's owner) would wait for ever on the
            // lock that queue is held by.
            if (firing || timer->thread() != QThread::currentThread()) {
                timer->deleteLater();
            } else {
                delete timer.data();
            }
            timer = nullptr;
        }
        fireDate = QDateTime();
        work = nullptr;
    }
};

class SystemTimer : public ScheduledTimer {
public:
    SystemTimer(double seconds, bool repeats, std::function<void()> work) {
        m_state = std::make_shared<SystemTimerState>();
        m_state->work = std::move(work);
        m_state->intervalMs = std::max<qint64>(0, static_cast<qint64>(seconds * 1000.0 + 0.5));
        qint64 firstMs = m_state->intervalMs;
        if (!repeats) {
            // Qt's timers count on the monotonic clock, which steady_clock reads.
            const auto monotonic = std::chrono::steady_clock::now().time_since_epoch();
            firstMs = coalescedOneShotDelay(firstMs,
                                            std::chrono::duration_cast<std::chrono::milliseconds>(monotonic).count());
        }
        auto* timer = new QTimer();
        m_state->timer = timer;
        timer->setSingleShot(!repeats);
        // Repeating work in whole seconds (sweeps, polls, counters) needs no better than a
        // second's precision: such timers fire on the second, so that they share their
        // wake-ups instead of each waking the program on its own. A one-shot that was
        // lengthened to end on a whole second is a coarse timer, which Qt puts exactly
        // on that second (it rounds by less than a millisecond, never before the asked time).
        const bool wholeSeconds = m_state->intervalMs >= 1000 && m_state->intervalMs % 1000 == 0;
        if (repeats) {
            timer->setTimerType(wholeSeconds ? Qt::VeryCoarseTimer : Qt::PreciseTimer);
        } else {
            timer->setTimerType(firstMs != m_state->intervalMs ? Qt::CoarseTimer : Qt::PreciseTimer);
        }
        const qint64 qtMs = !repeats && firstMs != m_state->intervalMs ? coarseOneShotInterval(firstMs) : firstMs;
        timer->setInterval(static_cast<int>(std::min<qint64>(qtMs, std::numeric_limits<int>::max())));
        m_state->fireDate = QDateTime::currentDateTimeUtc().addMSecs(firstMs);
        QObject::connect(timer, &QTimer::timeout, timer, [state = m_state, repeats] {
            auto work = state->work; // the work may cancel this timer
            state->firing = true;
            if (repeats) {
                state->fireDate = QDateTime::currentDateTimeUtc().addMSecs(state->intervalMs);
            } else {
                state->cancel();
            }
            if (work) {
                work();
            }
            state->firing = false;
        });
        timer->start();
    }

    void cancel() override { m_state->cancel(); }
    bool isActive() const override { return m_state->timer && m_state->timer->isActive(); }
    QDateTime fireDate() const override { return isActive() ? m_state->fireDate : QDateTime(); }

private:
    std::shared_ptr<SystemTimerState> m_state;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }
    std::shared_ptr<ScheduledTimer> schedule(double seconds, bool repeats, std::function<void()> work) override {
        return std::make_shared<SystemTimer>(seconds, repeats, std::move(work));
    }
};

std::mutex& clockMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<Clock>& installedClock() {
    static SharedSlot<std::shared_ptr<Clock>> clock(
        std::make_shared<std::shared_ptr<Clock>>(std::make_shared<SystemClock>()),
        [](std::shared_ptr<Clock>&) { Clock::setCurrent(nullptr); });
    return *clock;
}

} // namespace

qint64 coalescedOneShotDelay(qint64 delayMs, qint64 monotonicNowMs) {
    if (delayMs < 1000) {
        return delayMs;
    }
    // The first whole second strictly after the asked time, so that the work never
    // runs early, however the millisecond of now was rounded.
    const qint64 second = (monotonicNowMs + delayMs + 1 + 999) / 1000 * 1000;
    const qint64 coalesced = second - monotonicNowMs;
    return coalesced - delayMs <= delayMs / 20 ? coalesced : delayMs;
}

qint64 coarseOneShotInterval(qint64 delayMs) { return delayMs >= 20'000 ? delayMs - 1 : delayMs; }

Clock& Clock::current() {
    std::lock_guard lock(clockMutex());
    return *installedClock();
}

void Clock::setCurrent(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(clockMutex());
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

struct ManualClock::Item {
    QDateTime due;
    qint64 intervalMs = 0;
    bool repeats = false;
    bool active = true;
    quint64 sequence = 0;
    std::function<void()> work;
};

class ManualClock::Handle : public ScheduledTimer {
public:
    explicit Handle(std::shared_ptr<Item> item) : m_item(std::move(item)) {}
    void cancel() override {
        if (auto item = m_item.lock()) {
            item->active = false;
            item->work = nullptr;
        }
    }
    bool isActive() const override {
        auto item = m_item.lock();
        return item && item->active;
    }
    QDateTime fireDate() const override {
        auto item = m_item.lock();
        return item && item->active ? item->due : QDateTime();
    }

private:
    std::weak_ptr<Item> m_item;
};

ManualClock::ManualClock(QDateTime start) : m_now(std::move(start)) {}

ManualClock::~ManualClock() = default;

QDateTime ManualClock::now() const { return m_now; }

std::shared_ptr<ScheduledTimer> ManualClock::schedule(double seconds, bool repeats, std::function<void()> work) {
    auto item = std::make_shared<Item>();
    item->intervalMs = std::max<qint64>(repeats ? 1 : 0, static_cast<qint64>(seconds * 1000.0 + 0.5));
    item->due = m_now.addMSecs(item->intervalMs);
    item->repeats = repeats;
    item->sequence = ++m_sequence;
    item->work = std::move(work);
    m_items.push_back(item);
    return std::make_shared<Handle>(item);
}

void ManualClock::advance(double seconds) {
    const QDateTime end = m_now.addMSecs(static_cast<qint64>(seconds * 1000.0 + 0.5));
    for (;;) {
        std::erase_if(m_items, [](const auto& item) { return !item->active; });
        auto next = std::min_element(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
            return a->due < b->due || (a->due == b->due && a->sequence < b->sequence);
        });
        if (next == m_items.end() || (*next)->due > end) {
            break;
        }
        auto item = *next;
        m_now = item->due;
        auto work = item->work;
        if (item->repeats) {
            item->due = item->due.addMSecs(item->intervalMs);
            item->sequence = ++m_sequence;
        } else {
            item->active = false;
        }
        if (work) {
            work();
        }
    }
    m_now = end;
}

void ManualClock::setNow(const QDateTime& now) { m_now = now; }

int ManualClock::pendingCount() const {
    return static_cast<int>(
        std::count_if(m_items.begin(), m_items.end(), [](const auto& item) { return item->active; }));
}
