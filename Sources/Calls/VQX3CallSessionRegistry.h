#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>

class KXConference;
class KXParticipant;
class VQX3CallSession;
class VQX3PreparativeCallSession;

// The call session manager's session list: the call sessions under their SDK call ids,
// the preparative calls, the calls asked to hold, resume or end, the conference numbers
// in use, and the look-ups over them. The manager derives from it and fills it.
class VQX3CallSessionRegistry {
public:
    std::shared_ptr<VQX3CallSession> callSessionWithID(qint64 callId) const;
    // Newest first.
    QList<std::shared_ptr<VQX3CallSession>> sortedCallSessions() const;
    std::shared_ptr<VQX3CallSession> findActiveCall() const;
    std::shared_ptr<VQX3CallSession> findActiveCallIgnoringMDACalls(bool ignoringMDACalls) const;
    std::shared_ptr<VQX3CallSession> findIncomingCall() const;
    std::shared_ptr<VQX3CallSession> findHeldCall() const;
    std::shared_ptr<VQX3CallSession> findActiveCallForDTFMTone() const;
    std::shared_ptr<VQX3CallSession> callSessionForConference(const std::shared_ptr<KXConference>& conference) const;
    // The oldest call whose conference lists the participant among its active ones.
    std::shared_ptr<VQX3CallSession>
    conferenceCallSessionWithParticipant(const std::shared_ptr<KXParticipant>& participant) const;
    bool hasActiveCall() const;
    bool hasNonMDAActiveCalls() const;
    bool hasHeldCalls() const;
    bool anyCallInAlertingState() const;
    bool anyCallHasOutgoingVideo() const;
    bool anyCallHasIncomingVideo() const;
    bool anyCallInTransition() const;
    bool logoutAffectingCallsExist() const;
    int numberOfCallsIncludingPreparativeCalls(bool includingPreparative) const;
    int numberOfCallsRequestedToEnd() const;
    bool anyCallEstablished() const;
    quint64 firstAvailableConferenceNumber();
    QList<quint64> conferenceNumbers() const { return m_conferenceNumbers; }
    QString remoteNumberForCallId(qint64 callId) const { return m_callIdToCallRemoteNumberMap.value(callId); }
    std::shared_ptr<VQX3PreparativeCallSession> preparativeCallSessionWithId(qint64 preparativeId) const;
    QList<std::shared_ptr<VQX3PreparativeCallSession>> preparativeCallSessions() const;
    // The SDK call that replaces a preparative call, once it is created.
    void setPreparativeCallForCallId(qint64 callId, const std::shared_ptr<VQX3PreparativeCallSession>& preparative);

protected:
    VQX3CallSessionRegistry() = default;
    ~VQX3CallSessionRegistry() = default;

private:
    void removeFromRequestSets(const VQX3CallSession* session);

    // The manager and its call callbacks fill the lists.
    friend class VQX3CallSessionManager;
    friend class VQX3CallEvents;

    std::map<qint64, std::shared_ptr<VQX3CallSession>> m_callIdToCallSessionMap;
    QHash<qint64, QString> m_callIdToCallRemoteNumberMap;
    QList<std::weak_ptr<VQX3CallSession>> m_callsRequestedToHold;
    QList<std::weak_ptr<VQX3CallSession>> m_callsRequestedToUnhold;
    QList<std::weak_ptr<VQX3CallSession>> m_callsRequestedToEnd;
    std::map<qint64, std::shared_ptr<VQX3PreparativeCallSession>> m_preparativeIdToPreparativeCallMap;
    QHash<qint64, std::shared_ptr<VQX3PreparativeCallSession>> m_callIdToPreparativeCallMap;
    QList<quint64> m_conferenceNumbers;
    mutable QList<std::shared_ptr<VQX3CallSession>> m_sortedCallSessions;
};
