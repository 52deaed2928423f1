#include "VQXLGimloAccountDiscoverer.h"

#include "VQXLConfigurationRetriever.h"
#include "VQXLEmailValidator.h"
#include "VQXLErrorDomains.h"

#include "Platform/Desktop/TlsTrust.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Provisioning/SimulatedProvisioning.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

VQXLGimloAccountDiscoverer::VQXLGimloAccountDiscoverer(QObject* parent) : QObject(parent) {}

void VQXLGimloAccountDiscoverer::discoverConferencePortalURIWithEmailAddress(
    const QString& emailAddress, const QString& lorimelMeetingAccountDiscoveryURL, Completion completion) {
    QPointer<VQXLGimloAccountDiscoverer> guard(this);
    auto finish = [guard, completion](QUrl portal, std::optional<Error> error) {
        dispatchMain([guard, completion, portal, error] {
            if (guard && completion) {
                completion(portal, error);
            }
        });
    };
    auto error = [](int code, const QString& text) { return Error(VQXLGimloAccountDiscovererErrorDomain, code, text); };
    if (!VQXLEmailValidator::isValidEmailAddress(emailAddress)) {
        finish({}, error(VQXLGimloAccountDiscovererErrorInvalidArguments, QStringLiteral("Invalid e-mail address.")));
        return;
    }
    auto& simulation = SimulatedProvisioning::shared();
    if (simulation.discover(emailAddress)) {
        const QString portal = simulation.gimloPortalForEmail(emailAddress);
        if (portal.isEmpty() || !simulation.user(emailAddress)) {
            finish({}, error(portal.isEmpty() ? VQXLGimloAccountDiscovererErrorNoService
                                              : VQXLGimloAccountDiscovererErrorNoAccount,
                             QStringLiteral("No online-meetings account.")));
        } else {
            finish(QUrl(portal), std::nullopt);
        }
        return;
    }
    QUrl url = VQXLConfigurationRetriever::normalizedAddress(lorimelMeetingAccountDiscoveryURL);
    if (url.isEmpty()) {
        finish({}, error(VQXLGimloAccountDiscovererErrorNoService, QStringLiteral("No discovery address.")));
        return;
    }
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("email"), emailAddress);
    url.setQuery(query);
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(15000);
    QNetworkReply* reply = m_network->get(request);
    TlsTrust::trustExtraCertificates(reply, VQXLConfigurationRetriever::trustedExtraCertificates());
    connect(reply, &QNetworkReply::finished, this, [reply, finish, error] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status == 404) {
            finish({}, error(VQXLGimloAccountDiscovererErrorNoAccount, QStringLiteral("No online-meetings account.")));
            return;
        }
        if (reply->error() != QNetworkReply::NoError) {
            finish({}, error(VQXLGimloAccountDiscovererErrorConnection, reply->errorString()));
            return;
        }
        const QUrl portal(
            QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("portalUrl")).toString());
        if (!portal.isValid() || portal.host().isEmpty()) {
            finish({}, error(VQXLGimloAccountDiscovererErrorNoAccount, QStringLiteral("No online-meetings account.")));
        } else {
            finish(portal, std::nullopt);
        }
    });
}
