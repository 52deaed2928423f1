#pragma once

#include <QString>

#include <memory>

class KXCallForwardingStatus;

// One forwarding condition as the enhanced forwarding dialog edits it: on or off for
// internal and for external callers, each with its destination.
class VQX3CallForwardingStatus {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallForwardingStatus");

    VQX3CallForwardingStatus() = default;
    explicit VQX3CallForwardingStatus(const std::shared_ptr<KXCallForwardingStatus>& status);

    std::shared_ptr<KXCallForwardingStatus> kxsdkCallForwardingStatus() const;
    // Same flags and same destinations; an absent destination and an empty one are the
    // same empty value.
    bool isEqualToKXCallForwardingStatus(const std::shared_ptr<KXCallForwardingStatus>& status) const;
    QString description() const;

    bool enabledForInternalCalls() const { return m_internal; }
    void setEnabledForInternalCalls(bool v) { m_internal = v; }
    bool enabledForExternalCalls() const { return m_external; }
    void setEnabledForExternalCalls(bool v) { m_external = v; }
    QString destinationForInternalCalls() const { return m_internalDestination; }
    void setDestinationForInternalCalls(const QString& v) { m_internalDestination = v; }
    QString destinationForExternalCalls() const { return m_externalDestination; }
    void setDestinationForExternalCalls(const QString& v) { m_externalDestination = v; }

private:
    bool m_internal = false;
    bool m_external = false;
    QString m_internalDestination;
    QString m_externalDestination;
};
