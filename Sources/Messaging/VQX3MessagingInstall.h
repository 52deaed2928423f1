#pragma once

#include "Sources/MainWindow/VQX3MainWindowSession.h"

// Messaging registers itself with the main window and the call engine: the Messages
// tab with its unread count, the messaging window the window manager keeps, the
// conversations the staging area starts, the main window told of changed
// conversations and search phrases, and the messaging manager the connection manager
// makes at every sign-in.
namespace VQX3MessagingInstall {

void install(const std::shared_ptr<VQX3MainWindowSession>& session);

} // namespace VQX3MessagingInstall
