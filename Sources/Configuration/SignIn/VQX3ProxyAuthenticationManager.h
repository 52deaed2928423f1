#pragma once

#include <QString>

#include <functional>
#include <memory>

class VQX3Alert;
class VQXLChallenge;

inline const QString VQX3ProxyErrorDomain = QStringLiteral("com.lorimel.VQX3ProxyErrorDomain");

// Asks the user for proxy credentials: at most one proxy alert at a time, in the main
// window, prefilled from the library's proxy credential cache. A new challenge for
// the host of the pending answer turns the open alert into its retry form.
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

    VQX3ProxyAuthenticationManager();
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

    std::shared_ptr<VQXLChallenge> m_pendingChallenge;
    std::shared_ptr<VQX3Alert> m_proxyAlert;
    bool m_closingAlert = false;
};
