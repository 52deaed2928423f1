#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QString>

#include <memory>

class KXControllableEndpoint;
class KXSharedControlDelegate;
class KXUser;
class SimulatedCallServer;

// Control of the user's desk phone from the computer.
class KXSharedControlService : public std::enable_shared_from_this<KXSharedControlService> {
public:
    KXSharedControlService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server);

    void setSharedControlDelegate(std::weak_ptr<KXSharedControlDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<KXSharedControlDelegate> sharedControlDelegate() const { return m_delegate.lock(); }

    QList<std::shared_ptr<KXControllableEndpoint>> controllableEndpoints() const { return m_endpoints; }
    std::shared_ptr<KXControllableEndpoint> connectedEndpoint() const { return m_connected; }

    void activateSharedControlWithControllableEndpoint(const std::shared_ptr<KXControllableEndpoint>& endpoint,
                                                       KXCompletionHandler completionHandler);
    void deactivateSharedControlWithCompletionHandler(KXCompletionHandler completionHandler);

private:
    friend class KXSimulatedEndpoint;
    friend class KXUser;
    void deskPhonesChanged();
    void setAvailable(bool available);

    std::weak_ptr<KXUser> m_user;
    std::shared_ptr<SimulatedCallServer> m_server;
    std::weak_ptr<KXSharedControlDelegate> m_delegate;
    QList<std::shared_ptr<KXControllableEndpoint>> m_endpoints;
    std::shared_ptr<KXControllableEndpoint> m_connected;
    bool m_found = false;
    // The desk phone the user chose; the service connects to it again whenever it is back.
    QString m_wantedUri;
};
