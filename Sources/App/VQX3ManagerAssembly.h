#pragma once

#include "Sources/Core/Container/VQX3Assembly.h"

#include <memory>

class VQX3ClientLibraryAssembly;
class VQX3UserSession;
class VQX3UtilsAssembly;

// The long-lived managers. The user's managers are the signed-in user's session's: their
// definitions answer the session's, which it makes at their first ask.
class VQX3ManagerAssembly : public VQX3Assembly {
public:
    QString assemblyName() const override { return QStringLiteral("VQX3ManagerAssembly"); }
    QList<VQX3Definition> definitions() const override;

    VQX3Definition callSessionManager() const;
    VQX3Definition connectionManager() const;
    VQX3Definition contactsManager() const;
    VQX3Definition callLogsManager() const;
    VQX3Definition userNotificationManager() const;
    VQX3Definition windowManager() const;
    VQX3Definition devices() const;
    VQX3Definition collaborationManager() const;
    VQX3Definition meetingsManager() const;
    VQX3Definition cloudManager() const;
    VQX3Definition oAuthManager() const;
    VQX3Definition proxyAuthenticationManager() const;

    // The client library's and the utilities' assemblies of the same container (no
    // definition uses them).
    std::shared_ptr<VQX3ClientLibraryAssembly> clientLibraryAssembly() const;
    std::shared_ptr<VQX3UtilsAssembly> utilsAssembly() const;

    // The session over this assembly's container, made at the first ask: the managers
    // that take the session are given it, and the application hands it to the installs.
    std::shared_ptr<VQX3UserSession> userSession() const;

    // The session lets its managers go with the container's own objects.
    void containerWillEnd() override;

private:
    mutable std::shared_ptr<VQX3UserSession> m_userSession;
};
