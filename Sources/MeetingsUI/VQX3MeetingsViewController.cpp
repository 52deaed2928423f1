#include "VQX3MeetingsViewController.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3MeetingDetailsViewController.h"
#include "VQX3MeetingRowDelegate.h"
#include "VQX3MeetingsListModel.h"
#include "VQX3NoCalendarsSelectedView.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Meetings/VQX3EWSProvider.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3RowList.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QStackedWidget>
#include <QVBoxLayout>

VQX3MeetingsViewController::VQX3MeetingsViewController(QWidget* parent) : VQX3NavigatingViewController(parent) {
    setObjectName(VQX3AutomationMeetingsViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuMeetingsItemTitle", "Meetings"));
    setAccessibleName(windowTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(7);
    auto* header =
        new VQX3ContentTabSectionHeaderView(VQX3ToolkitImages::imageNamed(QStringLiteral("next-meetings")),
                                            VQX3LocalizedString("VQX3MeetingsList.ListHeader", "Next Meetings"));
    header->setObjectName(VQX3AutomationMeetingsListHeaderViewIdentifier);
    header->setFixedHeight(VQX3FontExtension::scaledLength(28));
    header->setContentsMargins(10, 0, 10, 0);
    column->addWidget(header);

    m_stack = new QStackedWidget(this);
    m_stack->setContentsMargins(10, 0, 10, 0);
    m_tableView = new VQX3RowListView(m_stack);
    m_tableView->setObjectName(VQX3AutomationMeetingsTableViewIdentifier);
    m_tableView->setAccessibleName(VQX3LocalizedString("VQX3MeetingsList.ListHeader", "Next Meetings"));
    m_tableView->setFrameShape(QFrame::NoFrame);
    m_tableView->setSpacing(0);
    m_tableView->setUniformItemSizes(true);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_rowDelegate = new VQX3MeetingRowDelegate(m_tableView);
    m_rowDelegate->setCallOrigin(CallOrigin);
    QPointer<VQX3MeetingsViewController> guard(this);
    m_rowDelegate->setPushHandler([guard](QWidget* controller) {
        if (guard) {
            guard->shouldPushViewController(controller);
        } else {
            delete controller;
        }
    });
    m_tableView->setRowDelegate(m_rowDelegate);
    m_model = new VQX3MeetingsListModel(this);
    m_tableView->setModel(m_model);
    connect(m_tableView, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { openDetailsForRow(index.row()); });
    connect(m_tableView, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { openDetailsForRow(index.row()); });
    m_stack->addWidget(m_tableView);
    column->addWidget(m_stack, 1);

    m_meetingsToken = NotificationCenter::defaultCenter().addObserver(
        VQX3MeetingsManagerDidChangeMeetings, [this](const Notification&) {
            VQX3Log::info("[%@] Meetings data did change. Reloading table view. { Called from: %@ }", ClassName,
                          QStringLiteral("meetingsDidChange:"));
            meetingsDidChange();
        });
    meetingsDidChange();
}

VQX3MeetingsViewController::~VQX3MeetingsViewController() = default;

std::shared_ptr<VQX3EWSProvider> VQX3MeetingsViewController::meetingsManager() {
    return VQX3Container::defaultContainer()->component<VQX3EWSProvider>();
}

void VQX3MeetingsViewController::shouldOpenMeetingsCalendarFilter() {
    if (m_calendarFilterHandler) {
        m_calendarFilterHandler();
    }
}

int VQX3MeetingsViewController::numberOfRows() const { return std::max(1, m_model->rowCount()); }

QWidget* VQX3MeetingsViewController::placeholderView() const {
    return m_stack->currentWidget() == m_tableView ? nullptr : m_placeholder;
}

void VQX3MeetingsViewController::meetingsDidChange() {
    const auto manager = meetingsManager();
    m_model->setMeetings(manager ? manager->nextWeekMeetings() : QList<std::shared_ptr<VQX3Meeting>>());
    if (m_placeholder) {
        m_stack->removeWidget(m_placeholder);
        m_placeholder->deleteLater();
        m_placeholder = nullptr;
    }
    if (m_model->rowCount() > 0) {
        m_stack->setCurrentWidget(m_tableView);
        return;
    }
    if (manager && manager->selectedCalendars().isEmpty()) {
        m_placeholder = new VQX3NoCalendarsSelectedView(
            3, [this] { shouldOpenMeetingsCalendarFilter(); }, m_stack);
    } else {
        const bool unavailable = manager && manager->meetingsState() == VQX3EWSProvider::Unavailable;
        auto* placeholder = new VQX3PlaceholderView(
            unavailable ? VQX3LocalizedString("VQX3MeetingsList.NoMeetingsError", "Meetings are not available")
                        : VQX3LocalizedString("VQX3MeetingsList.NoMeetings",
                                              "No meetings! Now you can\n get some work done :)"),
            m_stack);
        placeholder->setAccessibleName(placeholder->text().simplified());
        m_placeholder = placeholder;
    }
    m_placeholder->setObjectName(m_placeholder->objectName().isEmpty() ? VQX3AutomationMeetingsPlaceholderViewIdentifier
                                                                       : m_placeholder->objectName());
    m_stack->addWidget(m_placeholder);
    m_stack->setCurrentWidget(m_placeholder);
}

void VQX3MeetingsViewController::openDetailsForRow(int row) {
    const auto meeting = m_model->meetingAt(row);
    if (!meeting) {
        return;
    }
    VQX3Log::info("[%@] Slecting details view controller for row: %@. { Called from: %@ }", ClassName,
                  QString::number(row), QStringLiteral("tableView:shouldSelectRow:"));
    shouldPushViewController(new VQX3MeetingDetailsViewController(meeting));
}

void VQX3MeetingsViewController::shouldPushViewController(QWidget* controller) {
    VQX3MeetingsScreenPresenter::present(this, navigationController(), controller);
}
