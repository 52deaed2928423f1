#pragma once

#include "Sources/Calls/VQX3CallsSession.h"

class VQXLClient;

// The signed-in user's session as the sign-in and the libraries above it see it: the
// call engine's part and the client library whose configuration and credentials the
// sign-in works on.
class VQX3SignInSession : public VQX3CallsSession {
public:
    virtual std::shared_ptr<VQXLClient> client() = 0;
};
