#pragma once

// What the messaging suites set up alike: the local preferences that messaging reads,
// and a user's messaging service started on the simulated messaging server with its
// manager once it runs.

#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Sources/Messaging/VQX3QIBMessagingManager.h"

#include <QString>

#include <memory>

namespace MessagingUserFixture {

// Makes the default container give the local preferences (a lazy VQX3ConfigFactory).
void useLocalPreferences();

struct Messaging {
    std::shared_ptr<KXMessagingService> service;
    std::shared_ptr<VQX3QIBMessagingManager> manager;
};

// Starts the user's messaging service and makes its manager; the manager is running
// (state 1) when isRunning is set.
Messaging start(const QString& address, bool* isRunning);

} // namespace MessagingUserFixture
