#include "VQXLKeychainUtilities.h"

#include "VQXLErrorDomains.h"

#include "Platform/Foundation/Error.h"

#include <QSslCertificate>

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

} // namespace

int VQXLKeychainUtilities::compareIdentity(const QVariantMap& identity, const QVariantMap& otherIdentity) {
    const QByteArray a = identity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray();
    const QByteArray b = otherIdentity.value(VQXLKeychainUtilitiesIdentityCertificateKey).toByteArray();
    return !a.isEmpty() && a == b ? 0 : 1;
}

QVariantMap VQXLKeychainUtilities::certificateProperties(const QByteArray& certificate, std::optional<Error>* error) {
    const auto parsed = parse(certificate, error);
    if (!parsed) {
        return {};
    }
    return {{QStringLiteral("subject"), parsed->subjectDisplayName()},
            {QStringLiteral("issuer"), parsed->issuerDisplayName()},
            {QStringLiteral("serialNumber"), QString::fromLatin1(parsed->serialNumber())},
            {QStringLiteral("notBefore"), parsed->effectiveDate()},
            {QStringLiteral("notAfter"), parsed->expiryDate()}};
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
