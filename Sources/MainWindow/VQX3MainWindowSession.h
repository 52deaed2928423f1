#pragma once

#include "Sources/Settings/VQX3SettingsSession.h"

class VQX3MainWindowController;
class VQX3ProtocolHandler;
class VQX3ProxyAuthenticationManager;
class VQX3QIBMessagingManager;
class VQX3UpdatesManager;
class VQX3WindowManager;

// The signed-in user's session as the main window and the libraries above it see it:
// the settings' part (the sign-in's, the user's contacts, the cloud and OAuth sign-ins,
// the user's configuration), the window manager that keeps the user's windows, the main
// window's controller (made at its first ask), the proxy's credentials and the
// messaging manager of the user's sign-in.
class VQX3MainWindowSession : public VQX3SettingsSession {
public:
    virtual std::shared_ptr<VQX3WindowManager> windowManager() = 0;
    virtual std::shared_ptr<VQX3MainWindowController> mainWindowController() = 0;
    virtual std::shared_ptr<VQX3ProxyAuthenticationManager> proxyAuthenticationManager() = 0;
    // The messaging manager the messaging library makes at each sign-in: the
    // connection's current one, asked anew each time (nullptr while signed out).
    virtual std::shared_ptr<VQX3QIBMessagingManager> messagingManager();
    // The process's handler of the telephone and meeting links and its software updates,
    // which outlive every session (each is made at its first ask).
    virtual std::shared_ptr<VQX3ProtocolHandler> protocolHandler() = 0;
    virtual std::shared_ptr<VQX3UpdatesManager> updatesManager() = 0;
};
