#include "SystemClockSource.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

SystemClockSource::~SystemClockSource() = default;

std::shared_ptr<void> SystemClockSource::subscribe(Handler handler) {
    auto entry = std::make_shared<Handler>(std::move(handler));
    std::erase_if(m_handlers, [](const std::weak_ptr<Handler>& weak) { return weak.expired(); });
    m_handlers.push_back(entry);
    return entry;
}

void SystemClockSource::deliver() {
    const std::vector<std::weak_ptr<Handler>> handlers = m_handlers;
    for (const std::weak_ptr<Handler>& weak : handlers) {
        if (const std::shared_ptr<Handler> handler = weak.lock()) {
            (*handler)();
        }
    }
}

namespace {
SharedSlot<std::shared_ptr<SystemClockSource>>& installedSystemClockSource() {
    static SharedSlot<std::shared_ptr<SystemClockSource>> source;
    return source;
}
} // namespace

std::shared_ptr<SystemClockSource> SystemClockSource::current() {
    return installedSystemClockSource().made([] { return std::make_shared<TimerfdSystemClockSource>(); });
}

void SystemClockSource::setCurrent(std::shared_ptr<SystemClockSource> source) {
    *installedSystemClockSource() = std::move(source);
}

TimerfdSystemClockSource::TimerfdSystemClockSource() {
    m_toldOffset = wallClockOffset();
    m_fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0 || !arm()) {
        VQX3Log::warn(QStringLiteral("[%@] Clock changes are not watched"), QStringLiteral("SystemClockSource"));
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
    QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { readable(); });
}

TimerfdSystemClockSource::~TimerfdSystemClockSource() {
    delete m_notifier;
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::int64_t TimerfdSystemClockSource::wallClockOffset() {
    timespec wall{};
    timespec monotonic{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return nanoseconds(wall) - nanoseconds(monotonic);
}

bool TimerfdSystemClockSource::isStep(std::int64_t toldOffset, std::int64_t offset) {
    const std::int64_t moved = offset > toldOffset ? offset - toldOffset : toldOffset - offset;
    return moved >= MinimumStepNanoseconds;
}

bool TimerfdSystemClockSource::arm() {
    itimerspec when{};
    when.it_value.tv_sec = std::time(nullptr) + 10L * 365 * 86400;
    return ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

void TimerfdSystemClockSource::readable() {
    std::uint64_t expirations = 0;
    const ssize_t read = ::read(m_fd, &expirations, sizeof expirations);
    const bool changed = read < 0 && errno == ECANCELED;
    arm();
    if (!changed) {
        return;
    }
    const std::int64_t offset = wallClockOffset();
    if (isStep(m_toldOffset, offset)) {
        m_toldOffset = offset;
        deliver();
    }
}
