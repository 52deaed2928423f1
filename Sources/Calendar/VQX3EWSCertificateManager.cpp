#include "VQX3EWSCertificateManager.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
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
    dispatchMain([source, target, queueGiven, completion = std::move(completionHandler)] {
        std::optional<VQX3EWSClientIdentity> identity = source ? source() : std::nullopt;
        VQX3EWSCertificateManagerRun(queueGiven, target, [completion, identity] { completion(identity); });
    });
}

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
