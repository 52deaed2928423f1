/*
 * Wraps one piece of work scheduled on the current clock, so that dropping the wrapper cancels it.
 * The factory puts the block into a shared target and schedules a lambda that holds this target;
 * fire() runs the same target by hand.
 */
#include "VQX3Timer.h"

#include "Platform/Foundation/Clock.h"

void VQX3TimerTarget::executeBlock() const {
    if (m_block) {
        m_block();
    }
}

VQX3Timer::~VQX3Timer() { stopTimer(); }

std::unique_ptr<VQX3Timer> VQX3Timer::scheduledTimerWithTimeInterval(double interval, bool repeats,
                                                                     std::function<void()> block) {
    std::unique_ptr<VQX3Timer> timer(new VQX3Timer());
    timer->m_target = std::make_shared<VQX3TimerTarget>();
    timer->m_target->setBlock(std::move(block));
    timer->m_repeats = repeats;
    // The scheduled work keeps the target alive, and only the target.
    timer->m_timer =
        Clock::current().schedule(interval, repeats, [target = timer->m_target] { target->executeBlock(); });
    return timer;
}

void VQX3Timer::stopTimer() {
    if (m_timer) {
        m_timer->cancel();
        m_timer.reset();
    }
}

void VQX3Timer::fire() {
    if (!isValid()) {
        return;
    }
    // The block may release this timer; keep what it needs on the stack.
    const std::shared_ptr<VQX3TimerTarget> target = m_target;
    // A one-shot timer is cancelled before its block runs, so isValid() is already false inside
    // the block and the clock does not run it again.
    if (!m_repeats) {
        stopTimer();
    }
    target->executeBlock();
}

bool VQX3Timer::isValid() const { return m_timer && m_timer->isActive(); }

QDateTime VQX3Timer::fireDate() const { return isValid() ? m_timer->fireDate() : QDateTime(); }
