/*
 * Builds, in its constructor, the whole section for one past meeting: a column of label-and-value
 * rows and, below it, a holder for the join panel. The entry's values pass through
 * setupLabelViewWithTitle, which drops empty ones, so the section shows just what the entry knows.
 * The user's own name is read from the session's contacts once, while the rows are made. The panel
 * gets its state last, from the same presentation-only flag that fills one of the rows.
 */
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

VQX3MeetingDataViewController::VQX3MeetingDataViewController(VQX3CallLogItemPtr item,
                                                             std::shared_ptr<VQX3CallHistorySession> session,
                                                             VQX3CallLogJoinPanelDelegate* joinMeetingViewDelegate,
                                                             QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_session(std::move(session)),
      m_joinMeetingViewDelegate(joinMeetingViewDelegate) {
    Q_ASSERT(m_session);
    setObjectName(VQX3AutomationMeetingDataViewControllerIdentifier);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    auto* rows = new QWidget(this);
    rows->setObjectName(VQX3AutomationMeetingDataViewRowsIdentifier);
    // setupLabelViewWithTitle adds to this layout, so it has to exist before the first row is
    // made.
    m_meetingDataview = new QVBoxLayout(rows);
    m_meetingDataview->setContentsMargins(0, 0, 0, 0);
    m_meetingDataview->setSpacing(2);
    layout->addWidget(rows);

    // The portal's join panel fills its place below the data.
    m_joinMeetingView = new QWidget(this);
    m_joinMeetingView->setObjectName(VQX3AutomationMeetingDataViewJoinMeetingViewIdentifier);
    auto* panel = new QVBoxLayout(m_joinMeetingView);
    panel->setContentsMargins(0, 6, 0, 0);
    m_joinPanel = VQX3CallLogJoinPanel::make(m_joinMeetingViewDelegate, m_joinMeetingView);
    // The panel may come without a view. Its holder is made and laid out all the same, so
    // joinMeetingView() has a widget to return either way.
    if (m_joinPanel.view) {
        panel->addWidget(m_joinPanel.view);
    }
    layout->addWidget(m_joinMeetingView);

    // A null entry ends the work here, with both containers already in the layout: no rows are
    // made, and the panel keeps the state it was made with.
    if (!m_item) {
        return;
    }
    const QUrl address = m_item->portalURL();
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.virtualRoom.label", "Virtual room name"),
                            m_item->virtualRoomName());
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.URL.label", "Meeting address"),
                            address.isEmpty() ? QString() : address.toString());
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.ID.label", "Meeting ID"),
                            m_item->conferenceId());
    // Read once for two uses, the Yes/No row and the panel's switch below, so that both show the
    // same mode.
    const bool presentationOnly = m_item->isPresentationOnlyMode();
    setupLabelViewWithTitle(
        VQX3LocalizedString("VQX3MeetingDataViewController.presentation.label", "Presentation only"),
        presentationOnly ? VQX3LocalizedString("VQX3MeetingDataViewController.mode.yes", "Yes")
                         : VQX3LocalizedString("VQX3MeetingDataViewController.mode.no", "No"));
    setupLabelViewWithTitle(VQX3LocalizedString("VQX3MeetingDataViewController.yourName.label", "Your name"),
                            userDisplayName());
    if (m_joinPanel.view) {
        m_joinPanel.setJoinMeetingAllowed(true);
        m_joinPanel.setPresentationOnlyModeState(presentationOnly);
        m_joinPanel.setChangePresentationOnlyModeAllowed(m_item->isChangePresentationOnlyModeAllowed());
    }
}

void VQX3MeetingDataViewController::setupLabelViewWithTitle(const QString& title, const QString& value) {
    if (value.isEmpty()) {
        VQX3Log::info("[%@] Value is empty for title:%@.. { Called from: %@ }", ClassName, title,
                      QStringLiteral("setupLabelViewWithTitle:value:"));
        return;
    }
    // A null title is passed on as an empty, non-null string; the row is still made, because only
    // an empty value leaves it out.
    auto* row = VQX3LabelWithValueView::viewWithTitle(title.isNull() ? QStringLiteral("") : title, value);
    row->setObjectName(VQX3AutomationPortalCallLogMeetingDataValueIdentifier);
    row->setAccessibleName(title);
    m_meetingDataview->addWidget(row);
    m_rows.append(row);
}

QString VQX3MeetingDataViewController::userDisplayName() const {
    // The signed-in user's display name; without one the row is left out.
    if (auto contacts = m_session->contactsManager()) {
        // The name is asked for only once the provider has loaded details; a missing manager,
        // provider, details or name all end in the empty string below.
        if (const auto& provider = contacts->userDetailsProvider(); provider && provider->userDetails()) {
            const QString name = provider->displayName();
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return QString();
}
