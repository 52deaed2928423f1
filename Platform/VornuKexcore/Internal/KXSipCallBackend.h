#pragma once

#include "KXCallBackend.h"
#include "KXSipAgentPacer.h"

#include "Platform/VornuKexcore/User/KXUserConfiguration.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class KXSipCoreListener;
class QTemporaryDir;

namespace linphone {
class Account;
class Call;
class ChatMessage;
class ChatRoom;
class Conference;
class Core;
class Event;
} // namespace linphone

// One user's SIP user agent against a real registrar and proxy: digest registration
// over UDP, TCP or TLS (verified against the system's authorities and the
// configuration's own), two-party audio and video calls with hold, mute, RFC 4733
// digits, blind and attended transfer, and the mailbox's message-summary subscription.
// Media is encrypted with SRTP (keys in the offer or agreed over DTLS) as the user's
// configuration asks, crosses NAT with ICE, STUN and TURN, and runs over IPv6 and IPv4.
// The far end's decoded pictures reach the call's video source on the agent's media
// thread; the call statistics are the agent's measurements. The agent
// runs on the main loop, often while it has work in flight and otherwise only when its
// sockets have something to read or its coarse cadence is due; every event it raises
// reaches the user's endpoint later, on the main thread, never inside the request that
// caused it.
class KXSipCallBackend : public KXCallBackend, public std::enable_shared_from_this<KXSipCallBackend> {
public:
    static std::shared_ptr<KXSipCallBackend> create(const KXUserConfiguration& configuration);
    ~KXSipCallBackend() override;
    KXSipCallBackend(const KXSipCallBackend&) = delete;
    KXSipCallBackend& operator=(const KXSipCallBackend&) = delete;

    QString serverName() const override { return m_host; }
    QString displayNameForAccount(const QString& address) const override;
    void registerEndpoint(const QString& address, const QString& password,
                          const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                          RegistrationCompletion completion) override;
    int unregisterEndpoint(const QString& address, const SimulatedCallEndpoint* endpoint) override;
    bool isUnregistering() const override { return m_leavingAccount != nullptr; }
    qint64 placeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                     const QString& toAddress, bool withVideo) override;
    int answerDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool withVideo) override;
    int rejectDialog(qint64 dialogId, const SimulatedCallEndpoint* by, int code, int protocolCode) override;
    int hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint* by) override;
    int holdDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool hold) override;
    int muteDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool mute) override;
    int sendDigit(qint64 dialogId, const SimulatedCallEndpoint* by, QChar digit) override;
    int changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint* by, bool withVideo) override;
    int transferDialog(qint64 dialogId, const SimulatedCallEndpoint* by, const QString& target) override;
    int transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint* by) override;
    bool reportsTransferOutcome() const override { return true; }
    bool holdsRunningCallsItself() const override { return true; }
    bool mixesConferencesLocally() const override { return true; }
    int mixDialogs(qint64 hostDialogId, qint64 joiningDialogId) override;
    int dialIntoMix(qint64 hostDialogId, const QString& address, std::function<void(int code)> joined) override;
    bool hostsLocalMix(qint64 dialogId) const override;
    bool carriesTextMessages() const override { return true; }
    void sendTextMessage(const QString& toAddress, const QString& text,
                         std::function<void(int code)> completion) override;
    void textMessagesFromAddressRead(const QString& fromAddress) override;
    bool publishesPresence() const override { return true; }
    void publishPresence(const QByteArray& document, std::function<void(int code)> completion) override;
    std::shared_ptr<void> watchPresence(const QString& address,
                                        std::function<void(const QByteArray& document)> notified) override;
    std::shared_ptr<void> watchWatchers(std::function<void(const QByteArray& document)> notified) override;
    SimulatedIncomingCallDetails incomingCallDetails(qint64 dialogId) const override;
    QString dialogCallee(qint64 dialogId) const override;
    QString dialogCalleeDisplayName(qint64 dialogId) const override;
    std::optional<bool> dialogCarriesVideo(qint64 dialogId) const override;
    bool feedRemoteVideo(qint64 dialogId, const std::shared_ptr<KXVideoSource>& source) override;
    std::shared_ptr<KXAudioDetails> audioDetails(qint64 dialogId) const override;
    std::shared_ptr<KXVideoDetails> videoDetails(qint64 dialogId, bool received) const override;

    // The size of the pictures agents started from now on send, by the agent's name
    // for it ("vga", "qvga", ...); "vga" unless changed.
    static void setVideoDefinition(const QString& name);
    // The pictures of the far end that reached the dialog's video so far.
    quint64 receivedVideoFrames(qint64 dialogId) const;
    // The dialog's audio flows over a pair of candidates that ICE checked.
    bool dialogConnectedThroughIce(qint64 dialogId) const;

    // Which of the agent's device names (in order) is the device the user chose: an equal
    // name first, then one that contains the other; -1 for none.
    static int matchingDevice(const QString& requested, const QStringList& names);

    // The agent's media engine took the video sink: calls may carry video.
    bool carriesVideo() const { return m_carriesVideo; }

    // The network changed (an interface came or went): the agent re-registers.
    void networkChanged();
    // The digits received on this user's calls, in order.
    QString receivedDigits() const { return m_receivedDigits; }
    // How many times the agent's work ran so far, and whether it sleeps now until a
    // socket or its cadence wakes it.
    quint64 agentIterations() const;
    bool agentIdle() const;
    // The agent's own sockets now (file descriptors): what wakes it while it sleeps.
    QSet<int> agentSockets() const;
    // A request was made of the agent or an event came from it: its work runs soon.
    void wakeAgent();

    // The agent's events, already on the main thread and outside any request.
    // related: the call this one replaces (incoming) or was started in place of (outgoing,
    // after a transfer request), as it stood when the state changed.
    void callStateChanged(const std::shared_ptr<linphone::Call>& call, int state,
                          const std::shared_ptr<linphone::Call>& related);
    void registrationStateChanged(const std::shared_ptr<linphone::Account>& account, int state);
    void transferStateChanged(const std::shared_ptr<linphone::Call>& call, int state);
    void digitReceived(int digit);
    void notifyReceived(const std::shared_ptr<linphone::Event>& subscription, const QString& event,
                        const QByteArray& body);
    void textMessageReceived(const QString& fromAddress, const QString& fromDisplayName, const QString& text,
                             const std::shared_ptr<linphone::ChatRoom>& room, bool asksForNotices);
    // Whether a message of this content type (as it came over SIP) asks for delivery and
    // read notices: only a CPIM wrapper can.
    static bool asksForNotices(const std::string& contentType);
    // Whether the agent's call is in the middle of agreeing a change of its own or the
    // far end's, so that a new offer in its dialog would be refused.
    static bool changeUnderWay(int state);
    // A message this user sent was taken by the far end (0) or refused (the code).
    void textMessageFinished(const std::shared_ptr<linphone::ChatMessage>& message, int code);
    void publishStateChanged(const std::shared_ptr<linphone::Event>& event, int state);
    // Keeps an event's work for the main thread's next turn. The work holds the agent's
    // objects, which must go before the agent does: what has not run by then is dropped
    // while the agent still stands.
    void defer(std::function<void(KXSipCallBackend&)> work);

private:
    // Brackets a request made of the agent: see KXSipAgentPacer::Request.
    KXSipAgentPacer::Request agentRequest();
    void runDeferred();
    // One watched presence: its subscription (once registered) and who hears of it.
    struct PresenceWatch;
    void subscribe(const std::shared_ptr<PresenceWatch>& watch);
    // Publishes the document; one the server leaves unanswered is sent again once when asked.
    void sendPresence(const QByteArray& document, std::function<void(int code)> completion, bool sendAgainIfUnanswered);
    // A call's place in the video sink, closed with the last copy of its dialog.
    struct VideoTap {
        explicit VideoTap(quintptr tap) : id(tap) {}
        ~VideoTap();
        quintptr id;
    };
    struct Dialog {
        std::shared_ptr<linphone::Call> call;
        std::shared_ptr<const VideoTap> videoTap;
        QString remoteAddress;
        QString remoteDisplayName;
        bool incoming = false;
        bool answered = false;
        bool remotelyHeld = false;
        // The far end asked to add video; its request waits for the user's answer.
        bool videoRequested = false;
        // This side handed the call on; it ends once the far end reached the target.
        bool transferring = false;
        // An attended transfer of this call: the call whose far end it joins, and
        // whether that call ended while the outcome was awaited.
        qint64 transferTarget = 0;
        bool transferTargetEnded = false;
        // Offered once more with the feedback profile (RTP/SAVPF) after a far end refused
        // the plain SRTP offer.
        bool offeredWithFeedback = false;
        // Held because the user asked, or by the agent itself (another call answered).
        bool heldByUser = false;
        bool heldByAgent = false;
        // The agent's state of the call as last reported.
        int lastState = -1;
        // A call placed in place of another at the far end's request: that call, which
        // the user gets back when this one fails before it is answered.
        std::shared_ptr<Dialog> replaced;
        qint64 replacedId = 0;
        // A hold (true) or resume (false) asked for while the opposite was under way.
        std::optional<bool> pendingHold;
        // Video added (true) or dropped (false) while another change was still being
        // agreed: sent once that one is.
        std::optional<bool> pendingVideo;
        // Digits waiting for the one being sent to finish.
        QString pendingDigits;
        bool sendingDigit = false;
        // A call the agent places into its own conference: no call of the user's, it
        // joins the mix once answered and hears how that went here.
        std::function<void(int code)> joiningMix;
    };

    explicit KXSipCallBackend(const KXUserConfiguration& configuration);
    bool setUp();
    void iterate();
    std::shared_ptr<SimulatedCallEndpoint> endpoint() const { return m_endpoint.lock(); }
    Dialog* dialog(qint64 dialogId);
    const Dialog* dialog(qint64 dialogId) const;
    qint64 dialogIdOf(const std::shared_ptr<linphone::Call>& call) const;
    qint64 addDialog(const std::shared_ptr<linphone::Call>& call, bool incoming);
    void finishRegistration(RegistrationResult result);
    void removeAccount();
    void subscribeToMailbox();
    void endAllDialogs();
    // Calls play and record through the devices chosen in the device model.
    void useRequestedDevices();
    // Media encryption and NAT traversal as the user's configuration asks.
    void configureMedia();
    // The TURN server's credentials, beside the SIP account's.
    void addRelayCredentials(const QString& sipUser);
    void sendNextDigit(qint64 dialogId);
    void answerVideoRequestWithoutVideo(qint64 dialogId);
    // The attended transfer of the dialog came to its end: on success both calls go; on
    // failure both stay as they were.
    void finishAttendedTransfer(qint64 dialogId, bool succeeded, int code);
    // The far end of an attended transfer hung up before it told the outcome: the
    // transfer worked when the call it was to replace ends too, else the user keeps that
    // call and hears that the transfer failed.
    void transfereeLeft(qint64 dialogId, qint64 targetDialogId, bool targetEnded);
    // After a 488 to this side's SRTP offer, the call offered once more in the feedback
    // profile; false when it is not.
    bool offerAgainWithFeedback(Dialog& entry, const std::shared_ptr<linphone::Call>& call, int state);
    // The blind transfer of the dialog came to its end: on success the call goes; on
    // failure it stays with the user.
    void finishBlindTransfer(qint64 dialogId, bool succeeded, int code);
    // A dialog of the local conference ended: its person leaves the roster; the first
    // dialog's end ends the conference and hangs up the rest.
    void leaveLocalMix(qint64 dialogId);
    // A call placed into the mix changed state; true when it was one.
    bool mixDialOutStateChanged(qint64 dialogId, int state);
    // "user@domain" for the agent's "sip:" forms, and the reverse.
    static QString plainAddress(const QString& sipAddress);
    QString sipAddress(const QString& address) const;

    KXUserConfiguration m_configuration;
    QString m_host;
    QString m_domain;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::shared_ptr<linphone::Core> m_core;
    std::shared_ptr<KXSipCoreListener> m_listener;
    QList<std::function<void(KXSipCallBackend&)>> m_deferred;
    std::shared_ptr<linphone::Account> m_account;
    // A registered account that was removed, until the server answers its unregistration.
    std::shared_ptr<linphone::Account> m_leavingAccount;
    std::shared_ptr<linphone::Event> m_mailboxSubscription;
    // The user's published presence, and the completion of its latest publish.
    std::shared_ptr<linphone::Event> m_presencePublication;
    std::function<void(int)> m_pendingPublish;
    // A newer document waits while the server has yet to answer the publication: it goes
    // as the publication's update once it is answered.
    bool m_publishAwaitsAnswer = false;
    // The user's latest presence document: published again when the registration comes
    // back, as the server may have lost it meanwhile.
    QByteArray m_presenceDocument;
    QList<std::weak_ptr<PresenceWatch>> m_presenceWatches;
    std::unique_ptr<KXSipAgentPacer> m_pacer;
    std::weak_ptr<SimulatedCallEndpoint> m_endpoint;
    RegistrationCompletion m_pendingRegistration;
    QHash<qint64, Dialog> m_dialogs;
    // The conference the agent mixes: the agent's own, its roster, and each mixed dialog's
    // person in the roster (the first dialog's far end first).
    struct LocalMix;
    std::unique_ptr<LocalMix> m_mix;
    // The messages on their way, each with the completion that hears how it went.
    QList<std::pair<std::shared_ptr<linphone::ChatMessage>, std::function<void(int)>>> m_sendingMessages;
    // The chat rooms messages came in, by the sender's plain address: reading them
    // answers the sender's requests for read notices.
    QHash<QString, std::shared_ptr<linphone::ChatRoom>> m_receivedRooms;
    // The senders whose latest message asked for notices.
    QSet<QString> m_noticeAskingSenders;
    QString m_receivedDigits;
    qint64 m_nextDialogId = 1;
    bool m_registered = false;
    bool m_unregistering = false;
    bool m_usesFiles = false;
    bool m_carriesVideo = false;
};
