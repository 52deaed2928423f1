#include "VQX3NexboardMyMeetingRoomSectionDataProvider.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3JoinMeetingViewController.h"
#include "VQX3MeetingsTheme.h"
#include "VQX3VerdakJoinMeetingActionViewController.h"
#include "VQX3VerdakMyMeetingDetailsViewController.h"
#include "VQX3VerdakStartMyMeetingItemViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QUrl>
#include <QVBoxLayout>

VQX3NexboardMyMeetingRoomSectionDataProvider::VQX3NexboardMyMeetingRoomSectionDataProvider(QWidget* parent)
    : QWidget(parent) {
    setObjectName(VQX3AutomationNexboardMyMeetingRoomSectionDataProviderIdentifier);
    setAccessibleName(VQX3LocalizedString("VQX3MyMeetingRoom", "Lorimel Meetings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupRowViews();
    m_resourcesToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification, [this](const Notification&) { setupRowViews(); },
        this);
}

VQX3NexboardMyMeetingRoomSectionDataProvider::~VQX3NexboardMyMeetingRoomSectionDataProvider() = default;

VQX3HoverButton* VQX3NexboardMyMeetingRoomSectionDataProvider::makeRow(const QString& name, const QString& title,
                                                                       const QString& image) {
    auto* row = new VQX3HoverButton(this);
    row->setObjectName(name);
    row->setButtonTitle(title);
    row->setImage(VQX3ToolkitImages::imageNamed(image));
    row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->setHorizontalTitleMargin(10);
    row->setNormalTitleColor(VQX3MeetingsTheme::color("VQX3BlueGray"));
    row->setHoverTitleColor(VQX3MeetingsTheme::color("VQX3MidOrange"));
    row->setFont(VQX3MeetingsTheme::font("VQX3HelveticaNeue", "VQX3DefaultLargeFontSize"));
    row->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
    row->setContentsMargins(10, 5, 10, 0);
    row->setFocusPolicy(Qt::StrongFocus);
    layout()->addWidget(row);
    m_rowViews << row;
    return row;
}

void VQX3NexboardMyMeetingRoomSectionDataProvider::setupRowViews() {
    for (auto* row : std::as_const(m_rowViews)) {
        delete row;
    }
    m_rowViews.clear();
    const auto portal = VQX3UnifiedPortalManager::current();
    const auto conferencing = portal ? portal->portalConferencingConfiguration() : nullptr;
    const bool startRow = portal && portal->isConnected() && conferencing && !conferencing->virtualRooms().isEmpty();
    if (startRow && !m_startMyMeetingRowView) {
        // The start item, with margins of 10 left and right and 5 at the top.
        m_startMyMeetingRowView = new QWidget(this);
        m_startMyMeetingRowView->setObjectName(VQX3AutomationNexboardStartMyMeetingRowIdentifier);
        m_startMyMeetingRowView->setFixedHeight(VQX3FontExtension::scaledLength(RowHeight));
        auto* margins = new QVBoxLayout(m_startMyMeetingRowView);
        margins->setContentsMargins(10, 5, 10, 0);
        m_startMyMeetingItemViewController = new VQX3VerdakStartMyMeetingItemViewController(
            [this] { showMyMeetingRoomDetails(); }, m_startMyMeetingRowView);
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
    } else if (const auto& open = VQX3MainWindowHosts::services().openURL) {
        open(portal);
    }
}
