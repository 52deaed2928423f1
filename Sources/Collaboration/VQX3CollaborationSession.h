#pragma once

#include <memory>

class VQX3CollaborationManager;

// What the collaboration screens ask of the signed-in user's session: the collaborations
// of the user's calls. The application's session answers it beside the call engine's
// part; the manager is nullptr only where the object graph has none (a test's).
class VQX3CollaborationSession {
public:
    virtual ~VQX3CollaborationSession() = default;
    virtual std::shared_ptr<VQX3CollaborationManager> collaborationManager() = 0;
};
