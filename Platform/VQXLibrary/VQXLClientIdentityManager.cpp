#include "VQXLClientIdentityManager.h"

#include "VQXLErrorDomains.h"
#include "VQXLKeychainUtilities.h"
#include "VQXLStoragePaths.h"

#include "Platform/Desktop/SecretStore.h"
#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Error.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

namespace {

void setError(std::optional<Error>* target, const QString& domain, int code, const QString& text) {
    if (target) {
        *target = Error(domain, code, text);
    }
}

QVariantMap identityOf(const QByteArray& der) {
    return {{VQXLKeychainUtilitiesIdentityKey, VQXLKeychainUtilities::certificateSHA1(der)},
            {VQXLKeychainUtilitiesIdentityCertificateKey, der},
            {VQXLKeychainUtilitiesIdentityCertificateCMKey, VQXLKeychainUtilities::certificateCM(der)}};
}

QString selectionFile() { return VQXLStoragePaths::identitiesFolder() + QStringLiteral("/selected"); }

} // namespace

template <typename F>
void VQXLClientIdentityManager::notify(F call) {
    std::weak_ptr<int> alive = m_alive;
    for (const auto& weak : m_delegates) {
        dispatchMain([this, alive, weak, call] {
            if (alive.expired()) {
                return;
            }
            if (const auto delegate = weak.lock()) {
                call(*delegate, *this);
            }
        });
    }
}

void VQXLClientIdentityManager::addDelegate(const std::shared_ptr<VQXLClientIdentityManagerDelegate>& delegate) {
    m_delegates.push_back(delegate);
}

std::optional<QList<QVariantMap>> VQXLClientIdentityManager::loadIdentities(std::optional<Error>* error) const {
    QDir folder(VQXLStoragePaths::identitiesFolder());
    QList<QVariantMap> identities;
    if (!folder.exists()) {
        return identities;
    }
    const QStringList files = folder.entryList({QStringLiteral("*.der")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorStorage,
                     file.errorString());
            return std::nullopt;
        }
        identities.append(identityOf(file.readAll()));
    }
    return identities;
}

QVariantMap VQXLClientIdentityManager::storeCertificate(const QByteArray& der, std::optional<Error>* error) {
    const QVariantMap identity = identityOf(der);
    const QString id = identity.value(VQXLKeychainUtilitiesIdentityKey).toString();
    QDir().mkpath(VQXLStoragePaths::identitiesFolder());
    const QString path = VQXLStoragePaths::identitiesFolder() + QLatin1Char('/') + id + QStringLiteral(".der");
    if (!AtomicFile::write(path, der)) {
        setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorStorage,
                 QStringLiteral("The certificate cannot be stored."));
        return {};
    }
    return identity;
}

void VQXLClientIdentityManager::importIdentitiesFromPKCS12File(const QString& path, const VQXLPasswordString& password,
                                                               ImportCompletion completion) {
    const auto fail = [&completion](const QString& domain, int code, const QString& text) {
        dispatchMain([completion = std::move(completion), error = Error(domain, code, text)] {
            if (completion) {
                completion({}, error);
            }
        });
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorInvalidFile, file.errorString());
        return;
    }
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
    if (!QSslCertificate::importPkcs12(&file, &key, &certificate, &chain, password.string().toUtf8()) ||
        certificate.isNull()) {
        fail(VQXLOSStatusErrorDomain, VQXLOSStatusPKCS12VerifyFailure,
             QStringLiteral("The file's password is wrong or missing."));
        return;
    }
    // The private key goes to the Secret Service first; the certificate is kept once it is there.
    const QByteArray der = certificate.toDer();
    const QString id = VQXLKeychainUtilities::certificateSHA1(der);
    SecretStore::store(SecretService, id, QString::fromLatin1(key.toPem()),
                       [der, completion = std::move(completion)](bool succeeded, const QString& errorText) {
                           std::optional<Error> error;
                           QVariantMap identity;
                           if (!succeeded) {
                               setError(&error, VQXLClientIdentityManagerErrorDomain,
                                        VQXLClientIdentityManagerErrorStorage, errorText);
                           } else {
                               identity = storeCertificate(der, &error);
                           }
                           if (completion) {
                               completion(identity.isEmpty() ? QList<QVariantMap>() : QList<QVariantMap>{identity},
                                          error);
                           }
                       });
}

namespace {
const QString StagedKeyKey = QStringLiteral("VQXLClientIdentityManagerStagedPrivateKey");
} // namespace

QList<QVariantMap> VQXLClientIdentityManager::stageIdentitiesFromPKCS12File(const QString& path,
                                                                            const VQXLPasswordString& password,
                                                                            std::optional<Error>* error) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorInvalidFile,
                 file.errorString());
        return {};
    }
    QSslKey key;
    QSslCertificate certificate;
    QList<QSslCertificate> chain;
    if (!QSslCertificate::importPkcs12(&file, &key, &certificate, &chain, password.string().toUtf8()) ||
        certificate.isNull()) {
        setError(error, VQXLOSStatusErrorDomain, VQXLOSStatusPKCS12VerifyFailure,
                 QStringLiteral("The file's password is wrong or missing."));
        return {};
    }
    QVariantMap identity = identityOf(certificate.toDer());
    identity.insert(StagedKeyKey, key.toPem());
    return {identity};
}

bool VQXLClientIdentityManager::isStaged(const QVariantMap& identity) { return identity.contains(StagedKeyKey); }

void VQXLClientIdentityManager::installStagedIdentity(const QVariantMap& staged, ImportCompletion completion) {
    const QByteArray der = staged.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray();
    const QByteArray pem = staged.value(StagedKeyKey).toByteArray();
    if (der.isEmpty() || pem.isEmpty()) {
        dispatchMain([completion = std::move(completion)] {
            if (completion) {
                completion({}, Error(VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorInvalidFile,
                                     QStringLiteral("Nothing is staged.")));
            }
        });
        return;
    }
    const QString id = VQXLKeychainUtilities::certificateSHA1(der);
    SecretStore::store(SecretService, id, QString::fromLatin1(pem),
                       [der, completion = std::move(completion)](bool succeeded, const QString& errorText) {
                           std::optional<Error> error;
                           QVariantMap identity;
                           if (!succeeded) {
                               setError(&error, VQXLClientIdentityManagerErrorDomain,
                                        VQXLClientIdentityManagerErrorStorage, errorText);
                           } else {
                               identity = storeCertificate(der, &error);
                           }
                           if (completion) {
                               completion(identity.isEmpty() ? QList<QVariantMap>() : QList<QVariantMap>{identity},
                                          error);
                           }
                       });
}

QVariantMap VQXLClientIdentityManager::importIdentityFromCERFile(const QString& path, std::optional<Error>* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorInvalidFile,
                 file.errorString());
        return {};
    }
    const QByteArray bytes = file.readAll();
    QSslCertificate certificate(bytes, QSsl::Pem);
    if (certificate.isNull()) {
        certificate = QSslCertificate(bytes, QSsl::Der);
    }
    if (certificate.isNull()) {
        setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorInvalidFile,
                 QStringLiteral("The file holds no certificate."));
        return {};
    }
    const QByteArray der = certificate.toDer();
    const QString id = VQXLKeychainUtilities::certificateSHA1(der);
    if (QFile::exists(VQXLStoragePaths::identitiesFolder() + QLatin1Char('/') + id + QStringLiteral(".der"))) {
        setError(error, VQXLOSStatusErrorDomain, VQXLOSStatusDuplicateItem, QStringLiteral("The item already exists."));
        return {};
    }
    return storeCertificate(der, error);
}

bool VQXLClientIdentityManager::setIdentity(const QVariantMap& identity, bool persistent, std::optional<Error>* error) {
    if (identity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray().isEmpty()) {
        setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorNotFound,
                 QStringLiteral("No identity was given."));
        return false;
    }
    m_identity = identity;
    if (persistent) {
        QDir().mkpath(VQXLStoragePaths::identitiesFolder());
        if (!AtomicFile::write(selectionFile(), identity.value(VQXLKeychainUtilitiesIdentityKey).toString().toUtf8())) {
            setError(error, VQXLClientIdentityManagerErrorDomain, VQXLClientIdentityManagerErrorStorage,
                     QStringLiteral("The choice cannot be stored."));
            return false;
        }
    }
    notify([](VQXLClientIdentityManagerDelegate& d, VQXLClientIdentityManager& manager) {
        d.clientIdentityManagerDidChangeClientIdentity(manager);
    });
    checkExpiry();
    return true;
}

void VQXLClientIdentityManager::checkExpiry() {
    const QSslCertificate certificate(m_identity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray(),
                                      QSsl::Der);
    if (certificate.isNull()) {
        return;
    }
    const qint64 days = qMax<qint64>(0, Clock::current().now().daysTo(certificate.expiryDate()));
    if (days <= ExpiryWarningDays) {
        notify([days](VQXLClientIdentityManagerDelegate& d, VQXLClientIdentityManager& manager) {
            d.clientIdentityManagerClientIdentityWillExpireInDays(manager, int(days));
        });
    }
}

void VQXLClientIdentityManager::reportExpiryInDays(int days) {
    const int remaining = qMax(0, days);
    notify([remaining](VQXLClientIdentityManagerDelegate& d, VQXLClientIdentityManager& manager) {
        d.clientIdentityManagerClientIdentityWillExpireInDays(manager, remaining);
    });
}

void VQXLClientIdentityManager::removeIdentity() {
    m_identity.clear();
    QFile::remove(selectionFile());
    notify([](VQXLClientIdentityManagerDelegate& d, VQXLClientIdentityManager& manager) {
        d.clientIdentityManagerDidRemoveClientIdentity(manager);
    });
}

void VQXLClientIdentityManager::wipe() {
    std::optional<Error> ignored;
    if (const auto identities = loadIdentities(&ignored)) {
        for (const QVariantMap& identity : *identities) {
            SecretStore::remove(SecretService, identity.value(VQXLKeychainUtilitiesIdentityKey).toString(), {});
        }
    }
    m_identity.clear();
    QDir(VQXLStoragePaths::identitiesFolder()).removeRecursively();
}
