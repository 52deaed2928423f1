#include "VQX3EWSAutodiscoverRequest.h"

#include "VQX3EWSAutodiscoverError.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSSoapWriter.h"
#include "VQX3EWSXMLNode.h"

#include "Platform/KXU/VQX3Log.h"

namespace {

const QString VQX3EWSAutodiscoverNamespace = QStringLiteral("http://schemas.microsoft.com/exchange/2010/Autodiscover");

} // namespace

VQX3EWSAutodiscoverRequest::VQX3EWSAutodiscoverRequest(const VQX3EWSServerInfo& serverInfo, const QString& email)
    : VQX3EWSRequest(serverInfo.URL(), body(serverInfo.URL(), serverInfo.versionString(), email)),
      m_version(serverInfo.versionString()), m_email(email) {}

QByteArray VQX3EWSAutodiscoverRequest::body(const QUrl& URL, const QString& version, const QString& email) {
    VQX3EWSSoapWriter writer(false, {{QStringLiteral("a"), VQX3EWSAutodiscoverNamespace},
                                     {QStringLiteral("wsa"), QStringLiteral("http://www.w3.org/2005/08/addressing")},
                                     {QStringLiteral("xsi"), VQX3EWSSoapWriter::SchemaInstanceNamespace},
                                     {QStringLiteral("soap"), VQX3EWSSoapWriter::SoapNamespace}});
    writer.begin(QStringLiteral("soap:Header"));
    writer.text(QStringLiteral("a:RequestedServerVersion"), version);
    writer.text(QStringLiteral("wsa:Action"),
                QStringLiteral("http://schemas.microsoft.com/exchange/2010/Autodiscover/Autodiscover/GetUserSettings"));
    writer.text(QStringLiteral("wsa:To"), URL.toString());
    writer.end();
    writer.beginBody();
    writer.begin(QStringLiteral("a:GetUserSettingsRequestMessage"),
                 {{QStringLiteral("xmlns:a"), VQX3EWSAutodiscoverNamespace}});
    writer.begin(QStringLiteral("a:Request"));
    writer.begin(QStringLiteral("a:Users"));
    writer.begin(QStringLiteral("a:User"));
    writer.text(QStringLiteral("a:Mailbox"), email);
    writer.end();
    writer.end();
    writer.begin(QStringLiteral("a:RequestedSettings"));
    writer.text(QStringLiteral("a:Setting"), QStringLiteral("InternalEwsUrl"));
    writer.text(QStringLiteral("a:Setting"), QStringLiteral("ExternalEwsUrl"));
    return writer.finish();
}

std::shared_ptr<VQX3EWSResponse> VQX3EWSAutodiscoverRequest::createResponse() {
    return std::make_shared<VQX3EWSAutodiscoverResponse>(shared_from_this());
}

std::optional<VQX3EWSRedirect> VQX3EWSAutodiscoverRequest::createRedirectRequest(const QUrl& proposedURL,
                                                                                 int statusCode) {
    if (proposedURL.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("createRedirectRequest:response:"),
                                  QStringLiteral("request"));
        return std::nullopt;
    }
    if (statusCode != 301 && statusCode != 302) {
        VQX3Log::debug(QStringLiteral("[%@] Invalid redirection (HTTP Redirection request with status code: %ld, "
                                      "original requested URL: %@, new URL: %@). Proceeding to next autodiscover URL."),
                       ClassName, qint64(statusCode), URL().toString(), proposedURL.toString());
        return std::nullopt;
    }
    VQX3Log::debug(QStringLiteral("[%@] Proceeding to redirected URL: HTTP Redirection request with status code: %ld, "
                                  "original requested URL: %@, new URL: %@"),
                   ClassName, qint64(statusCode), URL().toString(), proposedURL.toString());
    return VQX3EWSRedirect{proposedURL, body(proposedURL, m_version, m_email)};
}

std::optional<Error> VQX3EWSAutodiscoverResponse::parseXMLData(const VQX3EWSXMLNode& root) {
    if (auto error = VQX3EWSResponse::parseXMLData(root)) {
        return error;
    }
    const QString version = root.string(QStringLiteral("s:Header.h:ServerVersionInfo.h:Version"));
    if (!version.isEmpty()) {
        m_serverVersion = VQX3EWSServerInfo::serverVersionWithString(version, VQX3EWSServerInfo::CallerValidation);
    } else {
        VQX3Log::warn(QStringLiteral("[%@] Server version is empty!"), className());
    }
    const VQX3EWSXMLNode* response = root.node(QStringLiteral("s:Body.GetUserSettingsResponseMessage.Response"));
    if (!response) {
        return VQX3EWSAutodiscoverError::unknownError();
    }
    if (auto error = VQX3EWSAutodiscoverError::errorWithCode(response->string(QStringLiteral("ErrorCode")),
                                                             response->string(QStringLiteral("ErrorMessage")))) {
        return error;
    }
    const VQX3EWSXMLNode* user = response->node(QStringLiteral("UserResponses.UserResponse"));
    if (!user) {
        return VQX3EWSAutodiscoverError::unknownError();
    }
    const std::optional<Error> error = VQX3EWSAutodiscoverError::errorWithCode(
        user->string(QStringLiteral("ErrorCode")), user->string(QStringLiteral("ErrorMessage")));
    const QString target = user->string(QStringLiteral("RedirectTarget"));
    if (error && error->domain() == VQX3EWSAutodiscoverError::Domain) {
        if (error->code() == VQX3EWSAutodiscoverError::RedirectUrl) {
            const QUrl url(target, QUrl::StrictMode);
            if (url.isValid() && !url.scheme().isEmpty() && !url.host().isEmpty()) {
                m_redirectionURL = url;
                return std::nullopt;
            }
            VQX3Log::warn(QStringLiteral("[%@] Redirection URL is empty!"), className());
        } else if (error->code() == VQX3EWSAutodiscoverError::RedirectAddress) {
            if (!target.isEmpty()) {
                m_redirectionEmail = target;
                return std::nullopt;
            }
            VQX3Log::warn(QStringLiteral("[%@] Redirection email is empty!"), className());
        }
    }
    if (error) {
        return error;
    }
    for (const VQX3EWSXMLNode* setting : user->list(QStringLiteral("UserSettings.UserSetting"))) {
        const QString name = setting->string(QStringLiteral("Name"));
        const QUrl value(setting->string(QStringLiteral("Value")), QUrl::StrictMode);
        if (!value.isValid() || value.isEmpty()) {
            continue;
        }
        if (name == QLatin1String("InternalEwsUrl")) {
            m_internalURL = value;
        } else if (name == QLatin1String("ExternalEwsUrl")) {
            m_externalURL = value;
        }
    }
    if (m_internalURL.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Internal URL is empty!"), className());
    }
    if (m_externalURL.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] External URL is empty!"), className());
    }
    return std::nullopt;
}

std::optional<VQX3EWSRedirect> VQX3EWSAutodiscoverRedirectLookupRequest::createRedirectRequest(const QUrl& proposedURL,
                                                                                               int) {
    if (proposedURL.scheme() == QLatin1String("https")) {
        std::lock_guard lock(m_mutex);
        m_target = proposedURL;
    }
    return std::nullopt;
}

QUrl VQX3EWSAutodiscoverRedirectLookupRequest::redirectTarget() const {
    std::lock_guard lock(m_mutex);
    return m_target;
}
