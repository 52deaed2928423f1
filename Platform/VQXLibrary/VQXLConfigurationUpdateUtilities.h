#pragma once

#include <QString>

// Names of the update check's statuses for log lines.
class VQXLConfigurationUpdateUtilities {
public:
    static QString stringWithStatus(int status) {
        switch (status) {
        case 0:
            return QStringLiteral("UpToDate");
        case 1:
            return QStringLiteral("Updated");
        case 2:
            return QStringLiteral("Skipped");
        case 3:
            return QStringLiteral("Failed");
        default:
            return QStringLiteral("Unknown(%1)").arg(status);
        }
    }
};
