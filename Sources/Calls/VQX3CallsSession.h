#pragma once

#include <memory>

class VQX3CallSessionManager;
class VQX3ConnectionManager;
class VQX3Devices;

// The signed-in user's session as the call engine's answers see it: the user's call
// sessions and connection, and the devices the calls use. The application makes the
// session and hands it to each library's install(); a manager is made at its first use
// and is nullptr only where the application's object graph has none (a test's).
class VQX3CallsSession {
public:
    virtual ~VQX3CallsSession() = default;
    virtual std::shared_ptr<VQX3CallSessionManager> callSessionManager() = 0;
    virtual std::shared_ptr<VQX3ConnectionManager> connectionManager() = 0;
    virtual std::shared_ptr<VQX3Devices> devices() = 0;
};
