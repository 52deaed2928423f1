#include "VQXLKeychainUtilities.h"

#include "VQXLCertificateValues.h"
#include "VQXLErrorDomains.h"
#include "VQXLStoragePaths.h"

#include "Platform/Foundation/AtomicFile.h"
#include "Platform/Foundation/Error.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QUrl>

namespace {

std::optional<QSslCertificate> parse(const QByteArray& der, std::optional<Error>* error) {
    const QSslCertificate certificate(der, QSsl::Der);
    if (certificate.isNull()) {
        if (error) {
            *error = Error(VQXLKeychainUtilitiesErrorDomain, 1, QStringLiteral("The certificate cannot be read."));
        }
        return std::nullopt;
    }
    return certificate;
}

QString preferencesFile() { return VQXLStoragePaths::identitiesFolder() + QStringLiteral("/preferences.json"); }

// "scheme://host:port", or empty for a URL without a host.
QString serverKey(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) {
        return QString();
    }
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("http") ? 80 : 443);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

QJsonObject readPreferences() {
    QFile file(preferencesFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writePreferences(const QJsonObject& preferences, std::optional<Error>* error) {
    QDir().mkpath(VQXLStoragePaths::identitiesFolder());
    if (AtomicFile::write(preferencesFile(), QJsonDocument(preferences).toJson())) {
        return true;
    }
    if (error) {
        *error =
            Error(VQXLKeychainUtilitiesErrorDomain, 3, QStringLiteral("The identity preferences cannot be saved."));
    }
    return false;
}

bool checkedKey(const QUrl& url, QString* key, std::optional<Error>* error) {
    *key = serverKey(url);
    if (key->isEmpty()) {
        if (error) {
            *error = Error(VQXLKeychainUtilitiesErrorDomain, 0, QStringLiteral("The URL names no server."));
        }
        return false;
    }
    return true;
}

} // namespace

int VQXLKeychainUtilities::compareIdentity(const QVariantMap& identity, const QVariantMap& otherIdentity) {
    const QByteArray a = identity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray();
    const QByteArray b = otherIdentity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray();
    return !a.isEmpty() && a == b ? 0 : 1;
}

QVariantMap VQXLKeychainUtilities::certificateProperties(const QByteArray& certificate, std::optional<Error>* error) {
    if (!parse(certificate, error)) {
        return {};
    }
    const auto values = VQXLCertificateValues::valuesOfCertificate(certificate);
    if (!values) {
        if (error) {
            *error = Error(VQXLKeychainUtilitiesErrorDomain, 1, QStringLiteral("The certificate cannot be read."));
        }
        return {};
    }
    return *values;
}

QString VQXLKeychainUtilities::certificateSHA1(const QByteArray& certificate, std::optional<Error>* error) {
    const auto parsed = parse(certificate, error);
    return parsed ? QString::fromLatin1(parsed->digest(QCryptographicHash::Sha1).toHex()) : QString();
}

QString VQXLKeychainUtilities::certificateMD5(const QByteArray& certificate, std::optional<Error>* error) {
    const auto parsed = parse(certificate, error);
    return parsed ? QString::fromLatin1(parsed->digest(QCryptographicHash::Md5).toHex()) : QString();
}

QString VQXLKeychainUtilities::certificateCM(const QByteArray& certificate, std::optional<Error>* error) {
    const auto parsed = parse(certificate, error);
    return parsed ? parsed->subjectInfo(QSslCertificate::CommonName).value(0) : QString();
}

bool VQXLKeychainUtilities::setClientIdentityPreferenceForURL(const QVariantMap& identity, const QUrl& url,
                                                              std::optional<Error>* error) {
    QString key;
    if (!checkedKey(url, &key, error)) {
        return false;
    }
    const QString id = identity.value(VQXLKeychainUtilitiesIdentityKey).toString();
    if (id.isEmpty()) {
        if (error) {
            *error = Error(VQXLKeychainUtilitiesErrorDomain, 1, QStringLiteral("The identity has no id."));
        }
        return false;
    }
    QJsonObject preferences = readPreferences();
    preferences.insert(key, id);
    return writePreferences(preferences, error);
}

QString VQXLKeychainUtilities::clientIdentityPreferenceForURL(const QUrl& url) {
    const QString key = serverKey(url);
    return key.isEmpty() ? QString() : readPreferences().value(key).toString();
}

bool VQXLKeychainUtilities::removeClientIdentityPreferenceForURL(const QUrl& url, std::optional<Error>* error) {
    QString key;
    if (!checkedKey(url, &key, error)) {
        return false;
    }
    QJsonObject preferences = readPreferences();
    if (!preferences.contains(key)) {
        return true;
    }
    preferences.remove(key);
    return writePreferences(preferences, error);
}
