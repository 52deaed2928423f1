/*
 * Owns the custom notification window, creates it together with the controller and permits it to
 * appear on request.
 */
#include "VQX3CustomNotificationWindowController.h"

#include "VQX3CustomNotificationWindow.h"

#include "Platform/KXU/VQX3Log.h"

VQX3CustomNotificationWindowController::VQX3CustomNotificationWindowController(
    const std::shared_ptr<VQX3UserNotificationManager> manager)
    : m_window(std::make_unique<VQX3CustomNotificationWindow>(manager)) {}

VQX3CustomNotificationWindowController::~VQX3CustomNotificationWindowController() = default;

void VQX3CustomNotificationWindowController::showNotificationsWindow() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showNotificationsWindow"));
    m_shown = true;
    // This only grants permission: without rows the window stays hidden until a positive height
    // arrives.
    m_window->setAllowedOnScreen(true);
}
