#pragma once

#include <QString>

#include <memory>

class QWidget;

// The controller of the top-right notification window (device, call-feature and
// connection messages, reminders). The window floats above ordinary windows for the
// life of the process and is only on screen while it holds rows.
class VQX3CustomNotificationWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CustomNotificationWindowController");

    VQX3CustomNotificationWindowController();
    ~VQX3CustomNotificationWindowController();
    VQX3CustomNotificationWindowController(const VQX3CustomNotificationWindowController&) = delete;
    VQX3CustomNotificationWindowController& operator=(const VQX3CustomNotificationWindowController&) = delete;

    void showNotificationsWindow();
    bool isNotificationsWindowShown() const { return m_shown; }
    QWidget* upNotificationWindow() const { return m_window.get(); }

private:
    std::unique_ptr<QWidget> m_window;
    bool m_shown = false;
};
