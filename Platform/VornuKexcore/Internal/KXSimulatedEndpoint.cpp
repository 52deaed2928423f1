#include "KXSimulatedEndpoint.h"

#include "Platform/VornuKexcore/Calls/KXCallService.h"
#include "Platform/VornuKexcore/Services/KXSharedControlService.h"
#include "Platform/VornuKexcore/Services/KXVoiceMessagingService.h"
#include "Platform/VornuKexcore/User/KXRegistrationGroup.h"
#include "Platform/VornuKexcore/User/KXSignalingServer.h"
#include "Platform/VornuKexcore/User/KXSignalingServerGroup.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/VornuKexcore/User/KXUserAdminEventDelegate.h"

namespace {

template <typename Work>
void withCallService(const std::weak_ptr<KXUser>& weak, Work work) {
    auto user = weak.lock();
    if (auto service = user ? user->callService() : nullptr) {
        work(*service);
    }
}

} // namespace

void KXSimulatedEndpoint::dialogOffered(qint64 dialogId, const QString& fromAddress, const QString& fromDisplayName) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogOffered(dialogId, fromAddress, fromDisplayName); });
}

void KXSimulatedEndpoint::dialogAlerting(qint64 dialogId) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogAlerting(dialogId); });
}

void KXSimulatedEndpoint::dialogAnswered(qint64 dialogId) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogAnswered(dialogId); });
}

void KXSimulatedEndpoint::dialogFailed(qint64 dialogId, int code, int protocolCode) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogFailed(dialogId, code, protocolCode); });
}

void KXSimulatedEndpoint::dialogEnded(qint64 dialogId) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogEnded(dialogId); });
}

void KXSimulatedEndpoint::dialogRemoteHoldChanged(qint64 dialogId, bool held) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogRemoteHoldChanged(dialogId, held); });
}

void KXSimulatedEndpoint::dialogHoldChanged(qint64 dialogId, bool held) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogHoldChanged(dialogId, held); });
}

void KXSimulatedEndpoint::dialogTransferFinished(qint64 dialogId, bool succeeded, int code) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogTransferFinished(dialogId, succeeded, code); });
}

void KXSimulatedEndpoint::dialogJoinedConference(qint64 dialogId,
                                                 const std::shared_ptr<SimulatedConferenceBridge>& bridge) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogJoinedConference(dialogId, bridge); });
}

void KXSimulatedEndpoint::dialogRemoteIdentityChanged(qint64 dialogId, const QString& address,
                                                      const QString& displayName) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogRemoteIdentityChanged(dialogId, address, displayName); });
}

void KXSimulatedEndpoint::dialogReplaced(qint64 oldDialogId, qint64 newDialogId, bool ringing) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogReplaced(oldDialogId, newDialogId, ringing); });
}

void KXSimulatedEndpoint::dialogRemovedByModerator(qint64 dialogId) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogRemovedByModerator(dialogId); });
}

void KXSimulatedEndpoint::dialogOfferedAsRemote(qint64 dialogId, const QString& lineOwnerAddress, qint64 lineId,
                                                const QString& farAddress, const QString& farDisplayName,
                                                bool answered) {
    withCallService(m_user, [&](KXCallService& s) {
        s.dialogOfferedAsRemote(dialogId, lineOwnerAddress, lineId, farAddress, farDisplayName, answered);
    });
}

void KXSimulatedEndpoint::dialogConferenceEntry(qint64 dialogId,
                                                const std::shared_ptr<SimulatedConferenceBridge>& bridge,
                                                SimulatedConferenceEntryStep step) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogConferenceEntry(dialogId, bridge, step); });
}

void KXSimulatedEndpoint::dialogPickedUp(qint64 dialogId, const QString& farAddress, const QString& farDisplayName) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogPickedUp(dialogId, farAddress, farDisplayName); });
}

void KXSimulatedEndpoint::dialogVideoAddRequested(qint64 dialogId) {
    withCallService(m_user, [&](KXCallService& s) { s.dialogVideoAddRequested(dialogId); });
}

void KXSimulatedEndpoint::registrationEnded(int code) {
    if (auto user = m_user.lock()) {
        user->registrationEnded(code);
    }
}

void KXSimulatedEndpoint::registrationLost(int code) {
    if (auto user = m_user.lock()) {
        user->registrationLost(code);
    }
}

void KXSimulatedEndpoint::registrationInterrupted(int code) {
    if (auto user = m_user.lock()) {
        user->registrationLost(code, false);
    }
}

void KXSimulatedEndpoint::messageWaitingChanged(bool waiting, int newMessages) {
    auto user = m_user.lock();
    if (auto service = user ? user->voiceMessagingService() : nullptr) {
        service->messageWaitingChanged(waiting, newMessages);
    }
}

void KXSimulatedEndpoint::deskPhonesChanged() {
    auto user = m_user.lock();
    if (auto service = user ? user->sharedControlService() : nullptr) {
        service->deskPhonesChanged();
    }
}

void KXSimulatedEndpoint::rebootRequested() {
    if (auto user = m_user.lock()) {
        user->adminEvent(
            [](KXUserAdminEventDelegate& d, const std::shared_ptr<KXUser>& u) { d.userDidReceiveRebootRequest(u); });
    }
}

void KXSimulatedEndpoint::configurationReloadRequested(const QString& reason) {
    if (auto user = m_user.lock()) {
        user->adminEvent([reason](KXUserAdminEventDelegate& d, const std::shared_ptr<KXUser>& u) {
            d.userDidReceiveConfigurationReloadRequest(u, reason);
        });
    }
}

void KXSimulatedEndpoint::signalingServerGroupReceived(const QStringList& registrationGroupHosts) {
    auto user = m_user.lock();
    if (!user) {
        return;
    }
    QList<std::shared_ptr<KXRegistrationGroup>> groups;
    for (const QString& host : registrationGroupHosts) {
        groups.append(std::make_shared<KXRegistrationGroup>(QList<std::shared_ptr<KXSignalingServer>>{
            std::make_shared<KXSignalingServer>(host, QMap<int, int>{{2, 5061}})}));
    }
    auto group = std::make_shared<KXSignalingServerGroup>(groups);
    user->adminEvent([group](KXUserAdminEventDelegate& d, const std::shared_ptr<KXUser>& u) {
        d.userDidReceiveSignalingServerGroup(u, group);
    });
}
