#pragma once

// The collaboration of each call reaches the windows above it through the window
// manager: the conference window takes the collaboration, the presenter's sharing
// window is shown and closed, a two-party call's conference window closes when its
// received content ends, and a window is brought to the front.
namespace VQX3CollaborationHooks {
void install();
} // namespace VQX3CollaborationHooks
