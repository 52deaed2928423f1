#pragma once

#include <QString>

#include <memory>

class VQX3UserNotificationManager;

class VQX3CustomNotificationWindow;

// The controller of the top-right notification window (device, call-feature and
// connection messages, reminders). The window floats above ordinary windows for the
// life of the process and is on screen, once shown, while it holds rows.
class VQX3CustomNotificationWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CustomNotificationWindowController");

    explicit VQX3CustomNotificationWindowController(const std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3CustomNotificationWindowController();
    VQX3CustomNotificationWindowController(const VQX3CustomNotificationWindowController&) = delete;
    VQX3CustomNotificationWindowController& operator=(const VQX3CustomNotificationWindowController&) = delete;

    void showNotificationsWindow();
    bool isNotificationsWindowShown() const { return m_shown; }
    VQX3CustomNotificationWindow* upNotificationWindow() const { return m_window.get(); }

private:
    std::unique_ptr<VQX3CustomNotificationWindow> m_window;
    bool m_shown = false;
};
