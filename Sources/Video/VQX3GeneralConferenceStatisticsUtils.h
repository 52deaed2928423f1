#pragma once

#include <QString>

#include <optional>

// Logs the program's processor load once a second while any conference window is
// open ("Lorimel conference - CPU: 12.3"), for support logs. One monitor for the
// process: every window starts it and stops it, and it runs while one still wants it.
class VQX3GeneralConferenceStatisticsUtils {
public:
    inline static const QString ClassName = QStringLiteral("VQX3GeneralConferenceStatisticsUtils");

    static void startMonitoringCPU();
    static void stopMonitoringCPU();
    static bool isMonitoring();
    // Percent of one processor between two readings (microseconds of processor and of
    // wall time); none when too little time passed to tell.
    static std::optional<double> figure(qint64 processorMicroseconds, qint64 wallMicroseconds);
    // The line logged for a figure.
    static QString logLine(double figure);
};
