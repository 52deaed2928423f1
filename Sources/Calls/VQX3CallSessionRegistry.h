#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class KXConference;
class KXParticipant;
class VQX3CallSession;
class VQX3PreparativeCallSession;

// The call session manager's session list: the call sessions under their SDK call ids,
// the preparative calls, the calls asked to hold, resume or end, the conference numbers
// in use, and the look-ups over them. The manager derives from it and fills it
// through the operations below; the lists themselves are the registry's own.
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
    // The preparative call an SDK call replaced, which leaves that pairing.
    std::shared_ptr<VQX3PreparativeCallSession> takePreparativeCallForCallId(qint64 callId);

    // --- Filling the lists (the manager and its call callbacks) ----------------------
    // A session under its call id, with the number it was dialled with or reported.
    void addCallSession(const std::shared_ptr<VQX3CallSession>& session, const QString& remoteNumber);
    // The session of an ended call leaves the list and every request set.
    void removeCallSession(qint64 callId);
    bool hasCallSessions() const { return !m_callIdToCallSessionMap.empty(); }
    // The number a call was dialled with or reported with, when it was noted.
    std::optional<QString> notedRemoteNumberForCallId(qint64 callId) const;
    void noteEndRequested(const std::shared_ptr<VQX3CallSession>& session);
    void noteHoldRequested(const std::shared_ptr<VQX3CallSession>& session, bool hold);
    // A hold (or resume) request is over: it happened, or no callback will follow.
    void forgetHoldRequest(const VQX3CallSession& session, bool hold);
    void releaseConferenceNumber(quint64 number) { m_conferenceNumbers.removeAll(number); }
    // A new preparative call for the address, under the next free preparative id.
    std::shared_ptr<VQX3PreparativeCallSession> addPreparativeCall(const QString& address);
    void removePreparativeCall(qint64 preparativeId) { m_preparativeIdToPreparativeCallMap.erase(preparativeId); }

protected:
    VQX3CallSessionRegistry() = default;
    ~VQX3CallSessionRegistry() = default;

private:
    void removeFromRequestSets(const VQX3CallSession* session);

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
