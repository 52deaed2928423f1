/*
 * Builds the screen for a past meeting from stacked sections and handles rejoining the meeting and
 * removing it from the history. A join request arrives through the join panel delegate method,
 * becomes a dial request and goes to m_meetingJoiner, by default the shared dialer, whose answer
 * shows any error and then runs the caller's completion. Removal is indirect: the click asks the
 * manager, and a later update notification that no longer contains the entry makes the screen tell
 * its delegate. The manager and the delegate are not owned, so both are looked up again at each
 * use.
 */
#include "VQX3PortalCallLogDetailsViewController.h"

#include "VQX3CallHistoryImages.h"
#include "VQX3CallLogConferenceParticipantRowView.h"
#include "VQX3CallLogDetailsTableViewController.h"
#include "VQX3CallLogDetailsViewController.h"
#include "VQX3CallLogDisclosureViewController.h"
#include "VQX3CallLogMeetingJoin.h"
#include "VQX3CallLogsManager.h"
#include "VQX3MeetingDataViewController.h"

#include "Sources/Meetings/VQX3VerdakDialRequest.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3DrawnViews.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/KXU/VQX3Log.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QColor themeColor(const char* key) { return VQX3ColorExtension::colorForKeyPath(QString::fromLatin1(key)); }

QFont defaultFont() { return VQX3FontExtension::fontForKeys(QString(), QStringLiteral("VQX3DefaultFontSize")); }

} // namespace

// The sections appear from top to bottom in the order they are added here. The given manager is
// stored as a weak pointer, so this screen does not keep it alive; the entry and the session are
// held strongly.
VQX3PortalCallLogDetailsViewController::VQX3PortalCallLogDetailsViewController(
    std::shared_ptr<VQX3CallLogsManager> manager, VQX3CallLogItemPtr item,
    std::shared_ptr<VQX3CallHistorySession> session, QWidget* parent)
    : QWidget(parent), m_givenManager(std::move(manager)), m_item(std::move(item)), m_session(std::move(session)) {
    setObjectName(VQX3AutomationPortalCallLogDetailsViewIdentifier);
    QPointer<VQX3PortalCallLogDetailsViewController> alive(this);
    makeMeetingJoin();
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, themeColor("VQX3White"));
    setPalette(background);

    auto* stackView = new QVBoxLayout(this);
    stackView->setContentsMargins(0, 0, 0, 14);
    stackView->setSpacing(0);

    buildHeader(stackView, background);
    // The grouped calls.
    m_logsTableViewController = new VQX3CallLogDetailsTableViewController(m_item, this);
    stackView->addWidget(m_logsTableViewController);

    // The meeting's data and the join panel, in a section that folds away.
    m_meetingData = new VQX3MeetingDataViewController(m_item, m_session, this);
    m_meetingDataDisclosureController = new VQX3CallLogDisclosureViewController(
        m_meetingData, VQX3LocalizedString("VQX3PortalCallLogDetailsViewController.meetingData.label", "Meeting Data"),
        this);
    m_meetingDataDisclosureController->setObjectName(VQX3AutomationPortalCallLogDetailsMeetingDataIdentifier);
    stackView->addWidget(m_meetingDataDisclosureController);

    // The section is left out when there are no remote participants. When it is built,
    // participantsDisclosureController only creates it; placing it in the layout is up to the
    // caller.
    if (m_item && m_item->conferenceParticipantsCount() > 0) {
        stackView->addWidget(participantsDisclosureController());
    }

    stackView->addWidget(createSeparator());
    buildRemoveButton();
    stackView->addWidget(m_remove);
    stackView->addWidget(createSeparator());
    stackView->addStretch(1);

    // Registration comes after buildRemoveButton because the capabilities handler uses m_remove
    // without a null check. Both callbacks are guarded by the QPointer, and the tokens live in
    // m_observers as long as the screen.
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(std::make_unique<ObserverToken>(center.addObserver(
        VQX3CallLogManagerDidUpdateCallLogsNotification,
        guardedObserver(alive, &VQX3PortalCallLogDetailsViewController::callLogsDidUpdateNotification), this)));
    m_observers.push_back(std::make_unique<ObserverToken>(center.addObserver(
        VQX3CallLogManagerDidChangeCapabilitiesNotification,
        guardedObserver(alive, &VQX3PortalCallLogDetailsViewController::callLogsCapabilitiesDidChangeNotification),
        this)));
}

// Installs the default joiner, which setMeetingJoiner can replace. The joiner returns the dialer's
// meeting info straight away, while success or failure comes later through the callback.
void VQX3PortalCallLogDetailsViewController::makeMeetingJoin() {
    QPointer<VQX3PortalCallLogDetailsViewController> alive(this);
    // The shared dialer; its answer does nothing at all once the screen is gone.
    m_meetingJoiner = [alive, session = m_session](const VQX3VerdakDialRequest& request,
                                                   std::function<void()> completion) {
        return VQX3VerdakDialer::defaultDialer()->joinWithRequest(
            session, request,
            [alive, &alerts = session->alertHandler(),
             completion = std::move(completion)](const std::optional<Error>& error) {
                // This test must come first. Past it the screen still exists and holds m_session,
                // from which the alerts reference was taken. If the screen is gone, neither the
                // alert nor the completion runs.
                if (!alive) {
                    return;
                }
                if (error) {
                    VQX3Log::error("[%@] Join meeting error: %@. { Called from: %@ }", ClassName,
                                   error->localizedDescription(),
                                   QStringLiteral("controller:didRequestJoinMeetingInPresentationOnlyMode:"
                                                  "callbackNumber:completionHandler:"));
                    VQX3CallLogMeetingJoin::showJoinError(alerts, *error);
                }
                // Reached with or without an error, so the caller can end its waiting state after
                // a failed join too.
                if (completion) {
                    completion();
                }
            });
    };
}

// The row is 38 high with no vertical margins, so the centred 28-point avatar has 5 points above
// and below it. The name starts at 14 + 28 + 10 = 52 points from the left edge and takes the
// remaining width through its stretch factor of 1.
void VQX3PortalCallLogDetailsViewController::buildHeader(QBoxLayout* stackView, const QPalette& background) {
    QPointer<VQX3PortalCallLogDetailsViewController> alive(this);
    // Header: the meeting's avatar and its name, filled in when the entry answers.
    auto* header = new QWidget(this);
    header->setFixedHeight(HeaderHeight);
    header->setAutoFillBackground(true);
    header->setPalette(background);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(TitleMargin, 0, TitleMargin, 0);
    headerRow->setSpacing(TitleSpace);
    m_avatar = new VQX3RoundImageView(header);
    m_avatar->setObjectName(VQX3AutomationPortalCallLogDetailsAvatarIdentifier);
    m_avatar->setFixedSize(AvatarSize, AvatarSize);
    m_avatar->setImage(VQX3CallHistoryImages::imageNamed(QStringLiteral("avatar-multiuser-56-n")));
    headerRow->addWidget(m_avatar, 0, Qt::AlignVCenter);
    m_name = createLabelTextFieldWithString(QString());
    m_name->setParent(header);
    headerRow->addWidget(m_name, 1, Qt::AlignVCenter);
    stackView->addWidget(header);
    // The label starts empty and is already stored in m_name before the name is requested, so an
    // answer works whether it comes during this call or later. Without an entry the name stays
    // empty.
    if (m_item) {
        m_item->recipientDisplayNameWithCompletionHandler([alive](const QString& name) {
            if (alive) {
                alive->m_name->setText(name);
                alive->m_name->setAccessibleName(name);
            }
        });
    }
}

// The button that removes the entry, shown as the history's capabilities allow.
void VQX3PortalCallLogDetailsViewController::buildRemoveButton() {
    m_remove = new QPushButton(VQX3LocalizedString("VQX3RemoveFromCallHistory", "Remove from call history"), this);
    m_remove->setObjectName(VQX3AutomationCallLogsRemoveCallHistoryButtonIdentifier);
    m_remove->setAccessibleName(m_remove->text());
    m_remove->setFlat(true);
    m_remove->setFixedHeight(RemoveButtonHeight);
    m_remove->setFont(
        VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeue"), QStringLiteral("VQX3DefaultFontSize")));
    QPalette red = m_remove->palette();
    red.setColor(QPalette::ButtonText, themeColor("VQX3PresenceRed"));
    red.setColor(QPalette::Button, themeColor("VQX3White"));
    m_remove->setPalette(red);
    connect(m_remove, &QPushButton::clicked, this, &VQX3PortalCallLogDetailsViewController::removeFromHistoryClicked);
    // Calls the notification handler directly to set the initial enabled state, so the rule lives
    // in one place. m_remove must already be assigned at this point.
    callLogsCapabilitiesDidChangeNotification();
}

// Defined here because the header only forward declares ObserverToken, and the unique_ptr elements
// need the complete type to be destroyed.
VQX3PortalCallLogDetailsViewController::~VQX3PortalCallLogDetailsViewController() = default;

// Keeps the raw pointer together with a QPointer to the same object if it is a QObject. The flag
// remembers whether it was one, since a null QPointer alone could mean either a destroyed delegate
// or one that never was a QObject. Passing null clears everything.
void VQX3PortalCallLogDetailsViewController::setDelegate(VQX3CallLogDetailsViewControllerDelegate* delegate) {
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject*>(delegate);
    m_delegateIsObject = m_delegateObject;
}

// A QObject delegate that has been destroyed reads as null. For any other delegate the raw pointer
// is returned unchecked, so its owner must call setDelegate(nullptr) before destroying it.
VQX3CallLogDetailsViewControllerDelegate* VQX3PortalCallLogDetailsViewController::delegate() const {
    return m_delegateIsObject && m_delegateObject.isNull() ? nullptr : m_delegate;
}

// Replaces the previous section and its row list. Pointers to the old section must not be kept
// across a call, and the returned section has to be added to a layout by the caller, as the
// constructor does.
VQX3CallLogDisclosureViewController* VQX3PortalCallLogDetailsViewController::participantsDisclosureController() {
    auto* people = new QWidget;
    auto* list = new QVBoxLayout(people);
    list->setContentsMargins(TitleMargin, 0, TitleMargin, 0);
    list->setSpacing(0);
    people->setMinimumWidth(200);
    // Emptied first so that m_participants describes the new section alone; otherwise a second
    // call for three participants would leave six entries, three of them from the old section.
    m_participants.clear();
    const int count = m_item ? m_item->conferenceParticipantsCount() : 0;
    for (int i = 0; i < count; ++i) {
        auto* row = new VQX3CallLogConferenceParticipantRowView(people);
        row->setParticipantName(m_item->displayNameForRemoteConferenceParticipantAtIndex(i));
        list->addWidget(row);
        m_participants.append(row);
    }
    // On the first call the pointer is null and the delete does nothing. Later it destroys the old
    // section, and Qt takes a destroyed widget out of its parent and layout.
    delete m_participantsDisclosureController;
    m_participantsDisclosureController = new VQX3CallLogDisclosureViewController(
        people,
        VQX3LocalizedString("VQX3PortalCallLogDetailsViewController.participantList.label", "List of Participants"),
        this);
    m_participantsDisclosureController->setObjectName(VQX3AutomationPortalCallLogDetailsParticipantsIdentifier);
    return m_participantsDisclosureController;
}

// Without autoFillBackground the plain child widget would not paint the Window colour, and the
// line would be invisible.
QWidget* VQX3PortalCallLogDetailsViewController::createSeparator() {
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, themeColor("VQX3LightGray"));
    line->setPalette(p);
    return line;
}

QLabel* VQX3PortalCallLogDetailsViewController::createLabelTextFieldWithString(const QString& text) {
    auto* label = new QLabel(text.isNull() ? QStringLiteral("") : text, this);
    label->setObjectName(VQX3AutomationCallLogsRemoteAddressLabelIdentifier);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Meeting names are shown literally: with the default automatic format, a name that looks like
    // markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // The Ignored horizontal policy keeps a long name from widening the whole screen: the label
    // takes the width the row gives it, and the text is cut off beyond that.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setFont(defaultFont());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColor("VQX3BlueGray"));
    label->setPalette(palette);
    return label;
}

// Runs on each update of the call log. Without a manager there is no log to compare with, so that
// case is not treated as a removal.
void VQX3PortalCallLogDetailsViewController::callLogsDidUpdateNotification() {
    const auto logs = manager();
    if (!logs || !m_item) {
        return;
    }
    const auto& groups = logs->vqx3LogsArray();
    // Compared by value, so an equal entry in a freshly rebuilt list still counts as present.
    // While the entry is missing, each further update notifies the delegate again.
    const bool present = std::any_of(groups.begin(), groups.end(),
                                     [&](const VQX3CallLogItemPtr& group) { return group->isEqual(*m_item); });
    if (!present) {
        if (auto* target = delegate()) {
            target->didRemoveCallLogItem();
        }
    }
}

// The button is enabled only while a manager exists and allows removal. It is disabled, not
// hidden, so the layout does not move.
void VQX3PortalCallLogDetailsViewController::callLogsCapabilitiesDidChangeNotification() {
    const auto logs = manager();
    m_remove->setEnabled(logs && logs->removeCallLogAllowed());
}

void VQX3PortalCallLogDetailsViewController::removeFromHistoryClicked() {
    // The screen closes when the service reports the removal.
    if (const auto logs = manager(); logs && m_item) {
        logs->removeCallLog(m_item);
    }
}

// Prefers the manager passed to the constructor while it is still alive, then falls back to
// whatever the session has now. Since nothing is cached, a manager the session gets later is
// picked up on the next call. The returned shared pointer keeps the manager alive while the caller
// uses it.
std::shared_ptr<VQX3CallLogsManager> VQX3PortalCallLogDetailsViewController::manager() const {
    if (auto given = m_givenManager.lock()) {
        return given;
    }
    return m_session ? m_session->callLogsManager() : nullptr;
}

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3PortalCallLogDetailsViewController::joinPanelDidRequestJoinMeetingInPresentationOnlyMode(
    bool presentationOnlyMode, const QString& callbackNumber, std::function<void()> completionHandler) {
    // When no join can start, the completion still runs, before this method returns, so the panel
    // is not left waiting. The null result means that no meeting was chosen.
    if (!m_item || !m_meetingJoiner) {
        if (completionHandler) {
            completionHandler();
        }
        return nullptr;
    }
    // The entry supplies the meeting's dial data and the caller's mode is written over it
    // afterwards. From here the joiner owns the completion and is responsible for running it.
    auto request = m_item->verdakDialRequestWithCallbackNumber(callbackNumber);
    request.presentationOnlyMode = presentationOnlyMode;
    return m_meetingJoiner(request, std::move(completionHandler));
}
