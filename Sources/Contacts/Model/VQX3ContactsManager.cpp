#include "VQX3ContactsManager.h"

VQX3ContactsManager::VQX3ContactsManager() = default;

VQX3ContactsManager::~VQX3ContactsManager() = default;
