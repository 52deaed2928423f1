#include "VQX3UserNotificationManager.h"

VQX3UserNotificationManager::VQX3UserNotificationManager() = default;

VQX3UserNotificationManager::~VQX3UserNotificationManager() = default;
