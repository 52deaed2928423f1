#pragma once

#include <QString>

// The in-application notifications of calls, features, devices and the desk phone; one for the process.
class VQX3UserNotificationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserNotificationManager");

    VQX3UserNotificationManager();
    ~VQX3UserNotificationManager();
    VQX3UserNotificationManager(const VQX3UserNotificationManager&) = delete;
    VQX3UserNotificationManager& operator=(const VQX3UserNotificationManager&) = delete;
};
