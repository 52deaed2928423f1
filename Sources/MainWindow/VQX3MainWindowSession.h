#pragma once

#include "Sources/SignIn/VQX3SignInSession.h"

class VQX3CloudManager;
class VQX3ContactsManager;
class VQX3MainWindowController;
class VQX3OAuthManager;
class VQX3WindowManager;

// The signed-in user's session as the main window and the libraries above it see it:
// the sign-in's part, the user's contacts, the cloud and OAuth sign-ins, the window
// manager that keeps the user's windows and the main window's controller (made at its
// first ask).
class VQX3MainWindowSession : public VQX3SignInSession {
public:
    virtual std::shared_ptr<VQX3ContactsManager> contactsManager() = 0;
    virtual std::shared_ptr<VQX3CloudManager> cloudManager() = 0;
    virtual std::shared_ptr<VQX3OAuthManager> oAuthManager() = 0;
    virtual std::shared_ptr<VQX3WindowManager> windowManager() = 0;
    virtual std::shared_ptr<VQX3MainWindowController> mainWindowController() = 0;
};
