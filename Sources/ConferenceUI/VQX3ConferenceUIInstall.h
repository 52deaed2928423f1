#pragma once

#include "Sources/MainWindow/VQX3MainWindowSession.h"

#include <memory>

// The conference screens register themselves with the layers below: the conference
// window the window manager opens for a conference call, its participant list, the
// moderation windows and the conference entries of the call menus (dial-in
// information, camera control).
namespace VQX3ConferenceUIInstall {

void install(const std::shared_ptr<VQX3MainWindowSession>& session);

} // namespace VQX3ConferenceUIInstall
