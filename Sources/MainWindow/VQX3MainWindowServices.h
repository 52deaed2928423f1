#pragma once

#include "Platform/VQXLibrary/VQXLApplicationMode.h"

class VQX3MainWindowSession;

// The client's mode and cloud account as the main window's parts read them at each use,
// from the user's session.
namespace VQX3MainWindowServices {

// The client's application mode; the full client without a client.
VQXLApplicationMode applicationMode(VQX3MainWindowSession& session);
bool cloudEnabled(VQX3MainWindowSession& session);
bool cloudAccountExists(VQX3MainWindowSession& session);

} // namespace VQX3MainWindowServices
