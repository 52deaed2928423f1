#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class KXCallBackend;
class KXCallDelegate;
class KXCallService;
class KXCapability;
class KXConference;
class KXForwardingInformation;
class KXParticipant;
class KXVideoChannel;
class KXVideoResolutionPreference;
class ScheduledTimer;
class SimulatedCallServer;
class SimulatedConferenceBridge;
struct KXAudioDetails;
struct KXVideoDetails;

// One call of the signed-in user. Every operation answers later, on the main thread:
// through its completion (an error or nothing) and through the delegate callbacks,
// from which the caller takes every state change. start() may be called from any
// thread; everything else belongs to the main thread.
class KXCall : public std::enable_shared_from_this<KXCall> {
    struct Token {};

public:
    using JoinStatusHandler = std::function<void(KXJoinStatus status, const std::optional<Error>& error)>;
    using TransferStatusHandler = std::function<void(KXTransferStatus status, const std::optional<Error>& error)>;
    using AudioDetailsHandler = std::function<void(const std::shared_ptr<KXAudioDetails>& details)>;
    using VideoDetailsHandler = std::function<void(const QList<std::shared_ptr<KXVideoDetails>>& details)>;

    KXCall(Token, std::weak_ptr<KXCallService> service, std::shared_ptr<SimulatedCallServer> server, bool incoming);
    ~KXCall();
    KXCall(const KXCall&) = delete;
    KXCall& operator=(const KXCall&) = delete;

    // --- What the call is ---------------------------------------------------------------
    qint64 callId() const { return m_callId; }
    // Safe to read from any thread.
    KXCallState state() const { return m_state.load(); }
    KXCallType callType() const { return m_callType; }
    std::shared_ptr<KXConference> conference() const { return m_conference; }
    QList<std::shared_ptr<KXVideoChannel>> videoChannels() const { return m_videoChannels; }
    QString remoteAddress() const { return m_remoteAddress; }
    // The remote address without scheme and domain.
    QString remoteNumber() const;
    QString remoteDisplayName() const { return m_remoteDisplayName; }
    std::shared_ptr<KXParticipant> remoteParticipant() const;
    // 1 no ring, 6 an automatic callback, 14 coverage ring, 15 delayed ring, anything
    // else the ordinary ring.
    KXCallAlertType alertType() const { return m_alertType; }
    // Who forwarded an incoming call and why; null when it was not forwarded.
    std::shared_ptr<KXForwardingInformation> forwardingInformation() const { return m_forwardingInformation; }
    bool isIncoming() const { return m_incoming; }
    bool isAnswered() const { return m_answered; }
    // When the call was made or offered.
    QDateTime creationTime() const { return m_creationTime; }
    bool isRemote() const { return m_remote; }
    bool isConference() const { return m_isConference; }
    bool isAudioMuted() const { return m_audioMuted; }
    // The server lets this client answer the incoming call by itself.
    bool canAutoAnswer() const { return m_canAutoAnswer; }
    // 1 the offer is audio only, 2 the caller offers video or video is being received, 0
    // otherwise.
    KXIncomingVideoStatus incomingVideoStatus() const { return m_incomingVideoStatus; }
    KXVideoMode videoMode() const { return m_videoMode; }
    QString lineAppearanceOwnerAddress() const { return m_lineAppearanceOwner; }
    qint64 lineAppearanceId() const { return m_lineAppearanceId; }
    bool isPresentationOnlyMode() const { return m_presentationOnly; }
    bool isRemotelyHeld() const { return m_remotelyHeld; }

    std::shared_ptr<KXCallDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXCallDelegate> delegate) { m_delegate = std::move(delegate); }
    QString subject() const { return m_subject; }
    void setSubject(const QString& subject) { m_subject = subject; }

    // --- Capabilities -----------------------------------------------------------------
    std::shared_ptr<KXCapability> startCapability() const;
    std::shared_ptr<KXCapability> acceptCapability() const;
    std::shared_ptr<KXCapability> denyCapability() const;
    std::shared_ptr<KXCapability> ignoreCapability() const;
    std::shared_ptr<KXCapability> endCapability() const;
    std::shared_ptr<KXCapability> sendDigitCapability() const;
    std::shared_ptr<KXCapability> joinCapability() const;
    std::shared_ptr<KXCapability> holdCapability() const;
    std::shared_ptr<KXCapability> unholdCapability() const;
    std::shared_ptr<KXCapability> transferCapability() const;
    std::shared_ptr<KXCapability> transferToCallCapability(const std::shared_ptr<KXCall>& other) const;
    std::shared_ptr<KXCapability> updateVideoModeCapability() const;
    std::shared_ptr<KXCapability> muteCapability() const;
    std::shared_ptr<KXCapability> unmuteCapability() const;
    std::shared_ptr<KXCapability> multiVideoChannelsCapability() const;
    std::shared_ptr<KXCapability> addCollaborationCapability() const;

    // --- Operations ------------------------------------------------------------------
    void start();
    void accept(KXCompletionHandler completionHandler = nullptr);
    void ignore();
    void end(KXCompletionHandler completionHandler = nullptr);
    void denyWithCompletionHandler(KXCompletionHandler completionHandler);
    void denyWithReason(KXCallDenialReason reason, KXCompletionHandler completionHandler);
    void holdWithCompletionHandler(KXCompletionHandler completionHandler);
    void unholdWithCompletionHandler(KXCompletionHandler completionHandler);
    void muteAudio(bool mute, KXCompletionHandler completionHandler);
    void setVideoMode(KXVideoMode mode, KXCompletionHandler completionHandler);
    void acceptVideo(KXVideoMode mode, KXCompletionHandler completionHandler);
    void joinWithStatusHandler(JoinStatusHandler statusHandler);
    void sendDigit(KXDTMFTone tone);
    void transferToRemoteAddress(const QString& remoteAddress, TransferStatusHandler statusHandler);
    void transferToCall(const std::shared_ptr<KXCall>& call, TransferStatusHandler statusHandler);
    void addCollaborationWithCompletionHandler(KXCompletionHandler completionHandler);
    // The far end's content in a two-party call arrives on a presentation channel of its
    // own while it shares.
    void setPresentationChannelActive(bool active);
    void readAudioDetailsWithCompletionHandler(AudioDetailsHandler completionHandler);
    void readVideoDetailsWithCompletionHandler(VideoDetailsHandler completionHandler);
    // At most four preferences: one received channel each.
    void setReceiveVideoResolutionPreferences(const QList<std::shared_ptr<KXVideoResolutionPreference>>& preferences,
                                              KXCompletionHandler completionHandler);

private:
    friend class KXCallService;
    friend class KXConference;

    static std::shared_ptr<KXCall> make(std::weak_ptr<KXCallService> service,
                                        std::shared_ptr<SimulatedCallServer> server, bool incoming);
    void startOnMainThread();
    void changeHold(bool hold, KXCompletionHandler completionHandler);
    // The user's other established calls go on hold: one call at a time has the
    // microphone, as when the user places or answers another.
    void holdOtherRunningCalls();
    // Delivery: later, on the main thread, to the delegate of the moment.
    void notify(std::function<void(KXCallDelegate&, const std::shared_ptr<KXCall>&)> callback);
    void later(std::function<void(KXCall&)> work);
    void complete(KXCompletionHandler handler, std::optional<Error> error);
    bool isLive() const;
    bool isTalking() const; // established or held
    void finish(KXCallEndReason reason);

    // Server events for this call's dialog.
    void handleOffered(const QString& fromAddress, const QString& fromDisplayName);
    void handleAlerting();
    void handleAnswered();
    void handleFailed(int code, int protocolCode);
    void handleEnded(KXCallEndReason reason = KXCallEndReason::CallDisconnected);
    void handleReplaced(qint64 dialogId, bool ringing);
    void handleRemoteHold(bool held);
    void handleHold(bool held);
    void handleTransferFinished(bool succeeded, int code);
    void handleJoinedConference(const std::shared_ptr<SimulatedConferenceBridge>& bridge);
    void handleRemoteIdentity(const QString& address, const QString& displayName);
    void handleServiceAvailability(bool available);
    void handleVideoAddRequest();
    void updateVideoChannels(KXVideoMode mode);
    void releaseVideoChannels();

    std::weak_ptr<KXCallService> m_service;
    std::shared_ptr<SimulatedCallServer> m_server;
    std::shared_ptr<KXCallBackend> m_backend;
    std::weak_ptr<KXCallDelegate> m_delegate;
    std::shared_ptr<KXConference> m_conference;
    std::shared_ptr<KXForwardingInformation> m_forwardingInformation;
    QList<std::shared_ptr<KXVideoChannel>> m_videoChannels;
    std::shared_ptr<ScheduledTimer> m_failureCleanup;
    qint64 m_callId = 0;
    qint64 m_dialogId = 0;
    std::atomic<KXCallState> m_state = KXCallState::Idle;
    KXCallType m_callType = KXCallType::SIP;
    QString m_remoteAddress;
    QString m_remoteDisplayName;
    QString m_subject;
    // A meet-me call's passcode, sent with the call (a one-time PIN the call sets, for instance).
    QString m_conferencePasscode;
    QString m_lineAppearanceOwner;
    qint64 m_lineAppearanceId = -1;
    KXCallAlertType m_alertType = KXCallAlertType::Normal;
    KXIncomingVideoStatus m_incomingVideoStatus = KXIncomingVideoStatus::Unknown;
    int m_receiveChannelCount = 1;
    KXVideoMode m_videoMode = KXVideoMode::None;
    bool m_incoming = false;
    bool m_answered = false;
    QDateTime m_creationTime;
    bool m_remote = false;
    bool m_isConference = false;
    bool m_audioMuted = false;
    bool m_canAutoAnswer = false;
    bool m_presentationOnly = false;
    bool m_remotelyHeld = false;
    bool m_startRequested = false;
    bool m_logged = false; // in the call history already (kept at End, before it finishes)
    // An attended transfer whose outcome the server reports later.
    struct PendingTransfer {
        TransferStatusHandler statusHandler;
        std::weak_ptr<KXCall> target;
        KXCallState previousState = KXCallState::Held;
    };
    std::optional<PendingTransfer> m_pendingTransfer;
};
