#pragma once

#include "KXTypes.h"

#include <memory>

// Whether one operation may run now, and why not. A missing capability object counts
// as not allowed: use KXCapability::isAllowed(capability).
class KXCapability {
public:
    KXCapability(bool allowed, KXCapabilityDenialReason denialReason);

    static std::shared_ptr<KXCapability> allowedCapability();
    static std::shared_ptr<KXCapability> denied(KXCapabilityDenialReason reason);
    // allowed when the condition holds, else denied for the reason.
    static std::shared_ptr<KXCapability> when(bool condition, KXCapabilityDenialReason reason);
    static bool isAllowed(const std::shared_ptr<KXCapability>& capability);

    bool allowed() const { return m_allowed; }
    KXCapabilityDenialReason denialReason() const { return m_denialReason; }

private:
    bool m_allowed = false;
    KXCapabilityDenialReason m_denialReason = KXCapabilityDenialReason::NotDenied;
};
