#pragma once

#include <QString>
#include <QUrl>

// The server's side of a credential request: how often the credentials were refused,
// by which host, and whether the server takes a token (with its sign-in location).
class VQXLAuthenticationChallenge {
public:
    int failureCount() const { return m_failureCount; }
    void setFailureCount(int count) { m_failureCount = count; }
    QString host() const { return m_host; }
    void setHost(const QString& host) { m_host = host; }
    bool isAuthTokenSupported() const { return m_tokenSupported; }
    void setAuthTokenSupported(bool supported) { m_tokenSupported = supported; }
    QUrl location() const { return m_location; }
    void setLocation(const QUrl& location) { m_location = location; }

private:
    int m_failureCount = 0;
    QString m_host;
    bool m_tokenSupported = false;
    QUrl m_location;
};
