#pragma once

#include "Sources/MainWindow/VQX3MainWindowSession.h"

// The main window answers the layers below it with what it depends on: the error
// list's sign-in services and settings window, whether the user has a cloud account,
// and the signed-in user's presence manager (from sign-in to sign-out) with the own
// presence, name and sign-out its header, status strip and user popup show.
namespace VQX3MainWindowInstall {

void install(const std::shared_ptr<VQX3MainWindowSession>& session);

} // namespace VQX3MainWindowInstall
