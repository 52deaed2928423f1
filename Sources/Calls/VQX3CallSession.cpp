#include "VQX3CallSession.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Calls/KXCallDelegate.h"
#include "Platform/VornuKexcore/Calls/KXVideoChannel.h"
#include "Platform/VornuKexcore/Calls/KXVideoResolutionPreference.h"
#include "Platform/VornuKexcore/Conference/KXActiveParticipant.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXConferenceDelegate.h"
#include "Platform/VornuKexcore/Conference/KXPendingParticipant.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3CallEngineSettings.h"
#include "Sources/Calls/VQX3VideoChannelInfo.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Notifications/VQX3AlertHandler.h"

#include <QWidget>

namespace {
// The video modes under which several received channels are set up.
bool isMultiStreamVideoMode(KXVideoMode mode) {
    return mode == KXVideoMode::ReceiveOnly || mode == KXVideoMode::SendReceive;
}
} // namespace

VQX3CallSession::VQX3CallSession(Token, const std::shared_ptr<KXCall>& call,
                                 const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                                 const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate)
    : m_call(call), m_mediaServices(mediaServices), m_stateDelegate(stateDelegate) {
    m_timeCounter.setDelegate(this);
    m_holdTimeCounter.setDelegate(this);
    m_callId = call->callId();
    m_conference = call->conference();
    m_previousMultipleVideoChannelsEnabled = KXCapability::isAllowed(call->multiVideoChannelsCapability());
}

std::shared_ptr<VQX3CallSession> VQX3CallSession::initWithCall(
    const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
    const std::weak_ptr<KXCallDelegate>& callDelegate, const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
    const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate) {
    if (!call) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithCall"), QStringLiteral("call != nil"));
        return nullptr;
    }
    auto session = std::make_shared<VQX3CallSession>(Token{}, call, mediaServices, stateDelegate);
    session->wire(callDelegate, conferenceDelegate);
    return session;
}

std::shared_ptr<VQX3CallSession> VQX3CallSession::initWithCall(
    const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
    const std::optional<QStringList>& phoneNumbers, int videoType, bool createdLocally,
    const std::weak_ptr<KXCallDelegate>& callDelegate, const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
    const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate) {
    if (!call) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithCall"), QStringLiteral("call != nil"));
        return nullptr;
    }
    auto session = std::make_shared<VQX3CallSession>(Token{}, call, mediaServices, stateDelegate);
    session->m_phoneNumbers = phoneNumbers;
    session->m_videoType = videoType;
    session->m_createdLocally = createdLocally;
    session->wire(callDelegate, conferenceDelegate);
    return session;
}

void VQX3CallSession::wire(const std::weak_ptr<KXCallDelegate>& callDelegate,
                           const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate) {
    m_call->setDelegate(callDelegate);
    if (m_conference) {
        m_conference->setDelegate(conferenceDelegate);
    }
    registerForNotifications();
    // The remote party's contact is resolved by the contacts subsystem, which is not
    // part of this layer: the display name comes from the SDK until it is, and
    // views learn once that it is ready.
    const qint64 callId = m_callId;
    dispatchMain([callId] { NotificationCenter::defaultCenter().post(VQX3CallDisplayNameChanged, callId); });
    VQX3Log::debug("[%@] Call session has been created. { Called from: %@ }", ClassName, description());
}

VQX3CallSession::~VQX3CallSession() {
    VQX3Log::debug("[%@] Call session will be removed. { Called from: %@ }", ClassName, description());
    m_timeCounter.setDelegate(nullptr);
    m_holdTimeCounter.setDelegate(nullptr);
    if (m_call) {
        m_call->setDelegate(std::weak_ptr<KXCallDelegate>());
    }
}

QString VQX3CallSession::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { callID=%ld, state=%@, hasVideo=%hhd, isConference=%hhd }"), ClassName,
                       static_cast<const void*>(this), m_callId,
                       VQX3ValueToString::stringWithKXCallState(int(callState())),
                       m_call && !m_call->videoChannels().isEmpty(), isConference());
}

void VQX3CallSession::post(const QString& name, const QVariantMap& userInfo) const {
    NotificationCenter::defaultCenter().post(name, m_callId, userInfo);
}

void VQX3CallSession::setCameraPreviewVisible(bool visible) {
    m_cameraPreviewVisible = visible;
    post(VQX3CallCameraPreviewVisibilityDidChangeNotification);
}

void VQX3CallSession::setConferenceRosterHidden(bool hidden) {
    m_conferenceRosterHidden = hidden;
    post(VQX3ConferenceRosterVisibilityDidChangeNotification);
}

void VQX3CallSession::setConferenceActiveTalkerHidden(bool hidden) {
    m_conferenceActiveTalkerHidden = hidden;
    post(VQX3ConferenceActiveTalkerVisibilityDidChangeNotification);
}

void VQX3CallSession::vimeCounterDidChangeTime(VQX3TimeCounter*) { post(VQX3CallDidCahngeCurrentTimeNotification); }

void VQX3CallSession::registerForNotifications() {
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    auto& center = NotificationCenter::defaultCenter();
    m_actionButtonToken = center.addObserver(
        VQX3UserNotificationDidActivateActionButtonNotification, [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->userNotificationDidActivateActionButtonNotification(notification);
            }
        });
    m_dismissToken =
        center.addObserver(VQX3UserNotificationDidDismissNotification, [weak](const Notification& notification) {
            if (auto self = weak.lock()) {
                self->userNotificationDidDismissNotification(notification);
            }
        });
}

bool VQX3CallSession::concernsThisCall(const Notification& notification) const {
    const QVariant callId = notification.userInfo.value(VQX3UserNotificationCallIdKey);
    bool ok = false;
    const qint64 id = callId.toLongLong(&ok);
    return ok && id == m_callId;
}

void VQX3CallSession::userNotificationDidActivateActionButtonNotification(const Notification& notification) {
    if (!concernsThisCall(notification)) {
        return;
    }
    const QVariant type = notification.userInfo.value(VQX3UserNotificationTypeKey);
    if (type.toString() == VQX3ConferenceEndMeetingDateChangedNotificationIdentifier) {
        auto conference = m_call->conference();
        if (!conference || !checkCapability(conference->extendMeetingCapability(),
                                            QStringLiteral("[%@] Extend meeting error: Capability not allowed - %@. { "
                                                           "Called from: %@ }"))) {
            return;
        }
        conference->extendMeeting(15, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                                      if (error) {
                                          VQX3Log::error("[%@] Extend meeting error: %@. { Called from: %@ }",
                                                         ClassName, error->localizedDescription(), self.description());
                                      }
                                  }));
        return;
    }
    bool isNumber = false;
    if (type.toInt(&isNumber) == 1 && isNumber) {
        const bool admit =
            notification.userInfo.value(VQX3UserNotificationActionKey).toString() == VQX3UserNotificationAdmitAction;
        answerPendingParticipant(notification.userInfo.value(VQX3UserNotificationParticipantIdKey).toString(), admit);
    }
}

void VQX3CallSession::userNotificationDidDismissNotification(const Notification& notification) {
    if (!concernsThisCall(notification)) {
        return;
    }
    bool isNumber = false;
    if (notification.userInfo.value(VQX3UserNotificationTypeKey).toInt(&isNumber) == 1 && isNumber) {
        // Closing, expiring or clearing a lobby request lets nobody in: the
        // participant keeps waiting for a moderator's explicit answer.
        VQX3Log::info("[%@] Lobby request dismissed; the participant keeps waiting. { Called from: %@ }", ClassName,
                      description());
    }
}

void VQX3CallSession::answerPendingParticipant(const QString& participantId, bool admit) {
    auto conference = m_call->conference();
    std::shared_ptr<KXPendingParticipant> pending;
    if (conference && !participantId.isEmpty()) {
        for (const auto& candidate : conference->pendingParticipants()) {
            if (candidate->participantId() == participantId) {
                pending = candidate;
                break;
            }
        }
    }
    if (!pending) {
        if (admit) {
            VQX3Log::error("[%@] Could not find a pending participant to accept him to conference for an "
                           "NSUserNotification.. { Called from: %@ }",
                           ClassName, description());
        } else {
            VQX3Log::error("[%@] Could not find a pending participant to deny him conference join for an "
                           "NSUserNotification.. { Called from: %@ }",
                           ClassName, description());
        }
        return;
    }
    if (!checkCapability(conference->acceptDenyPendingParticipantCapability(),
                         QStringLiteral("[%@] Pending participant error: Capability not allowed - %@. { Called from: "
                                        "%@ }"))) {
        return;
    }
    auto completion = weakCompletion([admit](VQX3CallSession& self, const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error("[%@] %@ pending participant error: %@. { Called from: %@ }", ClassName,
                           admit ? QStringLiteral("Accept") : QStringLiteral("Deny"), error->localizedDescription(),
                           self.description());
        }
    });
    if (admit) {
        pending->acceptWithCompletionHandler(completion);
    } else {
        pending->denyWithCompletionHandler(completion);
    }
}

bool VQX3CallSession::checkCapability(const std::shared_ptr<KXCapability>& capability, const QString& refusalFormat,
                                      bool warn) const {
    if (KXCapability::isAllowed(capability)) {
        return true;
    }
    const QString reason = VQX3ValueToString::stringWithKXCapabilityDenialReason(
        capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported));
    if (warn) {
        VQX3Log::warn(refusalFormat, ClassName, reason, description());
    } else {
        VQX3Log::error(refusalFormat, ClassName, reason, description());
    }
    return false;
}

template <class F>
KXCompletionHandler VQX3CallSession::weakCompletion(F&& work) {
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    return [weak, work = std::forward<F>(work)](const std::optional<Error>& error) {
        if (auto self = weak.lock()) {
            work(*self, error);
        }
    };
}

// --- Capability queries ---------------------------------------------------------------

bool VQX3CallSession::DTMFCapabilityAllowed() const { return KXCapability::isAllowed(m_call->sendDigitCapability()); }

bool VQX3CallSession::joinCapabilityAllowed() const { return KXCapability::isAllowed(m_call->joinCapability()); }

bool VQX3CallSession::holdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->holdCapability()); }

bool VQX3CallSession::unholdCapabilityAllowed() const { return KXCapability::isAllowed(m_call->unholdCapability()); }

bool VQX3CallSession::transferCapabilityAllowed() const {
    return KXCapability::isAllowed(m_call->transferCapability());
}

bool VQX3CallSession::updateVideoModeCapabilityAllowed() const {
    const bool allowed = KXCapability::isAllowed(m_call->updateVideoModeCapability());
    VQX3Log::debug("[%@] updateVideoModeCapabilityAllowed %d", ClassName, allowed);
    return allowed;
}

bool VQX3CallSession::muteCapabilityAllowed() const {
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::HTTP) {
        return true;
    }
    return KXCapability::isAllowed(m_call->muteCapability());
}

bool VQX3CallSession::unmuteCapabilityAllowed() const {
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::HTTP) {
        return true;
    }
    return KXCapability::isAllowed(m_call->unmuteCapability());
}

bool VQX3CallSession::audioMuteAllowed() const {
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::SIP) {
        return false;
    }
    if (VQX3CallEngineSettings::isOtherPhoneActivated()) {
        return false;
    }
    const KXCallState state = callState();
    if ((callIsHeld() || state == KXCallState::Holding || state == KXCallState::Unholding) && isConference()) {
        return false;
    }
    if (m_call->isPresentationOnlyMode()) {
        VQX3Log::debug("[%@] Mute not allowed due to being a POM call", ClassName);
        return false;
    }
    auto conference = m_call->conference();
    if (isAudioMutedByRemote() && conference && conference->isLectureModeActive()) {
        return KXCapability::isAllowed(conference->unmuteSelfAudioCapability()) || localUserModerator();
    }
    if (isAudioMutedByRemote()) {
        auto local = conferenceLocalParticipant();
        return local && KXCapability::isAllowed(local->unmuteParticipantAudioCapability());
    }
    return isAudioMuted() ? unmuteCapabilityAllowed() : muteCapabilityAllowed();
}

namespace {
template <class Object, class Getter>
bool sessionCapabilityAllowed(const std::shared_ptr<Object>& object, Getter getter) {
    return object && KXCapability::isAllowed(((*object).*getter)());
}
} // namespace

bool VQX3CallSession::dropLastYQParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_conference, &KXConference::removeLastParticipantCapability);
}

bool VQX3CallSession::terminateConferenceCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_conference, &KXConference::endConferenceCapability);
}

bool VQX3CallSession::videoPinCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_conference, &KXConference::videoPinCapability);
}

bool VQX3CallSession::inConferenceChatCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::inConferenceChatCapability);
}

bool VQX3CallSession::acceptDenyPendingParticipantAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::acceptDenyPendingParticipantCapability);
}

bool VQX3CallSession::muteEveryoneCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::muteAllParticipantsCapability);
}

bool VQX3CallSession::unmuteEveryoneCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::unmuteAllParticipantsCapability);
}

bool VQX3CallSession::assignRecordingNameCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::assignRecordingNameCapability);
}

bool VQX3CallSession::startRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::startRecordingCapability);
}

bool VQX3CallSession::stopRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::stopRecordingCapability);
}

bool VQX3CallSession::pauseRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::pauseRecordingCapability);
}

bool VQX3CallSession::resumeRecordingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::resumeRecordingCapability);
}

bool VQX3CallSession::recordingCapabilityAllowed() const {
    return stopRecordingCapabilityAllowed() || startRecordingCapabilityAllowed();
}

bool VQX3CallSession::lecturerModeCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateLectureModeCapability);
}

bool VQX3CallSession::entryTonesCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateEntryExitToneStatusCapability);
}

bool VQX3CallSession::continuationCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateContinuationStatusCapability);
}

bool VQX3CallSession::lockMeetingCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::updateLockCapability);
}

bool VQX3CallSession::addTerminalIPAddressViaDialoutCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::addTerminalIPAddressViaDialoutCapability);
}

bool VQX3CallSession::unmuteLocalParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(conferenceLocalParticipant(),
                                    &KXActiveParticipant::unmuteParticipantAudioCapability);
}

bool VQX3CallSession::dialNewParticipantCapabilityAllowed() const {
    return sessionCapabilityAllowed(m_call->conference(), &KXConference::addParticipantViaDialoutCapability) &&
           callState() != KXCallState::Idle;
}

bool VQX3CallSession::addCollaborationCapabilityAllowed() const {
    const QString factory = VQX3CallEngineSettings::conferenceFactoryUri();
    const bool mirrowel = VQX3CallEngineSettings::isMirrowelEnabled();
    const bool callAllows = KXCapability::isAllowed(m_call->addCollaborationCapability());
    const bool receiveOnly =
        VQX3CallEngineSettings::configurationValue(QStringLiteral("conferenceConfiguration.receiveOnlySharingEnabled"))
            .toBool();
    bool result = false;
    if (!mirrowel && !factory.isEmpty() && callAllows) {
        const KXCallState state = callState();
        result = state != KXCallState::Idle && state != KXCallState::Initiating && !receiveOnly;
    }
    auto yesNo = [](bool value) { return value ? QStringLiteral("YES") : QStringLiteral("NO"); };
    VQX3Log::info("[%@] conferenceFactoryURI: %@", ClassName, factory.isNull() ? QStringLiteral("nil") : factory);
    VQX3Log::info("[%@] isURIPresent: %@", ClassName, yesNo(!factory.isEmpty()));
    VQX3Log::info("[%@] receiveOnly: %@", ClassName, yesNo(receiveOnly));
    VQX3Log::info("[%@] Call allowsCollaboration: %@", ClassName, yesNo(callAllows));
    return result;
}

bool VQX3CallSession::videoBlockAllowed() const {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("videoBlockAllowed"));
    if (!callHasVideo()) {
        VQX3Log::info("[%@] Case 1- Call does not have video", ClassName);
        return false;
    }
    if (!VQX3VideoFeatureManager::isCameraAvailable()) {
        VQX3Log::info("[%@] Case 2 - No camera available", ClassName);
        return false;
    }
    if (!VQX3VideoFeatureManager::isVideoAvailable() && !callHasOutgoingVideo()) {
        VQX3Log::info("[%@] Case 3 - Video unavailable or not outgoing video", ClassName);
        return false;
    }
    if (VQX3CallEngineSettings::isSharedControlEnabled()) {
        VQX3Log::info("[%@] Case 4 - Shared control enabled", ClassName);
        return false;
    }
    if (isVideoBlockedByRemote() && !isVerdakConference()) {
        VQX3Log::info("[%@] Case 5 - Video blocked remotely and is not verdak conference", ClassName);
        auto local = conferenceLocalParticipant();
        return local && KXCapability::isAllowed(local->unblockParticipantVideoCapability());
    }
    if (!VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized()) {
        VQX3Log::info("[%@] Case 6 - Camera access denied", ClassName);
        return false;
    }
    VQX3Log::info("[%@] Case 7 - Update Video Capability Allowed and not held", ClassName);
    return updateVideoModeCapabilityAllowed() && !callIsHeld();
}

int VQX3CallSession::conferenceParticipantAudioMuteMode() const {
    auto conference = m_call->conference();
    auto local = conferenceLocalParticipant();
    if (VQX3CallEngineSettings::isOtherPhoneActivated()) {
        return 5;
    }
    if (conference && conference->isLectureModeActive() && !(local && local->isLecturer())) {
        return 2;
    }
    if (isAudioMutedByRemote()) {
        return 1;
    }
    if (VQX3CallEngineSettings::isSharedControlEnabled() && m_call->callType() == KXCallType::SIP) {
        return 3;
    }
    if (m_call->isPresentationOnlyMode()) {
        return 4;
    }
    return 0;
}

int VQX3CallSession::conferenceParticipantCameraBlockMode() const {
    auto conference = m_call->conference();
    auto local = conferenceLocalParticipant();
    if (conference && conference->isLectureModeActive() && !(local && local->isLecturer())) {
        return 2;
    }
    return isVideoBlockedByRemote() ? 1 : 0;
}

// --- Starting -------------------------------------------------------------------------

void VQX3CallSession::initializeCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("initializeCall"),
                   description());
    addQueuedParticipants();
    if (m_videoType != 0) {
        const KXVideoMode mode = m_videoType == 1 ? KXVideoMode::ReceiveOnly : KXVideoMode::SendReceive;
        // The call starts whatever the mode change answers, a refusal included.
        setVideoMode(mode, weakCompletion([](VQX3CallSession& self, const std::optional<Error>&) {
                         self.startInitializedCall();
                     }));
    } else {
        startInitializedCall();
    }
}

void VQX3CallSession::addQueuedParticipants() {
    if (!m_phoneNumbers || m_phoneNumbers->isEmpty()) {
        return;
    }
    if (!m_conference) {
        VQX3Log::error("[%@] Failed to add participant to conversation: %@. { Called from: %@ }", ClassName,
                       QStringLiteral("the call has no conference"), description());
        return;
    }
    // One alert at most per batch: the flag lives as long as the batch's completions.
    auto alertShown = std::make_shared<bool>(false);
    for (const QString& number : *m_phoneNumbers) {
        if (number.isEmpty()) {
            VQX3Log::error("[%@] Failed to add participant to conversation: Number is not a string. Number type is: "
                           "%@. { Called from: %@ }",
                           ClassName, QStringLiteral("empty"), description());
            continue;
        }
        m_conference->addParticipant(
            number, weakCompletion([number, alertShown](VQX3CallSession& self, const std::optional<Error>& error) {
                if (!error) {
                    VQX3Log::debug(
                        "[%@] Participant %@ has been successfully added to conversation. { Called from: %@ }",
                        ClassName, number, self.description());
                    return;
                }
                VQX3Log::error("[%@] Failed to add participant %@ to conversation: %@. { Called from: %@ }", ClassName,
                               number, error->localizedDescription(), self.description());
                auto delegate = self.m_stateDelegate.lock();
                if ((delegate && !delegate->shouldShowAddParticipantFailedError()) || *alertShown) {
                    return;
                }
                *alertShown = true;
                VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                    QString(),
                    VQX3LocalizedString("VQX3CannotAddParticipantToMeetingAlertMessage",
                                        "Cannot add participant(s) to Meeting"),
                    self.m_callId);
            }));
    }
}

void VQX3CallSession::startInitializedCall() {
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    std::shared_ptr<KXCall> call = m_call;
    const bool controlsDeskPhone = VQX3CallEngineSettings::isConnectedToDeskPhone();
    const bool createdLocally = m_createdLocally;
    const QString details = description();
    // Only the blocking SDK start runs on the worker; the state check and the
    // ringback come back to the main thread, where the session lives.
    dispatchGlobal([weak, call, controlsDeskPhone, createdLocally, details]() mutable {
        // The SDK call goes back to the main thread with the result, so that its last
        // reference is never dropped here.
        if (weak.expired()) {
            dispatchMain([call = std::move(call)] {});
            return;
        }
        VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("startCall"), details);
        if (controlsDeskPhone && !createdLocally) {
            VQX3Log::debug("[%@] Call cannot be started because client is connected to desk phone and call was not "
                           "created locally. { Called from: %@ }",
                           ClassName, details);
        } else {
            call->start();
        }
        dispatchMain([weak, call = std::move(call)] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (VQX3CallEngineSettings::isOtherPhoneActivated() && self->callState() == KXCallState::Idle) {
                return;
            }
            const KXCallState state = self->callState();
            // A call that already ended, failed or was answered while the start was
            // on its way needs no ringback.
            if (state == KXCallState::Initiating || state == KXCallState::RemoteAlerting ||
                state == KXCallState::Idle) {
                VQX3AudioHelper::sharedInstance().start(VQX3AudioHelper::Ringback);
            }
        });
    });
}

void VQX3CallSession::startCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("startCall"),
                   description());
    if (VQX3CallEngineSettings::isConnectedToDeskPhone() && !m_createdLocally) {
        VQX3Log::debug("[%@] Call cannot be started because client is connected to desk phone and call was not "
                       "created locally. { Called from: %@ }",
                       ClassName, description());
        return;
    }
    m_call->start();
}

// --- Answering and ending -------------------------------------------------------------

void VQX3CallSession::acceptAudioCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("acceptAudioCall"),
                   description());
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be accepted due to not having microphone permissions. { Called from: %@ }",
                      ClassName, description());
        return;
    }
    const KXCallState state = callState();
    if (m_acceptRequested || (state != KXCallState::Alerting && state != KXCallState::Ignored)) {
        VQX3Log::warn("[%@] Call accept already requested or in wrong state (%ld)", ClassName, qint64(state));
        return;
    }
    m_acceptRequested = true;
    if (m_call->isRemote()) {
        joinCall();
    } else {
        m_call->accept();
    }
}

void VQX3CallSession::acceptVideoCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("acceptVideoCall"),
                   description());
    const bool cameraAuthorized = VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized();
    const bool cameraAvailable = VQX3VideoFeatureManager::isCameraAvailable();
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn(
            "[%@] Video Call can not be accepted due to not having microphone permissions. { Called from: %@ }",
            ClassName, description());
        return;
    }
    KXVideoMode mode = KXVideoMode::SendReceive;
    if (!cameraAuthorized || !cameraAvailable) {
        VQX3Log::warn("[%@] Video Call will be accepted but limited to audio due to not having camera permissions. { "
                      "Called from: %@ }",
                      ClassName, description());
        mode = KXVideoMode::ReceiveOnly;
    }
    const KXCallState state = callState();
    if (m_acceptRequested || (state != KXCallState::Alerting && state != KXCallState::Ignored)) {
        VQX3Log::warn("[%@] Call accept already requested or in wrong state (%ld)", ClassName, qint64(state));
        return;
    }
    m_acceptRequested = true;
    setVideoMode(mode, nullptr);
    m_call->accept();
}

void VQX3CallSession::joinCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("joinCall"), description());
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be joined due to not having microphone permissions. { Called from: %@ }",
                      ClassName, description());
        return;
    }
    m_wasRemoteBeforeJoining = callIsRemote();
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    m_call->joinWithStatusHandler([weak](KXJoinStatus status, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] Join call error: %@. { Called from: %@ }", ClassName, error->localizedDescription(),
                           self->description());
        } else {
            VQX3Log::debug("[%@] Call joined successfully with status: %@. { Called from: %@ }", ClassName,
                           VQX3ValueToString::stringWithKXJoinStatus(int(status)), self->description());
        }
        if (status != KXJoinStatus::Completed) {
            return;
        }
        QVariantMap userInfo;
        if (error) {
            userInfo.insert(VQXNotificationUserInfoErrorKey, QVariant::fromValue(*error));
        }
        self->post(VQX3NotificationRemoteCallJoinDidFinish, userInfo);
        self->m_joinedCall = true;
        if (self->isConference()) {
            self->muteAudioIfJoinWithAudioMuted();
        }
    });
    post(VQX3NotificationRemoteCallJoinRequested);
}

void VQX3CallSession::ignoreCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("ignoreCall"),
                   description());
    m_call->ignore();
}

void VQX3CallSession::denyCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("denyCall"), description());
    m_call->denyWithCompletionHandler(weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error("[%@] Deny call error: %@. { Called from: %@ }", ClassName, error->localizedDescription(),
                           self.description());
        } else {
            VQX3Log::debug("[%@] Call denied successfully. { Called from: %@ }", ClassName, self.description());
        }
    }));
}

void VQX3CallSession::denyCallWithReason(KXCallDenialReason reason) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("denyCallWithReason"),
                   description());
    const QString name = VQX3ValueToString::stringWithKXCallDenialReason(int(reason));
    m_call->denyWithReason(reason, weakCompletion([name](VQX3CallSession& self, const std::optional<Error>& error) {
                               if (error) {
                                   VQX3Log::error("[%@] Deny call with reason %@ error: %@. { Called from: %@ }",
                                                  ClassName, name, error->localizedDescription(), self.description());
                               } else {
                                   VQX3Log::debug("[%@] Call successfully denied with reason %@. { Called from: %@ }",
                                                  ClassName, name, self.description());
                               }
                           }));
}

void VQX3CallSession::endCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("endCall"), description());
    m_call->end();
    m_joinedCall = false;
}

// --- Hold -----------------------------------------------------------------------------

void VQX3CallSession::holdCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("holdCall"), description());
    if (!checkCapability(m_call->holdCapability(),
                         QStringLiteral("[%@] Hold call error: Capability not allowed - %@. { Called from: %@ }"))) {
        return;
    }
    VQX3Analytics::reportMidCallFeature(0);
    m_call->holdWithCompletionHandler(weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
        VQX3Analytics::reportHoldCallResult(error ? &*error : nullptr);
        if (error) {
            VQX3Log::error("[%@] Hold call error: %@. { Called from: %@ }", ClassName, error->localizedDescription(),
                           self.description());
            self.post(VQX3CallDidFailToHoldNotification);
            VQX3AlertHandler::sharedInstance().handleError(*error);
            return;
        }
        VQX3Log::debug("[%@] Call held successfully. { Called from: %@ }", ClassName, self.description());
        self.post(VQX3CallDidHoldNotification);
    }));
}

void VQX3CallSession::unholdCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("unholdCall"),
                   description());
    if (!checkCapability(m_call->unholdCapability(),
                         QStringLiteral("[%@] Unhold call error: Capability not allowed - %@. { Called from: %@ }"))) {
        return;
    }
    m_call->unholdWithCompletionHandler(weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
        VQX3Analytics::reportUnholdCallResult(error ? &*error : nullptr);
        if (error) {
            VQX3Log::error("[%@] Unhold call error: %@. { Called from: %@ }", ClassName, error->localizedDescription(),
                           self.description());
            self.post(VQX3CallDidFailToUnholdNotification);
            VQX3AlertHandler::sharedInstance().handleError(*error);
            return;
        }
        VQX3Log::debug("[%@] Call unheld successfully. { Called from: %@ }", ClassName, self.description());
        self.post(VQX3CallDidUnholdNotification);
    }));
}

// --- Mute -----------------------------------------------------------------------------

bool VQX3CallSession::isAudioMuted() const { return m_call->isAudioMuted(); }

void VQX3CallSession::setAudioMuted(bool muted) {
    if (muted == isAudioMuted()) {
        return;
    }
    if (muted) {
        muteCall();
    } else {
        unmuteCall();
    }
}

void VQX3CallSession::toggleAudioMuted() { setAudioMuted(!isAudioMuted()); }

void VQX3CallSession::muteCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("muteCall"), description());
    if (!muteCapabilityAllowed()) {
        checkCapability(m_call->muteCapability(),
                        QStringLiteral("[%@] Mute call error: Capability not allowed - %@. { Called from: %@ }"));
        return;
    }
    m_call->muteAudio(true, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                          if (error) {
                              VQX3Log::error("[%@] Mute call error: %@. { Called from: %@ }", ClassName,
                                             error->localizedDescription(), self.description());
                              self.post(VQX3CallDidFailToChangeMuteStatusNotification);
                              VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                                  VQX3LocalizedString("VQX3ErrorTitle", "Error"),
                                  VQX3LocalizedString("VQX3MuteFailedErrorMessage", "Mute failed"));
                              return;
                          }
                          VQX3Log::debug("[%@] Call muted successfully. { Called from: %@ }", ClassName,
                                         self.description());
                          self.post(VQX3CallDidChangeMuteStatusNotification);
                      }));
}

void VQX3CallSession::unmuteCall() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("unmuteCall"),
                   description());
    if (!unmuteCapabilityAllowed()) {
        checkCapability(m_call->unmuteCapability(),
                        QStringLiteral("[%@] Unmute call error: Capability not allowed - %@. { Called from: %@ }"));
        return;
    }
    const bool mutedByServer = isAudioMutedByRemote();
    auto local = conferenceLocalParticipant();
    if (!VQX3CallEngineSettings::isMirrowelEnabled() && isConference() && mutedByServer && local &&
        !local->isModerator()) {
        if (!checkCapability(local->unmuteParticipantAudioCapability(),
                             QStringLiteral("[%@] Unmute local participant error: Capability not allowed - %@. { "
                                            "Called from: %@ }"))) {
            return;
        }
        if (m_conference && m_conference->isLectureModeActive() &&
            !checkCapability(m_conference->unmuteSelfAudioCapability(),
                             QStringLiteral("[%@] Unmute self local participant error: Capability not allowed - %@. { "
                                            "Called from: %@ }"))) {
            return;
        }
    }
    m_call->muteAudio(false, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                          if (error) {
                              VQX3Log::error("[%@] Unmute call error: %@. { Called from: %@ }", ClassName,
                                             error->localizedDescription(), self.description());
                              self.post(VQX3CallDidFailToChangeMuteStatusNotification);
                              return;
                          }
                          VQX3Log::debug("[%@] Call unmuted successfully. { Called from: %@ }", ClassName,
                                         self.description());
                          self.post(VQX3CallDidChangeMuteStatusNotification);
                      }));
    if (mutedByServer && local) {
        local->unmuteWithCompletionHandler(weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Unmute local participant error: %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), self.description());
                self.post(VQX3CallDidFailToChangeMuteStatusNotification);
                return;
            }
            VQX3Log::debug("[%@] Local participant unmuted successfully. { Called from: %@ }", ClassName,
                           self.description());
            self.post(VQX3CallDidChangeMuteStatusNotification);
        }));
    }
}

void VQX3CallSession::muteAudioIfJoinWithAudioMuted() {
    if (isAudioMuted() || !audioMuteAllowed()) {
        return;
    }
    const bool preference = VQX3AudioFeatureManager::shouldJoinWithAudioMuted();
    setAudioMuted(preference);
    VQX3Log::debug(
        "[%@] Setting conference local audio mute status to '%hhd' based on shouldJoinWithAudioMuted='%hhd'. "
        "Call id='%ld'. { Called from: %@ }",
        ClassName, preference, preference, m_callId, description());
}

bool VQX3CallSession::isAudioMutedByRemote() const {
    auto local = conferenceLocalParticipant();
    return local && local->isAudioMutedByServer();
}

bool VQX3CallSession::isAudioMutedLocallyOrByRemote() const { return isAudioMuted() || isAudioMutedByRemote(); }

bool VQX3CallSession::isVideoBlockedByRemote() const {
    auto local = conferenceLocalParticipant();
    return callHasVideo() && local && local->isVideoBlockedByServer();
}

bool VQX3CallSession::isVerdakConference() const {
    return m_conference && KXCapability::isAllowed(m_conference->updateVideoLayoutCapability());
}

std::shared_ptr<KXActiveParticipant> VQX3CallSession::conferenceLocalParticipant() const {
    if (!isConference()) {
        return nullptr;
    }
    auto conference = m_call->conference();
    return conference ? conference->localParticipant() : nullptr;
}

// --- Video ----------------------------------------------------------------------------

void VQX3CallSession::setVideoMode(KXVideoMode mode, KXCompletionHandler completionHandler) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("setVideoMode"),
                   description());
    auto capability = m_call->updateVideoModeCapability();
    if (!checkCapability(capability,
                         QStringLiteral("[%@] Cannot update video mode: Capability not allowed - %@. { Called from: %@ "
                                        "}"))) {
        // A refused change is a failure the caller hears of; nothing was asked of the SDK.
        if (completionHandler) {
            const auto reason = capability ? capability->denialReason() : KXCapabilityDenialReason::NotSupported;
            const Error error(KXErrorDomain, KXErrorCapabilityDenied,
                              QStringLiteral("Capability not allowed - %1")
                                  .arg(VQX3ValueToString::stringWithKXCapabilityDenialReason(int(reason))));
            dispatchMain([completionHandler, error] { completionHandler(error); });
        }
        return;
    }
    const KXVideoMode previous = m_call->videoMode();
    VQX3Log::debug("[%@] Requesting to set video mode from %@ to %@. { Called from: %@ }", ClassName,
                   VQX3ValueToString::stringWithKXVideoMode(int(previous)),
                   VQX3ValueToString::stringWithKXVideoMode(int(mode)), description());
    m_call->setVideoMode(
        mode, weakCompletion([completionHandler, previous](VQX3CallSession& self, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Set video mode error - %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), self.description());
            } else {
                const KXVideoMode now = self.m_call->videoMode();
                VQX3Log::debug("[%@] Set video mode successful to %@", ClassName,
                               VQX3ValueToString::stringWithKXVideoMode(int(now)));
                if (isMultiStreamVideoMode(now) && !isMultiStreamVideoMode(previous)) {
                    self.resetToDefultMaxVideoChannelCount();
                }
            }
            if (completionHandler) {
                completionHandler(error);
            }
        }));
}

void VQX3CallSession::escalateCallToVideo() { escalateCallToVideoWithVideoMode(KXVideoMode::SendReceive); }

void VQX3CallSession::escalateCallToVideoWithVideoMode(KXVideoMode mode) {
    if (!VQX3VideoFeatureManager::callCanBeEscalatedToVideo(*this) || callHasVideo()) {
        VQX3Log::error(
            "[%@] Escalation to video failed with error: Call cannot be escalated to video. { Called from: %@ }",
            ClassName, description());
        return;
    }
    VQX3Log::debug("[%@] Starting escalation to video with video mode %@. { Called from: %@ }", ClassName,
                   VQX3ValueToString::stringWithKXVideoMode(int(mode)), description());
    post(VQX3CallWillEscalateToVideoNotification);
    setVideoMode(
        mode, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Escalation to video failed with error: %@. { Called from: %@ }", ClassName,
                               error->localizedDescription(), self.description());
                VQX3AlertHandler::sharedInstance().showAlertWithTitle(
                    VQX3LocalizedString("VQX3ErrorHandler.unexpectedError", "Unexpected error"),
                    VQX3LocalizedString("VQX3ErrorHandler.videoUnavailable", "Video is temporarily unavailable"));
                self.post(VQX3CallDidFailToEscalateToVideoNotification);
                return;
            }
            VQX3Log::debug("[%@] Escalation to video succeeded. { Called from: %@ }", ClassName, self.description());
            self.post(VQX3CallDidEscalateToVideoNotification);
        }));
}

void VQX3CallSession::deescalateCallToAudio() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("deescalateCallToAudio"),
                   description());
    if (!checkCapability(m_call->updateVideoModeCapability(),
                         QStringLiteral("[%@] Deescalation to audio failed with error: Capability not allowed - %@. { "
                                        "Called from: %@ }"))) {
        return;
    }
    m_videoType = 0;
    post(VQX3CallWillDeescalateToAudioNotification);
    setVideoMode(KXVideoMode::Disable, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                     if (error) {
                         VQX3Log::error("[%@] Deescalation to audio failed with error: %@. { Called from: %@ }",
                                        ClassName, error->localizedDescription(), self.description());
                         VQX3AlertHandler::sharedInstance().handleError(*error);
                         self.post(VQX3CallDidFailToDeescalateToAudioNotification);
                         return;
                     }
                     VQX3Log::debug("[%@] Deescalation to audio succeeded. { Called from: %@ }", ClassName,
                                    self.description());
                     self.post(VQX3CallDidDeescalateToAudioNotification);
                 }));
}

void VQX3CallSession::acceptAddVideoRequest() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("acceptAddVideoRequest"),
                   description());
    const KXVideoMode mode = (isConference() && m_videoType == 2) ? KXVideoMode::SendReceive : KXVideoMode::ReceiveOnly;
    m_call->acceptVideo(mode, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                            if (error) {
                                VQX3Log::error("[%@] Call escalation failed with error: %@. { Called from: %@ }",
                                               ClassName, error->localizedDescription(), self.description());
                            } else {
                                VQX3Log::debug("[%@] Call escalation succeeded. { Called from: %@ }", ClassName,
                                               self.description());
                            }
                        }));
}

bool VQX3CallSession::videoBlocked() const { return callHasVideo() && !callHasOutgoingVideo(); }

void VQX3CallSession::setVideoBlocked(bool blocked) {
    if (blocked) {
        disableSendVideo();
    } else {
        enableSendVideo();
    }
}

void VQX3CallSession::toggleVideoBlocked() { setVideoBlocked(!videoBlocked()); }

void VQX3CallSession::disableSendVideo() {
    setVideoMode(KXVideoMode::ReceiveOnly, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                     if (error) {
                         VQX3Log::error("[%@] Blocking video error: %@. { Called from: %@ }", ClassName,
                                        error->localizedDescription(), self.description());
                     } else {
                         VQX3Log::info("[%@] Blocking video successful. { Called from: %@ }", ClassName,
                                       self.description());
                     }
                 }));
}

void VQX3CallSession::enableSendVideo() {
    auto local = conferenceLocalParticipant();
    const bool blockedByServer = isVideoBlockedByRemote();
    if (videoBlocked() && blockedByServer && local) {
        VQX3Log::info("[%@] Unblocking local participant video in double block. { Called from: %@ }", ClassName,
                      description());
        local->unblockVideoWithCompletionHandler(weakCompletion([](VQX3CallSession& self,
                                                                   const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Unblocking local participant video in double block error: %@. { Called from: %@ }",
                               ClassName, error->localizedDescription(), self.description());
                return;
            }
            VQX3Log::info("[%@] Unblocking video in double block. { Called from: %@ }", ClassName, self.description());
            self.setVideoMode(KXVideoMode::SendReceive,
                              self.weakCompletion([](VQX3CallSession& inner, const std::optional<Error>& failure) {
                                  if (failure) {
                                      VQX3Log::error("[%@] Unblocking video in double block error: %@. { Called "
                                                     "from: %@ }",
                                                     ClassName, failure->localizedDescription(), inner.description());
                                  } else {
                                      VQX3Log::info("[%@] Unblocking video in double block successful. { Called "
                                                    "from: %@ }",
                                                    ClassName, inner.description());
                                  }
                              }));
        }));
        return;
    }
    if (blockedByServer && local) {
        if (!KXCapability::isAllowed(local->unblockParticipantVideoCapability()) && !isVerdakConference()) {
            VQX3Log::warn("[%@] Unblocking local participant video not allowed. { Called from: %@ }", ClassName,
                          description());
            return;
        }
        VQX3Log::info("[%@] Unblocking local participant video in remote block. { Called from: %@ }", ClassName,
                      description());
        local->unblockVideoWithCompletionHandler(weakCompletion([](VQX3CallSession& self,
                                                                   const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Unblocking local participant video in remote block error: %@. { Called from: %@ }",
                               ClassName, error->localizedDescription(), self.description());
            } else {
                VQX3Log::info("[%@] Unblocking video in remote block. { Called from: %@ }", ClassName,
                              self.description());
            }
        }));
        return;
    }
    setVideoMode(KXVideoMode::SendReceive, weakCompletion([](VQX3CallSession& self, const std::optional<Error>& error) {
                     if (error) {
                         VQX3Log::error("[%@] Unblocking video error: %@. { Called from: %@ }", ClassName,
                                        error->localizedDescription(), self.description());
                     } else {
                         VQX3Log::info("[%@] Unblocking video successful. { Called from: %@ }", ClassName,
                                       self.description());
                     }
                 }));
}

void VQX3CallSession::sendDTMF(KXDTMFTone tone) {
    const QString name = VQX3ValueToString::stringWithKXDTMFTone(int(tone));
    auto capability = m_call->sendDigitCapability();
    if (!KXCapability::isAllowed(capability)) {
        VQX3Log::warn("[%@] Not sending DTMF tone %@, because the capability is not enabled. Reason: %@. { Called "
                      "from: %@ }",
                      ClassName, name,
                      VQX3ValueToString::stringWithKXCapabilityDenialReason(
                          capability ? int(capability->denialReason()) : int(KXCapabilityDenialReason::NotSupported)),
                      description());
        return;
    }
    VQX3Log::debug("[%@] Sending DTMF tone: %@. { Called from: %@ }", ClassName, name, description());
    m_call->sendDigit(tone);
}

// --- State and identity ---------------------------------------------------------------

KXCallState VQX3CallSession::callState() const { return m_call ? m_call->state() : KXCallState::Idle; }

QString VQX3CallSession::remoteAddress() const { return m_call->remoteAddress(); }

QString VQX3CallSession::remoteDisplayNumber() const { return m_call->remoteNumber(); }

QString VQX3CallSession::remoteDisplayName() const {
    QString name;
    if (isConference()) {
        auto conference = m_call->conference();
        name = conference ? conference->subject() : QString();
        if (name.trimmed().isEmpty()) {
            name = VQX3LocalizedString("VQX3CallSession.conferenceTitle", "Conference %@")
                       .replace(QStringLiteral("%@"),
                                m_conferenceNumber != 0 ? QString::number(m_conferenceNumber) : QString());
        }
    } else {
        name = m_call->remoteDisplayName();
        if (name.trimmed().isEmpty()) {
            name = m_call->remoteNumber();
        }
    }
    name = name.trimmed();
    if (name.isEmpty()) {
        name = VQX3LocalizedString("VQX3IncomingCallNotificationView.displayNameLabel.unknown", "Unknown");
    }
    return name;
}

int VQX3CallSession::callAlertType() const { return m_call->alertType(); }

bool VQX3CallSession::callIsIncoming() const { return m_call->isIncoming(); }

bool VQX3CallSession::callIsActive() const { return callState() == KXCallState::Established; }

bool VQX3CallSession::callIsHeld() const { return callState() == KXCallState::Held; }

bool VQX3CallSession::callIsRemote() const { return m_call->isRemote(); }

bool VQX3CallSession::isConference() const { return m_call && m_call->isConference(); }

QString VQX3CallSession::lineAppearanceOwnerAddress() const { return m_call->lineAppearanceOwnerAddress(); }

qint64 VQX3CallSession::lineAppearanceId() const { return m_call->lineAppearanceId(); }

bool VQX3CallSession::multipleVideoChannelsEnabled() const {
    return KXCapability::isAllowed(m_call->multiVideoChannelsCapability());
}

QString VQX3CallSession::ownerUserPart(const QString& address) {
    QString user = address.trimmed();
    const int colon = user.indexOf(QLatin1Char(':'));
    if (colon >= 0 && user.left(colon).compare(QStringLiteral("sip"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    } else if (colon >= 0 && user.left(colon).compare(QStringLiteral("sips"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    } else if (colon >= 0 && user.left(colon).compare(QStringLiteral("tel"), Qt::CaseInsensitive) == 0) {
        user = user.mid(colon + 1);
    }
    const int at = user.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        user = user.left(at);
    }
    const int parameters = user.indexOf(QLatin1Char(';'));
    if (parameters >= 0) {
        user = user.left(parameters);
    }
    return user.toLower();
}

bool VQX3CallSession::isBLACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(VQX3CallEngineSettings::sipUserName());
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) != user;
}

bool VQX3CallSession::isMDACall() const {
    const QString owner = lineAppearanceOwnerAddress();
    const QString user = ownerUserPart(VQX3CallEngineSettings::sipUserName());
    if (owner.trimmed().isEmpty() || user.isEmpty()) {
        return false;
    }
    return ownerUserPart(owner) == user;
}

bool VQX3CallSession::canAutoAnswer() const {
    if (!m_call->canAutoAnswer()) {
        return false;
    }
    if (!VQX3CallEngineSettings::screenAllowsAutoAnswer()) {
        return false;
    }
    VQX3Log::debug("[%@] Call can be autoanswered. { Called from: %@ }", ClassName, description());
    return true;
}

bool VQX3CallSession::callHasVideo() const {
    if (m_call->isIncoming() && callState() == KXCallState::Alerting) {
        const int status = m_call->incomingVideoStatus();
        return canAutoAnswer() ? status != 1 : status == 2;
    }
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        if (channel->enabled() && !channel->isPresentationChannel()) {
            return true;
        }
    }
    return false;
}

std::shared_ptr<KXVideoChannel> VQX3CallSession::outgoingVideoChannel() const {
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        const auto direction = channel->negotiatedDirection();
        if (!channel->isPresentationChannel() &&
            (direction == KXMediaDirection::SendReceive || direction == KXMediaDirection::SendOnly)) {
            return channel;
        }
    }
    return nullptr;
}

bool VQX3CallSession::callHasOutgoingVideo() const { return static_cast<bool>(outgoingVideoChannel()); }

bool VQX3CallSession::callHasIncomingVideo() const {
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        if (!channel->isPresentationChannel() && channel->receivesVideo()) {
            return true;
        }
    }
    return false;
}

bool VQX3CallSession::allVideoChannelsAreDisabledByRemoteUser() const {
    const auto channels = m_call->videoChannels();
    for (const auto& channel : channels) {
        if (channel->enabled() || channel->disabledReason() != KXDisabledReason::RemoteUser) {
            return false;
        }
    }
    return true;
}

bool VQX3CallSession::isYQConference() const {
    if (!isConference()) {
        return false;
    }
    auto current = m_call->conference();
    if (current && KXCapability::isAllowed(current->retrieveParticipantListCapability())) {
        return false;
    }
    return !(m_conference && (m_conference->isPasscodeRequiredToEnterConference() ||
                              m_conference->isExternalAdmissionRequiredToEnterConference()));
}

bool VQX3CallSession::localUserModerator() const {
    auto conference = isConference() ? m_call->conference() : nullptr;
    auto local = conference ? conference->localParticipant() : nullptr;
    return local && local->isModerator();
}

bool VQX3CallSession::callCanBeTransferedToCall(const VQX3CallSession& other) const {
    return other.m_call && other.callId() != callId() &&
           KXCapability::isAllowed(m_call->transferToCallCapability(other.m_call));
}

bool VQX3CallSession::callCanBeAddedToCall(const VQX3CallSession& other) const {
    auto ended = [](KXCallState state) { return state == KXCallState::Ending || state == KXCallState::Ended; };
    if (ended(callState()) || ended(other.callState()) || other.callId() == callId() || !other.canBeDragged()) {
        return false;
    }
    if (isConference() && other.isConference()) {
        return false;
    }
    if (other.callIsHeld() || !callIsHeld()) {
        return false;
    }
    return other.m_conference &&
           KXCapability::isAllowed(other.m_conference->getAddParticipantFromCallCapability(m_call));
}

bool VQX3CallSession::canBeDragged() const {
    const KXCallState state = callState();
    if (state != KXCallState::Established && state != KXCallState::Held) {
        return false;
    }
    return !isConference() || isYQConference() || localUserModerator();
}

// --- Received video channels ------------------------------------------------------------

bool VQX3CallSession::isAvailableChannel(const KXVideoChannel& channel) {
    const auto direction = channel.negotiatedDirection();
    return !channel.isPresentationChannel() && channel.enabled() &&
           (direction == KXMediaDirection::SendReceive || direction == KXMediaDirection::ReceiveOnly);
}

std::shared_ptr<VQX3VideoChannelInfo> VQX3CallSession::remoteVideoChannelInfoForID(qint32 channelId) {
    auto found = m_remoteVideoChannelIDToInfoMap.find(channelId);
    if (found != m_remoteVideoChannelIDToInfoMap.end()) {
        return found->second;
    }
    auto info = std::make_shared<VQX3VideoChannelInfo>(channelId);
    for (const auto& channel : m_call->videoChannels()) {
        if (channel->channelId() == channelId) {
            info->setAvailable(isAvailableChannel(*channel));
            break;
        }
    }
    m_remoteVideoChannelIDToInfoMap[channelId] = info;
    return info;
}

void VQX3CallSession::updateVideoChannelsAvailability() {
    for (const auto& channel : m_call->videoChannels()) {
        remoteVideoChannelInfoForID(channel->channelId())->setAvailable(isAvailableChannel(*channel));
    }
}

void VQX3CallSession::setVideoChannelWithID(qint32 channelId, bool receivesVideo) {
    remoteVideoChannelInfoForID(channelId)->setReceivesVideo(receivesVideo);
}

void VQX3CallSession::removeRemoteVideoChannelID(qint32 channelId) { m_remoteVideoChannelIDToInfoMap.erase(channelId); }

QList<qint32> VQX3CallSession::remoteVideoChannelIDs() {
    const bool multiple = multipleVideoChannelsEnabled();
    VQX3Log::debug("[%@] MSS allowed: %d", ClassName, multiple);
    QList<qint32> ids;
    for (const auto& channel : m_call->videoChannels()) {
        auto info = remoteVideoChannelInfoForID(channel->channelId());
        if (info->available() && (!multiple || info->receivesVideo())) {
            ids.append(channel->channelId());
            if (!multiple) {
                break;
            }
        }
    }
    VQX3Log::info("[%@] Video channels which receive video: %@. Count: %@", ClassName, ids, ids.size());
    return ids;
}

bool VQX3CallSession::videoChanelHasActiveVideo(qint32 channelId) {
    const auto channels = m_call->videoChannels();
    const bool present = std::any_of(channels.begin(), channels.end(),
                                     [channelId](const auto& channel) { return channel->channelId() == channelId; });
    return present && remoteVideoChannelIDs().contains(channelId);
}

int VQX3CallSession::preferredVideoChannelCount() { return VQX3UserDefaultsUtil::lastMaxPreferredVideoChannelCount(); }

void VQX3CallSession::alignWithCallCapabilities() {
    const bool multiple = multipleVideoChannelsEnabled();
    VQX3Log::debug("[%@] Capabilities changed. Actual multipleVideoChannelsEnabled: %d, previous value for "
                   "multipleVideoChannelsEnabled: %d. { Called from: %@ }",
                   ClassName, multiple, m_previousMultipleVideoChannelsEnabled, description());
    if (multiple != m_previousMultipleVideoChannelsEnabled) {
        resetToDefultMaxVideoChannelCount();
    }
    m_previousMultipleVideoChannelsEnabled = multiple;
}

void VQX3CallSession::resetToDefultMaxVideoChannelCount() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("resetToDefultMaxVideoChannelCount"), description());
    const bool configured =
        VQX3CallEngineSettings::configurationValue(QStringLiteral("mediaConfiguration.enableMssVideo")).toBool();
    const bool multiple = multipleVideoChannelsEnabled();
    if (configured && multiple && isMultiStreamVideoMode(m_call->videoMode())) {
        VQX3Log::debug("[%@] Trying to set initial max video channels count to preferred one. { Called from: %@ }",
                       ClassName, description());
        updateMaxVideoChannelCount(preferredVideoChannelCount(), nullptr);
        return;
    }
    VQX3Log::debug("[%@] MSS enabled by configuration: %d, MSS enabled by KXSDK: %d, videoMode: %@. Setting initial "
                   "max video channels count skipped.. { Called from: %@ }",
                   ClassName, configured, multiple, VQX3ValueToString::stringWithKXVideoMode(int(m_call->videoMode())),
                   description());
}

void VQX3CallSession::setMaxVideoChannelCount(int count, KXCompletionHandler completion) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("setMaxVideoChannelCount"),
                   description());
    if (count == preferredVideoChannelCount()) {
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    updateMaxVideoChannelCount(count, [count, completion](const std::optional<Error>& error) {
        if (!error) {
            VQX3UserDefaultsUtil::setLastMaxPreferredVideoChannelCount(count);
        }
        if (completion) {
            completion(error);
        }
    });
}

void VQX3CallSession::updateMaxVideoChannelCount(int count, KXCompletionHandler completion) {
    VQX3Log::info("[%@] Setting max video channles count: %@", ClassName, count);
    // The first received channel asks for the higher resolution, every further one for
    // the lower; at most four channels.
    QList<std::shared_ptr<KXVideoResolutionPreference>> preferences;
    const int wanted = std::min(4, std::max(0, count));
    for (int i = 0; i < wanted; ++i) {
        preferences.append(std::make_shared<KXVideoResolutionPreference>(i == 0 ? 2 : 1));
    }
    m_call->setReceiveVideoResolutionPreferences(
        preferences, weakCompletion([completion](VQX3CallSession&, const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error("[%@] Cannot set video resolution preferences. Error: %@", ClassName,
                               error->localizedDescription());
            } else {
                VQX3Log::info("[%@] Set video resolution preferences successfully", ClassName);
            }
            if (completion) {
                completion(error);
            }
        }));
}
