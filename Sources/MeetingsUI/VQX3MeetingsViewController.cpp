/*
 * Runs the list of the coming week's meetings and opens the details of a chosen row. Each change
 * notification leads to meetingsDidChange, which reads the meetings from the session's manager,
 * fills the model and then shows either the table or a fitting placeholder. A chosen row goes
 * through openDetailsForRow to the shared presenter. Requests to open the calendar filter go to
 * the delegate.
 */
#include "VQX3MeetingsViewController.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3MeetingDetailsViewController.h"
#include "VQX3MeetingItemViewController.h"
#include "VQX3MeetingRowDelegate.h"
#include "VQX3MeetingsListModel.h"
#include "VQX3MeetingsView.h"
#include "VQX3NoCalendarsSelectedView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QVBoxLayout>

// The dynamic_cast finds out whether the delegate is also a QObject; only then can its deletion be
// noticed.
VQX3MeetingsViewController::VQX3MeetingsViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                       VQX3MeetingsViewControllerDelegate* delegate, QWidget* parent)
    : VQX3NavigatingViewController(parent), m_delegate(delegate), m_delegateObject(dynamic_cast<QObject*>(delegate)),
      m_delegateIsObject(m_delegateObject), m_session(std::move(session)) {
    setObjectName(VQX3AutomationMeetingsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuMeetingsItemTitle", "Meetings"));
    setAccessibleName(windowTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_meetingsView = new VQX3MeetingsView(this);
    column->addWidget(m_meetingsView);
    VQX3RowListView* table = m_meetingsView->tableView();
    m_rowDelegate = new VQX3MeetingRowDelegate(m_session, table);
    m_rowDelegate->setCallOrigin(CallOrigin);
    m_rowDelegate->setItemDelegate(this);
    table->setRowDelegate(m_rowDelegate);
    m_model = new VQX3MeetingsListModel(this);
    table->setModel(m_model);
    connect(table, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { openDetailsForRow(index.row()); });
    connect(table, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openDetailsForRow(index.row()); });

    m_meetingsToken = NotificationCenter::defaultCenter().addObserver(
        VQX3MeetingsManagerDidChangeMeetings, [this](const Notification&) {
            VQX3Log::info("[%@] Meetings data did change. Reloading table view. { Called from: %@ }", ClassName,
                          QStringLiteral("meetingsDidChange:"));
            meetingsDidChange();
        });
    // The notification reports later changes only, so the first fill is done here. It must come
    // after the view and the model are made, as it uses both.
    meetingsDidChange();
}

VQX3MeetingsViewController::~VQX3MeetingsViewController() = default;

// Asked from the session each time and not stored; callers must handle null.
std::shared_ptr<VQX3EWSProvider> VQX3MeetingsViewController::meetingsManager() const {
    return m_session->meetingsManager();
}

// m_delegateObject is null both for a deleted QObject and for a delegate that never was one, and
// m_delegateIsObject tells them apart. The second kind is returned as it is and must outlive this
// controller.
VQX3MeetingsViewControllerDelegate* VQX3MeetingsViewController::delegate() const {
    // A delegate that is a QObject is forgotten once its object is gone.
    return m_delegateIsObject && m_delegateObject.isNull() ? nullptr : m_delegate;
}

void VQX3MeetingsViewController::shouldOpenMeetingsCalendarFilter() {
    if (auto* target = delegate()) {
        target->shouldOpenMeetingsCalendarFilter();
    }
}

VQX3RowListView* VQX3MeetingsViewController::tableView() const { return m_meetingsView->tableView(); }

// The placeholder counts as one row: 0 meetings give 1, 5 meetings give 5.
int VQX3MeetingsViewController::numberOfRows() const { return std::max(1, m_model->rowCount()); }

QWidget* VQX3MeetingsViewController::placeholderView() const { return m_meetingsView->placeholderView(); }

QWidget* VQX3MeetingsViewController::emptyListView() {
    const auto manager = meetingsManager();
    // Only a manager that reports Unavailable gives the error text; with no manager at all the
    // plain "No meetings" text is used.
    const bool unavailable = manager && manager->meetingsState() == VQX3EWSProvider::Unavailable;
    auto* placeholder = new VQX3PlaceholderView(
        unavailable
            ? VQX3LocalizedString("VQX3MeetingsList.NoMeetingsError", "Meetings are not available")
            : VQX3LocalizedString("VQX3MeetingsList.NoMeetings", "No meetings! Now you can\n get some work done :)"));
    // simplified turns the line break and the space after it into one space, so a screen reader
    // gets "Now you can get some work done".
    placeholder->setAccessibleName(placeholder->text().simplified());
    placeholder->setObjectName(VQX3AutomationMeetingsPlaceholderViewIdentifier);
    return placeholder;
}

QWidget* VQX3MeetingsViewController::noCalendarsSelectedListView() {
    return new VQX3NoCalendarsSelectedView(3, [this] { shouldOpenMeetingsCalendarFilter(); });
}

void VQX3MeetingsViewController::meetingsDidChange() {
    const auto manager = meetingsManager();
    const auto meetings = manager ? manager->nextWeekMeetings() : QList<std::shared_ptr<VQX3Meeting>>();
    for (const auto& meeting : meetings) {
        VQX3Log::info("[%@] Updating meeting item view control with meeting: %@", ClassName,
                      meeting ? meeting->primaryKey() : QString());
    }
    // Must come before the row count is read, since that count decides between table and
    // placeholder.
    m_model->setMeetings(meetings);
    if (m_model->rowCount() > 0) {
        m_meetingsView->setPlaceholderView(nullptr);
        return;
    }
    // An empty calendar selection is tested first, so its view wins even when the manager is
    // Unavailable. Without a manager emptyListView is used. Each change that leaves the list empty
    // builds a new placeholder, and setPlaceholderView disposes of the previous one.
    m_meetingsView->setPlaceholderView(manager && manager->selectedCalendars().isEmpty() ? noCalendarsSelectedListView()
                                                                                         : emptyListView());
}

void VQX3MeetingsViewController::openDetailsForRow(int row) {
    // An out-of-range row or a null entry gives null, and nothing is opened.
    const auto meeting = m_model->meetingAt(row);
    if (!meeting) {
        return;
    }
    VQX3Log::info("[%@] Slecting details view controller for row: %@. { Called from: %@ }", ClassName,
                  QString::number(row), QStringLiteral("tableView:shouldSelectRow:"));
    // Made without a parent; the presenter either pushes it on the navigation stack or makes it a
    // window owned by this controller.
    shouldPushViewController(new VQX3MeetingDetailsViewController(m_session, meeting));
}

void VQX3MeetingsViewController::shouldPushViewController(QWidget* controller) {
    VQX3MeetingsScreenPresenter::present(this, navigationController(), controller);
}
