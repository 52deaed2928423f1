#include "VQX3GeneralConferenceStatisticsUtils.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Timer.h"

#include <QThread>
#include <QThreadPool>

#include <chrono>
#include <memory>
#include <mutex>
#include <sys/resource.h>

namespace {

struct Monitor {
    int users = 0;
    std::unique_ptr<VQX3Timer> timer;
    // Touched only by the sampling worker (one thread), after the start.
    qint64 wallBaseline = 0;
    qint64 processorBaseline = 0;
};

Monitor& monitor() {
    static Monitor instance;
    return instance;
}

// One sampling thread at background priority: the firings read and replace the
// baseline one after another, and the sampling yields to the call's own work.
QThreadPool& sampler() {
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool();
        made->setMaxThreadCount(1);
        made->setThreadPriority(QThread::LowestPriority);
        return made;
    }();
    return *pool;
}

qint64 wallMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// User and system time of the whole process, all threads, ended ones included.
qint64 processorMicroseconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) {
        return 0;
    }
    return (qint64(usage.ru_utime.tv_sec) + qint64(usage.ru_stime.tv_sec)) * 1000000 + qint64(usage.ru_utime.tv_usec) +
           qint64(usage.ru_stime.tv_usec);
}

void sample() {
    Monitor& state = monitor();
    const qint64 wall = wallMicroseconds();
    const qint64 processor = processorMicroseconds();
    const auto figure =
        VQX3GeneralConferenceStatisticsUtils::figure(processor - state.processorBaseline, wall - state.wallBaseline);
    if (figure) {
        VQX3Log::info("[%@] Lorimel conference - CPU: %.1f", VQX3GeneralConferenceStatisticsUtils::ClassName, *figure);
        state.wallBaseline = wall;
        state.processorBaseline = processor;
    }
}

} // namespace

std::optional<double> VQX3GeneralConferenceStatisticsUtils::figure(qint64 processorMicroseconds,
                                                                   qint64 wallMicroseconds) {
    // The first firing comes at once and covers only the microseconds since the baseline.
    if (wallMicroseconds <= 0 || processorMicroseconds < 0) {
        return std::nullopt;
    }
    return double(processorMicroseconds) / double(wallMicroseconds) * 100.0;
}

QString VQX3GeneralConferenceStatisticsUtils::logLine(double figure) {
    return cocoaFormat(QStringLiteral("[%@] Lorimel conference - CPU: %.1f"), ClassName, figure);
}

void VQX3GeneralConferenceStatisticsUtils::startMonitoringCPU() {
    Monitor& state = monitor();
    ++state.users;
    if (state.timer && state.timer->isValid()) {
        return;
    }
    sampler().start([] {
        monitor().wallBaseline = wallMicroseconds();
        monitor().processorBaseline = processorMicroseconds();
    });
    state.timer = VQX3Timer::scheduledTimerWithTimeInterval(1.0, true, [] { sampler().start(sample); });
    state.timer->fire();
}

void VQX3GeneralConferenceStatisticsUtils::stopMonitoringCPU() {
    Monitor& state = monitor();
    if (state.users > 0) {
        --state.users;
    }
    if (state.users == 0 && state.timer) {
        state.timer->stopTimer();
        state.timer.reset();
    }
}

bool VQX3GeneralConferenceStatisticsUtils::isMonitoring() { return monitor().timer && monitor().timer->isValid(); }
