#pragma once

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

// Tells its subscribers on the main thread when the wall clock was set (by hand, by
// time synchronisation or on resume), as opposed to running on by itself.
class SystemClockSource {
public:
    using Handler = std::function<void()>;

    virtual ~SystemClockSource();

    // Changes reach the handler for as long as the returned handle lives.
    [[nodiscard]] std::shared_ptr<void> subscribe(Handler handler);
    // Tells every subscriber, in subscription order.
    void deliver();

    // The system's source (a timer that the kernel cancels when the clock is set);
    // tests install their own.
    static std::shared_ptr<SystemClockSource> current();
    static void setCurrent(std::shared_ptr<SystemClockSource> source);

private:
    std::vector<std::weak_ptr<Handler>> m_handlers;
};

// CLOCK_REALTIME watched through a timerfd armed far in the future with
// TFD_TIMER_CANCEL_ON_SET: a read that fails with ECANCELED means the clock was set.
class TimerfdSystemClockSource : public SystemClockSource {
public:
    TimerfdSystemClockSource();
    ~TimerfdSystemClockSource() override;

private:
    bool arm();
    void readable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
