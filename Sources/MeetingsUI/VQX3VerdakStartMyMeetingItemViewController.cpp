/*
 * Draws a row with a call button and the selected room's name, and joins that room through the
 * shared dialer. Notifications about the room and the video setting keep m_selectedVirtualRoom and
 * the button's icon current, and a join uses the room stored last. A left click joins with the
 * preferred video type; a right click opens a menu whose choice joins with the alternative type.
 * Both end in callMyMeetingRoomUseAlternateVideoMode, whose callback turns a failed join into an
 * alert. Alert and join callbacks can arrive late, so they reach the row through a weak pointer.
 */
#include "VQX3VerdakStartMyMeetingItemViewController.h"

#include "VQX3MeetingsTheme.h"
#include "VQX3VerdakOwnRoom.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Portal/KXVirtualRoom.h"
#include "Sources/CallHistory/VQX3CallHistorySession.h"
#include "Sources/Calls/VQX3VerdakMeetingInfo.h"
#include "Sources/Calls/VQX3VideoFeatureManager.h"
#include "Sources/Core/VQX3NexboardSettingsNotifications.h"
#include "Sources/Core/VQX3ValueToString.h"
#include "Sources/Meetings/VQX3UnifiedPortalManager.h"
#include "Sources/Meetings/VQX3VerdakDialer.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {}

// m_delegateIsObject is read from m_delegateObject, so the two members must stay declared in that
// order. The cast gives null for a delegate that is not a QObject, and the flag keeps that case
// apart from a QObject delegate that has since been destroyed.
VQX3VerdakStartMyMeetingItemViewController::VQX3VerdakStartMyMeetingItemViewController(
    std::shared_ptr<VQX3CallHistorySession> session, VQX3VerdakStartMyMeetingItemViewControllerDelegate* delegate,
    QWidget* parent)
    : QWidget(parent), m_delegate(delegate), m_delegateObject(dynamic_cast<QObject*>(delegate)),
      m_delegateIsObject(m_delegateObject), m_session(std::move(session)) {
    setObjectName(VQX3AutomationVerdakStartMyMeetingItemViewControllerIdentifier);
    // The Window colour set below is painted because the background is filled automatically.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, VQX3MeetingsTheme::color("VQX3OffWhite"));
    setPalette(palette);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_callButton = new VQX3HoverButton(this);
    m_callButton->setObjectName(CallButtonIdentifier);
    m_callButton->setFixedSize(32, 32);
    m_callButton->setFocusPolicy(Qt::StrongFocus);
    m_callButton->setAccessibleName(VQX3LocalizedString("VQX3StartMyMeeting", "Start My Meeting"));
    connect(m_callButton, &QAbstractButton::clicked, this,
            &VQX3VerdakStartMyMeetingItemViewController::callMyMeetingRoom);
    m_callButton->setRightAction([this](VQX3HoverButton*) { callButtonRightAction(); });
    row->addWidget(m_callButton, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    m_titleTextField = new QLabel(VQX3LocalizedString("VQX3StartMyMeeting", "Start My Meeting"), this);
    m_titleTextField->setFont(VQX3MeetingsTheme::font("VQX3HelveticaNeue", "VQX3DefaultLargeFontSize"));
    texts->addWidget(m_titleTextField);
    m_virtualRoomDetailsButton = new QPushButton(this);
    m_virtualRoomDetailsButton->setObjectName(DetailsButtonIdentifier);
    m_virtualRoomDetailsButton->setFlat(true);
    m_virtualRoomDetailsButton->setCursor(Qt::PointingHandCursor);
    m_virtualRoomDetailsButton->setFont(VQX3MeetingsTheme::font("VQX3DefaultFontName", "VQX3DefaultFontSize"));
    m_virtualRoomDetailsButton->setStyleSheet(QStringLiteral("text-align: left; padding: 0;"));
    VQX3MeetingsTheme::setTextColor(m_virtualRoomDetailsButton, "VQX3MidGray");
    // The accessible name follows the room name in updateSelectedVirtualRoom, so the fixed purpose
    // of the button goes into the description.
    m_virtualRoomDetailsButton->setAccessibleDescription(
        VQX3LocalizedString("VQX3MyMeetingDetails", "My Meeting Details"));
    connect(m_virtualRoomDetailsButton, &QPushButton::clicked, this,
            &VQX3VerdakStartMyMeetingItemViewController::showMyMeetingRoomDetails);
    texts->addWidget(m_virtualRoomDetailsButton, 0, Qt::AlignLeft);
    row->addLayout(texts, 1);

    m_roomToken = NotificationCenter::defaultCenter().addObserver(
        VQX3UnifiedPortalManagerDidChangeSelectedVirtualRoomNotification,
        [this](const Notification&) { updateSelectedVirtualRoom(); }, this);
    m_videoCallingToken = NotificationCenter::defaultCenter().addObserver(
        VQX3NexboardSettingsDidChangeVideoCallingNotification, [this](const Notification&) { setupCallButton(); },
        this);
    // This observer is registered under the row itself, so the destructor has to remove it with
    // the same object and notification name.
    m_session->videoFeatureManager().addObserver(
        this, [this](const Notification&) { setupCallButton(); }, VQX3NotificationVideoCallCanBeStarted);
    // The observers report later changes, so the first icon and room name are fetched here, once
    // the widgets they write to exist.
    setupCallButton();
    updateSelectedVirtualRoom();
}

VQX3VerdakStartMyMeetingItemViewController::~VQX3VerdakStartMyMeetingItemViewController() {
    // The row still holds its shared m_session here, so the manager can be reached; without this
    // step the lambda would stay registered for a dead row.
    m_session->videoFeatureManager().removeObserver(this, VQX3NotificationVideoCallCanBeStarted);
    if (m_callContextMenuWindow) {
        m_callContextMenuWindow->close();
        delete m_callContextMenuWindow.data();
    }
}

void VQX3VerdakStartMyMeetingItemViewController::setupCallButton() {
    // VideoEnabled gives the video icons; VideoDisabled and NoVideo share the plain redial ones.
    const bool video = m_session->videoFeatureManager().preferredVideoType() == VQX3VideoType::VideoEnabled;
    m_callButton->setNormalImage(VQX3ToolkitImages::imageNamed(video ? QStringLiteral("nexboard-video-redial-normal")
                                                                     : QStringLiteral("nexboard-redial-normal")));
    m_callButton->setHoverImage(VQX3ToolkitImages::imageNamed(video ? QStringLiteral("nexboard-video-redial-hover")
                                                                    : QStringLiteral("nexboard-redial-hover")));
}

void VQX3VerdakStartMyMeetingItemViewController::updateSelectedVirtualRoom() {
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    // Without a portal manager or a selected room the pointer is null, which blanks the name and
    // makes a later join return at once.
    m_selectedVirtualRoom = portal ? portal->selectedVirtualRoom() : nullptr;
    const QString name = m_selectedVirtualRoom ? m_selectedVirtualRoom->roomName() : QString();
    m_virtualRoomDetailsButton->setText(name);
    m_virtualRoomDetailsButton->setAccessibleName(name);
}

void VQX3VerdakStartMyMeetingItemViewController::callMyMeetingRoom() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("callMyMeetingRoom:"),
                   ClassName);
    const auto info = callMyMeetingRoomUseAlternateVideoMode(false);
    // The info is null when no room is selected, and then no dial-in alert appears.
    if (info && !info->canJoin(m_session->connectionManager())) {
        QPointer<VQX3VerdakStartMyMeetingItemViewController> guard(this);
        m_session->alertHandler().showAlertVerdakSeeDialinInfoHandler([guard] {
            // The step to the details is dispatched separately, so the row is checked inside it,
            // and the delegate after that, as both may be gone by then.
            dispatchMain([guard] {
                if (guard) {
                    if (auto* delegate = guard->delegate()) {
                        delegate->showMyMeetingRoomDetails();
                    }
                }
            });
        });
    }
}

std::shared_ptr<VQX3VerdakMeetingInfo>
VQX3VerdakStartMyMeetingItemViewController::callMyMeetingRoomUseAlternateVideoMode(bool alternate) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("callMyMeetingRoomUseAlternateVideoMode:"), ClassName);
    if (!m_selectedVirtualRoom) {
        return nullptr;
    }
    const auto portal = VQX3UnifiedPortalManager::ofSession(*m_session);
    VQX3VerdakDialRequest request = VQX3VerdakOwnRoom::requestForRoom(
        *m_selectedVirtualRoom, portal ? portal->configuredPortalURLString() : QString());
    // The request arrives without a chosen video type, and the log line below dereferences it, so
    // it is filled in first.
    request.videoType = alternate ? m_session->videoFeatureManager().alternativeVideoType()
                                  : m_session->videoFeatureManager().preferredVideoType();
    VQX3Log::debug("[%@] Joining with videoType %@ using alternate video mode: %hhd", ClassName,
                   VQX3ValueToString::stringWithVQX3VideoType(*request.videoType), alternate);
    // The join can finish after the row is gone, so the callback holds a weak pointer instead of
    // the row itself.
    QPointer<VQX3VerdakStartMyMeetingItemViewController> guard(this);
    return VQX3VerdakDialer::defaultDialer()->joinWithRequest(
        m_session, request, [guard](const std::optional<Error>& error) {
            if (!guard || !error) {
                return;
            }
            VQX3Log::error("[%@] Error while joining verdak conference: %@. { Called from: %@ }", ClassName,
                           error->localizedDescription(), ClassName);
            // A meeting that cannot be joined in the current phone mode has its own alert.
            if (!VQX3VerdakDialer::isCannotJoinInPhoneModeError(error)) {
                VQX3VerdakOwnRoom::showJoinError(guard->m_session->alertHandler(), *error);
            }
        });
}

void VQX3VerdakStartMyMeetingItemViewController::callButtonRightAction() {
    const VQX3VideoType preferred = m_session->videoFeatureManager().preferredVideoType();
    // With NoVideo there is no other type to offer, so the right click does nothing.
    if (preferred == VQX3VideoType::NoVideo) {
        return;
    }
    // A menu left from an earlier right click is removed first, so the row keeps at most one.
    if (m_callContextMenuWindow) {
        m_callContextMenuWindow->close();
        delete m_callContextMenuWindow.data();
    }
    m_callContextMenuWindow = new VQX3NexboardCallContextMenuWindow(preferred == VQX3VideoType::VideoDisabled, this);
    m_callContextMenuWindow->showRelativeToRect(QRectF(m_callButton->rect()), m_callButton);
}

void VQX3VerdakStartMyMeetingItemViewController::nexboardCallContextMenuWindowDidRequestCalling(
    VQX3NexboardCallContextMenuWindow* window) {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName,
                   QStringLiteral("nexboardCallContextMenuWindowDidRequestCalling:"), ClassName);
    // The pointer is cleared before the join, so neither the destructor nor the next right click
    // deletes this window again. The deletion is deferred because the window may still be running
    // the code that made this call.
    if (window == m_callContextMenuWindow) {
        m_callContextMenuWindow = nullptr;
        window->deleteLater();
    }
    callMyMeetingRoomUseAlternateVideoMode(true);
}

void VQX3VerdakStartMyMeetingItemViewController::showMyMeetingRoomDetails() {
    VQX3Log::debug("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("showMyMeetingRoomDetails"),
                   ClassName);
    if (auto* target = delegate()) {
        target->showMyMeetingRoomDetails();
    }
}

// A QObject delegate that was destroyed reads as null. A delegate of another kind cannot be
// watched, so its raw pointer is returned unchanged and it must outlive the row.
VQX3VerdakStartMyMeetingItemViewControllerDelegate* VQX3VerdakStartMyMeetingItemViewController::delegate() const {
    return m_delegateIsObject && m_delegateObject.isNull() ? nullptr : m_delegate;
}
