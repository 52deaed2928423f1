#pragma once

#include "Sources/Calls/VQX3CallsSession.h"

#include <memory>

class VQX3ContactsManager;

// The signed-in user's session as the sign-in and the libraries above it see it: the
// call engine's part, whose client library the sign-in works on (its configuration and
// credentials), and the user's contacts (a meeting-only sign-out forgets the user's own
// details).
class VQX3SignInSession : public VQX3CallsSession {
public:
    virtual std::shared_ptr<VQX3ContactsManager> contactsManager() = 0;
};
