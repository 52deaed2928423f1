#pragma once

#include "Sources/CallUI/VQX3CallMenusSession.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"

// The call controls register themselves with the main window: the dial bar (its
// Return calls through the call sessions), the call stack, the Call and Features menus
// of the menu bar, the call window's call menu and the answers of the call menus that
// the call engine, the call features and the main window give.
namespace VQX3CallUIInstall {

void install(const std::shared_ptr<VQX3MainWindowSession>& session, const std::shared_ptr<VQX3CallMenusSession>& menus);

} // namespace VQX3CallUIInstall
