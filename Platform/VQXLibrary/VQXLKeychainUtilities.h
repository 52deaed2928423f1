#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

class QUrl;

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
    // The certificate's values (VQXLCertificateValues.h); empty with an error when it
    // cannot be read.
    static QVariantMap certificateProperties(const QByteArray& certificate, std::optional<Error>* error = nullptr);
    static QString certificateSHA1(const QByteArray& certificate, std::optional<Error>* error = nullptr);
    static QString certificateMD5(const QByteArray& certificate, std::optional<Error>* error = nullptr);
    static QString certificateCM(const QByteArray& certificate, std::optional<Error>* error = nullptr);

    // Which identity answers a server's certificate request, remembered per server
    // (scheme, host and port of the URL). Kept next to the stored identities.
    static bool setClientIdentityPreferenceForURL(const QVariantMap& identity, const QUrl& url,
                                                  std::optional<Error>* error = nullptr);
    // The identity id preferred for the URL's server, or empty.
    static QString clientIdentityPreferenceForURL(const QUrl& url);
    // Forgets the URL's preference; true also when there was none. False with an error for
    // an unusable URL or when the preferences cannot be written.
    static bool removeClientIdentityPreferenceForURL(const QUrl& url, std::optional<Error>* error = nullptr);
};
