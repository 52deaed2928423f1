#pragma once

#include <QString>

// The signed-in user's call history; one for the process.
class VQX3CallLogsManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogsManager");

    VQX3CallLogsManager();
    ~VQX3CallLogsManager();
    VQX3CallLogsManager(const VQX3CallLogsManager&) = delete;
    VQX3CallLogsManager& operator=(const VQX3CallLogsManager&) = delete;
};
