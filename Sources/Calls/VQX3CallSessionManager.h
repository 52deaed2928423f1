#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/Core/VQX3CallNotifications.h"
#include "Platform/VornuKexcore/Calls/KXCallServiceDelegate.h"
#include "Sources/Calls/VQX3CallConferenceEvents.h"
#include "Sources/Calls/VQX3CallDeviceRouting.h"
#include "Sources/Calls/VQX3CallEvents.h"
#include "Sources/Calls/VQX3CallLineAppearances.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3CallSessionRegistry.h"
#include "Sources/Calls/VQX3CallsSession.h"
#include "Sources/Devices/VQX3Devices.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class KXCallCreationInfo;
class KXLineAppearance;
class KXMediaServicesInstance;
class KXUser;
class KXVideoInterface;
class ScheduledTimer;
class VQXLCredentialCache;
class VQX3AudioHelper;
class VQX3ConfigFactory;
class VQX3LineAppearanceGroup;
class VQX3PreparativeCallSession;

inline const QString VQX3CallSessionManagerDidCreateCallNotification =
    QStringLiteral("VQX3CallSessionManagerDidCreateCallNotification");
inline const QString VQX3CallSessionManagerDidCreateTCCallNotification =
    QStringLiteral("VQX3CallSessionManagerDidCreateTCCallNotification");
inline const QString VQX3NotificationRemoteCallEstablished = QStringLiteral("VQX3NotificationRemoteCallEstablished");
inline const QString VQX3CallDidRemoveNotification = QStringLiteral("VQX3CallDidRemoveNotification");
inline const QString VQX3CallSessionManagerCallIgnoredNotification =
    QStringLiteral("VQX3CallSessionManagerCallIgnoredNotification");
inline const QString VQX3CallEndRequestedNotification = QStringLiteral("VQX3CallEndRequestedNotification");
inline const QString VQX3JoinTCCallNotification = QStringLiteral("VQX3JoinTCCallNotification");
inline const QString kNotificationCallHoldRequested = QStringLiteral("kNotificationCallHoldRequested");
inline const QString kNotificationCallUnholdRequested = QStringLiteral("kNotificationCallUnholdRequested");
inline const QString VQX3CallSessionManagerDidCreatePreparativeCallNotification =
    QStringLiteral("VQX3CallSessionManagerDidCreatePreparativeCallNotification");
inline const QString VQX3CallSessionManagerDidRemovePreparativeCallNotification =
    QStringLiteral("VQX3CallSessionManagerDidRemovePreparativeCallNotification");
inline const QString VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification =
    QStringLiteral("VQX3CallSessionManagerDidChangeActiveLineAppearanceGroupNotification");
// The flag that returns new calls to the own line after one bridged-line call changed.
inline const QString VQX3CallSessionManagerDidChangeAutoRevertToDefaultLineAppearanceGroupNotification =
    QStringLiteral("VQX3CallSessionManagerDidChangeAutoRevertToDefaultLineAppearanceGroupNotification");

inline const QString VQX3TCCallDidStartNotification = QStringLiteral("VQX3TCCallDidStartNotification");
inline const QString VQX3CallDidBeginRemoteAlertingNotification =
    QStringLiteral("VQX3CallDidBeginRemoteAlertingNotification");
inline const QString VQX3NotificationConferenceDidStart = QStringLiteral("VQX3NotificationConferenceDidStart");
inline const QString VQX3NotificationEscalationToConference = QStringLiteral("VQX3NotificationEscalationToConference");
inline const QString VQX3NotificationConferenceDidChangeLockStatus =
    QStringLiteral("VQX3NotificationConferenceDidChangeLockStatus");
inline const QString VQX3NotificationConferenceDidChangeRecordingStatus =
    QStringLiteral("VQX3NotificationConferenceDidChangeRecordingStatus");
inline const QString VQX3ConferenceDidChangeVideoLayoutNotification =
    QStringLiteral("VQX3ConferenceDidChangeVideoLayoutNotification");
inline const QString VQX3ConferenceDidChangeSupportedVideoLayoutsNotification =
    QStringLiteral("VQX3ConferenceDidChangeSupportedVideoLayoutsNotification");
inline const QString VQX3ConferenceDidChangeEncryptionStatusNotification =
    QStringLiteral("VQX3ConferenceDidChangeEncryptionStatusNotification");
inline const QString VQX3EncryptionEnabledNotficationKey = QStringLiteral("VQX3EncryptionEnabledNotficationKey");
inline const QString VQX3NotificationConferenceDidChangeLectureModeStatus =
    QStringLiteral("VQX3NotificationConferenceDidChangeLectureModeStatus");
inline const QString VQX3NotificationConferencedidChangeEntryExitToneStatus =
    QStringLiteral("VQX3NotificationConferencedidChangeEntryExitToneStatus");
inline const QString VQX3NotificationConferencedidChangeContinuationStatus =
    QStringLiteral("VQX3NotificationConferencedidChangeContinuationStatus");
inline const QString VQX3NotificationConferenceDidUpdateBrandName =
    QStringLiteral("VQX3NotificationConferenceDidUpdateBrandName");
inline const QString VQX3NotificationConferenceDidChangeVideoStatus =
    QStringLiteral("VQX3NotificationConferenceDidChangeVideoStatus");
inline const QString VQX3ConferenceServiceDidBecomeAvailableNotification =
    QStringLiteral("VQX3ConferenceServiceDidBecomeAvailableNotification");
inline const QString VQX3ConferenceServiceDidBecomeUnavailableNotification =
    QStringLiteral("VQX3ConferenceServiceDidBecomeUnavailableNotification");
// The SDK's error of a conference service's loss, when it gave one (an Error).
inline const QString VQX3ConferenceServiceErrorKey = QStringLiteral("error");
inline const QString VQX3ConferenceDidChangeVideoSelfSeeStatusNotification =
    QStringLiteral("VQX3ConferenceDidChangeVideoSelfSeeStatusNotification");
inline const QString VQX3ConferenceDidChangeDisplayParticipantNameOnVideoNotification =
    QStringLiteral("VQX3ConferenceDidChangeDisplayParticipantNameOnVideoNotification");
inline const QString VQX3ConferenceDidChangeMeetingEndTimeNotification =
    QStringLiteral("VQX3ConferenceDidChangeMeetingEndTimeNotification");
inline const QString VQX3ConferenceDidChangeStreamingStatusNotification =
    QStringLiteral("VQX3ConferenceDidChangeStreamingStatusNotification");
inline const QString VQX3StreamingEnabledNotificationKey = QStringLiteral("VQX3StreamingEnabledNotificationKey");
inline const QString VQX3ConferenceDidRequireAdmissionNotification =
    QStringLiteral("VQX3ConferenceDidRequireAdmissionNotification");
inline const QString VQX3ConferenceDidChangeActiveVideoParticipant =
    QStringLiteral("VQX3ConferenceDidChangeActiveVideoParticipant");
inline const QString VQX3ConferenceDidChangeParticipants = QStringLiteral("VQX3ConferenceDidChangeParticipants");
inline const QString VQX3ConferenceDidChangePendingParticipants =
    QStringLiteral("VQX3ConferenceDidChangePendingParticipants");
inline const QString VQX3NotificationCallWasIgnored = QStringLiteral("VQX3NotificationCallWasIgnored");
inline const QString VQX3NotificationCallDidTransfer = QStringLiteral("VQX3NotificationCallDidTransfer");
inline const QString VQX3NotificationCallDidFail = QStringLiteral("VQX3NotificationCallDidFail");
inline const QString VQX3NotificationCallDidFailWithReason = QStringLiteral("VQX3NotificationCallDidFailWithReason");
inline const QString VQX3CallFailedReasonKey = QStringLiteral("VQX3CallFailedReasonKey");
// The id of the call that failed, beside its reason.
inline const QString VQX3CallFailedCallIdKey = QStringLiteral("VQX3CallFailedCallIdKey");
inline const QString VQX3CallDidUpdateVideoChannelsNotification =
    QStringLiteral("VQX3CallDidUpdateVideoChannelsNotification");
inline const QString VQX3CallDidRemoveVideoChannelsNotification =
    QStringLiteral("VQX3CallDidRemoveVideoChannelsNotification");
// The video channels of a conference changed; the statistics and recording screens follow it.
inline const QString VQX3ConferenceDidUpdateVideoChannelsNotification =
    QStringLiteral("VQX3ConferenceDidUpdateVideoChannelsNotification");
inline const QString VQX3CallRemovedVideoChannelIDKey = QStringLiteral("VQX3CallRemovedVideoChannelIDKey");
inline const QString VQX3CallDidChangeConferenceStatus = QStringLiteral("VQX3CallDidChangeConferenceStatus");
inline const QString VQX3ConferenceDidUpdateCapabilitiesNotification =
    QStringLiteral("VQX3ConferenceDidUpdateCapabilitiesNotification");
inline const QString VQX3CallDidChangeCapabilitiesNotification =
    QStringLiteral("VQX3CallDidChangeCapabilitiesNotification");
inline const QString VQX3CallServiceDidBecomeAvailableNotification =
    QStringLiteral("VQX3CallServiceDidBecomeAvailableNotification");
inline const QString VQX3CallServiceDidBecomeUnavailableNotification =
    QStringLiteral("VQX3CallServiceDidBecomeUnavailableNotification");
inline const QString VQX3VideoChannelDidBecomeInactiveNotification =
    QStringLiteral("VQX3VideoChannelDidBecomeInactiveNotification");
inline const QString VQX3VideoChannelDidBecomeActiveNotification =
    QStringLiteral("VQX3VideoChannelDidBecomeActiveNotification");

// VQX3CameraDeviceListChanged is the device model's (Sources/Devices/VQX3Devices.h).
inline const QString VQX3CallFeatureManagerDidBecomeAvailableNotification =
    QStringLiteral("VQX3CallFeatureManagerDidBecomeAvailableNotification");
inline const QString VQX3CallFeatureManagerDidBecomeUnavailableNotification =
    QStringLiteral("VQX3CallFeatureManagerDidBecomeUnavailableNotification");

// The single owner of the signed-in user's calls, and the face the rest of the program
// calls: it starts calls and acts on them by call id, keeps the preparative calls and
// the bridged line appearances, and joins portal meetings. Its parts own the rest: the
// session list and its look-ups (VQX3CallSessionRegistry), the SDK's call callbacks
// (VQX3CallEvents) and conference callbacks (VQX3CallConferenceEvents), which become the
// application's notifications, and what the calls ask of the devices
// (VQX3CallDeviceRouting). Main thread only, except the video-interface callbacks,
// which are moved there.
class VQX3CallSessionManager : public VQX3CallSessionRegistry,
                               public VQX3CallEvents,
                               public VQX3CallConferenceEvents,
                               public VQX3CallDeviceRouting,
                               public VQX3CallLineAppearances,
                               public KXCallServiceDelegate,
                               public VQX3CallSessionStateDelegate,
                               public std::enable_shared_from_this<VQX3CallSessionManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallSessionManager");
    // The display-sleep inhibit's name, as the desktop shows it.
    inline static const QString SleepAssertionName = QStringLiteral("Vornu Lorimel Active Call");
    // The delay of the automatic audio answer and of the delayed ring.
    static constexpr double AutoAnswerDelay = 1.0;
    // Failure of a start the SDK could not create a call for.
    static constexpr qint64 CallCreationFailedErrorCode = 2;

    // The manager of the session given: the devices, the connection and the client
    // library come from it (the session owns the manager, so it is held weakly). The
    // calls' rings and tones play through `sounds`, which outlives the manager.
    VQX3CallSessionManager(std::weak_ptr<VQX3CallsSession> session, VQX3AudioHelper& sounds);
    ~VQX3CallSessionManager() override;
    // The video gates of the manager's session; nullptr once the session has gone.
    std::shared_ptr<VQX3VideoFeatureManager> videoFeatureManager() const override;
    // What the manager's session's configuration and connection say at the moment of
    // the ask (as for no user once the session has gone); the call sessions it makes
    // are handed these.
    std::shared_ptr<const VQX3CallEngineSettings> callEngineSettings() const override;
    // The audio gates of the manager's session; nullptr once the session has gone.
    std::shared_ptr<VQX3AudioFeatureManager> audioFeatureManager() const;
    // Where the calls' rings and tones play; the call sessions it makes play there too.
    VQX3AudioHelper& sounds() const { return m_sounds; }
    VQX3CallSessionManager(const VQX3CallSessionManager&) = delete;
    VQX3CallSessionManager& operator=(const VQX3CallSessionManager&) = delete;

    // --- Wiring -----------------------------------------------------------------------
    std::shared_ptr<KXUser> user() const { return m_user; }
    // Observes the notifications the manager answers (once; the user session does it as
    // it makes the manager, before any sign-in).
    void subscribeToNotifications();
    void setUser(const std::shared_ptr<KXUser>& user);
    std::shared_ptr<KXMediaServicesInstance> mediaServices() const;
    bool isCallingAllowed() const;
    bool pauseItunesOnCall() const;

    // Ends every call that is not already ending or ended (an alerting one is denied)
    // and every preparative call.
    void endAllCalls();

    // --- Starting calls ---------------------------------------------------------------
    void startCallWithNumber(const QString& number);
    void startCallWithNumber(const QString& number, const QString& callSubject);
    std::shared_ptr<VQX3CallSession> startCallWithNumber(const QString& number,
                                                         const std::optional<QStringList>& participantAddresses,
                                                         const std::shared_ptr<KXCallCreationInfo>& callCreationInfo,
                                                         const QString& callSubject = QString());
    std::shared_ptr<VQX3CallSession> startCallWithCallCreationInfo(const std::shared_ptr<KXCallCreationInfo>& info);
    void startCallWithNumberAndFeatureType(const QString& number, int featureType);
    void startCallWithNumberAndApplyDialingRulesFlag(const QString& number, bool applyDialingRules);
    void startVideoCallWithNumberAndFeatureType(const QString& number, int featureType);
    void startVideoCallWithNumberAndApplyDialingRulesFlag(const QString& number, bool applyDialingRules);
    void startVideoCallWithNumberAndApplyDialingRulesFlag(const QString& number, bool applyDialingRules,
                                                          VQX3VideoType videoType, int callOrigination);
    // A video call to the info's own remote address.
    void startVideoCallWithCallCreationInfo(const std::shared_ptr<KXCallCreationInfo>& info, VQX3VideoType videoType);
    // Whether dialing rules apply to a call started from a feature button: never with
    // enhanced dialing off; for busy indicators (19) and autodials (20) as provisioned.
    bool applyDialingRulesForFeature(int featureType) const;
    // The names of a call origination (0 to 2) and of a video type (0 to 2) in log lines.
    static QString callOriginationDescription(int callOrigination);
    static QString videoTypeDescription(VQX3VideoType videoType);
    void startVideoCallWithNumber(const QString& number);
    std::shared_ptr<VQX3CallSession>
    startVideoCallWithNumber(const QString& number, const std::optional<QStringList>& participantAddresses,
                             const std::shared_ptr<KXCallCreationInfo>& callCreationInfo, VQX3VideoType videoType,
                             const QString& callSubject = QString());
    std::shared_ptr<VQX3CallSession> startVideoCallWithNumberAndOrigination(
        const QString& number, const std::shared_ptr<KXCallCreationInfo>& callCreationInfo, VQX3VideoType videoType,
        int callOrigination, const QString& callSubject = QString());
    QString originatingNumber() const { return m_originatingNumber; }

    // --- Joining portal meetings --------------------------------------------------------
    // Through SIP to the meeting's remote address (type 0) or through the portal's own
    // user agent (type 1), asking the portal for the join data first; a demanded one-time
    // PIN is asked for and the join tried again with it. The completion comes once, with
    // an error or nothing, unless the meeting info is of neither type.
    using JoinCompletion = std::function<void(const std::optional<Error>& error)>;
    void joinMeetingWithInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info, JoinCompletion completionHandler);
    // Answers the session of the call it started, or nothing.
    std::shared_ptr<VQX3CallSession> joinMeetingViaSipWithInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                                               JoinCompletion completionHandler);
    void joinMeetingViaHttpWithInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                    JoinCompletion completionHandler);
    // Without an info: the meeting of the last portal link joined through SIP, else the
    // last number dialled into a conference that asked for one.
    void joinMeetingWithOneTimePin(const std::shared_ptr<VQX3VerdakMeetingInfo>& info,
                                   JoinCompletion completionHandler);
    // The meeting a portal link joined through SIP would join with a one-time PIN, kept
    // until the next link's join or a one-time PIN join uses it (the meetings subsystem
    // builds it from the link's data); null clears it.
    std::shared_ptr<VQX3VerdakMeetingInfo> originatingPortalMeetingInfo() const {
        return m_originatingPortalMeetingInfo;
    }
    void setOriginatingPortalMeetingInfo(const std::shared_ptr<VQX3VerdakMeetingInfo>& info) {
        m_originatingPortalMeetingInfo = info;
    }
    // A call failed with 320 or 321: the user chooses a one-time PIN and the meeting is
    // joined again with it when the room or this client's ad-hoc conference wants one;
    // otherwise the user hears that the meeting has not started and may redial. The
    // failed call ends either way.
    void didReceiveOneTimePinRequiredError(const Error& error, const std::shared_ptr<KXCall>& call);
    // A conference of the user's own portal that offers sign-in is signed in to with the
    // portal user token; a failure goes to the log only.
    void autoSignInToConference(const std::shared_ptr<VQX3CallSession>& session,
                                const std::shared_ptr<KXConference>& conference);

    // --- Operations by call id --------------------------------------------------------
    void acceptAudioCallWithId(qint64 callId);
    void acceptVideoCallWithId(qint64 callId, int mediaDirection);
    void ignoreOrEndCallWithId(qint64 callId, std::function<void(bool)> completion = {});
    void ignoreOrEndCallWithID(qint64 callId, const QString& preferredWindowIDForAlerts,
                               std::function<void(bool)> completion);
    // A conference with a connected room system first asks whether the room system
    // leaves too (the completion hears false for Cancel); any other call ends at once.
    void endCallWithID(qint64 callId, const QString& preferredWindowIDForAlerts, std::function<void(bool)> completion);
    void endCallWithId(qint64 callId);
    void ignoreCallWithId(qint64 callId);
    void holdCallWithId(qint64 callId);
    void unholdCallWithId(qint64 callId);
    void joinCallWithId(qint64 callId);
    bool shouldShowAddParticipantFailedError() override;
    void callSessionHoldRequestDidFail(VQX3CallSession& session, bool hold) override;
    std::shared_ptr<VQX3CallSessionManager> callSessionManagerOfSession() override { return shared_from_this(); }

    void makeConferenceFromCallWithId(qint64 callId);
    void terminateConferenceWithCallId(qint64 callId);
    // Dials the address into the call's conference; false when the session refused at once.
    bool addParticipantToConference(const QString& address, qint64 callId);
    // Dials a room system's terminal into the call's conference.
    void addTerminal(const QString& terminalAddress, qint64 callId);

    // --- Per-call windows ---------------------------------------------------------------
    // The call's statistics, dial-in information and far-end camera windows, one of each
    // per call, kept from the first request until the call's session is removed. The
    // windows' own layers make them (the factory answers null when that fails: nothing
    // is kept and the next request tries again).
    enum class CallWindowKind : int { Statistics = 0, DialInInformation = 1, MovementCamera = 2 };
    using CallWindowFactory = std::function<std::shared_ptr<void>()>;
    std::shared_ptr<void> callWindowControllerForCallSession(CallWindowKind kind,
                                                             const std::shared_ptr<VQX3CallSession>& session,
                                                             const CallWindowFactory& make);

    // --- Ad-hoc conferences and dial-out lists --------------------------------------
    // A conference on the provisioned conference factory with these participants.
    std::shared_ptr<VQX3CallSession> startConferenceWithNumbers(const QStringList& numbers);
    std::shared_ptr<VQX3CallSession> startVideoConferenceWithNumbers(const QStringList& numbers);
    bool conferenceRequiredOTP() const { return m_conferenceRequiredOTP; }
    bool startedConferenceHasVideo() const { return m_startedConferenceHasVideo; }
    QStringList conferenceParticipantNumbers() const { return m_conferenceParticipantNumbers; }
    // The five most recent numbers dialled out into YQ conferences and into others.
    void addDialoutNumber(const QString& number, bool forYQConference);
    // Dials each address into the call's conference; the completion always comes, once,
    // with the addresses that were not added (refused, failed, or never answered
    // because the call went away).
    void addParticipants(const QStringList& addresses, qint64 callId,
                         std::function<void(const QStringList& failed)> completion);
    QStringList lastDialoutConferenceNumbers() const { return m_lastDialoutConferenceNumbers; }
    QStringList lastDialoutYQConferenceNumbers() const { return m_lastDialoutYQConferenceNumbers; }
    // At each sign-in: the list of other conferences starts empty.
    void clearLastDialoutNumbers();
    bool hasStartedConference() const { return m_hasStartedConference; }
    void setHasStartedConference(bool value) { m_hasStartedConference = value; }

    // --- Preparative calls ------------------------------------------------------------
    std::shared_ptr<VQX3PreparativeCallSession> preparativeCallForAddress(const QString& address);
    void removePreparativeCallForId(qint64 preparativeId);
    void endPreparativeCallWithId(qint64 preparativeId);

    // --- Incoming calls ---------------------------------------------------------------
    void startRingingForCall(const std::shared_ptr<KXCall>& call);
    bool shouldContinueIgnoring(KXCallState state) const;

    // --- Display sleep ----------------------------------------------------------------

    // --- KXCallServiceDelegate --------------------------------------------------------
    void callServiceDidCreateCall(const KXCallServiceDelegate::Service& service,
                                  const KXCallServiceDelegate::Call& call) override;
    void callServiceDidReceiveIncomingCall(const KXCallServiceDelegate::Service& service,
                                           const KXCallServiceDelegate::Call& call) override;
    void callServiceDidRemoveCall(const KXCallServiceDelegate::Service& service,
                                  const KXCallServiceDelegate::Call& call) override;
    // Heard and logged only.
    void callServiceDidReceiveNotificationOfUndeliveredCall(const KXCallServiceDelegate::Service&,
                                                            const KXCallServiceDelegate::Call&) override;
    void callServiceDidReceiveNotificationOfUndeliveredIncomingCall(const KXCallServiceDelegate::Service&,
                                                                    const KXCallServiceDelegate::Call&) override;
    void callServiceDidChangeCapabilities(const KXCallServiceDelegate::Service&) override;
    void callServiceDidChangeActiveCall(const KXCallServiceDelegate::Service&,
                                        const KXCallServiceDelegate::Call&) override;
    void callServiceDidReceiveRequestToAcceptCall(const KXCallServiceDelegate::Service&,
                                                  const KXCallServiceDelegate::Call&, KXVideoMode) override;
    void callServiceDidReceiveRequestToStartCall(const KXCallServiceDelegate::Service&,
                                                 const KXCallServiceDelegate::Call&, KXVideoMode) override;

    // --- KXCallDelegate ---------------------------------------------------------------
    // The failure alert of a call that could not be started: to the address when the
    // argument is a text, else "Not Found".
    void alertUnableToStartCall(const QVariant& address);

    // Calls that are joining another call's conference, from the request to its answer:
    // such a call's end is its merge, not the end of the conversation.
    bool isMergingCall(qint64 callId) const { return m_mergingCalls.contains(callId); }
    void setMergingCall(qint64 callId, bool merging);

    // --- KXVideoInterfaceDelegate (any thread) ---------------------------------------

    // --- Notification handlers ------------------------------------------------------
    // After shared control connected to the desk phone or failed to: each call whose
    // alert mode changed presents itself again.
    void checkCallPresentingStatus();

    // The session's configuration, asked on every read.
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;
    // Whether the session's user has shared control on: the calls stay on the desk phone.
    bool isSharedControlEnabled() const;

private:
    // What the call and conference callbacks ask of the manager.
    void cancelPendingAlerts(qint64 callId) override;
    void stopAllRings() override;
    std::shared_ptr<VQXLCredentialCache> sipCredentialCache() const override;
    std::vector<std::shared_ptr<void>> takeCallWindows(qint64 callId) override;
    std::optional<QStringList> takeParticipantsWaitingForOneTimePin() override;

    std::shared_ptr<KXCall> createCallWithNumber(const QString& number,
                                                 const std::shared_ptr<KXCallCreationInfo>& callCreationInfo,
                                                 const QString& callSubject);
    std::shared_ptr<VQX3CallSession> registerNewSession(const std::shared_ptr<KXCall>& call,
                                                        const std::optional<QStringList>& participantAddresses,
                                                        VQX3VideoType videoType, const QString& dialledNumber);
    std::shared_ptr<VQX3CallSession> makeSessionForReportedCall(const std::shared_ptr<KXCall>& call);
    void reportCallCreationFailure(const QString& number);
    // Answers a ringing call: its alerts and rings stop and the audio devices start.
    void acceptCallWithId(qint64 callId, bool video);
    // Notes the request, posts it and asks the session to hold (or resume) its call.
    void requestHoldChangeWithId(qint64 callId, bool hold);
    // A video call needs the microphone; without camera permission or a camera it is
    // limited to audio (video disabled, logged with the given text).
    bool allowsVideoCall(VQX3VideoType& videoType, const QString& limitedToAudioLog) const;
    void stopActiveRecording();
    QString voicemailSubstitution(const QString& number) const;
    void post(const QString& name, qint64 callId, const QVariantMap& userInfo = {}) const;
    void scheduleAutoAnswer(qint64 callId);
    void markEndRequested(const std::shared_ptr<VQX3CallSession>& session);

    // The session's devices, connection and client library, asked on every use.
    std::shared_ptr<VQX3Devices> devices() const override;
    std::shared_ptr<VQX3ConnectionManager> connectionManager() const override;
    std::shared_ptr<VQXLClient> client() const;

    const std::weak_ptr<VQX3CallsSession> m_session;
    VQX3AudioHelper& m_sounds;
    std::shared_ptr<KXUser> m_user;
    // The delayed ring and the delayed automatic answer waiting for a call, by call id.
    QHash<qint64, std::shared_ptr<ScheduledTimer>> m_pendingRings;
    QHash<qint64, std::shared_ptr<ScheduledTimer>> m_pendingAutoAnswers;
    QSet<qint64> m_mergingCalls;
    QString m_originatingNumber;
    bool m_hasStartedConference = false;
    bool m_conferenceRequiredOTP = false;
    std::shared_ptr<VQX3VerdakMeetingInfo> m_originatingPortalMeetingInfo;
    bool m_startedConferenceHasVideo = false;
    QStringList m_conferenceParticipantNumbers;
    QStringList m_lastDialoutConferenceNumbers;
    QStringList m_lastDialoutYQConferenceNumbers;
    std::vector<ObserverToken> m_observers;
    QHash<qint64, std::shared_ptr<void>> m_callStatisticsToCallIdMap;
    QHash<qint64, std::shared_ptr<void>> m_dialInInformationToCallIdMap;
    QHash<qint64, std::shared_ptr<void>> m_movementCameraWindowContollersToCallIdMap;
};
