#pragma once

#include "Sources/SignIn/VQX3SignInSession.h"

#include <memory>

class VQX3CloudManager;
class VQX3OAuthManager;

// The signed-in user's session as the settings window and the libraries above it see
// it: the sign-in's part (with the user's contacts: their own details, the reload after
// a change of directory), the cloud and OAuth sign-ins whose tokens a sign-out forgets,
// and the user's configuration (the call engine's view answers it).
class VQX3SettingsSession : public VQX3SignInSession {
public:
    virtual std::shared_ptr<VQX3CloudManager> cloudManager() = 0;
    virtual std::shared_ptr<VQX3OAuthManager> oAuthManager() = 0;
};
