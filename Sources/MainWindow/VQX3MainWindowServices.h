#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

#include <memory>

class VQX3CallSessionManager;
class VQX3CloudManager;
class VQXLClient;
class VQX3MainWindowSession;

// The client's mode and cloud account as the main window's parts read them at each use.
// The forms without a session read the default container; only the call controls'
// menus still use them.
namespace VQX3MainWindowServices {

std::shared_ptr<VQXLClient> client();
std::shared_ptr<VQX3CloudManager> cloudManager();
std::shared_ptr<VQX3CallSessionManager> callSessionManager();
// The client's application mode; the full client without a client.
VQXLApplicationMode applicationMode();
bool cloudEnabled();
bool cloudAccountExists();

// The client's application mode (the full client without a client) and the cloud
// account, as the user's session answers them.
VQXLApplicationMode applicationMode(VQX3MainWindowSession& session);
bool cloudEnabled(VQX3MainWindowSession& session);
bool cloudAccountExists(VQX3MainWindowSession& session);

} // namespace VQX3MainWindowServices
