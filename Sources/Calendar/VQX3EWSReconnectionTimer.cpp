#include "VQX3EWSReconnectionTimer.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

#include <QRandomGenerator>

VQX3EWSReconnectionTimer::VQX3EWSReconnectionTimer(std::function<void()> block) : m_block(std::move(block)) {}

VQX3EWSReconnectionTimer::~VQX3EWSReconnectionTimer() { stop(); }

std::shared_ptr<VQX3EWSReconnectionTimer> VQX3EWSReconnectionTimer::make(std::function<void()> block) {
    if (!block) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithBlock:"), QStringLiteral("block"));
        return nullptr;
    }
    return std::make_shared<VQX3EWSReconnectionTimer>(std::move(block));
}

quint32 VQX3EWSReconnectionTimer::schedule() {
    stop();
    quint64 delay = m_failures < 16 ? (quint64(1) << (2 * m_failures)) : quint64(-1);
    if (delay > 5400) {
        if (m_randomRetries <= 13) {
            delay = QRandomGenerator::global()->generate() % 1800 + 5400;
            ++m_randomRetries;
        } else {
            delay = 0;
        }
    }
    ++m_failures;
    if (delay == 0) {
        return 0;
    }
    std::weak_ptr<VQX3EWSReconnectionTimer> weak = weak_from_this();
    m_timer = VQX3Timer::scheduledTimerWithTimeInterval(double(delay), false, [weak] {
        if (const auto self = weak.lock()) {
            self->m_timer.reset();
            self->m_block();
        }
    });
    return quint32(delay);
}

void VQX3EWSReconnectionTimer::stop() {
    if (m_timer) {
        m_timer->stopTimer();
        m_timer.reset();
    }
}

void VQX3EWSReconnectionTimer::reset() {
    stop();
    m_failures = 0;
    m_randomRetries = 0;
}
