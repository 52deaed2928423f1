#pragma once

#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"

// Whether the session's calls are on a desk phone the client controls. The connection
// manager outlives a sign-out; only a signed-in user has calls on a desk phone.
inline bool isSharedControlEnabled(VQX3CallsSession& session) {
    auto connection = session.connectionManager();
    auto sharedControl = connection && connection->user() ? connection->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isSharedControlEnabled();
}
