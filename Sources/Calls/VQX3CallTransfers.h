#pragma once

#include "Platform/Foundation/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VQX3CallSession;
class VQX3YqConferenceCreationHandler;
enum class KXTransferStatus : int;

// A call's transfers and merges: moving the call on to an address or another call,
// merging it into another call's conference, turning it into a conference, adding
// participants (dialled, dragged or through an ad-hoc YQ conference), dropping the last
// one, and the rules for which calls may be transferred, merged or dragged. Each step
// first asks to stop a running presentation. Owned by its call session and never
// outliving it; outcomes follow through the SDK's events, failures through alerts.
class VQX3CallTransfers {
public:
    explicit VQX3CallTransfers(VQX3CallSession& session) : m_session(session) {}
    VQX3CallTransfers(const VQX3CallTransfers&) = delete;
    VQX3CallTransfers& operator=(const VQX3CallTransfers&) = delete;

    void transferToExtension(const QString& address);
    void transferToCall(const VQX3CallSession& other);
    // This (held) call joins the other call's conference.
    void addToCall(const VQX3CallSession& other);
    void transformToConference();
    // False for an empty address; the completion then never runs.
    bool addParticipantToConference(const QString& address,
                                    std::function<void(const std::optional<Error>&)> completion = {});
    void dropLastParticipantFromYQConference();
    // An ad-hoc conference built by a consultation call and a merge: with a number the
    // call goes to it, without one the user is asked for it.
    void addYqParticipantWithContactNumber(const QString& number);
    // A contact dropped on the call: dialled into its conference, or added by a merge.
    void addDraggedContactToCallWithContactNumber(const QString& number);
    std::shared_ptr<VQX3YqConferenceCreationHandler> conferenceCreationHandler() const {
        return m_conferenceCreationHandler;
    }
    // The ending session lets its ad-hoc conference's creation go first.
    void releaseConferenceCreationHandler() { m_conferenceCreationHandler.reset(); }

    // Call-to-call rules: transfer to, merge into and drag onto another call.
    bool callCanBeTransferedToCall(const VQX3CallSession& other) const;
    // Whether the other call may be merged into this one; the SDK's capability must
    // allow it, not merely exist.
    bool callCanBeAddedToCall(const VQX3CallSession& other) const;
    bool canBeDragged() const;

    bool transferCapabilityAllowed() const;
    bool callCanBeTransferedToExtension() const;
    bool dropLastYQParticipantCapabilityAllowed() const;
    bool dialNewParticipantCapabilityAllowed() const;
    bool addNewYQParticipantCapabilityAllowed() const;
    bool dialNewParticipantCallMenuCapabilityAllowed() const;
    // A contact's address can join this call: the call talks or is held, the address is
    // not empty, and a dial-out or a YQ addition is allowed.
    bool participantCanBeAddedToCall(const QString& address) const;

    // Asks whether the running presentation may stop; Continue runs the action.
    void showBfcpConfirmationDialog(std::function<void()> action);

    // How the call became a conference: whether it has been one since it was first
    // established (unknown before), whether this client started it by adding someone,
    // whether an escalation to a conference is under way, and the number that labels
    // the conference in the window titles (0 for none).
    std::optional<bool> hasAlwaysBeenConference() const { return m_hasAlwaysBeenConference; }
    void setHasAlwaysBeenConference(bool value) { m_hasAlwaysBeenConference = value; }
    bool isAdHocConference() const { return m_isAdHocConference; }
    void setIsAdHocConference(bool value) { m_isAdHocConference = value; }
    bool startEscalationToConference() const { return m_startEscalationToConference; }
    void setStartEscalationToConference(bool value) { m_startEscalationToConference = value; }
    quint64 conferenceNumber() const { return m_conferenceNumber; }
    void setConferenceNumber(quint64 number) { m_conferenceNumber = number; }

private:
    // The log lines of a transfer's answer: its status, its failure and its success.
    struct TransferLines {
        QString status;
        QString failure;
        QString success;
    };
    // Runs the action at once, or behind the presentation-stop confirmation when this
    // call (or the other one) shares a presentation.
    void runAfterBfcpConfirmation(const VQX3CallSession* other, std::function<void()> action);
    // The same with the other call, then confirmed with it while both calls still exist.
    void runAfterBfcpConfirmationWith(const VQX3CallSession& other,
                                      void (VQX3CallTransfers::*confirmed)(const VQX3CallSession&));
    // A transfer's answer for target: the analytics report and the status line; a failure
    // is logged, posted and alerted; a started transfer is posted.
    void reportTransferResult(const QString& target, KXTransferStatus status, const std::optional<Error>& error,
                              const TransferLines& lines, const std::function<void(const Error&)>& alert);
    void transferToExtensionConfirmed(const QString& address);
    void transferToCallConfirmed(const VQX3CallSession& other);
    void addToCallConfirmed(const VQX3CallSession& other);
    void transformToConferenceConfirmed();
    void addParticipantToConferenceConfirmed(const QString& address,
                                             const std::function<void(const std::optional<Error>&)>& completion);

    VQX3CallSession& m_session;
    std::shared_ptr<VQX3YqConferenceCreationHandler> m_conferenceCreationHandler;
    std::optional<bool> m_hasAlwaysBeenConference;
    bool m_isAdHocConference = false;
    bool m_startEscalationToConference = false;
    quint64 m_conferenceNumber = 0;
};
