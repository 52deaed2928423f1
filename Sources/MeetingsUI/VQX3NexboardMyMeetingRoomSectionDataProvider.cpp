/*
 * Builds the dashboard's column of meeting actions: starting one's own meeting, joining another,
 * the cloud dashboard or sign-in, and the portal. setupRowViews() makes the rows anew when the
 * portal's resources arrive or the cloud connection changes, and keeps the start row while its
 * conditions hold. Mouse, keyboard and screen reader presses meet in rowPressed(), which chooses
 * the action by the row's object name. Actions that open a screen use the push handler and those
 * that open a link use the URL opener, each with a default when none is set.
 */
#include "VQX3NexboardMyMeetingRoomSectionDataProvider.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3JoinMeetingViewController.h"
#include "VQX3MeetingsTheme.h"
#include "VQX3VerdakJoinMeetingActionViewController.h"
#include "VQX3VerdakMyMeetingDetailsViewController.h"
#include "VQX3VerdakStartMyMeetingItemViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/MainWindow/VQX3PrukLoginButtonItemView.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QUrl>
#include <QVBoxLayout>

// The rows' item views report their presses here.
class VQX3NexboardMyMeetingRoomSectionDataProvider::ClickDelegate : public VQX3MouseClickHandlerViewDelegate {
public:
    explicit ClickDelegate(VQX3NexboardMyMeetingRoomSectionDataProvider* owner) : m_owner(owner) {}
    // The item view's parent is its row, because createRowView() puts the item into the row's
    // layout. An item placed deeper would report a widget that rowPressed() does not know.
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView* view) override {
        if (m_owner && view) {
            m_owner->rowPressed(view->parentWidget());
        }
    }

private:
    // Held weakly because the delegate is shared and can outlive the section; a late press then
    // does nothing.
    QPointer<VQX3NexboardMyMeetingRoomSectionDataProvider> m_owner;
};

namespace {
// A row as a screen reader sees it: a button whose press action presses the row.
class AccessibleSectionRow : public QAccessibleWidget {
public:
    explicit AccessibleSectionRow(VQX3NexboardSectionRowView* row) : QAccessibleWidget(row, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    // The cast holds because sectionRowFactory() creates this interface for section rows alone.
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            static_cast<VQX3NexboardSectionRowView*>(widget())->press();
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// Returning null lets Qt go on to its other factories, so unrelated widgets keep their usual
// interface. The focus policy is the mark that createRowView() sets on rows whose item takes the
// focus itself.
QAccessibleInterface* sectionRowFactory(const QString&, QObject* object) {
    // A row whose item is a button of its own is not one again.
    if (auto* row = qobject_cast<VQX3NexboardSectionRowView*>(object); row && row->focusPolicy() != Qt::NoFocus) {
        return new AccessibleSectionRow(row);
    }
    return nullptr;
}
} // namespace

VQX3NexboardSectionRowView::VQX3NexboardSectionRowView(std::function<void(QWidget*)> press, QWidget* parent)
    : QWidget(parent), m_press(std::move(press)) {
    // The static's initializer runs once, with the first row built, so the factory is in place
    // before a screen reader can ask for a row.
    static const bool installed = [] {
        QAccessible::installFactory(&sectionRowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // Makes the row reachable by Tab and by click; createRowView() takes this back for items with
    // a focus of their own.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// The row passes itself on, so the receiver can tell which one was pressed.
void VQX3NexboardSectionRowView::press() {
    if (m_press) {
        m_press(this);
    }
}

// Return, Enter and Space press the row as they would a button. Other keys go to the base class,
// which leaves them to the parent, so Tab and shortcuts keep working.
void VQX3NexboardSectionRowView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        press();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

VQX3NexboardMyMeetingRoomSectionDataProvider::VQX3NexboardMyMeetingRoomSectionDataProvider(
    std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : QWidget(parent), m_clickDelegate(std::make_shared<ClickDelegate>(this)), m_session(std::move(session)) {
    setObjectName(VQX3AutomationNexboardMyMeetingRoomSectionDataProviderIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3MyMeetingRoom", "Lorimel Meetings"));
    // Every row holds its item 10 points in from both sides and 5 below its top.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Comes after the column is set, since rows are added through layout(). The click delegate and
    // the session it uses are ready from the initializer list.
    setupRowViews();
    m_resourcesToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification, [this](const Notification&) { setupRowViews(); },
        this);
    m_cloudToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CloudManagerDidChangeConnectionStatusNotification, [this](const Notification&) { setupRowViews(); }, this);
}

VQX3NexboardMyMeetingRoomSectionDataProvider::~VQX3NexboardMyMeetingRoomSectionDataProvider() = default;

// Wraps an item in a row, appends it to the column and registers it for presses. The name is more
// than a label: rowPressed() picks the action by it.
QWidget* VQX3NexboardMyMeetingRoomSectionDataProvider::createRowView(const QString& name, QWidget* itemView) {
    QPointer<VQX3NexboardMyMeetingRoomSectionDataProvider> guard(this);
    auto* row = new VQX3NexboardSectionRowView(
        [guard](QWidget* pressed) {
            if (guard) {
                guard->rowPressed(pressed);
            }
        },
        this);
    row->setObjectName(name);
    // The row is what takes the focus and what a screen reader meets, so it takes over the item's
    // texts. They are copied once, so they have to be set on the item before this call.
    row->setAccessibleName(itemView->accessibleName());
    row->setAccessibleDescription(itemView->accessibleDescription());
    row->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
    // An item that can take the focus acts as the button. Without this Tab would stop twice and a
    // screen reader would find a button inside a button.
    if (itemView->focusPolicy() != Qt::NoFocus) {
        row->setFocusPolicy(Qt::NoFocus);
    }
    auto* margins = new QVBoxLayout(row);
    margins->setContentsMargins(RowMargin, 5, RowMargin, 0);
    // Adding the item also makes the row its parent, which ClickDelegate relies on to find the
    // row.
    margins->addWidget(itemView);
    layout()->addWidget(row);
    m_rowViews << row;
    return row;
}

QWidget* VQX3NexboardMyMeetingRoomSectionDataProvider::makeRow(const QString& name, const QString& title,
                                                               const QString& image) {
    auto* item = VQX3LabelButtonItemView::viewWithTitle(title, VQX3ToolkitImages::imageNamed(image), m_clickDelegate);
    return createRowView(name, item);
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::rowPressed(QWidget* row) {
    // Rows of an earlier build live on until their deferred deletion but are no longer in the
    // list, so a late press on one is dropped here. The start row is not in the list either; its
    // own item handles it.
    if (!row || !m_rowViews.contains(row)) {
        return;
    }
    const QString name = row->objectName();
    if (name == VQX3AutomationNexboardGoToPortalRowIdentifier) {
        goToPortal();
    } else if (name == VQX3AutomationNexboardJoinOtherMeetingRowIdentifier) {
        joinOtherMeeting();
    } else if (name == VQX3AutomationNexboardPrukDashboardRowIdentifier) {
        openPrukDashboard();
    } else if (name == VQX3AutomationNexboardPrukLoginRowIdentifier) {
        prukLogin();
    }
}

// Replaces the listed rows in the fixed order join, cloud, portal, and adds or removes the start
// row at the top. It can run at any time, also from within a press.
void VQX3NexboardMyMeetingRoomSectionDataProvider::setupRowViews() {
    // A row may be the one being pressed: it goes once its event is over.
    for (auto* row : std::as_const(m_rowViews)) {
        // Hidden at once, so that old and new rows are not visible together while the deletion is
        // pending.
        row->hide();
        layout()->removeWidget(row);
        row->deleteLater();
    }
    m_rowViews.clear();
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    const auto conferencing = portal ? portal->portalConferencingConfiguration() : nullptr;
    // The start row needs a connected portal and at least one virtual room; without a
    // configuration there is none.
    const bool startRow = portal && portal->isConnected() && conferencing && !conferencing->virtualRooms().isEmpty();
    // An existing start row is left alone, so its item keeps its state across rebuilds. The row is
    // made or removed when the condition changes.
    if (startRow && !m_startMyMeetingRowView) {
        // The start item, 5 points below the row's top.
        m_startMyMeetingRowView = new QWidget(this);
        m_startMyMeetingRowView->setObjectName(VQX3AutomationNexboardStartMyMeetingRowIdentifier);
        m_startMyMeetingRowView->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
        auto* margins = new QVBoxLayout(m_startMyMeetingRowView);
        margins->setContentsMargins(RowMargin, 5, RowMargin, 0);
        // The row is the item's parent, so deleting the row takes the item with it.
        m_startMyMeetingItemViewController =
            new VQX3VerdakStartMyMeetingItemViewController(m_session, this, m_startMyMeetingRowView);
        margins->addWidget(m_startMyMeetingItemViewController);
        // Index 0 keeps it above the other rows, which are appended below.
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_startMyMeetingRowView);
    } else if (!startRow && m_startMyMeetingRowView) {
        delete m_startMyMeetingRowView.data();
    }
    if (m_startMyMeetingItemViewController) {
        // Runs for a new item and a kept one alike, so a kept row follows a change in the virtual
        // rooms.
        m_startMyMeetingItemViewController->updateSelectedVirtualRoom();
    }
    makeRow(VQX3AutomationNexboardJoinOtherMeetingRowIdentifier,
            VQX3LocalizedString("VQX3JoinMeeting.joinItem.title", "Join Lorimel Meeting"),
            QStringLiteral("nexboard_joinmeeting"));
    addPrukRowView();
    // Without a portal address there is nothing to open, so the row is left out. goToPortal()
    // reads the setting again when pressed.
    if (!VQX3MeetingsSettings::ofClient(m_session->client()).conferencePortalUri.isEmpty()) {
        makeRow(VQX3AutomationNexboardGoToPortalRowIdentifier,
                VQX3LocalizedString("VQX3GoToMyMeetingPortal", "Go to My Meeting Portal"),
                QStringLiteral("nexboard_gotoportal"));
    }
    // Told last, when the column holds its final rows and the section's height can be taken from
    // them.
    if (m_didUpdate) {
        m_didUpdate();
    }
}

// Adds at most one row. No cloud manager or a disabled one gives none, a connection gives the
// dashboard, and otherwise the sign-in row depends on whether an account is known.
void VQX3NexboardMyMeetingRoomSectionDataProvider::addPrukRowView() {
    const auto cloud = m_session->cloudManager();
    if (!cloud || !cloud->isEnabled()) {
        return;
    }
    const QString image = QStringLiteral("nexboard_pruk");
    if (cloud->isConnected()) {
        m_prukRowView = makeRow(VQX3AutomationNexboardPrukDashboardRowIdentifier,
                                VQX3LocalizedString("kVQX3NexboardPrukDashboard", "Glimra Dashboard"), image);
        return;
    }
    if (!cloud->accountExists()) {
        m_prukRowView = makeRow(VQX3AutomationNexboardPrukLoginRowIdentifier,
                                VQX3LocalizedString("kVQX3NexboardPrukLogin", "Glimra Sign in / Sign up"), image);
        return;
    }
    // A known account: the sign-in row says so under its title.
    auto* item = VQX3PrukLoginButtonItemView::viewWithTitle(
        VQX3LocalizedString("kVQX3NexboardPrukLoginShort", "Glimra Sign in"),
        VQX3LocalizedString("kVQX3NexboardPrukAccountExists", "You have an account! Sign in to use Glimra"),
        VQX3ToolkitImages::imageNamed(image), m_clickDelegate);
    // Has the same name as the row for users without an account, so both lead to prukLogin().
    // makeRow() is passed over because the item here is of another kind, with a second line of
    // text.
    m_prukRowView = createRowView(VQX3AutomationNexboardPrukLoginRowIdentifier, item);
}

// The address is put together from its parts, so the cloud manager has to supply a bare host name.
void VQX3NexboardMyMeetingRoomSectionDataProvider::openPrukDashboard() {
    const auto cloud = m_session->cloudManager();
    QUrl dashboard;
    dashboard.setScheme(QStringLiteral("https"));
    dashboard.setHost(cloud ? cloud->vornuCloudGlimraUri() : QString());
    dashboard.setPath(QStringLiteral("/glimra/dashboard"));
    // Covers a missing cloud manager, an empty host and one that QUrl rejects.
    if (dashboard.host().isEmpty() || !dashboard.isValid()) {
        VQX3Log::warn("[%@] No cloud collaboration host to open the dashboard of", ClassName);
        return;
    }
    if (m_urlOpener) {
        m_urlOpener(dashboard);
    } else {
        VQX3MainWindowHosts::links().openURL(dashboard);
    }
}

// Starts the sign-in and leaves the row as it is; the row is replaced when a connection status
// notification calls setupRowViews().
void VQX3NexboardMyMeetingRoomSectionDataProvider::prukLogin() {
    if (const auto cloud = m_session->cloudManager()) {
        cloud->requestAuthentication();
    }
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::joinOtherMeeting() {
    NotificationCenter::defaultCenter().post(VQX3VerdakJoinMeetingActionViewController::JoinLorimelMeetingUpdate);
    // Made without a parent and not kept here, so the push handler or the presenter has to take
    // charge of it. The settings below are made before it is handed over.
    auto* join = new VQX3JoinMeetingViewController(m_session);
    join->setVirtualRoomAccessAllowed(false);
    join->setWindowTitle(VQX3LocalizedString("kVQX3NexboardJoinLorimelMeeting", "Join Lorimel Meeting"));
    if (m_pushHandler) {
        m_pushHandler(join);
    } else {
        VQX3MeetingsScreenPresenter::present(this, nullptr, join);
    }
}

// No row name in rowPressed() leads here, so it is for direct callers. The details screen is
// handed over in the same way as the join screen.
void VQX3NexboardMyMeetingRoomSectionDataProvider::showMyMeetingRoomDetails() {
    auto* details = new VQX3VerdakMyMeetingDetailsViewController(m_session);
    if (m_pushHandler) {
        m_pushHandler(details);
    } else {
        VQX3MeetingsScreenPresenter::present(this, nullptr, details);
    }
}

// The setting may have changed since the row was built, so it is checked again. An empty or
// malformed address ends the press quietly.
void VQX3NexboardMyMeetingRoomSectionDataProvider::goToPortal() {
    const QUrl portal(VQX3MeetingsSettings::ofClient(m_session->client()).conferencePortalUri);
    if (!portal.isValid() || portal.isEmpty()) {
        return;
    }
    if (m_urlOpener) {
        m_urlOpener(portal);
    } else {
        VQX3MainWindowHosts::links().openURL(portal);
    }
}
