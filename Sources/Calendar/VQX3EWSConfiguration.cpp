#include "VQX3EWSConfiguration.h"

#include "VQX3EWSCertificateManager.h"
#include "VQX3EWSCredentialProvider.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Platform/VQXLibrary/VQXLUserAgentInfoGenerator.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"

std::optional<VQX3EWSConfiguration>
VQX3EWSConfiguration::make(const QString& server, const QString& domain, bool enabled, const QString& userAgentHeader,
                           std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider,
                           std::shared_ptr<VQX3EWSCertificateManager> certificateManager) {
    const QString operation =
        QStringLiteral("initWithServer:domain:enabled:userAgentHeader:credentialProvider:certificateManager:");
    const std::pair<bool, const char*> checks[] = {{!server.isNull(), "server"},
                                                   {!domain.isNull(), "domain"},
                                                   {!userAgentHeader.isNull(), "userAgentHeader"},
                                                   {bool(credentialProvider), "credentialProvider"},
                                                   {bool(certificateManager), "certificateManager"}};
    for (const auto& [present, name] : checks) {
        if (!present) {
            VQX3Log::invalidParameter(ClassName, operation, QString::fromLatin1(name));
            return std::nullopt;
        }
    }
    VQX3EWSConfiguration configuration;
    configuration.server = server.trimmed();
    configuration.domain = domain.trimmed();
    configuration.enabled = enabled;
    configuration.userAgentHeader = userAgentHeader;
    configuration.credentialProvider = std::move(credentialProvider);
    configuration.certificateManager = std::move(certificateManager);
    configuration.autodiscoverURLs = autodiscoverURLsWithDomain(configuration.domain);
    return configuration;
}

std::optional<VQX3EWSConfiguration>
VQX3EWSConfiguration::defaultConfiguration(const std::shared_ptr<VQXLClient>& client) {
    const auto manager = client ? client->configurationManager() : nullptr;
    const auto data = manager ? manager->configurationData() : nullptr;
    const auto text = [&](const char* item) {
        const QVariant value =
            data ? data->valueForKeyPath(QStringLiteral("ewsConfiguration.") + QLatin1String(item)) : QVariant();
        // An item provisioned empty reads as empty text, never as no text.
        const QString text = value.isValid() ? value.toString() : QString();
        return text.isNull() ? QStringLiteral("") : text;
    };
    const QString server = text("ewsServerAddress");
    const QString domain = text("ewsDomain");
    const bool enabled = data && data->valueForKeyPath(QStringLiteral("ewsConfiguration.ewsEnabled")).toBool();
    const auto generator = manager ? manager->userAgentInfoGenerator() : nullptr;
    QString userAgent = generator ? generator->userAgentName() : QString();
    if (userAgent.isNull()) {
        userAgent = QStringLiteral("");
    }
    auto credentialProvider =
        VQX3EWSCredentialProvider::make(client ? client->ewsCredentialProviderProxy() : nullptr, domain.trimmed());
    if (!credentialProvider) {
        VQX3Log::error(QStringLiteral("[%@] No calendar credential provider in the client library"), ClassName);
    }
    auto configuration = make(server, domain, enabled, userAgent, std::move(credentialProvider),
                              std::make_shared<VQX3EWSCertificateManager>(client));
    if (configuration) {
        configuration->tlsVersionProvisioned =
            data && data->valueForKeyPath(QStringLiteral("administrationConfiguration.tlsVersion")).toBool();
    }
    return configuration;
}

QString VQX3EWSConfiguration::description() const {
    return QStringLiteral("{ Enabled=%1 Server='%2' Domain='%3' }").arg(int(enabled)).arg(server, domain);
}

QList<QUrl> VQX3EWSConfiguration::autodiscoverURLsWithDomain(const QString& domain) {
    if (domain.isEmpty()) {
        return {};
    }
    QList<QUrl> urls;
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("http")}) {
        for (const QString& host :
             {QStringLiteral("autodiscover.") + domain, domain, QStringLiteral("email.") + domain}) {
            QUrl url;
            url.setScheme(scheme);
            url.setHost(host);
            url.setPath(QStringLiteral("/autodiscover/autodiscover.svc"));
            urls.append(url);
        }
    }
    return urls;
}
