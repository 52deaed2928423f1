#pragma once

#include "Sources/Calls/VQX3CallAlertMode.h"
#include "Sources/Calls/VQX3TimeCounter.h"

// Where a call stands beyond its SDK state: how it was started, how it alerts, whether
// an answer is under way, whether the user joined it (and whether it was on another
// device before), whether the far end holds it, and the two counters of its talk and
// hold time. Owned by its call session, whose answer, join and end operations set the flags.
class VQX3CallProgress {
public:
    VQX3CallProgress() = default;
    VQX3CallProgress(const VQX3CallProgress&) = delete;
    VQX3CallProgress& operator=(const VQX3CallProgress&) = delete;

    int callOrigination() const { return m_callOrigination; }
    void setCallOrigination(int origination) { m_callOrigination = origination; }
    VQX3TimeCounter& timeCounter() { return m_timeCounter; }
    VQX3TimeCounter& holdTimeCounter() { return m_holdTimeCounter; }
    VQX3CallAlertMode callAlertMode() const { return m_callAlertMode; }
    void setCallAlertMode(VQX3CallAlertMode mode) { m_callAlertMode = mode; }
    bool isAcceptRequested() const { return m_acceptRequested; }
    void setAcceptRequested(bool value) { m_acceptRequested = value; }
    bool joinedCall() const { return m_joinedCall; }
    void setJoinedCall(bool joined) { m_joinedCall = joined; }
    bool wasRemoteBeforeJoining() const { return m_wasRemoteBeforeJoining; }
    void setWasRemoteBeforeJoining(bool wasRemote) { m_wasRemoteBeforeJoining = wasRemote; }
    bool callHeldRemotely() const { return m_callHeldRemotely; }
    void setCallHeldRemotely(bool value) { m_callHeldRemotely = value; }

private:
    VQX3TimeCounter m_timeCounter;
    VQX3TimeCounter m_holdTimeCounter;
    int m_callOrigination = 0;
    VQX3CallAlertMode m_callAlertMode = VQX3CallAlertMode::Normal;
    bool m_acceptRequested = false;
    bool m_joinedCall = false;
    bool m_wasRemoteBeforeJoining = false;
    bool m_callHeldRemotely = false;
};
