/*
 * Carries, for one forwarding condition, whether calls are forwarded and where they go, kept apart
 * for internal and external callers; the values are set in the constructor and have no setters.
 */
#pragma once

#include <QString>

// Forwarding of one condition for internal and for external calls.
class KXCallForwardingStatus {
public:
    KXCallForwardingStatus(bool internalCallForwardingStatus, bool externalCallForwardingStatus,
                           QString internalDestination, QString externalDestination)
        : m_internal(internalCallForwardingStatus), m_external(externalCallForwardingStatus),
          m_internalDestination(std::move(internalDestination)), m_externalDestination(std::move(externalDestination)) {
    }
    bool enabledForInternalCalls() const { return m_internal; }
    bool enabledForExternalCalls() const { return m_external; }
    // Returned whether or not the matching flag is set, so a filled destination does not by itself
    // mean that forwarding is on.
    QString destinationForInternalCalls() const { return m_internalDestination; }
    QString destinationForExternalCalls() const { return m_externalDestination; }

private:
    bool m_internal = false;
    bool m_external = false;
    QString m_internalDestination;
    QString m_externalDestination;
};
