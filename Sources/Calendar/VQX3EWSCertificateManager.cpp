#include "VQX3EWSCertificateManager.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLClientIdentityManager.h"
#include "Platform/VQXLibrary/VQXLConfigurationRetriever.h"
#include "Platform/VQXLibrary/VQXLKeychainUtilities.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

namespace {

void VQX3EWSCertificateManagerRun(bool queueGiven, const QPointer<QObject>& queue, std::function<void()> work) {
    if (!queueGiven) {
        dispatchMain(std::move(work));
    } else if (queue) {
        QMetaObject::invokeMethod(queue, std::move(work), Qt::QueuedConnection);
    }
}

// The private key of a stored identity, as the identity manager keeps it (PEM).
QSslKey VQX3EWSCertificateManagerKey(const QString& pem) {
    const QByteArray bytes = pem.toLatin1();
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(bytes, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) {
            return key;
        }
    }
    return {};
}

// The client library's identity of the signed-in user: its certificate from the identity
// record, its private key from the Secret Service. None without a record, a certificate
// or a key.
void VQX3EWSCertificateManagerClientLibraryIdentity(
    const std::shared_ptr<VQXLClient>& client,
    std::function<void(const std::optional<VQX3EWSClientIdentity>&)> completion) {
    const auto identities = client ? client->identityManager() : nullptr;
    const QVariantMap record = identities ? identities->identity() : QVariantMap();
    const QString identifier = record.value(VQXLKeychainUtilitiesIdentityKey).toString();
    const QSslCertificate certificate(record.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray(),
                                      QSsl::Der);
    if (identifier.isEmpty() || certificate.isNull()) {
        completion(std::nullopt);
        return;
    }
    SecretStore::lookup(VQXLClientIdentityManager::SecretService, identifier,
                        [certificate, completion](std::optional<QString> secret, const QString& errorText) {
                            const QSslKey key = secret ? VQX3EWSCertificateManagerKey(*secret) : QSslKey();
                            if (key.isNull()) {
                                VQX3Log::error(QStringLiteral("[%@] Client identity has no private key: %@"),
                                               VQX3EWSCertificateManager::ClassName,
                                               errorText.isEmpty() ? QStringLiteral("none stored") : errorText);
                                completion(std::nullopt);
                                return;
                            }
                            completion(VQX3EWSClientIdentity{certificate, key});
                        });
}

} // namespace

void VQX3EWSCertificateManager::removeClientIdentityPreferenceForURL(const QUrl& URL, QObject* queue,
                                                                     std::function<void()> completionHandler) {
    if (URL.isEmpty()) {
        VQX3Log::invalidParameter(
            ClassName, QStringLiteral("removeClientIdentityPreferenceForURL:operationQueue:completionHandler:"),
            QStringLiteral("URL"));
        return;
    }
    std::weak_ptr<VQX3EWSCertificateManager> weak = weak_from_this();
    QPointer<QObject> target(queue);
    const bool queueGiven = queue != nullptr;
    dispatchMain([weak, URL, target, queueGiven, completion = std::move(completionHandler)] {
        if (weak.expired()) {
            return;
        }
        std::optional<Error> error;
        if (!VQXLKeychainUtilities::removeClientIdentityPreferenceForURL(URL, &error)) {
            VQX3Log::error(QStringLiteral("[%@] Failed to remove identity preference for URL: %@"), ClassName,
                           VQX3RichObjectsDescriptions::maskedURLString(URL));
        }
        if (completion) {
            VQX3EWSCertificateManagerRun(queueGiven, target, completion);
        }
    });
}

void VQX3EWSCertificateManager::requestClientIdentityWithOperationQueue(
    QObject* queue, std::function<void(const std::optional<VQX3EWSClientIdentity>&)> completionHandler) {
    if (!completionHandler) {
        VQX3Log::invalidParameter(ClassName,
                                  QStringLiteral("requestClientIdentityWithOperationQueue:completionHandler:"),
                                  QStringLiteral("completionHandler"));
        return;
    }
    QPointer<QObject> target(queue);
    const bool queueGiven = queue != nullptr;
    IdentitySource source = m_identitySource;
    dispatchMain([source, client = m_client, target, queueGiven, completion = std::move(completionHandler)] {
        auto answer = [target, queueGiven, completion](const std::optional<VQX3EWSClientIdentity>& identity) {
            VQX3EWSCertificateManagerRun(queueGiven, target, [completion, identity] { completion(identity); });
        };
        if (source) {
            answer(source());
            return;
        }
        VQX3EWSCertificateManagerClientLibraryIdentity(client.lock(), std::move(answer));
    });
}

VQX3EWSCertificateManager::VQX3EWSCertificateManager(std::weak_ptr<VQXLClient> client) : m_client(std::move(client)) {}

QList<QSslCertificate> VQX3EWSCertificateManager::trustedCertificates() const {
    return VQXLConfigurationRetriever::additionalCaCertificates();
}

std::optional<Error> VQX3EWSCertificateManager::validateSslErrors(const QList<QSslError>& errors) {
    if (errors.isEmpty()) {
        return std::nullopt;
    }
    const QSslError& first = errors.first();
    int code = 700; // the chain cannot be trusted
    switch (first.error()) {
    case QSslError::CertificateExpired:
        code = 702;
        break;
    case QSslError::CertificateRevoked:
        code = 704;
        break;
    default:
        break;
    }
    return Error(KXErrorDomain, code, first.errorString());
}
