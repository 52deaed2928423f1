#pragma once

// The call server's side of the call history: what tests set to make the SDK's
// call-log service fail. A fresh one for every reset of the shared instances.
class SimulatedCallLogServer {
public:
    // The status the next load reports (0 success); it applies once.
    void failNextLoad(int status) { m_nextLoadStatus = status; }
    int takeNextLoadStatus() {
        const int status = m_nextLoadStatus;
        m_nextLoadStatus = 0;
        return status;
    }
    // Removals are refused by capability, or accepted and then fail.
    void setRemovalAllowed(bool allowed) { m_removalAllowed = allowed; }
    bool removalAllowed() const { return m_removalAllowed; }
    void setRemovalFails(bool fails) { m_removalFails = fails; }
    bool removalFails() const { return m_removalFails; }
    // Whether the history is kept on the network (the error-center entry depends on it).
    void setNetworkCallLogs(bool network) { m_networkCallLogs = network; }
    bool networkCallLogs() const { return m_networkCallLogs; }
    // While set, no call can be written to the history's database (as with a full disk).
    void setWritesFail(bool fail) { m_writesFail = fail; }
    bool writesFail() const { return m_writesFail; }
    // Days the server keeps a call; older calls are dropped when the history loads.
    void setRetentionDays(int days) { m_retentionDays = days; }
    int retentionDays() const { return m_retentionDays; }

private:
    int m_nextLoadStatus = 0;
    bool m_removalAllowed = true;
    bool m_removalFails = false;
    bool m_networkCallLogs = true;
    int m_retentionDays = 90;
    bool m_writesFail = false;
};
