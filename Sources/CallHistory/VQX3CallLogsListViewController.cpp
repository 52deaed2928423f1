/*
 * Switches a stacked widget between two pages, the call list and a details page made of a toolbar
 * with a details screen under it. Choosing an entry in the list reaches detailsForCallLogItem
 * through the details handler; unless the main window takes the entry, a details screen is built
 * for it and put on the second page. The toolbar and the details screens get this object as their
 * delegate, and closing or removal both end in closeCallLogDetails.
 */
#include "VQX3CallLogsListViewController.h"

#include "VQX3CallHistoryInstall.h"
#include "VQX3CallLogsListView.h"
#include "VQX3CallLogsManager.h"
#include "VQX3PortalCallLogDetailsViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/Toolkit/VQX3NSViewExtension.h"
#include "Platform/Foundation/SharedInstances.h"

#include <QStackedWidget>
#include <QVBoxLayout>

VQX3CallLogsListViewController::VQX3CallLogsListViewController(std::shared_ptr<VQX3CallLogsManager> manager,
                                                               std::shared_ptr<VQX3CallHistorySession> session,
                                                               QWidget* parent)
    : QWidget(parent), m_givenManager(manager), m_session(std::move(session)) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationCallLogsListViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuHistoryItemTitle", "History"));
    // The list is kept across sign-outs: while no one is signed in (or the history is
    // still loading) it shows its loading placeholder, and each sign-in's history once
    // it has one.
    m_stack = new QStackedWidget(this);
    m_listView = new VQX3CallLogsListView(std::move(manager), m_session, m_stack);
    m_stack->addWidget(m_listView);
    m_detailsPage = new QWidget(m_stack);
    auto* column = new QVBoxLayout(m_detailsPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_toolbar = new VQX3CallLogDetailsToolbarViewController(this, m_detailsPage);
    column->addWidget(m_toolbar);
    m_stack->addWidget(m_detailsPage);
    VQX3NSViewExtension::fitView(m_stack);
    // The handler is stored in the list view, so it checks a guarded pointer instead of relying on
    // this object still being there.
    QPointer<VQX3CallLogsListViewController> guard(this);
    m_listView->setDetailsHandler([guard](const VQX3CallLogItemPtr& item) {
        if (guard) {
            guard->detailsForCallLogItem(item);
        }
    });
}

VQX3CallLogsListViewController::~VQX3CallLogsListViewController() = default;

void VQX3CallLogsListViewController::detailsForCallLogItem(const VQX3CallLogItemPtr& item) {
    if (!item || !m_stack) {
        return;
    }
    if (VQX3CallHistoryInstall::openCallLogDetailsInMainWindow(item)) {
        return;
    }
    // The previous screen goes before the next is built, so the page's layout holds one at most.
    // Deleting clears the QPointer, and a null one is fine here.
    delete m_details;
    if (item->isVerdakConferenceAvailable()) {
        auto* portal =
            new VQX3PortalCallLogDetailsViewController(m_givenManager.lock(), item, m_session, m_detailsPage);
        portal->setDelegate(this);
        m_details = portal;
    } else {
        auto* details = new VQX3CallLogDetailsViewController(item, m_session, m_detailsPage);
        details->setDelegate(this);
        m_details = details;
    }
    m_detailsPage->layout()->addWidget(m_details);
    m_stack->setCurrentWidget(m_detailsPage);
}

void VQX3CallLogsListViewController::closeCallLogDetails() {
    if (!m_stack) {
        return;
    }
    m_stack->setCurrentWidget(m_listView);
    if (m_details) {
        // The call can come from the details screen itself as its delegate, so deletion waits for
        // the event loop while currentDetails reports none at once.
        m_details->deleteLater();
        m_details = nullptr;
    }
}

void VQX3CallLogsListViewController::didRemoveCallLogItem() { closeCallLogDetails(); }
