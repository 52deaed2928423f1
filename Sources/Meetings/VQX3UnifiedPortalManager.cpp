/*
 * Turns each portal address into either the signed-in user's own portal, reached with a credential
 * provider, or a guest portal reached without one, and sends the request through the portal
 * service. Answers from the own portal update the stored resources, token, rooms and error entries
 * and are announced by notifications; guest answers go to the caller's completion alone. Link
 * validation and call branding build on the same resource request. The object has to come from
 * create(), because the callbacks and the delegate link rely on a weak reference to a shared
 * owner.
 */
#include "VQX3UnifiedPortalManager.h"

#include "VQX3MeetingsSession.h"
#include "VQX3MeetingsSettings.h"
#include "VQX3PortalBrandingDataRetriever.h"
#include "VQX3PortalURLParser.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLVerdakDesktopServerURLConverter.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3UnifiedPortalURL.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Configuration/VQX3ConfigurationStateManager.h"
#include "Sources/Core/VQX3TimedExpiryCache.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Launch/VQX3PublishedConfiguration.h"
#include "Sources/Core/VQX3ErrorCenter.h"

#include <QImage>

namespace {

// Puts downloaded branding on the call's session (the images; the session holds no
// other files) and tells the conference window.
VQX3PortalBrandingDataRetriever::Completion brandingSetter(const std::shared_ptr<VQX3CallSession>& callSession) {
    // The download must not keep an ended call alive. When the session is gone by the time the
    // data arrives, the branding is dropped without a notification.
    std::weak_ptr<VQX3CallSession> weak = callSession;
    return [weak](const std::optional<QVariantMap>& data, const std::optional<Error>&) {
        const auto session = weak.lock();
        // A failed download leaves the session's present branding as it is, and the error is not
        // passed on from here.
        if (data && session) {
            VQX3UnifiedPortalManager::setBrandingDataOnSession(*data, session);
        }
    };
}

// Drops query and fragment, so that a meeting link and the plain portal address compare as equal
// when they differ in nothing else.
QUrl portalBase(const QUrl& url) { return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment); }

// Gives log lines a readable word where the address is empty.
QString portalText(const QUrl& url) { return url.isEmpty() ? QStringLiteral("(none)") : url.toString(); }

} // namespace

// Does no portal work itself: weak_from_this() gives nothing until a shared_ptr owns the object,
// so the set-up waits for initUnifiedPortalService().
VQX3UnifiedPortalManager::VQX3UnifiedPortalManager(std::shared_ptr<VQX3MeetingsSession> session)
    : m_session(std::move(session)) {
    // The session is used without null checks throughout, for the client library as well as the
    // error entries.
    Q_ASSERT(m_session);
}

// Works in two steps: first the shared owner, then the set-up that hands out weak references to
// it. With the order reversed the service would get an empty delegate and the first download's
// callback would find no manager.
std::shared_ptr<VQX3UnifiedPortalManager>
VQX3UnifiedPortalManager::create(const std::shared_ptr<KXUnifiedPortalService>& unifiedPortalService,
                                 std::shared_ptr<VQX3MeetingsSession> session) {
    // Plain new is used because std::make_shared cannot reach the private constructor.
    auto manager = std::shared_ptr<VQX3UnifiedPortalManager>(new VQX3UnifiedPortalManager(std::move(session)));
    manager->initUnifiedPortalService(unifiedPortalService);
    return manager;
}

// The connection manager holds the portal manager under a more general type, hence the cast. The
// result is null without a connection manager, and also when it holds another implementation or
// none.
std::shared_ptr<VQX3UnifiedPortalManager> VQX3UnifiedPortalManager::ofSession(VQX3MeetingsSession& session) {
    const auto connection = session.connectionManager();
    return connection ? std::dynamic_pointer_cast<VQX3UnifiedPortalManager>(connection->unifiedPortalManager())
                      : nullptr;
}

// Defined here rather than in the header, where VQX3TimedExpiryCache is only forward declared and
// a unique_ptr to it could not be destroyed.
VQX3UnifiedPortalManager::~VQX3UnifiedPortalManager() = default;

// Stores the service before asking whether a download is due, since that question reads it. A null
// service is accepted: no delegate is set and no download starts.
void VQX3UnifiedPortalManager::initUnifiedPortalService(const std::shared_ptr<KXUnifiedPortalService>& service) {
    m_unifiedPortalService = service;
    if (service) {
        service->setDelegate(weak_from_this());
    }
    // requestValidateURL() uses the cache without a null check, so it is made even when there is
    // no service.
    m_cachedURLs = std::make_unique<VQX3TimedExpiryCache>(CachedURLsExpiry);
    if (shouldDownloadPortalResources()) {
        // An empty address stands for the own portal, and the empty conference ID means that no
        // particular meeting is asked about.
        retrieveResourcesForURL(QUrl(), QString());
    }
}

// May be null; the callers here test it before asking for a service or a credential provider.
std::shared_ptr<VQXLClient> VQX3UnifiedPortalManager::client() const { return m_session->client(); }

// Asked of the client at each call instead of being kept in a member, so decisions here do not
// rest on a copy taken at sign-in.
VQX3MeetingsSettings VQX3UnifiedPortalManager::settings() const { return VQX3MeetingsSettings::ofClient(client()); }

QString VQX3UnifiedPortalManager::configuredPortalURLString() const { return settings().conferencePortalUri; }

// Passes the configured text through the same validation as link addresses, which lets
// shouldUseGuestURL() compare the two in one form.
QUrl VQX3UnifiedPortalManager::configuredPortalURL() const {
    return VQX3UnifiedPortal::validUnifiedPortalURL(configuredPortalURLString());
}

bool VQX3UnifiedPortalManager::unifiedPortalEnabled() const { return settings().unifiedPortalEnabled; }

// Judges by the stored token alone and sends nothing. With an expiry of 12:00 UTC the answer is
// still true at exactly 12:00 and false at 12:01; a token without a valid expiry time does not run
// out.
bool VQX3UnifiedPortalManager::isConnected() const {
    // A token past its expiry no longer connects the user.
    const bool expired = m_resourcesPortalUserTokenExpirationTime.isValid() &&
                         m_resourcesPortalUserTokenExpirationTime < QDateTime::currentDateTimeUtc();
    return unifiedPortalEnabled() && !m_resourcesPortalUserToken.isEmpty() && !expired;
}

// A download is due when the own portal can be used and there are either no resources yet or the
// token has expired. Resources that came without a valid expiry time are therefore not fetched
// again through this check.
bool VQX3UnifiedPortalManager::shouldDownloadPortalResources() const {
    const auto settings = this->settings();
    const bool expired = m_resourcesPortalUserTokenExpirationTime.isValid() &&
                         m_resourcesPortalUserTokenExpirationTime < QDateTime::currentDateTimeUtc();
    return settings.applicationMode != VQXLApplicationMode::Guest && m_unifiedPortalService &&
           m_unifiedPortalService->serviceAvailable() && !settings.conferencePortalUri.isEmpty() &&
           settings.unifiedPortalEnabled && (!m_resources || expired);
}

// Decides whether a request goes out with the user's credential provider. Without a configured and
// enabled own portal everything is a guest request; otherwise an empty address means the own
// portal, and any other address has to match it.
bool VQX3UnifiedPortalManager::shouldUseGuestURL(const QUrl& url) const {
    if (configuredPortalURLString().isEmpty() || !unifiedPortalEnabled()) {
        return true;
    }
    if (url.isEmpty()) {
        return false;
    }
    const QUrl given = VQX3UnifiedPortal::validUnifiedPortalURL(url);
    // An address that does not validate is compared as given. If the configured address ends in
    // /portal, a link to the same place with ?ID=5 appended counts as the own portal, while one
    // ending in /other is a guest address.
    return portalBase(given.isEmpty() ? url : given) != portalBase(configuredPortalURL());
}

// Takes the address from the settings and not from the caller, so a matching link's query does not
// reach this configuration. The credential provider is null when the session has no client
// library.
std::shared_ptr<KXUnifiedPortalConfiguration> VQX3UnifiedPortalManager::configurationForNamedUser() const {
    const auto library = client();
    return std::make_shared<KXUnifiedPortalConfiguration>(
        configuredPortalURL(), library ? library->unifiedPortalCredentialProviderProxy() : nullptr);
}

// The null provider keeps the user's credentials out of requests to a portal that is not their
// own.
std::shared_ptr<KXUnifiedPortalConfiguration>
VQX3UnifiedPortalManager::configurationForGuestUser(const QUrl& url) const {
    return std::make_shared<KXUnifiedPortalConfiguration>(url, nullptr);
}

// An address for which the converter knows no replacement comes back unchanged. The known pairs
// include those stored by retrieveResourcesForURL() after an answer from the own portal.
QUrl VQX3UnifiedPortalManager::replaceOldVerdakURLIfExist(const QUrl& url) const {
    const QString replacement = VQXLVerdakDesktopServerURLConverter::portalURLForVerdakDesktopServerULR(url.toString());
    const QUrl result = replacement.isEmpty() ? url : QUrl(replacement);
    VQX3Log::debug("[%@] Portal address %@ is used as %@", ClassName, portalText(url), portalText(result));
    return result;
}

// Common path for the own download, link validation and portal branding. The completion is
// optional, and it is not called if the manager is destroyed before the answer arrives.
void VQX3UnifiedPortalManager::retrieveResourcesForURL(const QUrl& url, const QString& conferenceId,
                                                       ResourcesCompletion completionHandler) {
    const QUrl valid = VQX3UnifiedPortal::validUnifiedPortalURL(url);
    VQX3Log::info("[%@] Retrieving resources for portal: %@ conference: %@", ClassName, portalText(valid),
                  conferenceId);
    if (configuredPortalURLString().isEmpty() && url.toString().isEmpty()) {
        VQX3Log::error("[%@] Either configured portal URL or guest portal URL should be not nil.. { Called from: %@ }",
                       ClassName, QStringLiteral("retrieveResourcesForURL:conferenceId:withCompletionHandler:"));
    }
    // Decided once and captured, so the answer is handled as the kind of request that was sent
    // even if the settings change in the meantime.
    const bool guest = shouldUseGuestURL(valid);
    auto configuration = guest ? configurationForGuestUser(valid) : configurationForNamedUser();
    configuration->setRazuRuMinPortalVersion(MinPortalVersion);
    // Here the completion runs before this method returns, so callers must not count on it coming
    // later.
    if (!m_unifiedPortalService) {
        if (completionHandler) {
            completionHandler(nullptr, QString(), QDateTime(), nullptr, KXMakeError(KXErrorInvalidState));
        }
        return;
    }
    // The service may hold the callback longer than the user stays signed in; a strong reference
    // would keep the manager alive until the answer.
    std::weak_ptr<VQX3UnifiedPortalManager> weak = weak_from_this();
    m_unifiedPortalService->getResourcesWithConfiguration(
        configuration, conferenceId,
        [weak, guest, configuration, completionHandler](
            const std::shared_ptr<KXUnifiedPortalResources>& resources, const QString& token, const QDateTime& expiry,
            const std::shared_ptr<KXUnifiedPortalConferencingConfiguration>& conferencing,
            const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error("[%@] Resources of %@ could not be retrieved: %@", ClassName,
                               configuration->serverURL().toString(), error->description());
            } else {
                VQX3Log::info("[%@] Resources of %@ retrieved", ClassName, configuration->serverURL().toString());
            }
            // An answer from a guest portal must not replace the user's own token or rooms, nor
            // raise or clear the own portal's error entries.
            if (!guest) {
                // After a failure the earlier resources, token and rooms stay in place; only the
                // last error changes.
                if (error) {
                    self->m_lastError = error;
                } else {
                    self->m_lastError.reset();
                    self->m_resources = resources;
                    self->m_resourcesPortalUserToken = token;
                    self->m_resourcesPortalUserTokenExpirationTime = expiry;
                    self->m_portalConferencingConfiguration = conferencing;
                    // Reads the conferencing configuration stored just above, so it has to follow
                    // that assignment. The notification comes after both, and its receivers find
                    // the new resources and room together.
                    self->updateSelectedVirtualRoom();
                    NotificationCenter::defaultCenter().post(
                        VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification);
                }
                // Runs on success too: an empty error clears the portal's entries in the error
                // center.
                self->handleError(error);
                self->postConnectionStatus();
                // Only the own, authenticated portal may say which old conference-server
                // address stands for it: a guest portal could otherwise redirect later joins.
                if (resources && KXCapability::isAllowed(resources->requestToJoinMeetingCapability())) {
                    const QString old =
                        resources->extraProperties().value(QStringLiteral("verdakDesktopServerURL")).toString();
                    if (!old.isEmpty()) {
                        // From now on replaceOldVerdakURLIfExist() can lead a link with the old
                        // address to this portal.
                        VQXLVerdakDesktopServerURLConverter::storeVerdakURL(old, configuration->serverURL().toString());
                    }
                }
            }
            // Called last, so that a completion which asks the manager sees the state already
            // updated by this answer.
            if (completionHandler) {
                completionHandler(resources, token, expiry, conferencing, error);
            }
        });
}

// Answers whether a portal lets this client ask to join a meeting. The answer is remembered per
// host and not per conference, so a second link to the same host within the expiry time causes no
// request, whatever its conference ID.
void VQX3UnifiedPortalManager::requestValidateURL(const QUrl& url, const QString& conferenceId,
                                                  ValidationCompletion completionHandler) {
    const QUrl portal = replaceOldVerdakURLIfExist(url);
    const QString host = portal.host().toLower();
    if (!host.isEmpty()) {
        // Validity of the stored value, not its truth, marks a hit: a remembered refusal is
        // returned as false without asking the portal again.
        if (const QVariant cached = m_cachedURLs->objectForKey(host); cached.isValid()) {
            if (completionHandler) {
                completionHandler(cached.toBool(), std::nullopt);
            }
            return;
        }
    }
    std::weak_ptr<VQX3UnifiedPortalManager> weak = weak_from_this();
    retrieveResourcesForURL(
        portal, conferenceId,
        [weak, host, completionHandler](const std::shared_ptr<KXUnifiedPortalResources>& resources, const QString&,
                                        const QDateTime&, const auto&, const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            const bool allowed = resources && KXCapability::isAllowed(resources->requestToJoinMeetingCapability());
            // Only an answer without an error is remembered. After a network failure, for example,
            // the next link to that host asks again instead of being refused for a day.
            if (!error && !host.isEmpty()) {
                self->m_cachedURLs->setObject(allowed, host);
            }
            if (completionHandler) {
                completionHandler(allowed, error);
            }
        });
}

// Asks the portal for the data needed to join the meeting described by info. Missing info or a
// missing service is reported at once as KXErrorInvalidParameter; later errors from the service
// are passed on unchanged.
void VQX3UnifiedPortalManager::retrievePortalMeetingInfoForUserMeetingInfo(
    const std::shared_ptr<VQX3VerdakMeetingInfo>& info, MeetingInfoCompletion completionHandler) {
    if (!info || !m_unifiedPortalService) {
        if (completionHandler) {
            completionHandler(nullptr, KXMakeError(KXErrorInvalidParameter));
        }
        return;
    }
    // The old address is replaced before validation, so the choice between named and guest access
    // is made on the portal that will really be asked.
    const QUrl portal = VQX3UnifiedPortal::validUnifiedPortalURL(replaceOldVerdakURLIfExist(info->portalURL()));
    auto configuration = shouldUseGuestURL(portal) ? configurationForGuestUser(portal) : configurationForNamedUser();
    configuration->setRazuRuMinPortalVersion(MinPortalVersion);
    std::weak_ptr<VQX3UnifiedPortalManager> weak = weak_from_this();
    m_unifiedPortalService->requestToJoinMeetingWithConfiguration(
        configuration, info->ID(), info->userName(m_session.get()), info->presentationOnlyMode(),
        info->callbackNumber(), info->oneTimePin(),
        [weak, completionHandler](const std::shared_ptr<KXUnifiedPortalMeetingInfo>& meetingInfo,
                                  const std::optional<Error>& error) {
            if (!weak.lock()) {
                return;
            }
            if (error) {
                VQX3Log::error("[%@] The portal refused the join: %@", ClassName, error->description());
            } else {
                VQX3Log::info("[%@] The portal gave the join data", ClassName);
            }
            if (completionHandler) {
                completionHandler(meetingInfo, error);
            }
        });
}

// Works in two stages: the portal's resources name the branding address, then the branding itself
// is downloaded. A failure in either stage leaves the call without new branding and is not
// reported to the caller.
void VQX3UnifiedPortalManager::retrievePortalBrandingDataWithUrl(const QUrl& url, const QString& conferenceId,
                                                                 const std::shared_ptr<VQX3CallSession>& callSession) {
    // An empty address must stop here, because retrieveResourcesForURL() would take it for the own
    // portal.
    if (url.isEmpty()) {
        VQX3Log::debug("[%@] No portal URL passed. { Called from: %@ }", ClassName,
                       QStringLiteral("retrievePortalBrandingDataWithUrl:conferenceId:callSession:"));
        return;
    }
    std::weak_ptr<VQX3UnifiedPortalManager> weak = weak_from_this();
    retrieveResourcesForURL(
        url, conferenceId,
        [weak, callSession](const std::shared_ptr<KXUnifiedPortalResources>& resources, const QString&,
                            const QDateTime&, const auto&, const std::optional<Error>&) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Without resources the text is empty, so a failed request ends in the same early
            // return as a portal that names no branding.
            const QUrl branding(
                resources ? resources->extraProperties().value(QStringLiteral("acBrandingUrl")).toString() : QString());
            if (branding.isEmpty()) {
                VQX3Log::debug("[%@] No branding url provided in resources. { Called from: %@ }", ClassName,
                               QStringLiteral("retrievePortalBrandingDataWithUrl:conferenceId:callSession:"));
                return;
            }
            const auto library = self->client();
            // No authentication handler is passed, so the stored portal credentials are not
            // offered here. The limit is 30 seconds, against 3 for branding named by a link.
            VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(branding, BrandingTimeout,
                                                                         library ? library->downloadService() : nullptr,
                                                                         {}, brandingSetter(callSession));
        });
}

// Downloads straight from the given address without asking a portal for resources first. The call
// session is held weakly during the download.
void VQX3UnifiedPortalManager::retrieveLinkBrandingDataWithUrl(const QUrl& url,
                                                               const std::shared_ptr<VQX3CallSession>& callSession) {
    if (url.isEmpty() || !callSession) {
        return;
    }
    const auto library = client();
    VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
        url, LinkBrandingTimeout, library ? library->downloadService() : nullptr, storedCredentialsHandler(),
        brandingSetter(callSession));
}

// Keeps the entries whose value is exactly a QImage, under their own keys, and skips the rest
// without converting them. Two images and one text entry give a hash of two images.
void VQX3UnifiedPortalManager::setBrandingDataOnSession(const QVariantMap& data,
                                                        const std::shared_ptr<VQX3CallSession>& callSession) {
    if (!callSession) {
        return;
    }
    // The images; the session holds no other files.
    QHash<QString, QImage> images;
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.value().metaType() == QMetaType::fromType<QImage>()) {
            images.insert(it.key(), it.value().value<QImage>());
        }
    }
    // Set even when no image was found, so the call then gets an empty set. It comes before the
    // notification, whose receivers can read the new images from the call named by the call ID.
    callSession->meeting().setBrandingData(images);
    NotificationCenter::defaultCenter().post(VQX3UnifiedPortalManagerDidDownloadBrandingDataNotification,
                                             callSession->callId());
}

// The completion is called without a check, so it must be set. For an empty address it runs before
// this method returns; a failed download gives it whatever data came, without the error.
void VQX3UnifiedPortalManager::retrieveLinkBrandingData(
    const QUrl& url, std::function<void(const std::optional<QVariantMap>&)> completion) {
    if (url.isEmpty()) {
        completion(std::nullopt);
        return;
    }
    const auto library = client();
    VQX3PortalBrandingDataRetriever::retrieveBrandingDataFromURL(
        url, LinkBrandingTimeout, library ? library->downloadService() : nullptr, storedCredentialsHandler(),
        [completion](const std::optional<QVariantMap>& data, const std::optional<Error>&) { completion(data); });
}

// Builds the answer to a server's login challenge. The own host is fixed when the handler is made,
// while the credentials are read from the cache at the moment of the challenge. Each challenge
// gets one answer: the stored pair or a null credential.
VQX3PortalBrandingDataRetrieverCredentialProvider::AuthenticationHandler
VQX3UnifiedPortalManager::storedCredentialsHandler() const {
    const QString ownHost = configuredPortalURL().host().toLower();
    std::weak_ptr<const VQX3UnifiedPortalManager> weak = weak_from_this();
    return [weak, ownHost](const std::shared_ptr<KXChallenge>& challenge,
                           VQX3PortalBrandingDataRetrieverCredentialProvider::CredentialHandler completion) {
        VQX3Log::debug("[%@] Authentication handler did receive challenge: %@ completion handler: %p. { Called from: "
                       "%@ }",
                       ClassName, challenge ? challenge->host() : QString(), static_cast<const void*>(&completion),
                       QStringLiteral("retrieveLinkBrandingDataWithUrl:callSession:"));
        const auto self = weak.lock();
        const auto library = self ? self->client() : nullptr;
        const auto mediator = library ? library->credentialMediator() : nullptr;
        const auto cache =
            mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::UnifiedPortal) : nullptr;
        // The empty-host test matters when no portal is configured: a challenge without a host
        // would otherwise equal the empty own host.
        const bool ownPortal = challenge && !ownHost.isEmpty() && challenge->host().toLower() == ownHost;
        // A failure count above zero means that credentials were already refused for this
        // challenge, so sending the same pair again could only repeat the failure.
        if (ownPortal && challenge->failureCount() == 0 && cache && !cache->account().isEmpty() &&
            !cache->password().isEmpty()) {
            VQX3Log::debug("[%@] Authenticating with username: %@ and password: %@. { Called from: %@ }", ClassName,
                           cache->account(), QStringLiteral("*****"),
                           QStringLiteral("retrieveLinkBrandingDataWithUrl:callSession:"));
            completion(std::make_shared<KXCredential>(cache->account(), cache->password()));
            return;
        }
        VQX3Log::warn("[%@] Canceling challenge!. { Called from: %@ }", ClassName,
                      QStringLiteral("retrieveLinkBrandingDataWithUrl:callSession:"));
        completion(nullptr);
    };
}

// Checks the destination first and gathers the client information only for an accepted one. The
// caller gets no result; the outcome goes to the log.
void VQX3UnifiedPortalManager::sendClientInfo(const VQX3PortalURLData& data) {
    const QUrl portal = VQX3UnifiedPortal::validUnifiedPortalURL(data.portalURL);
    VQX3Log::info("[%@] Sending clientInfo to portal: %@", ClassName, portalText(portal));
    if (configuredPortalURLString().isEmpty() && data.portalURL.isEmpty()) {
        VQX3Log::error("[%@] Either configured portal URL or guest portal URL should be not nil.", ClassName);
    }
    const auto settings = this->settings();
    // A link without a usable portal address means the own portal, and the host check below must
    // then look at that one.
    const QUrl target = portal.isEmpty() ? configuredPortalURL() : portal;
    // An empty host is refused before the comparison, since with no portal configured both hosts
    // would be empty and would match.
    const bool known = !target.host().isEmpty() &&
                       (target.host() == configuredPortalURL().host() || settings.dialListContainsHost(target.host()));
    if (!known || m_unifiedPortalService == nullptr) {
        VQX3Log::warn("[%@] Client information is sent only to the own portal or a provisioned conference host, "
                      "not to %@",
                      ClassName, portalText(target));
        return;
    }
    // Passing the host check does not by itself bring credentials: an address on the own host but
    // with a different path is still sent as a guest request.
    auto configuration = shouldUseGuestURL(portal) ? configurationForGuestUser(portal) : configurationForNamedUser();
    configuration->setRazuRuMinPortalVersion(MinPortalVersion);
    QString clientInfo;
    if (const auto state = VQX3ConfigurationStateManager::sharedInstance()) {
        // Publishing comes first so that the text read next describes the current configuration.
        // Without a state manager or a published configuration the text stays empty and the
        // request is still sent.
        state->publishCurrentConfiguration();
        if (const auto published = state->publishedConfiguration()) {
            clientInfo = published->getClientInfoJSON();
        }
    }
    m_unifiedPortalService->sendClientInfoWithConfiguration(
        configuration, data.sessionID, clientInfo, [](const std::optional<Error>& error) {
            VQX3Log::info("[%@] Sending clientInfo result error:%@", ClassName,
                          error ? error->description() : QStringLiteral("(null)"));
        });
}

// Maps the outcome of a portal request to entries in the error center. The order decides: a
// refused login first, then a certificate problem, and whatever is left counts as an unavailable
// portal.
void VQX3UnifiedPortalManager::handleError(const std::optional<Error>& error) {
    auto& center = m_session->errorPosts();
    const VQX3ErrorNotificationType credentialEntry =
        center.errorNotificationForCredentialService(VQXLCredentialServiceNames::UnifiedPortal);
    if (!error) {
        // Both credential entries of the portal go: refused (104) and missing (68).
        for (const qint64 type : {credentialEntry, qint64(104), qint64(68)}) {
            center.removeNotification(type);
        }
        center.removeNotification(PortalUnavailableErrorType);
        VQX3ErrorCenter::removeCertificateErrorNotification(VQX3CertificateErrorSource::Portal);
        return;
    }
    // Returns early so that a refused login is shown as a credential problem and not also as an
    // unavailable portal.
    if (error->code() == KXErrorAuthenticationFailure) {
        center.addNotification(credentialEntry);
        return;
    }
    // A true result means the error was taken up as a certificate problem. The other two entries
    // then go, leaving the certificate as the stated cause.
    if (VQX3ErrorCenter::addCertificateErrorNotification(VQX3CertificateErrorSource::Portal, error)) {
        center.removeNotification(credentialEntry);
        center.removeNotification(PortalUnavailableErrorType);
        return;
    }
    // The entry carries the error itself, so that its details stay available to whoever shows it.
    center.addNotification(PortalUnavailableErrorType, QVariant::fromValue(*error));
}

// Carries no value; receivers have to ask the manager for the present state.
void VQX3UnifiedPortalManager::postConnectionStatus() {
    NotificationCenter::defaultCenter().post(VQX3UnifiedPortalManagerDidChangeConnectionStatusNotification);
}

// When a download is due, its answer updates the error entries and posts the status, so neither is
// done here. Otherwise the service's return is itself the good news: the entries are cleared and
// the status is posted directly.
void VQX3UnifiedPortalManager::unifiedPortalServiceDidBecomeAvailable(const std::shared_ptr<KXUnifiedPortalService>&) {
    if (shouldDownloadPortalResources()) {
        retrieveResourcesForURL(QUrl(), QString());
        return;
    }
    handleError(std::nullopt);
    postConnectionStatus();
}

// The delegate call brings no cause, so a general error stands in for it. Its code is not an
// authentication failure, which keeps the user from being asked for credentials. The stored
// resources and token are left alone.
void VQX3UnifiedPortalManager::unifiedPortalServiceDidBecomeUnavailable(
    const std::shared_ptr<KXUnifiedPortalService>&) {
    handleError(Error(KXErrorDomain, KXErrorUnknown, QStringLiteral("Unknown error occurred.")));
    postConnectionStatus();
}

// Brings the selection in line with the rooms of the latest own download. With room 7 selected and
// a new list of 3 and 7, room 7 stays; if the list is 3 and 5 with 5 as the default, 5 is
// selected.
void VQX3UnifiedPortalManager::updateSelectedVirtualRoom() {
    const QList<KXVirtualRoomPtr> rooms = m_portalConferencingConfiguration
                                              ? m_portalConferencingConfiguration->virtualRooms()
                                              : QList<KXVirtualRoomPtr>();
    if (rooms.isEmpty()) {
        VQX3Log::info("[%@] The user has no virtual rooms", ClassName);
        setSelectedVirtualRoom(nullptr);
        return;
    }
    // Returning here also avoids a change notification when the selection still holds.
    if (m_selectedVirtualRoom && virtualRoomExistsInArray(m_selectedVirtualRoom, rooms)) {
        return;
    }
    setSelectedVirtualRoom(defaultVirtualRoomFromArray(rooms));
}

// The first room marked as default wins, and null entries are skipped in that search. Without a
// default the first entry is taken, and an empty list gives null.
KXVirtualRoomPtr VQX3UnifiedPortalManager::defaultVirtualRoomFromArray(const QList<KXVirtualRoomPtr>& rooms) {
    for (const auto& room : rooms) {
        if (room && room->isDefault()) {
            return room;
        }
    }
    return rooms.isEmpty() ? nullptr : rooms.first();
}

// Compares room IDs and not pointers, because a new download can describe the same room with
// another object. A null room is never found.
bool VQX3UnifiedPortalManager::virtualRoomExistsInArray(const KXVirtualRoomPtr& room,
                                                        const QList<KXVirtualRoomPtr>& rooms) {
    for (const auto& candidate : rooms) {
        if (room && candidate && candidate->roomId() == room->roomId()) {
            return true;
        }
    }
    return false;
}

// Stores the room before posting, so receivers that ask the manager already get the new one. It
// posts even when the same room is set again; an invalid QVariant tells them that no room is
// selected.
void VQX3UnifiedPortalManager::setSelectedVirtualRoom(const KXVirtualRoomPtr& room) {
    m_selectedVirtualRoom = room;
    NotificationCenter::defaultCenter().post(VQX3UnifiedPortalManagerDidChangeSelectedVirtualRoomNotification,
                                             room ? QVariant::fromValue(room) : QVariant());
}

// Looks only at the rooms of the own conferencing configuration, so the answer is false for every
// number until the own resources have arrived.
bool VQX3UnifiedPortalManager::isOneTimePinRequiredForVirtualRoomWithRoomNumber(const QString& roomNumber) const {
    if (!m_portalConferencingConfiguration) {
        return false;
    }
    for (const auto& room : m_portalConferencingConfiguration->virtualRooms()) {
        if (room && room->roomNumber() == roomNumber) {
            return true;
        }
    }
    return false;
}
