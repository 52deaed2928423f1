#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class VQX3MainWindowController;

// The call history in a main window's content: its list, the details of one entry
// (kept while another tab shows, so that the tab comes back to them) and the missed
// calls' badge, cleared once the history was seen.
class VQX3MainWindowCallLogs {
public:
    explicit VQX3MainWindowCallLogs(VQX3MainWindowController& controller);
    ~VQX3MainWindowCallLogs();
    VQX3MainWindowCallLogs(const VQX3MainWindowCallLogs&) = delete;
    VQX3MainWindowCallLogs& operator=(const VQX3MainWindowCallLogs&) = delete;

    QWidget* callLogsListViewController() const { return m_callLogsListViewController; }
    QWidget* callLogDetailsViewController() const { return m_callLogDetailsViewController; }
    QString currentlyOpenedCallLog() const { return m_currentlyOpenedCallLog; }
    bool shouldClearMisseedCallLogBadge() const { return m_shouldClearMisseedCallLogBadge; }

    void switchToCallLogs();
    void switchToCallLogDetails(const QString& callLog);
    void detailsForCallLog(const QString& callLog) { switchToCallLogDetails(callLog); }
    void didRemoveCallLogItem();
    // The details toolbar's back button: from an entry's details back to the history list.
    void closeCallLogDetails();
    void showCallLogList();
    void updateCallLogBadge();

private:
    friend class VQX3MainWindowController;
    VQX3MainWindowController& m_controller;
    QPointer<QWidget> m_callLogsListViewController;
    QPointer<QWidget> m_callLogDetailsViewController;
    QString m_currentlyOpenedCallLog;
    bool m_shouldClearMisseedCallLogBadge = false;
};
