#pragma once

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class KXCredentialProvider;

// How one download answers the server's credential challenges.
class KXDownloadServiceConfiguration {
public:
    explicit KXDownloadServiceConfiguration(std::shared_ptr<KXCredentialProvider> credentialProvider = nullptr)
        : m_credentialProvider(std::move(credentialProvider)) {}
    std::shared_ptr<KXCredentialProvider> credentialProvider() const { return m_credentialProvider; }

private:
    std::shared_ptr<KXCredentialProvider> m_credentialProvider;
};

// A running download; cancel() ends it, after which its completion never runs.
class KXDownloadHandle {
public:
    virtual ~KXDownloadHandle() = default;
    virtual void cancel() = 0;
};

// Fetches files over https into a folder. A file of a simulated portal is served by
// the simulated deployment, asking the configuration's provider for a credential when
// the file is protected; any other address is fetched from the network, where a Basic
// challenge of the server goes to the provider (its failure count rising with each
// refused answer) and its credential to that server only. The completion comes once,
// later, on the main thread, with the downloaded file's path or an error.
class KXDownloadService : public std::enable_shared_from_this<KXDownloadService> {
public:
    using Completion = std::function<void(const QString& filePath, const std::optional<Error>& error)>;
    inline static const QString ErrorDomain = QStringLiteral("KXDownloadServiceErrorDomain");
    // Error codes of the domain: not https, not found, refused credentials, I/O.
    static constexpr int NotSecureCode = 1;
    static constexpr int NotFoundCode = 404;
    static constexpr int UnauthorizedCode = 401;
    static constexpr int WriteFailedCode = 5;
    static constexpr int TransferTimeoutMilliseconds = 30000;

    static std::shared_ptr<KXDownloadService> create() { return std::make_shared<KXDownloadService>(); }
    // Certificate authorities trusted beside the system's for network downloads.
    static void setAdditionalCaCertificates(const QList<QSslCertificate>& certificates);

    std::shared_ptr<KXDownloadHandle>
    downloadFileFromUrlWithConfiguration(const std::shared_ptr<KXDownloadServiceConfiguration>& configuration,
                                         const QUrl& sourceURL, const QString& destinationDirectory,
                                         Completion completionHandler);
};
