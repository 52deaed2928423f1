#pragma once

#include "VQX3EWSRequest.h"
#include "VQX3EWSResponse.h"

#include <QUrl>

#include <optional>

class VQX3EWSServerInfo;

// Autodiscover GetUserSettings of the internal and external EWS URLs for a mailbox.
class VQX3EWSAutodiscoverRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSAutodiscoverRequest");

    VQX3EWSAutodiscoverRequest(const VQX3EWSServerInfo& serverInfo, const QString& email);
    QString className() const override { return ClassName; }
    std::shared_ptr<VQX3EWSResponse> createResponse() override;
    // Only 301 and 302 are followed, with the body written anew for the new address.
    std::optional<VQX3EWSRedirect> createRedirectRequest(const QUrl& proposedURL, int statusCode) override;

    static QByteArray body(const QUrl& URL, const QString& version, const QString& email);

private:
    QString m_version;
    QString m_email;
};

class VQX3EWSAutodiscoverResponse : public VQX3EWSResponse {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSAutodiscoverResponse");
    using VQX3EWSResponse::VQX3EWSResponse;
    QString className() const override { return ClassName; }
    std::optional<Error> parseXMLData(const VQX3EWSXMLNode& root) override;

    const QUrl& redirectionURL() const { return m_redirectionURL; }
    const QString& redirectionEmail() const { return m_redirectionEmail; }
    std::optional<quint32> serverVersion() const { return m_serverVersion; }
    const QUrl& internalURL() const { return m_internalURL; }
    const QUrl& externalURL() const { return m_externalURL; }

private:
    QUrl m_redirectionURL;
    QString m_redirectionEmail;
    std::optional<quint32> m_serverVersion;
    QUrl m_internalURL;
    QUrl m_externalURL;
};

// The one thing asked of an autodiscover address over plain http: where it redirects.
// A GET without body, address or credentials; the redirect is recorded, never followed.
class VQX3EWSAutodiscoverRedirectLookupRequest : public VQX3EWSRequest {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EWSAutodiscoverRedirectLookupRequest");

    explicit VQX3EWSAutodiscoverRedirectLookupRequest(const QUrl& URL) : VQX3EWSRequest(URL, QByteArray(), GET) {}
    QString className() const override { return ClassName; }
    std::optional<VQX3EWSRedirect> createRedirectRequest(const QUrl& proposedURL, int statusCode) override;
    // The https address the answer redirected to; empty when it did not.
    QUrl redirectTarget() const;

private:
    mutable std::mutex m_mutex;
    QUrl m_target;
};
