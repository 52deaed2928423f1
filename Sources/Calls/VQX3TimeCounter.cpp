#include "VQX3TimeCounter.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Core/VQX3Timer.h"

#include <cmath>

VQX3TimeCounter::VQX3TimeCounter() = default;
VQX3TimeCounter::~VQX3TimeCounter() = default;

void VQX3TimeCounter::setTimer(std::unique_ptr<VQX3Timer> timer) { m_timer = std::move(timer); }

void VQX3TimeCounter::resume() {
    if (m_lastResumeDate.isValid()) {
        return;
    }
    m_lastResumeDate = Clock::current().now();
    // The counter is owned by value by its session, not always through a shared
    // pointer; the timer is owned by the counter and stops with it, so the raw
    // capture never outlives it.
    setTimer(VQX3Timer::scheduledTimerWithTimeInterval(1.0, true, [this] { update(); }));
}

void VQX3TimeCounter::update() {
    if (!m_lastResumeDate.isValid()) {
        return;
    }
    const double elapsed = m_lastResumeDate.msecsTo(Clock::current().now()) / 1000.0;
    setTitle(titleForSeconds(static_cast<qint64>(std::floor(m_totalTimeInterval + elapsed + 1e-6))));
}

void VQX3TimeCounter::pause() {
    if (!m_lastResumeDate.isValid()) {
        return;
    }
    setTimer(nullptr);
    m_totalTimeInterval += m_lastResumeDate.msecsTo(Clock::current().now()) / 1000.0;
    m_lastResumeDate = QDateTime();
}

void VQX3TimeCounter::reset() {
    pause();
    setTitle(QStringLiteral("0:00"));
    m_totalTimeInterval = 0;
}

void VQX3TimeCounter::setTitle(const QString& title) {
    m_title = title;
    if (m_delegate) {
        m_delegate->vimeCounterDidChangeTime(this);
    }
}

QString VQX3TimeCounter::titleForSeconds(qint64 seconds) {
    seconds = std::max<qint64>(0, seconds);
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    const qint64 rest = seconds % 60;
    if (hours != 0) {
        return cocoaFormat(QStringLiteral("%ld:%02ld:%02ld"), hours, minutes, rest);
    }
    return cocoaFormat(QStringLiteral("%ld:%02ld"), minutes, rest);
}
