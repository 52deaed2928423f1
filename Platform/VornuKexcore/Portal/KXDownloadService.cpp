#include "KXDownloadService.h"

#include "Platform/Foundation/Dispatch.h"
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
#include <QSaveFile>
#include <QUuid>

namespace {

SimulatedPortalServer& downloadPortals() { return SimulatedDeployment::shared().store<SimulatedPortalServer>(); }

class KXPortalDownload : public KXDownloadHandle {
public:
    explicit KXPortalDownload(KXDownloadService::Completion completion) : m_completion(std::move(completion)) {}
    void cancel() override {
        m_completion = nullptr;
        if (m_reply) {
            m_reply->abort();
        }
    }
    void finish(const QString& path, const std::optional<Error>& error) {
        auto completion = std::exchange(m_completion, nullptr);
        if (completion) {
            completion(path, error);
        }
    }
    bool isRunning() const { return bool(m_completion); }
    QPointer<QNetworkReply> m_reply;

private:
    KXDownloadService::Completion m_completion;
};

Error downloadError(int code, const QString& text) { return Error(KXDownloadService::ErrorDomain, code, text); }

// Writes the bytes as the file named after the address's last piece in the folder.
void store(const std::shared_ptr<KXPortalDownload>& download, const QUrl& url, const QString& folder,
           const QByteArray& bytes) {
    QString name = QFileInfo(url.path()).fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        name = QStringLiteral("download");
    }
    if (!QDir().mkpath(folder)) {
        download->finish(QString(), downloadError(KXDownloadService::WriteFailedCode, folder));
        return;
    }
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        download->finish(QString(), downloadError(KXDownloadService::WriteFailedCode, file.errorString()));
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
    if (!portal || !portal->files.contains(path)) {
        download->finish(QString(), downloadError(KXDownloadService::NotFoundCode, QStringLiteral("Not Found")));
        return;
    }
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
    auto challenge = std::make_shared<KXChallenge>(host, QStringLiteral("branding"), 0,
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::weak_ptr<KXCredentialProvider> weakProvider = provider;
    provider->credentialProviderDidReceiveChallenge(challenge, [=](const std::shared_ptr<KXCredential>& credential) {
        dispatchMain([=] {
            if (!download->isRunning()) {
                return;
            }
            const auto current = weakProvider.lock();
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
            const SimulatedPortal* now = downloadPortals().portal(host);
            store(download, url, folder, now ? now->files.value(path) : QByteArray());
        });
    });
}

void networkDownload(const std::shared_ptr<KXPortalDownload>& download, const QUrl& url, const QString& folder) {
    static QNetworkAccessManager* network = new QNetworkAccessManager();
    QNetworkRequest request(url);
    request.setTransferTimeout(KXDownloadService::TransferTimeoutMilliseconds);
    download->m_reply = network->get(request);
    QNetworkReply* reply = download->m_reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [download, reply, url, folder] {
        reply->deleteLater();
        if (!download->isRunning()) {
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            download->finish(QString(), downloadError(status > 0 ? status : int(reply->error()), reply->errorString()));
            return;
        }
        store(download, url, folder, reply->readAll());
    });
}

} // namespace

std::shared_ptr<KXDownloadHandle> KXDownloadService::downloadFileFromUrlWithConfiguration(
    const std::shared_ptr<KXDownloadServiceConfiguration>& configuration, const QUrl& sourceURL,
    const QString& destinationDirectory, Completion completionHandler) {
    auto download = std::make_shared<KXPortalDownload>(std::move(completionHandler));
    // Nothing is fetched in the clear.
    if (sourceURL.scheme() != QLatin1String("https") || sourceURL.host().isEmpty()) {
        dispatchMain([download] {
            download->finish(QString(),
                             downloadError(NotSecureCode, QStringLiteral("Only https addresses are fetched")));
        });
        return download;
    }
    dispatchMain([download, configuration, sourceURL, destinationDirectory] {
        if (!download->isRunning()) {
            return;
        }
        if (downloadPortals().portal(sourceURL.host())) {
            simulatedDownload(download, configuration, sourceURL, destinationDirectory);
        } else {
            networkDownload(download, sourceURL, destinationDirectory);
        }
    });
    return download;
}
