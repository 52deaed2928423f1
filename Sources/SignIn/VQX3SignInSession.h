#pragma once

#include "Sources/CallFeatures/VQX3CallFeaturesSession.h"

#include <memory>

class VQX3ContactsManager;

// The signed-in user's session as the sign-in and the libraries above it see it: the
// call features' part, with the call engine's client library the sign-in works on (its
// configuration and credentials) and the alerts the sign-in reports its problems
// through, and the user's contacts (a meeting-only sign-out forgets the user's own
// details).
class VQX3SignInSession : public VQX3CallFeaturesSession {
public:
    virtual std::shared_ptr<VQX3ContactsManager> contactsManager() = 0;
};
