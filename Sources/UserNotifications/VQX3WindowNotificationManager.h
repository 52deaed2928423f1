#pragma once

#include <QString>

#include <memory>

class VQX3CustomNotificationWindowController;
class VQX3UserNotificationsWindowController;

// Owns the controllers of the two in-application notification windows.
class VQX3WindowNotificationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3WindowNotificationManager");

    VQX3WindowNotificationManager();
    ~VQX3WindowNotificationManager();

    std::shared_ptr<VQX3UserNotificationsWindowController> downNotificationWindowController() const {
        return m_downNotificationWindowController;
    }
    std::shared_ptr<VQX3CustomNotificationWindowController> customNotificationWindowController() const {
        return m_customNotificationWindowController;
    }

private:
    std::shared_ptr<VQX3UserNotificationsWindowController> m_downNotificationWindowController;
    std::shared_ptr<VQX3CustomNotificationWindowController> m_customNotificationWindowController;
};
