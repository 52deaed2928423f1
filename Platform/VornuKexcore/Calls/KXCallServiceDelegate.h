#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <memory>

class KXCall;
class KXCallService;

// Calls appearing and disappearing, on the main thread.
class KXCallServiceDelegate {
public:
    using Service = std::shared_ptr<KXCallService>;
    using Call = std::shared_ptr<KXCall>;

    virtual ~KXCallServiceDelegate() = default;
    virtual void callServiceDidCreateCall(const Service&, const Call&) {}
    virtual void callServiceDidReceiveIncomingCall(const Service&, const Call&) {}
    virtual void callServiceDidRemoveCall(const Service&, const Call&) {}
    virtual void callServiceDidReceiveNotificationOfUndeliveredCall(const Service&, const Call&) {}
    virtual void callServiceDidReceiveNotificationOfUndeliveredIncomingCall(const Service&, const Call&) {}
    virtual void callServiceDidChangeCapabilities(const Service&) {}
    virtual void callServiceDidChangeActiveCall(const Service&, const Call&) {}
    virtual void callServiceDidReceiveRequestToAcceptCall(const Service&, const Call&, KXVideoMode) {}
    virtual void callServiceDidReceiveRequestToStartCall(const Service&, const Call&, KXVideoMode) {}
};
