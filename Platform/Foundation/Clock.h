#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

// A scheduled piece of work on the main thread's event loop.
class ScheduledTimer {
public:
    virtual ~ScheduledTimer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
    // When the work runs next; null once cancelled or finished.
    virtual QDateTime fireDate() const = 0;
};

// The time source for every timer, delay and age in the program. The system clock
// runs real timers on the event loop; tests install a ManualClock and move time
// forward themselves, so nothing sleeps.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Runs work after the interval (seconds), once or repeatedly, on the thread
    // whose event loop is current. Dropping the handle does not cancel it.
    virtual std::shared_ptr<ScheduledTimer> schedule(double seconds, bool repeats, std::function<void()> work) = 0;

    static Clock& current();
    // Installs a clock; nullptr restores the system clock.
    static void setCurrent(std::shared_ptr<Clock> clock);
};

// A clock that stands still until advanced. Work that falls due while advancing
// runs in time order, with now() at its due time.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC));
    ~ManualClock() override;

    QDateTime now() const override;
    std::shared_ptr<ScheduledTimer> schedule(double seconds, bool repeats, std::function<void()> work) override;

    void advance(double seconds);
    void setNow(const QDateTime& now);
    int pendingCount() const;

private:
    struct Item;
    class Handle;
    QDateTime m_now;
    std::vector<std::shared_ptr<Item>> m_items;
    quint64 m_sequence = 0;
};
