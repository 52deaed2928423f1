/*
 * Creates the notification window hidden and later permits it to appear; nothing here withdraws
 * that permission, and the window still decides by its rows whether it is on screen.
 */
#include "VQX3UserNotificationsWindowController.h"

#include "VQX3UserNotificationsWindow.h"

#include "Platform/KXU/VQX3Log.h"

VQX3UserNotificationsWindowController::VQX3UserNotificationsWindowController(
    const std::shared_ptr<VQX3UserNotificationManager> manager)
    : m_window(std::make_unique<VQX3UserNotificationsWindow>(manager)) {}

VQX3UserNotificationsWindowController::~VQX3UserNotificationsWindowController() = default;

void VQX3UserNotificationsWindowController::showNotificationsWindow() {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("showNotificationsWindow"));
    m_shown = true;
    m_window->setAllowedOnScreen(true);
}
