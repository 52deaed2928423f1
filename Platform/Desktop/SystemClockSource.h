#pragma once

#include <cstdint>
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
// The kernel also cancels the timer for steps of a few microseconds (a virtual
// machine's clock kept in line with its host does that many times a second), which
// change nothing anybody sees: only a step of at least MinimumStep since the last one
// told is passed on.
class TimerfdSystemClockSource : public SystemClockSource {
public:
    static constexpr std::int64_t MinimumStepNanoseconds = 1'000'000'000;

    TimerfdSystemClockSource();
    ~TimerfdSystemClockSource() override;

    // The wall clock less the monotonic clock, in nanoseconds: what a setting changes.
    static std::int64_t wallClockOffset();
    // Whether the wall clock moved far enough between two offsets to be told.
    static bool isStep(std::int64_t toldOffset, std::int64_t offset);

private:
    bool arm();
    void readable();

    int m_fd = -1;
    std::int64_t m_toldOffset = 0;
    QSocketNotifier* m_notifier = nullptr;
};
