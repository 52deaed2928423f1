#include "VQX3UserNotificationsWindowController.h"

#include "VQX3NotificationWindow.h"

#include "Platform/KXU/VQX3Log.h"

#include <QWidget>

VQX3UserNotificationsWindowController::VQX3UserNotificationsWindowController()
    : m_window(VQX3NotificationWindow::makeNotificationWindow(QStringLiteral("VQX3UserNotificationsWindow"))) {}

VQX3UserNotificationsWindowController::~VQX3UserNotificationsWindowController() = default;

void VQX3UserNotificationsWindowController::showNotificationsWindow() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showNotificationsWindow"));
    m_shown = true;
    VQX3NotificationWindow::showIfFilled(*m_window);
}
