#include "VQX3EWSConnectionManager.h"

#include "VQX3EWSAutodiscoverRequest.h"
#include "VQX3EWSCalendar.h"
#include "VQX3EWSCalendarMeeting.h"
#include "VQX3EWSConnectionInfo.h"
#include "VQX3EWSCredentialProvider.h"
#include "VQX3EWSError.h"
#include "VQX3EWSFolderRequests.h"
#include "VQX3EWSGetServerVersionRequest.h"
#include "VQX3EWSMeetingRequests.h"
#include "VQX3EWSOutlookAddOnChangeRequests.h"
#include "VQX3EWSOutlookAddOnRequests.h"
#include "VQX3EWSServerInfo.h"
#include "VQX3EWSStreamingRequests.h"
#include "VQX3EWSSubscriptionInfo.h"
#include "VQX3EWSURLSession.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"
#include "Sources/Support/VQX3NSString.h"
#include "Platform/VQXLibrary/VQXLEmailValidator.h"

namespace {

constexpr double VQX3EWSConnectionManagerInfoExpiry = 86400;
constexpr double VQX3EWSConnectionManagerSubscriptionExpiry = 1800;

QString VQX3EWSConnectionManagerDomain(const QString& email) { return VQX3NSString::domainFromEmailAddress(email); }

Error VQX3EWSConnectionManagerInvalidConfiguration() {
    return VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidConfiguration);
}

} // namespace

VQX3EWSConnectionManager::VQX3EWSConnectionManager(std::shared_ptr<VQX3EWSURLSession> session,
                                                   std::function<bool()> networkReachable,
                                                   std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider)
    : m_session(std::move(session)), m_networkReachable(std::move(networkReachable)),
      m_credentialProvider(std::move(credentialProvider)),
      m_URLsForDomain(&VQX3EWSConfiguration::autodiscoverURLsWithDomain) {}

std::shared_ptr<VQX3EWSConnectionManager>
VQX3EWSConnectionManager::make(std::shared_ptr<VQX3EWSURLSession> session, std::function<bool()> networkReachable,
                               std::shared_ptr<VQX3EWSCredentialProvider> credentialProvider) {
    const QString operation = QStringLiteral("initWithSession:networkMonitor:credentialProvider:");
    if (!session) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("session"));
        return nullptr;
    }
    if (!credentialProvider) {
        VQX3Log::invalidParameter(ClassName, operation, QStringLiteral("credentialProvider"));
        return nullptr;
    }
    return std::make_shared<VQX3EWSConnectionManager>(std::move(session), std::move(networkReachable),
                                                      std::move(credentialProvider));
}

bool VQX3EWSConnectionManager::checkArgument(bool present, const QString& operation, const QString& name) const {
    if (!present) {
        VQX3Log::invalidParameter(ClassName, operation, name);
    }
    return present;
}

void VQX3EWSConnectionManager::sendRequest(const std::shared_ptr<VQX3EWSRequest>& request,
                                           std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    if (!checkArgument(bool(request), QStringLiteral("sendRequest:completionHandler:"), QStringLiteral("request")) ||
        !checkArgument(bool(completion), QStringLiteral("sendRequest:completionHandler:"),
                       QStringLiteral("completionHandler"))) {
        return;
    }
    if (!m_networkReachable || m_networkReachable()) {
        m_session->sendRequest(request, std::move(completion));
        return;
    }
    auto response = request->createResponse();
    const Error error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::NetworkConnectionDisruption);
    response->completeWithError(error);
    VQX3Log::error(QStringLiteral("[%@] Request: %@ failed with error: %@"), ClassName, request->description(), error);
    completion(response);
}

void VQX3EWSConnectionManager::sendCheckedRequest(
    const QString& operation, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    const std::function<std::shared_ptr<VQX3EWSRequest>(const VQX3EWSServerInfo&)>& makeRequest,
    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completionHandler, const QString& argumentName,
    bool argumentPresent) {
    if (!checkArgument(bool(completionHandler), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo")) ||
        !checkArgument(argumentPresent, operation, argumentName)) {
        // A response that failed before anything was sent.
        auto request = std::make_shared<VQX3EWSRequest>(QUrl(), QByteArray());
        auto response = request->createResponse();
        response->completeWithError(VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidConfiguration));
        completionHandler(response);
        return;
    }
    sendRequest(makeRequest(*connectionInfo->serverInfo()), std::move(completionHandler));
}

void VQX3EWSConnectionManager::requestEmailWithCompletionHandler(std::function<void(const QString&, bool)> completion) {
    if (!checkArgument(bool(completion), QStringLiteral("requestEmailWithCompletionHandler:"),
                       QStringLiteral("completionHandler"))) {
        return;
    }
    VQX3Log::info(QStringLiteral("[%@] Requesting email"), ClassName);
    auto challenge = std::make_shared<VQX3EWSChallenge>();
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    m_credentialProvider->requestCredentialWithChallenge(
        challenge, nullptr,
        [weak, challenge, completion](const std::optional<VQX3EWSUserCredential>& credential, bool) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const QString username = credential ? credential->username() : QString();
            if (!username.isEmpty() && VQXLEmailValidator::isValidEmailAddress(username)) {
                self->m_credentialProvider->acceptCredentialWithChallenge(challenge);
                completion(username, false);
                return;
            }
            VQX3Log::warn(QStringLiteral("[%@] Username: '%@' is not a valid email address!"), ClassName, username);
            challenge->incrementFailureCount();
            completion(QString(), username.isEmpty());
        });
}

void VQX3EWSConnectionManager::autodiscoverWithURLs(const QList<QUrl>& URLs, const QString& email,
                                                    ListCompletion completion) {
    if (!checkArgument(bool(completion), QStringLiteral("autodiscoverWithURLs:email:completionHandler:"),
                       QStringLiteral("completionHandler"))) {
        return;
    }
    QStringList addresses;
    for (const QUrl& URL : URLs) {
        addresses.append(VQX3RichObjectsDescriptions::maskedURLString(URL));
    }
    VQX3Log::info(QStringLiteral("[%@] Autodiscover with email: '%@' and URLs: %@"), ClassName, email,
                  QStringLiteral("(") + addresses.join(QStringLiteral(", ")) + QStringLiteral(")"));
    if (URLs.isEmpty() || email.isEmpty()) {
        const Error error = VQX3EWSConnectionManagerInvalidConfiguration();
        VQX3Log::error(QStringLiteral("[%@] Autodiscover failed with error: %@"), ClassName, error);
        completion(nullptr, {error});
        return;
    }
    m_session->addCredentialDomain(VQX3EWSConnectionManagerDomain(email));
    autodiscoverWithURLs(URLs, email, {}, 0, std::move(completion));
}

void VQX3EWSConnectionManager::autodiscoverWithURLs(QList<QUrl> URLs, const QString& email, QList<Error> errors,
                                                    int addressRedirections, ListCompletion completion) {
    if (URLs.isEmpty()) {
        completion(nullptr, errors);
        return;
    }
    const QUrl first = URLs.takeFirst();
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    autodiscoverWithURL(first, email, 0, addressRedirections,
                        [weak, URLs, email, errors, addressRedirections, completion](
                            const std::shared_ptr<VQX3EWSConnectionInfo>& info, const std::optional<Error>& error) {
                            const auto self = weak.lock();
                            if (!self) {
                                return;
                            }
                            if (info) {
                                completion(info, {});
                                return;
                            }
                            QList<Error> collected = errors;
                            collected.append(error.value_or(VQX3EWSError::errorWithCode(VQX3EWSErrorCode::Unknown)));
                            self->autodiscoverWithURLs(URLs, email, collected, addressRedirections, completion);
                        });
}

void VQX3EWSConnectionManager::autodiscoverWithURL(const QUrl& URL, const QString& email,
                                                   ConnectionCompletion completion) {
    if (!checkArgument(bool(completion), QStringLiteral("autodiscoverWithURL:email:completionHandler:"),
                       QStringLiteral("completionHandler"))) {
        return;
    }
    if (URL.isEmpty() || email.isEmpty()) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("autodiscoverWithURL:email:completionHandler:"),
                                  URL.isEmpty() ? QStringLiteral("URL") : QStringLiteral("email"));
        completion(nullptr, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    m_session->addCredentialDomain(VQX3EWSConnectionManagerDomain(email));
    autodiscoverWithURL(URL, email, 0, 0, std::move(completion));
}

namespace {

void autodiscoverFailed(const VQX3EWSConnectionManager::ConnectionCompletion& completion, const Error& error) {
    VQX3Log::error(QStringLiteral("[%@] Autodiscover failed with error: %@"), VQX3EWSConnectionManager::ClassName,
                   error);
    completion(nullptr, error);
}

} // namespace

void VQX3EWSConnectionManager::autodiscoverWithURL(const QUrl& URL, const QString& email, int redirections,
                                                   int addressRedirections, ConnectionCompletion completion) {
    VQX3Log::info(QStringLiteral("[%@] Autodiscover with URL: '%@' email: '%@' and redirections: %ld"), ClassName,
                  VQX3RichObjectsDescriptions::maskedURLString(URL), email, qint64(redirections));
    const auto serverInfo = VQX3EWSServerInfo::make(URL);
    if (!serverInfo) {
        completion(nullptr, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    if (URL.scheme() != QLatin1String("https")) {
        // The address never goes over plain http: only ask where the address redirects,
        // and go on only to https at a host of the account's domains.
        lookUpAutodiscoverRedirect(URL, email, redirections, addressRedirections, std::move(completion));
        return;
    }
    if (!hostIsOfAccount(URL)) {
        VQX3Log::error(QStringLiteral("[%@] Autodiscover refused for a host outside the account's domains: '%@'"),
                       ClassName, URL.host());
        completion(nullptr, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    auto request = std::make_shared<VQX3EWSAutodiscoverRequest>(*serverInfo, email);
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    sendRequest(request, [weak, URL, email, redirections, addressRedirections,
                          completion](const std::shared_ptr<VQX3EWSResponse>& base) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto response = std::static_pointer_cast<VQX3EWSAutodiscoverResponse>(base);
        if (const auto error = response->error()) {
            autodiscoverFailed(completion, *error);
            return;
        }
        if (!response->redirectionURL().isEmpty() || !response->redirectionEmail().isEmpty()) {
            followAutodiscoverRedirect(self, *response, email, redirections, addressRedirections, completion);
            return;
        }
        finishAutodiscover(self, *response, URL, email, completion);
    });
}

// An answer that sends the client on: to another https address of the account's domains,
// or to the autodiscover addresses of another mail address's domain.
void VQX3EWSConnectionManager::followAutodiscoverRedirect(const std::shared_ptr<VQX3EWSConnectionManager>& self,
                                                          const VQX3EWSAutodiscoverResponse& answer,
                                                          const QString& email, int redirections,
                                                          int addressRedirections,
                                                          const ConnectionCompletion& completion) {
    const auto* response = &answer;
    const auto fail = autodiscoverFailed;
    if (redirections >= MaximumURLRedirections) {
        fail(completion, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    if (!response->redirectionURL().isEmpty()) {
        const QUrl target = response->redirectionURL();
        VQX3Log::warn(QStringLiteral("[%@] Autodiscover redirected to URL: '%@'"), ClassName,
                      VQX3RichObjectsDescriptions::maskedURLString(target));
        // The account's details go only over https.
        if (target.scheme() != QLatin1String("https") || !self->hostIsOfAccount(target)) {
            fail(completion, VQX3EWSConnectionManagerInvalidConfiguration());
            return;
        }
        self->autodiscoverWithURL(target, email, redirections + 1, addressRedirections, completion);
        return;
    }
    const QString address = response->redirectionEmail();
    VQX3Log::warn(QStringLiteral("[%@] Autodiscover redirected to email: '%@'"), ClassName, address);
    const QString domain = VQX3EWSConnectionManagerDomain(address);
    const QList<QUrl> URLs = domain.isEmpty() ? QList<QUrl>() : self->m_URLsForDomain(domain);
    if (URLs.isEmpty() || addressRedirections >= MaximumAddressRedirections) {
        fail(completion, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    self->m_session->addCredentialDomain(domain);
    self->autodiscoverWithURLs(
        URLs, email, {}, addressRedirections + 1,
        [completion](const std::shared_ptr<VQX3EWSConnectionInfo>& info, const QList<Error>& errors) {
            completion(info, info || errors.isEmpty() ? std::nullopt : std::optional<Error>(errors.first()));
        });
}

// The final answer: the server's version and services address make the connection info.
void VQX3EWSConnectionManager::finishAutodiscover(const std::shared_ptr<VQX3EWSConnectionManager>& self,
                                                  const VQX3EWSAutodiscoverResponse& answer, const QUrl& URL,
                                                  const QString& email, const ConnectionCompletion& completion) {
    const auto* response = &answer;
    const auto fail = autodiscoverFailed;
    const std::optional<quint32> version = response->serverVersion();
    if (!version || (response->externalURL().isEmpty() && response->internalURL().isEmpty())) {
        fail(completion, VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse));
        return;
    }
    if (!VQX3EWSServerInfo::isSupportedVersion(*version)) {
        fail(completion, VQX3EWSError::errorWithCode(VQX3EWSErrorCode::UnsupportedServerVersion));
        return;
    }
    const QUrl services = response->externalURL().isEmpty() ? response->internalURL() : response->externalURL();
    // The server that autodiscover named over https may receive the account's credentials.
    if (URL.scheme() == QLatin1String("https")) {
        self->m_session->addCredentialDomain(services.host());
    }
    const auto info = VQX3EWSConnectionInfo::make(email, VQX3EWSServerInfo::make(services, *version), URL,
                                                  VQX3EWSConnectionManagerInfoExpiry);
    VQX3Log::info(QStringLiteral("[%@] Autodiscover completed with connection info: %@"), ClassName, info);
    completion(info, std::nullopt);
}

bool VQX3EWSConnectionManager::hostIsOfAccount(const QUrl& URL) const {
    const QString host = URL.host().toLower();
    for (const QString& domain : m_session->credentialDomains()) {
        if (!domain.isEmpty() && (host == domain || host.endsWith(u'.' + domain))) {
            return true;
        }
    }
    return false;
}

void VQX3EWSConnectionManager::lookUpAutodiscoverRedirect(const QUrl& URL, const QString& email, int redirections,
                                                          int addressRedirections, ConnectionCompletion completion) {
    VQX3Log::info(QStringLiteral("[%@] Autodiscover redirect lookup at: '%@'"), ClassName,
                  VQX3RichObjectsDescriptions::maskedURLString(URL));
    auto request = std::make_shared<VQX3EWSAutodiscoverRedirectLookupRequest>(URL);
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    sendRequest(request, [weak, request, email, redirections, addressRedirections,
                          completion](const std::shared_ptr<VQX3EWSResponse>& response) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        const QUrl target = request->redirectTarget();
        if (target.isEmpty() || !self->hostIsOfAccount(target) || redirections >= MaximumURLRedirections) {
            const Error error = target.isEmpty() && response->error() ? *response->error()
                                                                      : VQX3EWSConnectionManagerInvalidConfiguration();
            VQX3Log::error(QStringLiteral("[%@] Autodiscover failed with error: %@"), ClassName, error);
            completion(nullptr, error);
            return;
        }
        self->autodiscoverWithURL(target, email, redirections + 1, addressRedirections, completion);
    });
}

void VQX3EWSConnectionManager::validateServerWithStringURL(const QString& stringURL, const QString& email,
                                                           ConnectionCompletion completion) {
    const QString operation = QStringLiteral("validateServerWithStringURL:email:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    const QUrl services = VQX3EWSServerInfo::servicesURLWithtString(stringURL);
    if (services.isEmpty() || email.isEmpty()) {
        const Error error = VQX3EWSConnectionManagerInvalidConfiguration();
        VQX3Log::error(QStringLiteral("[%@] Server validation failed with error: %@"), ClassName, error);
        completion(nullptr, error);
        return;
    }
    m_session->addCredentialDomain(VQX3EWSConnectionManagerDomain(email));
    m_session->addCredentialDomain(services.host());
    validateServerWithServicesURL(services, email, std::move(completion));
}

void VQX3EWSConnectionManager::validateServerWithServicesURL(const QUrl& servicesURL, const QString& email,
                                                             ConnectionCompletion completion) {
    VQX3Log::info(QStringLiteral("[%@] Validate server with service URL: '%@' and email: '%@'"), ClassName,
                  VQX3RichObjectsDescriptions::maskedURLString(servicesURL), email);
    auto request = std::make_shared<VQX3EWSGetServerVersionRequest>(*VQX3EWSServerInfo::make(servicesURL),
                                                                    VQX3EWSServerInfo::CallerValidation);
    sendAnswered<VQX3EWSGetServerVersionResponse>(
        request, [servicesURL, email, completion](const std::shared_ptr<VQX3EWSGetServerVersionResponse>& response) {
            std::optional<Error> error = response->error();
            const std::optional<quint32> version = response->serverVersion();
            if (!error && (!version || !VQX3EWSServerInfo::isSupportedVersion(*version))) {
                error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::UnsupportedServerVersion);
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Server validation failed with error: %@"), ClassName, *error);
                completion(nullptr, error);
                return;
            }
            const auto info = VQX3EWSConnectionInfo::make(email, VQX3EWSServerInfo::make(servicesURL, *version), QUrl(),
                                                          VQX3EWSConnectionManagerInfoExpiry);
            VQX3Log::info(QStringLiteral("[%@] Server validation completed with connection info: %@"), ClassName, info);
            completion(info, std::nullopt);
        });
}

void VQX3EWSConnectionManager::checkServerVersionSupported(quint32,
                                                           const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                                           std::function<void(bool)> completion) {
    if (!completion) {
        return;
    }
    const QUrl services =
        connectionInfo ? VQX3EWSServerInfo::servicesURLWithtString(connectionInfo->serverInfo()->URL().toString())
                       : QUrl();
    if (services.isEmpty()) {
        completion(false);
        return;
    }
    auto request = std::make_shared<VQX3EWSGetServerVersionRequest>(*VQX3EWSServerInfo::make(services),
                                                                    VQX3EWSServerInfo::CallerOutlookAddOn);
    sendAnswered<VQX3EWSGetServerVersionResponse>(
        request, [completion](const std::shared_ptr<VQX3EWSGetServerVersionResponse>& response) {
            if (const auto error = response->error()) {
                VQX3Log::error(QStringLiteral("[%@] Server validation failed with error: %@"), ClassName, *error);
                completion(false);
                return;
            }
            completion(VQX3EWSServerInfo::isOutlookAddOnSupportedVersion(response->serverVersion().value_or(0)));
        });
}

void VQX3EWSConnectionManager::cancelAllOperations() {
    VQX3Log::warn(QStringLiteral("[%@] Canceling all operations!"), ClassName);
    m_session->cancelAllRequests();
}

void VQX3EWSConnectionManager::getMainCalendarWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo, Result<std::shared_ptr<VQX3EWSCalendar>> completion) {
    const QString operation = QStringLiteral("getMainCalendarWithConnectionInfo:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo"))) {
        completion(nullptr, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    auto request = std::make_shared<VQX3EWSGetMainCalendarRequest>(*connectionInfo->serverInfo());
    sendAnswered<VQX3EWSGetMainCalendarResponse>(
        request, [completion](const std::shared_ptr<VQX3EWSGetMainCalendarResponse>& response) {
            std::optional<Error> error = response->error();
            if (!error && !response->calendar()) {
                error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::NoCalendarsFound);
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Failed to get main calendar: %@"), ClassName, *error);
                completion(nullptr, error);
                return;
            }
            completion(response->calendar(), std::nullopt);
        });
}

void VQX3EWSConnectionManager::findCalendarsWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    Result<QList<std::shared_ptr<VQX3EWSCalendar>>> completion) {
    const QString operation = QStringLiteral("findCalendarsWithConnectionInfo:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo"))) {
        completion({}, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    auto request = std::make_shared<VQX3EWSFindCalendarsRequest>(*connectionInfo->serverInfo());
    sendAnswered<VQX3EWSFindCalendarsResponse>(
        request, [completion](const std::shared_ptr<VQX3EWSFindCalendarsResponse>& response) {
            if (const auto error = response->error()) {
                VQX3Log::error(QStringLiteral("[%@] Failed to find calendars: %@"), ClassName, *error);
                completion({}, error);
                return;
            }
            if (response->calendars().isEmpty()) {
                VQX3Log::warn(QStringLiteral("[%@] No calendars has been found!"), ClassName);
            }
            completion(response->calendars(), std::nullopt);
        });
}

void VQX3EWSConnectionManager::findMeetingsWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars, const QDateTime& startDate, const QDateTime& endDate,
    quint32 maxResults, Result<QList<VQX3EWSId>> completion) {
    const QString operation =
        QStringLiteral("findMeetingsWithConnectionInfo:calendars:startDate:endDate:maxResults:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo")) ||
        !checkArgument(startDate.isValid(), operation, QStringLiteral("startDate")) ||
        !checkArgument(endDate.isValid(), operation, QStringLiteral("endDate")) ||
        !checkArgument(maxResults > 0, operation, QStringLiteral("maxResults"))) {
        completion({}, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    if (calendars.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Empty calendars list!"), ClassName);
        completion({}, std::nullopt);
        return;
    }
    findMeetingsPage(connectionInfo, calendars, startDate, endDate, maxResults, {}, 1, std::move(completion));
}

void VQX3EWSConnectionManager::findMeetingsPage(const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
                                                const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars,
                                                const QDateTime& startDate, const QDateTime& endDate,
                                                quint32 maxResults, QList<VQX3EWSId> found, int page,
                                                Result<QList<VQX3EWSId>> completion) {
    auto request = std::make_shared<VQX3EWSFindMeetingsRequest>(*connectionInfo->serverInfo(), calendars, startDate,
                                                                endDate, maxResults);
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    sendAnswered<VQX3EWSFindMeetingsResponse>(
        request, [weak, connectionInfo, calendars, startDate, endDate, maxResults, found, page,
                  completion](const std::shared_ptr<VQX3EWSFindMeetingsResponse>& response) {
            if (const auto error = response->error()) {
                VQX3Log::error(QStringLiteral("[%@] Failed to find meetings: %@"), ClassName, *error);
                completion({}, error);
                return;
            }
            QList<VQX3EWSId> all = found;
            qsizetype added = 0;
            for (const VQX3EWSId& identifier : response->meetingIDs()) {
                if (!all.contains(identifier)) {
                    all.append(identifier);
                    ++added;
                }
            }
            // A view cut off at the maximum goes on from the start of its last item, as
            // long as each page brings something new.
            const QDateTime next = response->nextPageStart();
            const auto self = weak.lock();
            if (response->isTruncated()) {
                if (self && added > 0 && next.isValid() && next >= startDate && next < endDate &&
                    page < MaximumSearchPages) {
                    self->findMeetingsPage(connectionInfo, calendars, next, endDate, maxResults, all, page + 1,
                                           completion);
                    return;
                }
                VQX3Log::warn(QStringLiteral("[%@] Calendar view stays cut off after %ld pages with %ld meetings"),
                              ClassName, qint64(page), qint64(all.size()));
            }
            if (all.isEmpty()) {
                VQX3Log::warn(QStringLiteral("[%@] No meetings IDs has been founds!"), ClassName);
            }
            completion(all, std::nullopt);
        });
}

void VQX3EWSConnectionManager::getMeetingDetailsWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo, const QList<VQX3EWSId>& meetingIDs,
    Result<QList<std::shared_ptr<VQX3EWSCalendarMeeting>>> completion) {
    const QString operation = QStringLiteral("getMeetingDetailsWithConnectionInfo:meetingIDs:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo"))) {
        completion({}, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    if (meetingIDs.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Empty meeting IDs list!"), ClassName);
        completion({}, std::nullopt);
        return;
    }
    auto request = std::make_shared<VQX3EWSGetMeetingDetailsRequest>(*connectionInfo->serverInfo(), meetingIDs);
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    const qsizetype asked = meetingIDs.size();
    sendRequest(request, [weak, completion, asked](const std::shared_ptr<VQX3EWSResponse>& base) {
        if (weak.expired()) {
            return;
        }
        const auto response = std::static_pointer_cast<VQX3EWSGetMeetingDetailsResponse>(base);
        if (const auto error = response->error()) {
            VQX3Log::error(QStringLiteral("[%@] Failed to get meeting details: %@"), ClassName, *error);
            completion({}, error);
            return;
        }
        if (response->meetings().isEmpty()) {
            VQX3Log::warn(QStringLiteral("[%@] Failed to get meeting details for ALL meetings!"), ClassName);
        } else if (response->meetings().size() != asked) {
            VQX3Log::warn(QStringLiteral("[%@] Failed to get meeting details for SOME meetings!"), ClassName);
        }
        completion(response->meetings(), std::nullopt);
    });
}

void VQX3EWSConnectionManager::subscribeWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    const QList<std::shared_ptr<VQX3EWSCalendar>>& calendars,
    Result<std::shared_ptr<VQX3EWSSubscriptionInfo>> completion) {
    const QString operation = QStringLiteral("subscribeWithConnectionInfo:calendars:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo"))) {
        completion(nullptr, VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    if (calendars.isEmpty()) {
        VQX3Log::warn(QStringLiteral("[%@] Empty calendars list!"), ClassName);
        completion(nullptr, std::nullopt);
        return;
    }
    auto request = std::make_shared<VQX3EWSStreamingSubscriptionRequest>(*connectionInfo->serverInfo(), calendars);
    sendAnswered<VQX3EWSStreamingSubscriptionResponse>(
        request, [completion](const std::shared_ptr<VQX3EWSStreamingSubscriptionResponse>& response) {
            std::optional<Error> error = response->error();
            if (!error && response->subscriptionId().isEmpty()) {
                error = VQX3EWSError::errorWithCode(VQX3EWSErrorCode::InvalidResponse);
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Failed to subscribe: %@"), ClassName, *error);
                completion(nullptr, error);
                return;
            }
            const auto info =
                VQX3EWSSubscriptionInfo::make(response->subscriptionId(), VQX3EWSConnectionManagerSubscriptionExpiry);
            VQX3Log::info(QStringLiteral("[%@] Subscribed successfully: %@"), ClassName, info);
            completion(info, std::nullopt);
        });
}

void VQX3EWSConnectionManager::getStreamingEventsWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    const std::shared_ptr<VQX3EWSSubscriptionInfo>& subscriptionInfo, quint32 timeout,
    std::weak_ptr<VQX3EWSGetStreamingEventsResponseDelegate> responseDelegate, ErrorCompletion completion) {
    const QString operation = QStringLiteral(
        "getStreamingEventsWithConnectionInfo:subscriptionInfo:timeout:responseDelegate:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo")) ||
        !checkArgument(bool(subscriptionInfo), operation, QStringLiteral("subscriptionInfo")) ||
        !checkArgument(timeout > 0, operation, QStringLiteral("timeout"))) {
        completion(VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    auto request = std::make_shared<VQX3EWSGetStreamingEventsRequest>(
        *connectionInfo->serverInfo(), subscriptionInfo->subscriptionId(), timeout, std::move(responseDelegate));
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    sendRequest(request, [weak, completion](const std::shared_ptr<VQX3EWSResponse>& response) {
        if (!weak.expired()) {
            completion(response->error());
        }
    });
}

void VQX3EWSConnectionManager::unsubscribeWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    const std::shared_ptr<VQX3EWSSubscriptionInfo>& subscriptionInfo, ErrorCompletion completion) {
    const QString operation = QStringLiteral("unsubscribeWithConnectionInfo:subscriptionInfo:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo")) ||
        !checkArgument(bool(subscriptionInfo), operation, QStringLiteral("subscriptionInfo"))) {
        completion(VQX3EWSConnectionManagerInvalidConfiguration());
        return;
    }
    auto request =
        std::make_shared<VQX3EWSUnsubscribeRequest>(*connectionInfo->serverInfo(), subscriptionInfo->subscriptionId());
    std::weak_ptr<VQX3EWSConnectionManager> weak = weak_from_this();
    sendRequest(request, [weak, completion](const std::shared_ptr<VQX3EWSResponse>& response) {
        if (weak.expired()) {
            return;
        }
        if (!response->error()) {
            VQX3Log::info(QStringLiteral("[%@] Unsubscribed successfully"), ClassName);
        }
        completion(response->error());
    });
}

void VQX3EWSConnectionManager::retrieveOutlookAddOnManifestWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const std::shared_ptr<VQX3EWSAppManifest>&)> completion) {
    const QString operation = QStringLiteral("retrieveOutlookAddOnManifestWithConnectionInfo:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo"))) {
        completion(nullptr);
        return;
    }
    auto self = shared_from_this();
    sendRequest(std::make_shared<VQX3EWSGetManifestsRequest>(*connectionInfo->serverInfo()),
                [self, completion](const std::shared_ptr<VQX3EWSResponse>& base) {
                    const auto response = std::static_pointer_cast<VQX3EWSGetManifestsResponse>(base);
                    if (const auto error = response->error()) {
                        VQX3Log::error(QStringLiteral("[%@] Failed to retrieve manifests: %@"), ClassName, *error);
                        completion(nullptr);
                        return;
                    }
                    const QString own = VQX3EWSGetManifestsResponse::lorimelAppIdentifier();
                    for (const auto& manifest : response->manifests()) {
                        if (!own.isEmpty() && manifest->appIdentifier() == own) {
                            completion(manifest);
                            return;
                        }
                    }
                    completion(nullptr);
                });
}

void VQX3EWSConnectionManager::retrieveOutlookMessageItemsWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const QList<VQX3EWSId>&)> completion) {
    if (!completion) {
        return;
    }
    if (!connectionInfo) {
        completion({});
        return;
    }
    auto self = shared_from_this();
    sendRequest(std::make_shared<VQX3EWSOutlookFindItemRequest>(*connectionInfo->serverInfo()),
                [self, completion](const std::shared_ptr<VQX3EWSResponse>& base) {
                    const auto response = std::static_pointer_cast<VQX3EWSOutlookFindItemResponse>(base);
                    if (const auto error = response->error()) {
                        VQX3Log::error(QStringLiteral("[%@] Failed to retrieve Outlook message Item: %@"), ClassName,
                                       *error);
                        completion({});
                        return;
                    }
                    completion(response->messagesItemId());
                });
}

void VQX3EWSConnectionManager::retrieveOutlookExtendedProperties(
    const VQX3EWSId& item, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const QByteArray&)> completion) {
    if (!completion) {
        return;
    }
    if (!connectionInfo) {
        completion({});
        return;
    }
    auto self = shared_from_this();
    sendRequest(std::make_shared<VQX3EWSGetExtendedPropertiesRequest>(*connectionInfo->serverInfo(), item),
                [self, completion](const std::shared_ptr<VQX3EWSResponse>& base) {
                    const auto response = std::static_pointer_cast<VQX3EWSGetExtendedPropertiesResponse>(base);
                    if (const auto error = response->error()) {
                        VQX3Log::error(QStringLiteral("[%@] Failed to retrieve outlook extended properties: %@"),
                                       ClassName, *error);
                        completion({});
                        return;
                    }
                    completion(response->XMLData());
                });
}

void VQX3EWSConnectionManager::deleteOutlookItem(
    const VQX3EWSId& item, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    sendCheckedRequest(
        QStringLiteral("deleteOutlookItem:withConnectionInfo:andCompletionHandler:"), connectionInfo,
        [&item](const VQX3EWSServerInfo& server) {
            return std::make_shared<VQX3EWSOutlookDeleteItemRequest>(server, item);
        },
        std::move(completion));
}

void VQX3EWSConnectionManager::requestInstallOutlookAddon(
    const QByteArray& manifest, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    sendCheckedRequest(
        QStringLiteral("requestInstallOutlookAddon:withConnectionInfo:usingCompletionHandler:"), connectionInfo,
        [&manifest](const VQX3EWSServerInfo& server) {
            return std::make_shared<VQX3EWSOutlookAddOnInstallRequest>(server, manifest);
        },
        std::move(completion), QStringLiteral("manifest"), !manifest.isEmpty());
}

void VQX3EWSConnectionManager::requestUninstallOutlookAddon(
    const QString& identifier, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    sendCheckedRequest(
        QStringLiteral("requestUninstallOutlookAddon:withConnectionInfo:usingCompletionHandler:"), connectionInfo,
        [&identifier](const VQX3EWSServerInfo& server) {
            return std::make_shared<VQX3EWSOutlookAddOnUninstallRequest>(server, identifier);
        },
        std::move(completion), QStringLiteral("identifier"), !identifier.isEmpty());
}

void VQX3EWSConnectionManager::requestCreateOutlookMessageItemWithConnectionInfo(
    const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    std::function<void(const std::optional<VQX3EWSId>&)> completion) {
    const QString operation = QStringLiteral("requestCreateOutlookMessageItemWithConnectionInfo:completionHandler:");
    if (!checkArgument(bool(completion), operation, QStringLiteral("completionHandler"))) {
        return;
    }
    if (!checkArgument(bool(connectionInfo), operation, QStringLiteral("connectionInfo"))) {
        completion(std::nullopt);
        return;
    }
    sendAnswered<VQX3EWSOutlookChangeResponse>(
        std::make_shared<VQX3EWSOutlookCreateItemRequest>(*connectionInfo->serverInfo()),
        [completion](const std::shared_ptr<VQX3EWSOutlookChangeResponse>& response) {
            if (const auto error = response->error()) {
                VQX3Log::error(QStringLiteral("[%@] Failed to create Outlook message Item: %@"), ClassName, *error);
                completion(std::nullopt);
                return;
            }
            completion(response->messageItemId());
        });
}

void VQX3EWSConnectionManager::updateOutlookExtendedProperties(
    const VQX3EWSId& item, const std::shared_ptr<VQX3EWSConnectionInfo>& connectionInfo,
    const QString& extendedProperties, std::function<void(const std::shared_ptr<VQX3EWSResponse>&)> completion) {
    sendCheckedRequest(
        QStringLiteral("updateOutlookExtendedProperties:withConnectionInfo:extendedProperties:withCompletionHandler:"),
        connectionInfo,
        [&item, &extendedProperties](const VQX3EWSServerInfo& server) {
            return std::make_shared<VQX3EWSOutlookUpdateItemExtendedPropertiesRequest>(server, item,
                                                                                       extendedProperties);
        },
        std::move(completion), QStringLiteral("extendedProperties"), !extendedProperties.isEmpty());
}
