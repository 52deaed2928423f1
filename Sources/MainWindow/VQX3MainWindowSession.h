#pragma once

#include "Sources/Calls/VQX3CallsSession.h"

class VQX3CloudManager;
class VQX3ContactsManager;
class VQX3OAuthManager;
class VQX3WindowManager;
class VQXLClient;

// The signed-in user's session as the main window and the libraries above it see it:
// the call engine's part, the user's contacts, the cloud and OAuth sign-ins, the client
// library and the window manager that keeps the user's windows.
class VQX3MainWindowSession : public VQX3CallsSession {
public:
    virtual std::shared_ptr<VQX3ContactsManager> contactsManager() = 0;
    virtual std::shared_ptr<VQX3CloudManager> cloudManager() = 0;
    virtual std::shared_ptr<VQX3OAuthManager> oAuthManager() = 0;
    virtual std::shared_ptr<VQXLClient> client() = 0;
    virtual std::shared_ptr<VQX3WindowManager> windowManager() = 0;
};
