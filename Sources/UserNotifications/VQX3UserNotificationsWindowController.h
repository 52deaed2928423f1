#pragma once

#include <QString>

#include <memory>

class VQX3UserNotificationManager;

class VQX3UserNotificationsWindow;

// The controller of the bottom-right notification window (incoming calls, pickups,
// conference capability). The window floats above ordinary windows for the life of
// the process and is on screen, once shown, while it holds rows.
class VQX3UserNotificationsWindowController {
public:
    inline static const QString ClassName = QStringLiteral("VQX3UserNotificationsWindowController");

    explicit VQX3UserNotificationsWindowController(const std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3UserNotificationsWindowController();
    VQX3UserNotificationsWindowController(const VQX3UserNotificationsWindowController&) = delete;
    VQX3UserNotificationsWindowController& operator=(const VQX3UserNotificationsWindowController&) = delete;

    void showNotificationsWindow();
    bool isNotificationsWindowShown() const { return m_shown; }
    VQX3UserNotificationsWindow* userNotificationsWindow() const { return m_window.get(); }

private:
    std::unique_ptr<VQX3UserNotificationsWindow> m_window;
    bool m_shown = false;
};
