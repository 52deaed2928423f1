#pragma once

#include <tuple>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Platform/VornuKexcore/Conference/KXDataSetDelegate.h"
#include "Platform/VornuKexcore/KXTypes.h"
#include "Sources/Calls/VQX3CallAlertMode.h"
#include "Sources/Calls/VQX3CallMedia.h"
#include "Sources/Calls/VQX3CallModeration.h"
#include "Sources/Calls/VQX3CallParticipants.h"
#include "Sources/Calls/VQX3CallSharing.h"
#include "Sources/Calls/VQX3CallTransfers.h"
#include "Sources/Calls/VQX3CallVideoChannels.h"
#include "Sources/Calls/VQX3ConferenceControlModes.h"
#include "Sources/Calls/VQX3NetworkQualityIndicatorManager.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Calls/VQX3TimeCounter.h"
#include "Sources/Core/VQX3LoggedOperation.h"
#include "Sources/Core/VQX3RoomSystemConnectionStatus.h"
#include "Sources/Core/VQX3VideoType.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class VQX3VerdakMeetingInfo;
class KXActiveParticipant;
class KXCall;
class KXCallDelegate;
class KXCapability;
class KXCollaboration;
class KXConference;
class KXConferenceDrovik;
class KXPendingParticipant;
class KXConferenceDelegate;
class KXMediaServicesInstance;
class KXParticipant;
class KXVideoChannel;
class VQX3ConferenceParticipantsDelegate;
class VQX3Timer;
class VQX3VideoChannelInfo;
class VQX3YqConferenceCreationHandler;
class UserNotification;

// The call session's notifications (object: the call id), posted by the session's
// operations.
inline const QString VQX3CallWillEscalateToVideoNotification =
    QStringLiteral("VQX3CallWillEscalateToVideoNotification");
inline const QString VQX3CallDidEscalateToVideoNotification = QStringLiteral("VQX3CallDidEscalateToVideoNotification");
inline const QString VQX3CallDidFailToEscalateToVideoNotification =
    QStringLiteral("VQX3CallDidFailToEscalateToVideoNotification");
inline const QString VQX3CallWillDeescalateToAudioNotification =
    QStringLiteral("VQX3CallWillDeescalateToAudioNotification");
inline const QString VQX3CallDidDeescalateToAudioNotification =
    QStringLiteral("VQX3CallDidDeescalateToAudioNotification");
inline const QString VQX3CallDidFailToDeescalateToAudioNotification =
    QStringLiteral("VQX3CallDidFailToDeescalateToAudioNotification");
inline const QString VQX3NotificationRemoteCallJoinRequested =
    QStringLiteral("VQX3NotificationRemoteCallJoinRequested");
inline const QString VQXNotificationUserInfoErrorKey = QStringLiteral("VQXNotificationUserInfoErrorKey");
inline const QString VQX3CallDisplayNameChanged = QStringLiteral("VQX3CallDisplayNameChanged");
// The portal's branding of a call's meeting arrived; the object is the call id.
inline const QString VQX3UnifiedPortalManagerDidDownloadBrandingDataNotification =
    QStringLiteral("VQX3UnifiedPortalManagerDidDownloadBrandingDataNotification");
inline const QString VQX3CallDidCahngeCurrentTimeNotification =
    QStringLiteral("VQX3CallDidCahngeCurrentTimeNotification");
inline const QString VQX3CallCameraPreviewVisibilityDidChangeNotification =
    QStringLiteral("VQX3CallCameraPreviewVisibilityDidChangeNotification");
inline const QString VQX3CallDidBeginTransfer = QStringLiteral("VQX3CallDidBeginTransfer");
inline const QString VQX3NotificationCallTransferDidFail = QStringLiteral("VQX3NotificationCallTransferDidFail");
inline const QString VQX3StartEscalationToConference = QStringLiteral("VQX3StartEscalationToConference");
inline const QString VQX3NotificationConferenceDidChangeMuteAllStatus =
    QStringLiteral("VQX3NotificationConferenceDidChangeMuteAllStatus");
inline const QString VQX3ConferenceDidRequestAdmissionNotification =
    QStringLiteral("VQX3ConferenceDidRequestAdmissionNotification");
inline const QString VQX3ConferenceDidAcceptAdmissionNotification =
    QStringLiteral("VQX3ConferenceDidAcceptAdmissionNotification");
inline const QString VQX3ConferenceDidDenyAdmissionNotification =
    QStringLiteral("VQX3ConferenceDidDenyAdmissionNotification");
inline const QString VQX3ConferenceActiveParticipantsCountDidChangeNotification =
    QStringLiteral("VQX3ConferenceActiveParticipantsCountDidChangeNotification");
inline const QString VQX3CallSessionErrorDomain = QStringLiteral("VQX3CallSessionErrorDomain");
inline const QString VQX3ConferenceRosterVisibilityDidChangeNotification =
    QStringLiteral("VQX3ConferenceRosterVisibilityDidChangeNotification");
inline const QString VQX3ConferenceActiveTalkerVisibilityDidChangeNotification =
    QStringLiteral("VQX3ConferenceActiveTalkerVisibilityDidChangeNotification");
inline const QString VQX3ConferenceNameBannersVisibilityDidChangeNotification =
    QStringLiteral("VQX3ConferenceNameBannersVisibilityDidChangeNotification");
inline const QString VQX3NotificationConferenceDidUpdateActiveTalker =
    QStringLiteral("VQX3NotificationConferenceDidUpdateActiveTalker");
inline const QString VQX3ConferenceDidUpdateActiveParticipantsNotification =
    QStringLiteral("VQX3ConferenceDidUpdateActiveParticipantsNotification");

// The system-notification buttons that concern a call, as the user-notification
// manager re-posts them; the user info is the delivered notification's own.
inline const QString VQX3UserNotificationDidActivateActionButtonNotification =
    QStringLiteral("VQX3UserNotificationDidActivateActionButtonNotification");
inline const QString VQX3UserNotificationDidDismissNotification =
    QStringLiteral("VQX3UserNotificationDidDismissNotification");
inline const QString VQX3UserNotificationTypeKey = QStringLiteral("VQX3UserNotificationTypeKey");
inline const QString VQX3UserNotificationCallIdKey = QStringLiteral("VQX3UserNotificationCallIdKey");
inline const QString VQX3UserNotificationParticipantIdKey = QStringLiteral("VQX3UserNotificationParticipantIdKey");
// Which button of a lobby request was pressed: "admit" lets the participant in; the
// action button without it refuses.
inline const QString VQX3UserNotificationActionKey = QStringLiteral("VQX3UserNotificationActionKey");
inline const QString VQX3UserNotificationAdmitAction = QStringLiteral("admit");
inline const QString VQX3ConferenceEndMeetingDateChangedNotificationIdentifier =
    QStringLiteral("VQX3ConferenceEndMeetingDateChangedNotificationIdentifier");

// The error domain of operations the engine refuses itself.

class VQX3CallSession;

class VQX3CallSessionStateDelegate {
public:
    virtual ~VQX3CallSessionStateDelegate() = default;
    virtual bool shouldShowAddParticipantFailedError() = 0;
    // A hold (or resume) the session was asked for did not happen: refused or failed.
    virtual void callSessionHoldRequestDidFail(VQX3CallSession&, bool) {}
};

// The application's object for one call: the SDK call and its conference, the flags
// the call operations set, the two duration counters and the queries every call
// control asks first. Made only by the call session manager, which keeps it under
// the call id until the call ends. Main thread only, except where an operation says.
class VQX3CallSession : public VQX3TimeCounterDelegate,
                        public KXDataSetDelegate,
                        public VQX3NetworkQualityIndicatorManagerDelegate,
                        public VQX3ParticipantStateManagerDelegate,
                        public std::enable_shared_from_this<VQX3CallSession> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallSession");
    // Posts a notification about this call (the object is the call id).
    void post(const QString& name, const QVariantMap& userInfo = {}) const;
    // A refused capability, reported as an error (code: the denial reason).
    static constexpr qint64 CapabilityNotAllowedErrorCode = 1;

    // A call the SDK reported and the manager did not create.
    static std::shared_ptr<VQX3CallSession>
    initWithCall(const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                 const std::weak_ptr<KXCallDelegate>& callDelegate,
                 const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
                 const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate);
    // A call this client created.
    static std::shared_ptr<VQX3CallSession>
    initWithCall(const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                 const std::optional<QStringList>& phoneNumbers, VQX3VideoType videoType, bool createdLocally,
                 const std::weak_ptr<KXCallDelegate>& callDelegate,
                 const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
                 const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate);
    ~VQX3CallSession() override;
    VQX3CallSession(const VQX3CallSession&) = delete;
    VQX3CallSession& operator=(const VQX3CallSession&) = delete;

    // --- Data ---------------------------------------------------------------------------
    std::shared_ptr<KXCall> call() const { return m_call; }
    std::shared_ptr<KXConference> conference() const { return m_conference; }
    std::optional<QStringList> phoneNumbers() const { return m_phoneNumbers; }
    VQX3VideoType videoType() const { return m_videoType; }
    void setVideoType(VQX3VideoType type) { m_videoType = type; }
    bool createdLocally() const { return m_createdLocally; }
    int callOrigination() const { return m_callOrigination; }
    void setCallOrigination(int origination) { m_callOrigination = origination; }
    VQX3TimeCounter& timeCounter() { return m_timeCounter; }
    VQX3TimeCounter& holdTimeCounter() { return m_holdTimeCounter; }
    quint64 conferenceNumber() const { return m_conferenceNumber; }
    void setConferenceNumber(quint64 number) { m_conferenceNumber = number; }
    VQX3CallAlertMode callAlertMode() const { return m_callAlertMode; }
    void setCallAlertMode(VQX3CallAlertMode mode) { m_callAlertMode = mode; }
    std::optional<bool> hasAlwaysBeenConference() const { return m_hasAlwaysBeenConference; }
    void setHasAlwaysBeenConference(bool value) { m_hasAlwaysBeenConference = value; }
    bool isAdHocConference() const { return m_isAdHocConference; }
    void setIsAdHocConference(bool value) { m_isAdHocConference = value; }
    bool isAcceptRequested() const { return m_acceptRequested; }
    void setAcceptRequested(bool value) { m_acceptRequested = value; }
    bool joinedCall() const { return m_joinedCall; }
    bool wasRemoteBeforeJoining() const { return m_wasRemoteBeforeJoining; }
    bool callHeldRemotely() const { return m_callHeldRemotely; }
    void setCallHeldRemotely(bool value) { m_callHeldRemotely = value; }
    bool shouldEnableVideoIfIsNotConference() const { return m_shouldEnableVideoIfIsNotConference; }
    void setShouldEnableVideoIfIsNotConference(bool value) { m_shouldEnableVideoIfIsNotConference = value; }
    bool previousMultipleVideoChannelsEnabled() const { return m_previousMultipleVideoChannelsEnabled; }
    bool cameraPreviewVisible() const { return m_cameraPreviewVisible; }
    void setCameraPreviewVisible(bool visible);
    bool conferenceRosterHidden() const { return m_conferenceRosterHidden; }
    // The meeting's branding from the portal: file name to picture.
    QHash<QString, QImage> brandingData() const { return m_brandingData; }
    void setBrandingData(const QHash<QString, QImage>& data) { m_brandingData = data; }
    // The portal meeting this call joined, and whether it joined without own audio and
    // video (presentation-only, with a callback number).
    std::shared_ptr<VQX3VerdakMeetingInfo> verdakMeetingInfo() const { return m_verdakMeetingInfo; }
    void setVerdakMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info) { m_verdakMeetingInfo = info; }
    bool presentationOnlyMode() const { return m_presentationOnlyMode; }
    void setPresentationOnlyMode(bool mode) { m_presentationOnlyMode = mode; }
    void setConferenceRosterHidden(bool hidden);
    bool conferenceActiveTalkerHidden() const { return m_conferenceActiveTalkerHidden; }
    void setConferenceActiveTalkerHidden(bool hidden);
    qint64 initializedConferenceCapabilitiesFlag() const { return m_initializedConferenceCapabilitiesFlag; }
    // Marks a conference setting as reported; false when it was reported before.
    bool initializeConferenceCapability(qint64 bit);
    // Held by every call's conference window: the value lives in the user defaults.
    bool MSSConferenceNameBannersHidden() const;
    void setMSSConferenceNameBannersHidden(bool hidden);

    // --- Participant lists --------------------------------------------------------------
    // The roster, held weakly; it hears of every change of the conference's lists,
    // talker changes at most once a second.
    // (The participants part answers these.)
    VQX3CallParticipants& participants();
    const VQX3CallParticipants& participants() const;
    void dataSetDidChange(const std::shared_ptr<KXDataSet>& dataSet, KXDataSetChangeType changeType,
                          const QList<int>& valuesAtIndexes) override;
    void dataSetInvalidated(const std::shared_ptr<KXDataSet>& dataSet) override;
    // The system notifications of this call delivered and still shown.
    void removeUserNotificationsWithType(quint64 type);
    void removeUserNotificationsWithType(quint64 type, const QString& participantId) override;
    // The waiting participant a lobby notification stands for, or nothing.
    std::shared_ptr<KXPendingParticipant>
    pendingParticipantForUserNotification(const UserNotification& notification) const;
    static bool participantsSet(const std::shared_ptr<KXDataSet>& dataSet, const QString& address);
    bool shouldMuteLocallyIfMutedByServer() const override;

    // --- Call menus ---------------------------------------------------------------------
    using FeatureQuery = std::function<bool(const VQX3CallSession&)>;
    // The items whose availability the session answers, and the query of each; an
    // item without a query here stays as the menu built it.
    static const QStringList& featuresToDisable();
    static const std::map<QString, FeatureQuery>& featuresToDisableSelectorMap();
    // The items that show an on/off state, and the state query of each.
    static const QStringList& featureStatesToUpdate();
    static const std::map<QString, FeatureQuery>& featureStatesToUpdateSelectorMap();

    QString description() const;

    // --- Capability queries -------------------------------------------------------------
    bool joinCapabilityAllowed() const;
    bool holdCapabilityAllowed() const;
    bool unholdCapabilityAllowed() const;

    // --- Call control -------------------------------------------------------------------
    void initializeCall();
    void startInitializedCall();
    // The blocking SDK start; runs on a worker thread.
    void startCall();
    void endCall();
    void acceptAudioCall();
    void acceptVideoCall();
    void joinCall();
    void ignoreCall();
    void denyCall();
    void denyCallWithReason(KXCallDenialReason reason);
    void holdCall();
    void unholdCall();
    // The call's own audio and video: muting, the video mode, the camera and the keypad
    // (the media part answers these).
    VQX3CallMedia& media();
    const VQX3CallMedia& media() const;
    void setAudioMuted(bool muted) override;
    // Sharing content in the call (the sharing part answers these).
    VQX3CallSharing& sharing();
    const VQX3CallSharing& sharing() const;

    bool isVerdakConference() const;
    std::shared_ptr<KXActiveParticipant> conferenceLocalParticipant() const;

    // --- State and identity -------------------------------------------------------------
    KXCallState callState() const;
    qint64 callId() const override { return m_callId; }
    QString remoteAddress() const;
    QString remoteDisplayNumber() const;
    QString remoteDisplayName() const;
    KXCallAlertType callAlertType() const;
    bool callIsIncoming() const;
    bool callIsActive() const;
    bool callIsHeld() const;
    bool callIsRemote() const;
    bool isConference() const;
    QString lineAppearanceOwnerAddress() const;
    qint64 lineAppearanceId() const;
    bool multipleVideoChannelsEnabled() const;
    // On someone else's bridged line / the user's own line seen from another device.
    // Both compare the owner address's user part with the SIP user name for equality.
    bool isBLACall() const;
    bool isMDACall() const;
    bool canAutoAnswer() const;

    bool isYQConference() const;
    bool localUserModerator() const override;
    // Moving the call on and combining calls (the transfers part answers these); the
    // outcome follows through the SDK's call and conference events, failures through
    // alerts and notifications.
    VQX3CallTransfers& transfers();
    const VQX3CallTransfers& transfers() const;
    // The collaboration of a call, as the collaboration subsystem (above this one)
    // reports it; without a reporter no call has one.
    struct CollaborationState {
        bool exists = false;
        bool isBFCPCollaboration = false;
        bool isSharingActive = false;
        // The SDK's collaboration object, for the figures of its session.
        std::shared_ptr<KXCollaboration> collaboration;
        bool isWhiteboardActive = false;
        bool isLibrarySharingReceivingContent = false;
    };
    static void setCollaborationStateProvider(std::function<CollaborationState(qint64 callId)> provider);
    CollaborationState collaborationState() const;
    // A conference's room-system manager, which the room-system layer above this one
    // makes over the conference's room-system link: the manager itself (for the screens
    // that show it), its connection status and its disconnection.
    struct RoomSystemSharing {
        std::shared_ptr<void> manager;
        std::function<VQX3RoomSystemConnectionStatus()> connectionStatus;
        std::function<void(bool includingRoomSystem)> requestDisconnectIncludingRoomSystem;
    };
    using RoomSystemSharingFactory = std::function<RoomSystemSharing(const std::shared_ptr<KXConferenceDrovik>&)>;
    static void setRoomSystemSharingManagerFactory(RoomSystemSharingFactory factory);
    // Made on first use; none for a call that is no conference, without a link or
    // without a factory.
    const RoomSystemSharing* roomSystemSharingManager();
    // The user's call features (extending to cellular, exclusion, automatic callback,
    // park), as the call-feature manager above this layer answers them; without
    // answers every feature reads as not allowed and off.
    struct CallFeatureQueries {
        std::function<bool()> isExtendActiveCallAllowed;
        std::function<bool()> isExtendActiveCallRequestPending;
        std::function<bool()> isExclusionAllowed;
        std::function<bool()> isExclusionEnabled;
        std::function<bool()> isAutomaticCallbackAllowed;
        // The features the server provisioned (type and status of each).
        std::function<QList<std::pair<int, int>>()> availableFeatures;
        // Every entry, for the check that a reset empties them.
        auto entries() const {
            return std::tie(isExtendActiveCallAllowed, isExtendActiveCallRequestPending, isExclusionAllowed,
                            isExclusionEnabled, isAutomaticCallbackAllowed, availableFeatures);
        }
    };
    static void setCallFeatureQueries(CallFeatureQueries queries);
    bool extendCapabilityAllowed() const;
    bool exclusionCapabilityAllowed() const;
    bool automaticCallbackCapabilityAllowed() const;
    // Not for a conference other than a YQ one; otherwise the status of the last
    // provisioned park feature (2: available).
    bool callParkCapabilityAllowed() const;
    bool isExclusionEnabled() const;
    bool isExtendActiveCallRequestPending() const;

    // The remote party's contact, as the contacts subsystem above this layer resolves
    // an address: the contact's display text (empty when nobody was found) and the
    // contact itself for the views that show it.
    struct ResolvedContact {
        QString displayName;
        std::shared_ptr<void> contact;
    };
    using ContactResolution = std::function<void(const std::optional<ResolvedContact>&, const std::optional<Error>&)>;
    using ContactResolver = std::function<void(const QString& address, ContactResolution completion)>;
    static void setContactResolver(ContactResolver resolver);
    // Resolves the remote party (the first dialled number of a call made here, else
    // the call's remote address); "VQX3CallDisplayNameChanged" follows only when the
    // name shown changed.
    void resolveRemoteContact();
    std::optional<ResolvedContact> remoteContact() const { return m_remoteContact; }
    bool escalatedFromP2P() const { return m_escalatedFromP2P; }
    // Conference moderation, recording and layout (the moderation part answers these);
    // refusals by a capability are logged only.
    VQX3CallModeration& moderation();
    const VQX3CallModeration& moderation() const;
    QList<std::shared_ptr<KXActiveParticipant>> selectedConferenceParticipants() const {
        return m_selectedConferenceParticipants;
    }
    void setSelectedConferenceParticipants(const QList<std::shared_ptr<KXActiveParticipant>>& participants) {
        m_selectedConferenceParticipants = participants;
    }
    // Ids with this moderator's admit or refuse request in flight, once per request.
    QStringList pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const override;
    bool startEscalationToConference() const { return m_startEscalationToConference; }
    void setStartEscalationToConference(bool value) { m_startEscalationToConference = value; }

    // --- Received video channels (the video-channels part answers these) ---------------
    VQX3CallVideoChannels& videoChannels();
    const VQX3CallVideoChannels& videoChannels() const;
    bool videoChanelHasActiveVideo(qint32 channelId) override;

    // --- Network quality ----------------------------------------------------------------
    // Made with the session and sampling for its whole life.
    std::shared_ptr<VQX3NetworkQualityIndicatorManager> networkQualityIndicatorManager() const {
        return m_networkQualityIndicatorManager;
    }
    void readVideoDetailsWithCompletionHandler(VideoDetailsHandler handler) override;
    void readAudioDetailsWithCompletionHandler(AudioDetailsHandler handler) override;
    // Video received on a channel that is not the presentation's.
    bool callReceivingVideo() override;
    void networkQualityIndicatorManagerDidReportNetworkQualityChange(VQX3NetworkQualityIndicatorManager*) override;
    static bool isAvailableChannel(const KXVideoChannel& channel);
    // The received-channel count: the user's last choice (4 when never made).
    static int preferredVideoChannelCount();

    // The user part of an address ("sip:123@host" → "123"), without case.
    static QString ownerUserPart(const QString& address);

    void vimeCounterDidChangeTime(VQX3TimeCounter* counter) override;

    // The buttons of a system notification about this call (others are ignored).
    void userNotificationDidActivateActionButtonNotification(const Notification& notification);
    void userNotificationDidDismissNotification(const Notification& notification);

private:
    struct Token {};

public:
    VQX3CallSession(Token, const std::shared_ptr<KXCall>& call,
                    const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                    const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate);

private:
    // The parts work on the call's own SDK objects and completions.
    friend class VQX3CallMedia;
    friend class VQX3CallSharing;
    friend class VQX3CallTransfers;
    friend class VQX3CallModeration;
    friend class VQX3CallVideoChannels;
    friend class VQX3CallParticipants;

    void wire(const std::weak_ptr<KXCallDelegate>& callDelegate,
              const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate);
    // Logs the refusal with the capability's denial reason; true when allowed.
    bool checkCapability(const std::shared_ptr<KXCapability>& capability, const QString& refusalFormat,
                         bool warn = false) const;
    // The logged completion of an SDK operation on this call (see VQX3OperationOutcome).
    template <typename... Args>
    KXCompletionHandler loggedCompletion(VQX3OperationOutcome<VQX3CallSession> outcome, Args... args) {
        return VQX3LoggedOperation::completion(weak_from_this(), std::move(outcome), std::move(args)...);
    }
    // The alert most failed operations show: the error handler's text for the error.
    static void alertError(const Error& error);
    // A completion that does nothing once the session is gone.
    template <class F>
    KXCompletionHandler weakCompletion(F&& work) {
        std::weak_ptr<VQX3CallSession> weak = weak_from_this();
        return [weak, work = std::forward<F>(work)](const std::optional<Error>& error) {
            if (auto self = weak.lock()) {
                work(*self, error);
            }
        };
    }
    static bool isMultiStreamVideoMode(KXVideoMode mode);
    // The completion of an answer: a failed one may be tried again.
    KXCompletionHandler acceptCompletion();
    // Holds or resumes the call; both report their outcome the same way.
    void changeHold(bool hold);
    void reportHoldRequestFailed(bool hold);
    void addQueuedParticipants();
    void registerForNotifications();
    void removeUserNotifications(const std::function<bool(const QVariantMap&)>& matches);
    bool concernsThisCall(const Notification& notification) const;
    void answerPendingParticipant(const QString& participantId, bool admit);

    std::shared_ptr<KXCall> m_call;
    std::optional<ResolvedContact> m_remoteContact;
    bool m_startEscalationToConference = false;
    std::shared_ptr<KXConference> m_conference;
    std::optional<RoomSystemSharing> m_roomSystemSharing;
    std::shared_ptr<KXMediaServicesInstance> m_mediaServices;
    std::weak_ptr<VQX3CallSessionStateDelegate> m_stateDelegate;
    VQX3TimeCounter m_timeCounter;
    std::shared_ptr<VQX3NetworkQualityIndicatorManager> m_networkQualityIndicatorManager;
    VQX3TimeCounter m_holdTimeCounter;
    std::optional<QStringList> m_phoneNumbers;
    qint64 m_callId = 0;
    VQX3VideoType m_videoType = VQX3VideoType::NoVideo;
    bool m_createdLocally = false;
    int m_callOrigination = 0;
    quint64 m_conferenceNumber = 0;
    VQX3CallAlertMode m_callAlertMode = VQX3CallAlertMode::Normal;
    qint64 m_initializedConferenceCapabilitiesFlag = 0;
    std::optional<bool> m_hasAlwaysBeenConference;
    bool m_isAdHocConference = false;
    bool m_acceptRequested = false;
    bool m_joinedCall = false;
    bool m_wasRemoteBeforeJoining = false;
    bool m_callHeldRemotely = false;
    bool m_shouldEnableVideoIfIsNotConference = false;
    bool m_previousMultipleVideoChannelsEnabled = false;
    bool m_cameraPreviewVisible = true;
    bool m_conferenceRosterHidden = false;
    QHash<QString, QImage> m_brandingData;
    std::shared_ptr<VQX3VerdakMeetingInfo> m_verdakMeetingInfo;
    bool m_presentationOnlyMode = false;
    bool m_conferenceActiveTalkerHidden = false;
    bool m_escalatedFromP2P = false;
    QList<std::shared_ptr<KXActiveParticipant>> m_selectedConferenceParticipants;
    ObserverToken m_actionButtonToken;
    ObserverToken m_dismissToken;
    std::unique_ptr<VQX3CallTransfers> m_transfers;
    std::unique_ptr<VQX3CallModeration> m_moderation;
    std::unique_ptr<VQX3CallVideoChannels> m_videoChannels;
    std::unique_ptr<VQX3CallParticipants> m_participants;
    std::unique_ptr<VQX3CallMedia> m_media;
    std::unique_ptr<VQX3CallSharing> m_sharing;
};
