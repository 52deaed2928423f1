/*
 * Carries one SDK call through its life on the client: creation, start, answer or join, hold,
 * refusal and end. Either factory builds the session and then wires it to its delegates and to
 * user notifications. Starting adds the queued participants, settles the video mode and only then
 * starts the call, with the ringback decided on the main thread. Answers pass a permission check,
 * a state check and the accept flag in the call's progress object, which a failed attempt clears
 * again. Results come back through completion handlers and go out as notifications carrying the
 * call ID. Helper objects made in the constructor hold the rest.
 */
#include "VQX3CallSession.h"
#include "Sources/Calls/VQX3CallOperations.h"
#include "VQX3CallModeration.h"
#include "VQX3CallParticipants.h"
#include "VQX3CallTransfers.h"
#include "VQX3CallVideoChannels.h"

#include "Platform/Desktop/UserNotificationCenter.h"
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
#include "Sources/Calls/VQX3YqConferenceCreationHandler.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Devices/VQX3AudioHelper.h"
#include "Sources/Devices/VQX3MediaCaptureAuthorizationHandler.h"
#include "Sources/Core/VQX3AlertService.h"

// Dereferences `call` straight away, in the initializer list as well as in the body, so it must
// not be null; both factories test that before they get here. Each helper receives a reference to
// the session, which is still under construction at that moment.
VQX3CallSession::VQX3CallSession(Token, const std::shared_ptr<KXCall>& call,
                                 const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                                 std::shared_ptr<const VQX3CallEngineSettings> settings, VQX3AudioHelper& sounds,
                                 const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate)
    : m_call(call), m_mediaServices(mediaServices), m_settings(std::move(settings)), m_sounds(sounds),
      m_stateDelegate(stateDelegate), m_transfers(std::make_unique<VQX3CallTransfers>(*this)),
      m_moderation(std::make_unique<VQX3CallModeration>(*this)),
      m_videoChannels(std::make_unique<VQX3CallVideoChannels>(
          *this, KXCapability::isAllowed(call->multiVideoChannelsCapability()))),
      m_participants(std::make_unique<VQX3CallParticipants>(*this)), m_media(std::make_unique<VQX3CallMedia>(*this)),
      m_sharing(std::make_unique<VQX3CallSharing>(*this)), m_meeting(std::make_unique<VQX3CallMeeting>(*this)),
      m_callFeatures(std::make_unique<VQX3CallFeatureCapabilities>(*this)),
      m_identity(std::make_unique<VQX3CallIdentity>(*this)) {
    // The counters take a plain pointer to the session, not a weak one, which is why the
    // destructor has to take it back from both of them.
    m_progress.timeCounter().setDelegate(this);
    m_progress.holdTimeCounter().setDelegate(this);
    m_callId = call->callId();
    // Stays null for a call without a conference, so code using the stored conference tests it
    // first.
    m_conference = call->conference();
}

// For a call about which nothing more is known: no phone numbers and no video type are passed on.
// A null call is logged and answered with null, so callers must test the result.
std::shared_ptr<VQX3CallSession> VQX3CallSession::initWithCall(
    const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
    std::shared_ptr<const VQX3CallEngineSettings> settings, VQX3AudioHelper& sounds,
    const std::weak_ptr<KXCallDelegate>& callDelegate, const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
    const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate) {
    if (!call) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithCall"), QStringLiteral("call != nil"));
        return nullptr;
    }
    auto session =
        std::make_shared<VQX3CallSession>(Token{}, call, mediaServices, std::move(settings), sounds, stateDelegate);
    // Wiring is a step of its own because it uses shared_from_this() and weak_from_this(), which
    // work only once a shared_ptr owns the session. In the constructor the first would throw and
    // the second would give an empty pointer.
    session->wire(callDelegate, conferenceDelegate);
    return session;
}

// As the shorter factory, but also stores what initializeCall() and startCall() use later: the
// numbers to add, the video type, and whether the call was created on this client.
std::shared_ptr<VQX3CallSession> VQX3CallSession::initWithCall(
    const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
    std::shared_ptr<const VQX3CallEngineSettings> settings, VQX3AudioHelper& sounds,
    const std::optional<QStringList>& phoneNumbers, VQX3VideoType videoType, bool createdLocally,
    const std::weak_ptr<KXCallDelegate>& callDelegate, const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
    const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate) {
    if (!call) {
        VQX3Log::invalidParameter(ClassName, QStringLiteral("initWithCall"), QStringLiteral("call != nil"));
        return nullptr;
    }
    auto session =
        std::make_shared<VQX3CallSession>(Token{}, call, mediaServices, std::move(settings), sounds, stateDelegate);
    // These three are set before wiring, so whatever wiring sets off already finds them in place.
    session->m_phoneNumbers = phoneNumbers;
    session->m_videoType = videoType;
    session->m_createdLocally = createdLocally;
    session->wire(callDelegate, conferenceDelegate);
    return session;
}

// Must run once the session is owned by a shared_ptr. The call gets its delegate first, then the
// conference if there is one, then the participant lists; the contact lookup comes last, when the
// delegates and observers are already in place.
void VQX3CallSession::wire(const std::weak_ptr<KXCallDelegate>& callDelegate,
                           const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate) {
    m_call->setDelegate(callDelegate);
    if (m_conference) {
        m_conference->setDelegate(conferenceDelegate);
    }
    participants().setConferenceParticipantsListDelegates();
    m_networkQualityIndicatorManager = VQX3NetworkQualityIndicatorManager::initWithDelegate(
        std::static_pointer_cast<VQX3NetworkQualityIndicatorManagerDelegate>(shared_from_this()));
    registerForNotifications();
    identity().resolveRemoteContact();
    VQX3Log::debug("[%@] Call session has been created. { Called from: %@ }", ClassName, description());
}

// The session keeps no manager of its own but asks its state delegate each time. The delegate is
// held weakly, so the answer is null once it is gone, and callers have to allow for that.
std::shared_ptr<VQX3CallSessionManager> VQX3CallSession::callSessionManager() const {
    const auto delegate = m_stateDelegate.lock();
    return delegate ? delegate->callSessionManagerOfSession() : nullptr;
}

std::shared_ptr<VQX3VideoFeatureManager> VQX3CallSession::videoFeatureManager() const {
    const auto manager = callSessionManager();
    return manager ? manager->videoFeatureManager() : nullptr;
}

// Weak pointers to the session have already expired when this runs, so callbacks that lock one do
// nothing from here on. What is left to undo by hand are the plain pointers in the two counters,
// the call's delegate, the system notifications and the conference creation handler.
VQX3CallSession::~VQX3CallSession() {
    // The log line needs the call and the media helper for its description; members are destroyed
    // only after the destructor's body, so both can still be used here.
    VQX3Log::debug("[%@] Call session will be removed. { Called from: %@ }", ClassName, description());
    m_progress.timeCounter().setDelegate(nullptr);
    m_progress.holdTimeCounter().setDelegate(nullptr);
    if (m_call) {
        m_call->setDelegate(std::weak_ptr<KXCallDelegate>());
    }
    // This call's system notifications go with it.
    removeUserNotifications([](const QVariantMap&) { return true; });
    m_transfers->releaseConferenceCreationHandler();
}

// Text for the log lines, with the object's address beside the call ID so that two sessions for
// the same call can be told apart. The call is tested before the media helper is asked about
// video, so a missing call reads as no video.
QString VQX3CallSession::description() const {
    return cocoaFormat(QStringLiteral("%@=%p { callID=%ld, state=%@, hasVideo=%hhd, isConference=%hhd }"), ClassName,
                       static_cast<const void*>(this), m_callId,
                       VQX3ValueToString::stringWithKXCallState(int(callState())), m_call && media().callHasVideo(),
                       isConference());
}

// The notification's object is the call ID, not the session, so an observer can pick out one call
// without holding its session.
void VQX3CallSession::post(const QString& name, const QVariantMap& userInfo) const {
    NotificationCenter::defaultCenter().post(name, m_callId, userInfo);
}

// Stores the value before posting, so an observer that reads it back during the post sees the new
// one. There is no comparison with the old value: setting the same value again posts again.
void VQX3CallMedia::setCameraPreviewVisible(bool visible) {
    m_cameraPreviewVisible = visible;
    m_session.post(VQX3CallCameraPreviewVisibilityDidChangeNotification);
}

// As with the camera preview, the new value is stored first and the post follows even when nothing
// changed.
void VQX3CallParticipants::setConferenceRosterHidden(bool hidden) {
    m_conferenceRosterHidden = hidden;
    m_session.post(VQX3ConferenceRosterVisibilityDidChangeNotification);
}

void VQX3CallParticipants::setConferenceActiveTalkerHidden(bool hidden) {
    m_conferenceActiveTalkerHidden = hidden;
    m_session.post(VQX3ConferenceActiveTalkerVisibilityDidChangeNotification);
}

// Serves both the talk time and the hold time counter. The counter argument is ignored and the
// notification does not say which one ticked, so observers have to read the times themselves.
void VQX3CallSession::vimeCounterDidChangeTime(VQX3TimeCounter*) { post(VQX3CallDidCahngeCurrentTimeNotification); }

// Takes the outgoing controller off the notification center before letting go of it. The new one
// is only remembered, not registered here; passing null just detaches the old one.
void VQX3CallSession::updateVideoComponent(QObject* videoComponentViewController) {
    if (m_videoComponentViewController) {
        NotificationCenter::defaultCenter().removeObserver(m_videoComponentViewController.data());
    }
    m_videoComponentViewController = videoComponentViewController;
}

void VQX3CallSession::registerForNotifications() {
    // Both observers capture a weak pointer. A shared one would let the notification center keep
    // the session alive, and its destructor would then not run while the observers are registered.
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

// The user notification names its call in its user info. The `ok` flag matters because a missing
// or non-numeric ID converts to 0: without it, a notice with no ID would match a call whose ID is
// 0. With m_callId 42, both the number 42 and the string "42" match.
bool VQX3CallSession::concernsThisCall(const Notification& notification) const {
    const QVariant callId = notification.userInfo.value(VQX3UserNotificationCallIdKey);
    bool ok = false;
    const qint64 id = callId.toLongLong(&ok);
    return ok && id == m_callId;
}

// Handles two kinds of notice, told apart by the type value in the user info: the number 1 for a
// lobby request, and a string identifier for the notice about the meeting's end. Other types fall
// through without effect.
void VQX3CallSession::userNotificationDidActivateActionButtonNotification(const Notification& notification) {
    const auto userNotification = notification.object.value<UserNotificationPtr>();
    // Only this call's notifications: a button of another call's notice must not act here.
    if (!userNotification || !concernsThisCall(notification)) {
        return;
    }
    const QVariant type = notification.userInfo.value(VQX3UserNotificationTypeKey);
    bool isNumber = false;
    // QVariant turns the string "1" into the number 1 as well, so strings are ruled out by their
    // type first. toInt() sets `isNumber` before it is read, as the operands run left to right; a
    // missing type gives 0 and does not match.
    if (type.typeId() != QMetaType::QString && type.toInt(&isNumber) == 1 && isNumber) {
        // A lobby request: its action button refuses; only the explicit "admit" button
        // lets the participant in.
        const bool admit =
            notification.userInfo.value(VQX3UserNotificationActionKey).toString() == VQX3UserNotificationAdmitAction;
        const auto pending = pendingParticipantForUserNotification(*userNotification);
        // Nothing is sent to the conference when no waiting participant matches the notice. Only
        // the log text differs between admitting and denying.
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
        if (admit) {
            moderation().acceptPendingParticipant(pending);
        } else {
            moderation().denyPendingParticipant(pending);
        }
        return;
    }
    // The action key is not looked at here: activating the notice's button always asks for 15 more
    // minutes, whichever button it was.
    if (type.toString() == VQX3ConferenceEndMeetingDateChangedNotificationIdentifier) {
        moderation().extendMeetingWithMinutes(15);
    }
}

// Applies the same filter as the action button handler but calls nothing on the moderation helper,
// so dismissing a notice neither admits nor denies anyone and does not extend the meeting.
void VQX3CallSession::userNotificationDidDismissNotification(const Notification& notification) {
    if (!notification.object.value<UserNotificationPtr>() || !concernsThisCall(notification)) {
        return;
    }
    const QVariant type = notification.userInfo.value(VQX3UserNotificationTypeKey);
    bool isNumber = false;
    if (type.typeId() != QMetaType::QString && type.toInt(&isNumber) == 1 && isNumber) {
        // Closing, expiring or clearing a lobby request lets nobody in: the
        // participant keeps waiting for a moderator's explicit answer.
        VQX3Log::info("[%@] Lobby request dismissed; the participant keeps waiting. { Called from: %@ }", ClassName,
                      description());
    }
}

// --- Starting -------------------------------------------------------------------------

void VQX3CallSession::initializeCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("initializeCall"));
    // Participants are requested before the video mode and the start. The additions finish on
    // their own, and the start does not wait for their results.
    addQueuedParticipants();
    // Three cases: NoVideo starts at once without touching the mode, VideoDisabled asks for
    // ReceiveOnly, so the far end's picture can still arrive, and other types ask for SendReceive.
    // In the last two the start is made from the mode change's completion, so it comes after it.
    if (m_videoType != VQX3VideoType::NoVideo) {
        const KXVideoMode mode =
            m_videoType == VQX3VideoType::VideoDisabled ? KXVideoMode::ReceiveOnly : KXVideoMode::SendReceive;
        // The call starts whatever the mode change answers, a refusal included.
        media().setVideoMode(mode,
                             VQX3CallOperations::guarded(*this, [](VQX3CallSession& self, const std::optional<Error>&) {
                                 self.startInitializedCall();
                             }));
    } else {
        startInitializedCall();
    }
}

// Does nothing when no list was given or the list is empty. Without a conference it logs and
// returns, and initializeCall() carries on with the start regardless.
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
        // An empty entry is logged and skipped so that the remaining numbers are still added.
        if (number.isEmpty()) {
            VQX3Log::error("[%@] Failed to add participant to conversation: Number is not a string. Number type is: "
                           "%@. { Called from: %@ }",
                           ClassName, QStringLiteral("empty"), description());
            continue;
        }
        m_conference->addParticipant(
            number, VQX3CallOperations::guarded(*this, [number, alertShown](VQX3CallSession& self,
                                                                            const std::optional<Error>& error) {
                if (!error) {
                    VQX3Log::debug(
                        "[%@] Participant %@ has been successfully added to conversation. { Called from: %@ }",
                        ClassName, number, self.description());
                    return;
                }
                VQX3Log::error("[%@] Failed to add participant %@ to conversation: %@. { Called from: %@ }", ClassName,
                               number, error->localizedDescription(), self.description());
                auto delegate = self.m_stateDelegate.lock();
                // The alert is left out if the delegate declines it or the batch has already shown
                // one; if the delegate is gone, it is shown. With three numbers failing and no
                // objection from the delegate, three errors are logged but only the first raises
                // an alert.
                if ((delegate && !delegate->shouldShowAddParticipantFailedError()) || *alertShown) {
                    return;
                }
                *alertShown = true;
                VQX3AlertService::shared().showAlertWithTitle(
                    QString(),
                    VQX3LocalizedString("VQX3CannotAddParticipantToMeetingAlertMessage",
                                        "Cannot add participant(s) to Meeting"),
                    self.m_callId);
            }));
    }
}

void VQX3CallSession::startInitializedCall() {
    // Only the SDK's start runs on a worker thread; the session is the main thread's, so
    // the state check and the ringback come back there once the start was asked.
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    // Holds the session weakly, since it may be gone by the time the main thread gets to this. The
    // state is read when the closure runs, not when it is made, so it reflects what the start has
    // led to by then.
    auto ringback = [weak] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // While another phone is activated, an idle call gets no ringback here. Initiating and
        // RemoteAlerting are not affected and still go on to the check below.
        if (self->callEngineSettings().isOtherPhoneActivated() && self->callState() == KXCallState::Idle) {
            return;
        }
        const KXCallState state = self->callState();
        // A call that already ended, failed or was answered needs no ringback.
        if (state == KXCallState::Initiating || state == KXCallState::RemoteAlerting || state == KXCallState::Idle) {
            self->m_sounds.start(VQX3AudioHelper::Ringback);
        }
    };
    // A refused start still goes through the ringback check, where the call's state and the engine
    // settings decide whether the tone is played.
    if (!startCall()) {
        dispatchMain(ringback);
        return;
    }
    // The closure takes its own copy of the call pointer, so the worker thread does not reach into
    // the session, which may be destroyed meanwhile. The ringback is queued after start() returns,
    // so its state check cannot run ahead of the request.
    dispatchGlobal([call = m_call, ringback] {
        call->start();
        dispatchMain(ringback);
    });
}

// Only decides whether this client may start the call; the SDK's start is made by
// startInitializedCall(). The answer is no in one case: the client is connected to a desk phone
// and the call was not created locally. Either condition alone lets it start.
bool VQX3CallSession::startCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("startCall"));
    if (callEngineSettings().isConnectedToDeskPhone() && !m_createdLocally) {
        VQX3Log::debug("[%@] Call cannot be started because client is connected to desk phone and call was not "
                       "created locally. { Called from: %@ }",
                       ClassName, description());
        return false;
    }
    return true;
}

// --- Answering and ending -------------------------------------------------------------

void VQX3CallSession::acceptAudioCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("acceptAudioCall"));
    // Checked before the accept flag is set, so the user can grant access and answer again without
    // anything to reset.
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be accepted due to not having microphone permissions. { Called from: %@ }",
                      ClassName, description());
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return;
    }
    const KXCallState state = callState();
    // The flag stops a second click from sending a second request while the first is under way,
    // when the state may still be Alerting. An ignored call can still be answered.
    if (m_progress.isAcceptRequested() || (state != KXCallState::Alerting && state != KXCallState::Ignored)) {
        VQX3Log::warn("[%@] Call accept already requested or in wrong state (%ld)", ClassName, qint64(state));
        return;
    }
    // Set before the request goes out, because the outcome arrives later through a handler. Both
    // routes below clear it when they fail: accept through acceptCompletion(), join through its
    // status handler.
    m_progress.setAcceptRequested(true);
    if (m_call->isRemote()) {
        joinCall();
    } else {
        m_call->accept(acceptCompletion());
    }
}

// Shared by the audio and the video answer. Success leaves the accept flag set, so further accept
// requests on this session are turned away; an error clears it, so the user can try again, and
// shows an alert.
KXCompletionHandler VQX3CallSession::acceptCompletion() {
    return VQX3CallOperations::guarded(*this, [](VQX3CallSession& self, const std::optional<Error>& error) {
        if (!error) {
            return;
        }
        VQX3Log::error("[%@] Accept call error: %@. { Called from: %@ }", ClassName, error->localizedDescription(),
                       self.description());
        self.m_progress.setAcceptRequested(false);
        VQX3AlertService::shared().handleError(*error);
    });
}

void VQX3CallSession::acceptVideoCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("acceptVideoCall"));
    const bool cameraAuthorized = VQX3MediaCaptureAuthorizationHandler::isVideoAuthorized();
    const auto video = videoFeatureManager();
    // Without a video feature manager, for instance because the state delegate is gone, the camera
    // counts as unavailable.
    const bool cameraAvailable = video && video->isCameraAvailable();
    // The microphone is required, the camera is not: without the first the call is not answered,
    // without the second it is answered with reduced video.
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn(
            "[%@] Video Call can not be accepted due to not having microphone permissions. { Called from: %@ }",
            ClassName, description());
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return;
    }
    KXVideoMode mode = KXVideoMode::SendReceive;
    // Missing permission and missing camera are treated alike. An authorized user with no camera
    // attached therefore gets the video alert too, and the mode becomes ReceiveOnly: the far end's
    // picture can be shown while none is sent.
    if (!cameraAuthorized || !cameraAvailable) {
        VQX3Log::warn("[%@] Video Call will be accepted but limited to audio due to not having camera permissions. { "
                      "Called from: %@ }",
                      ClassName, description());
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Video);
        mode = KXVideoMode::ReceiveOnly;
    }
    const KXCallState state = callState();
    if (m_progress.isAcceptRequested() || (state != KXCallState::Alerting && state != KXCallState::Ignored)) {
        VQX3Log::warn("[%@] Call accept already requested or in wrong state (%ld)", ClassName, qint64(state));
        return;
    }
    m_progress.setAcceptRequested(true);
    // The mode is requested before the accept so that the answer follows it. No completion is
    // passed, so the accept neither waits for the mode change nor depends on its result.
    media().setVideoMode(mode, nullptr);
    m_call->accept(acceptCompletion());
}

// Reached from acceptAudioCall() for a remote call, with the accept flag already set, or called
// directly. It makes its own microphone check because a direct caller may not have made one.
void VQX3CallSession::joinCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("joinCall"));
    if (!VQX3MediaCaptureAuthorizationHandler::isAudioAuthorized()) {
        VQX3Log::warn("[%@] Call can not be joined due to not having microphone permissions. { Called from: %@ }",
                      ClassName, description());
        VQX3MediaCaptureAuthorizationHandler::showErrorAlertForMediaType(VQX3MediaCaptureAuthorizationHandler::Audio);
        return;
    }
    // Read before the join is requested, so that it keeps the state from before the join.
    m_progress.setWasRemoteBeforeJoining(callIsRemote());
    std::weak_ptr<VQX3CallSession> weak = weak_from_this();
    m_call->joinWithStatusHandler([weak](KXJoinStatus status, const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error("[%@] Join call error: %@. { Called from: %@ }", ClassName, error->localizedDescription(),
                           self->description());
            if (status != KXJoinStatus::Completed) {
                // The join did not happen: the user may answer again.
                self->m_progress.setAcceptRequested(false);
            }
        } else {
            VQX3Log::debug("[%@] Call joined successfully with status: %@. { Called from: %@ }", ClassName,
                           VQX3ValueToString::stringWithKXJoinStatus(int(status)), self->description());
        }
        // Completed is the only status that goes further, and it may come with an error. In that
        // case the error is logged and put into the notification's user info, the accept flag
        // stays set and the call still counts as joined. Another status with an error only logs
        // and clears the flag.
        if (status != KXJoinStatus::Completed) {
            return;
        }
        QVariantMap userInfo;
        if (error) {
            userInfo.insert(VQXNotificationUserInfoErrorKey, QVariant::fromValue(*error));
        }
        self->post(VQX3NotificationRemoteCallJoinDidFinish, userInfo);
        self->m_progress.setJoinedCall(true);
        // Only a conference gets the muting on join; a joined call between two parties keeps its
        // audio as it is.
        if (self->isConference()) {
            self->media().muteAudioIfJoinWithAudioMuted();
        }
    });
    // Announces the request, not its result: it is posted as soon as the join has been asked for,
    // and VQX3NotificationRemoteCallJoinDidFinish reports the end.
    post(VQX3NotificationRemoteCallJoinRequested);
}

// Changes nothing in the session's progress, and both accept methods take the Ignored state, so
// the user can still answer afterwards.
void VQX3CallSession::ignoreCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("ignoreCall"));
    m_call->ignore();
}

// The outcome is only written to the log: neither an alert nor a notification is asked for, in
// contrast to a hold request.
void VQX3CallSession::denyCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("denyCall"));
    m_call->denyWithCompletionHandler(VQX3CallOperations::logged(
        *this, {.failureFormat = QStringLiteral("[%@] Deny call error: %@. { Called from: %@ }"),
                .successFormat = QStringLiteral("[%@] Call denied successfully. { Called from: %@ }")}));
}

void VQX3CallSession::denyCallWithReason(KXCallDenialReason reason) {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("denyCallWithReason"));
    // The reason's name is passed along as an additional log argument; both formats below have one
    // more placeholder than those in denyCall() to take it.
    const QString name = VQX3ValueToString::stringWithKXCallDenialReason(int(reason));
    m_call->denyWithReason(
        reason,
        VQX3CallOperations::logged(
            *this,
            {.failureFormat = QStringLiteral("[%@] Deny call with reason %@ error: %@. { Called from: %@ }"),
             .successFormat = QStringLiteral("[%@] Call successfully denied with reason %@. { Called from: %@ }")},
            name));
}

// Ending has no completion handler here, so the joined flag is cleared at once and does not wait
// for the call to reach an ended state.
void VQX3CallSession::endCall() {
    VQX3LoggedOperation::logCalledMethod(*this, QStringLiteral("endCall"));
    m_call->end();
    m_progress.setJoinedCall(false);
}

// --- Hold -----------------------------------------------------------------------------

void VQX3CallSession::holdCall() { changeHold(true); }

void VQX3CallSession::unholdCall() { changeHold(false); }

// One path for both directions, so hold and unhold keep the same checks and reports. `hold` picks
// the capability, the log texts, the analytics call, the notifications and finally the SDK
// request.
void VQX3CallSession::changeHold(bool hold) {
    const QString verb = hold ? QStringLiteral("Hold") : QStringLiteral("Unhold");
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   hold ? QStringLiteral("holdCall") : QStringLiteral("unholdCall"), description());
    if (!VQX3CallOperations::checkCapability(
            *this, hold ? m_call->holdCapability() : m_call->unholdCapability(),
            QStringLiteral("[%@] ") + verb +
                QStringLiteral(" call error: Capability not allowed - %@. { Called from: %@ }"))) {
        // A missing capability ends the request before the SDK is asked. The delegate must be told
        // here, because the handler that would otherwise report the failure has not been built
        // yet.
        reportHoldRequestFailed(hold);
        return;
    }
    if (hold) {
        VQX3Analytics::reportMidCallFeature(0);
    }
    // Collects what follows the SDK's answer. If a hold fails, for example, the error is logged as
    // "Hold call error", reported to analytics and to the state delegate, posted as
    // VQX3CallDidFailToHoldNotification and shown as an alert; success is logged, reported to
    // analytics and posted.
    auto done = VQX3CallOperations::logged(
        *this,
        {.failureFormat = QStringLiteral("[%@] ") + verb + QStringLiteral(" call error: %@. { Called from: %@ }"),
         .onFailure =
             [hold](VQX3CallSession& self, const Error& error) {
                 hold ? VQX3Analytics::reportHoldCallResult(&error) : VQX3Analytics::reportUnholdCallResult(&error);
                 self.reportHoldRequestFailed(hold);
             },
         .failureNotification = hold ? VQX3CallDidFailToHoldNotification : VQX3CallDidFailToUnholdNotification,
         .alert = VQX3CallOperations::alertError,
         .successFormat = hold ? QStringLiteral("[%@] Call held successfully. { Called from: %@ }")
                               : QStringLiteral("[%@] Call unheld successfully. { Called from: %@ }"),
         .onSuccess =
             [hold](VQX3CallSession&) {
                 hold ? VQX3Analytics::reportHoldCallResult(nullptr) : VQX3Analytics::reportUnholdCallResult(nullptr);
             },
         .successNotification = hold ? VQX3CallDidHoldNotification : VQX3CallDidUnholdNotification});
    if (hold) {
        m_call->holdWithCompletionHandler(std::move(done));
    } else {
        m_call->unholdWithCompletionHandler(std::move(done));
    }
}

// Both ways a request can fail, a missing capability and an error from the SDK, end here, so the
// delegate learns of either in the same form. Nothing happens if the delegate is gone.
void VQX3CallSession::reportHoldRequestFailed(bool hold) {
    if (auto delegate = m_stateDelegate.lock()) {
        delegate->callSessionHoldRequestDidFail(*this, hold);
    }
}

// --- Mute -----------------------------------------------------------------------------

void VQX3CallSession::setAudioMuted(bool muted) {
    // Asking for the state the call is already in sends no request, so callers can set the value
    // repeatedly.
    if (muted == media().isAudioMuted()) {
        return;
    }
    if (muted) {
        media().muteCall();
    } else {
        media().unmuteCall();
    }
}

// Decided by one capability, that of changing the video layout. A call without a conference gives
// false, as the pointer is tested first.
bool VQX3CallMeeting::isVerdakConference() const {
    return m_session.conference() && KXCapability::isAllowed(m_session.conference()->updateVideoLayoutCapability());
}

// Asks the call for its conference anew rather than using the pointer stored at construction. Null
// if the call is not a conference, has no conference object or the conference has no local
// participant, so callers must test it.
std::shared_ptr<KXActiveParticipant> VQX3CallSession::conferenceLocalParticipant() const {
    if (!isConference()) {
        return nullptr;
    }
    auto conference = m_call->conference();
    return conference ? conference->localParticipant() : nullptr;
}

// --- Video ----------------------------------------------------------------------------

VQX3CallMedia& VQX3CallSession::media() { return *m_media; }
// This and the accessors below hand out references to helpers made in the constructor. They belong
// to the session, so a reference must not be kept beyond its life; a const session gives only
// const access.
const VQX3CallMedia& VQX3CallSession::media() const { return *m_media; }
VQX3CallSharing& VQX3CallSession::sharing() { return *m_sharing; }
const VQX3CallSharing& VQX3CallSession::sharing() const { return *m_sharing; }
VQX3CallMeeting& VQX3CallSession::meeting() { return *m_meeting; }
const VQX3CallMeeting& VQX3CallSession::meeting() const { return *m_meeting; }
VQX3CallFeatureCapabilities& VQX3CallSession::callFeatures() { return *m_callFeatures; }
const VQX3CallFeatureCapabilities& VQX3CallSession::callFeatures() const { return *m_callFeatures; }
VQX3CallIdentity& VQX3CallSession::identity() { return *m_identity; }
const VQX3CallIdentity& VQX3CallSession::identity() const { return *m_identity; }
