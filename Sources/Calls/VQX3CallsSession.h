#pragma once

#include <memory>

class VQX3CallSessionManager;
class VQX3ConfigFactory;
class VQX3ConnectionManager;
class VQX3Devices;
class VQXLClient;

// The signed-in user's session as the call engine's answers see it: the user's call
// sessions and connection, the devices the calls use, the client library the user
// signed in with and the user's configuration. The application makes the session and
// hands it to each library's install() and to the managers it makes; a manager is made
// at its first use and is nullptr only where the application's object graph has none
// (a test's).
class VQX3CallsSession {
public:
    virtual ~VQX3CallsSession() = default;
    virtual std::shared_ptr<VQX3CallSessionManager> callSessionManager() = 0;
    virtual std::shared_ptr<VQX3ConnectionManager> connectionManager() = 0;
    virtual std::shared_ptr<VQX3Devices> devices() = 0;
    virtual std::shared_ptr<VQXLClient> client() = 0;
    virtual std::shared_ptr<VQX3ConfigFactory> configFactory() = 0;

    // The session over whatever is the default object graph at each ask, for a call
    // engine that was made without one handed to it (a test or a benchmark that makes
    // the managers itself).
    static std::weak_ptr<VQX3CallsSession> overDefaultGraph();
};
