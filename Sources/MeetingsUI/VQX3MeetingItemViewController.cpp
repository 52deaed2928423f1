/*
 * Keeps the join button of one meeting row in step with its meeting and with the calls that can be
 * started. configure() picks the meeting and holds it weakly; updateCallButton() derives the
 * images and the enabled state from it, and runs again when a call gate or the video setting
 * changes. A left click joins through call(), a right click opens a menu whose answer dials in the
 * other way. Each of these paths locks the meeting anew and does nothing once it is gone.
 */
#include "VQX3MeetingItemViewController.h"

#include "VQX3MeetingDetailsViewController.h"
#include "VQX3MeetingsListModel.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Calls/VQX3AudioFeatureManager.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Calls/VQX3SharedControlManager.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3Analytics.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"
#include "Sources/MainWindow/VQX3NexboardCallContextMenuWindow.h"
#include "Sources/Meetings/VQX3Meeting.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QPointer>

// A null connection or a null shared control manager gives false, so the desk-phone tooltip stays
// off then.
bool VQX3MeetingItemViewController::isDeskPhoneUnavailable(const std::shared_ptr<VQX3ConnectionManager>& connection) {
    const auto sharedControl = connection ? connection->sharedControlManager() : nullptr;
    return sharedControl && sharedControl->isSharedControlEnabled() && !sharedControl->isConnectedToEndpoint();
}

// The order matters: a cloud meeting wins over the video preference, and VideoDisabled and NoVideo
// both fall through to the audio gate. A portal meeting gets no enabled value, which
// updateCallButton() turns into enabled. For example, VideoEnabled with audio true and video false
// gives the video images and enabled = false; with portalMeeting true as well it gives nullopt,
// and the button stays clickable.
VQX3MeetingItemViewController::CallButtonLook
VQX3MeetingItemViewController::callButtonLook(bool cloudMeeting, bool portalMeeting, VQX3VideoType preferredVideoType,
                                              bool audioCallCanBeStarted, bool videoCallCanBeStarted) {
    if (cloudMeeting) {
        return {QStringLiteral("nxb_glimra_n"), QStringLiteral("nxb_glimra_h"), std::nullopt};
    }
    if (preferredVideoType == VQX3VideoType::VideoEnabled) {
        return {QStringLiteral("nexboard-video-redial-normal"), QStringLiteral("nexboard-video-redial-hover"),
                portalMeeting ? std::nullopt : std::optional<bool>(videoCallCanBeStarted)};
    }
    return {QStringLiteral("nexboard-redial-normal"), QStringLiteral("nexboard-redial-hover"),
            portalMeeting ? std::nullopt : std::optional<bool>(audioCallCanBeStarted)};
}

VQX3MeetingItemViewController::VQX3MeetingItemViewController(std::shared_ptr<VQX3CallHistorySession> session,
                                                             QWidget* parent)
    : VQX3RowHoverView(parent), m_session(std::move(session)) {
    setObjectName(VQX3AutomationMeetingItemViewControllerIdentifier);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_callButton = new VQX3HoverButton(this);
    m_callButton->setObjectName(CallButtonIdentifier);
    m_callButton->setFixedSize(32, 32);
    m_callButton->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(m_callButton, 0, Qt::AlignCenter);
    m_callButton->setCustomTooltipMessageBlock([] {
        return VQX3LocalizedString("VQX3SharedControlManager.sharedControlAudioIsDisabled",
                                   "Desk phone is not available, switch to computer mode to enable calling");
    });
    // The condition captures the session, not the row, and asks for the connection at each
    // evaluation, so a changed phone mode needs no update here.
    m_callButton->setCustomTooltipConditionBlock(
        [session = m_session] { return isDeskPhoneUnavailable(session->connectionManager()); });
    connect(m_callButton, &QAbstractButton::clicked, this, &VQX3MeetingItemViewController::call);
    m_callButton->setRightAction([this](VQX3HoverButton*) { rightClickCallMenu(); });

    // These two observers capture a raw this, so the destructor has to remove each one with the
    // same owner and notification name.
    m_session->audioFeatureManager().addObserver(
        this, [this](const Notification&) { updateCallButton(); }, VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().addObserver(
        this, [this](const Notification&) { updateCallButton(); }, VQX3NotificationVideoCallCanBeStarted);
    m_videoCallingToken = NotificationCenter::defaultCenter().addObserver(
        VQX3NexboardSettingsDidChangeVideoCallingNotification, [this](const Notification&) { updateCallButton(); },
        this);
}

VQX3MeetingItemViewController::~VQX3MeetingItemViewController() {
    closeAlternateCallMethodMenuWindow();
    m_session->audioFeatureManager().removeObserver(this, VQX3NotificationAudioCallCanBeStarted);
    m_session->videoFeatureManager().removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
}

void VQX3MeetingItemViewController::configure(const QModelIndex& index) {
    const auto* model = qobject_cast<const VQX3MeetingsListModel*>(index.model());
    const auto meeting = model ? model->meetingAt(index.row()) : nullptr;
    // Assigned even when null, so a row without a meeting lets go of its earlier one. Its button
    // is hidden, and updateCallButton() returns early, leaving the old images in place.
    m_meeting = meeting;
    const bool joinable = meeting && meeting->locationData() && meeting->locationData()->isJoinable();
    m_callButton->setHidden(!joinable);
    const QString title = meeting ? meeting->title() : QString();
    m_callButton->setAccessibleName(
        VQX3LocalizedString("VQX3MeetingsListItem.JoinButton", "Join %@").replace(QStringLiteral("%@"), title));
    updateCallButton();
}

void VQX3MeetingItemViewController::updateCallButton() {
    const auto meeting = m_meeting.lock();
    if (!meeting) {
        return;
    }
    const CallButtonLook look = callButtonLook(meeting->isCloudMeeting(), meeting->isVerdakMeeting(),
                                               m_session->videoFeatureManager().preferredVideoType(),
                                               m_session->audioFeatureManager().audioCallCanBeStarted(),
                                               m_session->videoFeatureManager().videoCallCanBeStarted());
    m_callButton->setNormalImage(VQX3ToolkitImages::imageNamed(look.normalImage));
    m_callButton->setHoverImage(VQX3ToolkitImages::imageNamed(look.hoverImage));
    m_callButton->setEnabled(look.enabled.value_or(true));
}

void VQX3MeetingItemViewController::call() {
    const auto meeting = m_meeting.lock();
    if (!meeting) {
        return;
    }
    VQX3Log::info("[%@] Called method: %@", ClassName, QStringLiteral("call:"));
    // Joining comes first and the result is examined afterwards: without info there is nothing to
    // check, while info that cannot be joined over the current connection brings up the alert.
    const auto info = meeting->join();
    if (info && !info->canJoin(m_session->connectionManager())) {
        // The handler may run when the row or the meeting is already gone. It keeps neither alive,
        // and tests the row inside the dispatched block, right before using it.
        std::weak_ptr<VQX3Meeting> weak = meeting;
        QPointer<VQX3MeetingItemViewController> guard(this);
        m_session->alertHandler().showAlertVerdakSeeDialinInfoHandler([guard, weak] {
            dispatchMain([guard, weak] {
                if (guard) {
                    guard->showDialInInformation(weak);
                }
            });
        });
    }
    // Also reached after the alert was requested, so such an attempt is reported too.
    VQX3Analytics::reportCallOrigination(qint64(m_origin));
}

void VQX3MeetingItemViewController::showDialInInformation(const std::weak_ptr<VQX3Meeting>& weak) {
    const auto meeting = weak.lock();
    // The screen has no parent to delete it, so it is created only when there is an owner to take
    // it.
    if (auto* owner = itemDelegate(); meeting && owner) {
        owner->shouldPushViewController(new VQX3MeetingDetailsViewController(m_session, meeting));
    }
}

void VQX3MeetingItemViewController::setItemDelegate(VQX3MeetingItemViewControllerDelegate* delegate) {
    m_itemDelegate = delegate;
    // A delegate that is also a QObject can be watched for destruction. Any other is kept as a
    // plain pointer, so it must be reset here before it dies.
    m_itemDelegateObject = dynamic_cast<QObject*>(delegate);
    m_itemDelegateIsObject = !m_itemDelegateObject.isNull();
}

VQX3MeetingItemViewControllerDelegate* VQX3MeetingItemViewController::itemDelegate() const {
    // The flag tells a destroyed QObject delegate, for which null is returned, from one that never
    // was a QObject and whose QPointer is null from the start.
    return m_itemDelegateIsObject && m_itemDelegateObject.isNull() ? nullptr : m_itemDelegate;
}

void VQX3MeetingItemViewController::rightClickCallMenu() {
    const VQX3VideoType preferred = m_session->videoFeatureManager().preferredVideoType();
    if (preferred == VQX3VideoType::NoVideo || m_meeting.expired()) {
        return;
    }
    closeAlternateCallMethodMenuWindow();
    m_alternateCallMethodMenuWindow =
        new VQX3NexboardCallContextMenuWindow(preferred == VQX3VideoType::VideoDisabled, this);
    m_alternateCallMethodMenuWindow->showRelativeToRect(QRectF(m_callButton->rect()), m_callButton);
}

void VQX3MeetingItemViewController::nexboardCallContextMenuWindowDidRequestCalling(
    VQX3NexboardCallContextMenuWindow* window) {
    // A request from a menu that is no longer the current one is ignored.
    if (window != m_alternateCallMethodMenuWindow) {
        return;
    }
    // The popover closes itself once told; it goes when it has.
    m_alternateCallMethodMenuWindow = nullptr;
    // The window is still inside its own call, so it cannot be deleted directly. With the member
    // already cleared, closeAlternateCallMethodMenuWindow() cannot delete it early either.
    window->deleteLater();
    if (const auto meeting = m_meeting.lock()) {
        meeting->dialInWithVideoType(m_session->videoFeatureManager().alternativeVideoType());
    }
}

void VQX3MeetingItemViewController::closeAlternateCallMethodMenuWindow() {
    // The QPointer turns null when the window is destroyed, so a repeated call does nothing, and
    // the delete is harmless if close() already destroyed the window.
    if (m_alternateCallMethodMenuWindow) {
        m_alternateCallMethodMenuWindow->close();
        delete m_alternateCallMethodMenuWindow.data();
    }
}
