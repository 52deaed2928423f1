#pragma once

#include "VQX3CallHistorySession.h"
#include "VQX3CallLogDetailsToolbarViewController.h"
#include "VQX3CallLogDetailsViewController.h"
#include "VQX3CallLogItem.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class VQX3CallLogsManager;

class QStackedWidget;
class VQX3CallLogsListView;

inline const QString VQX3AutomationCallLogsListViewControllerIdentifier =
    QStringLiteral("VQX3AutomationCallLogsListViewControllerIdentifier");

// The call-history list of the main window. An entry's details open over the list
// with the details toolbar above them (the portal details for a past portal
// meeting); the back button, or the entry leaving the history, returns to the list.
class VQX3CallLogsListViewController : public QWidget,
                                       public VQX3CallLogDetailsViewControllerDelegate,
                                       public VQX3CallLogDetailsToolbarDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogsListViewController");
    // The list of the signed-in user's call log: the session's current one, asked at
    // each use (none while signed out), or `manager` while it lives when given (a test's
    // own log, held weakly). The rows and the details screens work on the session's
    // calls and contacts.
    VQX3CallLogsListViewController(std::shared_ptr<VQX3CallLogsManager> manager,
                                   std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent = nullptr);
    ~VQX3CallLogsListViewController() override;

    VQX3CallLogsListView* listView() const { return m_listView; }
    // The details screen shown, or none while the list shows.
    QWidget* currentDetails() const { return m_details; }
    // Opens an entry's details: on the main window's own details screen while there is
    // one, else over this list.
    void detailsForCallLogItem(const VQX3CallLogItemPtr& item);

    void closeCallLogDetails() override;
    void didRemoveCallLogItem() override;

private:
    const std::weak_ptr<VQX3CallLogsManager> m_givenManager;
    const std::shared_ptr<VQX3CallHistorySession> m_session;
    VQX3CallLogsListView* m_listView = nullptr;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_detailsPage = nullptr;
    QPointer<QWidget> m_details;
    VQX3CallLogDetailsToolbarViewController* m_toolbar = nullptr;
};
