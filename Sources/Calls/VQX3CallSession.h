#pragma once

#include <tuple>

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Platform/VornuKexcore/Conference/KXDataSetDelegate.h"
#include "Platform/VornuKexcore/KXTypes.h"
#include "Sources/Calls/VQX3CallAlertMode.h"
#include "Sources/Calls/VQX3CallFeatureCapabilities.h"
#include "Sources/Calls/VQX3CallIdentity.h"
#include "Sources/Calls/VQX3CallMedia.h"
#include "Sources/Calls/VQX3CallMeeting.h"
#include "Sources/Calls/VQX3CallOperations.h"
#include "Sources/Calls/VQX3CallMenuFeatures.h"
#include "Sources/Calls/VQX3CallModeration.h"
#include "Sources/Calls/VQX3CallParticipants.h"
#include "Sources/Calls/VQX3CallProgress.h"
#include "Sources/Calls/VQX3CallSharing.h"
#include "Sources/Calls/VQX3CallTransfers.h"
#include "Sources/Calls/VQX3CallVideoChannels.h"
#include "Sources/Calls/VQX3ConferenceControlModes.h"
#include "Sources/Calls/VQX3NetworkQualityIndicatorManager.h"
#include "Sources/Calls/VQX3ParticipantStateManager.h"
#include "Sources/Calls/VQX3TimeCounter.h"
#include "Sources/Core/VQX3RoomSystemConnectionStatus.h"
#include "Sources/Core/VQX3VideoType.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class VQX3AudioHelper;
class VQX3CallEngineSettings;
class VQX3VideoFeatureManager;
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

class VQX3CallSessionManager;

class VQX3CallSessionStateDelegate {
public:
    virtual ~VQX3CallSessionStateDelegate() = default;
    virtual bool shouldShowAddParticipantFailedError() = 0;
    // A hold (or resume) the session was asked for did not happen: refused or failed.
    virtual void callSessionHoldRequestDidFail(VQX3CallSession&, bool) {}
    // The manager that keeps the session's calls: a part that places a call beside this
    // one or marks it merging goes through it.
    virtual std::shared_ptr<VQX3CallSessionManager> callSessionManagerOfSession() = 0;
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

    // A call the SDK reported and the manager did not create. Its tones play through
    // `sounds`, which outlives the session.
    static std::shared_ptr<VQX3CallSession>
    initWithCall(const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                 std::shared_ptr<const VQX3CallEngineSettings> settings, VQX3AudioHelper& sounds,
                 const std::weak_ptr<KXCallDelegate>& callDelegate,
                 const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
                 const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate);
    // A call this client created.
    static std::shared_ptr<VQX3CallSession>
    initWithCall(const std::shared_ptr<KXCall>& call, const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                 std::shared_ptr<const VQX3CallEngineSettings> settings, VQX3AudioHelper& sounds,
                 const std::optional<QStringList>& phoneNumbers, VQX3VideoType videoType, bool createdLocally,
                 const std::weak_ptr<KXCallDelegate>& callDelegate,
                 const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate,
                 const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate);
    ~VQX3CallSession() override;
    VQX3CallSession(const VQX3CallSession&) = delete;
    VQX3CallSession& operator=(const VQX3CallSession&) = delete;

    // --- Data ---------------------------------------------------------------------------
    // What the user's configuration and connection say now, as the manager handed them.
    const VQX3CallEngineSettings& callEngineSettings() const { return *m_settings; }
    // Where the call's ringback and keypad tones play.
    VQX3AudioHelper& sounds() const { return m_sounds; }
    std::shared_ptr<KXCall> call() const { return m_call; }
    std::shared_ptr<KXConference> conference() const { return m_conference; }
    std::optional<QStringList> phoneNumbers() const { return m_phoneNumbers; }
    VQX3VideoType videoType() const { return m_videoType; }
    void setVideoType(VQX3VideoType type) { m_videoType = type; }
    bool createdLocally() const { return m_createdLocally; }
    // How the call was started and alerts, the answer and join flags and the talk and
    // hold counters (the progress part keeps these).
    VQX3CallProgress& progress() { return m_progress; }
    const VQX3CallProgress& progress() const { return m_progress; }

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
    bool shouldMuteLocallyIfMutedByServer() const override;

    QString description() const;

    // --- Capability queries -------------------------------------------------------------
    bool joinCapabilityAllowed() const;
    bool holdCapabilityAllowed() const;
    bool unholdCapabilityAllowed() const;

    // --- Call control -------------------------------------------------------------------
    void initializeCall();
    void startInitializedCall();
    // Whether the SDK call may be started here (not for a call made elsewhere while a
    // desk phone is controlled); the start itself runs on a worker thread.
    bool startCall();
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

    // The portal meeting the call joined and its branding (the meeting part answers these).
    VQX3CallMeeting& meeting();
    const VQX3CallMeeting& meeting() const;

    std::shared_ptr<KXActiveParticipant> conferenceLocalParticipant() const;

    // --- State and identity -------------------------------------------------------------
    KXCallState callState() const;
    qint64 callId() const override { return m_callId; }
    // Who the call is with (the remote party's address, number, shown name and contact)
    // and the line appearance it is on (the identity part answers these).
    VQX3CallIdentity& identity();
    const VQX3CallIdentity& identity() const;
    using ResolvedContact = VQX3CallIdentity::ResolvedContact;
    using ContactResolution = VQX3CallIdentity::ContactResolution;
    KXCallAlertType callAlertType() const;
    bool callIsIncoming() const;
    bool callIsActive() const;
    bool callIsHeld() const;
    bool callIsRemote() const;
    bool isConference() const;
    bool multipleVideoChannelsEnabled() const;
    bool canAutoAnswer() const;

    bool isYQConference() const;
    bool localUserModerator() const override;
    bool localUserLecturer() const;
    // The microphone of this client is muted in the call.
    bool isLocalMute() const;
    bool callStartEscalationToConferenceConference() const;
    // The call's current conference is this one.
    bool callHasConference(const std::shared_ptr<KXConference>& conference) const;
    bool callContainsVideoChannelWithId(quint32 channelId) const;
    bool isPresentationVideoChannelAvailable() const;
    // The last presentation channel of the call, -1 when there is none.
    qint32 presentationVideoChannelId() const;
    bool isEncryptionEnabled() const;
    // The participant lists of the call's current conference (empty outside conferences).
    QList<std::shared_ptr<KXParticipant>> conferenceActiveDataSetParticipants() const;
    QList<std::shared_ptr<KXParticipant>> conferenceActiveTalkerDataSetParticipants() const;
    QList<std::shared_ptr<KXParticipant>> conferenceDroppedDataSetParticipants() const;
    QList<std::shared_ptr<KXPendingParticipant>> conferencePendingParticipants() const;
    // The participant shown on each channel that gets a tile: the conference's video
    // sources by channel, or the far end of a two-party call on its first channel.
    QHash<qint32, std::shared_ptr<KXParticipant>> remoteChannelIDToParticipantMap();
    // Moving the call on and combining calls (the transfers part answers these); the
    // outcome follows through the SDK's call and conference events, failures through
    // alerts and notifications.
    VQX3CallTransfers& transfers();
    const VQX3CallTransfers& transfers() const;
    // The manager that made this call and keeps it (nullptr once it is gone).
    std::shared_ptr<VQX3CallSessionManager> callSessionManager() const;
    // The video gates of that manager's session (nullptr once either is gone).
    std::shared_ptr<VQX3VideoFeatureManager> videoFeatureManager() const;
    // The collaboration of a call and a conference's room-system manager, as the
    // collaboration and room-system layers above this one answer them (see
    // VQX3CallSessionHosts).
    using CollaborationState = VQX3CallSharing::CollaborationState;
    using RoomSystemSharing = VQX3CallSharing::RoomSystemSharing;
    // What the user's call features allow for this call, as the call-feature manager
    // above this layer answers them (the call-features part answers these).
    VQX3CallFeatureCapabilities& callFeatures();
    const VQX3CallFeatureCapabilities& callFeatures() const;

    // Conference moderation, recording and layout (the moderation part answers these);
    // refusals by a capability are logged only.
    VQX3CallModeration& moderation();
    const VQX3CallModeration& moderation() const;
    // Ids with this moderator's admit or refuse request in flight, once per request.
    QStringList pendingParticipantIdsWithLocalModeratorAdmittanceRequests() const override;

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

    void vimeCounterDidChangeTime(VQX3TimeCounter* counter) override;

    // The conference window's video component that shows the call now, held weakly. A
    // newly linked one replaces the one before, whose notification observers go.
    QObject* videoComponentViewController() const { return m_videoComponentViewController.data(); }
    void updateVideoComponent(QObject* videoComponentViewController);

    // The buttons of a system notification about this call (others are ignored).
    void userNotificationDidActivateActionButtonNotification(const Notification& notification);
    void userNotificationDidDismissNotification(const Notification& notification);

private:
    struct Token {};

public:
    VQX3CallSession(Token, const std::shared_ptr<KXCall>& call,
                    const std::shared_ptr<KXMediaServicesInstance>& mediaServices,
                    std::shared_ptr<const VQX3CallEngineSettings> settings, VQX3AudioHelper& sounds,
                    const std::weak_ptr<VQX3CallSessionStateDelegate>& stateDelegate);

private:
    void wire(const std::weak_ptr<KXCallDelegate>& callDelegate,
              const std::weak_ptr<KXConferenceDelegate>& conferenceDelegate);
    // The completion of an answer: a failed one may be tried again.
    KXCompletionHandler acceptCompletion();
    // Holds or resumes the call; both report their outcome the same way.
    void changeHold(bool hold);
    void reportHoldRequestFailed(bool hold);
    void addQueuedParticipants();
    void registerForNotifications();
    void removeUserNotifications(const std::function<bool(const QVariantMap&)>& matches);
    bool concernsThisCall(const Notification& notification) const;

    std::shared_ptr<KXCall> m_call;
    std::shared_ptr<KXConference> m_conference;
    std::shared_ptr<KXMediaServicesInstance> m_mediaServices;
    const std::shared_ptr<const VQX3CallEngineSettings> m_settings;
    VQX3AudioHelper& m_sounds;
    std::weak_ptr<VQX3CallSessionStateDelegate> m_stateDelegate;
    VQX3CallProgress m_progress;
    std::shared_ptr<VQX3NetworkQualityIndicatorManager> m_networkQualityIndicatorManager;
    std::optional<QStringList> m_phoneNumbers;
    qint64 m_callId = 0;
    VQX3VideoType m_videoType = VQX3VideoType::NoVideo;
    bool m_createdLocally = false;
    ObserverToken m_actionButtonToken;
    ObserverToken m_dismissToken;
    std::unique_ptr<VQX3CallTransfers> m_transfers;
    std::unique_ptr<VQX3CallModeration> m_moderation;
    std::unique_ptr<VQX3CallVideoChannels> m_videoChannels;
    std::unique_ptr<VQX3CallParticipants> m_participants;
    std::unique_ptr<VQX3CallMedia> m_media;
    std::unique_ptr<VQX3CallSharing> m_sharing;
    std::unique_ptr<VQX3CallMeeting> m_meeting;
    std::unique_ptr<VQX3CallFeatureCapabilities> m_callFeatures;
    std::unique_ptr<VQX3CallIdentity> m_identity;
    QPointer<QObject> m_videoComponentViewController;
};
