#include "VQX3AnalyticsAppRunningEventReporter.h"

#include "Platform/Foundation/Clock.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3Timer.h"

VQX3AnalyticsAppRunningEventReporter::VQX3AnalyticsAppRunningEventReporter() = default;

VQX3AnalyticsAppRunningEventReporter::~VQX3AnalyticsAppRunningEventReporter() { stopReporting(); }

void VQX3AnalyticsAppRunningEventReporter::startReporting() {
    stopReporting();
    m_startupDate = Clock::current().now();
    std::weak_ptr<VQX3AnalyticsAppRunningEventReporter> weak = weak_from_this();
    m_reportTimer = VQX3Timer::scheduledTimerWithTimeInterval(ReportInterval, true, [weak] {
        if (auto self = weak.lock()) {
            VQX3Analytics::reportRunningEvent(self->m_startupDate.msecsTo(Clock::current().now()) / 1000.0);
        }
    });
}

void VQX3AnalyticsAppRunningEventReporter::stopReporting() {
    if (m_reportTimer) {
        m_reportTimer->stopTimer();
        m_reportTimer.reset();
    }
}
