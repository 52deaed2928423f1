#include "KXCapability.h"

KXCapability::KXCapability(bool allowed, KXCapabilityDenialReason denialReason)
    : m_allowed(allowed), m_denialReason(allowed ? KXCapabilityDenialReason::NotDenied : denialReason) {}

std::shared_ptr<KXCapability> KXCapability::allowedCapability() {
    return std::make_shared<KXCapability>(true, KXCapabilityDenialReason::NotDenied);
}

std::shared_ptr<KXCapability> KXCapability::denied(KXCapabilityDenialReason reason) {
    return std::make_shared<KXCapability>(false, reason);
}

std::shared_ptr<KXCapability> KXCapability::when(bool condition, KXCapabilityDenialReason reason) {
    return std::make_shared<KXCapability>(condition, reason);
}

bool KXCapability::isAllowed(const std::shared_ptr<KXCapability>& capability) {
    return capability && capability->allowed();
}
