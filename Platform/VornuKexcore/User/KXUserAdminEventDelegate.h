#pragma once

#include <QString>

#include <memory>

class KXSignalingServerGroup;
class KXUser;

// Requests of the administrator that arrive through the call server.
class KXUserAdminEventDelegate {
public:
    virtual ~KXUserAdminEventDelegate() = default;
    virtual void userDidReceiveRebootRequest(const std::shared_ptr<KXUser>&) {}
    virtual void userDidReceiveConfigurationReloadRequest(const std::shared_ptr<KXUser>&, const QString&) {}
    virtual void userDidReceiveSignalingServerGroup(const std::shared_ptr<KXUser>&,
                                                    const std::shared_ptr<KXSignalingServerGroup>&) {}
};
