#pragma once

#include "VQXLChallenge.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

class VQXLCredentialCache;

// Holds one credential cache per service, the credential requests that wait for an
// answer, and how each service's last request ended.
class VQXLCredentialMediator : public std::enable_shared_from_this<VQXLCredentialMediator> {
public:
    inline static const QString ClassName = QStringLiteral("VQXLCredentialMediator");

    // States of a service's requests.
    enum class ChallengeState : int {
        StateNone = 0,
        StateRequested = 1,
        StateAccepted = 2,
        StateCancelled = 3,
        StateSkipped = 4
    };
    using enum ChallengeState;

    static std::shared_ptr<VQXLCredentialMediator> create();

    std::shared_ptr<VQXLCredentialCache> credentialCacheForService(const QString& service);
    // While OAuth is in use and allowed, the OAuth cache serves every service.
    std::shared_ptr<VQXLCredentialCache> credentialCacheForService(const QString& service, bool oAuthAllowed);
    // How a challenge is best answered: 4 through a browser sign-in (a server that takes
    // tokens and names where to sign in), 1 with a user name and password.
    enum AuthenticationMethod { AuthenticationMethodPassword = 1, AuthenticationMethodBrowser = 4 };
    static int preferredAuthenticationMethodForChallenge(const VQXLChallenge& challenge);
    bool isOAuthInUse() const { return m_oAuthInUse; }
    void setOAuthInUse(bool inUse) { m_oAuthInUse = inUse; }

    QList<std::shared_ptr<VQXLChallenge>> pendingCredentialChallenges() const { return m_pending; }
    QHash<QString, VQXLChallenge::CompletionHandler> credentialChallengeCompletionHandlers() const;
    QHash<QString, ChallengeState> credentialChallengeStates() const { return m_states; }

    // Library side: a request is waiting, is answered, or is dropped.
    void addPendingChallenge(const std::shared_ptr<VQXLChallenge>& challenge, VQXLChallenge::CompletionHandler handler);
    void resolveChallenge(const std::shared_ptr<VQXLChallenge>& challenge, ChallengeState state);
    void setState(const QString& service, ChallengeState state) { m_states.insert(service, state); }
    void cancelPendingChallenges();

    // Reconnect requests of the caches; the client listens to restart the service.
    void setReconnectHandler(std::function<void(const QString& service)> handler) { m_reconnect = std::move(handler); }
    void notifyReconnect(const QString& service);

    // Passwords may be kept (the configuration's disablePasswordStorage turns it off).
    void setPasswordStorageAllowed(bool allowed) { m_storageAllowed = allowed; }

    // Reads every stored account and its secret; the completion runs on the main thread.
    void load(std::function<void()> completion);
    void saveCache(const std::shared_ptr<VQXLCredentialCache>& cache, std::function<void(bool)> completion);
    // Forgets every account and removes every secret.
    void removeAll(std::function<void()> completion);

private:
    VQXLCredentialMediator() = default;
    QString accountsFilePath() const;
    QHash<QString, QString> storedAccounts() const;
    bool writeAccounts() const;

    QHash<QString, std::shared_ptr<VQXLCredentialCache>> m_caches;
    QList<std::shared_ptr<VQXLChallenge>> m_pending;
    QHash<VQXLChallenge*, VQXLChallenge::CompletionHandler> m_handlers;
    QHash<QString, ChallengeState> m_states;
    bool m_oAuthInUse = false;
    bool m_storageAllowed = true;
    std::function<void(const QString&)> m_reconnect;
};
