#pragma once

#include <memory>

class VQX3CloudManager;
class VQXLClient;

// The container's components that the main window's parts read at each use.
namespace VQX3MainWindowServices {

std::shared_ptr<VQXLClient> client();
std::shared_ptr<VQX3CloudManager> cloudManager();
// The client's application mode (0 guest, 1 named meeting-only, 2 full); 2 without a client.
int applicationMode();
bool cloudEnabled();
bool cloudAccountExists();

} // namespace VQX3MainWindowServices
