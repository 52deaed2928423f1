#include "VQX3CallForwardingStatus.h"

#include "VQX3FeatureTexts.h"

#include "Platform/VornuKexcore/Services/KXCallForwardingStatus.h"

VQX3CallForwardingStatus::VQX3CallForwardingStatus(const std::shared_ptr<KXCallForwardingStatus>& status) {
    if (status) {
        m_internal = status->enabledForInternalCalls();
        m_external = status->enabledForExternalCalls();
        m_internalDestination = status->destinationForInternalCalls();
        m_externalDestination = status->destinationForExternalCalls();
    }
}

std::shared_ptr<KXCallForwardingStatus> VQX3CallForwardingStatus::kxsdkCallForwardingStatus() const {
    return std::make_shared<KXCallForwardingStatus>(m_internal, m_external, m_internalDestination,
                                                    m_externalDestination);
}

bool VQX3CallForwardingStatus::isEqualToKXCallForwardingStatus(
    const std::shared_ptr<KXCallForwardingStatus>& status) const {
    if (!status) {
        // A condition the server leaves out is off, without destinations.
        return !m_external && !m_internal && m_externalDestination.isEmpty() && m_internalDestination.isEmpty();
    }
    return status->enabledForExternalCalls() == m_external && status->enabledForInternalCalls() == m_internal &&
           VQX3FeatureTexts::sameText(status->destinationForExternalCalls(), m_externalDestination) &&
           VQX3FeatureTexts::sameText(status->destinationForInternalCalls(), m_internalDestination);
}

QString VQX3CallForwardingStatus::description() const {
    // Destinations are left out: the text goes to log files.
    return QStringLiteral("<%1 internal: %2%3, external: %4%5>")
        .arg(ClassName, m_internal ? QStringLiteral("on") : QStringLiteral("off"),
             m_internalDestination.isEmpty() ? QString() : QStringLiteral(" (destination set)"),
             m_external ? QStringLiteral("on") : QStringLiteral("off"),
             m_externalDestination.isEmpty() ? QString() : QStringLiteral(" (destination set)"));
}
