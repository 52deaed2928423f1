#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// One call the server's history holds from before the client logged any.
struct SimulatedCallLogEntry {
    QString remoteNumber;
    QString displayName;
    int actionType = 4; // 1 missed, 3 answered, 4 outgoing
    QDateTime startTime;
    double durationInSeconds = 0;
    bool isConference = false;
};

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

    // The calls the server already holds for a user (by address): a call history of that
    // user that has never held any starts with them, once; what the user then removes
    // stays removed.
    void setInitialHistory(const QString& userAddress, const QList<SimulatedCallLogEntry>& entries) {
        m_initialHistories.insert(userAddress.toLower(), entries);
    }
    QList<SimulatedCallLogEntry> initialHistory(const QString& userAddress) const {
        return m_initialHistories.value(userAddress.toLower());
    }

private:
    QHash<QString, QList<SimulatedCallLogEntry>> m_initialHistories;
    int m_nextLoadStatus = 0;
    bool m_removalAllowed = true;
    bool m_removalFails = false;
    bool m_networkCallLogs = true;
    int m_retentionDays = 90;
    bool m_writesFail = false;
};
