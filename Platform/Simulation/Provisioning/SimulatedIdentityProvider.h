#pragma once

#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>

class QSslServer;
class QSslSocket;

// A web sign-in page served over HTTPS on the loopback interface, for the sign-in
// browser: GET /oauth/authorize shows a login form; a POST of the right user and
// password redirects to /oauth/ with "?code=…" (or "#access_token=…" when the
// authorize address asked for response_type=token); a wrong one shows the form again
// with an error. The certificate and key are given by whoever starts it (a test makes
// them for its run).
class SimulatedIdentityProvider : public QObject {
public:
    SimulatedIdentityProvider(QSslCertificate certificate, QSslKey key, QObject* parent = nullptr);
    ~SimulatedIdentityProvider() override;

    // Listens on 127.0.0.1 at a free port; false when it cannot.
    bool start();
    quint16 port() const;
    // The page the browser opens (with the redirect this provider sends back to).
    QUrl authorizeUrl(bool tokenResponse = false) const;
    QUrl redirectUrl() const;
    void addUser(const QString& user, const QString& password) { m_users.insert(user, password); }
    // Told of every code or token handed out, with the user it was for.
    void setIssueHandler(std::function<void(const QString& result, const QString& user)> handler) {
        m_issued = std::move(handler);
    }
    // The code or token handed out for the last successful sign-in.
    QString lastResult() const { return m_lastResult; }
    int requestCount() const { return m_requests; }
    // Whether a request for the redirect address itself ever reached the provider.
    bool redirectWasLoaded() const { return m_redirectLoaded; }

private:
    void serve(QSslSocket* socket);
    void answer(QSslSocket* socket, const QByteArray& request);

    QSslCertificate m_certificate;
    QSslKey m_key;
    QSslServer* m_server = nullptr;
    QHash<QString, QString> m_users;
    QHash<QSslSocket*, QByteArray> m_buffers;
    QString m_lastResult;
    std::function<void(const QString&, const QString&)> m_issued;
    int m_requests = 0;
    bool m_redirectLoaded = false;
};
