#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class VQX3Alert;
class VQX3NotificationsSession;
class VQXLChallenge;

inline const QString VQX3ProxyErrorDomain = QStringLiteral("com.lorimel.VQX3ProxyErrorDomain");

// Asks the user for proxy credentials: at most one proxy alert at a time, in the main
// window, with the account from the library's proxy credential cache (never the stored
// password). A new challenge for the alert's host turns it into its retry form and
// takes over the answer (an older unanswered one hears cancel); a challenge for another
// proxy waits for its own alert. Every challenge is answered exactly once.
class VQX3ProxyAuthenticationManager : public std::enable_shared_from_this<VQX3ProxyAuthenticationManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ProxyAuthenticationManager");
    // 0 use the user name and password, 3 the user declined.
    using CompletionHandler = std::function<void(int action, const QString& user, const QString& password)>;
    // Proxy error codes.
    enum ProxyErrorCode {
        ErrorUnknown = 0,
        ErrorInvalidCredentials = 1,
        ErrorConnectionFailure = 2,
        ErrorAuthenticationMethodNotSupported = 3
    };

    // The credential prompt shows on the alert presenter of the given session (non-null).
    explicit VQX3ProxyAuthenticationManager(std::shared_ptr<VQX3NotificationsSession> session);
    ~VQX3ProxyAuthenticationManager();
    VQX3ProxyAuthenticationManager(const VQX3ProxyAuthenticationManager&) = delete;
    VQX3ProxyAuthenticationManager& operator=(const VQX3ProxyAuthenticationManager&) = delete;

    void handleProxyChallenge(const std::shared_ptr<VQXLChallenge>& challenge, CompletionHandler completionHandler);
    void handleProxyChallengeAccept(const std::shared_ptr<VQXLChallenge>& challenge);
    void handleProxyChallengeCancel(const std::shared_ptr<VQXLChallenge>& challenge);
    void closeProxyAlertWithChallenge(const std::shared_ptr<VQXLChallenge>& challenge);

    std::shared_ptr<VQXLChallenge> pendingChallenge() const { return m_pendingChallenge; }
    std::shared_ptr<VQX3Alert> proxyAlert() const { return m_proxyAlert; }

private:
    void logCalled(const char* method) const;
    void showNextWaitingChallenge();

    const std::shared_ptr<VQX3NotificationsSession> m_session;
    std::shared_ptr<VQXLChallenge> m_pendingChallenge;
    // The challenge the open alert answers, and its completion until it is answered.
    std::shared_ptr<VQXLChallenge> m_alertChallenge;
    CompletionHandler m_alertCompletion;
    QList<QPair<std::shared_ptr<VQXLChallenge>, CompletionHandler>> m_waiting;
    std::shared_ptr<VQX3Alert> m_proxyAlert;
    bool m_closingAlert = false;
};
