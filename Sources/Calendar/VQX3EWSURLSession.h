#pragma once

#include "VQX3EWSConfiguration.h"

#include "Platform/Foundation/Error.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QThread;
class VQX3EWSCertificateManager;
class VQX3EWSCredentialProvider;
class VQX3EWSRequest;
class VQX3EWSResponse;
class VQX3EWSURLSession;
struct VQX3EWSURLSessionState;

// Told on the main thread; both operations are optional.
class VQX3EWSURLSessionDelegate {
public:
    virtual ~VQX3EWSURLSessionDelegate() = default;
    virtual void ewsSessionDidBecomeInvalidWithError(VQX3EWSURLSession&, const Error&) {}
    virtual void ewsSessionDidDetectUsernameChange(VQX3EWSURLSession&, const QString&) {}
};

// The one HTTP transport of the calendar client. Requests run on the session's own
// thread (its "delegate queue"), where every network callback, credential answer and
// response parse happens; completions run on the main thread.
//
// TLS 1.2 is the minimum, the chain and the host name are verified against the client
// library's trust store and the system's, and certificate errors are never ignored.
// The account's credentials are fetched from the credential provider before the
// request is sent again, and only ever go over https to hosts of the account's domains.
class VQX3EWSURLSession : public std::enable_shared_from_this<VQX3EWSURLSession> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSURLSession");
    using Completion = std::function<void(const std::shared_ptr<VQX3EWSResponse>& response)>;
    using InvalidationCompletion = std::function<void(const std::optional<Error>& error)>;

    // Nothing (logged) without a credential provider or a certificate manager.
    static std::shared_ptr<VQX3EWSURLSession> make(const VQX3EWSConfiguration& configuration,
                                                   std::weak_ptr<VQX3EWSURLSessionDelegate> delegate);
    ~VQX3EWSURLSession();
    VQX3EWSURLSession(const VQX3EWSURLSession&) = delete;
    VQX3EWSURLSession& operator=(const VQX3EWSURLSession&) = delete;

    // The completion runs once, on the main thread, for a request that is not
    // cancelled; at once when the request cannot be started.
    void sendRequest(const std::shared_ptr<VQX3EWSRequest>& request, Completion completionHandler);
    // Cancelled requests are never completed.
    void cancelAllRequests();
    void invalidateWithCompletionHandler(InvalidationCompletion completionHandler);
    bool isSessionValid() const;

    // Hosts that may receive the account's credentials: the domain itself and every host
    // below it. The connection manager adds the account's and the discovered domains.
    void addCredentialDomain(const QString& domain);
    QSet<QString> credentialDomains() const;
    // How long a request waits for the credential provider before it fails (60 s).
    void setCredentialTimeout(double seconds);
    // The idle time-out of a transfer (60 s without any data).
    void setTransferTimeout(double seconds);

    // The kind of an authentication method (an HTTP scheme name, or the names of the
    // TLS-level challenges): 0 ServerTrust, 1 ClientCertificate, 2 Credentials (Basic,
    // Digest, NTLM), 3 Unsupported (no name, Negotiate), 4 Default (anything else).
    enum AuthenticationMethod { ServerTrust = 0, ClientCertificate = 1, Credentials = 2, Unsupported = 3, Default = 4 };
    static AuthenticationMethod authenticationMethodFromAuthenticationMethodString(const QString& method);
    static QString stringWithAuthenticationMethod(AuthenticationMethod method);
    // The four answers to a challenge, named for the log: 0 "UseCredential",
    // 1 "PerformDefaultHandling", 2 "AuthenticationChallenge" (cancel), 3 "RejectProtectionSpace".
    enum ChallengeDisposition {
        UseCredential = 0,
        PerformDefaultHandling = 1,
        CancelAuthenticationChallenge = 2,
        RejectProtectionSpace = 3
    };
    static QString stringWithSessionAuthChallengeDisposition(ChallengeDisposition disposition);
    // Of the challenges of a refusal's WWW-Authenticate headers (one header per challenge,
    // or several joined by commas), the one this session answers with the user name and
    // password, the strongest first (Digest, NTLM, Basic); empty when none is answered.
    static QByteArray credentialsChallengeFromAuthenticateHeader(const QByteArray& header);

    // Transport, certificate and parse errors as client errors; client errors unchanged.
    static std::optional<Error> ewsErrorWithError(const std::optional<Error>& error);

    VQX3EWSURLSession();

private:
    std::shared_ptr<VQX3EWSURLSessionState> m_state;
    QThread* m_thread = nullptr;
};
