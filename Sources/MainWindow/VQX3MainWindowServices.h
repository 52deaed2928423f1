#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

#include <memory>

class VQX3CallSessionManager;
class VQX3CloudManager;
class VQXLClient;

// The container's components that the main window's parts read at each use.
namespace VQX3MainWindowServices {

std::shared_ptr<VQXLClient> client();
std::shared_ptr<VQX3CloudManager> cloudManager();
std::shared_ptr<VQX3CallSessionManager> callSessionManager();
// The client's application mode; the full client without a client.
VQXLApplicationMode applicationMode();
bool cloudEnabled();
bool cloudAccountExists();

} // namespace VQX3MainWindowServices
