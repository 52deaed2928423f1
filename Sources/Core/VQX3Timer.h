#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

class ScheduledTimer;

// Holds the work of one timer. The clock's scheduled work refers to the target
// only, never to the VQX3Timer or to its owner.
class VQX3TimerTarget {
public:
    std::function<void()> block() const { return m_block; }
    void setBlock(std::function<void()> block) { m_block = std::move(block); }
    void executeBlock() const;

private:
    std::function<void()> m_block;
};

// A timer on the current thread's event loop that never keeps its owner alive:
// the owner holds the timer, and the block captures the owner weakly. Letting the
// timer go stops it. Scheduling goes through Clock::current(), so tests drive it
// with a ManualClock.
class VQX3Timer {
public:
    ~VQX3Timer();
    VQX3Timer(const VQX3Timer&) = delete;
    VQX3Timer& operator=(const VQX3Timer&) = delete;

    // The only way to make a working timer: already scheduled when it returns.
    static std::unique_ptr<VQX3Timer> scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                     std::function<void()> block);

    // Cancels the timer if it is still valid; a second call does nothing.
    void stopTimer();
    // Runs the block at once when the timer is valid; a one-shot timer is then
    // finished, a repeating one keeps its schedule.
    void fire();
    bool isValid() const;
    // The next firing; null once the timer is no longer valid.
    QDateTime fireDate() const;

private:
    VQX3Timer() = default;

    std::shared_ptr<VQX3TimerTarget> m_target;
    std::shared_ptr<ScheduledTimer> m_timer;
    bool m_repeats = false;
};
