#include "VQX3CustomNotificationWindowController.h"

#include "VQX3NotificationWindow.h"

#include "Platform/KXU/VQX3Log.h"

#include <QWidget>

VQX3CustomNotificationWindowController::VQX3CustomNotificationWindowController()
    : m_window(VQX3NotificationWindow::makeNotificationWindow(QStringLiteral("VQX3CustomNotificationWindow"))) {}

VQX3CustomNotificationWindowController::~VQX3CustomNotificationWindowController() = default;

void VQX3CustomNotificationWindowController::showNotificationsWindow() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showNotificationsWindow"));
    m_shown = true;
    VQX3NotificationWindow::showIfFilled(*m_window);
}
