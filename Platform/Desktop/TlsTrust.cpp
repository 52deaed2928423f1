#include "TlsTrust.h"
#include "TlsChainModule.h"

#include "Platform/Foundation/ProgramModule.h"
#include "Platform/KXU/VQX3Log.h"

#include <QNetworkReply>
#include <QSet>
#include <QSslConfiguration>

#include <algorithm>
#include <mutex>

// Where the build put the chain module (written by the build).
extern const char lorimelTlsChainModulePath[];

namespace {

const QString TlsTrustClassName = QStringLiteral("TlsTrust");

// The faults of a chain that leads to no anchor.
const QSet<QSslError::SslError>& issuerFaults() {
    static const QSet<QSslError::SslError> faults{QSslError::UnableToGetIssuerCertificate,
                                                  QSslError::UnableToGetLocalIssuerCertificate,
                                                  QSslError::UnableToVerifyFirstCertificate,
                                                  QSslError::SelfSignedCertificate,
                                                  QSslError::SelfSignedCertificateInChain,
                                                  QSslError::CertificateUntrusted,
                                                  QSslError::UnspecifiedError};
    return faults;
}

// The module, loaded the first time a chain is checked; nullptr when it cannot be.
const TlsChainEntry* chainModule() {
    static std::once_flag once;
    static const TlsChainEntry* entry = nullptr;
    std::call_once(once, [] {
        QString from;
        QString failure;
        const auto function = reinterpret_cast<TlsChainEntryFunction>(loadProgramModule(
            programModuleCandidates(QStringLiteral("LorimelTlsChain"), QString::fromUtf8(lorimelTlsChainModulePath)),
            TlsChainEntryName, &from, &failure));
        entry = function ? function() : nullptr;
        if (entry) {
            VQX3Log::info("[%@] Certificate chains are checked by %@", TlsTrustClassName, from);
        } else {
            VQX3Log::error("[%@] No certificate chain can be checked against the extra certificates: %@",
                           TlsTrustClassName, failure);
        }
    });
    return entry;
}

} // namespace

QList<QSslError> TlsTrust::chainErrors(const QList<QSslCertificate>& chain, const QString& host,
                                       const QList<QSslCertificate>& anchors) {
    if (const TlsChainEntry* module = chainModule()) {
        return module->chainErrors(chain, host, anchors);
    }
    // Unverified: the extra certificates are not trusted.
    return {QSslError(QSslError::UnspecifiedError)};
}

QList<QSslError> TlsTrust::standingErrors(QNetworkReply* reply, const QList<QSslError>& errors,
                                          const QList<QSslCertificate>& extraCertificates) {
    if (!reply || errors.isEmpty() || extraCertificates.isEmpty()) {
        return errors;
    }
    // After a redirect the reply's address is the server being talked to now.
    const QList<QSslError> found =
        chainErrors(reply->sslConfiguration().peerCertificateChain(), reply->url().host(), extraCertificates);
    if (found.isEmpty()) {
        reply->ignoreSslErrors(errors);
        return {};
    }
    // A chain that reaches none of the extra certificates keeps the handshake's errors;
    // one that does keeps the faults found under them (an expired certificate).
    const bool reachedAnAnchor = std::none_of(
        found.begin(), found.end(), [](const QSslError& error) { return issuerFaults().contains(error.error()); });
    return reachedAnAnchor ? found : errors;
}

void TlsTrust::trustExtraCertificates(QNetworkReply* reply, const QList<QSslCertificate>& extraCertificates) {
    if (!reply || extraCertificates.isEmpty()) {
        return;
    }
    QObject::connect(
        reply, &QNetworkReply::sslErrors, reply,
        [reply, extraCertificates](const QList<QSslError>& errors) {
            standingErrors(reply, errors, extraCertificates);
        },
        Qt::DirectConnection);
}
