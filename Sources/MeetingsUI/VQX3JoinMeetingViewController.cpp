#include "VQX3JoinMeetingViewController.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3VerdakJoinMeetingViewController.h"
#include "VQX3VerdakMyMeetingDetailsViewController.h"
#include "VQX3VerdakStartMyMeetingItemViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/MainWindow/VQX3MainWindowHosts.h"
#include "Sources/Meetings/VQX3MeetingsSettings.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3SectionViews.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

VQX3JoinMeetingViewController::VQX3JoinMeetingViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                             QWidget* parent)
    : VQX3NavigatingViewController(parent), m_session(std::move(session)) {
    setObjectName(VQX3AutomationJoinMeetingViewControllerIdentifier);
    setWindowTitle(VQX3LocalizedString("VQX3MainMenuJoinMeetingItemTitle", "Join Meeting"));
    setAccessibleName(windowTitle());
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    auto* document = new QWidget;
    document->setObjectName(VQX3AutomationJoinMeetingRootStackViewIdentifier);
    m_rootStackView = new QVBoxLayout(document);
    m_rootStackView->setSpacing(8);
    m_rootStackView->setContentsMargins(14, 8, 14, 0);
    scroll->setWidget(document);
    m_joinMeetingViewController = new VQX3VerdakJoinMeetingViewController(m_session, document);
    const QImage headerImage = VQX3ToolkitImages::imageNamed(QStringLiteral("tabBar-joinMeeting-normal"));
    // Two sections, each a header over its content: the own room under "Lorimel Meetings",
    // the join-other-meeting form under "Other Meeting Room".
    const auto makeSection = [&](const QString& title) {
        auto* section = new VQX3ContentTabSectionView(true, document);
        section->headerView()->setImage(headerImage);
        section->headerView()->setTitle(title);
        section->headerView()->setFixedHeight(30);
        section->setContentViewSpacing(m_rootStackView->spacing());
        return section;
    };
    m_startMyMeetingSection = makeSection(VQX3LocalizedString("VQX3MyMeetingRoom", "Lorimel Meetings"));
    m_startMyMeetingHeaderView = m_startMyMeetingSection->headerView();
    m_joinMeetingSection = makeSection(VQX3LocalizedString("VQX3OtherMeetingRoom", "Other Meeting Room"));
    m_joinMeetingHeaderView = m_joinMeetingSection->headerView();
    m_joinMeetingSection->addContentView(m_joinMeetingViewController);
    m_startMyMeetingViewController = new VQX3VerdakStartMyMeetingItemViewController(m_session, this, document);
    m_startMyMeetingSection->addContentView(m_startMyMeetingViewController);
    m_resourcesToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification, [this](const Notification&) { setupViews(); },
        this);
    setupViews();
}

void VQX3JoinMeetingViewController::showMyMeetingRoomDetails() {
    VQX3MeetingsScreenPresenter::present(this, navigationController(),
                                         new VQX3VerdakMyMeetingDetailsViewController(m_session));
}

VQX3JoinMeetingViewController::~VQX3JoinMeetingViewController() = default;

void VQX3JoinMeetingViewController::setVirtualRoomAccessAllowed(bool allowed) {
    m_virtualRoomAccessAllowed = allowed;
    setupViews();
}

void VQX3JoinMeetingViewController::setupViews() {
    while (m_rootStackView->count() > 0) {
        delete m_rootStackView->takeAt(0);
    }
    // The own-room part appears with the own portal's rooms; without them only the form.
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    const auto conferencing = portal ? portal->portalConferencingConfiguration() : nullptr;
    const bool ownRoom = m_virtualRoomAccessAllowed && conferencing && !conferencing->virtualRooms().isEmpty();
    // Without the own room only the form shows, without its header.
    m_startMyMeetingSection->setVisible(ownRoom);
    if (ownRoom) {
        m_rootStackView->addWidget(m_startMyMeetingSection);
        m_startMyMeetingViewController->updateSelectedVirtualRoom();
    }
    m_joinMeetingSection->setHeaderHidden(!ownRoom);
    m_rootStackView->addWidget(m_joinMeetingSection);
    const bool showBack =
        VQX3MeetingsSettings::ofClient(m_session->client()).applicationMode == VQXLApplicationMode::Guest &&
        !VQX3AccountDefaults::dontShowBackButtonOnJoinMeetingView();
    if (showBack && !m_backButton) {
        m_backButton = new QPushButton(VQX3LocalizedString("VQX3LoginConfigurationWindowController.back.text", "Back"),
                                       m_rootStackView->parentWidget());
        m_backButton->setObjectName(VQX3AutomationJoinMeetingBackButtonIdentifier);
        m_backButton->setFlat(true);
        QPalette palette = m_backButton->palette();
        palette.setColor(QPalette::ButtonText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidBlue")));
        m_backButton->setPalette(palette);
        connect(m_backButton, &QPushButton::clicked, this, &VQX3JoinMeetingViewController::backButtonClicked);
    }
    if (m_backButton) {
        m_backButton->setVisible(showBack);
        if (showBack) {
            m_rootStackView->addWidget(m_backButton, 0, Qt::AlignLeft);
            m_rootStackView->itemAt(m_rootStackView->count() - 1)->widget()->setContentsMargins(12, 0, 0, 0);
        }
    }
    m_rootStackView->addStretch(1);
}

void VQX3JoinMeetingViewController::backButtonClicked() { VQX3MainWindowHosts::session().signOutAndReconfigure(3); }
