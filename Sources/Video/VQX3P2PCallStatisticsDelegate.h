#pragma once

#include <memory>

class VQX3CallSession;

// How every tab of the call statistics window gets its call.
class VQX3P2PCallStatisticsDelegate {
public:
    virtual ~VQX3P2PCallStatisticsDelegate() = default;
    virtual std::shared_ptr<VQX3CallSession> callSession() const = 0;
};
