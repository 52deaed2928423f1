#include "VQX3MeetingDataViewController.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Contacts/Model/VQX3UserDetailsProvider.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Toolkit/VQX3SectionViews.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

VQX3MeetingDataViewController::VQX3MeetingDataViewController(VQX3CallLogItemPtr item, JoinMeetingViewDelegate delegate,
                                                             QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_delegate(std::move(delegate)) {
    setObjectName(VQX3AutomationMeetingDataViewControllerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    auto* rows = new QWidget(this);
    rows->setObjectName(VQX3AutomationMeetingDataViewRowsIdentifier);
    m_meetingDataview = new QVBoxLayout(rows);
    m_meetingDataview->setContentsMargins(0, 0, 0, 0);
    m_meetingDataview->setSpacing(2);
    layout->addWidget(rows);

    // The join panel fills its place below the data.
    m_joinMeetingView = new QWidget(this);
    m_joinMeetingView->setObjectName(VQX3AutomationMeetingDataViewJoinMeetingViewIdentifier);
    auto* panel = new QVBoxLayout(m_joinMeetingView);
    panel->setContentsMargins(0, 6, 0, 0);
    m_presentationOnly =
        new QCheckBox(VQX3LocalizedString("VQX3PortalCallLogDetailsView.presentationOnly", "Presentation only mode"),
                      m_joinMeetingView);
    m_presentationOnly->setObjectName(VQX3AutomationPortalCallLogPresentationOnlyIdentifier);
    m_presentationOnly->setAccessibleName(m_presentationOnly->text());
    m_join = new QPushButton(VQX3LocalizedString("VQX3PortalCallLogDetailsView.join", "Join"), m_joinMeetingView);
    m_join->setObjectName(VQX3AutomationPortalCallLogJoinButtonIdentifier);
    m_join->setAccessibleName(
        VQX3LocalizedString("VQX3PortalCallLogDetailsView.join.accessibility", "Join the meeting again"));
    connect(m_join, &QPushButton::clicked, this, [this] {
        if (m_delegate) {
            m_delegate(m_presentationOnly->isChecked());
        }
    });
    panel->addWidget(m_presentationOnly);
    panel->addWidget(m_join, 0, Qt::AlignLeft);
    layout->addWidget(m_joinMeetingView);

    if (!m_item) {
        m_join->setEnabled(false);
        m_presentationOnly->setEnabled(false);
        return;
    }
    const auto& entry = *m_item->latestItem();
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.virtualRoom.label", "Virtual room name"),
                            entry.virtualRoomName);
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.URL.label", "Meeting address"),
                            entry.portalURL.isEmpty() ? QString() : entry.portalURL.toString());
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.ID.label", "Meeting ID"),
                            entry.conferenceId);
    setupLabelViewWithTitle(
        VQX3LocalizedString("VQX3MeetingDataViewController.presentation.label", "Presentation only"),
        entry.isPresentationOnlyMode ? VQX3LocalizedString("VQX3MeetingDataViewController.mode.yes", "Yes")
                                     : VQX3LocalizedString("VQX3MeetingDataViewController.mode.no", "No"));
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.yourName.label", "Your name"),
                            userDisplayName());
    m_presentationOnly->setChecked(entry.isPresentationOnlyMode);
    m_presentationOnly->setEnabled(m_item->isChangePresentationOnlyModeAllowed());
}

void VQX3MeetingDataViewController::setupLabelViewWithTitle(const QString& title, const QString& value) {
    if (value.isEmpty()) {
        VQX3Log::info("[%@] Value is empty for title:%@.. { Called from: %@ }", ClassName, title,
                      QStringLiteral("setupLabelViewWithTitle:value:"));
        return;
    }
    auto* row = VQX3LabelWithValueView::viewWithTitle(title.isNull() ? QStringLiteral("") : title, value);
    row->setObjectName(VQX3AutomationPortalCallLogMeetingDataValueIdentifier);
    row->setAccessibleName(title);
    m_meetingDataview->addWidget(row);
    m_rows.append(row);
}

QString VQX3MeetingDataViewController::userDisplayName() const {
    // The signed-in user's name; the name the entry kept when no one is signed in.
    if (auto contacts = VQX3Container::defaultContainer()->component<VQX3ContactsManager>()) {
        if (const auto& provider = contacts->userDetailsProvider(); provider && provider->userDetails()) {
            const QString name = provider->displayName();
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return m_item ? m_item->latestItem()->localUserName : QString();
}
