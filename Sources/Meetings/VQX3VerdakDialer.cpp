#include "VQX3VerdakDialer.h"

#include "VQX3MeetingsSession.h"
#include "VQX3MeetingsSettings.h"
#include "VQX3PortalURLParser.h"
#include "VQX3UnifiedPortalManager.h"

#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3UnifiedPortalURL.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {

// Calls the completion later on the main thread, logging a failure.
VQX3VerdakDialer::Completion verdakFinisher(VQX3VerdakDialer::Completion completion) {
    return [completion](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error("[%@] Error while joining verdak conference: %@. { Called from: %@ }",
                           VQX3VerdakDialer::ClassName, error->localizedDescription(),
                           QStringLiteral("joinViaSIPAWithInfo:completionHandler:"));
        }
        dispatchMain([completion, error] {
            if (completion) {
                completion(error);
            }
        });
    };
}

// The provisioned meeting values of the session's client (the defaults without one).
VQX3MeetingsSettings settingsOf(const VQX3VerdakDialer::Session& session) {
    return VQX3MeetingsSettings::ofClient(session ? session->client() : nullptr);
}

std::shared_ptr<VQX3CallSessionManager> callsOf(const VQX3VerdakDialer::Session& session) {
    return session ? session->callSessionManager() : nullptr;
}

std::shared_ptr<VQX3UnifiedPortalManager> portalOf(const VQX3VerdakDialer::Session& session) {
    return session ? VQX3UnifiedPortalManager::ofSession(*session) : nullptr;
}

bool sipAvailableIn(const VQX3VerdakDialer::Session& session) {
    return VQX3VerdakMeetingInfoFactory::sipIsAvailable(session ? session->connectionManager() : nullptr);
}

} // namespace

std::shared_ptr<VQX3VerdakDialer> VQX3VerdakDialer::defaultDialer() {
    static const auto dialer = std::make_shared<VQX3VerdakDialer>();
    return dialer;
}

QString VQX3VerdakDialer::stringWithVideoType(VQX3VideoType videoType) {
    return VQX3ValueToString::stringWithVQX3VideoType(videoType);
}

namespace {
// The video type the session's video gates prefer now (none without call sessions).
VQX3VideoType preferredVideoTypeOf(const VQX3VerdakDialer::Session& session) {
    const auto calls = session ? session->callSessionManager() : nullptr;
    const auto video = calls ? calls->videoFeatureManager() : nullptr;
    return video ? video->preferredVideoType() : VQX3VideoType::NoVideo;
}
} // namespace

VQX3VerdakMeetingInfoFactory VQX3VerdakDialer::factoryWithRequest(const Session& session,
                                                                  const VQX3VerdakDialRequest& request) {
    return VQX3VerdakMeetingInfoFactory(request.portalURL, request.conferenceID, request.conferencePasscode,
                                        request.dialString, request.videoType.value_or(preferredVideoTypeOf(session)),
                                        sipAvailableIn(session),
                                        settingsOf(session).dialListContainsHost(request.portalURL.host()));
}

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakDialer::joinWithRequest(const Session& session, const VQX3VerdakDialRequest& asked, Completion completion) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("joinWithRequest:completionHandler:"));
    VQX3VerdakDialRequest request = asked;
    if (!request.videoType) {
        request.videoType = preferredVideoTypeOf(session);
    }
    VQX3Log::debug("[%@] joining with request video type: %@", ClassName, stringWithVideoType(*request.videoType));
    if (m_joiner) {
        m_joiner(request, std::move(completion));
        return nullptr;
    }
    const auto info =
        factoryWithRequest(session, request)
            .bestSuitableMeetingInfoWithUserName(request.userName, request.presentationOnlyMode, request.callbackNumber,
                                                 request.allowsHTTPUA, request.isOwnVirtualRoom());
    if (info && !info->canJoin(session ? session->connectionManager() : nullptr)) {
        // The caller tells the user why; the completion still comes, so no screen waits.
        VQX3Log::warn("[%@] The meeting cannot be joined through the portal in this mode", ClassName);
        Error refusal = KXMakeError(KXErrorNotSupported);
        QVariantMap userInfo = refusal.userInfo();
        userInfo.insert(CannotJoinInPhoneModeKey, true);
        verdakFinisher(std::move(completion))(Error(refusal.domain(), refusal.code(), userInfo));
        return info;
    }
    joinMeetingWithInfo(session, info, std::move(completion));
    return info;
}

void VQX3VerdakDialer::canJoinMeetingWithURL(const Session& session, const QUrl& portalURL, const QString& conferenceId,
                                             ValidationCompletion completion) {
    if (m_requestValidator) {
        m_requestValidator(portalURL, conferenceId, std::move(completion));
        return;
    }
    if (const auto portal = portalOf(session)) {
        portal->requestValidateURL(portalURL, conferenceId, std::move(completion));
        return;
    }
    dispatchMain([completion = std::move(completion)] {
        if (completion) {
            completion(false, KXMakeError(KXErrorNotSupported));
        }
    });
}

void VQX3VerdakDialer::joinMeetingWithInfo(const Session& session, const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                           Completion completion) {
    if (!info) {
        // Nothing fits the request: a reported failure, never a call without an address.
        verdakFinisher(std::move(completion))(KXMakeError(KXErrorInvalidParameter));
        return;
    }
    if (info->type() == VQX3VerdakMeetingInfo::HTTPUA && m_portalJoiner) {
        m_portalJoiner(info, std::move(completion));
        return;
    }
    joinViaSIPAWithInfo(callsOf(session), info, std::move(completion));
}

void VQX3VerdakDialer::joinViaSIPAWithInfo(const std::shared_ptr<VQX3CallSessionManager>& calls,
                                           const std::shared_ptr<VQX3VerdakMeetingInfo>& info, Completion completion) {
    const auto finish = verdakFinisher(std::move(completion));
    if (!calls) {
        finish(KXMakeError(KXErrorInvalidParameter));
        return;
    }
    calls->joinMeetingWithInfo(info, finish);
}

std::shared_ptr<VQX3VerdakMeetingInfo> VQX3VerdakDialer::httpuaVerdakMeetingInfoFrom(const VQX3PortalURLData& data) {
    auto info = VQX3VerdakMeetingInfo::initHTTPUAMeetingWithPortalURL(
        data.portalURL, data.meetingID, data.userName, data.meetingPasscode, data.presentationOnly, data.bridgeNumber);
    info->setVideoType(data.action == VQX3PortalURLAction::Video ? VQX3VideoType::VideoEnabled
                                                                 : VQX3VideoType::NoVideo);
    info->setPortalToken(data.correlationToken);
    return info;
}

qint64 VQX3VerdakDialer::joinMeetingWithPortalData(const Session& session, const VQX3PortalURLData& given) {
    return joinPortalMeeting(session, given, false, std::nullopt);
}

qint64 VQX3VerdakDialer::joinMeetingWithPortalData(const Session& session, const VQX3PortalURLData& given,
                                                   const std::optional<QVariantMap>& brandingData) {
    return joinPortalMeeting(session, given, true, brandingData);
}

qint64 VQX3VerdakDialer::joinPortalMeeting(const Session& user, const VQX3PortalURLData& given, bool brandingRetrieved,
                                           const std::optional<QVariantMap>& brandingData) {
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Meeting can not be joined due to not having microphone permissions. { Called from: %@ }",
                      ClassName, QStringLiteral("joinMeetingWithPortalData:brandingData:"));
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return 0;
    }
    const bool camera = VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized();
    if (!camera) {
        VQX3Log::warn("[%@] The meeting is joined without video: no camera permission", ClassName);
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Video);
    }
    VQX3PortalURLData data = given;
    data.portalURL = VQX3UnifiedPortal::validUnifiedPortalURL(given.portalURL);
    const VQX3MeetingsSettings settings = settingsOf(user);
    const bool sipAvailable = sipAvailableIn(user);
    const bool sip = !data.presentationOnly && sipAvailable && settings.dialListContainsHost(data.portalURL.host());
    const VQX3VideoType videoType =
        data.action == VQX3PortalURLAction::Video && camera ? preferredVideoTypeOf(user) : VQX3VideoType::NoVideo;
    VQX3Log::info("[%@] Joining meeting with portal data: %@ and branding data: %@ should use SIPUA: %hhd  remote "
                  "address: %@ videoType: %ld. { Called from: %@ }",
                  ClassName, data.description(), data.ACBrandingURL.toString(), sip, data.meetingID, int(videoType),
                  QStringLiteral("joinMeetingWithPortalData:brandingData:"));
    auto calls = callsOf(user);
    if (!calls) {
        return 0;
    }
    calls->setOriginatingPortalMeetingInfo(nullptr);
    if (sip) {
        auto info = VQX3VerdakMeetingInfo::initSIPUAMeetingWithremoteAddress(data.meetingID, data.meetingID,
                                                                             data.meetingPasscode);
        info->setPortalURL(data.portalURL);
        info->setUserName(data.userName);
        info->setVideoType(videoType);
        const auto session = calls->joinMeetingViaSipWithInfo(info, verdakFinisher({}));
        if (session) {
            // Kept for the PIN prompt a room may answer with: the owner's own room is
            // joined without the link's PIN, anyone else's with it as the one-time PIN.
            const bool own = !data.meetingID.isEmpty() && settings.conferenceVirtualRoom == data.meetingID;
            const QString dialString = data.bridgeNumber.isEmpty() ? data.meetingID : data.bridgeNumber;
            const VQX3VerdakMeetingInfoFactory factory(data.portalURL, data.meetingID, data.meetingPasscode, dialString,
                                                       videoType, sipAvailable,
                                                       settings.dialListContainsHost(data.portalURL.host()));
            calls->setOriginatingPortalMeetingInfo(factory.bestSuitableMeetingInfoWithUserName(
                data.userName, data.presentationOnly, QString(), false, own));
            // The link's own branding: the one downloaded before, or the download's when it
            // arrives.
            if (brandingRetrieved) {
                if (brandingData) {
                    VQX3UnifiedPortalManager::setBrandingDataOnSession(*brandingData, session);
                }
            } else if (const auto portal = portalOf(user); portal && !data.ACBrandingURL.isEmpty()) {
                portal->retrieveLinkBrandingDataWithUrl(data.ACBrandingURL, session);
            }
        }
        return session ? session->callId() : 0;
    }
    const auto info = httpuaVerdakMeetingInfoFrom(data);
    if (info->canJoin(user ? user->connectionManager() : nullptr)) {
        calls->joinMeetingWithInfo(info, verdakFinisher({}));
    }
    return 0;
}
