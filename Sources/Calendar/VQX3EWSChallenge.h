#pragma once

#include "Platform/VornuKexcore/User/KXChallenge.h"

#include <QString>

#include <atomic>

// A request for the calendar account's user name and password, as the client library's
// credential provider takes any challenge of the SDK.
class VQX3EWSChallenge : public KXChallenge {
public:
    VQX3EWSChallenge() : VQX3EWSChallenge(QString(), QString(), 0) {}
    explicit VQX3EWSChallenge(const QString& host) : VQX3EWSChallenge(host, host, 0) {}
    VQX3EWSChallenge(const QString& host, const QString& realm, qint64 failureCount);

    QString host() const { return m_host; }
    QString realm() const { return m_realm; }
    int failureCount() const override { return int(m_failureCount.load()); }
    void incrementFailureCount() { ++m_failureCount; }
    qint64 requestIdentifier() const { return m_requestIdentifier; }
    QString description() const;

private:
    VQX3EWSChallenge(const QString& host, const QString& realm, qint64 failureCount, qint64 requestIdentifier);

    QString m_host;
    QString m_realm;
    std::atomic<qint64> m_failureCount;
    qint64 m_requestIdentifier;
};

// A user name and password for the calendar server; its text form masks the password.
class VQX3EWSUserCredential {
public:
    VQX3EWSUserCredential() = default;
    VQX3EWSUserCredential(const QString& username, const QString& password)
        : m_username(username.isNull() ? QStringLiteral("") : username),
          m_password(password.isNull() ? QStringLiteral("") : password) {}

    const QString& username() const { return m_username; }
    const QString& password() const { return m_password; }
    QString description() const;
    bool operator==(const VQX3EWSUserCredential& other) const = default;

private:
    QString m_username = QStringLiteral("");
    QString m_password = QStringLiteral("");
};
