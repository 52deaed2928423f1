#include "VQX3EnhancedCallForwardingStatus.h"

#include "VQX3FeatureTexts.h"

#include "Platform/VornuKexcore/Services/KXEnhancedCallForwardingStatus.h"

VQX3EnhancedCallForwardingStatus::VQX3EnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status) {
    if (status) {
        m_enabled = status->status() == KXFeatureStatus::On;
        m_owner = status->ownerExtension();
        m_busy = VQX3CallForwardingStatus(status->busyCallForwardingStatus());
        m_noReply = VQX3CallForwardingStatus(status->noReplyCallForwardingStatus());
        m_unconditional = VQX3CallForwardingStatus(status->unconditionalCallForwardingStatus());
    }
}

std::shared_ptr<KXEnhancedCallForwardingStatus>
VQX3EnhancedCallForwardingStatus::kxsdkEnhancedCallForwardingStatus() const {
    return std::make_shared<KXEnhancedCallForwardingStatus>(
        KXFeatureStatusWithFlag(m_enabled), m_owner, m_busy.kxsdkCallForwardingStatus(),
        m_noReply.kxsdkCallForwardingStatus(), m_unconditional.kxsdkCallForwardingStatus());
}

bool VQX3EnhancedCallForwardingStatus::isEqualToKXEnhancedCallForwardingStatus(
    const std::shared_ptr<KXEnhancedCallForwardingStatus>& status) const {
    return status && VQX3FeatureTexts::sameText(status->ownerExtension(), m_owner) &&
           m_busy.isEqualToKXCallForwardingStatus(status->busyCallForwardingStatus()) &&
           m_noReply.isEqualToKXCallForwardingStatus(status->noReplyCallForwardingStatus()) &&
           m_unconditional.isEqualToKXCallForwardingStatus(status->unconditionalCallForwardingStatus());
}

QString VQX3EnhancedCallForwardingStatus::description() const {
    return QStringLiteral("<%1\n  featureEnabled: %2\n  ownerExtension: %3\n  busy: %4\n  noReply: %5\n"
                          "  unconditional: %6>")
        .arg(ClassName, m_enabled ? QStringLiteral("YES") : QStringLiteral("NO"), m_owner, m_busy.description(),
             m_noReply.description(), m_unconditional.description());
}
