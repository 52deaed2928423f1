#include "VQX3WindowNotificationManager.h"

#include "VQX3CustomNotificationWindowController.h"
#include "VQX3UserNotificationsWindowController.h"

VQX3WindowNotificationManager::VQX3WindowNotificationManager()
    : m_downNotificationWindowController(std::make_shared<VQX3UserNotificationsWindowController>()),
      m_customNotificationWindowController(std::make_shared<VQX3CustomNotificationWindowController>()) {}

VQX3WindowNotificationManager::~VQX3WindowNotificationManager() = default;
