/*
 * Turns a download request into a cancellable handle and, on a later turn of the main thread,
 * serves the file from a simulated portal or fetches it over the network. Both paths share one
 * KXPortalDownload, whose stored completion doubles as the running flag: finish() and cancel()
 * empty it, and the delayed steps check it before going on. A protected file first needs a
 * credential from the configuration's provider. The simulated path asks for it once, while the
 * network path calls itself again with each answer. Successful paths end in store(), which writes
 * the bytes and reports the path.
 */
#include "KXDownloadService.h"

#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QUuid>

namespace {

SimulatedPortalServer& downloadPortals() { return SimulatedDeployment::shared().store<SimulatedPortalServer>(); }

// The state shared by the caller's handle and the callbacks still on their way. Callbacks hold it
// by shared pointer, so it outlives a caller who drops the handle, and dropping the handle does
// not cancel.
class KXPortalDownload : public KXDownloadHandle {
public:
    explicit KXPortalDownload(KXDownloadService::Completion completion) : m_completion(std::move(completion)) {}
    void cancel() override {
        // Cleared before abort(), because abort() emits finished at once and that handler must
        // already see a download that is no longer running.
        m_completion = nullptr;
        // Null on the simulated path, before the request is sent and after the reply was deleted.
        if (m_reply) {
            m_reply->abort();
        }
    }
    void finish(const QString& path, const std::optional<Error>& error) {
        // Emptied before the call, so a second finish() does nothing and a completion that calls
        // cancel() finds the download already ended.
        auto completion = std::exchange(m_completion, nullptr);
        if (completion) {
            completion(path, error);
        }
    }
    bool isRunning() const { return bool(m_completion); }
    // Points at the latest request, since a retry with a credential replaces it; it turns null by
    // itself when the reply is deleted.
    QPointer<QNetworkReply> m_reply;

private:
    // Empty once the result was delivered or the download cancelled.
    KXDownloadService::Completion m_completion;
};

Error downloadError(int code, const QString& text) { return Error(KXDownloadService::ErrorDomain, code, text); }

// Writes the bytes as the file named after the address's last piece in the folder.
void store(const std::shared_ptr<KXPortalDownload>& download, const QUrl& url, const QString& folder,
           const QByteArray& bytes) {
    // "/brand/logo.png" gives "logo.png", while "/brand/" gives an empty name and falls back to
    // "download". Names with a leading dot fall back too, which keeps ".." from leading out of the
    // folder.
    QString name = QFileInfo(url.path()).fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        name = QStringLiteral("download");
    }
    if (!QDir().mkpath(folder)) {
        download->finish(QString(), downloadError(KXDownloadService::WriteFailedCode, folder));
        return;
    }
    const QString path = QDir(folder).filePath(name);
    // The failure text filled in by the write becomes the error's text; a folder that cannot be
    // made reports the folder's path instead.
    if (QString failure; !AtomicFile::write(path, bytes, &failure)) {
        download->finish(QString(), downloadError(KXDownloadService::WriteFailedCode, failure));
        return;
    }
    download->finish(path, std::nullopt);
}

void simulatedDownload(const std::shared_ptr<KXPortalDownload>& download,
                       const std::shared_ptr<KXDownloadServiceConfiguration>& configuration, const QUrl& url,
                       const QString& folder) {
    const QString host = url.host().toLower();
    const QString path = url.path();
    const SimulatedPortal* portal = downloadPortals().portal(host);
    // An unknown portal and an unknown file give the same error, and neither is recorded as a
    // request.
    if (!portal || !portal->files.contains(path)) {
        download->finish(QString(), downloadError(KXDownloadService::NotFoundCode, QStringLiteral("Not Found")));
        return;
    }
    // An open file needs no provider, so its request is recorded without a user name.
    if (!portal->protectedFiles.contains(path)) {
        downloadPortals().record({QStringLiteral("download"), host});
        store(download, url, folder, portal->files.value(path));
        return;
    }
    const auto provider = configuration ? configuration->credentialProvider() : nullptr;
    const auto refused = [download] {
        download->finish(QString(), downloadError(KXDownloadService::UnauthorizedCode, QStringLiteral("Unauthorized")));
    };
    if (!provider) {
        refused();
        return;
    }
    // The failure count stays 0 here: a wrong credential ends the download instead of leading to
    // another challenge.
    auto challenge = std::make_shared<KXChallenge>(host, QStringLiteral("branding"), 0,
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
    // The answer callback holds the provider weakly, so a provider that keeps the callback does
    // not keep itself alive through it.
    std::weak_ptr<KXCredentialProvider> weakProvider = provider;
    provider->credentialProviderDidReceiveChallenge(challenge, [=](const std::shared_ptr<KXCredential>& credential) {
        // The provider may answer at once or from elsewhere, so the rest is moved to the main
        // thread.
        dispatchMain([=] {
            // Drops an answer that comes after cancel(), and a second answer after the first one
            // ended the download.
            if (!download->isRunning()) {
                return;
            }
            const auto current = weakProvider.lock();
            // No credential means the user gave up: the provider is told so, if it still exists,
            // and the download ends as unauthorized.
            if (!credential) {
                if (current) {
                    current->credentialProviderDidReceiveChallengeCancelled(challenge);
                }
                refused();
                return;
            }
            if (!downloadPortals().verify(host, credential->username(), credential->password())) {
                refused();
                return;
            }
            if (current) {
                current->credentialProviderDidReceiveCredentialAccepted(challenge);
            }
            SimulatedPortalRequest request{QStringLiteral("download"), host, credential->username()};
            downloadPortals().record(request);
            // Looked up again instead of keeping the earlier pointer across the wait for the
            // provider, during which the portals may have changed.
            const SimulatedPortal* now = downloadPortals().portal(host);
            store(download, url, folder, now ? now->files.value(path) : QByteArray());
        });
    });
}

// Written by setAdditionalCaCertificates() and read by networkDownload() for each request.
QList<QSslCertificate>& additionalCertificates() {
    static SharedSlot<QList<QSslCertificate>> certificates;
    return *certificates;
}

// The realm of a Basic challenge; none for any other scheme.
std::optional<QString> basicRealm(const QByteArray& header) {
    // Basic realm="Files" gives "Files", and Basic without a realm gives an empty string, which
    // still counts as a Basic challenge. A header starting with Digest or Bearer gives nothing, so
    // the provider is not asked.
    const QString text = QString::fromLatin1(header).trimmed();
    if (!text.startsWith(QLatin1String("Basic"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    static const QRegularExpression realm(QStringLiteral("realm=\"([^\"]*)\""),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto match = realm.match(text);
    return match.hasMatch() ? match.captured(1) : QString();
}

void networkDownload(const std::shared_ptr<KXPortalDownload>& download,
                     const std::shared_ptr<KXDownloadServiceConfiguration>& configuration, const QUrl& url,
                     const QString& folder, const std::shared_ptr<KXChallenge>& answered = nullptr,
                     const std::shared_ptr<KXCredential>& credential = nullptr) {
    // Made at the first network download and shared by the later ones. The calls arrive through
    // dispatchMain, so the manager and its replies belong to the main thread.
    static QNetworkAccessManager* network = new QNetworkAccessManager();
    QNetworkRequest request(url);
    // Qt aborts a transfer that moves no data for this long, which then reaches the finished
    // handler as an error.
    request.setTransferTimeout(KXDownloadService::TransferTimeoutMilliseconds);
    if (credential) {
        // The credential goes to this server only: no redirect takes it elsewhere.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
        request.setRawHeader(
            "Authorization",
            "Basic " + (credential->username() + QLatin1Char(':') + credential->password()).toUtf8().toBase64());
    }
    download->m_reply = network->get(request);
    QNetworkReply* reply = download->m_reply;
    // The extra authorities are applied to this one reply, so a retry has to pass through here
    // again.
    TlsTrust::trustExtraCertificates(reply, additionalCertificates());
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        // The manager does not delete its replies. Deletion is deferred because this handler still
        // reads the status, headers and body.
        reply->deleteLater();
        if (!download->isRunning()) {
            return;
        }
        // Stays 0 when no HTTP answer came, for example when the connection failed.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const auto provider = configuration ? configuration->credentialProvider() : nullptr;
        // Checked before the general error test, because Qt also reports a 401 as an error and the
        // challenge would never be reached.
        if (status == KXDownloadService::UnauthorizedCode) {
            const auto realm = basicRealm(reply->rawHeader("WWW-Authenticate"));
            if (!provider || !realm) {
                download->finish(QString(), downloadError(KXDownloadService::UnauthorizedCode, reply->errorString()));
                return;
            }
            // Asked again after a refused answer, with the count of refusals so far.
            auto challenge =
                std::make_shared<KXChallenge>(url.host(), *realm, answered ? answered->failureCount() + 1 : 0,
                                              QUuid::createUuid().toString(QUuid::WithoutBraces));
            // The first 401 carries count 0, a refused first answer 1, a second 2. The code sets
            // no limit: the rounds end when the provider answers null, the download is cancelled
            // or the server stops replying 401.
            std::weak_ptr<KXCredentialProvider> weakProvider = provider;
            provider->credentialProviderDidReceiveChallenge(
                challenge, [=](const std::shared_ptr<KXCredential>& answer) {
                    dispatchMain([=] {
                        if (!download->isRunning()) {
                            return;
                        }
                        if (!answer) {
                            if (const auto current = weakProvider.lock()) {
                                current->credentialProviderDidReceiveChallengeCancelled(challenge);
                            }
                            download->finish(QString(), downloadError(KXDownloadService::UnauthorizedCode,
                                                                      QStringLiteral("Unauthorized")));
                            return;
                        }
                        // Starts over with the credential, passing the challenge along so that the
                        // next round can count from it or report it accepted.
                        networkDownload(download, configuration, url, folder, challenge, answer);
                    });
                });
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            // An HTTP answer keeps its status as the code, such as 503; without one, Qt's own
            // error number is used.
            download->finish(QString(), downloadError(status > 0 ? status : int(reply->error()), reply->errorString()));
            return;
        }
        // Reached only without a 401 or another error, so the server took the credential. It is
        // reported before the write, so a failed write does not make the credential look refused.
        if (answered && provider) {
            provider->credentialProviderDidReceiveCredentialAccepted(answered);
        }
        store(download, url, folder, reply->readAll());
    });
}

} // namespace

void KXDownloadService::setAdditionalCaCertificates(const QList<QSslCertificate>& certificates) {
    // Replaces the whole list, so authorities set earlier are dropped unless passed again.
    additionalCertificates() = certificates;
}

std::shared_ptr<KXDownloadHandle> KXDownloadService::downloadFileFromUrlWithConfiguration(
    const std::shared_ptr<KXDownloadServiceConfiguration>& configuration, const QUrl& sourceURL,
    const QString& destinationDirectory, Completion completionHandler) {
    auto download = std::make_shared<KXPortalDownload>(std::move(completionHandler));
    // Nothing is fetched in the clear.
    if (sourceURL.scheme() != QLatin1String("https") || sourceURL.host().isEmpty()) {
        // Even this refusal is dispatched, so the caller holds the handle before the completion
        // runs.
        dispatchMain([download] {
            download->finish(QString(),
                             downloadError(NotSecureCode, QStringLiteral("Only https addresses are fetched")));
        });
        return download;
    }
    dispatchMain([download, configuration, sourceURL, destinationDirectory] {
        // The caller may have cancelled before this turn came. An empty completion counts as
        // cancelled too, so nothing is fetched for it.
        if (!download->isRunning()) {
            return;
        }
        // A host known to the simulated deployment never reaches the network.
        if (downloadPortals().portal(sourceURL.host())) {
            simulatedDownload(download, configuration, sourceURL, destinationDirectory);
        } else {
            networkDownload(download, configuration, sourceURL, destinationDirectory);
        }
    });
    return download;
}
