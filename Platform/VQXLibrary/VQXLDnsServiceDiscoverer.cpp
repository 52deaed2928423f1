#include "VQXLDnsServiceDiscoverer.h"

#include "VQXLConfigurationRetriever.h"
#include "VQXLEmailValidator.h"
#include "VQXLErrorDomains.h"

#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

VQXLDnsServiceDiscoverer::VQXLDnsServiceDiscoverer(QObject* parent) : QObject(parent) {}

QList<std::shared_ptr<VQXLAutoDiscoveryProfile>>
VQXLDnsServiceDiscoverer::profilesFromDocument(const QByteArray& document) {
    QList<std::shared_ptr<VQXLAutoDiscoveryProfile>> profiles;
    for (const QJsonValue& entry :
         QJsonDocument::fromJson(document).object().value(QStringLiteral("profiles")).toArray()) {
        const QString name = entry.toObject().value(QStringLiteral("name")).toString();
        const QUrl url =
            VQXLConfigurationRetriever::normalizedAddress(entry.toObject().value(QStringLiteral("url")).toString());
        if (!name.isEmpty() && url.isValid() && !url.isEmpty()) {
            profiles.append(std::make_shared<VQXLAutoDiscoveryProfile>(name, url));
        }
    }
    return profiles;
}

void VQXLDnsServiceDiscoverer::discover(const QString& emailAddress, Completion completion) {
    const int generation = ++m_generation;
    QPointer<VQXLDnsServiceDiscoverer> guard(this);
    auto finish = [guard, generation, completion](QList<std::shared_ptr<VQXLAutoDiscoveryProfile>> profiles,
                                                  std::optional<Error> error) {
        dispatchMain([=] {
            if (guard && guard->m_generation == generation && completion) {
                completion(profiles, error);
            }
        });
    };
    if (!VQXLEmailValidator::isValidEmailAddress(emailAddress)) {
        finish({}, Error(VQXLDnsServiceDiscovererErrorDomain, VQXLDnsServiceDiscovererErrorInvalidAddress,
                         QStringLiteral("The e-mail address is not valid.")));
        return;
    }
    const QString domain = emailAddress.mid(emailAddress.lastIndexOf(QLatin1Char('@')) + 1).toLower();
    if (const auto found = SimulatedProvisioning::shared().discover(emailAddress)) {
        QList<std::shared_ptr<VQXLAutoDiscoveryProfile>> profiles;
        for (const auto& [name, url] : *found) {
            profiles.append(std::make_shared<VQXLAutoDiscoveryProfile>(name, url));
        }
        finish(profiles, std::nullopt);
        return;
    }
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(QUrl(QStringLiteral("https://%1/.well-known/lorimel-discovery.json").arg(domain)));
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_network->get(request);
    TlsTrust::trustExtraCertificates(reply, VQXLConfigurationRetriever::trustedExtraCertificates());
    connect(reply, &QNetworkReply::finished, this, [reply, finish] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError &&
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 404) {
            finish({}, Error(VQXLDnsServiceDiscovererErrorDomain, VQXLDnsServiceDiscovererErrorConnection,
                             reply->errorString()));
            return;
        }
        const auto profiles = profilesFromDocument(reply->readAll());
        if (profiles.isEmpty()) {
            finish({}, Error(VQXLDnsServiceDiscovererErrorDomain, VQXLDnsServiceDiscovererErrorNoService,
                             QStringLiteral("No settings were found for this e-mail address.")));
        } else {
            finish(profiles, std::nullopt);
        }
    });
}
