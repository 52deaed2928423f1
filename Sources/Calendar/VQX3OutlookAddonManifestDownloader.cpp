#include "VQX3OutlookAddonManifestDownloader.h"

#include "VQX3EWSCertificateManager.h"
#include "VQX3EWSOutlookAddOnRequests.h"

#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUuid>

namespace {

struct VQX3OutlookAddonManifestSettings {
    std::optional<QUrl> defaultURL;
    std::optional<QString> digest;
};

VQX3OutlookAddonManifestSettings& manifestSettings() {
    static SharedSlot<VQX3OutlookAddonManifestSettings> settings;
    return *settings;
}

constexpr int VQX3OutlookAddonManifestTimeoutMs = 30000;
constexpr qint64 VQX3OutlookAddonManifestMaximumSize = 4 * 1024 * 1024;

} // namespace

VQX3OutlookAddonManifestDownloader::VQX3OutlookAddonManifestDownloader(
    std::shared_ptr<VQXLXSDConfigurationData> configData)
    : m_configData(std::move(configData)) {}

QUrl VQX3OutlookAddonManifestDownloader::defaultManifestURL() {
    if (const auto& set = manifestSettings().defaultURL) {
        return *set;
    }
    const QString text = Bundle::mainBundle().objectForInfoDictionaryKey(ManifestURLInfoKey).toString().trimmed();
    return text.isEmpty() ? QUrl() : QUrl(text, QUrl::StrictMode);
}
void VQX3OutlookAddonManifestDownloader::setDefaultManifestURL(const QUrl& url) { manifestSettings().defaultURL = url; }
QString VQX3OutlookAddonManifestDownloader::expectedManifestDigest() {
    if (const auto& set = manifestSettings().digest) {
        return *set;
    }
    return Bundle::mainBundle().objectForInfoDictionaryKey(ManifestDigestInfoKey).toString().trimmed().toLower();
}
void VQX3OutlookAddonManifestDownloader::setExpectedManifestDigest(const QString& digest) {
    manifestSettings().digest = digest.trimmed().toLower();
}

QUrl VQX3OutlookAddonManifestDownloader::getManifestUrl() const {
    const QString text = m_configData ? m_configData
                                            ->valueForKeyPath(QStringLiteral("desktopHttpServerInterfaceConfiguration."
                                                                             "outlookAddonHostUri"))
                                            .toString()
                                            .trimmed()
                                      : QString();
    const QUrl url(text, QUrl::StrictMode);
    if (!text.isEmpty() && url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
        return url;
    }
    return defaultManifestURL();
}

bool VQX3OutlookAddonManifestDownloader::isExpectedManifest(const VQX3EWSXMLNode& manifest,
                                                            const QByteArray& document) {
    const QUuid expected(VQX3EWSGetManifestsResponse::lorimelAppIdentifier());
    const QUuid named(manifest.string(QStringLiteral("Id")));
    if (expected.isNull() || named != expected) {
        return false;
    }
    const QString digest = expectedManifestDigest();
    return digest.isEmpty() ||
           QString::fromLatin1(QCryptographicHash::hash(document, QCryptographicHash::Sha256).toHex()) == digest;
}

void VQX3OutlookAddonManifestDownloader::downloadUsingCompletionHandler(Completion completion) {
    const QUrl url = getManifestUrl();
    const QString caller = QStringLiteral("downloadUsingCompletionHandler:");
    if (url.scheme() != QLatin1String("https")) {
        VQX3Log::error(
            QStringLiteral("[%@] Outlook Add-On manifest download failed with error: %@. { Called from: %@ }"),
            ClassName, QStringLiteral("The manifest address is not https"), caller);
        completion(std::nullopt, {});
        return;
    }
    auto* network = new QNetworkAccessManager();
    QNetworkRequest request(url);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(ssl);
    request.setTransferTimeout(VQX3OutlookAddonManifestTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* reply = network->get(request);
    TlsTrust::trustExtraCertificates(reply, VQX3EWSCertificateManager().trustedCertificates());
    QObject::connect(reply, &QNetworkReply::finished, network, [network, reply, completion, caller] {
        reply->deleteLater();
        network->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            VQX3Log::error(
                QStringLiteral("[%@] Outlook Add-On manifest download failed with error: %@. { Called from: %@ }"),
                ClassName, reply->errorString(), caller);
            completion(std::nullopt, {});
            return;
        }
        if (status != 200 || reply->url().scheme() != QLatin1String("https")) {
            VQX3Log::error(
                QStringLiteral("[%@] Outlook Add-On manifest download failed with response: %@. { Called from: %@ }"),
                ClassName, QString::number(status), caller);
            completion(std::nullopt, {});
            return;
        }
        const QByteArray document = reply->read(VQX3OutlookAddonManifestMaximumSize);
        const std::optional<VQX3EWSXMLNode> manifest = VQX3EWSXMLNode::parse(document);
        if (!manifest || !isExpectedManifest(*manifest, document)) {
            VQX3Log::error(QStringLiteral("[%@] Outlook Add-On manifest refused: it is not the expected add-in"),
                           ClassName);
            completion(std::nullopt, {});
            return;
        }
        completion(manifest, document);
    });
}
