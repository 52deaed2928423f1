#pragma once

// What the simulated call server keeps of an account and of a call; only its own
// files read them.

#include "SimulatedCallServer.h"

#include "SimulatedCallEndpoint.h"
#include "SimulatedConferenceBridge.h"

struct SimulatedCallServer::Account {
    QString address;
    QString password;
    QString displayName;
    QStringList numbers; // the digits of the account's directory numbers
    std::optional<SimulatedRemotePartyScript> absentAnswer;
    std::optional<RegistrationResult> registrationFailure;
    std::weak_ptr<SimulatedCallEndpoint> endpoint;
    QString voicemailNumber;
    bool messageWaiting = false;
    int newMessages = 0;
    QList<DeskPhone> deskPhones;
    int unregistrationFailure = 0;
    int ownLineAppearances = 1;
    QList<SimulatedLineAppearance> bridgedLines;
    QString otherPhoneNumber;
    bool videoAllowed = true;
    int voicemails = 0;
    QString sharedControl;
};

// One call through the server. A side is either a registered client (its endpoint)
// or scripted (no endpoint): a remote party, a test, or a conference bridge.
struct SimulatedCallServer::Dialog {
    qint64 id = 0;
    QString callerAddress;
    QString callerDisplayName;
    QString calleeAddress;
    QString calleeDisplayName;
    std::weak_ptr<SimulatedCallEndpoint> caller;
    std::weak_ptr<SimulatedCallEndpoint> callee;
    bool callerIsClient = false;
    bool calleeIsClient = false;
    DialogState state = DialogState::Routing;
    bool heldByClient = false;
    QString digits;
    SimulatedIncomingCallDetails offer;
    // A leg of a bridge: the bridge and the client's participant id in it.
    std::shared_ptr<SimulatedConferenceBridge> bridge;
    QString legParticipantId;
    // The bridge that dials this dialog's callee out, with the requester's completion.
    QString dialOutBridge;
    std::function<void(int)> dialOutCompletion;
    std::vector<std::shared_ptr<ScheduledTimer>> timers;
    // A call on a line made elsewhere: the line, and the clients that see it as remote.
    QString lineOwner;
    qint64 lineId = 0;
    std::vector<std::weak_ptr<SimulatedCallEndpoint>> watchers;
    // The account's call into its own mailbox.
    QString mailboxOf;
    QString deskPhone;
    // On the way into a bridge.
    std::shared_ptr<SimulatedConferenceBridge> entryBridge;
    SimulatedConferenceEntryStep entryStep = SimulatedConferenceEntryStep::None;
    bool enterAsModerator = false;
    bool passcodeChecked = false;
    bool admitted = false;
    int passcodeAttempts = 0;
    // The passcode the caller sent with the call.
    QString sentPasscode;
    bool isOpen() const { return state != DialogState::Failed && state != DialogState::Ended; }
};
