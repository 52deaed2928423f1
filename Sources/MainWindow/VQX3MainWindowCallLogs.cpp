// The call history in the main window's content: the list, an entry's details and the
// missed calls' badge.

#include "VQX3MainWindowCallLogs.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3CallLogNotifications.h"
#include "Sources/MainWindow/VQX3ClientMainViewController.h"
#include "Sources/MainWindow/VQX3MainWindowController.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/MainWindow/VQX3NexboardViewController.h"
#include "Sources/MainWindow/VQX3UserDashboardViewController.h"

#include <QMenu>

VQX3MainWindowCallLogs::VQX3MainWindowCallLogs(VQX3MainWindowController& controller) : m_controller(controller) {}

VQX3MainWindowCallLogs::~VQX3MainWindowCallLogs() = default;

void VQX3MainWindowCallLogs::switchToCallLogs() {
    if (!m_controller.m_userDashboardViewController) {
        return;
    }
    m_controller.m_userDashboardViewController->setActiveTab(VQX3DashboardTab::CallHistory);
    if (!m_callLogsListViewController) {
        m_callLogsListViewController = VQX3MainWindowHosts::makeView(
            QStringLiteral("VQX3CallLogsListViewController"), m_controller.m_clientMainViewController->dataContainer());
    }
    m_controller.m_tabBarViewController->selectButton(m_controller.m_tabBarViewController->historyButton());
    if (auto* navigation = m_controller.contentNavigationController()) {
        navigation->setRootViewController(m_callLogsListViewController);
    }
    m_controller.dialBar().updateDialBarButtons(true, false);
    m_controller.setCurrentContent(m_callLogsListViewController, m_controller.dialBarViewController());
    m_currentlyOpenedCallLog.clear();
}

void VQX3MainWindowCallLogs::switchToCallLogDetails(const QString& callLog) {
    if (!m_controller.m_userDashboardViewController) {
        return;
    }
    if (m_callLogDetailsViewController) {
        m_callLogDetailsViewController->deleteLater();
    }
    m_callLogDetailsViewController =
        VQX3MainWindowHosts::makeItemView(QStringLiteral("VQX3CallLogDetailsViewController"), callLog,
                                          m_controller.m_clientMainViewController->dataContainer());
    // A screen without a title of its own shows the entry's key.
    if (m_callLogDetailsViewController->windowTitle().isEmpty()) {
        m_callLogDetailsViewController->setWindowTitle(callLog);
    }
    m_controller.m_userDashboardViewController->setActiveTab(VQX3DashboardTab::CallHistory);
    m_controller.m_tabBarViewController->selectButton(m_controller.m_tabBarViewController->historyButton());
    if (!m_callLogsListViewController) {
        m_callLogsListViewController = VQX3MainWindowHosts::makeView(
            QStringLiteral("VQX3CallLogsListViewController"), m_controller.m_clientMainViewController->dataContainer());
    }
    if (auto* navigation = m_controller.contentNavigationController()) {
        navigation->setRootViewController(m_callLogsListViewController);
        navigation->pushViewController(m_callLogDetailsViewController);
    }
    // The history's details toolbar, with its way back to the list, stands in for the
    // navigation's bar; without one from the history the navigation's bar stays.
    if (VQX3MainWindowHosts::hasViewFactory(QStringLiteral("VQX3CallLogDetailsToolbarViewController"))) {
        m_controller.m_clientMainViewController->setContentToolbarView(
            m_controller.m_callLogDetailsToolbarViewController,
            std::max(34, m_controller.m_callLogDetailsToolbarViewController->sizeHint().height()));
        m_controller.m_callLogDetailsToolbarViewController->show();
    }
    m_controller.setCurrentContent(m_callLogDetailsViewController, m_controller.m_callLogDetailsToolbarViewController);
    m_currentlyOpenedCallLog = callLog;
}

void VQX3MainWindowCallLogs::didRemoveCallLogItem() {
    if (!m_controller.m_currentContentViewController) {
        return;
    }
    if (m_controller.m_currentContentViewController == m_callLogDetailsViewController) {
        switchToCallLogs();
    } else if (qobject_cast<VQX3NexboardViewController*>(m_controller.m_currentContentViewController.data())) {
        m_controller.switchToNexboard();
    }
}

void VQX3MainWindowCallLogs::closeCallLogDetails() {
    VQX3Log::debug("[%@] Called method: %@", VQX3MainWindowController::ClassName,
                   QStringLiteral("closeCallLogDetails"));
    showCallLogList();
}

void VQX3MainWindowCallLogs::showCallLogList() {
    if (m_controller.m_currentContentViewController &&
        m_controller.m_currentContentViewController == m_callLogDetailsViewController) {
        switchToCallLogs();
    }
}

void VQX3MainWindowCallLogs::updateCallLogBadge() {
    if (m_shouldClearMisseedCallLogBadge) {
        VQX3MainWindowHosts::callHistory().setMissedCallLogs(0);
        NotificationCenter::defaultCenter().post(VQX3CallLogManagerDidUpdateMissedCallLogsCountNotification);
        m_shouldClearMisseedCallLogBadge = false;
    }
}
