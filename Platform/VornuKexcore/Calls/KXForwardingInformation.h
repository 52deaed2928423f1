#pragma once

#include <QString>

// How an incoming call reached this user through forwarding: who forwarded it and
// why (0 to 5, as the server numbers the causes).
class KXForwardingInformation {
public:
    KXForwardingInformation(QString forwarderDisplayName, int cause)
        : m_forwarderDisplayName(std::move(forwarderDisplayName)), m_cause(cause) {}
    QString forwarderDisplayName() const { return m_forwarderDisplayName; }
    int cause() const { return m_cause; }

private:
    QString m_forwarderDisplayName;
    int m_cause = 0;
};
