#include "VQX3CollaborationManager.h"

VQX3CollaborationManager::VQX3CollaborationManager() = default;

VQX3CollaborationManager::~VQX3CollaborationManager() = default;

void VQX3CollaborationManager::setCollaborationService(std::shared_ptr<KXCollaborationService> service) {
    m_collaborationService = std::move(service);
}
