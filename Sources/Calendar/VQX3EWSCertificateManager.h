#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QObject;

// A client certificate with its private key, as the TLS configuration takes it.
struct VQX3EWSClientIdentity {
    QSslCertificate certificate;
    QSslKey privateKey;
};

// The calendar client's one point for certificates. The certificates themselves are
// the client library's: its trust store decides which servers are trusted, and it
// holds the user's client identity.
class VQXLClient;

class VQX3EWSCertificateManager : public std::enable_shared_from_this<VQX3EWSCertificateManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSCertificateManager");
    using IdentitySource = std::function<std::optional<VQX3EWSClientIdentity>()>;

    // Over the client library the signed-in user's identity is kept in (none: no
    // identity but a source's).
    explicit VQX3EWSCertificateManager(std::weak_ptr<VQXLClient> client = {});

    // Completions run in the context object's thread, or the main thread when none is
    // given; the work itself runs on the main thread.
    void removeClientIdentityPreferenceForURL(const QUrl& URL, QObject* queue, std::function<void()> completionHandler);
    void requestClientIdentityWithOperationQueue(
        QObject* queue, std::function<void(const std::optional<VQX3EWSClientIdentity>&)> completionHandler);

    // Where the client identity comes from; without a source, the client library's
    // identity of the signed-in user (none when it has none or there is no client).
    void setIdentitySource(IdentitySource source) { m_identitySource = std::move(source); }

    // The roots the client library trusts besides the system's (TlsTrust checks a
    // server's chain against them when the handshake reports errors).
    QList<QSslCertificate> trustedCertificates() const;
    // The TLS layer has already checked the chain against the system's roots, the dates
    // and the host name, and the chain was not anchored in the trusted certificates
    // either; its findings become an error of the SDK's certificate codes, or nothing
    // when there were none. Nothing is ignored here.
    static std::optional<Error> validateSslErrors(const QList<QSslError>& errors);

private:
    const std::weak_ptr<VQXLClient> m_client;
    IdentitySource m_identitySource;
};
