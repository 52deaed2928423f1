#pragma once

#include <QString>

#include <functional>

// The running program as one of the user's session login items: an XDG autostart
// entry whose program is the running executable.
class VQX3Launcher {
public:
    using LoggerBlock = std::function<void(const QString& message)>;

    inline static const QString ClassName = QStringLiteral("VQX3Launcher");
    // Marks the entries this class writes: the program starts without a window.
    inline static const QString HideOnLaunchKey = QStringLiteral("X-Lorimel-HideOnLaunch");

    // Whether some login item starts the running executable.
    static bool launchOnLogin();
    // Adds the program as the last login item (true) or removes every item that starts
    // it (false). The outcome is only logged; ask launchOnLogin again to learn it.
    static void setLaunchOnLogin(bool launch, const LoggerBlock& loggerBlock);
};
