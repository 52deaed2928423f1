#include "VQX3JoinMeetingViewController.h"

#include "VQX3MeetingsScreenPresenter.h"
#include "VQX3VerdakJoinMeetingViewController.h"
#include "VQX3VerdakMyMeetingDetailsViewController.h"
#include "VQX3VerdakStartMyMeetingItemViewController.h"

#include "Platform/Foundation/Localization.h"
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

VQX3JoinMeetingViewController::VQX3JoinMeetingViewController(QWidget* parent) : VQX3NavigatingViewController(parent) {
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
    m_joinMeetingViewController = new VQX3VerdakJoinMeetingViewController(document);
    const QImage headerImage = VQX3ToolkitImages::imageNamed(QStringLiteral("tabBar-joinMeeting-normal"));
    m_startMyMeetingHeaderView = new VQX3ContentTabSectionHeaderView(
        headerImage, VQX3LocalizedString("VQX3MyMeetingRoom", "Lorimel Meetings"), document);
    m_startMyMeetingHeaderView->setFixedHeight(30);
    m_joinMeetingHeaderView = new VQX3ContentTabSectionHeaderView(
        headerImage, VQX3LocalizedString("VQX3OtherMeetingRoom", "Other Meeting Room"), document);
    m_joinMeetingHeaderView->setFixedHeight(30);
    m_startMyMeetingViewController = new VQX3VerdakStartMyMeetingItemViewController(this, document);
    m_resourcesToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidDownloadOwnResourcesNotification, [this](const Notification&) { setupViews(); },
        this);
    setupViews();
}

void VQX3JoinMeetingViewController::showMyMeetingRoomDetails() {
    VQX3MeetingsScreenPresenter::present(this, navigationController(), new VQX3VerdakMyMeetingDetailsViewController);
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
    const auto portal = VQX3UnifiedPortalManager::current();
    const auto conferencing = portal ? portal->portalConferencingConfiguration() : nullptr;
    const bool ownRoom = m_virtualRoomAccessAllowed && conferencing && !conferencing->virtualRooms().isEmpty();
    for (QWidget* part :
         {static_cast<QWidget*>(m_startMyMeetingHeaderView), static_cast<QWidget*>(m_startMyMeetingViewController),
          static_cast<QWidget*>(m_joinMeetingHeaderView)}) {
        part->setVisible(ownRoom);
        if (ownRoom) {
            m_rootStackView->addWidget(part);
        }
    }
    if (ownRoom) {
        m_startMyMeetingViewController->updateSelectedVirtualRoom();
    }
    m_rootStackView->addWidget(m_joinMeetingViewController);
    const bool showBack = VQX3MeetingsSettings::current().applicationMode == VQXLApplicationMode::Guest &&
                          !VQX3AccountDefaults::dontShowBackButtonOnJoinMeetingView();
    if (showBack && !m_backButton) {
        m_backButton = new QPushButton(VQX3LocalizedString("VQX3LoginConfigurationWindowController.back.text", "Back"),
                                       m_joinMeetingViewController->parentWidget());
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
