#pragma once

#include "Sources/Collaboration/VQX3CollaborationSession.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"

#include <memory>

// The collaboration of each call reaches the windows above it through the window
// manager: the conference window takes the collaboration, the presenter's sharing
// window is shown and closed, a two-party call's conference window closes when its
// received content ends, and a window is brought to the front.
namespace VQX3CollaborationHooks {
// Over the session's windows and the collaborations of its calls.
void install(const std::shared_ptr<VQX3MainWindowSession>& session,
             const std::shared_ptr<VQX3CollaborationSession>& collaborations);
} // namespace VQX3CollaborationHooks
