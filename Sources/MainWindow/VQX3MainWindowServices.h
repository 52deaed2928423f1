#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

#include <memory>

class VQX3CallSessionManager;
class VQX3CloudManager;
class VQXLClient;
class VQX3MainWindowSession;

// The container's components that the main window's parts read at each use.
namespace VQX3MainWindowServices {

std::shared_ptr<VQXLClient> client();
std::shared_ptr<VQX3CloudManager> cloudManager();
std::shared_ptr<VQX3CallSessionManager> callSessionManager();
// The client's application mode; the full client without a client.
VQXLApplicationMode applicationMode();
bool cloudEnabled();
bool cloudAccountExists();

// The same, as the user's session answers them.
VQXLApplicationMode applicationMode(VQX3MainWindowSession& session);
bool cloudEnabled(VQX3MainWindowSession& session);
bool cloudAccountExists(VQX3MainWindowSession& session);

} // namespace VQX3MainWindowServices
