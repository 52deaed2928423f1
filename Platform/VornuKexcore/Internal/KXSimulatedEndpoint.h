#pragma once

#include "Platform/Simulation/Telephony/SimulatedCallEndpoint.h"

#include <memory>

class KXUser;

// The SDK user as the simulated call server sees it: it hands every server event to
// the user's service that owns it. Internal to the SDK stand-in.
class KXSimulatedEndpoint : public SimulatedCallEndpoint {
public:
    explicit KXSimulatedEndpoint(std::weak_ptr<KXUser> user) : m_user(std::move(user)) {}

    void dialogOffered(qint64 dialogId, const QString& fromAddress, const QString& fromDisplayName) override;
    void dialogAlerting(qint64 dialogId) override;
    void dialogAnswered(qint64 dialogId) override;
    void dialogFailed(qint64 dialogId, int code, int protocolCode) override;
    void dialogEnded(qint64 dialogId) override;
    void dialogRemoteHoldChanged(qint64 dialogId, bool held) override;
    void dialogJoinedConference(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge) override;
    void dialogRemoteIdentityChanged(qint64 dialogId, const QString& address, const QString& displayName) override;
    void dialogReplaced(qint64 oldDialogId, qint64 newDialogId, bool ringing) override;
    void dialogRemovedByModerator(qint64 dialogId) override;
    void dialogVideoAddRequested(qint64 dialogId) override;
    void dialogHoldChanged(qint64 dialogId, bool held) override;
    void dialogTransferFinished(qint64 dialogId, bool succeeded, int code) override;
    void dialogPickedUp(qint64 dialogId, const QString& farAddress, const QString& farDisplayName) override;
    void dialogConferenceEntry(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge,
                               SimulatedConferenceEntryStep step) override;
    void dialogOfferedAsRemote(qint64 dialogId, const QString& lineOwnerAddress, qint64 lineId,
                               const QString& farAddress, const QString& farDisplayName, bool answered) override;
    void registrationEnded(int code) override;
    void registrationLost(int code) override;
    void registrationInterrupted(int code) override;
    void messageWaitingChanged(bool waiting, int newMessages) override;
    void deskPhonesChanged() override;
    void rebootRequested() override;
    void configurationReloadRequested(const QString& reason) override;
    void signalingServerGroupReceived(const QStringList& registrationGroupHosts) override;

private:
    std::weak_ptr<KXUser> m_user;
};
