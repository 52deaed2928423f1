#pragma once

#include "Platform/Foundation/Error.h"

#include <QByteArray>

#include <memory>

class KXSignalingServer;
class KXUser;

// How registration with the call servers goes; called on the main thread.
class KXUserRegistrationDelegate {
public:
    using User = std::shared_ptr<KXUser>;
    using Server = std::shared_ptr<KXSignalingServer>;

    virtual ~KXUserRegistrationDelegate() = default;
    virtual void userDidStartRegistrationWithServer(const User&, const Server&) {}
    virtual void userDidRegisterWithServer(const User&, const Server&) {}
    virtual void userDidFailToRegisterWithServer(const User&, const Server&, const Error&) {}
    virtual void userDidRegisterWithAllServers(const User&) {}
    virtual void userDidFailToRegisterWithAllServers(const User&, bool /*willRetry*/) {}
    virtual void userDidStartUnregistrationWithServer(const User&, const Server&) {}
    virtual void userDidUnregisterWithServer(const User&, const Server&) {}
    virtual void userDidFailToUnregisterWithServer(const User&, const Server&, const Error&) {}
    virtual void userDidCompleteUnregistrationWithAllServers(const User&) {}
    virtual void userDidReceiveRegistrationResponsePayload(const User&, const QByteArray&, const Server&) {}
};
