#include "VQX3CallLogsManager.h"

VQX3CallLogsManager::VQX3CallLogsManager() = default;

VQX3CallLogsManager::~VQX3CallLogsManager() = default;
