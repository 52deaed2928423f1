#include "VQX3EWSURLSession.h"

#include "VQX3EWSReplyLimits.h"

#include "VQX3EWSCertificateManager.h"
#include "VQX3EWSChallenge.h"
#include "VQX3EWSCredentialProvider.h"
#include "VQX3EWSError.h"
#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"
#include "VQX3EWSResponseError.h"

#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Core/VQX3ErrorTranslator.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QAuthenticator>
#include <QHash>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>

#include <atomic>
#include <QTimer>

#include <mutex>

namespace {

// A credential the provider hands out again after it was refused is not tried again,
// and no request asks more often than this.
constexpr int VQX3EWSURLSessionMaximumCredentialAttempts = 3;
constexpr int VQX3EWSURLSessionMaximumRedirects = 10;

bool VQX3EWSURLSessionIsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Error VQX3EWSURLSessionTransportError(QNetworkReply::NetworkError error, const QString& text) {
    using namespace VQX3EWSTransportError;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return VQX3EWSTransportError::error(CannotConnectToHost, text);
    case QNetworkReply::RemoteHostClosedError:
        return VQX3EWSTransportError::error(NetworkConnectionLost, text);
    case QNetworkReply::HostNotFoundError:
        return VQX3EWSTransportError::error(CannotFindHost, text);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return VQX3EWSTransportError::error(TimedOut, text);
    case QNetworkReply::SslHandshakeFailedError:
        return VQX3EWSTransportError::error(SecureConnectionFailed, text);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return VQX3EWSTransportError::error(NotConnectedToInternet, text);
    case QNetworkReply::AuthenticationRequiredError:
        return VQX3EWSTransportError::error(UserAuthenticationRequired, text);
    case QNetworkReply::ProtocolFailure:
        return VQX3EWSTransportError::error(BadServerResponse, text);
    default:
        return VQX3EWSTransportError::error(Unknown, text);
    }
}

} // namespace

// One run of a request: its response, its completion and the network reply that is
// carrying it now (a redirect or a credential retry makes a new reply).
struct VQX3EWSRequestContext {
    std::shared_ptr<VQX3EWSRequest> request;
    std::shared_ptr<VQX3EWSResponse> response;
    VQX3EWSURLSession::Completion completionHandler;

    // Worker thread only, from here on.
    QPointer<QNetworkReply> task;
    qint64 receivedBytes = 0; // of the answer being collected
    QUrl URL;
    QByteArray body;
    std::shared_ptr<VQX3EWSChallenge> challenge;
    std::optional<VQX3EWSUserCredential> credential;
    std::optional<VQX3EWSUserCredential> refusedCredential;
    std::optional<VQX3EWSClientIdentity> identity;
    bool credentialUsed = false;
    bool needsCredential = false;
    bool credentialWithheld = false;
    bool credentialNotReceivedOnTime = false;
    int credentialAttempts = 0;
    int redirects = 0;
    QString realm;
    QByteArray authenticationScheme;
    std::optional<Error> sslError;
    QPointer<QTimer> credentialTimer;
    bool done = false;
    std::atomic<bool> cancelled{false};
};

struct VQX3EWSURLSessionState : std::enable_shared_from_this<VQX3EWSURLSessionState> {
    std::weak_ptr<VQX3EWSURLSession> owner;
    std::weak_ptr<VQX3EWSURLSessionDelegate> delegate;
    std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider;
    std::shared_ptr<VQX3EWSCertificateManager> certificateManager;
    QString userAgent;

    // The worker object lives on the session's thread and owns the network access.
    QPointer<QObject> worker;
    QNetworkAccessManager* network = nullptr; // worker thread only

    mutable std::mutex mutex;
    bool valid = true;
    bool invalidating = false;
    QHash<VQX3EWSRequest*, std::shared_ptr<VQX3EWSRequestContext>> requestToTaskMap;
    QSet<QString> credentialDomains;
    // The credential a host last accepted, with its scheme: later requests send it
    // along instead of waiting for a refusal first.
    QHash<QString, std::pair<QByteArray, VQX3EWSUserCredential>> acceptedCredentials;
    int credentialTimeoutMs = 60000;
    int transferTimeoutMs = 60000;
    // Set when the session ends: a reply being parsed then is given up.
    std::atomic<bool> abandoned{false};

    // Worker thread only.
    QHash<QNetworkReply*, std::shared_ptr<VQX3EWSRequestContext>> taskToContextMap;

    void onWorker(std::function<void()> work) {
        std::lock_guard lock(mutex);
        if (worker) {
            QMetaObject::invokeMethod(worker, std::move(work), Qt::QueuedConnection);
        }
    }

    bool hostMayReceiveCredentials(const QUrl& url) const {
        if (url.scheme() != QLatin1String("https")) {
            return false;
        }
        const QString host = url.host().toLower();
        std::lock_guard lock(mutex);
        for (const QString& domain : credentialDomains) {
            if (host == domain || host.endsWith(u'.' + domain)) {
                return true;
            }
        }
        return false;
    }

    QSslConfiguration sslConfiguration(const VQX3EWSRequestContext& context) const {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setProtocol(QSsl::TlsV1_2OrLater);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // The authorities stay the default's: the system's roots are looked up when a
        // handshake needs one, the extra certificates are checked on an SSL error.
        if (context.identity) {
            configuration.setLocalCertificate(context.identity->certificate);
            configuration.setPrivateKey(context.identity->privateKey);
        }
        return configuration;
    }

    // Worker thread: the context's next network reply.
    void startTask(const std::shared_ptr<VQX3EWSRequestContext>& context) {
        if (context->cancelled || context->done || !network) {
            return;
        }
        QNetworkRequest request = context->request->request();
        request.setUrl(context->URL);
        if (!context->body.isEmpty()) {
            request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(context->body.size()));
        }
        if (!userAgent.isEmpty()) {
            request.setRawHeader("User-Agent", userAgent.toUtf8());
        }
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        request.setSslConfiguration(sslConfiguration(*context));
        {
            std::lock_guard lock(mutex);
            request.setTransferTimeout(transferTimeoutMs);
        }
        context->credentialUsed = false;
        if (!context->credential && !context->refusedCredential && hostMayReceiveCredentials(context->URL)) {
            std::lock_guard lock(mutex);
            const auto known = acceptedCredentials.constFind(context->URL.host().toLower());
            if (known != acceptedCredentials.constEnd()) {
                context->authenticationScheme = known->first;
                context->credential = known->second;
            }
        }
        // Basic goes with the request itself; the other schemes answer the challenge.
        if (context->credential && context->authenticationScheme.toLower().startsWith("basic")) {
            const QByteArray pair = (context->credential->username() + u':' + context->credential->password()).toUtf8();
            request.setRawHeader("Authorization", "Basic " + pair.toBase64());
            context->credentialUsed = true;
        }
        context->needsCredential = false;
        context->credentialWithheld = false;
        context->sslError.reset();
        VQX3Log::debug(QStringLiteral("[%@] Starting task: %@"), VQX3EWSURLSession::ClassName,
                       context->request->description());
        QNetworkReply* reply =
            VQX3EWSRequest::stringWithRequestMethod(context->request->method()) == QLatin1String("GET")
                ? network->get(request)
                : network->post(request, context->body);
        context->task = reply;
        taskToContextMap.insert(reply, context);
        std::weak_ptr<VQX3EWSURLSessionState> weak = weak_from_this();
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, reply] {
            if (const auto self = weak.lock()) {
                self->didReceiveResponse(reply);
            }
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [weak, reply] {
            if (const auto self = weak.lock()) {
                self->didReceiveData(reply);
            }
        });
        const QList<QSslCertificate> extraCertificates = certificateManager->trustedCertificates();
        QObject::connect(
            reply, &QNetworkReply::sslErrors, reply,
            [weak, reply, extraCertificates](const QList<QSslError>& errors) {
                const QList<QSslError> standing = TlsTrust::standingErrors(reply, errors, extraCertificates);
                if (const auto self = weak.lock()) {
                    if (const auto context = self->taskToContextMap.value(reply)) {
                        context->sslError = VQX3EWSCertificateManager::validateSslErrors(standing);
                    }
                }
            },
            Qt::DirectConnection);
        QObject::connect(reply, &QNetworkReply::finished, reply, [weak, reply] {
            reply->deleteLater();
            if (const auto self = weak.lock()) {
                self->didComplete(reply);
            }
        });
    }

    void didReceiveResponse(QNetworkReply* reply) {
        const auto context = taskToContextMap.value(reply);
        if (!context) {
            reply->abort();
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        context->response->setStatusCode(status.toInt());
        VQX3Log::debug(QStringLiteral("[%@] Task: %@ did receive response: %ld"), VQX3EWSURLSession::ClassName,
                       context->request->description(), qint64(status.toInt()));
        if (context->credentialUsed && context->credential && status.isValid() && status.toInt() <= 399) {
            std::lock_guard lock(mutex);
            acceptedCredentials.insert(reply->url().host().toLower(),
                                       {context->authenticationScheme, *context->credential});
        }
        if (context->challenge && !context->needsCredential && !VQX3EWSURLSessionIsRedirect(status.toInt())) {
            if (status.isValid() && status.toInt() <= 399) {
                credentialProvider->acceptCredentialWithChallenge(context->challenge);
            } else {
                credentialProvider->cancelCredentialChallenge(context->challenge);
            }
            context->challenge.reset();
        }
        // An answer that says it is longer than any answer may be is refused before its
        // body comes in, not after the limit's worth of it has.
        const QVariant declaredLength = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!context->done && status.toInt() >= 200 && status.toInt() <= 299 &&
            context->response->parserMode() == VQX3EWSResponse::Collecting && declaredLength.isValid() &&
            declaredLength.toLongLong() > VQX3EWSReplyLimits::MaximumReplyBytes) {
            refuseOversizedAnswer(context, reply);
        }
    }

    // An answer longer than any answer may be is refused, and its transfer stopped.
    void refuseOversizedAnswer(const std::shared_ptr<VQX3EWSRequestContext>& context, QNetworkReply* reply) {
        VQX3Log::error(QStringLiteral("[%@] Task: %@ answer refused: more than %ld bytes"),
                       VQX3EWSURLSession::ClassName, context->request->description(),
                       qint64(VQX3EWSReplyLimits::MaximumReplyBytes));
        completeTask(context, VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse));
        reply->abort();
    }

    void didReceiveData(QNetworkReply* reply) {
        const QByteArray bytes = reply->readAll();
        const auto context = taskToContextMap.value(reply);
        if (!context || context->done) {
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] Task: %@ did receive: %ld bytes of data"), VQX3EWSURLSession::ClassName,
                       context->request->description(), qint64(bytes.size()));
        const int status = context->response->statusCode();
        if (context->needsCredential || context->credentialWithheld || VQX3EWSURLSessionIsRedirect(status)) {
            return; // the body of a refusal or a redirect that is followed is not the answer
        }
        if (context->response->parserMode() == VQX3EWSResponse::Streaming) {
            if (auto error = context->response->receiveStreamData(bytes)) {
                completeTask(context, error);
                reply->abort();
            }
            return;
        }
        context->receivedBytes += bytes.size();
        if (context->receivedBytes > VQX3EWSReplyLimits::MaximumReplyBytes) {
            refuseOversizedAnswer(context, reply);
            return;
        }
        context->response->appendData(bytes);
    }

    void didAuthenticate(QNetworkReply* reply, QAuthenticator* authenticator) {
        const auto context = taskToContextMap.value(reply);
        if (!context) {
            return;
        }
        // The scheme the server asks with, as its first WWW-Authenticate challenge names it.
        const QString method =
            QString::fromLatin1(reply->rawHeader("WWW-Authenticate")).trimmed().section(u' ', 0, 0).section(u',', 0, 0);
        VQX3Log::debug(QStringLiteral("[%@] Task: %@ did receive challenge with authentication method: '%@'"),
                       VQX3EWSURLSession::ClassName, context->request->description(), method);
        if (!hostMayReceiveCredentials(reply->url())) {
            VQX3Log::warn(QStringLiteral("[%@] Task: %@ credentials withheld from host: '%@'"),
                          VQX3EWSURLSession::ClassName, context->request->description(), reply->url().host());
            context->credentialWithheld = true;
            return;
        }
        if (context->credential && !context->credentialUsed) {
            authenticator->setUser(context->credential->username());
            authenticator->setPassword(context->credential->password());
            context->credentialUsed = true;
            VQX3Log::debug(
                QStringLiteral("[%@] Task: %@ will complete challenge %@ credential and disposition: '%@'"),
                VQX3EWSURLSession::ClassName, context->request->description(), QStringLiteral("WITH"),
                VQX3EWSURLSession::stringWithSessionAuthChallengeDisposition(VQX3EWSURLSession::UseCredential));
            return;
        }
        if (context->credentialUsed && context->credential) {
            context->refusedCredential = context->credential;
            std::lock_guard lock(mutex);
            acceptedCredentials.remove(reply->url().host().toLower());
        }
        context->credential.reset();
        context->realm = authenticator->realm();
        context->needsCredential = true;
    }

    void didComplete(QNetworkReply* reply) {
        const auto context = taskToContextMap.take(reply);
        if (!context || context->done) {
            return;
        }
        const QNetworkReply::NetworkError networkError = reply->error();
        if (context->cancelled) {
            VQX3Log::warn(QStringLiteral("[%@] Task: %@ was canceled!"), VQX3EWSURLSession::ClassName,
                          context->request->description());
            return;
        }
        if (networkError == QNetworkReply::NoError || context->needsCredential) {
            VQX3Log::debug(QStringLiteral("[%@] Task: %@ did complete"), VQX3EWSURLSession::ClassName,
                           context->request->description());
        } else {
            VQX3Log::error(QStringLiteral("[%@] Task: %@ did complete with error: %@"), VQX3EWSURLSession::ClassName,
                           context->request->description(), reply->errorString());
        }
        const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.toInt();
        if (context->credentialWithheld) {
            completeTask(context, VQX3EWSTransportError::error(VQX3EWSTransportError::UserAuthenticationRequired,
                                                               QStringLiteral("Credentials withheld from this host")));
            return;
        }
        if (context->needsCredential) {
            const QByteArray offered = reply->rawHeader("WWW-Authenticate");
            // Only a scheme that carries the user name and password is answered, the
            // strongest of those the server offers.
            context->authenticationScheme = VQX3EWSURLSession::credentialsChallengeFromAuthenticateHeader(offered);
            if (!offered.trimmed().isEmpty() && context->authenticationScheme.isEmpty()) {
                completeTask(context,
                             VQX3EWSTransportError::error(VQX3EWSTransportError::UserAuthenticationRequired,
                                                          QStringLiteral("Unsupported authentication method")));
                return;
            }
            requestCredential(context, reply->url());
            return;
        }
        if (statusValue.isValid() && VQX3EWSURLSessionIsRedirect(status)) {
            if (followRedirect(context, reply)) {
                return;
            }
            context->response->appendData(reply->readAll());
            completeTask(context, std::nullopt);
            return;
        }
        if (context->sslError) {
            completeTask(context, context->sslError);
            return;
        }
        // An HTTP status is not examined: the body of an error page is parsed like any
        // other answer and fails or succeeds on its content.
        if (!statusValue.isValid() && networkError != QNetworkReply::NoError) {
            completeTask(context, VQX3EWSURLSessionTransportError(networkError, reply->errorString()));
            return;
        }
        if (networkError == QNetworkReply::AuthenticationRequiredError) {
            completeTask(context, VQX3EWSURLSessionTransportError(networkError, reply->errorString()));
            return;
        }
        if (networkError == QNetworkReply::OperationCanceledError || networkError == QNetworkReply::TimeoutError ||
            networkError == QNetworkReply::RemoteHostClosedError) {
            completeTask(context, VQX3EWSURLSessionTransportError(networkError, reply->errorString()));
            return;
        }
        completeTask(context, std::nullopt);
    }

    bool followRedirect(const std::shared_ptr<VQX3EWSRequestContext>& context, QNetworkReply* reply) {
        const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const QUrl proposed = reply->url().resolved(location);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        VQX3Log::debug(QStringLiteral("[%@] Task: %@ did receive HTTP redirection response: %ld and will start new "
                                      "request: %@"),
                       VQX3EWSURLSession::ClassName, context->request->description(), qint64(status),
                       VQX3RichObjectsDescriptions::maskedURLString(proposed));
        if (location.isEmpty() || proposed.scheme() != QLatin1String("https") ||
            ++context->redirects > VQX3EWSURLSessionMaximumRedirects) {
            VQX3Log::warn(QStringLiteral("[%@] Task: %@ redirect refused: '%@'"), VQX3EWSURLSession::ClassName,
                          context->request->description(), VQX3RichObjectsDescriptions::maskedURLString(proposed));
            return false;
        }
        // A redirect to another domain would carry the account to a host nobody chose.
        if (!hostMayReceiveCredentials(proposed) && hostMayReceiveCredentials(reply->url())) {
            VQX3Log::warn(QStringLiteral("[%@] Task: %@ redirect to another domain refused: '%@'"),
                          VQX3EWSURLSession::ClassName, context->request->description(), proposed.host());
            return false;
        }
        const std::optional<VQX3EWSRedirect> redirect = context->request->createRedirectRequest(proposed, status);
        if (!redirect) {
            return false;
        }
        context->URL = redirect->URL;
        context->body = redirect->body;
        std::weak_ptr<VQX3EWSURLSessionState> weak = weak_from_this();
        QObject* queue = worker;
        certificateManager->removeClientIdentityPreferenceForURL(redirect->URL, queue, [weak, context] {
            if (const auto self = weak.lock()) {
                self->startTask(context);
            }
        });
        return true;
    }

    void requestCredential(const std::shared_ptr<VQX3EWSRequestContext>& context, const QUrl& url) {
        if (++context->credentialAttempts > VQX3EWSURLSessionMaximumCredentialAttempts) {
            completeTask(context, VQX3EWSTransportError::error(VQX3EWSTransportError::UserAuthenticationRequired,
                                                               QStringLiteral("Credentials refused")));
            return;
        }
        if (context->challenge) {
            context->challenge->incrementFailureCount();
        } else {
            context->challenge =
                std::make_shared<VQX3EWSChallenge>(url.host(), context->realm, context->refusedCredential ? 1 : 0);
        }
        std::weak_ptr<VQX3EWSURLSessionState> weak = weak_from_this();
        auto timer = new QTimer(worker);
        timer->setSingleShot(true);
        {
            std::lock_guard lock(mutex);
            timer->setInterval(credentialTimeoutMs);
        }
        context->credentialTimer = timer;
        QObject::connect(timer, &QTimer::timeout, timer, [weak, context, timer] {
            timer->deleteLater();
            const auto self = weak.lock();
            if (!self || context->done || context->cancelled) {
                return;
            }
            // The request stays: a credential that still comes sends it again, and an
            // answer without one ends it.
            VQX3Log::warn(QStringLiteral("[%@] Task: %@ timed out while waiting for credential!"),
                          VQX3EWSURLSession::ClassName, context->request->description());
            context->credentialNotReceivedOnTime = true;
        });
        timer->start();
        credentialProvider->requestCredentialWithChallenge(
            context->challenge, worker,
            [weak, context](const std::optional<VQX3EWSUserCredential>& credential, bool usernameChanged) {
                const auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (context->credentialTimer) {
                    context->credentialTimer->stop();
                    context->credentialTimer->deleteLater();
                }
                if (usernameChanged && credential) {
                    self->tellDelegateUsernameChanged(credential->username());
                }
                if (context->done || context->cancelled) {
                    if (context->credentialNotReceivedOnTime) {
                        VQX3Log::warn(QStringLiteral("[%@] Credential for request: %@ arrived after it timed out"),
                                      VQX3EWSURLSession::ClassName, context->request->description());
                    }
                    return;
                }
                if (!credential || credential->username().isEmpty() || credential->password().isEmpty() ||
                    credential == context->refusedCredential) {
                    VQX3Log::debug(QStringLiteral("[%@] Task: %@ will complete challenge %@ credential and "
                                                  "disposition: '%@'"),
                                   VQX3EWSURLSession::ClassName, context->request->description(),
                                   QStringLiteral("WITHOUT"),
                                   VQX3EWSURLSession::stringWithSessionAuthChallengeDisposition(
                                       VQX3EWSURLSession::PerformDefaultHandling));
                    const Error reason = VQX3EWSTransportError::error(VQX3EWSTransportError::UserAuthenticationRequired,
                                                                      QStringLiteral("No usable credential"));
                    // A refused credential is the server's answer; no credential at all is
                    // the account's lack, which the user mends by entering one.
                    const bool missing =
                        !credential || credential->username().isEmpty() || credential->password().isEmpty();
                    self->completeTask(
                        context,
                        missing ? VQX3EWSError::errorWithCode(VQX3EWSErrorCode::MissingCredentials, reason) : reason);
                    return;
                }
                context->credential = credential;
                VQX3Log::warn(QStringLiteral("[%@] Retrying request: %@"), VQX3EWSURLSession::ClassName,
                              context->request->description());
                self->startTask(context);
            });
    }

    void tellDelegateUsernameChanged(const QString& username) {
        std::weak_ptr<VQX3EWSURLSession> weakOwner = owner;
        std::weak_ptr<VQX3EWSURLSessionDelegate> weakDelegate = delegate;
        dispatchMain([weakOwner, weakDelegate, username] {
            const auto session = weakOwner.lock();
            const auto target = weakDelegate.lock();
            if (session && target) {
                target->ewsSessionDidDetectUsernameChange(*session, username);
            }
        });
    }

    // Worker thread: finishes the response once and hands it to the main thread.
    std::optional<Error> parseAbandonable(const std::shared_ptr<VQX3EWSRequestContext>& context,
                                          const QByteArray& data) {
        const VQX3EWSReplyLimits::ParseGuard guard(&abandoned);
        return context->response->parseData(data);
    }

    void completeTask(const std::shared_ptr<VQX3EWSRequestContext>& context, const std::optional<Error>& error) {
        if (context->done) {
            VQX3Log::error(QStringLiteral("[%@] Context for task: %@ not found! Task was probably already completed!"),
                           VQX3EWSURLSession::ClassName, context->request->description());
            return;
        }
        context->done = true;
        VQX3Log::debug(QStringLiteral("[%@] Completing task: %@"), VQX3EWSURLSession::ClassName,
                       context->request->description());
        if (context->credentialTimer) {
            context->credentialTimer->stop();
            context->credentialTimer->deleteLater();
        }
        if (context->challenge) {
            credentialProvider->cancelCredentialChallenge(context->challenge);
            context->challenge.reset();
        }
        std::optional<Error> mapped = VQX3EWSURLSession::ewsErrorWithError(error);
        const int status = context->response->statusCode();
        if (!error && (status == 401 || status == 403)) {
            // A refusal of the account is no answer to parse, and no reason to retry.
            mapped = VQX3EWSError::errorWithCode(
                VQX3EWSErrorCode::AuthenticationFailed,
                VQX3EWSTransportError::error(VQX3EWSTransportError::UserAuthenticationRequired,
                                             QStringLiteral("HTTP status %1").arg(status)));
        } else if (!error && context->response->parserMode() == VQX3EWSResponse::Collecting) {
            const QByteArray data = context->response->data();
            const std::optional<Error> parsed =
                data.isEmpty() ? std::optional<Error>(VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse))
                               : VQX3EWSURLSession::ewsErrorWithError(parseAbandonable(context, data));
            mapped = parsed;
            if (status >= 500 && status <= 599) {
                // A server error: the response code of a SOAP answer tells more, whatever
                // else the body holds does not; either way the server failed.
                const std::optional<Error> inner = parsed ? VQX3EWSError::underlyingError(*parsed) : std::nullopt;
                if (!inner || inner->domain() == VQX3EWSTransportError::Domain) {
                    mapped = VQX3EWSError::errorWithCode(
                        VQX3EWSErrorCode::RequestFailed,
                        VQX3EWSTransportError::error(VQX3EWSTransportError::BadServerResponse,
                                                     QStringLiteral("HTTP status %1").arg(status)));
                }
            }
        }
        context->response->completeWithError(mapped);
        if (context->task) {
            taskToContextMap.remove(context->task);
        }
        finishOnMain(context);
    }

    void finishOnMain(const std::shared_ptr<VQX3EWSRequestContext>& context) {
        std::weak_ptr<VQX3EWSURLSessionState> weak = weak_from_this();
        dispatchMain([weak, context] {
            const auto self = weak.lock();
            if (!self || self->owner.expired()) {
                return;
            }
            {
                std::lock_guard lock(self->mutex);
                const auto found = self->requestToTaskMap.constFind(context->request.get());
                if (found == self->requestToTaskMap.constEnd() || found.value() != context) {
                    return; // cancelled meanwhile
                }
                self->requestToTaskMap.erase(found);
            }
            if (const auto error = context->response->error()) {
                VQX3Log::debug(QStringLiteral("[%@] Received response: %@ with error: %@"),
                               VQX3EWSURLSession::ClassName, context->response->description(), *error);
            } else {
                VQX3Log::debug(QStringLiteral("[%@] Received response: %@"), VQX3EWSURLSession::ClassName,
                               context->response->description());
            }
            if (context->completionHandler) {
                context->completionHandler(context->response);
            }
        });
    }
};

VQX3EWSURLSession::VQX3EWSURLSession() = default;

std::shared_ptr<VQX3EWSURLSession> VQX3EWSURLSession::make(const VQX3EWSConfiguration& configuration,
                                                           std::weak_ptr<VQX3EWSURLSessionDelegate> delegate) {
    const QString operation = QStringLiteral(
        "initWithWithSessionConfiguration:maxConcurrentOperations:credentialProvider:certificateManager:delegate:");
    if (!configuration.credentialProvider) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("credentialProvider"));
        return nullptr;
    }
    if (!configuration.certificateManager) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("certificateManager"));
        return nullptr;
    }
    auto session = std::make_shared<VQX3EWSURLSession>();
    auto state = std::make_shared<VQX3EWSURLSessionState>();
    state->owner = session;
    state->delegate = std::move(delegate);
    state->credentialProvider = configuration.credentialProvider;
    state->certificateManager = configuration.certificateManager;
    state->userAgent = configuration.userAgentHeader;
    if (!configuration.credentialProvider->domain().isEmpty()) {
        state->credentialDomains.insert(configuration.credentialProvider->domain().toLower());
    }
    session->m_state = state;
    // The provisioned floor asks for TLS 1.2 when set and for TLS 1.0 otherwise; nothing
    // older than TLS 1.2 is ever offered, so 1.2 is the floor in force either way.
    VQX3Log::info(QStringLiteral("[%@] TLS_VERSION: %hhd, TLS Minimum Supported Protocol: %@"), ClassName,
                  configuration.tlsVersionProvisioned, QStringLiteral("TLS 1.2"));

    session->m_thread = new QThread();
    session->m_thread->setObjectName(ClassName + QStringLiteral("DelegateQueue"));
    auto worker = new QObject();
    worker->moveToThread(session->m_thread);
    state->worker = worker;
    session->m_thread->start();
    std::weak_ptr<VQX3EWSURLSessionState> weak = state;
    QMetaObject::invokeMethod(
        worker,
        [weak, worker] {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            self->network = new QNetworkAccessManager(worker);
            self->network->setCookieJar(nullptr);
            QObject::connect(self->network, &QNetworkAccessManager::authenticationRequired, worker,
                             [weak](QNetworkReply* reply, QAuthenticator* authenticator) {
                                 if (const auto self = weak.lock()) {
                                     self->didAuthenticate(reply, authenticator);
                                 }
                             });
        },
        Qt::QueuedConnection);
    return session;
}

VQX3EWSURLSession::~VQX3EWSURLSession() {
    m_state->abandoned = true;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->valid = false;
        for (const auto& context : std::as_const(m_state->requestToTaskMap)) {
            context->cancelled = true;
        }
        m_state->requestToTaskMap.clear();
    }
    QObject* worker = m_state->worker;
    if (worker) {
        // Replies and the network access are ended on their own thread.
        auto state = m_state;
        QMetaObject::invokeMethod(
            worker,
            [state, worker] {
                for (auto it = state->taskToContextMap.begin(); it != state->taskToContextMap.end(); ++it) {
                    it.value()->cancelled = true;
                }
                state->taskToContextMap.clear();
                state->network = nullptr;
                delete worker;
            },
            Qt::BlockingQueuedConnection);
    }
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

bool VQX3EWSURLSession::isSessionValid() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->valid && !m_state->invalidating;
}

void VQX3EWSURLSession::addCredentialDomain(const QString& domain) {
    if (domain.trimmed().isEmpty()) {
        return;
    }
    std::lock_guard lock(m_state->mutex);
    m_state->credentialDomains.insert(domain.trimmed().toLower());
}

QSet<QString> VQX3EWSURLSession::credentialDomains() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->credentialDomains;
}

void VQX3EWSURLSession::setCredentialTimeout(double seconds) {
    std::lock_guard lock(m_state->mutex);
    m_state->credentialTimeoutMs = int(seconds * 1000);
}

void VQX3EWSURLSession::setTransferTimeout(double seconds) {
    std::lock_guard lock(m_state->mutex);
    m_state->transferTimeoutMs = int(seconds * 1000);
}

void VQX3EWSURLSession::sendRequest(const std::shared_ptr<VQX3EWSRequest>& request, Completion completionHandler) {
    if (!request) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("sendRequest:completionHandler:"),
                                  QStringLiteral("request"));
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Sending request: %@"), ClassName, request->description());
    auto failNow = [&](VQX3EWSErrorCode code) {
        const Error error = VQX3EWSError::errorWithCode(code);
        VQX3Log::error(QStringLiteral("[%@] Request: %@ failed with error: %@"), ClassName, request->description(),
                       error);
        if (completionHandler) {
            auto response = request->createResponse();
            response->completeWithError(error);
            completionHandler(response);
        }
    };
    if (!isSessionValid()) {
        failNow(VQX3EWSErrorCode::InvalidSession);
        return;
    }
    if (!request->isValid()) {
        failNow(VQX3EWSErrorCode::RequestFailed);
        return;
    }
    auto context = std::make_shared<VQX3EWSRequestContext>();
    context->request = request;
    context->response = request->createResponse();
    context->completionHandler = completionHandler;
    context->URL = request->URL();
    context->body = request->body();
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->requestToTaskMap.contains(request.get())) {
            context.reset();
        } else {
            m_state->requestToTaskMap.insert(request.get(), context);
        }
    }
    if (!context) {
        failNow(VQX3EWSErrorCode::RequestAlreadyInProgress);
        return;
    }
    std::weak_ptr<VQX3EWSURLSessionState> weak = m_state;
    QObject* worker = m_state->worker;
    const auto certificates = m_state->certificateManager;
    // The identity preference goes first, then the client identity is put on the TLS
    // configuration, so that the task never runs before either.
    certificates->removeClientIdentityPreferenceForURL(request->URL(), worker, [weak, context, worker] {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        self->certificateManager->requestClientIdentityWithOperationQueue(
            worker, [weak, context](const std::optional<VQX3EWSClientIdentity>& identity) {
                if (const auto self = weak.lock()) {
                    context->identity = identity;
                    self->startTask(context);
                }
            });
    });
}

void VQX3EWSURLSession::cancelAllRequests() {
    VQX3Log::debug(QStringLiteral("[%@] Canceling all requests"), ClassName);
    if (!isSessionValid()) {
        VQX3Log::error(QStringLiteral("[%@] Failed to cancel all requests: %@"), ClassName,
                       VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidSession));
        return;
    }
    m_state->credentialProvider->cancelAllCredentialChallenges();
    QList<std::shared_ptr<VQX3EWSRequestContext>> contexts;
    {
        std::lock_guard lock(m_state->mutex);
        contexts = m_state->requestToTaskMap.values();
        m_state->requestToTaskMap.clear();
    }
    for (const auto& context : contexts) {
        context->cancelled = true;
    }
    m_state->onWorker([contexts] {
        for (const auto& context : contexts) {
            if (context->credentialTimer) {
                context->credentialTimer->stop();
            }
            if (context->task) {
                context->task->abort();
            }
        }
    });
}

void VQX3EWSURLSession::invalidateWithCompletionHandler(InvalidationCompletion completionHandler) {
    VQX3Log::debug(QStringLiteral("[%@] Invalidating session"), ClassName);
    if (!isSessionValid()) {
        const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidSession);
        VQX3Log::error(QStringLiteral("[%@] Failed to invalidate session: %@"), ClassName, error);
        if (completionHandler) {
            completionHandler(error);
        }
        return;
    }
    cancelAllRequests();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->invalidating = true;
    }
    std::weak_ptr<VQX3EWSURLSession> weakSelf = weak_from_this();
    std::weak_ptr<VQX3EWSURLSessionState> weak = m_state;
    m_state->onWorker([weak, weakSelf, completionHandler] {
        const auto state = weak.lock();
        if (!state) {
            return;
        }
        if (state->network) {
            state->network->deleteLater();
            state->network = nullptr;
        }
        state->taskToContextMap.clear();
        VQX3Log::warn(QStringLiteral("[%@] Session did become invalid!"), ClassName);
        dispatchMain([weakSelf, completionHandler] {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            {
                std::lock_guard lock(self->m_state->mutex);
                self->m_state->valid = false;
            }
            const auto delegate = self->m_state->delegate.lock();
            self->m_state->delegate.reset();
            if (delegate) {
                delegate->ewsSessionDidBecomeInvalidWithError(
                    *self, VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidSession));
            }
            if (completionHandler) {
                completionHandler(std::nullopt);
            }
        });
    });
}

QByteArray VQX3EWSURLSession::credentialsChallengeFromAuthenticateHeader(const QByteArray& header) {
    // Split at commas outside quoted strings; a piece that starts with a token not
    // followed by "=" starts a challenge, the other pieces are its parameters.
    QList<QByteArray> challenges;
    QByteArray piece;
    bool quoted = false;
    auto finishPiece = [&] {
        const QByteArray text = piece.trimmed();
        piece.clear();
        if (text.isEmpty()) {
            return;
        }
        qsizetype end = 0;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '=') {
            ++end;
        }
        const bool parameter = end < text.size() && text.mid(end).trimmed().startsWith('=');
        if (parameter && !challenges.isEmpty()) {
            challenges.last() += ", " + text;
        } else if (!parameter) {
            challenges.append(text);
        }
    };
    for (const char character : header) {
        if (character == '"') {
            quoted = !quoted;
        } else if (!quoted && (character == ',' || character == '\n')) {
            finishPiece();
            continue;
        }
        piece += character;
    }
    finishPiece();
    QByteArray best;
    int bestRank = 0;
    for (const QByteArray& challenge : std::as_const(challenges)) {
        const QString scheme = QString::fromLatin1(challenge).section(u' ', 0, 0).section(u'\t', 0, 0);
        if (authenticationMethodFromAuthenticationMethodString(scheme) != Credentials) {
            continue;
        }
        const int rank = scheme.compare(QLatin1String("Digest"), Qt::CaseInsensitive) == 0 ? 3
                         : scheme.compare(QLatin1String("NTLM"), Qt::CaseInsensitive) == 0 ? 2
                                                                                           : 1;
        if (rank > bestRank) {
            best = challenge;
            bestRank = rank;
        }
    }
    return best;
}

VQX3EWSURLSession::AuthenticationMethod
VQX3EWSURLSession::authenticationMethodFromAuthenticationMethodString(const QString& method) {
    if (method.isEmpty() || method.compare(QLatin1String("Negotiate"), Qt::CaseInsensitive) == 0) {
        return Unsupported;
    }
    if (method == QLatin1String("ServerTrust")) {
        return ServerTrust;
    }
    if (method == QLatin1String("ClientCertificate")) {
        return ClientCertificate;
    }
    for (const char* scheme : {"Basic", "Digest", "NTLM"}) {
        if (method.compare(QLatin1String(scheme), Qt::CaseInsensitive) == 0) {
            return Credentials;
        }
    }
    return Default;
}

QString VQX3EWSURLSession::stringWithSessionAuthChallengeDisposition(ChallengeDisposition disposition) {
    switch (disposition) {
    case UseCredential:
        return QStringLiteral("UseCredential");
    case PerformDefaultHandling:
        return QStringLiteral("PerformDefaultHandling");
    case CancelAuthenticationChallenge:
        return QStringLiteral("AuthenticationChallenge");
    case RejectProtectionSpace:
        return QStringLiteral("RejectProtectionSpace");
    }
    return {};
}

QString VQX3EWSURLSession::stringWithAuthenticationMethod(AuthenticationMethod method) {
    switch (method) {
    case ServerTrust:
        return QStringLiteral("ServerTrust");
    case ClientCertificate:
        return QStringLiteral("ClientCertificate");
    case Credentials:
        return QStringLiteral("Credentials");
    case Unsupported:
        return QStringLiteral("Unsupported");
    case Default:
        break;
    }
    return QStringLiteral("Default");
}

std::optional<Error> VQX3EWSURLSession::ewsErrorWithError(const std::optional<Error>& error) {
    if (!error) {
        return std::nullopt;
    }
    if (error->domain() == VQX3EWSError::Domain) {
        return error;
    }
    using namespace VQX3EWSTransportError;
    VQX3EWSErrorCode code = VQX3EWSErrorCode::RequestFailed;
    if (error->domain() == VQX3EWSTransportError::Domain) {
        const qint64 value = error->code();
        if (value == UserAuthenticationRequired) {
            code = VQX3EWSErrorCode::AuthenticationFailed;
        } else if (value == ClientCertificateRequired) {
            code = VQX3EWSErrorCode::ClientCertificateMissing;
        } else if (value == ClientCertificateRejected) {
            code = VQX3EWSErrorCode::ClientCertificateProblem;
        } else if (value >= ServerCertificateNotYetValid && value <= SecureConnectionFailed) {
            code = VQX3EWSErrorCode::ServerCertificateProblem;
        } else if (value == BadServerResponse) {
            code = VQX3EWSErrorCode::InvalidResponse;
        } else if (value == NotConnectedToInternet || value == NetworkConnectionLost) {
            code = VQX3EWSErrorCode::NetworkConnectionDisruption;
        }
    } else if (error->domain() == KXErrorDomain) {
        if (VQX3ErrorTranslator::isClientCertificateError(error)) {
            code = error->code() == 736   ? VQX3EWSErrorCode::ClientCertificateExpired
                   : error->code() == 735 ? VQX3EWSErrorCode::ClientCertificateRevoked
                   : error->code() == 734 ? VQX3EWSErrorCode::ClientCertificateMissing
                                          : VQX3EWSErrorCode::ClientCertificateProblem;
        } else if (VQX3ErrorTranslator::isServerCertificateError(error)) {
            code = error->code() == 702                             ? VQX3EWSErrorCode::ServerCertificateExpired
                   : (error->code() == 704 || error->code() == 718) ? VQX3EWSErrorCode::ServerCertificateRevoked
                                                                    : VQX3EWSErrorCode::ServerCertificateProblem;
        }
    }
    return VQX3EWSError::errorWithCode(code, error);
}
