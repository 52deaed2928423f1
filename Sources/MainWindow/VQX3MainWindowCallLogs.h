#pragma once

#include <QPointer>
#include <QString>

class QWidget;
class VQX3NavigationController;

// The call history in a main window's content: its list, the details of one entry
// (kept while another tab shows, so that the tab comes back to them) and the missed
// calls' badge, cleared once the history was seen.
class VQX3MainWindowCallLogs {
public:
    // What the history is given of the window it shows in.
    class Host {
    public:
        virtual ~Host() = default;
        // Whether the window is composed: before that the history has nowhere to show.
        virtual bool callLogsCanShow() const = 0;
        // The dashboard strip and the tab bar mark the history's tab.
        virtual void callLogsSelectHistoryTab() = 0;
        // Where the history's screens are made.
        virtual QWidget* callLogsDataContainer() const = 0;
        virtual VQX3NavigationController* callLogsNavigation() = 0;
        // Shows the list under the dial bar with its owner filter.
        virtual void callLogsShowList(QWidget* list) = 0;
        // Shows an entry's details under the details toolbar, with its way back.
        virtual void callLogsShowDetails(QWidget* details) = 0;
        virtual QWidget* callLogsCurrentContent() const = 0;
        virtual void callLogsSwitchToNexboard() = 0;
    };

    explicit VQX3MainWindowCallLogs(Host& host);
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
    // The history's tab: the entry open when the history was left, else the list.
    void showHistory();
    // The history was seen: its missed calls' badge clears at the next update.
    void markHistorySeen() { m_shouldClearMisseedCallLogBadge = true; }
    // The content navigation came back to the list: no entry is open any longer.
    void didNavigateBackToList() { m_currentlyOpenedCallLog.clear(); }
    void updateCallLogBadge();

private:
    QWidget* listViewController();

    Host& m_host;
    QPointer<QWidget> m_callLogsListViewController;
    QPointer<QWidget> m_callLogDetailsViewController;
    QString m_currentlyOpenedCallLog;
    bool m_shouldClearMisseedCallLogBadge = false;
};
