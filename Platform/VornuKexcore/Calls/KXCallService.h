#pragma once

#include "Platform/VornuKexcore/KXTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class KXCall;
class KXCallBackend;
class KXCallCreationInfo;
class KXCallServiceDelegate;
class KXCapability;
class KXLineAppearance;
class KXUser;
class SimulatedCallEndpoint;
class SimulatedCallServer;
class SimulatedConferenceBridge;
enum class SimulatedConferenceEntryStep;

// The user's calls: new ones are made here, incoming ones arrive here, and the
// delegate hears of both, later, on the main thread.
class KXCallService : public std::enable_shared_from_this<KXCallService> {
public:
    KXCallService(std::weak_ptr<KXUser> user, std::shared_ptr<SimulatedCallServer> server);
    ~KXCallService();

    std::shared_ptr<KXCallServiceDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KXCallServiceDelegate> delegate) { m_delegate = std::move(delegate); }

    // The new call, at once; the delegate hears callServiceDidCreateCall afterwards.
    std::shared_ptr<KXCall> createCallWithInfo(const std::shared_ptr<KXCallCreationInfo>& info);
    QList<std::shared_ptr<KXLineAppearance>> lineAppearances() const;
    std::shared_ptr<KXCapability> videoCapability() const;
    bool isAvailable() const { return m_available; }
    // The emergency numbers of the user's call server, in its order.
    QStringList emergencyNumbers() const;

    // The live calls, oldest first.
    QList<std::shared_ptr<KXCall>> calls() const { return m_calls; }
    std::shared_ptr<KXCall> callWithId(qint64 callId) const;

private:
    friend class KXCall;
    friend class KXConference;
    friend class KXUser;
    friend class KXSimulatedEndpoint;

    void tellDelegate(std::function<void(KXCallServiceDelegate&, const std::shared_ptr<KXCallService>&)> callback);
    QString localAddress() const;
    std::weak_ptr<SimulatedCallEndpoint> endpoint() const;
    std::shared_ptr<KXCall> callWithDialog(qint64 dialogId) const;
    void removeCall(const std::shared_ptr<KXCall>& call);
    // Logs the call in the user's history, once: at End (before anything else happens,
    // so that a program that dies at once keeps it) or when it is removed.
    void logEndedCall(const std::shared_ptr<KXCall>& call);
    void setAvailable(bool available);
    void endAllCalls();
    // The calls went with the network: each ends as disconnected, the server is not asked.
    void dropAllCalls();

    void dialogOffered(qint64 dialogId, const QString& fromAddress, const QString& fromDisplayName);
    void dialogAlerting(qint64 dialogId);
    void dialogAnswered(qint64 dialogId);
    void dialogFailed(qint64 dialogId, int code, int protocolCode);
    void dialogEnded(qint64 dialogId);
    void dialogRemoteHoldChanged(qint64 dialogId, bool held);
    void dialogHoldChanged(qint64 dialogId, bool held);
    void dialogTransferFinished(qint64 dialogId, bool succeeded, int code);
    void dialogJoinedConference(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge);
    void dialogRemoteIdentityChanged(qint64 dialogId, const QString& address, const QString& displayName);
    void dialogVideoAddRequested(qint64 dialogId);
    void dialogConferenceEntry(qint64 dialogId, const std::shared_ptr<SimulatedConferenceBridge>& bridge,
                               SimulatedConferenceEntryStep step);
    void dialogOfferedAsRemote(qint64 dialogId, const QString& lineOwnerAddress, qint64 lineId,
                               const QString& farAddress, const QString& farDisplayName, bool answered);
    void dialogReplaced(qint64 oldDialogId, qint64 newDialogId, bool ringing);
    void dialogRemovedByModerator(qint64 dialogId);
    // A call picked up from the pickup group, or unparked: it talks at once.
    void dialogPickedUp(qint64 dialogId, const QString& farAddress, const QString& farDisplayName);

    std::weak_ptr<KXUser> m_user;
    std::shared_ptr<SimulatedCallServer> m_server;
    std::shared_ptr<KXCallBackend> m_backend;
    std::weak_ptr<KXCallServiceDelegate> m_delegate;
    QList<std::shared_ptr<KXCall>> m_calls;
    bool m_available = false;
};
