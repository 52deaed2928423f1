/*
 * Answers portal requests out of the simulated portal server, in the same order for each kind of
 * request. A request is first tested for reachability, then authenticate() settles the account,
 * and only then is it recorded and answered from the portal's data. Guests pass with an empty
 * account, so later steps tell them from named users by that alone. The callbacks capture the
 * request's values and not the service, so a request under way still completes after the service
 * is released. Apart from requests, each service forwards changes of availability to its delegate.
 */
#include "KXUnifiedPortalService.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Portal/SimulatedPortalServer.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXChallenge.h"
#include "Platform/VornuKexcore/User/KXCredential.h"
#include "Platform/VornuKexcore/User/KXCredentialProvider.h"

#include <QUuid>

namespace {

SimulatedPortalServer& portalServer() { return SimulatedDeployment::shared().store<SimulatedPortalServer>(); }

QString portalHost(const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration) {
    // Without a configuration the host is empty, which unreachable() turns into a connection
    // failure.
    return configuration ? configuration->serverURL().host().toLower() : QString();
}

// Why a request cannot reach the portal at all, or nothing.
std::optional<Error> unreachable(const QString& host, const QString& operation) {
    // The order decides which error wins: an unavailable service comes before a failure set for
    // the operation, and that before an unknown host.
    if (!portalServer().isAvailable()) {
        return KXMakeError(KXErrorInvalidState);
    }
    // The operation's name, such as "join", picks the failure, so one kind of request can fail
    // while the others work.
    if (const auto code = portalServer().takeFailure(operation)) {
        return KXMakeError(*code);
    }
    if (host.isEmpty() || !portalServer().portal(host)) {
        return KXMakeError(KXErrorConnectionFailure);
    }
    return std::nullopt;
}

} // namespace

std::shared_ptr<KXUnifiedPortalService> KXUnifiedPortalService::create() {
    // The constructor is private, so std::make_shared cannot call it.
    auto service = std::shared_ptr<KXUnifiedPortalService>(new KXUnifiedPortalService());
    std::weak_ptr<KXUnifiedPortalService> weak = service;
    // Registered here and not in the constructor, because the listener needs a weak pointer to the
    // finished shared object. Holding it weakly lets the service be destroyed while the server
    // still knows the listener.
    service->m_listener = portalServer().addAvailabilityListener([weak](bool available) {
        dispatchMain([weak, available] {
            // Both are resolved at delivery, so a service or delegate gone by then is skipped and
            // a newly set delegate gets the news.
            auto self = weak.lock();
            auto delegate = self ? self->delegate() : nullptr;
            if (!delegate) {
                return;
            }
            if (available) {
                delegate->unifiedPortalServiceDidBecomeAvailable(self);
            } else {
                delegate->unifiedPortalServiceDidBecomeUnavailable(self);
            }
        });
    });
    return service;
}

// Takes the listener off the server, which outlives the single service.
KXUnifiedPortalService::~KXUnifiedPortalService() { portalServer().removeAvailabilityListener(m_listener); }

bool KXUnifiedPortalService::serviceAvailable() const { return portalServer().isAvailable(); }

// Calls then with the account and no error, or with an empty account and an error. It asks the
// provider once and does not repeat a refused challenge.
void KXUnifiedPortalService::authenticate(
    const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration,
    std::function<void(const QString& account, const std::optional<Error>& error)> then) {
    const auto provider = configuration ? configuration->credentialProvider() : nullptr;
    if (!provider) {
        // A guest succeeds with an empty account. The call is dispatched all the same, so callers
        // can rely on then running later in every case.
        dispatchMain([then] { then(QString(), std::nullopt); });
        return;
    }
    const QString host = portalHost(configuration);
    auto challenge = std::make_shared<KXChallenge>(host, QStringLiteral("portal"), 0,
                                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
    std::weak_ptr<KXCredentialProvider> weakProvider = provider;
    // The provider is held strongly until the challenge has been delivered, and only weakly while
    // its answer is awaited.
    dispatchMain([provider, challenge, host, then, weakProvider] {
        // Shared by all copies of the answer callback, so only the first answer counts and then
        // runs once. It is read and set on the main thread alone and needs no lock.
        auto answered = std::make_shared<bool>(false);
        provider->credentialProviderDidReceiveChallenge(
            challenge,
            [challenge, host, then, weakProvider, answered](const std::shared_ptr<KXCredential>& credential) {
                dispatchMain([challenge, host, then, weakProvider, answered, credential] {
                    if (*answered) {
                        return;
                    }
                    *answered = true;
                    const auto provider = weakProvider.lock();
                    // A missing credential is also reported back to the provider as a cancelled
                    // challenge; a wrong one is not. Both give the caller the same error.
                    if (!credential) {
                        if (provider) {
                            provider->credentialProviderDidReceiveChallengeCancelled(challenge);
                        }
                        then(QString(), KXMakeError(KXErrorAuthenticationFailure));
                        return;
                    }
                    if (!portalServer().verify(host, credential->username(), credential->password())) {
                        then(QString(), KXMakeError(KXErrorAuthenticationFailure));
                        return;
                    }
                    if (provider) {
                        provider->credentialProviderDidReceiveCredentialAccepted(challenge);
                    }
                    // The account is the user name just verified, and the callers look up rooms
                    // and tokens by it.
                    then(credential->username(), std::nullopt);
                });
            });
    });
}

void KXUnifiedPortalService::getResourcesWithConfiguration(
    const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration, const QString& conferenceId,
    ResourcesCompletion completionHandler) {
    const QString host = portalHost(configuration);
    // The shape of a failed result: null pointers, an empty token and an invalid time beside the
    // error.
    const auto finish = [completionHandler](const std::optional<Error>& error) {
        if (completionHandler) {
            completionHandler(nullptr, QString(), QDateTime(), nullptr, error);
        }
    };
    // Tested before authenticate(), so a user is not asked for a password for a portal that cannot
    // answer.
    if (const auto error = unreachable(host, QStringLiteral("resources"))) {
        dispatchMain([finish, error] { finish(error); });
        return;
    }
    authenticate(configuration, [host, conferenceId, completionHandler, finish](const QString& account,
                                                                                const std::optional<Error>& error) {
        // Recorded before the error is looked at, so a refused sign-in is recorded too, with an
        // empty account.
        portalServer().record({QStringLiteral("resources"), host, account, conferenceId});
        // Looked up again because the portal may have been removed while the provider was
        // answering.
        const SimulatedPortal* portal = portalServer().portal(host);
        if (error || !portal) {
            finish(error ? error : KXMakeError(KXErrorConnectionFailure));
            return;
        }
        auto resources = std::make_shared<KXUnifiedPortalResources>(
            KXCapability::when(portal->requestToJoinAllowed, KXCapabilityDenialReason::NotSupported),
            portal->extraProperties);
        QString token;
        QDateTime expiry;
        std::shared_ptr<KXUnifiedPortalConferencingConfiguration> conferencing;
        // A guest skips this block and gets the resources with an empty token, an invalid expiry
        // and null conferencing.
        if (!account.isEmpty()) {
            token = SimulatedPortalServer::userToken(account);
            // Counted in UTC from the moment of the answer, not from the moment of the request.
            expiry = QDateTime::currentDateTimeUtc().addSecs(SimulatedPortalServer::TokenLifetimeSeconds);
            QList<KXVirtualRoomPtr> rooms;
            for (const auto& room : portal->rooms.value(account)) {
                rooms.append(std::make_shared<KXVirtualRoom>(room.roomId, room.roomName, room.roomNumber,
                                                             room.roomModeratorPIN, room.isDefault));
            }
            // A named user without rooms still gets this object, with an empty list, so null means
            // a guest and not a lack of rooms.
            conferencing = std::make_shared<KXUnifiedPortalConferencingConfiguration>(rooms);
        }
        if (completionHandler) {
            completionHandler(resources, token, expiry, conferencing, std::nullopt);
        }
    });
}

// Checks run in a fixed order, and the first that fails decides the error: reachability, sign-in,
// the meeting, the callback number, then the one-time PIN.
void KXUnifiedPortalService::requestToJoinMeetingWithConfiguration(
    const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration, const QString& conferenceId,
    const QString& userName, bool presentationOnlyMode, const QString& callbackNumber, const QString& oneTimePin,
    MeetingInfoCompletion completionHandler) {
    const QString host = portalHost(configuration);
    const auto finish = [completionHandler](const std::shared_ptr<KXUnifiedPortalMeetingInfo>& info,
                                            const std::optional<Error>& error) {
        if (completionHandler) {
            completionHandler(info, error);
        }
    };
    if (const auto error = unreachable(host, QStringLiteral("join"))) {
        dispatchMain([finish, error] { finish(nullptr, error); });
        return;
    }
    authenticate(configuration, [=](const QString& account, const std::optional<Error>& error) {
        // The request is recorded as sent, before the checks below, so rejected joins are recorded
        // as well.
        SimulatedPortalRequest request{QStringLiteral("join"), host, account, conferenceId, userName, oneTimePin};
        request.callbackNumber = callbackNumber;
        request.presentationOnly = presentationOnlyMode;
        portalServer().record(request);
        const SimulatedPortal* portal = portalServer().portal(host);
        if (error || !portal) {
            finish(nullptr, error ? error : KXMakeError(KXErrorConnectionFailure));
            return;
        }
        const auto meeting = portal->meetings.find(conferenceId);
        if (meeting == portal->meetings.end()) {
            finish(nullptr, KXMakeError(KXErrorVirtualRoomNotFound));
            return;
        }
        // Joining for the presentation alone needs a callback number; an ordinary join may leave
        // it empty.
        if (presentationOnlyMode && callbackNumber.isEmpty()) {
            finish(nullptr, KXMakeError(KXErrorInvalidParameter));
            return;
        }
        // With a meeting PIN of 1234, an empty entry gives KXErrorOneTimePinRequired. An entry of
        // 9999 gives the forbidden error if the meeting has forbidWrongOneTimePin set, and
        // otherwise the same error as an empty one. A meeting without a PIN accepts any entry.
        if (!meeting->oneTimePin.isEmpty() && meeting->oneTimePin != oneTimePin) {
            const bool forbidden = meeting->forbidWrongOneTimePin && !oneTimePin.isEmpty();
            finish(nullptr, KXMakeError(forbidden ? KXErrorForbiddenOneTimePinRequired : KXErrorOneTimePinRequired));
            return;
        }
        const QString base = QStringLiteral("https://") + host;
        // The token is derived from the conference alone, so 7001 gives "join-7001" for every
        // user. Both addresses lie on the portal's own host.
        finish(std::make_shared<KXUnifiedPortalMeetingInfo>(QStringLiteral("join-") + conferenceId,
                                                            QUrl(base + QStringLiteral("/vqxp")),
                                                            QUrl(base + QStringLiteral("/gateway"))),
               std::nullopt);
    });
}

void KXUnifiedPortalService::sendClientInfoWithConfiguration(
    const std::shared_ptr<KXUnifiedPortalConfiguration>& configuration, const QString& clientSessionId,
    const QString& clientInfo, Completion completionHandler) {
    const QString host = portalHost(configuration);
    if (const auto error = unreachable(host, QStringLiteral("clientInfo"))) {
        // An empty handler is allowed, so it is tested before each call.
        dispatchMain([completionHandler, error] {
            if (completionHandler) {
                completionHandler(error);
            }
        });
        return;
    }
    authenticate(configuration, [=](const QString& account, const std::optional<Error>& error) {
        SimulatedPortalRequest request{QStringLiteral("clientInfo"), host, account};
        request.sessionId = clientSessionId;
        request.clientInfo = clientInfo;
        portalServer().record(request);
        if (completionHandler) {
            // The sign-in's result is the whole result: nothing is looked up in the portal after
            // recording.
            completionHandler(error);
        }
    });
}
