/*
 * Keeps two window controllers in shared pointers and hands out copies of those pointers, so a
 * controller that a caller holds on to can outlive this object. Forward declarations are enough
 * for this, which spares includers the window classes.
 */
#pragma once

#include <QString>

#include <memory>

class VQX3CustomNotificationWindowController;
class VQX3UserNotificationManager;
class VQX3UserNotificationsWindowController;

// Owns the controllers of the two in-application notification windows, which show
// the notifications of `manager` (non-null).
class VQX3WindowNotificationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3WindowNotificationManager");

    explicit VQX3WindowNotificationManager(const std::shared_ptr<VQX3UserNotificationManager> manager);
    ~VQX3WindowNotificationManager();

    // Not null, since the constructor fills the pointer with make_shared.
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
