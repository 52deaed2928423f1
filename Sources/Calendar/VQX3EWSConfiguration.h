#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class VQX3EWSCertificateManager;
class VQX3EWSCredentialProvider;
class VQXLClient;

// The calendar client's settings for one run of the service: never changed once made.
// The first three members are all a session needs.
struct VQX3EWSConfiguration {
    inline static const QString ClassName = QStringLiteral("VQX3EWSConfiguration");

    QString userAgentHeader;
    std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider;
    std::shared_ptr<VQX3EWSCertificateManager> certificateManager;
    // Trimmed; either may be empty.
    QString server;
    QString domain;
    bool enabled = false;
    QList<QUrl> autodiscoverURLs;
    // The provisioned TLS floor (administrationConfiguration.tlsVersion), as logged when
    // a session starts: TLS 1.2 is the floor in force either way.
    bool tlsVersionProvisioned = false;

    // Every object argument is required (a missing one is logged and gives nothing).
    static std::optional<VQX3EWSConfiguration> make(const QString& server, const QString& domain, bool enabled,
                                                    const QString& userAgentHeader,
                                                    std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider,
                                                    std::shared_ptr<VQX3EWSCertificateManager> certificateManager);
    // From the client library's provisioned configuration, read now (nothing
    // provisioned without a client).
    static std::optional<VQX3EWSConfiguration> defaultConfiguration(const std::shared_ptr<VQXLClient>& client);

    // A configured server, or a configured domain (and so its autodiscover addresses).
    bool isValid() const { return !server.isEmpty() || (!domain.isEmpty() && !autodiscoverURLs.isEmpty()); }
    bool isEnabled() const { return enabled; }
    QString description() const;

    // The six autodiscover addresses of a domain: https to "autodiscover.<domain>", the
    // domain and "email.<domain>", then the same over http. Empty for an empty domain.
    static QList<QUrl> autodiscoverURLsWithDomain(const QString& domain);
};
