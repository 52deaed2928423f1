#include "VQX3NexboardMyMeetingRoomSectionDataProvider.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3JoinMeetingViewController.h"
#include "VQX3MeetingsTheme.h"
#include "VQX3VerdakJoinMeetingActionViewController.h"
#include "VQX3VerdakMyMeetingDetailsViewController.h"
#include "VQX3VerdakStartMyMeetingItemViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/MainWindow/VQX3PrukLoginButtonItemView.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QUrl>
#include <QVBoxLayout>

// The sign-in row with a description reports its presses here.
class VQX3NexboardMyMeetingRoomSectionDataProvider::ClickDelegate : public VQX3MouseClickHandlerViewDelegate {
public:
    explicit ClickDelegate(VQX3NexboardMyMeetingRoomSectionDataProvider* owner) : m_owner(owner) {}
    void mouseClickHandlerViewDidMousePress(VQX3MouseClickHandlerView*) override {
        if (m_owner) {
            m_owner->prukLogin();
        }
    }

private:
    QPointer<VQX3NexboardMyMeetingRoomSectionDataProvider> m_owner;
};

namespace {
std::shared_ptr<VQX3CloudManager> cloudManager() {
    return VQX3Container::defaultContainer()->component<VQX3CloudManager>();
}
} // namespace

VQX3NexboardMyMeetingRoomSectionDataProvider::VQX3NexboardMyMeetingRoomSectionDataProvider(QWidget* parent)
    : QWidget(parent), m_clickDelegate(std::make_shared<ClickDelegate>(this)) {
    setObjectName(VQX3AutomationNexboardMyMeetingRoomSectionDataProviderIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3MyMeetingRoom", "Lorimel Meetings"));
    // Every row sits 10 points in from both sides.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(RowMargin, 0, RowMargin, 0);
    column->setSpacing(0);
    setupRowViews();
    m_resourcesToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification, [this](const Notification&) { setupRowViews(); },
        this);
    m_cloudToken = NotificationCenter::defaultCenter().addObserver(
        VQX3CloudManagerDidChangeConnectionStatusNotification, [this](const Notification&) { setupRowViews(); }, this);
}

VQX3NexboardMyMeetingRoomSectionDataProvider::~VQX3NexboardMyMeetingRoomSectionDataProvider() = default;

VQX3HoverButton* VQX3NexboardMyMeetingRoomSectionDataProvider::makeRow(const QString& name, const QString& title,
                                                                       const QString& image) {
    auto* row = new VQX3HoverButton(this);
    row->setObjectName(name);
    row->setButtonTitle(title);
    row->setNormalImage(VQX3ToolkitImages::imageNamed(image));
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->setHorizontalTitleMargin(10);
    row->setNormalTitleColor(VQX3MeetingsTheme::color("VQX3BlueGray"));
    row->setHoverTitleColor(VQX3MeetingsTheme::color("VQX3MidOrange"));
    row->setFont(VQX3MeetingsTheme::font("VQX3HelveticaNeue", "VQX3DefaultLargeFontSize"));
    row->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
    row->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(row);
    m_rowViews << row;
    return row;
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::setupRowViews() {
    // A row may be the one being pressed: it goes once its event is over.
    for (auto* row : std::as_const(m_rowViews)) {
        row->hide();
        layout()->removeWidget(row);
        row->deleteLater();
    }
    m_rowViews.clear();
    const auto portal = VQX3UnifiedPortalManager::current();
    const auto conferencing = portal ? portal->portalConferencingConfiguration() : nullptr;
    const bool startRow = portal && portal->isConnected() && conferencing && !conferencing->virtualRooms().isEmpty();
    if (startRow && !m_startMyMeetingRowView) {
        // The start item, 5 points below the row's top.
        m_startMyMeetingRowView = new QWidget(this);
        m_startMyMeetingRowView->setObjectName(VQX3AutomationNexboardStartMyMeetingRowIdentifier);
        m_startMyMeetingRowView->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
        auto* margins = new QVBoxLayout(m_startMyMeetingRowView);
        margins->setContentsMargins(0, 5, 0, 0);
        m_startMyMeetingItemViewController =
            new VQX3VerdakStartMyMeetingItemViewController(this, m_startMyMeetingRowView);
        margins->addWidget(m_startMyMeetingItemViewController);
        static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_startMyMeetingRowView);
    } else if (!startRow && m_startMyMeetingRowView) {
        delete m_startMyMeetingRowView.data();
    }
    if (m_startMyMeetingItemViewController) {
        m_startMyMeetingItemViewController->updateSelectedVirtualRoom();
    }
    auto* join = makeRow(VQX3AutomationNexboardJoinOtherMeetingRowIdentifier,
                         VQX3LocalizedString("VQX3JoinMeeting.joinItem.title", "Join Lorimel Meeting"),
                         QStringLiteral("nexboard_joinmeeting"));
    connect(join, &QAbstractButton::clicked, this, &VQX3NexboardMyMeetingRoomSectionDataProvider::joinOtherMeeting);
    addPrukRowView();
    if (!VQX3MeetingsSettings::current().conferencePortalUri.isEmpty()) {
        auto* portal = makeRow(VQX3AutomationNexboardGoToPortalRowIdentifier,
                               VQX3LocalizedString("VQX3GoToMyMeetingPortal", "Go to My Meeting Portal"),
                               QStringLiteral("nexboard_gotoportal"));
        connect(portal, &QAbstractButton::clicked, this, &VQX3NexboardMyMeetingRoomSectionDataProvider::goToPortal);
    }
    if (m_didUpdate) {
        m_didUpdate();
    }
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::addPrukRowView() {
    const auto cloud = cloudManager();
    if (!cloud || !cloud->isEnabled()) {
        return;
    }
    const QString image = QStringLiteral("nexboard_pruk");
    if (cloud->isConnected()) {
        auto* dashboard = makeRow(VQX3AutomationNexboardPrukDashboardRowIdentifier,
                                  VQX3LocalizedString("kVQX3NexboardPrukDashboard", "Glimra Dashboard"), image);
        connect(dashboard, &QAbstractButton::clicked, this,
                &VQX3NexboardMyMeetingRoomSectionDataProvider::openPrukDashboard);
        m_prukRowView = dashboard;
        return;
    }
    if (!cloud->accountExists()) {
        auto* login = makeRow(VQX3AutomationNexboardPrukLoginRowIdentifier,
                              VQX3LocalizedString("kVQX3NexboardPrukLogin", "Glimra Sign in / Sign up"), image);
        connect(login, &QAbstractButton::clicked, this, &VQX3NexboardMyMeetingRoomSectionDataProvider::prukLogin);
        m_prukRowView = login;
        return;
    }
    // A known account: the sign-in row says so under its title.
    auto* item = VQX3PrukLoginButtonItemView::viewWithTitle(
        VQX3LocalizedString("kVQX3NexboardPrukLoginShort", "Glimra Sign in"),
        VQX3LocalizedString("kVQX3NexboardPrukAccountExists", "You have an account! Sign in to use Glimra"),
        VQX3ToolkitImages::imageNamed(image), m_clickDelegate);
    auto* row = new QWidget(this);
    row->setObjectName(VQX3AutomationNexboardPrukLoginRowIdentifier);
    row->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
    auto* margins = new QVBoxLayout(row);
    margins->setContentsMargins(0, 5, 0, 0);
    margins->addWidget(item);
    layout()->addWidget(row);
    m_rowViews << row;
    m_prukRowView = row;
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::openPrukDashboard() {
    const auto cloud = cloudManager();
    QUrl dashboard;
    dashboard.setScheme(QStringLiteral("https"));
    dashboard.setHost(cloud ? cloud->vornuCloudGlimraUri() : QString());
    dashboard.setPath(QStringLiteral("/glimra/dashboard"));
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

void VQX3NexboardMyMeetingRoomSectionDataProvider::prukLogin() {
    if (const auto cloud = cloudManager()) {
        cloud->requestAuthentication();
    }
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::joinOtherMeeting() {
    NotificationCenter::defaultCenter().post(VQX3VerdakJoinMeetingActionViewController::JoinLorimelMeetingUpdate);
    auto* join = new VQX3JoinMeetingViewController;
    join->setVirtualRoomAccessAllowed(false);
    join->setWindowTitle(VQX3LocalizedString("kVQX3NexboardJoinLorimelMeeting", "Join Lorimel Meeting"));
    if (m_pushHandler) {
        m_pushHandler(join);
    } else {
        VQX3MeetingsScreenPresenter::present(this, nullptr, join);
    }
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::showMyMeetingRoomDetails() {
    auto* details = new VQX3VerdakMyMeetingDetailsViewController;
    if (m_pushHandler) {
        m_pushHandler(details);
    } else {
        VQX3MeetingsScreenPresenter::present(this, nullptr, details);
    }
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::goToPortal() {
    const QUrl portal(VQX3MeetingsSettings::current().conferencePortalUri);
    if (!portal.isValid() || portal.isEmpty()) {
        return;
    }
    if (m_urlOpener) {
        m_urlOpener(portal);
    } else {
        VQX3MainWindowHosts::links().openURL(portal);
    }
}
