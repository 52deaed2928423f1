#pragma once

#include <QString>

// One authentication challenge handed to a credential provider.
class KXChallenge {
public:
    KXChallenge(QString host, QString realm, int failureCount, QString requestId)
        : m_host(std::move(host)), m_realm(std::move(realm)), m_failureCount(failureCount),
          m_requestId(std::move(requestId)) {}
    virtual ~KXChallenge() = default;

    QString host() const { return m_host; }
    QString realm() const { return m_realm; }
    virtual int failureCount() const { return m_failureCount; }
    QString requestId() const { return m_requestId; }
    virtual bool hashCredentialSupported() const { return false; }
    virtual bool portalUserTokenSupported() const { return false; }

private:
    QString m_host;
    QString m_realm;
    int m_failureCount = 0;
    QString m_requestId;
};
