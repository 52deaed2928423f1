#pragma once

#include <QString>

#include <memory>

class KXCollaborationService;

// Follows the collaboration (content sharing) of the signed-in user's calls; one for
// the process.
class VQX3CollaborationManager {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CollaborationManager");

    VQX3CollaborationManager();
    ~VQX3CollaborationManager();
    VQX3CollaborationManager(const VQX3CollaborationManager&) = delete;
    VQX3CollaborationManager& operator=(const VQX3CollaborationManager&) = delete;

    // The signed-in user's collaboration service; empty after sign-out.
    void setCollaborationService(std::shared_ptr<KXCollaborationService> service);
    std::shared_ptr<KXCollaborationService> collaborationService() const { return m_collaborationService; }

private:
    std::shared_ptr<KXCollaborationService> m_collaborationService;
};
