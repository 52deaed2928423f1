// Joining the meetings of the video-meeting portal.

#include "Sources/Calls/VQX3CallSessionManager.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXUnifiedPortalTypes.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Calls/VQX3UnifiedPortalJoinService.h"
#include "Sources/Calls/VQX3UnifiedPortalURL.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3AlertService.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"

namespace {

// Gives null both without a connection and when the connection has no portal manager. Callers test
// the result, because a SIP join can do without the portal while an HTTP join cannot.
std::shared_ptr<VQX3UnifiedPortalJoinService>
portalJoinService(const std::shared_ptr<VQX3ConnectionManager>& connection) {
    return connection ? connection->unifiedPortalManager() : nullptr;
}

// A link missing anywhere in the chain from client to cache counts as nothing pending, so the
// own-portal check in joinMeetingViaHttpWithInfo then lets the join go ahead.
bool portalCredentialsPending(const std::shared_ptr<VQXLClient>& client) {
    const auto mediator = client ? client->credentialMediator() : nullptr;
    const auto cache =
        mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::UnifiedPortal) : nullptr;
    return cache && cache->hasPendingRequests();
}

// Lets callers pass an empty completion; calling one directly would throw.
void complete(const VQX3CallSessionManager::JoinCompletion& completion, const std::optional<Error>& error) {
    if (completion) {
        completion(error);
    }
}

} // namespace

// The entry point for joining, also used again for each redial. A SIP meeting is dialled directly.
// An HTTP meeting goes through the portal, whose two PIN errors are caught here and turned into a
// prompt; other results pass straight to the caller.
void VQX3CallSessionManager::joinMeetingWithInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                 JoinCompletion completionHandler) {
    if (!info) {
        // Nothing to join: a reported failure, never a call without an address.
        complete(completionHandler, KXMakeError(KXErrorInvalidParameter));
        return;
    }
    VQX3Log::info("[%@] Attempting to join meeting with info: %@", ClassName, info->description());
    if (info->type() == VQX3VerdakMeetingInfo::SIPUA) {
        joinMeetingViaSipWithInfo(info, std::move(completionHandler));
        return;
    }
    if (info->type() != VQX3VerdakMeetingInfo::HTTPUA) {
        return;
    }
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    // The completion is copied into the closure because it may be handed on to a second attempt.
    // If the manager is gone when the portal answers, the reply is dropped and the completion is
    // not called.
    joinMeetingViaHttpWithInfo(info, [weak, info, completionHandler](const std::optional<Error>& error) {
        const auto self = weak.lock();
        if (!self) {
            return;
        }
        // The domain is compared as well as the code, since a code has a meaning just within its
        // own domain. A PIN that is turned down with this same error leads back here and opens the
        // window again, until the user cancels or the join succeeds.
        if (error && error->domain() == KXErrorDomain && error->code() == KXErrorOneTimePinRequired) {
            self->joinMeetingWithOneTimePin(info, completionHandler);
            return;
        }
        if (error && error->domain() == KXErrorDomain && error->code() == KXErrorForbiddenOneTimePinRequired) {
            const bool shown = VQX3CallWindowServices::mainWindows().showOneTimePinConferenceDenial(
                [weak, info, completionHandler](qint64 button) {
                    const auto self = weak.lock();
                    if (!self) {
                        return;
                    }
                    // Button 0 starts the whole join again. Another button counts as a cancel and
                    // completes without an error, so the caller does not show a failure the user
                    // has chosen.
                    if (button == 0) {
                        self->joinMeetingWithInfo(info, completionHandler);
                        return;
                    }
                    VQX3Log::info("[%@] Conference one time pin redial cancelled. { Called from: %@ }", ClassName,
                                  QStringLiteral("joinMeetingWithInfo:completionHandler:"));
                    complete(completionHandler, std::nullopt);
                });
            // If the window could not be shown, the portal's error goes to the caller, who would
            // otherwise be left without an answer.
            if (!shown) {
                complete(completionHandler, error);
            }
            return;
        }
        complete(completionHandler, error);
    });
}

// Dials the meeting's address as a SIP video call and ties the meeting to the new session. It
// returns null after completing with an error when the address is empty or the call does not
// start.
std::shared_ptr<VQX3CallSession>
VQX3CallSessionManager::joinMeetingViaSipWithInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                  JoinCompletion completionHandler) {
    const QString address = info->remoteAddress();
    if (address.isEmpty()) {
        complete(completionHandler, KXMakeError(KXErrorInvalidParameter));
        return nullptr;
    }
    // A one-time PIN wins over the meeting's fixed one. With pin 1234 and one-time PIN 998877, the
    // call is made with 998877; with no one-time PIN it uses 1234.
    const QString passcode = info->oneTimePin().isEmpty() ? info->pin() : info->oneTimePin();
    // The token and the two service URLs stay empty because they come from a portal reply, which a
    // SIP join does not wait for.
    auto creation = KXCallCreationInfo::initRazuRuCallWithConferenceId(
        info->ID(), passcode, QString(), QUrl(), QUrl(), info->portalURL(), info->userName(m_session.lock().get()),
        address, info->presentationOnlyMode());
    creation->setCallType(KXCallType::SIP);
    const auto session = startVideoCallWithNumberAndOrigination(address, creation, info->videoType(), 2);
    if (!session) {
        // The microphone refused or no call could be made: the start alerted already.
        complete(completionHandler, KXMakeError(KXErrorFailed));
        return nullptr;
    }
    // Kept on the session because a later PIN error reads it to know which meeting to redial, and
    // autoSignInToConference compares its portal URL.
    session->meeting().setVerdakMeetingInfo(info);
    session->meeting().setPresentationOnlyMode(info->presentationOnlyMode());
    // Branding is an extra: without a portal service the join still succeeds.
    if (const auto portal = portalJoinService(connectionManager())) {
        portal->retrievePortalBrandingDataWithUrl(info->portalURL(), info->ID(), session);
    }
    // Success here means that the call has been placed, not that it has been answered; later
    // failures arrive through callDidFailWithError.
    complete(completionHandler, std::nullopt);
    return session;
}

// Joins through the portal in two stages. The checks up front complete at once with an error;
// after them the portal is asked for the meeting's data, and its reply creates the call and
// registers the session.
void VQX3CallSessionManager::joinMeetingViaHttpWithInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                        JoinCompletion completionHandler) {
    const auto portal = portalJoinService(connectionManager());
    if (!portal) {
        complete(completionHandler, KXMakeError(KXErrorNotSupported));
        return;
    }
    // The portal's user agent needs the microphone as much as a SIP join does.
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be started due to not having microphone permissions. { Called from: %@ }",
                      ClassName, QStringLiteral("joinMeetingViaHttpWithInfo:completionHandler:"));
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        complete(completionHandler, KXMakeError(KXErrorFailed));
        return;
    }
    const QUrl meetingPortal = VQX3UnifiedPortal::validUnifiedPortalURL(info->portalURL());
    // Stops a join to the user's own portal while its credentials are still being asked for, as it
    // would go ahead as a guest. A meeting on a different portal is let through, and the test for
    // an empty URL keeps a meeting without a valid portal from matching an unset one.
    if (!portal->isConnected() && portalCredentialsPending(client()) && !meetingPortal.isEmpty() &&
        portal->configuredPortalURL() == meetingPortal) {
        VQX3Log::error("[%@] Calling own portal while having portal credentials problem. Returning an error as guest "
                       "mode calling to own portal is not supported per requirements.. { Called from: %@ }",
                       ClassName, QStringLiteral("joinMeetingViaHttpWithInfo:completionHandler:"));
        complete(completionHandler, KXMakeError(KXErrorAuthenticationFailure));
        return;
    }
    // Created before the request goes out, so the attempt can be followed and cancelled while no
    // real call exists yet.
    const auto preparative = preparativeCallForAddress(info->ID());
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    portal->retrievePortalMeetingInfoForUserMeetingInfo(
        info, [weak, info, preparative, completionHandler](const std::shared_ptr<KXUnifiedPortalMeetingInfo>& joinData,
                                                           const std::optional<Error>& error) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // Tested before the error, so that a join the user has cancelled ends without a
            // failure message even if the portal reported one.
            if (preparative->isCancelled()) {
                VQX3Log::info("[%@] PreparativeCallSession with id:%@ is cancelled - stop further processing. { Called "
                              "from: %@ }",
                              ClassName, preparative->callId(), QStringLiteral("joinMeetingViaHttpWithInfo:"));
                complete(completionHandler, std::nullopt);
                return;
            }
            // A reply with neither data nor an error is treated as a failure too, with
            // KXErrorFailed in place of the missing reason. The preparative call is removed first,
            // so the failed attempt does not linger.
            if (error || !joinData) {
                self->removePreparativeCallForId(preparative->callId());
                const Error failure = error ? *error : KXMakeError(KXErrorFailed);
                complete(completionHandler, failure);
                VQX3Log::error("[%@] Error %@ Failed to join the meeting with info: %@. { Called from: %@ }", ClassName,
                               failure.description(), info->description(),
                               QStringLiteral("joinMeetingViaHttpWithInfo:"));
                return;
            }
            // The completion answers for the portal lookup and is called here once. What goes
            // wrong further down must be reported another way, or the caller would get two
            // answers.
            complete(completionHandler, std::nullopt);
            VQX3Log::info("[%@] Joining the meeting with info: %@. { Called from: %@ }", ClassName, info->description(),
                          QStringLiteral("joinMeetingViaHttpWithInfo:"));
            const QString passcode = info->oneTimePin().isEmpty() ? info->pin() : info->oneTimePin();
            // A token that came with the meeting takes precedence over the one in the portal's
            // reply.
            const QString token = info->portalToken().isEmpty() ? joinData->portalToken() : info->portalToken();
            const QUrl portalURL = VQX3UnifiedPortal::validUnifiedPortalURL(info->portalURL());
            auto creation = KXCallCreationInfo::initRazuRuCallWithConferenceId(
                info->ID(), passcode, token, joinData->vqxpURL(), joinData->serviceGatewayURL(), portalURL,
                info->userName(self->m_session.lock().get()), info->remoteAddress(), info->presentationOnlyMode());
            creation->setCallType(KXCallType::HTTP);
            creation->setPresentationOnlyMode(info->presentationOnlyMode());
            // The user may have gone while the portal was answering. A missing user, a missing
            // service and a refused call all end up as a null call below.
            const auto service = self->m_user ? self->m_user->callService() : nullptr;
            const auto call = service ? service->createCallWithInfo(creation) : nullptr;
            if (!call) {
                self->removePreparativeCallForId(preparative->callId());
                // Told to the user this way because the completion has already run.
                self->reportCallCreationFailure(info->remoteAddress());
                return;
            }
            auto session = self->registerNewSession(call, std::nullopt, info->videoType(), call->remoteNumber());
            session->meeting().setPresentationOnlyMode(info->presentationOnlyMode());
            session->meeting().setVerdakMeetingInfo(info);
            // The same origination value as the SIP join passes, so both kinds of meeting call are
            // recorded alike.
            session->progress().setCallOrigination(2);
            // Links the preparative call to the real call's ID, which did not exist until now.
            self->setPreparativeCallForCallId(call->callId(), preparative);
            if (const auto portal = portalJoinService(self->connectionManager())) {
                portal->retrievePortalBrandingDataWithUrl(portalURL, info->ID(), session);
            }
        });
}

// Reacts to an outgoing call refused for want of a one-time PIN. It works out which meeting to
// redial, asks for the PIN or shows the denial, and then ends the refused call. The redial is a
// new call with its own ID.
void VQX3CallSessionManager::didReceiveOneTimePinRequiredError(const Error& error,
                                                               const std::shared_ptr<KXCall>& call) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("didReceiveOneTimePinRequiredError:withCall:"),
                   QStringLiteral("call:didFailWithError:"));
    const qint64 callId = call->callId();
    const auto session = callSessionWithID(callId);
    const auto portal = portalJoinService(connectionManager());
    // Without a portal service this is false, and the decision then rests on
    // m_hasStartedConference alone.
    const bool roomWantsPin = portal && portal->isOneTimePinRequiredForVirtualRoomWithRoomNumber(call->remoteNumber());
    // The meeting to join again: the one the portal link kept for this meeting, else the
    // failed call's own, else its address.
    std::shared_ptr<VQX3VerdakMeetingInfo> info;
    // The kept meeting is used if its ID equals the number that was called, and exchanging it with
    // null makes sure it serves a single redial. With 5501 kept and 5502 called, it stays where it
    // is and the session's own meeting is taken.
    if (m_originatingPortalMeetingInfo && m_originatingPortalMeetingInfo->ID() == call->remoteNumber()) {
        info = std::exchange(m_originatingPortalMeetingInfo, nullptr);
    } else if (session) {
        info = session->meeting().verdakMeetingInfo();
    }
    if (!info) {
        info = VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(call->remoteAddress(), call->remoteNumber(),
                                                                        QString());
    }
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    // Asks for the PIN straight away when the portal says the room needs one, or when the user was
    // starting a conference. Otherwise the denial window comes first and offers a redial.
    if (roomWantsPin || m_hasStartedConference) {
        if (m_hasStartedConference) {
            m_conferenceRequiredOTP = true;
            VQX3Log::debug("[%@] OTP required for adhoc conference", ClassName);
            // The redial is built from the meeting info, so the wish for video has to be copied
            // into it or the conference would come back without it.
            if (m_startedConferenceHasVideo) {
                info->setVideoType(VQX3VideoType::VideoEnabled);
            }
        }
        joinMeetingWithOneTimePin(info, [](const std::optional<Error>& failure) {
            if (failure) {
                VQX3AlertService::shared().handleError(*failure);
            }
        });
    } else {
        VQX3Analytics::reportCallDidFail(error);
        // The closure shares ownership of the meeting info, so it stays valid although the failed
        // call's session may be gone before the user presses a button.
        VQX3CallWindowServices::mainWindows().showOneTimePinConferenceDenial([weak, info](qint64 button) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            if (button != 0) {
                VQX3Log::info("[%@] Conference one time pin redial cancelled. { Called from: %@ }", ClassName,
                              QStringLiteral("didReceiveOneTimePinRequiredError:withCall:"));
                return;
            }
            self->joinMeetingWithInfo(info, [](const std::optional<Error>& failure) {
                if (failure) {
                    VQX3AlertService::shared().handleError(*failure);
                } else {
                    VQX3Log::info("[%@] Conference one time pin redial started. { Called from: %@ }", ClassName,
                                  QStringLiteral("didReceiveOneTimePinRequiredError:withCall:"));
                }
            });
        });
    }
    // Done last, after the session's meeting info has been read, because ending the call may
    // remove the session.
    endCallWithId(callId);
}

// Signs the user in to a conference with the portal token, without asking. It needs a conference
// that allows signing in, a session with meeting info and a connected portal; if one is missing it
// returns quietly.
void VQX3CallSessionManager::autoSignInToConference(const std::shared_ptr<VQX3CallSession>& session,
                                                    const std::shared_ptr<KXConference>& conference) {
    const auto portal = portalJoinService(connectionManager());
    const auto info = session ? session->meeting().verdakMeetingInfo() : nullptr;
    if (!conference || !info || !portal || !KXCapability::isAllowed(conference->signInCapability()) ||
        !portal->isConnected()) {
        return;
    }
    const QUrl configured = VQX3UnifiedPortal::validUnifiedPortalURL(portal->configuredPortalURL());
    // The token belongs to the configured portal, so it is sent just to a meeting of that same
    // portal. Both URLs go through the same validation before they are compared, and an empty one
    // does not count as a match.
    if (configured.isEmpty() || configured != VQX3UnifiedPortal::validUnifiedPortalURL(info->portalURL())) {
        return;
    }
    VQX3Log::info("[%@] Sign in capability is available for session associated with user's configured unified "
                  "portal. Auto sign in with portal user token.. { Called from: %@ }",
                  ClassName, QStringLiteral("autoSignInToConference:conference:"));
    // A failure is logged and otherwise ignored, since the user is in the conference already. The
    // callback captures nothing, so it does not matter whether the manager still exists.
    conference->signInWithPortalUserToken(portal->resourcesPortalUserToken(), [](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error("[%@] Failed to sign in to the conference: %@. { Called from: %@ }", ClassName,
                           error->localizedDescription(), QStringLiteral("autoSignInToConference:conference:"));
            return;
        }
        VQX3Log::info("[%@] Successfully signed in to the conference. { Called from: %@ }", ClassName,
                      QStringLiteral("autoSignInToConference:conference:"));
    });
}

// Asks for a one-time PIN and joins again with it. The meeting is the one passed in, else the kept
// portal meeting, else one built from the kept number; the kept ones are cleared as they are
// taken, so a second call cannot redial them.
void VQX3CallSessionManager::joinMeetingWithOneTimePin(const std::shared_ptr<VQX3VerdakMeetingInfo>& given,
                                                       JoinCompletion completionHandler) {
    auto info = given;
    if (!info && m_originatingPortalMeetingInfo) {
        info = std::exchange(m_originatingPortalMeetingInfo, nullptr);
    }
    if (!info && !m_originatingNumber.isEmpty()) {
        info = VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(m_originatingNumber, m_originatingNumber,
                                                                        QString());
        m_originatingNumber.clear();
    }
    // With no meeting to ask about, this completes without an error and opens no window.
    if (!info) {
        complete(completionHandler, std::nullopt);
        return;
    }
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    const bool shown = VQX3CallWindowServices::mainWindows().showOneTimePinWindow(
        [weak, info, completionHandler](const QString& pin, bool cancelled) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            // An empty PIN is treated like a cancel; sending it on would bring the same refusal
            // and the same window again.
            if (cancelled || pin.isEmpty()) {
                VQX3Log::info("[%@] One Time Pin request cancelled. { Called from: %@ }", ClassName,
                              QStringLiteral("joinMeetingWithOneTimePin:completionHandler:"));
                // Without this reset, a later PIN error would still be taken for a conference
                // being started.
                self->m_hasStartedConference = false;
                complete(completionHandler, std::nullopt);
                return;
            }
            VQX3Log::warn("[%@] Join meeting with one time pin. { Called from: %@ }", ClassName,
                          QStringLiteral("joinMeetingWithOneTimePin:completionHandler:"));
            // Stored in the shared meeting info, where both kinds of join prefer it over the fixed
            // PIN.
            info->setOneTimePin(pin);
            self->joinMeetingWithInfo(info, completionHandler);
        });
    // Without a window nobody can enter a PIN, so the caller gets the PIN error instead of
    // waiting.
    if (!shown) {
        complete(completionHandler, KXMakeError(KXErrorOneTimePinRequired));
    }
}
