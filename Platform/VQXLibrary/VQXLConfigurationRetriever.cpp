#include "VQXLConfigurationRetriever.h"

#include "VQXLErrorDomains.h"

#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/SystemAuthorities.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace {

QList<QSslCertificate>& extraCertificates() {
    static SharedSlot<QList<QSslCertificate>> list;
    return *list;
}

constexpr int TransferTimeoutMs = 20000;

} // namespace

VQXLConfigurationRetriever::VQXLConfigurationRetriever(QObject* parent) : QObject(parent) {}

VQXLConfigurationRetriever::~VQXLConfigurationRetriever() = default;

QUrl VQXLConfigurationRetriever::normalizedAddress(const QString& address) {
    QString text = address.trimmed();
    if (text.isEmpty()) {
        return {};
    }
    if (!text.contains(QStringLiteral("://"))) {
        text.prepend(QStringLiteral("https://"));
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return {};
    }
    return url;
}

void VQXLConfigurationRetriever::setAdditionalCaCertificates(const QList<QSslCertificate>& certificates) {
    extraCertificates() = certificates;
}

QList<QSslCertificate> VQXLConfigurationRetriever::additionalCaCertificates() { return extraCertificates(); }

QList<QSslCertificate> VQXLConfigurationRetriever::trustedExtraCertificates() {
    QList<QSslCertificate> trusted = extraCertificates();
    const QString named = qEnvironmentVariable("SSL_CERT_FILE");
    if (!named.isEmpty() && named == SystemAuthorities::bundlePath()) {
        // Read once per file: a bundle may hold a distribution's hundred-odd roots.
        static QString readPath;
        static QList<QSslCertificate> read;
        if (readPath != named) {
            read = QSslCertificate::fromData(SystemAuthorities::bundle(), QSsl::Pem);
            readPath = named;
        }
        for (const QSslCertificate& certificate : read) {
            if (!trusted.contains(certificate)) {
                trusted.append(certificate);
            }
        }
    }
    return trusted;
}

QNetworkAccessManager* VQXLConfigurationRetriever::network() {
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    return m_network;
}

void VQXLConfigurationRetriever::cancel() { ++m_generation; }

void VQXLConfigurationRetriever::fetch(const QUrl& url, const QString& account, const QString& password,
                                       Completion completion, bool publishPending) {
    const int generation = ++m_generation;
    QPointer<VQXLConfigurationRetriever> guard(this);
    auto finish = [guard, generation, completion](Result result) {
        dispatchMain([guard, generation, completion, result] {
            if (guard && guard->m_generation == generation && completion) {
                completion(result);
            }
        });
    };
    Result result;
    result.host = url.host();
    if (!url.isValid() || url.host().isEmpty()) {
        result.error = Error(VQXLConfigurationRetrieverErrorDomain, VQXLConfigurationRetrieverErrorInvalidAddress,
                             QStringLiteral("The settings address is not valid."));
        finish(result);
        return;
    }
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    if (!secure && (!account.isEmpty() || !password.isEmpty())) {
        // Credentials go over https only; nothing is sent.
        VQX3Log::error("[%@] Settings credentials are not sent over plain http to %@.", ClassName, url.host());
        result.error = Error(VQXLConfigurationRetrieverErrorDomain, VQXLConfigurationRetrieverErrorInvalidAddress,
                             QStringLiteral("Settings credentials are sent only to https addresses."));
        finish(result);
        return;
    }
    SimulatedProvisioning& simulation = SimulatedProvisioning::shared();
    if (simulation.servesHost(url.host())) {
        const auto response = simulation.settingsFile(url, account, password, publishPending);
        if (response.status == 200) {
            result.outcome = OutcomeSucceeded;
            result.data = response.body;
        } else if (response.status == 401) {
            result.outcome = OutcomeAuthenticationRequired;
        } else {
            result.error = Error(VQXLConfigurationRetrieverErrorDomain, VQXLConfigurationRetrieverErrorNotFound,
                                 QStringLiteral("No settings file at this address."));
        }
        finish(result);
        return;
    }

    QNetworkRequest request(url);
    request.setTransferTimeout(TransferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!account.isEmpty()) {
        request.setRawHeader("Authorization", "Basic " + (account + QLatin1Char(':') + password).toUtf8().toBase64());
    }
    if (secure) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        request.setSslConfiguration(configuration);
    }
    QNetworkReply* reply = network()->get(request);
    TlsTrust::trustExtraCertificates(reply, trustedExtraCertificates());
    connect(reply, &QNetworkReply::finished, this, [reply, result, finish]() mutable {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 401) {
            result.outcome = OutcomeAuthenticationRequired;
        } else if (reply->error() == QNetworkReply::NoError && status == 200) {
            result.outcome = OutcomeSucceeded;
            result.data = reply->readAll();
        } else {
            const bool tls = reply->error() == QNetworkReply::SslHandshakeFailedError;
            const bool missing = status == 404 || reply->error() == QNetworkReply::ContentNotFoundError;
            const int code = tls       ? VQXLConfigurationRetrieverErrorCertificate
                             : missing ? VQXLConfigurationRetrieverErrorNotFound
                                       : VQXLConfigurationRetrieverErrorConnection;
            result.error = Error(VQXLConfigurationRetrieverErrorDomain, code, reply->errorString());
        }
        finish(result);
    });
}
