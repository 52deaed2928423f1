#include "VQX3MainWindowSession.h"

#include "Sources/Calls/VQX3ConnectionManager.h"

std::shared_ptr<VQX3QIBMessagingManager> VQX3MainWindowSession::messagingManager() {
    const auto connection = connectionManager();
    return connection ? connection->messagingManager() : nullptr;
}
