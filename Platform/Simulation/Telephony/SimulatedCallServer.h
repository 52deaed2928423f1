#pragma once

#include "SimulatedRemotePartyScript.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ScheduledTimer;
class SimulatedCallEndpoint;
class SimulatedCallFeatures;
enum class SimulatedConferenceEntryStep;
class SimulatedConferenceBridge;

// One appearance of a line as a user sees it: the user's own line or a bridged line of
// another owner. Ids count per owner, from 1.
struct SimulatedLineAppearance {
    qint64 lineId = 0;
    QString ownerAddress;
    bool bridged = false;
};

// What an offered call carries besides its caller.
struct SimulatedIncomingCallDetails {
    // 0 the ordinary ring, 1 no ring, 6 an automatic callback, 14 the coverage ring,
    // 15 a delayed ring.
    int alertType = 0;
    // The server allows this client to answer by itself.
    bool canAutoAnswer = false;
    // The caller offers video.
    bool videoOffered = false;
    // Who forwarded the call here (empty: not forwarded) and why (0 to 5).
    QString forwarderDisplayName;
    int forwardingCause = 0;
};

// The simulated call server: registrar, call routing between registered clients,
// scripted remote parties, meet-me and ad-hoc conference bridges, mailboxes and desk
// phones. Everything runs on the main thread; every delay goes through the current
// Clock, so tests drive the far end with a ManualClock.
//
// Two faces: the control API (accounts, parties, conferences, remote-side actions),
// used by tests and the demo deployment, and the client requests, used by the SDK
// stand-in on behalf of its registered users.
class SimulatedCallServer : public std::enable_shared_from_this<SimulatedCallServer> {
public:
    enum class DialogState { Routing = 0, Alerting = 1, Connected = 2, Failed = 3, Ended = 4 };

    struct DeskPhone {
        QString displayName;
        QString uri;
        bool available = true;
    };

    struct RegistrationResult {
        int code = 0; // 0: registered
        bool willRetry = false;
    };

    SimulatedCallServer();
    ~SimulatedCallServer();
    SimulatedCallServer(const SimulatedCallServer&) = delete;
    SimulatedCallServer& operator=(const SimulatedCallServer&) = delete;

    // The instance the SDK stand-in talks to unless it is given another; back to an
    // empty server on resetSharedInstances().
    static std::shared_ptr<SimulatedCallServer> sharedInstance();

    // The registrar's host name, as registration reports it.
    QString serverName() const { return m_serverName; }
    void setServerName(const QString& name) { m_serverName = name; }
    // The numbers of the emergency services the server routes, as the SDK reports them
    // to the client.
    QStringList emergencyNumbers() const { return m_emergencyNumbers; }
    void setEmergencyNumbers(const QStringList& numbers) { m_emergencyNumbers = numbers; }
    // The SDK's id of the next call made with this server (0: the SDK numbers it
    // itself), for tests of ids beyond 32 bits; used once.
    void setNextClientCallId(qint64 callId) { m_nextClientCallId = callId; }
    qint64 takeNextClientCallId() { return m_nextClientCallId.exchange(0); }

    // Addresses compare without a "sip:" prefix and without case.
    static QString normalizedAddress(const QString& address);

    // --- Control API: accounts -------------------------------------------------------
    void addAccount(const QString& address, const QString& password, const QString& displayName = QString());
    bool removeAccount(const QString& address);
    bool hasAccount(const QString& address) const;
    QString displayNameForAccount(const QString& address) const;
    // A directory number of the account (a DID, mobile, ...): a call to it in any
    // dialling form ("+1 555 010 1003", "+15550101003", "15550101003"), bare or at the
    // account's domain, reaches the account. A number without digits is ignored.
    void addAccountNumber(const QString& address, const QString& number);
    // The digits of a dialled user part, empty when it holds anything but digits and
    // the dialling signs (+ ( ) - . and blanks).
    static QString dialledDigits(const QString& userPart);
    // While no client of the account is registered, its calls follow the script (the
    // person answering elsewhere) in place of failing as unavailable.
    void setAbsentAnswer(const QString& address, const SimulatedRemotePartyScript& script);
    // The next registrations of the account fail with the code (302 server ended,
    // 304 maximum registrations exceeded, ...) until cleared.
    void setRegistrationFailure(const QString& address, int code, bool willRetry = false);
    void clearRegistrationFailure(const QString& address);
    // Drops a live registration, as when another device takes the account over.
    bool endRegistration(const QString& address, int code);
    bool isRegistered(const QString& address) const;

    void setVoicemailNumber(const QString& address, const QString& number);
    QString voicemailNumber(const QString& address) const;
    void setMessageWaiting(const QString& address, bool waiting, int newMessages = 0);
    bool isMessageWaiting(const QString& address) const;

    // The account's own line has this many appearances (1 unless set).
    void setOwnLineAppearances(const QString& address, int count);
    // The owner's line, with this many appearances, is bridged onto the account's.
    void shareBridgedLine(const QString& address, const QString& ownerAddress, int appearances);
    // The own line's appearances first, then the bridged ones in the order shared.
    QList<SimulatedLineAppearance> lineAppearances(const QString& address) const;
    // A call on the owner's line that is made or answered elsewhere: by the owner's other
    // device, or by the owner when the line is bridged. The owner's registered client and
    // every client sharing the line see it as a remote call, ringing until it is
    // answered there (answered: talking at once). Answers the dialog id, 0 for an
    // unknown owner or line.
    qint64 placeRemoteLineCall(const QString& ownerAddress, qint64 lineId, const QString& farAddress,
                               const QString& farDisplayName, bool answered);
    // The remote line call is answered where it rings.
    bool answerRemoteLineCall(qint64 dialogId);

    // Whether the account's deployment gives it video (yes unless set otherwise); its
    // client reads it whenever it asks for its video capability.
    void setVideoAllowed(const QString& address, bool allowed);
    bool isVideoAllowed(const QString& address) const;
    // While set, calls for the account ring the other number instead of its client.
    void setOtherPhoneNumber(const QString& address, const QString& number);
    QString otherPhoneNumber(const QString& address) const;
    // Someone leaves a message in the account's mailbox; message waiting goes up. A call
    // of the account to its voicemail number reaches the mailbox, and the messages count
    // as heard when that call ends.
    void leaveVoicemail(const QString& address, const QString& fromAddress);
    int voicemailCount(const QString& address) const;

    void addDeskPhone(const QString& address, const QString& displayName, const QString& uri, bool available = true);
    void setDeskPhoneAvailable(const QString& address, const QString& uri, bool available);
    QList<DeskPhone> deskPhones(const QString& address) const;
    // The desk phone whose calls the account's client controls (empty: none). While it
    // is set, the client's calls, those it has and those to come, run on that phone; a
    // desk phone that goes away ends the control.
    void setSharedControl(const QString& address, const QString& deskPhoneUri);
    QString sharedControl(const QString& address) const;
    // The desk phone a dialog's client side runs on, empty when it runs on the client.
    QString dialogDeskPhone(qint64 dialogId) const;

    // The account's call features: buttons, forwarding, pickup groups, parked calls.
    SimulatedCallFeatures& callFeatures();

    // --- Control API: administrator events ----------------------------------------------
    // False when the account has no registered client.
    bool sendRebootRequest(const QString& address);
    bool sendConfigurationReloadRequest(const QString& address, const QString& reason);
    // The registration groups (one host each, primary first) every client hears of, now
    // and after each registration; empty for none.
    void setRegistrationGroups(const QStringList& hosts);
    QStringList registrationGroups() const { return m_registrationGroups; }

    // --- Control API: failure injection -------------------------------------------------
    enum class CallRequest { Hold = 0, Answer = 1, Transfer = 2, Merge = 3, Escalation = 4, MediaChange = 5 };
    // Every later client request of the kind (holding and resuming, answering, either
    // transfer, merging two calls, escalating one call to a conference, adding or
    // removing video on a connected call) fails with the code, a media error 400 or 401
    // for instance, until cleared.
    void setRequestFailure(CallRequest request, int code);
    void clearRequestFailure(CallRequest request);
    // Calls to the address fail with the code once they reach the server, until cleared:
    // 320 and 321 a virtual room that wants a one-time PIN, 31 and 32 the same through
    // the portal, 400 and 401 media errors.
    void setCallFailure(const QString& address, int code, int protocolCode = 0);
    void clearCallFailure(const QString& address);
    // The network between the clients and the server goes down: every client dialog
    // ends, every registration is lost (the clients retry) and registrations fail with
    // a connection error until it is back.
    void setNetworkOutage(bool down);
    bool isNetworkDown() const { return m_networkDown; }
    // The account's unregistrations fail with the code until cleared; the server keeps
    // the registration then.
    void setUnregistrationFailure(const QString& address, int code);

    // --- Control API: far ends --------------------------------------------------------
    void addRemoteParty(const QString& number, const SimulatedRemotePartyScript& script);
    void removeRemoteParty(const QString& number);
    std::shared_ptr<SimulatedConferenceBridge> addConference(const QString& number, const QString& subject);
    std::shared_ptr<SimulatedConferenceBridge> conference(const QString& number) const;
    // A meeting that waits for its moderator starts; the clients waiting get in.
    bool startConference(const QString& number);
    // A moderator (or the test) lets a participant waiting in the lobby in, or sends it
    // away; a client's call that waited there joins or ends.
    bool admitToConference(const QString& bridgeNumber, const QString& participantId, bool admit);
    // Ends a bridge for everybody; every client leg ends.
    bool endConference(const QString& number);

    // A scripted caller calls a registered user; answers the dialog id, 0 when the
    // user is not registered.
    qint64 placeIncomingCall(const QString& fromAddress, const QString& fromDisplayName, const QString& toAddress,
                             const SimulatedIncomingCallDetails& details = {});
    // What the offer of a dialog carried; the defaults for a dialog a client placed.
    SimulatedIncomingCallDetails incomingCallDetails(qint64 dialogId) const;
    // The scripted side asks to add video to a connected call; false when it is not.
    bool requestVideoAdd(qint64 dialogId);
    // The scripted side of a dialog acts.
    bool remoteHangUp(qint64 dialogId);
    bool remoteHold(qint64 dialogId, bool hold);

    // What happened, for tests.
    std::optional<DialogState> dialogState(qint64 dialogId) const;
    QString dialogCallee(qint64 dialogId) const;
    QString dialogCaller(qint64 dialogId) const;
    QString dialogCalleeDisplayName(qint64 dialogId) const;
    QString receivedDigits(qint64 dialogId) const;
    bool isHeldByClient(qint64 dialogId) const;
    QList<qint64> dialogIds() const;
    // The newest dialog whose callee is the address, 0 for none.
    qint64 lastDialogTo(const QString& address) const;
    // The packet loss every connected dialog suffers: audio in percent, video as the
    // fraction of packets lost out of 255. None at start.
    void setNetworkConditions(int audioPacketLossPercent, int videoPacketLossFraction) {
        m_audioPacketLossPercent = audioPacketLossPercent;
        m_videoPacketLossFraction = videoPacketLossFraction;
    }
    int audioPacketLossPercent() const { return m_audioPacketLossPercent; }
    int videoPacketLossFraction() const { return m_videoPacketLossFraction; }
    // The bridge a dialog is a leg of, empty for none.
    QString dialogBridgeNumber(qint64 dialogId) const;
    // The open dialogs that are legs of the bridge, oldest first.
    QList<qint64> conferenceLegs(const QString& bridgeNumber) const;

    // Keeps a repeating script timer (the demo's talking participants) for the
    // server's lifetime.
    void keepTimer(std::shared_ptr<ScheduledTimer> timer);

    // --- Client requests --------------------------------------------------------------
    RegistrationResult registerEndpoint(const QString& address, const QString& password,
                                        const std::weak_ptr<SimulatedCallEndpoint>& endpoint);
    // 0, or the code of a failed unregistration (the registration stays).
    int unregisterEndpoint(const QString& address, const SimulatedCallEndpoint* endpoint);
    // Answers the new dialog id at once; routing happens later.
    // A passcode sent with the call sets the one-time PIN of a virtual room its owner
    // calls; other bridges ask for their passcode whatever the call carries.
    qint64 placeCall(const QString& fromAddress, const std::weak_ptr<SimulatedCallEndpoint>& from,
                     const QString& toAddress, const QString& passcode = QString());
    int answerDialog(qint64 dialogId, const SimulatedCallEndpoint* by);
    int rejectDialog(qint64 dialogId, const SimulatedCallEndpoint* by, int code, int protocolCode);
    int hangUpDialog(qint64 dialogId, const SimulatedCallEndpoint* by);
    int holdDialog(qint64 dialogId, const SimulatedCallEndpoint* by, bool hold);
    int sendDigit(qint64 dialogId, const SimulatedCallEndpoint* by, QChar digit);
    // The requester adds or removes video on a connected dialog; 0 when it may.
    int changeDialogMedia(qint64 dialogId, const SimulatedCallEndpoint* by);
    // Blind transfer of the far end to the target: the requester's dialog ends for both
    // sides and the far end calls the target in a new dialog.
    int transferDialog(qint64 dialogId, const SimulatedCallEndpoint* by, const QString& target);
    // Attended transfer: the far ends of two connected dialogs of the requester talk to
    // each other in a new dialog; both of the requester's dialogs end.
    int transferToDialog(qint64 dialogId, qint64 targetDialogId, const SimulatedCallEndpoint* by);
    // The joining dialog's far end and the surviving dialog's far end meet on a new
    // ad-hoc bridge; the surviving dialog becomes the requester's conference leg and
    // the joining one ends for the requester. With joiningId == survivingId the call
    // itself is escalated.
    int mergeDialogs(qint64 survivingId, qint64 joiningId, const SimulatedCallEndpoint* by);
    // Dials a party into a bridge; the completion gets 0 once it joined, else a code.
    void dialOut(const QString& bridgeNumber, const QString& address, std::function<void(int code)> completion);
    // A moderator (or the test) removes a participant; a client's leg ends as removed
    // by the moderator. False when the bridge or the participant is unknown.
    bool removeConferenceParticipant(const QString& bridgeNumber, const QString& participantId);
    // Takes a remote call of the requester's line over; the far end now talks to it.
    int joinRemoteCall(qint64 dialogId, const SimulatedCallEndpoint* by);
    // On the way into a bridge: the passcode (or moderator passcode) the bridge asked for;
    // 0 when right, 18 to try again, 19 and the call ends after the third wrong one.
    int sendConferencePasscode(qint64 dialogId, const QString& passcode, const SimulatedCallEndpoint* by);
    // On the way into a locked bridge: waits in its lobby. Answers 20 (waiting for
    // approval) when it does.
    int requestConferenceEntry(qint64 dialogId, const SimulatedCallEndpoint* by);
    // Sends a passcode for a bridge; 0 when right.
    int checkPasscode(const QString& bridgeNumber, const QString& passcode, bool moderator) const;

    // Pickup and unpark: the calls ringing at the address's clients, oldest first; the
    // requester takes one of them over (the client it rang at hears it ended); a far
    // end reaches the requester as a call that talks at once. 0 or a code, or the new
    // dialog id.
    QList<qint64> ringingDialogsFor(const QString& address) const;
    int pickUpDialog(qint64 dialogId, const QString& byAddress);
    qint64 deliverConnectedCall(const QString& fromAddress, const QString& fromDisplayName, const QString& toAddress);

private:
    struct Account;
    struct Dialog;

    // The part of an address before its domain.
    static QString userPart(const QString& address);
    Account* findAccount(const QString& address);
    const Account* findAccount(const QString& address) const;
    const SimulatedRemotePartyScript* findParty(const QString& address) const;
    std::shared_ptr<SimulatedCallEndpoint> registeredEndpoint(const QString& address) const;
    Dialog* dialog(qint64 dialogId);
    const Dialog* dialog(qint64 dialogId) const;
    Dialog& newDialog();
    void later(qint64 dialogId, double seconds, std::function<void(Dialog&)> work);
    void route(qint64 dialogId);
    void runScript(qint64 dialogId, const SimulatedRemotePartyScript& script);
    void connect(qint64 dialogId);
    void fail(qint64 dialogId, int code, int protocolCode);
    void endDialog(Dialog& dialog, const SimulatedCallEndpoint* by);
    void joinBridge(Dialog& dialog, const std::shared_ptr<SimulatedConferenceBridge>& bridge, bool moderator);
    // A new dialog whose caller side is the far end of `from` (as seen by `by`); a
    // client far end hears that its call moved there. `from` is left as it is.
    Dialog& takeFarEnd(Dialog& from, const SimulatedCallEndpoint* by, bool ringing);
    // The dialog ends without telling anybody: its sides went elsewhere.
    void retire(Dialog& dialog);
    void attachLeg(Dialog& leg, const std::shared_ptr<SimulatedConferenceBridge>& bridge);
    static void tell(const std::weak_ptr<SimulatedCallEndpoint>& endpoint,
                     std::function<void(SimulatedCallEndpoint&)> callback);
    std::shared_ptr<SimulatedCallEndpoint> otherSide(const Dialog& dialog, const SimulatedCallEndpoint* by) const;
    QString farEndName(const Dialog& dialog, const SimulatedCallEndpoint* by, QString* address) const;

    void ringOtherPhone(Dialog& dialog, const Account& account);
    SimulatedConferenceEntryStep nextEntryStep(const Dialog& dialog) const;
    // A call into a virtual room with one-time PINs: false when it failed on the way.
    bool enterOneTimePinRoom(Dialog& dialog);
    void promptEntry(Dialog& dialog, SimulatedConferenceEntryStep step);
    void advanceEntry(Dialog& dialog);
    void enterBridge(Dialog& dialog);
    // 0 when the request may go ahead, else the code it fails with.
    int refusal(CallRequest request) const;

    QString m_serverName = QStringLiteral("sip.lorimel.test");
    QStringList m_emergencyNumbers{QStringLiteral("911"), QStringLiteral("112")};
    std::atomic<qint64> m_nextClientCallId{0};
    QHash<int, int> m_requestFailures;
    int m_audioPacketLossPercent = 0;
    int m_videoPacketLossFraction = 0;
    QHash<QString, std::pair<int, int>> m_callFailures;
    bool m_networkDown = false;
    QStringList m_registrationGroups;
    std::vector<std::unique_ptr<Account>> m_accounts;
    QHash<QString, SimulatedRemotePartyScript> m_parties;
    QHash<QString, std::shared_ptr<SimulatedConferenceBridge>> m_conferences;
    std::vector<std::unique_ptr<Dialog>> m_dialogs;
    std::vector<std::shared_ptr<ScheduledTimer>> m_keptTimers;
    qint64 m_nextDialogId = 1;
    int m_nextAdHoc = 1;
    std::unique_ptr<SimulatedCallFeatures> m_callFeatures;
};
