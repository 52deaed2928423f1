#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class SimulatedConferenceBridge;

// What a bridge asks of a client on its way in.
enum class SimulatedConferenceEntryStep {
    None = 0,
    Passcode = 1,
    ModeratorPasscode = 2,
    PermissionToEnter = 3, // the meeting is locked: ask to be let in, then wait in the lobby
    WaitingToStart = 4,    // the meeting starts when a moderator arrives
};

// A registered client as the simulated call server sees it. The server calls these
// on the main thread, from its own deferred work, never inside the client's request.
class SimulatedCallEndpoint {
public:
    virtual ~SimulatedCallEndpoint() = default;

    // A call for this client arrives.
    virtual void dialogOffered(qint64 dialogId, const QString& fromAddress, const QString& fromDisplayName) = 0;
    // The far end of an outgoing call rings.
    virtual void dialogAlerting(qint64 dialogId) = 0;
    // The far end answered.
    virtual void dialogAnswered(qint64 dialogId) = 0;
    // The call could not be set up or was refused; code as in SimulatedTelephonyCode.
    virtual void dialogFailed(qint64 dialogId, int code, int protocolCode) = 0;
    // The far end (or the server) ended the call, or the caller gave up before answer.
    virtual void dialogEnded(qint64 dialogId) = 0;
    // The far end put the call on hold or resumed it.
    virtual void dialogRemoteHoldChanged(qint64 dialogId, bool held) = 0;
    // The call is now a leg of a conference bridge.
    virtual void dialogJoinedConference(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge) = 0;
    // The far end changed (after a transfer, for instance).
    virtual void dialogRemoteIdentityChanged(qint64, const QString& /*address*/, const QString& /*displayName*/) {}
    // The call goes on in another dialog: after a transfer or a merge, this client's far
    // end moved it. With ringing the new far end has still to answer.
    virtual void dialogReplaced(qint64 /*oldDialogId*/, qint64 /*newDialogId*/, bool /*ringing*/) {}
    // A conference moderator removed this client's leg of a bridge.
    virtual void dialogRemovedByModerator(qint64 dialogId) { dialogEnded(dialogId); }
    // A call on one of this client's lines is made or answered elsewhere (ringing until
    // answered is true; dialogAnswered and dialogEnded follow).
    virtual void dialogOfferedAsRemote(qint64 /*dialogId*/, const QString& /*lineOwnerAddress*/, qint64 /*lineId*/,
                                       const QString& /*farAddress*/, const QString& /*farDisplayName*/,
                                       bool /*answered*/) {}
    // The bridge the call reached wants something before it lets this client in.
    virtual void dialogConferenceEntry(qint64 /*dialogId*/,
                                       const std::shared_ptr<SimulatedConferenceBridge>& /*bridge*/,
                                       SimulatedConferenceEntryStep /*step*/) {}
    // A call comes to this client already answered: picked up from another member of
    // its pickup group, or unparked.
    virtual void dialogPickedUp(qint64 /*dialogId*/, const QString& /*farAddress*/, const QString& /*farDisplayName*/) {
    }
    // The far end asks to add video to the call.
    virtual void dialogVideoAddRequested(qint64) {}
    // The server held (or resumed) the dialog without the user's request, as a SIP agent
    // holds its running call when another one is answered.
    virtual void dialogHoldChanged(qint64 /*dialogId*/, bool /*held*/) {}
    // The far end of the dialog, asked to join the far end of another dialog, reached it
    // (true) or did not (false, with the code of the failure): the dialogs stay.
    virtual void dialogTransferFinished(qint64 /*dialogId*/, bool /*succeeded*/, int /*code*/) {}

    // The server dropped this client's registration (code 302: another device took over).
    virtual void registrationEnded(int /*code*/) {}
    // The network dropped this client's registration; the client should try again.
    virtual void registrationLost(int code) { registrationEnded(code); }
    // The registrar stopped answering while the dialogs themselves go on between their
    // ends: the registration is gone, the calls are not.
    virtual void registrationInterrupted(int code) { registrationLost(code); }
    // The mailbox of this client's account changed.
    virtual void messageWaitingChanged(bool /*waiting*/, int /*newMessages*/) {}
    // The administrator asks this client to restart, or to load its configuration again
    // (with the reason the server gives).
    virtual void rebootRequested() {}
    virtual void configurationReloadRequested(const QString& /*reason*/) {}
    // The servers to register with: one registration group per host, in order.
    virtual void signalingServerGroupReceived(const QStringList& /*registrationGroupHosts*/) {}
    // The desk phones this client may control changed.
    virtual void deskPhonesChanged() {}
};
