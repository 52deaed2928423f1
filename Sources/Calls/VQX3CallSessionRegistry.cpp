/*
 * Holds the running call sessions under their call ids and answers look-ups over them, beside the
 * preparative calls, the pending hold, resume and end requests and the conference numbers in use.
 * Sessions enter through addCallSession() and leave through removeCallSession(), which also clears
 * their pending requests. Look-ups that depend on age go through sortedCallSessions(), a cached
 * list checked against the map on use. Requests are weak references, so they do not keep a session
 * alive.
 */
#include "VQX3CallSessionRegistry.h"

#include "Platform/VornuKexcore/Calls/KXCall.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/Conference/KXDataSet.h"
#include "Platform/VornuKexcore/Conference/KXParticipant.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3PreparativeCallSession.h"

#include <algorithm>

namespace {
// Counts the entries whose session still exists. The request lists are pruned only when something
// is removed from them, so their plain size could include sessions that are gone.
int liveSessionCount(const QList<std::weak_ptr<VQX3CallSession>>& sessions) {
    return int(std::count_if(sessions.begin(), sessions.end(),
                             [](const std::weak_ptr<VQX3CallSession>& session) { return !session.expired(); }));
}
} // namespace

std::shared_ptr<VQX3CallSession> VQX3CallSessionRegistry::callSessionWithID(qint64 callId) const {
    auto found = m_callIdToCallSessionMap.find(callId);
    return found == m_callIdToCallSessionMap.end() ? nullptr : found->second;
}

// The map sorts by ascending call id, so newest first means highest id first. Though const, this
// rewrites a mutable cache, so calls from several threads need outside locking. Callers get their
// own copy, which a later rebuild leaves untouched.
QList<std::shared_ptr<VQX3CallSession>> VQX3CallSessionRegistry::sortedCallSessions() const {
    bool stale = m_callIdToCallSessionMap.size() != size_t(m_sortedCallSessions.size());
    if (!stale) {
        // The cache holds the registry's sessions newest first; it mirrors the
        // registry when every entry sits where its rank says.
        int index = int(m_sortedCallSessions.size()) - 1;
        // Equal sizes do not prove equal contents: one session may have left and another joined.
        // With ids 4, 7 and 9 the cache should be [9, 7, 4], so the walk compares 4 at index 2, 7
        // at index 1 and 9 at index 0. An empty registry skips the loop.
        for (const auto& [callId, session] : m_callIdToCallSessionMap) {
            if (m_sortedCallSessions.at(index) != session) {
                stale = true;
                break;
            }
            --index;
        }
    }
    if (stale) {
        m_sortedCallSessions.clear();
        m_sortedCallSessions.reserve(qsizetype(m_callIdToCallSessionMap.size()));
        for (auto it = m_callIdToCallSessionMap.rbegin(); it != m_callIdToCallSessionMap.rend(); ++it) {
            m_sortedCallSessions.append(it->second);
        }
    }
    return m_sortedCallSessions;
}

// Stops at the first match, so the newest call wins. Established remote calls are left out here;
// findIncomingCall() picks them up.
std::shared_ptr<VQX3CallSession> VQX3CallSessionRegistry::findActiveCallIgnoringMDACalls(bool ignoringMDACalls) const {
    for (const auto& session : sortedCallSessions()) {
        if (session->callState() == KXCallState::Established && !session->callIsRemote() &&
            (!ignoringMDACalls || !session->identity().isMDACall())) {
            return session;
        }
    }
    return nullptr;
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionRegistry::findActiveCall() const {
    return findActiveCallIgnoringMDACalls(false);
}

// The loop has no early exit, so the last match in a newest-first list, the oldest call, is what
// remains. With calls 3 and 8 both alerting, 8 is stored first and then replaced by 3.
std::shared_ptr<VQX3CallSession> VQX3CallSessionRegistry::findIncomingCall() const {
    std::shared_ptr<VQX3CallSession> oldest;
    for (const auto& session : sortedCallSessions()) {
        const KXCallState state = session->callState();
        if (state == KXCallState::Alerting || (state == KXCallState::Established && session->callIsRemote())) {
            oldest = session;
        }
    }
    return oldest;
}

// Accepts Holding as well as Held, while hasHeldCalls() tests for Held alone, so this can return a
// call when hasHeldCalls() is false.
std::shared_ptr<VQX3CallSession> VQX3CallSessionRegistry::findHeldCall() const {
    std::shared_ptr<VQX3CallSession> oldest;
    for (const auto& session : sortedCallSessions()) {
        const KXCallState state = session->callState();
        if (state == KXCallState::Held || state == KXCallState::Holding) {
            oldest = session;
        }
    }
    return oldest;
}

std::shared_ptr<VQX3CallSession> VQX3CallSessionRegistry::findActiveCallForDTFMTone() const {
    std::shared_ptr<VQX3CallSession> oldest;
    for (const auto& session : sortedCallSessions()) {
        if (session->media().DTMFCapabilityAllowed()) {
            oldest = session;
        }
    }
    return oldest;
}

std::shared_ptr<VQX3CallSession>
VQX3CallSessionRegistry::callSessionForConference(const std::shared_ptr<KXConference>& conference) const {
    // A session without a conference would match a null argument, so null is turned away before
    // the search.
    if (!conference) {
        return nullptr;
    }
    for (const auto& [callId, session] : m_callIdToCallSessionMap) {
        if (session->conference() == conference) {
            return session;
        }
    }
    return nullptr;
}

std::shared_ptr<VQX3CallSession>
VQX3CallSessionRegistry::conferenceCallSessionWithParticipant(const std::shared_ptr<KXParticipant>& participant) const {
    std::shared_ptr<VQX3CallSession> oldest;
    if (!participant) {
        return oldest;
    }
    for (const auto& session : sortedCallSessions()) {
        const auto conference = session->conference();
        const auto active = conference ? conference->activeParticipants() : nullptr;
        // Participants match by address, not by value, so the caller must pass the very object the
        // conference lists.
        if (active && active->indexWhere([&](const KXParticipant& p) { return &p == participant.get(); }) >= 0) {
            oldest = session;
        }
    }
    return oldest;
}

bool VQX3CallSessionRegistry::hasActiveCall() const { return static_cast<bool>(findActiveCall()); }

bool VQX3CallSessionRegistry::hasNonMDAActiveCalls() const {
    return static_cast<bool>(findActiveCallIgnoringMDACalls(true));
}

bool VQX3CallSessionRegistry::hasHeldCalls() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callState() == KXCallState::Held; });
}

bool VQX3CallSessionRegistry::anyCallInAlertingState() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callState() == KXCallState::Alerting; });
}

bool VQX3CallSessionRegistry::anyCallEstablished() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->callState() == KXCallState::Established; });
}

bool VQX3CallSessionRegistry::anyCallHasOutgoingVideo() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->media().callHasOutgoingVideo(); });
}

bool VQX3CallSessionRegistry::anyCallHasIncomingVideo() const {
    return std::any_of(m_callIdToCallSessionMap.begin(), m_callIdToCallSessionMap.end(),
                       [](const auto& entry) { return entry.second->media().callHasIncomingVideo(); });
}

bool VQX3CallSessionRegistry::anyCallInTransition() const {
    return liveSessionCount(m_callsRequestedToEnd) > 0 || liveSessionCount(m_callsRequestedToHold) > 0 ||
           liveSessionCount(m_callsRequestedToUnhold) > 0;
}

int VQX3CallSessionRegistry::numberOfCallsRequestedToEnd() const { return liveSessionCount(m_callsRequestedToEnd); }

int VQX3CallSessionRegistry::numberOfCallsIncludingPreparativeCalls(bool includingPreparative) const {
    return int(m_callIdToCallSessionMap.size()) +
           (includingPreparative ? int(m_preparativeIdToPreparativeCallMap.size()) : 0);
}

// A local call counts at once. A remote one counts only if it is neither BLA nor MDA and is
// answered or held, so a single remote MDA call on hold gives false. If no session counts, the
// preparative calls decide.
bool VQX3CallSessionRegistry::logoutAffectingCallsExist() const {
    for (const auto& [callId, session] : m_callIdToCallSessionMap) {
        if (!session->callIsRemote()) {
            return true;
        }
        if (session->identity().isBLACall() || session->identity().isMDACall()) {
            continue;
        }
        if (session->call()->isAnswered() || session->callState() == KXCallState::Held) {
            return true;
        }
    }
    return !m_preparativeIdToPreparativeCallMap.empty();
}

// Reserves the number it returns until releaseConferenceNumber() frees it. With n numbers in use,
// n + 1 candidates are tried, so one must be free: with 1 and 3 taken the loop finds 2, and the
// list becomes [1, 3, 2].
quint64 VQX3CallSessionRegistry::firstAvailableConferenceNumber() {
    for (quint64 number = 1; number <= quint64(m_conferenceNumbers.size()) + 1; ++number) {
        if (!m_conferenceNumbers.contains(number)) {
            m_conferenceNumbers.append(number);
            return number;
        }
    }
    return 0; // unreachable: one of the numbers tried is always free
}

std::shared_ptr<VQX3PreparativeCallSession> VQX3CallSessionRegistry::preparativeCallSessionWithId(qint64 id) const {
    auto found = m_preparativeIdToPreparativeCallMap.find(id);
    return found == m_preparativeIdToPreparativeCallMap.end() ? nullptr : found->second;
}

QList<std::shared_ptr<VQX3PreparativeCallSession>> VQX3CallSessionRegistry::preparativeCallSessions() const {
    QList<std::shared_ptr<VQX3PreparativeCallSession>> list;
    for (const auto& [id, preparative] : m_preparativeIdToPreparativeCallMap) {
        list.append(preparative);
    }
    return list;
}

void VQX3CallSessionRegistry::setPreparativeCallForCallId(
    qint64 callId, const std::shared_ptr<VQX3PreparativeCallSession>& preparative) {
    m_callIdToPreparativeCallMap.insert(callId, preparative);
}

// Explicit removal is needed because a session can outlive its place in the map through other
// owners, such as the cached sorted list, and would then still count as pending. Expired entries
// go in the same pass.
void VQX3CallSessionRegistry::removeFromRequestSets(const VQX3CallSession* session) {
    auto drop = [session](QList<std::weak_ptr<VQX3CallSession>>& list) {
        list.removeIf([session](const std::weak_ptr<VQX3CallSession>& entry) {
            auto locked = entry.lock();
            return !locked || locked.get() == session;
        });
    };
    drop(m_callsRequestedToHold);
    drop(m_callsRequestedToUnhold);
    drop(m_callsRequestedToEnd);
}

std::shared_ptr<VQX3PreparativeCallSession> VQX3CallSessionRegistry::takePreparativeCallForCallId(qint64 callId) {
    return m_callIdToPreparativeCallMap.take(callId);
}

// The session must not be null, since its own id is the key. A session already under that id is
// replaced, and its noted number with it.
void VQX3CallSessionRegistry::addCallSession(const std::shared_ptr<VQX3CallSession>& session,
                                             const QString& remoteNumber) {
    m_callIdToCallSessionMap[session->callId()] = session;
    m_callIdToCallRemoteNumberMap.insert(session->callId(), remoteNumber);
}

void VQX3CallSessionRegistry::removeCallSession(qint64 callId) {
    // The look-up comes before the erase because the request lists are matched by session pointer,
    // which the map supplies. The noted remote number stays, so it can still be read for the ended
    // call.
    if (auto session = callSessionWithID(callId)) {
        removeFromRequestSets(session.get());
    }
    m_callIdToCallSessionMap.erase(callId);
}

std::optional<QString> VQX3CallSessionRegistry::notedRemoteNumberForCallId(qint64 callId) const {
    const auto number = m_callIdToCallRemoteNumberMap.find(callId);
    if (number == m_callIdToCallRemoteNumberMap.end()) {
        return std::nullopt;
    }
    return *number;
}

void VQX3CallSessionRegistry::noteEndRequested(const std::shared_ptr<VQX3CallSession>& session) {
    m_callsRequestedToEnd.append(session);
}

void VQX3CallSessionRegistry::noteHoldRequested(const std::shared_ptr<VQX3CallSession>& session, bool hold) {
    (hold ? m_callsRequestedToHold : m_callsRequestedToUnhold).append(session);
}

// Pass the same flag as to noteHoldRequested(), since only the list it selects is searched.
void VQX3CallSessionRegistry::forgetHoldRequest(const VQX3CallSession& session, bool hold) {
    auto& requests = hold ? m_callsRequestedToHold : m_callsRequestedToUnhold;
    requests.removeIf([&session](const std::weak_ptr<VQX3CallSession>& entry) {
        auto locked = entry.lock();
        return !locked || locked.get() == &session;
    });
}

// The new id is one above the highest in use, the last key of the ordered map: 1 when the map is
// empty, 4 when 1 and 3 exist. Gaps are not filled.
std::shared_ptr<VQX3PreparativeCallSession> VQX3CallSessionRegistry::addPreparativeCall(const QString& address) {
    const qint64 id =
        m_preparativeIdToPreparativeCallMap.empty() ? 1 : m_preparativeIdToPreparativeCallMap.rbegin()->first + 1;
    auto preparative = std::make_shared<VQX3PreparativeCallSession>(address, id);
    m_preparativeIdToPreparativeCallMap[id] = preparative;
    return preparative;
}
