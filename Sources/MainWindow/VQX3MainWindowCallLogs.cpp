// The call history in the main window's content: the list, an entry's details and the
// missed calls' badge.

#include "VQX3MainWindowCallLogs.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3CallLogNotifications.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3NavigationController.h"

#include <QMenu>

VQX3MainWindowCallLogs::VQX3MainWindowCallLogs(Host& host) : m_host(host) {}

VQX3MainWindowCallLogs::~VQX3MainWindowCallLogs() = default;

// The list is made on first use and then reused. Its QPointer turns null when the widget is
// destroyed, so a later call makes a new list instead of returning a dangling pointer.
QWidget* VQX3MainWindowCallLogs::listViewController() {
    if (!m_callLogsListViewController) {
        m_callLogsListViewController = VQX3MainWindowHosts::makeView(QStringLiteral("VQX3CallLogsListViewController"),
                                                                     m_host.callLogsDataContainer());
    }
    return m_callLogsListViewController;
}

void VQX3MainWindowCallLogs::switchToCallLogs() {
    if (!m_host.callLogsCanShow()) {
        return;
    }
    QWidget* list = listViewController();
    m_host.callLogsSelectHistoryTab();
    if (auto* navigation = m_host.callLogsNavigation()) {
        navigation->setRootViewController(list);
    }
    m_host.callLogsShowList(list);
    // With the key empty, showHistory comes back to the list and not to an entry.
    m_currentlyOpenedCallLog.clear();
}

void VQX3MainWindowCallLogs::switchToCallLogDetails(const QString& callLog) {
    if (!m_host.callLogsCanShow()) {
        return;
    }
    // Deleted through the event loop, because the navigation may still hold the old details until
    // the new ones are pushed below.
    if (m_callLogDetailsViewController) {
        m_callLogDetailsViewController->deleteLater();
    }
    m_callLogDetailsViewController = VQX3MainWindowHosts::makeItemView(
        QStringLiteral("VQX3CallLogDetailsViewController"), callLog, m_host.callLogsDataContainer());
    // A screen without a title of its own shows the entry's key.
    if (m_callLogDetailsViewController->windowTitle().isEmpty()) {
        m_callLogDetailsViewController->setWindowTitle(callLog);
    }
    m_host.callLogsSelectHistoryTab();
    // The list becomes the root before the details are pushed, so going back lands on it even when
    // the entry was opened from another tab.
    QWidget* list = listViewController();
    if (auto* navigation = m_host.callLogsNavigation()) {
        navigation->setRootViewController(list);
        navigation->pushViewController(m_callLogDetailsViewController);
    }
    m_host.callLogsShowDetails(m_callLogDetailsViewController);
    m_currentlyOpenedCallLog = callLog;
}

void VQX3MainWindowCallLogs::showHistory() {
    if (!m_currentlyOpenedCallLog.isEmpty()) {
        // The details are built anew from the remembered key: leaving entry A for another tab
        // keeps the key, and the history tab then makes A's screen again.
        switchToCallLogDetails(m_currentlyOpenedCallLog);
    } else {
        switchToCallLogs();
    }
}

void VQX3MainWindowCallLogs::didRemoveCallLogItem() {
    QWidget* content = m_host.callLogsCurrentContent();
    if (!content) {
        return;
    }
    // Open details give way to the list, the Nexboard is switched to afresh, and other content
    // stays as it is.
    if (content == m_callLogDetailsViewController) {
        switchToCallLogs();
    } else if (qobject_cast<VQX3NexboardViewController*>(content)) {
        m_host.callLogsSwitchToNexboard();
    }
}

void VQX3MainWindowCallLogs::closeCallLogDetails() {
    VQX3Log::debug("[%@] Called method: %@", VQX3MainWindowController::ClassName,
                   QStringLiteral("closeCallLogDetails"));
    showCallLogList();
}

void VQX3MainWindowCallLogs::showCallLogList() {
    // The null test matters: with neither content nor details, both pointers are null and would
    // compare equal.
    if (QWidget* content = m_host.callLogsCurrentContent(); content && content == m_callLogDetailsViewController) {
        switchToCallLogs();
    }
}

void VQX3MainWindowCallLogs::updateCallLogBadge() {
    // Without a mark from markHistorySeen nothing happens, so callers can run this on a tab
    // change. The count is zeroed before the post, so observers that read it find 0.
    if (m_shouldClearMisseedCallLogBadge) {
        VQX3MainWindowHosts::callHistory().setMissedCallLogs(0);
        NotificationCenter::defaultCenter().post(VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification);
        m_shouldClearMisseedCallLogBadge = false;
    }
}
