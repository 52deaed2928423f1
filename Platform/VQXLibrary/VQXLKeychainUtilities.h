#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

class Error;

inline const QString VQXLKeychainUtilitiesIdentityKey = QStringLiteral("VQXLKeychainUtilitiesIdentityKey");
inline const QString VQXLKeychainUtilitiesIdentityCertificateKey =
    QStringLiteral("VQXLKeychainUtilitiesIdentityCertificateKey");
inline const QString VQXLKeychainUtilitiesIdentityCertificateCMKey =
    QStringLiteral("VQXLKeychainUtilitiesIdentityCertificateCMKey");

// Operations on client identities (certificate + private key) and certificates.
// An identity is a dictionary: its id under IdentityKey, the DER certificate under
// IdentityCertificateKey and the common name under IdentityCertificateCMKey.
class VQXLKeychainUtilities {
public:
    // 0 when both are the same identity (same certificate), 1 otherwise.
    static int compareIdentity(const QVariantMap& identity, const QVariantMap& otherIdentity);
    static QVariantMap certificateProperties(const QByteArray& certificate, std::optional<Error>* error = nullptr);
    static QString certificateSHA1(const QByteArray& certificate, std::optional<Error>* error = nullptr);
    static QString certificateMD5(const QByteArray& certificate, std::optional<Error>* error = nullptr);
    static QString certificateCM(const QByteArray& certificate, std::optional<Error>* error = nullptr);
};
