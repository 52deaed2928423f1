#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class VQX3Timer;

// Reports once an hour how long the application has been running.
class VQX3AnalyticsAppRunningEventReporter : public std::enable_shared_from_this<VQX3AnalyticsAppRunningEventReporter> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AnalyticsAppRunningEventReporter");
    static constexpr double ReportInterval = 3600.0;

    VQX3AnalyticsAppRunningEventReporter();
    ~VQX3AnalyticsAppRunningEventReporter();

    void startReporting();
    void stopReporting();

    QDateTime startupDate() const { return m_startupDate; }
    VQX3Timer* reportTimer() const { return m_reportTimer.get(); }

private:
    QDateTime m_startupDate;
    std::unique_ptr<VQX3Timer> m_reportTimer;
};
