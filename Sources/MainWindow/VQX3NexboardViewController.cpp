/*
 * Shows the enabled sections of the signed-in user's layout as a scrolled column and passes the
 * sections' requests on to the delegate or the navigation controller. A change of the settings,
 * the configuration or the cloud connection reads the model again and rebuilds the whole column;
 * no section is updated in place here. Saves made from this screen carry an identifier, and a
 * notification with that identifier in its userInfo causes no rebuild.
 */
#include "VQX3NexboardViewController.h"

#include "VQX3NexboardSectionContainerView.h"
#include "VQX3NexboardSettingsStore.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/SignIn/VQX3CloudManager.h"

#include "VQX3MainWindowSession.h"

#include <QScrollArea>
#include <QVBoxLayout>

VQX3NexboardViewController::VQX3NexboardViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                       VQX3NexboardViewControllerDelegate* delegate, void*,
                                                       QWidget* parent)
    : VQX3NavigatingViewController(parent), m_session(std::move(session)), m_delegate(delegate) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationNexboardViewIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuNexboardItemTitle", "Nexboard"));
    setAccessibleName(windowTitle());
    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(VQX3AutomationNexboardScrollViewIdentifier);
    // The sections' rows and buttons take the keyboard focus; the area around them none.
    m_scrollView->setFocusPolicy(Qt::NoFocus);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setWidgetResizable(true);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    m_column->setObjectName(VQX3AutomationNexboardColumnIdentifier);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);
    // The stretch stays the last item of the layout and takes up the spare height, which keeps the
    // sections at the top. updateModelAndTableView relies on it when it inserts at count() - 1.
    m_columnLayout->addStretch(1);
    m_scrollView->setWidget(m_column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scrollView);
    // The sections hang from the column's top over the plain background: when the dashboard
    // changes height (the call stack comes or goes under it), what was drawn stays where it
    // was and only the strip it gains is drawn anew. Nothing drawn by these may depend on
    // the dashboard's height.
    for (QWidget* part :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(m_scrollView), m_scrollView->viewport(), m_column}) {
        part->setAttribute(Qt::WA_StaticContents);
    }

    auto& center = NotificationCenter::defaultCenter();
    auto rebuild = [this](const Notification& notification) { nexboardSettingsDidChangeNotification(notification); };
    for (const QString& name :
         {VQX3NexboardSettingsDidChangeNotification, VQXLClientReceivedNewConfigurationNotification,
          VQX3CloudManagerDidChangeConnectionStatusNotification}) {
        m_observers.push_back(center.addObserver(name, rebuild, this));
    }
    // The first build comes last because it needs the column and its layout in place.
    updateModelAndTableView();
}

VQX3NexboardViewController::~VQX3NexboardViewController() { *m_alive = false; }

void VQX3NexboardViewController::nexboardSettingsDidChangeNotification(const Notification& notification) {
    // The key's presence is enough, its value is not read. Such a change came from this screen,
    // which already shows it, and a rebuild would replace the section views for nothing.
    if (notification.userInfo.contains(VQX3NexboardViewControllerNotificationIndetifier)) {
        return;
    }
    updateModelAndTableView();
}

void VQX3NexboardViewController::updateModelAndTableView() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("updateModelAndTableView"),
                   ClassName);
    m_settingsModel = VQX3NexboardSettingsStore::settingsModelOfSignedInUser(*m_session);
    for (const auto& view : std::as_const(m_sectionViews)) {
        if (view) {
            // deleteLater leaves the old view in the column until the event loop runs again.
            // Hiding it takes it out of the layout's space at once, so old and new sections are
            // not shown together. The delay also lets a view whose own event led here finish
            // handling it.
            view->hide();
            view->deleteLater();
        }
    }
    m_sectionViews.clear();
    m_shownSections.clear();
    for (const auto& section : m_settingsModel->sectionModels()) {
        if (!section->enabled()) {
            continue;
        }
        QWidget* view = nullptr;
        const qint64 type = section->sectionType();
        // Types from MeetingsSection to MyMeetingRoomSection get their rows from makeSection, and
        // without rows they get no view. A type outside that range gets a container with null rows
        // instead. The test compares numbers, so a new built-in type must lie between these two to
        // reach makeSection.
        if (type < VQX3NexboardSectionModel::MeetingsSection || type > VQX3NexboardSectionModel::MyMeetingRoomSection) {
            view = new VQX3NexboardSectionContainerView(section, this, nullptr, m_column);
        } else if (QWidget* rows = VQX3NexboardSections::makeSection(section, this, m_column)) {
            view = new VQX3NexboardSectionContainerView(section, this, rows, m_column);
        }
        // Both lists grow together, even when the view is null, so that an index means the same
        // section in each. With three enabled sections of which the second has no rows,
        // shownSections has three entries, sectionViews holds view, null, view, and the column
        // gains two widgets.
        m_shownSections.append(section);
        m_sectionViews.append(view);
        if (view) {
            // Inserts just before the stretch, which keeps the model's order: with only the
            // stretch present count() is 1 and the view goes to 0, the next one to 1.
            m_columnLayout->insertWidget(m_columnLayout->count() - 1, view);
        }
    }
    ++m_buildCount;
}

QList<VQX3NexboardSectionModelPtr> VQX3NexboardViewController::shownSections() const { return m_shownSections; }

// The list may hold null entries, for sections without a view or views already destroyed, so
// callers must check each one.
QList<QWidget*> VQX3NexboardViewController::sectionViews() const {
    QList<QWidget*> views;
    for (const auto& view : m_sectionViews) {
        views.append(view.data());
    }
    return views;
}

// Saves the whole model and takes no scope as an argument, so the new scope must already be in
// m_settingsModel. Without a user extension the change is logged and not saved.
void VQX3NexboardViewController::calendarScopeDidChange() {
    if (!m_settingsModel || m_settingsModel->userExtension().isEmpty()) {
        VQX3Log::error("[%@] can't save calendar scope change, because userExtension is nil.", ClassName);
        return;
    }
    VQX3NexboardSettingsStore::saveSettingsModel(*m_session, m_settingsModel,
                                                 VQX3NexboardViewControllerNotificationIndetifier);
}

// The switch runs later, by which time this screen may be gone. The block therefore captures no
// this, only copies, and gives up once m_alive has expired along with the controller. Section
// types other than the three below have no tab here and do nothing.
void VQX3NexboardViewController::shouldSwitchToTabForSectionType(qint64 sectionType) {
    std::weak_ptr<bool> alive = m_alive;
    auto* delegate = m_delegate;
    dispatchAfter(0.1, this, [alive, delegate, sectionType] {
        if (alive.expired() || !delegate) {
            return;
        }
        switch (sectionType) {
        case VQX3NexboardSectionModel::MeetingsSection:
            delegate->switchToCalendarTab();
            break;
        case VQX3NexboardSectionModel::MessagesSection:
            delegate->switchToMessagingTab();
            break;
        case VQX3NexboardSectionModel::HistorySection:
            delegate->switchToCallLogsTab();
            break;
        default:
            break;
        }
    });
}

// Does nothing when the screen is null or this controller is not inside a navigation controller.
void VQX3NexboardViewController::shouldPushViewController(QWidget* screen) {
    if (auto* navigation = navigationController(); navigation && screen) {
        navigation->pushViewController(screen);
    }
}

// Unlike a tab switch, this request and the one below reach the delegate at once, within the
// section's own call.
void VQX3NexboardViewController::shouldOpenCalendarFilter() {
    if (m_delegate) {
        m_delegate->showNexboardCalendarFilter();
    }
}

void VQX3NexboardViewController::sectionDidOpenCallLogDetails() {
    if (m_delegate) {
        m_delegate->nexboardViewControllerDidOpenCallLogDetails();
    }
}
