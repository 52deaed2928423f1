/*
 * Builds the details page of a past meeting as one vertical column and lets the user rejoin the
 * meeting or delete its history entry. The constructor does the layout and wires the callbacks.
 * Join requests from the panel and from the callback popover meet in joinMeeting, which turns the
 * entry into a dial request and passes it to m_meetingJoiner. Deletion takes a longer path: the
 * button asks the manager to remove the entry, and the owner is told once an update notification
 * finds the entry gone from the log.
 */
#include "VQX3PortalCallLogDetailsView.h"

#include "VQX3CallLogConferenceParticipantRowView.h"
#include "VQX3CallLogDisclosureViewController.h"
#include "VQX3CallLogMeetingJoin.h"
#include "VQX3MeetingDataViewController.h"

#include "VQX3CallLogsManager.h"

#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Support/VQX3NSDate.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"
#include "VQX3CallLogDetailsView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a one-pixel line out of a plain widget. The palette's Window colour shows because
// autoFillBackground is on; a child widget otherwise lets its parent's background through.
QWidget* separator(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3LightGray")));
    line->setPalette(p);
    return line;
}

} // namespace

VQX3PortalCallLogDetailsView::VQX3PortalCallLogDetailsView(std::shared_ptr<VQX3CallLogsManager> manager,
                                                           VQX3CallLogItemPtr item, QWidget* parent)
    : QWidget(parent), m_manager(std::move(manager)), m_item(std::move(item)) {
    setObjectName(VQX3AutomationPortalCallLogDetailsViewIdentifier);
    // The joiner and popover callbacks can run after this widget is destroyed, so they capture a
    // QPointer, which turns null at destruction, and not a raw this. The joiner also passes that
    // test on as a predicate, so the join code can ask whether the view still exists when an
    // answer arrives.
    QPointer<VQX3PortalCallLogDetailsView> alive(this);
    m_meetingJoiner = [alive](const VQX3VerdakDialRequest& request) {
        VQX3CallLogMeetingJoin::joinVerdakCallWithRequest(request, ClassName, [alive] { return !alive.isNull(); });
    };
    // A number chosen in the callback popover joins presentation-only with it.
    m_meetingJoin = std::make_shared<VQX3CallLogMeetingJoin>(
        ClassName,
        [alive](const VQX3VerdakDialRequest& request) {
            if (alive) {
                alive->joinMeeting(true, request.callbackNumber);
            }
        },
        this);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    setPalette(background);
    const QFont font =
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 0, 14, 14);
    m_name = new QLabel(this);
    m_name->setObjectName(VQX3AutomationCallLogsRemoteAddressLabelIdentifier);
    m_name->setFixedHeight(38);
    m_name->setFont(font);
    m_name->setText(m_item ? m_item->recipientDisplayNameForContact(nullptr) : QString());
    m_name->setAccessibleName(m_name->text());
    layout->addWidget(m_name);

    // One label for each call merged into the entry, in the order of the merged array. A call with
    // an invalid start date keeps its row: the first placeholder becomes empty, leaving four
    // spaces and the duration.
    if (m_item) {
        for (const auto& member : m_item->mergedCallLogItemsArray()) {
            auto* call = new QLabel(QStringLiteral("%1    %2")
                                        .arg(member->startDate().isValid()
                                                 ? VQX3NSDate::formattedDateTimeStringForCallLog(member->startDate())
                                                 : QString(),
                                             member->durationDescription()),
                                    this);
            call->setObjectName(VQX3AutomationPortalCallLogDetailsCallIdentifier);
            layout->addWidget(call);
        }
    }

    // The meeting's data and the join panel, in a section that folds away.
    m_meetingData = new VQX3MeetingDataViewController(m_item, [this](bool presentationOnly) {
        if (presentationOnly) {
            joinClicked();
        } else {
            joinMeeting(false);
        }
    });
    auto* data = m_meetingData;
    auto* dataSection = new VQX3CallLogDisclosureViewController(
        data, VQX3LocalizedString("VQX3PortalCallLogDetailsViewController.meetingData.label", "Meeting Data"), this);
    dataSection->setObjectName(VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier);
    layout->addWidget(dataSection);

    // An entry without remote participants gets no section at all, rather than an empty one. The
    // container has no parent here because it is handed to the disclosure section below.
    if (m_item && m_item->conferenceParticipantsCount() > 0) {
        auto* people = new QWidget;
        auto* list = new QVBoxLayout(people);
        list->setContentsMargins(14, 0, 14, 0);
        list->setSpacing(0);
        for (int i = 0; i < m_item->conferenceParticipantsCount(); ++i) {
            auto* row = new VQX3CallLogConferenceParticipantRowView(people);
            row->setParticipantName(m_item->displayNameForRemoteConferenceParticipantAtIndex(i));
            list->addWidget(row);
            m_participants.append(row);
        }
        auto* peopleSection = new VQX3CallLogDisclosureViewController(
            people,
            VQX3LocalizedString("VQX3PortalCallLogDetailsViewController.participantList.label", "List of Participants"),
            this);
        peopleSection->setObjectName(VQX3AutomationPortalCallLogDetailsParticipantsIdentifier);
        layout->addWidget(peopleSection);
    }

    layout->addWidget(separator(this));
    m_remove = new QPushButton(VQX3LocalizedString("VQX3RemoveFromCallHistory", "Remove from call history"), this);
    m_remove->setObjectName(VQX3AutomationCallLogsRemoveCallHistoryButtonIdentifier);
    m_remove->setAccessibleName(m_remove->text());
    m_remove->setFlat(true);
    m_remove->setFixedHeight(32);
    m_remove->setFont(font);
    QPalette red = m_remove->palette();
    red.setColor(QPalette::ButtonText, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3PresenceRed")));
    m_remove->setPalette(red);
    // Sets the starting state; the capabilities observer below repeats the same test on later
    // changes. Without a manager the button stays disabled.
    m_remove->setEnabled(m_manager && m_manager->removeCallLogAllowed());
    // A click does not close the view. That is left to m_removedHandler, which callLogsDidUpdate
    // runs when the entry is missing from the log.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_manager && m_item) {
            m_manager->removeCallLog(m_item);
        }
    });
    layout->addWidget(m_remove);
    layout->addWidget(separator(this));
    layout->addStretch(1);

    // Observers are registered last, when m_remove exists, because the capabilities callback
    // dereferences it. The tokens stay in m_observers as long as the view does.
    QPointer<VQX3PortalCallLogDetailsView> guard(this);
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(std::make_unique<ObserverToken>(
        center.addObserver(VQX3CallLogManagerDidUpdateCallLogsNotification,
                           guardedObserver(guard, &VQX3PortalCallLogDetailsView::callLogsDidUpdate), this)));
    m_observers.push_back(std::make_unique<ObserverToken>(center.addObserver(
        VQX3CallLogManagerDidChangeCapabilitiesNotification,
        [guard](const Notification&) {
            if (guard) {
                guard->m_remove->setEnabled(guard->m_manager && guard->m_manager->removeCallLogAllowed());
            }
        },
        this)));
}

// Defined here and not in the header, where ObserverToken is only forward declared: destroying the
// unique_ptr elements needs the complete type.
VQX3PortalCallLogDetailsView::~VQX3PortalCallLogDetailsView() = default;

void VQX3PortalCallLogDetailsView::callLogsDidUpdate() {
    if (!m_manager || !m_item) {
        return;
    }
    // The entry is looked up by isEqual, not by pointer, so a log rebuilt with new but equal
    // objects still counts as containing it. An empty log counts as removal. The handler is called
    // again on each later update that still lacks the entry, so it must tolerate repeated calls.
    const auto& groups = m_manager->vqx3LogsArray();
    const bool present = std::any_of(groups.begin(), groups.end(),
                                     [&](const VQX3CallLogItemPtr& group) { return group->isEqual(*m_item); });
    if (!present && m_removedHandler) {
        m_removedHandler();
    }
}

// The check box is read at the moment of the click. When ticked, nothing is dialled yet: the
// popover opens, and the number chosen there comes back through the callback given to
// m_meetingJoin as joinMeeting(true, number). When unticked, joinMeeting(false) runs with a null
// callback number.
void VQX3PortalCallLogDetailsView::joinClicked() {
    if (!m_item) {
        return;
    }
    if (m_meetingData->presentationOnlyCheckBox()->isChecked()) {
        m_meetingJoin->openCallbackPopoverForItem(m_item);
        return;
    }
    joinMeeting(false);
}

void VQX3PortalCallLogDetailsView::joinMeeting(bool presentationOnly, const QString& callbackNumber) {
    if (!m_item) {
        return;
    }
    // The mode is set on the request after the entry has built it, so the argument decides
    // whatever the entry filled in. The joiner is looked up on each call, so one replaced through
    // setMeetingJoiner also serves numbers coming from the popover.
    auto request = m_item->verdakDialRequestWithCallbackNumber(callbackNumber);
    request.presentationOnlyMode = presentationOnly;
    if (m_meetingJoiner) {
        m_meetingJoiner(request);
    }
}

QPushButton* VQX3PortalCallLogDetailsView::joinButton() const { return m_meetingData->joinButton(); }

QCheckBox* VQX3PortalCallLogDetailsView::presentationOnlyCheckBox() const {
    return m_meetingData->presentationOnlyCheckBox();
}
