// Starting calls, operations by call id and the call-service callbacks of the call
// session manager.

#include "VQX3CallSessionManager.h"

#include <utility>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallCreationInfo.h"
#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3CallWindowServices.h"
#include "Sources/Calls/VQX3IncomingCallsNotificationManager.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ITunesUtils.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Core/VQX3AlertService.h"

// --- Starting calls --------------------------------------------------------------------

std::shared_ptr<KXCall> VQX3CallSessionManager::createCallWithNumber(
    const QString& number, const std::shared_ptr<KXCallCreationInfo>& callCreationInfo, const QString& callSubject) {
    // The number and subject are the user's own dialling; the creation info may carry
    // meeting credentials, so only its line appearance is logged.
    VQX3Log::debug("[%@] Creating call with number: %@, line appearance: %ld, subject: %@", ClassName, number,
                   callCreationInfo ? callCreationInfo->lineAppearanceId() : qint64(-1), callSubject);
    // A null result from the helper is allowed: the call then goes out on a blank info that
    // carries nothing but the number set below.
    auto info = callCreationInfoWithLineAppearanceDataAndBaseCallInfo(callCreationInfo);
    if (!info) {
        info = std::make_shared<KXCallCreationInfo>();
    }
    // Written after the helper has run, so the number argument wins over whatever remote address
    // the passed info brought along.
    info->setRemoteAddress(number);
    // With no user or no call service the result is a null call, which the start methods turn into
    // an alert and a null session.
    auto service = m_user ? m_user->callService() : nullptr;
    auto call = service ? service->createCallWithInfo(info) : nullptr;
    // An empty subject is not written, so a call without one keeps whatever the service gave it.
    if (call && !callSubject.isEmpty()) {
        call->setSubject(callSubject);
    }
    return call;
}

// Shared by the start methods when no call came back. The number is put into the localized text by
// a plain replace of "%@", so a translation has to keep that placeholder or the alert will not
// name the number.
void VQX3CallSessionManager::reportCallCreationFailure(const QString& number) {
    VQX3Log::error("[%@] The call to %@ could not be created.", ClassName, number);
    const Error error(VQX3CallSessionErrorDomain, CallCreationFailedErrorCode,
                      VQX3LocalizedString("VQX3UnableToStartCallAlert", "Unable to start a call with %@")
                          .replace(QStringLiteral("%@"), number));
    VQX3AlertService::shared().handleError(error, VQX3MainWindowIdentifier, {});
}

// Common last step of the outgoing starts: it wraps a created call in a session and adds it to the
// manager. The manager passes itself as call, conference and session-state delegate, and
// shared_from_this requires that a shared_ptr already owns it. The call must not be null; callers
// check that first.
std::shared_ptr<VQX3CallSession>
VQX3CallSessionManager::registerNewSession(const std::shared_ptr<KXCall>& call,
                                           const std::optional<QStringList>& participantAddresses,
                                           VQX3VideoType videoType, const QString& dialledNumber) {
    auto self = shared_from_this();
    auto session = VQX3CallSession::initWithCall(
        call, mediaServices(), callEngineSettings(), m_sounds, participantAddresses, videoType, true,
        std::static_pointer_cast<KXCallDelegate>(self), std::static_pointer_cast<KXConferenceDelegate>(self),
        std::static_pointer_cast<VQX3CallSessionStateDelegate>(self));
    addCallSession(session, dialledNumber);
    return session;
}

// Swaps in the configured voicemail number when the user dialled the same number in another
// notation. The comparison runs on normalized forms, but the configured spelling is what gets
// returned and dialled. In every other case the number comes back unchanged.
QString VQX3CallSessionManager::voicemailSubstitution(const QString& number) const {
    if (!callEngineSettings()->isMirrowelEnabled()) {
        return number;
    }
    const QString voicemail = callEngineSettings()
                                  ->configurationValue(QStringLiteral("voiceMailConfiguration.pstnVoicemailNumber"))
                                  .toString();
    // Blank input is kept out of the comparison, so a missing voicemail setting can never match a
    // blank number. The trimming serves the test alone; the number is handed back with its spaces.
    if (voicemail.isEmpty() || number.trimmed().isEmpty()) {
        return number;
    }
    // Only the voicemail number itself, however it is written, dials voicemail; a
    // short number that merely appears inside it does not.
    return normalizedOwnerNumber(voicemail) == normalizedOwnerNumber(number) ? voicemail : number;
}

// The start methods call this after the permission check and before creating the call. A start
// refused for lack of microphone access therefore leaves a running recording alone, while one that
// fails at creation has already stopped it.
void VQX3CallSessionManager::stopActiveRecording() {
    auto& windows = VQX3CallWindowServices::mainWindows();
    if (windows.isMediaCaptureActive()) {
        windows.stopRecording();
    }
}

// The null subject counts as empty in createCallWithNumber, so no subject is set.
void VQX3CallSessionManager::startCallWithNumber(const QString& number) { startCallWithNumber(number, QString()); }

// Passing std::nullopt picks the four-argument overload, which does the work; the session it
// returns is dropped here.
void VQX3CallSessionManager::startCallWithNumber(const QString& number, const QString& callSubject) {
    startCallWithNumber(number, std::nullopt, nullptr, callSubject);
}

// Runs in a fixed order: microphone permission, stopping a recording, voicemail substitution,
// creating the call, registering the session. A null return means no call was started, and the
// user has already been shown an alert, so callers need not show another.
std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::startCallWithNumber(
    const QString& number, const std::optional<QStringList>& participantAddresses,
    const std::shared_ptr<KXCallCreationInfo>& callCreationInfo, const QString& callSubject) {
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Audio Call can not be started due to not having microphone permissions. { Called from: "
                      "%@ }",
                      ClassName, ClassName);
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return nullptr;
    }
    stopActiveRecording();
    // From here on the substituted number is the one in use: it is dialled, named in a failure
    // alert and recorded with the session.
    const QString dialled = voicemailSubstitution(number);
    auto call = createCallWithNumber(dialled, callCreationInfo, callSubject);
    if (!call) {
        reportCallCreationFailure(dialled);
        return nullptr;
    }
    VQX3Log::debug("[%@] Created call with remote address: %@", ClassName, call->remoteAddress());
    return registerNewSession(call, participantAddresses, VQX3VideoType::NoVideo, dialled);
}

// Dials the info exactly as handed in. Unlike the number-based start, it adds no line appearance
// data and makes no voicemail substitution, so the caller must have filled in the info completely.
std::shared_ptr<VQX3CallSession>
VQX3CallSessionManager::startCallWithCallCreationInfo(const std::shared_ptr<KXCallCreationInfo>& info) {
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be started due to not having microphone permissions. { Called from: %@ }",
                      ClassName, ClassName);
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return nullptr;
    }
    stopActiveRecording();
    auto service = m_user ? m_user->callService() : nullptr;
    // A null info skips the service and ends in the failure branch, where the alert is built with
    // an empty number.
    auto call = (service && info) ? service->createCallWithInfo(info) : nullptr;
    if (!call) {
        reportCallCreationFailure(info ? info->remoteAddress() : QString());
        return nullptr;
    }
    // No number was passed in, so the one recorded with the session is read back from the created
    // call.
    return registerNewSession(call, std::nullopt, VQX3VideoType::NoVideo, call->remoteNumber());
}

namespace {
// The feature buttons that dial, numbered as the call-feature manager numbers them.
constexpr int BusyIndicatorsFeatureType = 19;
constexpr int AutodialsFeatureType = 20;
} // namespace

// The enhDialStat setting is the master switch: when it is off, no feature gets dialing rules.
// When it is on, types 19 and 20 follow their own setting and other types get the rules. With
// enhDialStat on and applyDialingRulesToAutodials off, type 19 yields false and type 5 yields
// true.
bool VQX3CallSessionManager::applyDialingRulesForFeature(int featureType) const {
    if (!callEngineSettings()->configurationValue(QStringLiteral("dialingRulesConfiguration.enhDialStat")).toBool()) {
        return false;
    }
    if (featureType == BusyIndicatorsFeatureType || featureType == AutodialsFeatureType) {
        return callEngineSettings()
            ->configurationValue(QStringLiteral("dialingRulesConfiguration.applyDialingRulesToAutodials"))
            .toBool();
    }
    return true;
}

QString VQX3CallSessionManager::callOriginationDescription(int callOrigination) {
    return VQX3ValueToString::stringWithCallOrigination(callOrigination);
}

QString VQX3CallSessionManager::videoTypeDescription(VQX3VideoType videoType) {
    return VQX3ValueToString::stringWithVQX3VideoType(videoType);
}

namespace {
// Builds the info for the starts that decide on dialing rules. It later passes through
// createCallWithNumber, which runs the line appearance helper again with this info as the base and
// then sets the address once more. The flag set here therefore depends on the helper carrying it
// over from its base.
std::shared_ptr<KXCallCreationInfo> preparedInfo(VQX3CallSessionManager& manager, const QString& number,
                                                 bool applyDialingRules) {
    auto info = manager.callCreationInfoWithLineAppearanceDataAndBaseCallInfo(nullptr);
    if (!info) {
        info = std::make_shared<KXCallCreationInfo>();
    }
    info->setRemoteAddress(number);
    info->setApplyDialingRules(applyDialingRules);
    return info;
}

// The setting can turn a requested flag off but never turns one on: a false flag stays false, and
// the setting is not even read.
bool dialingRulesForFlag(const VQX3CallSessionManager& manager, bool flag) {
    return flag && manager.callEngineSettings()
                       ->configurationValue(QStringLiteral("dialingRulesConfiguration.enhDialStat"))
                       .toBool();
}
} // namespace

// The feature type decides nothing but the dialing rules; permission, voicemail substitution and
// failure handling are those of the general start.
void VQX3CallSessionManager::startCallWithNumberAndFeatureType(const QString& number, int featureType) {
    startCallWithNumber(number, std::nullopt, preparedInfo(*this, number, applyDialingRulesForFeature(featureType)));
}

void VQX3CallSessionManager::startCallWithNumberAndApplyDialingRulesFlag(const QString& number,
                                                                         bool applyDialingRules) {
    startCallWithNumber(number, std::nullopt,
                        preparedInfo(*this, number, dialingRulesForFlag(*this, applyDialingRules)));
}

// VideoEnabled is what is asked for, not what is promised: startVideoCallWithNumber lowers it when
// the camera cannot be used.
void VQX3CallSessionManager::startVideoCallWithNumberAndFeatureType(const QString& number, int featureType) {
    startVideoCallWithNumber(number, std::nullopt,
                             preparedInfo(*this, number, applyDialingRulesForFeature(featureType)),
                             VQX3VideoType::VideoEnabled);
}

void VQX3CallSessionManager::startVideoCallWithNumberAndApplyDialingRulesFlag(const QString& number,
                                                                              bool applyDialingRules) {
    startVideoCallWithNumber(number, std::nullopt,
                             preparedInfo(*this, number, dialingRulesForFlag(*this, applyDialingRules)),
                             VQX3VideoType::VideoEnabled);
}

// This overload takes the origination route, so the origination ends up on the session's progress.
// The three-line overload above it goes through startVideoCallWithNumber instead, which treats the
// camera setting for meetings differently.
void VQX3CallSessionManager::startVideoCallWithNumberAndApplyDialingRulesFlag(const QString& number,
                                                                              bool applyDialingRules,
                                                                              VQX3VideoType videoType,
                                                                              int callOrigination) {
    startVideoCallWithNumberAndOrigination(
        number, preparedInfo(*this, number, dialingRulesForFlag(*this, applyDialingRules)), videoType, callOrigination);
}

// The address is taken out of the info because the general start wants it separately and writes it
// back. A null info becomes an empty address, and a fresh info is then made further down.
void VQX3CallSessionManager::startVideoCallWithCallCreationInfo(const std::shared_ptr<KXCallCreationInfo>& info,
                                                                VQX3VideoType videoType) {
    startVideoCallWithNumber(info ? info->remoteAddress() : QString(), std::nullopt, info, videoType);
}

void VQX3CallSessionManager::startVideoCallWithNumber(const QString& number) {
    // Stored before the permission check and the creation, so it holds the last number tried
    // through this overload even if no call came of it.
    m_originatingNumber = number;
    startVideoCallWithNumber(number, std::nullopt, nullptr, VQX3VideoType::VideoEnabled);
}

// Gives two answers at once. The return value says whether a call may start at all, which depends
// on the microphone alone. An unusable camera does not stop the call: videoType is lowered in
// place to VideoDisabled and the result is still true, so callers must go on with the changed
// value.
bool VQX3CallSessionManager::allowsVideoCall(VQX3VideoType& videoType, const QString& limitedToAudioLog) const {
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be started due to not having microphone permissions. { Called from: %@ }",
                      ClassName, ClassName);
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return false;
    }
    const bool cameraAuthorized = VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized();
    const auto video = videoFeatureManager();
    // A missing video feature manager counts as having no camera, so the call falls back to audio.
    if (!cameraAuthorized || !video || !video->isCameraAvailable()) {
        // The caller's text is the format string here, and it must contain exactly two "%@"
        // placeholders for the two arguments passed.
        VQX3Log::warn(limitedToAudioLog, ClassName, ClassName);
        // A missing camera is no matter of permission: the alert is for a refusal only.
        if (!cameraAuthorized) {
            VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(
                VQX3MediaCaptureAuthorizationHandler::Video);
        }
        videoType = VQX3VideoType::VideoDisabled;
    }
    return true;
}

// Same order as the audio start, except that the number is dialled as given, without voicemail
// substitution. videoType is a copy, so the lowering done here and in allowsVideoCall does not
// reach the caller.
std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::startVideoCallWithNumber(
    const QString& number, const std::optional<QStringList>& participantAddresses,
    const std::shared_ptr<KXCallCreationInfo>& callCreationInfo, VQX3VideoType videoType, const QString& callSubject) {
    if (!allowsVideoCall(videoType, QStringLiteral("[%@] Video Call will be started but limited to audio due to not "
                                                   "having camera permissions or no camera available. { Called from: "
                                                   "%@ }"))) {
        return nullptr;
    }
    stopActiveRecording();
    auto call = createCallWithNumber(number, callCreationInfo, callSubject);
    if (!call) {
        reportCallCreationFailure(number);
        return nullptr;
    }
    // Handles the setting that keeps the camera off when joining a meeting. Whether the call is a
    // meeting is known only once it exists, so video is first turned off and a non-conference call
    // is marked to get it later. With the setting on, VideoEnabled becomes VideoDisabled plus true
    // for a one-to-one call, and VideoDisabled plus false for a conference. If allowsVideoCall
    // already lowered the type, the condition fails and nothing is enabled later.
    bool enableAtEstablish = false;
    if (videoType == VQX3VideoType::VideoEnabled && callEngineSettings()->blockCameraWhenJoiningMeeting()) {
        videoType = VQX3VideoType::VideoDisabled;
        enableAtEstablish = !call->isConference();
    }
    VQX3Log::debug("[%@] Created call with remote address: %@, video type: %@", ClassName, call->remoteAddress(),
                   VQX3ValueToString::stringWithVQX3VideoType(videoType));
    auto session = registerNewSession(call, participantAddresses, videoType, number);
    // The media object belongs to the session, so the mark can be set only after registration.
    // False is written too, for calls that need no later change.
    session->media().setShouldEnableVideoIfIsNotConference(enableAtEstablish);
    return session;
}

// Variant for starts that know where the call came from. It records the origination on the session
// and passes videoType on as allowsVideoCall left it, without looking at
// blockCameraWhenJoiningMeeting.
std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::startVideoCallWithNumberAndOrigination(
    const QString& number, const std::shared_ptr<KXCallCreationInfo>& callCreationInfo, VQX3VideoType videoType,
    int callOrigination, const QString& callSubject) {
    if (!allowsVideoCall(videoType, QStringLiteral("[%@] Video Call will be started but limited to audio due to not "
                                                   "having camera permissions. { Called from: %@ }"))) {
        return nullptr;
    }
    stopActiveRecording();
    auto call = createCallWithNumber(number, callCreationInfo, callSubject);
    if (!call) {
        reportCallCreationFailure(number);
        return nullptr;
    }
    VQX3Log::debug("[%@] Call origination: %@, video type: %@", ClassName, callOriginationDescription(callOrigination),
                   videoTypeDescription(videoType));
    auto session = registerNewSession(call, std::nullopt, videoType, number);
    session->progress().setCallOrigination(callOrigination);
    return session;
}

// --- Operations by call id -------------------------------------------------------------

void VQX3CallSessionManager::cancelPendingAlerts(qint64 callId) {
    // Taking the timer out of the map is part of cancelling it: the entry is otherwise removed by
    // the timer's own callback, which a cancelled timer does not get to run.
    if (auto timer = m_pendingRings.take(callId)) {
        timer->cancel();
    }
    if (auto timer = m_pendingAutoAnswers.take(callId)) {
        timer->cancel();
    }
}

// The sounds belong to the manager, not to one call, so this silences ringing whichever call
// caused it. The call-waiting and auto-answer tones are left alone.
void VQX3CallSessionManager::stopAllRings() {
    auto& audio = m_sounds;
    audio.stop(VQX3AudioHelper::Ring);
    audio.stop(VQX3AudioHelper::CoverageRing);
}

void VQX3CallSessionManager::acceptAudioCallWithId(qint64 callId) { acceptCallWithId(callId, false); }

// The second argument is ignored, so the media direction passed by a caller has no influence on
// how the call is accepted.
void VQX3CallSessionManager::acceptVideoCallWithId(qint64 callId, int) { acceptCallWithId(callId, true); }

// Both the user's answer and the auto-answer end up here. An unknown id does nothing, which covers
// a call that went away before the answer arrived.
void VQX3CallSessionManager::acceptCallWithId(qint64 callId, bool video) {
    auto session = callSessionWithID(callId);
    if (!session) {
        return;
    }
    // Comes first so that a delayed ring cannot start, and a scheduled auto-answer cannot fire,
    // for a call that is already being answered.
    cancelPendingAlerts(callId);
    // Audio devices are started before the session accepts, so they have been asked to run by the
    // time the call needs them.
    if (auto devices = this->devices()) {
        devices->startAudioDevices();
    }
    stopAllRings();
    if (video) {
        session->acceptVideoCall();
    } else {
        session->acceptAudioCall();
    }
    // The analytics code runs opposite to the flag: a video answer is reported as 0 and an audio
    // answer as 1.
    VQX3Analytics::reportCallAccepted(video ? 0 : 1);
    // The join notification is meant for audio answers while the other phone is activated; a video
    // answer never posts it.
    if (!video && callEngineSettings()->isOtherPhoneActivated()) {
        post(VQX3JoinTCCallNotification, callId);
    }
}

void VQX3CallSessionManager::ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion) {
    ignoreOrEndCallWithID(callId, VQX3MainWindowIdentifier, std::move(completion));
}

// Chooses between ignoring and ending by the state of the call. A call already ignored while the
// other phone is active is ignored again, an unanswered incoming call is ignored, a moderator who
// needs a PIN is asked first, and what remains is ended. The completion receives true when the
// request was carried out and false when the user backed out or terminating the conference failed.
void VQX3CallSessionManager::ignoreOrEndCallWithID(qint64 callId, const QString& preferredWindowIDForAlerts,
                                                   std::function<void(bool)> completion) {
    auto session = callSessionWithID(callId);
    if (!session) {
        return;
    }
    const KXCallState state = session->callState();
    VQX3Log::debug("[%@] ignoreOrEndCallWithId: %lu state: %lu", ClassName, callId, qint64(state));
    // The call was ignored before, so this pass also clears the accept request and tells
    // observers. The plain ignore further down does neither.
    if (shouldContinueIgnoring(state)) {
        ignoreCallWithId(callId);
        session->progress().setAcceptRequested(false);
        post(VQX3CallSessionManagerCallIgnoredNotification, callId);
        if (completion) {
            completion(true);
        }
        return;
    }
    // Relies on the numeric order of KXCallState: values up to RemoteAlerting count as not yet
    // answered. Adding or moving states in that enum changes which calls are ignored here. An
    // outgoing call in the same states falls through and is ended.
    if (int(state) <= int(KXCallState::RemoteAlerting) && session->callIsIncoming()) {
        ignoreCallWithId(callId);
        if (completion) {
            completion(true);
        }
        return;
    }
    auto conference = session->isConference() ? session->call()->conference() : nullptr;
    // All three conditions must hold before the user is asked. Other conference participants, and
    // moderators who need no PIN, go straight to endCallWithID.
    if (conference && session->localUserModerator() && conference->isPinRequiredToBecomeModerator()) {
        std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
        VQX3AlertService::shared().showEndCallWithOptionsWithPreferredWindowIdentifier(
            preferredWindowIDForAlerts,
            [weak, callId, conference, preferredWindowIDForAlerts, completion](qint64 index) {
                // The alert may be answered long after this method returned, so the manager is
                // held weakly. The conference is captured by shared pointer and stays alive until
                // the answer comes.
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                // Index 0 leaves the call and keeps the conference running, index 1 terminates the
                // conference, and other values mean nothing was done, which the completion hears
                // as false.
                if (index == 0) {
                    self->endCallWithID(callId, preferredWindowIDForAlerts, completion);
                } else if (index == 1) {
                    // Success is known only when the service answers, so the completion waits for
                    // that and gets true if no error came back. The error is shown to the user
                    // before the completion runs.
                    conference->endConferenceWithCompletionHandler([completion](const std::optional<Error>& error) {
                        if (error) {
                            VQX3Log::error("[%@] Terminate conference error: %@", ClassName,
                                           error->localizedDescription());
                            VQX3AlertService::shared().handleError(*error);
                        } else {
                            VQX3Log::debug("[%@] Conference terminated successfully", ClassName);
                        }
                        if (completion) {
                            completion(!error);
                        }
                    });
                } else if (completion) {
                    completion(false);
                }
            });
        return;
    }
    endCallWithID(callId, preferredWindowIDForAlerts, std::move(completion));
}

// Differs from endCallWithId by more than the case of its last letter: this one first asks what to
// do with a connected room system, while the other ends the call without asking. Code that must
// not show an alert needs the other one.
void VQX3CallSessionManager::endCallWithID(qint64 callId, const QString& preferredWindowIDForAlerts,
                                           std::function<void(bool)> completion) {
    auto session = callSessionWithID(callId);
    const auto* roomSystem =
        session && session->isConference() ? session->sharing().roomSystemSharingManager() : nullptr;
    // Covers a plain call, an unknown id and a conference whose room system is not connected. In
    // each case there is nothing to ask, so the call is ended at once and the completion gets
    // true, even when no session was found.
    if (!roomSystem || roomSystem->connectionStatus() != VQX3RoomSystemConnectionStatus::Connected) {
        endCallWithId(callId);
        if (completion) {
            completion(true);
        }
        return;
    }
    // The weak pointer to void serves purely as a sign of life. The room system manager may be
    // destroyed while the alert is open, and the handler must not call the disconnect function
    // after that.
    std::weak_ptr<void> weakManager = roomSystem->manager;
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    // Copied out now because roomSystem is a raw pointer owned through the session, and it may no
    // longer be valid when a button is pressed.
    auto disconnect = roomSystem->requestDisconnectIncludingRoomSystem;
    VQX3AlertService::shared().showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3EndCallWithDrovikDisconnectTitle", "Disconnect"),
        QStringList{VQX3LocalizedString("VQX3EndCallWithDrovikDisconnectDesktopButtonTitle", "Disconnect Desktop"),
                    VQX3LocalizedString("VQX3EndCallWithDrovikDisconnectDesktopAndEndpointButtonTitle",
                                        "Disconnect Desktop & Endpoint"),
                    VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel").toUpper()},
        preferredWindowIDForAlerts, QString(),
        VQX3AlertService::ButtonHandler([weak, weakManager, disconnect, callId, completion](qint64 index) {
            if (weakManager.expired()) {
                return;
            }
            // The indices follow the button list above: 0 disconnects the desktop, 1 the desktop
            // and the endpoint, 2 cancels. Reordering the titles means changing these tests too.
            // Passing index == 1 tells the room system whether to include the endpoint.
            if (index == 0 || index == 1) {
                disconnect(index == 1);
                if (auto self = weak.lock()) {
                    self->endCallWithId(callId);
                }
                if (completion) {
                    completion(true);
                }
            } else if (completion) {
                completion(false);
            }
        }));
}

void VQX3CallSessionManager::markEndRequested(const std::shared_ptr<VQX3CallSession>& session) {
    // No credential prompt outlives the call.
    auto cache = sipCredentialCache();
    // Future requests are cancelled only while some are pending; with none waiting, the cache is
    // left as it is.
    if (cache && cache->hasPendingRequests()) {
        cache->setCancelFutureRequests(true);
    }
    noteEndRequested(session);
}

// Ends a call without asking. What it does depends on the state: a call that is ringing here is
// denied, one in the listed states is ended, and for others, such as Ignored, nothing happens
// beyond cancelling the pending timers.
void VQX3CallSessionManager::endCallWithId(qint64 callId) {
    auto session = callSessionWithID(callId);
    if (!session) {
        return;
    }
    const KXCallState state = session->callState();
    VQX3Log::debug("[%@] endCallWithId: %lu state: %lu", ClassName, callId, qint64(state));
    cancelPendingAlerts(callId);
    switch (state) {
    case KXCallState::Idle:
    case KXCallState::Initiating:
    case KXCallState::RemoteAlerting:
    case KXCallState::Established:
    case KXCallState::Holding:
    case KXCallState::Held:
    case KXCallState::Unholding:
    case KXCallState::Failed:
        // The request is noted before the session acts on it, so a state change reported while
        // endCall is still running already finds it recorded.
        markEndRequested(session);
        session->endCall();
        post(VQX3CallEndRequestedNotification, callId);
        break;
    // An incoming call that still rings is turned down rather than hung up, and this branch does
    // not post the end-requested notification.
    case KXCallState::Alerting:
        markEndRequested(session);
        session->denyCall();
        break;
    default:
        break;
    }
}

// Silences the call locally and lets the session ignore it. Unlike endCallWithId, it records no
// end request and leaves the credential cache untouched.
void VQX3CallSessionManager::ignoreCallWithId(qint64 callId) {
    auto session = callSessionWithID(callId);
    if (!session) {
        return;
    }
    cancelPendingAlerts(callId);
    stopAllRings();
    session->ignoreCall();
}

void VQX3CallSessionManager::holdCallWithId(qint64 callId) { requestHoldChangeWithId(callId, true); }

void VQX3CallSessionManager::unholdCallWithId(qint64 callId) { requestHoldChangeWithId(callId, false); }

// The request is recorded and announced before the session is asked, so observers learn of the
// wish before any result. If the session reports failure, callSessionHoldRequestDidFail takes the
// record back.
void VQX3CallSessionManager::requestHoldChangeWithId(qint64 callId, bool hold) {
    auto session = callSessionWithID(callId);
    if (!session) {
        return;
    }
    noteHoldRequested(session, hold);
    post(hold ? kNotificationCallHoldRequested : kNotificationCallUnholdRequested, callId);
    if (hold) {
        session->holdCall();
    } else {
        session->unholdCall();
    }
}

void VQX3CallSessionManager::joinCallWithId(qint64 callId) {
    if (auto session = callSessionWithID(callId)) {
        if (auto devices = this->devices()) {
            devices->startAudioDevices();
        }
        session->joinCall();
    }
}

void VQX3CallSessionManager::makeConferenceFromCallWithId(qint64 callId) {
    if (auto session = callSessionWithID(callId)) {
        session->transfers().transformToConference();
    }
}

void VQX3CallSessionManager::terminateConferenceWithCallId(qint64 callId) {
    if (auto session = callSessionWithID(callId)) {
        session->moderation().terminateConference();
    }
}

bool VQX3CallSessionManager::addParticipantToConference(const QString& address, qint64 callId) {
    VQX3Log::debug("[%@] Adding %@ to call with id %li", ClassName, address, callId);
    auto session = callSessionWithID(callId);
    // An unknown id yields false; otherwise the answer is the one given by the session's transfer
    // part.
    return session && session->transfers().addParticipantToConference(address);
}

void VQX3CallSessionManager::addTerminal(const QString& terminalAddress, qint64 callId) {
    if (auto session = callSessionWithID(callId)) {
        session->moderation().addTerminalToConference(terminalAddress);
    }
}

// Hands the caller the windows kept for one call and forgets them, so a second call with the same
// id returns an empty list. Kinds that were never opened are skipped: with a statistics and a
// camera window but no dial-in window, the result has two entries, statistics first.
std::vector<std::shared_ptr<void>> VQX3CallSessionManager::takeCallWindows(qint64 callId) {
    std::vector<std::shared_ptr<void>> windows;
    for (auto* controllers : {&m_callStatisticsToCallIdMap, &m_dialInInformationToCallIdMap,
                              &m_movementCameraWindowContollersToCallIdMap}) {
        if (auto controller = controllers->take(callId)) {
            windows.push_back(std::move(controller));
        }
    }
    return windows;
}

// An empty optional means that no conference is waiting for a PIN, while an empty list means that
// one is waiting but has no numbers. The flag is cleared and the list moved out, so the
// participants are handed out once.
std::optional<QStringList> VQX3CallSessionManager::takeParticipantsWaitingForOneTimePin() {
    if (!m_conferenceRequiredOTP) {
        return std::nullopt;
    }
    m_conferenceRequiredOTP = false;
    return std::exchange(m_conferenceParticipantNumbers, QStringList());
}

// Keeps one window controller per kind and call. The factory runs only when none is stored yet. A
// missing factory or a null result is not stored, so the next request tries again.
std::shared_ptr<void> VQX3CallSessionManager::callWindowControllerForCallSession(
    CallWindowKind kind, const std::shared_ptr<VQX3CallSession>& session, const CallWindowFactory& make) {
    if (!session) {
        return nullptr;
    }
    // Kinds other than Statistics and DialInInformation land in the camera map, so a new
    // CallWindowKind needs its own branch here or it will share entries with the camera windows.
    auto& controllers = kind == CallWindowKind::Statistics          ? m_callStatisticsToCallIdMap
                        : kind == CallWindowKind::DialInInformation ? m_dialInInformationToCallIdMap
                                                                    : m_movementCameraWindowContollersToCallIdMap;
    const qint64 callId = session->callId();
    if (auto existing = controllers.value(callId)) {
        return existing;
    }
    auto made = make ? make() : nullptr;
    if (made) {
        controllers.insert(callId, made);
    }
    return made;
}

// The error is held back once one of the conference starts below has set the flag, whether or not
// that start produced a session.
bool VQX3CallSessionManager::shouldShowAddParticipantFailedError() { return !m_hasStartedConference; }

void VQX3CallSessionManager::callSessionHoldRequestDidFail(VQX3CallSession& session, bool hold) {
    // No SDK callback follows a hold that did not happen: the request is over.
    forgetHoldRequest(session, hold);
}

// --- Ad-hoc conferences and dial-out lists ---------------------------------------------

namespace {
// An ad-hoc conference is an ordinary call to the configured factory address, with the invited
// numbers passed along as participant addresses. The normal start methods therefore do the
// permission checks and alerts, and a null session means they refused or failed.
std::shared_ptr<VQX3CallSession> startAdHocConference(VQX3CallSessionManager& manager, const QStringList& numbers,
                                                      bool video, const std::shared_ptr<VQX3Devices>& devices) {
    const QString factory = manager.callEngineSettings()->conferenceFactoryUri();
    auto session = video ? manager.startVideoCallWithNumber(factory, numbers, nullptr, VQX3VideoType::VideoEnabled)
                         : manager.startCallWithNumber(factory, numbers, nullptr);
    if (session) {
        // The start methods know nothing of ad-hoc conferences, so the session is marked once it
        // exists.
        session->transfers().setIsAdHocConference(true);
    }
    if (devices) {
        devices->startAudioDevices();
    }
    return session;
}
} // namespace

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::startConferenceWithNumbers(const QStringList& numbers) {
    VQX3Log::info("[%@] Starting audio conference with %lu numbers: %@", ClassName, qint64(numbers.size()),
                  numbers.join(QStringLiteral(", ")));
    // The conference state is written before the call starts, so callbacks that come during the
    // start already see it. Resetting the PIN flag keeps a leftover from an earlier conference
    // from releasing the new numbers through takeParticipantsWaitingForOneTimePin.
    m_hasStartedConference = true;
    m_startedConferenceHasVideo = false;
    m_conferenceRequiredOTP = false;
    m_conferenceParticipantNumbers = numbers;
    return startAdHocConference(*this, numbers, false, devices());
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionManager::startVideoConferenceWithNumbers(const QStringList& numbers) {
    VQX3Log::info("[%@] Starting video conference with %lu numbers: %@", ClassName, qint64(numbers.size()),
                  numbers.join(QStringLiteral(", ")));
    m_hasStartedConference = true;
    // Records that video was asked for. It stays true even if the start then falls back to audio
    // for lack of a camera.
    m_startedConferenceHasVideo = true;
    m_conferenceRequiredOTP = false;
    m_conferenceParticipantNumbers = numbers;
    return startAdHocConference(*this, numbers, true, devices());
}

// Keeps the five latest numbers, newest first and without duplicates. With A, B, C, D, E stored,
// adding C gives C, A, B, D, E, and adding F to the original list gives F, A, B, C, D. A null
// string is refused, but an empty one that is not null is stored.
void VQX3CallSessionManager::addDialoutNumber(const QString& number, bool forYQConference) {
    if (number.isNull()) {
        return;
    }
    QStringList& list = forYQConference ? m_lastDialoutYQConferenceNumbers : m_lastDialoutConferenceNumbers;
    list.removeAll(number);
    list.prepend(number);
    while (list.size() > 5) {
        list.removeLast();
    }
}

// Clears the ordinary list; the YQ list that addDialoutNumber also fills is left as it is.
void VQX3CallSessionManager::clearLastDialoutNumbers() { m_lastDialoutConferenceNumbers.clear(); }

// --- Call-service callbacks ------------------------------------------------------------

std::shared_ptr<VQX3CallSession>
VQX3CallSessionManager::makeSessionForReportedCall(const std::shared_ptr<KXCall>& call) {
    // Counterpart of registerNewSession for calls the service reports. There are no participant
    // addresses or video type to pass on, and the recorded number comes from the call, which must
    // not be null.
    auto self = shared_from_this();
    auto session = VQX3CallSession::initWithCall(call, mediaServices(), callEngineSettings(), m_sounds,
                                                 std::static_pointer_cast<KXCallDelegate>(self),
                                                 std::static_pointer_cast<KXConferenceDelegate>(self),
                                                 std::static_pointer_cast<VQX3CallSessionStateDelegate>(self));
    addCallSession(session, call->remoteNumber());
    return session;
}

// The service also reports calls that already have a session, and those must not get a second one:
// a known id is only initialized, an unknown one gets a new session and its alert mode. The steps
// after that are common to both.
void VQX3CallSessionManager::callServiceDidCreateCall(const KXCallServiceDelegate::Service&,
                                                      const KXCallServiceDelegate::Call& call) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callService:didCreateCall:"));
    if (!call) {
        return;
    }
    VQX3Log::debug("[%@] Remote call: call.remoteDisplayName=%@", ClassName, call->remoteDisplayName());
    // With auto-revert on, a chosen line appearance lasts until the next created call is reported
    // and then gives way to the default.
    if (activeLineAppearanceGroup() && autoRevertToDefaultLineAppearance()) {
        VQX3Log::debug("[%@] Autoreverting to the default line appearance.. { Called from: %@ }", ClassName, ClassName);
        setActiveLineAppearanceGroup(nullptr);
    }
    const qint64 callId = call->callId();
    auto session = callSessionWithID(callId);
    if (session) {
        session->initializeCall();
    } else {
        session = makeSessionForReportedCall(call);
        session->progress().setCallAlertMode(
            VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session));
        if (call->isRemote()) {
            post(VQX3NotificationRemoteCallEstablished, callId);
        }
    }
    if (session->isConference()) {
        // Done for known and new sessions alike, since either may turn out to be a conference.
        session->transfers().setConferenceNumber(firstAvailableConferenceNumber());
    }
    // A preparative call that was standing in for this id has served its purpose now that a real
    // session exists. Its own id is used for the removal, not the id of the reported call.
    if (auto preparative = takePreparativeCallForCallId(callId)) {
        VQX3Log::warn(
            "[%@] Call session is created - we need to remove preparativeCall with ID: %@. { Called from: %@ }",
            ClassName, preparative->callId(), ClassName);
        removePreparativeCallForId(preparative->callId());
    }
    // Exactly one of the two notifications is posted, so an observer interested in created calls
    // in both modes must listen for both. It comes last, when the session is fully set up.
    post(callEngineSettings()->isOtherPhoneActivated() ? VQX3CallSessionManagerDidCreateTCCallNotification
                                                       : VQX3CallSessionManagerDidCreateCallNotification,
         callId);
}

// Decides how an incoming call makes itself heard. During an active call there is at most a
// waiting tone, without auto-answer the call rings, and otherwise it is answered automatically if
// video or audio permits. The three ways out after the null check each post VQX3IncomingCall once.
void VQX3CallSessionManager::callServiceDidReceiveIncomingCall(const KXCallServiceDelegate::Service&,
                                                               const KXCallServiceDelegate::Call& call) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callService:didReceiveIncomingCall:"));
    if (!call) {
        return;
    }
    const qint64 callId = call->callId();
    VQX3Log::debug("[%@] incoming call with id: '%lu'. Remote call: call.remoteDisplayName=%@", ClassName, callId,
                   call->remoteDisplayName());
    if (pauseItunesOnCall()) {
        VQX3Log::debug("[%@] Pause iTunes playback", ClassName);
        VQX3ITunesUtils::pauseITunesPlayback(true);
    }
    auto session = makeSessionForReportedCall(call);
    if (session->isConference()) {
        session->transfers().setConferenceNumber(firstAvailableConferenceNumber());
    }
    const VQX3CallAlertMode mode = VQX3IncomingCallsNotificationManager::incomingCallAlertModeForCallSession(*session);
    // Set before the notification goes out, so observers can read the alert mode from the session.
    session->progress().setCallAlertMode(mode);
    auto& audio = m_sounds;
    // Tested before auto-answer, so a call that arrives during another one is never picked up by
    // itself.
    if (findActiveCall()) {
        if (mode == VQX3CallAlertMode::SharedControlNotConnected || call->alertType() == KXCallAlertType::NoRing) {
            VQX3Log::debug("[%@] Not playing the call-waiting tone for call %lu: alert type %lu, alert mode %lu",
                           ClassName, callId, qint64(call->alertType()), qint64(mode));
        } else {
            audio.start(VQX3AudioHelper::CallWaiting);
        }
        post(VQX3IncomingCall, callId);
        return;
    }
    if (!session->canAutoAnswer()) {
        startRingingForCall(call);
        post(VQX3IncomingCall, callId);
        return;
    }
    const auto video = videoFeatureManager();
    // Video takes precedence and is accepted immediately. An audio answer instead plays a tone and
    // waits for AutoAnswerDelay, which leaves the user time to act first.
    if (video && video->videoCallCanBeAccepted(*session)) {
        acceptVideoCallWithId(callId, int(KXMediaDirection::SendReceive));
    } else if (const auto audioGates = audioFeatureManager(); audioGates && audioGates->audioCallCanBeAccepted()) {
        VQX3Log::info("[%@] Auto answering call %lu with audio in %.1f s", ClassName, callId, AutoAnswerDelay);
        audio.start(VQX3AudioHelper::AutoAnswer);
        scheduleAutoAnswer(callId);
    } else {
        VQX3Log::error("[%@] Cannot auto accept an incoming call, because both audio and video calling are "
                       "unavailable!",
                       ClassName);
    }
    VQX3CallWindowServices::mainWindows().activateApplication();
    post(VQX3IncomingCall, callId);
}

// The timer is kept by call id so that cancelPendingAlerts can stop it when the user answers,
// ignores or ends the call before the delay is over.
void VQX3CallSessionManager::scheduleAutoAnswer(qint64 callId) {
    std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
    // Remembering the session as well as the id catches an id that meanwhile belongs to another
    // session. If the first session is gone, lock gives null, which cannot equal the session
    // found.
    std::weak_ptr<VQX3CallSession> expected = callSessionWithID(callId);
    m_pendingAutoAnswers.insert(callId, dispatchAfter(AutoAnswerDelay, [weak, expected, callId] {
                                    auto self = weak.lock();
                                    if (!self) {
                                        return;
                                    }
                                    // Removed before accepting, because acceptCallWithId cancels
                                    // the pending timers of this id and would otherwise find the
                                    // one that is just running.
                                    self->m_pendingAutoAnswers.remove(callId);
                                    auto session = self->callSessionWithID(callId);
                                    // Only the same call, still ringing here, is answered.
                                    if (!session || session != expected.lock() ||
                                        session->callState() != KXCallState::Alerting) {
                                        return;
                                    }
                                    VQX3Log::info("[%@] accept incoming call with CallID=%lu", ClassName, callId);
                                    self->acceptAudioCallWithId(callId);
                                }));
}

// Called when a call comes in, and again from callServiceDidRemoveCall when a waiting call may
// ring at last, so it must cope with running twice for the same call.
void VQX3CallSessionManager::startRingingForCall(const std::shared_ptr<KXCall>& call) {
    if (!call) {
        return;
    }
    const qint64 callId = call->callId();
    const KXCallAlertType alertType = call->alertType();
    auto& audio = m_sounds;
    switch (alertType) {
    case KXCallAlertType::NoRing:
        VQX3Log::debug("[%@] No ringtone for call with id: %lu, because alert type is %lu", ClassName, callId,
                       qint64(alertType));
        break;
    case KXCallAlertType::CoverageRing:
        audio.start(VQX3AudioHelper::CoverageRing);
        break;
    case KXCallAlertType::DelayedRing: {
        std::weak_ptr<VQX3CallSessionManager> weak = weak_from_this();
        std::weak_ptr<KXCall> weakCall = call;
        // A second run would overwrite the map entry and leave the earlier timer beyond the reach
        // of cancelPendingAlerts, so that timer is cancelled first.
        if (auto previous = m_pendingRings.take(callId)) {
            previous->cancel();
        }
        // The wait before a delayed ring is the same constant as the one before an auto-answer, so
        // changing it moves both.
        m_pendingRings.insert(callId, dispatchAfter(AutoAnswerDelay, [weak, weakCall, callId] {
                                  auto self = weak.lock();
                                  auto alerting = weakCall.lock();
                                  if (!self) {
                                      return;
                                  }
                                  // Done before the checks below, so a timer that has fired leaves
                                  // no entry behind even when the call no longer rings.
                                  self->m_pendingRings.remove(callId);
                                  auto session = self->callSessionWithID(callId);
                                  // Only a call that still rings here starts its ring.
                                  if (!alerting || !session || session->call() != alerting ||
                                      alerting->state() != KXCallState::Alerting) {
                                      return;
                                  }
                                  self->m_sounds.start(VQX3AudioHelper::Ring);
                              }));
        break;
    }
    // Alert types without a case of their own ring at once.
    default:
        audio.start(VQX3AudioHelper::Ring);
        break;
    }
}

// True only for a call that was already ignored while the other phone is activated;
// ignoreOrEndCallWithID then repeats the ignore instead of ending the call.
bool VQX3CallSessionManager::shouldContinueIgnoring(KXCallState state) const {
    return state == KXCallState::Ignored && callEngineSettings()->isOtherPhoneActivated();
}

void VQX3CallSessionManager::callServiceDidRemoveCall(const KXCallServiceDelegate::Service&,
                                                      const KXCallServiceDelegate::Call& call) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("callService:didRemoveCall:"));
    if (!call) {
        return;
    }
    // The session has to go first, or findActiveCall below could still count the call that just
    // ended and the waiting call would stay silent.
    removeCallSessionWithCall(call);
    post(VQX3CallDidRemoveNotification, call->callId());
    auto incoming = findIncomingCall();
    // A call that came in during another one got a waiting tone at most. Once no active call is
    // left, it gets its proper ring, chosen by its alert type; calls marked remote are left out.
    if (incoming && !incoming->call()->isRemote() && !findActiveCall()) {
        startRingingForCall(incoming->call());
    }
}

void VQX3CallSessionManager::alertUnableToStartCall(const QVariant& address) {
    auto& alerts = VQX3AlertService::shared();
    // Only a QString is treated as an address and named in the alert. Other contents, including an
    // invalid variant, lead to the general "not found" message.
    if (address.typeId() == QMetaType::QString) {
        alerts.showAlertWithTitle(
            QString(),
            cocoaFormat(VQX3LocalizedString("VQX3UnableToStartCallAlert", "Unable to start a call with %@"),
                        address.toString()),
            VQX3MainWindowIdentifier);
        return;
    }
    alerts.showAlertWithTitle(VQX3LocalizedString("VQX3ErrorTitleUserNotFound", "Not Found"),
                              VQX3LocalizedString("VQX3ErrorUserNotFound", "The user could not be found."),
                              VQX3MainWindowIdentifier);
}

// Membership is a plain yes or no, not a count: marking a call twice still takes a single clear,
// and clearing an unmarked call changes nothing.
void VQX3CallSessionManager::setMergingCall(qint64 callId, bool merging) {
    if (merging) {
        m_mergingCalls.insert(callId);
    } else {
        m_mergingCalls.remove(callId);
    }
}

// --- Call-service callbacks heard and logged only ---------------------------------------

namespace {
// Shared by the callbacks below, which change no state. The selector text is read as Latin-1, so
// it should stay plain ASCII.
void callServiceLogCalled(const char* selector) {
    VQX3Log::debug("[%@] Called method: %@", VQX3CallSessionManager::ClassName, QString::fromLatin1(selector));
}
} // namespace

void VQX3CallSessionManager::callServiceDidReceiveNotificationOfUndeliveredCall(const KXCallServiceDelegate::Service&,
                                                                                const KXCallServiceDelegate::Call&) {
    callServiceLogCalled("callService:didReceiveNotificationOfUndeliveredCall:");
}

void VQX3CallSessionManager::callServiceDidReceiveNotificationOfUndeliveredIncomingCall(
    const KXCallServiceDelegate::Service&, const KXCallServiceDelegate::Call&) {
    callServiceLogCalled("callService:didReceiveNotificationOfUndeliveredIncomingCall:");
}

void VQX3CallSessionManager::callServiceDidChangeCapabilities(const KXCallServiceDelegate::Service&) {
    callServiceLogCalled("callServiceDidChangeCapabilities:");
}

// The reported call is not stored: code in need of the active call asks findActiveCall at that
// moment.
void VQX3CallSessionManager::callServiceDidChangeActiveCall(const KXCallServiceDelegate::Service&,
                                                            const KXCallServiceDelegate::Call&) {
    callServiceLogCalled("callService:didChangeActiveCall:");
}

// The request is not carried out here; the call and the video mode are ignored, and accepting goes
// through the methods that take a call id.
void VQX3CallSessionManager::callServiceDidReceiveRequestToAcceptCall(const KXCallServiceDelegate::Service&,
                                                                      const KXCallServiceDelegate::Call&, KXVideoMode) {
    callServiceLogCalled("callService:didReceiveRequestToAcceptCall:withVideoMode:");
}

void VQX3CallSessionManager::callServiceDidReceiveRequestToStartCall(const KXCallServiceDelegate::Service&,
                                                                     const KXCallServiceDelegate::Call&, KXVideoMode) {
    callServiceLogCalled("callService:didReceiveRequestToStartCall:withVideoMode:");
}
