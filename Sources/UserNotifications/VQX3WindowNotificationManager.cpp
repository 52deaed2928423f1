/*
 * Builds both window controllers from the same notification manager at construction; the
 * bottom-right one creates its window right then, before anything is shown.
 */
#include "VQX3WindowNotificationManager.h"

#include "VQX3CustomNotificationWindowController.h"
#include "VQX3UserNotificationsWindowController.h"

VQX3WindowNotificationManager::VQX3WindowNotificationManager(const std::shared_ptr<VQX3UserNotificationManager> manager)
    : m_downNotificationWindowController(std::make_shared<VQX3UserNotificationsWindowController>(manager)),
      m_customNotificationWindowController(std::make_shared<VQX3CustomNotificationWindowController>(manager)) {}

VQX3WindowNotificationManager::~VQX3WindowNotificationManager() = default;
