#pragma once

#include <QString>

#include <memory>

enum class ScreenStateEvent;

// Four facts about the screen and the user's session, kept up to date from the
// desktop's notifications for as long as the monitor lives.
class VQX3ScreenStateMonitor {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ScreenStateMonitor");

    VQX3ScreenStateMonitor();
    ~VQX3ScreenStateMonitor();
    VQX3ScreenStateMonitor(const VQX3ScreenStateMonitor&) = delete;
    VQX3ScreenStateMonitor& operator=(const VQX3ScreenStateMonitor&) = delete;

    bool screenLocked() const { return m_screenLocked; }
    bool screenSleeps() const { return m_screenSleeps; }
    bool screenSaverStateActive() const { return m_screenSaverStateActive; }
    bool userSessionStateActive() const { return m_userSessionStateActive; }

private:
    void handle(ScreenStateEvent event);

    bool m_screenLocked = false;
    bool m_screenSleeps = false;
    bool m_screenSaverStateActive = false;
    bool m_userSessionStateActive = true;
    std::shared_ptr<void> m_subscription;
};
