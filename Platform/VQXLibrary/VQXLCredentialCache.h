#pragma once

#include "VQXLPasswordString.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class VQXLChallenge;
class VQXLCredentialMediator;

Q_DECLARE_METATYPE(VQXLPasswordString)

inline const QString VQXLCredentialCacheDumpAccountKey = QStringLiteral("VQXLCredentialCacheDumpAccountKey");
inline const QString VQXLCredentialCacheDumpPasswordKey = QStringLiteral("VQXLCredentialCacheDumpPasswordKey");

// The account and password (or token) of one service. The password lives in memory
// and in the Secret Service, never in a file.
class VQXLCredentialCache : public std::enable_shared_from_this<VQXLCredentialCache> {
public:
    inline static const QString ClassName = QStringLiteral("VQXLCredentialCache");

    VQXLCredentialCache(QString service, std::weak_ptr<VQXLCredentialMediator> mediator);

    QString service() const { return m_service; }
    QString account() const { return m_account; }
    void setAccount(const QString& account) { m_account = account; }
    QString password() const { return m_password.string(); }
    void setPassword(const QString& password) { m_password = VQXLPasswordString(password); }

    // The cached credentials were tried and refused.
    bool isRetrying() const { return m_retrying; }
    void setRetrying(bool retrying) { m_retrying = retrying; }
    bool isEmptyPasswordAllowed() const { return m_emptyPasswordAllowed; }
    void setEmptyPasswordAllowed(bool allowed) { m_emptyPasswordAllowed = allowed; }

    // A request of this service waits for an answer.
    bool hasPendingRequests() const;
    bool cancelFutureRequests() const { return m_cancelFutureRequests; }
    void setCancelFutureRequests(bool cancel) { m_cancelFutureRequests = cancel; }
    // Asks the services that use these credentials to try again.
    void tryToReconnect();
    int reconnectCount() const { return m_reconnectCount; }
    // A token is held and has not run out.
    bool isAccessTokenValid() const;
    void setAccessTokenExpiry(const QDateTime& expiry);
    void addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge);

    QVariantMap dump() const;
    void updateFromDump(const QVariantMap& dump);
    // Stores the account and the password; the completion gets whether it worked.
    void save(std::function<void(bool)> completion = {});
    void clear();

    QString description() const;

private:
    QString m_service;
    std::weak_ptr<VQXLCredentialMediator> m_mediator;
    QString m_account;
    VQXLPasswordString m_password;
    bool m_retrying = false;
    bool m_emptyPasswordAllowed = false;
    bool m_cancelFutureRequests = false;
    int m_reconnectCount = 0;
    QDateTime m_tokenExpiry;
};
