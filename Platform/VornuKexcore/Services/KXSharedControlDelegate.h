#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>

#include <memory>

class KXControllableEndpoint;
class KXSharedControlService;

class KXSharedControlDelegate {
public:
    using Service = std::shared_ptr<KXSharedControlService>;
    using Endpoint = std::shared_ptr<KXControllableEndpoint>;

    virtual ~KXSharedControlDelegate() = default;
    virtual void sharedControlServiceDidFindControllableEndpoints(const Service&, const QList<Endpoint>&) {}
    virtual void sharedControlServiceDidUpdateControllableEndpoints(const Service&, const QList<Endpoint>&) {}
    virtual void sharedControlServiceDidDetectAllControllableEndpointsUnavailable(const Service&) {}
    virtual void sharedControlServiceDidConnectToEndpoint(const Service&, const Endpoint&) {}
    virtual void sharedControlServiceDidDisconnectFromEndpoint(const Service&, const Endpoint&, const Error&) {}
    virtual void sharedControlServiceDidFailToConnectToEndpoint(const Service&, const Endpoint&, const Error&) {}
};
