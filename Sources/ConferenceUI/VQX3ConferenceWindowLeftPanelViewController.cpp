/*
 * Builds and runs the left column of a conference window: a toolbar, a slot for one content
 * component, and a splitter with the participant list above the chat. The constructor lays out the
 * widgets and installs the panel as their event filter, so showing, hiding, resizing and dragging
 * all come back through eventFilter. Chat stays hidden until enableChat; from then on the toggle,
 * the drag handle and the splitter all update the same m_chatVisible flag. The call session is
 * held weakly, so methods lock it on each use and allow for its absence. One flyout at a time is
 * shown under the mute button, and its mode is remembered while the panel is hidden.
 */
#include "VQX3ConferenceWindowLeftPanelViewController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Conference/KXConference.h"
#include "Platform/VornuKexcore/KXCapability.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/ConferenceUI/VQX3ConferenceChatToolbarView.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterVideoCallingFlyout.h"
#include "Sources/ConferenceUI/VQX3RosterPanel.h"
#include "Sources/Video/VQX3VideoComponentViewController.h"
#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3ConfigFactory.h"
#include "Sources/Core/VQX3Timer.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/DeviceUI/VQX3DeviceSettingsWindow.h"
#include "Sources/MainWindow/VQX3MainWindowSession.h"
#include "Sources/MainWindow/VQX3WindowManager.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Sources/MainWindow/VQX3DetachableViewController.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/RoomSystems/VQX3RoomSystemControlsViewController.h"
#include "Sources/RoomSystems/VQX3RoomSystemListWindowController.h"
#include "Sources/RoomSystems/VQX3RoomSystemSharingManager.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Toolkit/VQX3Containers.h"
#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Sources/Toolkit/VQX3NSLayoutConstraintExtension.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"
#include "Sources/Core/VQX3CallNotifications.h"

#include <QEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

using FlyoutMode = VQX3ConferenceRosterVideoCallingFlyout::Mode;
// Returns a reference into a function-local static, so the setter below can assign through it and
// the constructor reads the same slot.
VQX3ConferenceWindowLeftPanelViewController::ParticipantListFactory& participantListFactory() {
    static SharedSlot<VQX3ConferenceWindowLeftPanelViewController::ParticipantListFactory> factory;
    return *factory;
}
} // namespace

// The factory is read once in each panel's constructor. Installing another one later affects
// panels built afterwards and leaves existing ones as they are.
void VQX3ConferenceWindowLeftPanelViewController::setParticipantListFactory(ParticipantListFactory factory) {
    participantListFactory() = std::move(factory);
}

VQX3ConferenceWindowLeftPanelViewController::VQX3ConferenceWindowLeftPanelViewController(
    std::shared_ptr<VQX3MainWindowSession> session, std::shared_ptr<VQX3CollaborationSession> collaborations,
    std::shared_ptr<VQX3CallMenusSession> menus, const std::shared_ptr<VQX3CallSession>& callSession)
    : m_session(std::move(session)), m_callSession(callSession) {
    // The session is required: enableChat, viewDidAppear and others dereference m_session with no
    // check of their own.
    Q_ASSERT(m_session);
    auto* view = new QWidget();
    view->setObjectName(VQX3AutomationConferenceWindowLeftPanelViewIdentifier);
    view->setAutoFillBackground(true);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White")));
    view->setPalette(palette);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The collaborations and menus pointers are moved into the toolbar and are empty from here on.
    // The callSession parameter stays usable for the rest of the constructor.
    m_toolbar = std::make_unique<VQX3ConferenceRosterToolbarViewController>(m_session, std::move(collaborations),
                                                                            std::move(menus), callSession);
    m_toolbar->setRosterDelegate(this);
    layout->addWidget(m_toolbar->view());

    // The roster slot collapses while empty and is at least 200 high while it shows a
    // component.
    m_contentContainer = new VQX3ContainerView(view);
    m_contentContainer->setObjectName(VQX3AutomationConferenceWindowRosterSlotIdentifier);
    m_contentContainer->setEmptyContainerConstraintsArray(
        {VQX3NSLayoutConstraintExtension::constraintForConstantHeight(0, m_contentContainer)});
    m_contentContainer->setFullContainerConstraintsArray({VQX3NSLayoutConstraintExtension::constraintForHeight(
        ContentMinimumHeight, m_contentContainer, VQX3LayoutRelation::GreaterThanOrEqual)});
    layout->addWidget(m_contentContainer);

    m_splitter = new QSplitter(Qt::Vertical, view);
    m_splitter->setObjectName(VQX3AutomationConferenceWindowChatSplitterIdentifier);
    // With collapsing off, Qt stops the splitter's own handle at each pane's minimum size instead
    // of snapping the pane to zero.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setHandleWidth(6);
    m_participantsContainer = new QWidget(m_splitter);
    m_participantsContainer->setObjectName(VQX3AutomationConferenceWindowParticipantsContainerIdentifier);
    // This minimum holds only while there is no chat; enableChat replaces it with
    // ParticipantListMinimumHeightWithChat so the two panes can share the height.
    m_participantsContainer->setMinimumHeight(ParticipantListHeight);
    auto* participants = new QVBoxLayout(m_participantsContainer);
    participants->setContentsMargins(0, 0, 0, 0);
    if (participantListFactory()) {
        m_participantList = participantListFactory()(callSession, m_participantsContainer);
    }
    // Covers both a missing factory and a factory that returned null. The plain widget keeps the
    // layout valid, and the cast in setVideoDetachedFromRoster then finds no roster panel and does
    // nothing.
    if (!m_participantList) {
        VQX3Log::error("[%@] No participant list is installed", ClassName);
        m_participantList = new QWidget(m_participantsContainer);
    }
    participants->addWidget(m_participantList);
    // The content slot starts out empty, so the roster must begin in the detached state. This has
    // to follow the creation of m_participantList, which the call casts.
    setVideoDetachedFromRoster(true);
    m_splitter->addWidget(m_participantsContainer);

    m_chatArea = new QWidget(m_splitter);
    m_chatArea->setObjectName(VQX3AutomationConferenceWindowChatAreaIdentifier);
    auto* chat = new QVBoxLayout(m_chatArea);
    chat->setContentsMargins(0, 0, 0, 0);
    chat->setSpacing(0);
    m_chatToolbar = new VQX3ConferenceChatToolbarView(m_chatArea);
    m_chatToolbar->setToggleHandler([this] { showChatContainer(); });
    chat->addWidget(m_chatToolbar);
    // The chat area must be the second splitter child: index 0 is the participant list in every
    // sizes() and setSizes() use, and handle(1), used just below, exists only once there are two
    // children.
    m_splitter->addWidget(m_chatArea);
    // While hidden, the chat area takes no splitter space, so the participant list fills the pane
    // until enableChat shows it.
    m_chatArea->hide();
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] { splitterMoved(); });
    // The end of a drag of the chat's edge.
    m_splitter->handle(1)->installEventFilter(this);
    layout->addWidget(m_splitter, 1);
    m_view = view;
    view->installEventFilter(this);
    // The room-system search and window end with the call.
    m_callEndToken = std::make_unique<ObserverToken>(NotificationCenter::defaultCenter().addObserver(
        VQX3CallDidEndNotification, [this](const Notification&) { callDidEnd(); }, this,
        QVariant::fromValue(callSession ? callSession->callId() : 0)));
}

namespace {
// Hands the drag handle's presses and releases to the panel while it exists.
class DragRelay : public VQX3DragableViewDelegate {
public:
    // Carries presses and releases only. Moves are not relayed here; they reach the panel through
    // its event filter on m_view.
    DragRelay(std::function<void(QMouseEvent*)> down, std::function<void(QMouseEvent*)> up)
        : m_down(std::move(down)), m_up(std::move(up)) {}
    void mouseDown(QMouseEvent* event) override { m_down(event); }
    void mouseUp(QMouseEvent* event) override { m_up(event); }

private:
    std::function<void(QMouseEvent*)> m_down, m_up;
};
} // namespace

// The panel answers its room-system controls while it exists.
class VQX3ConferenceWindowLeftPanelViewController::RoomSystemControlsDelegate
    : public VQX3RoomSystemControlsViewControllerDelegate {
public:
    // The panel is kept in a QPointer because the controls share ownership of this delegate and
    // may call it after the panel is destroyed. A null panel answers false to the permission
    // question, and a stop request is then dropped without running its completion.
    explicit RoomSystemControlsDelegate(VQX3ConferenceWindowLeftPanelViewController* panel) : m_panel(panel) {}
    bool answersPermissionToConnect() const override { return true; }
    bool roomSystemControlsViewControllerShouldAskPermissionToConnect(VQX3RoomSystemControlsViewController*) override {
        return m_panel && m_panel->roomSystemControlsShouldAskPermissionToConnect();
    }
    bool answersStopConnection() const override { return true; }
    void roomSystemControlsViewControllerDidRequestStopConnectionWithCompletion(
        VQX3RoomSystemControlsViewController*, std::function<void(int)> completion) override {
        if (m_panel) {
            m_panel->roomSystemControlsDidRequestStopConnectionWithCompletion(std::move(completion));
        }
    }

private:
    QPointer<VQX3ConferenceWindowLeftPanelViewController> m_panel;
};

// Creates the controls on first use and returns the same object afterwards. The panel keeps
// ownership, so callers must not delete the pointer. Null means that the call session, its
// room-system entry or the list controller was not available.
VQX3RoomSystemControlsViewController* VQX3ConferenceWindowLeftPanelViewController::roomSystemControlsViewController() {
    if (m_roomSystemControlsMade) {
        return m_roomSystemControls.get();
    }
    // Locking keeps the call session alive for the whole method, which the raw roomSystem pointer
    // taken from it depends on.
    const auto session = m_callSession.lock();
    const auto* roomSystem = session ? session->sharing().roomSystemSharingManager() : nullptr;
    VQX3Log::info("[%@] Call session room system manager: %@. { Called from: %@ }", ClassName,
                  roomSystem && roomSystem->manager ? QStringLiteral("present") : QStringLiteral("(null)"),
                  session ? session->description() : QString());
    if (!roomSystem) {
        return nullptr;
    }
    // The cast is unchecked: the stored manager has to be a VQX3RoomSystemSharingManager. It may
    // also be null, as the log line above allows for, and is then passed on as null.
    auto list = VQX3RoomSystemListWindowController::roomSystemSharingWindowControllerWithManager(
        std::static_pointer_cast<VQX3RoomSystemSharingManager>(roomSystem->manager));
    if (!list) {
        return nullptr;
    }
    // Set only after the list controller exists. The earlier returns leave it false, so a call
    // made too soon is simply tried again the next time the menu opens.
    m_roomSystemControlsMade = true;
    list->setConnectionPermissionAlertTitle(VQX3LocalizedString(
        "VQX3StartDrovikTitle", "Presentation will be dropped from the client once Drovik is active"));
    // The delegate is stored in a member as well as handed over, so it lives at least as long as
    // the panel holds it.
    m_roomSystemControlsDelegate = std::make_shared<RoomSystemControlsDelegate>(this);
    m_roomSystemControls =
        VQX3RoomSystemControlsViewController::controlsWithRoomSystemController(list, m_roomSystemControlsDelegate);
    m_roomSystemControls->setControlTitle(VQX3LocalizedString("VQX3DrovikTitle", "Drovik"));
    m_roomSystemControls->setControlDescription(
        VQX3LocalizedString("VQX3DrovikDescription", "Your Call will go on hold during Drovik Pairing. Connecting to a "
                                                     "endpoint will transfer Audio + video to the endpoint"));
    m_roomSystemControls->setSearchForEndpointsTitle(
        VQX3LocalizedString("VQX3DrovikControlButtonSearchTitle", "Search"));
    m_roomSystemControls->setStopSahringTitle(VQX3LocalizedString("VQX3DrovikControlButtonStopTitle", "Stop Drovik"));
    m_roomSystemControls->updateUI();
    QWidget* controls = m_roomSystemControls->view();
    controls->setAutoFillBackground(true);
    QPalette palette = controls->palette();
    palette.setColor(QPalette::Window, VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3NavyBlack")));
    controls->setPalette(palette);
    VQX3Log::info("[%@] Newly created room system controls view controller: %@. { Called from: %@ }", ClassName,
                  m_roomSystemControls->ClassName, session->description());
    return m_roomSystemControls.get();
}

// An expired call session or a call without a conference counts as not allowed.
bool VQX3ConferenceWindowLeftPanelViewController::conferenceAllowsRoomSystemSharing() const {
    const auto session = m_callSession.lock();
    const auto conference = session ? session->conference() : nullptr;
    return conference && KXCapability::isAllowed(conference->drovikCapability());
}

// Opens the device settings window at the given button. The window is built once and reused, while
// the room-system controls are looked up and their expansion recomputed on every opening, because
// the conference's capability may differ from last time.
void VQX3ConferenceWindowLeftPanelViewController::showDeviceSettingsMenu(QAbstractButton* sender) {
    const auto session = m_callSession.lock();
    VQX3Log::info("[%@] Called method: %@. { Called from: %@ }", ClassName, QStringLiteral("showDeviceSettingsMenu:"),
                  session ? session->description() : QString());
    if (!sender) {
        return;
    }
    if (!m_deviceSettingsWindow) {
        m_deviceSettingsWindow = new VQX3DeviceSettingsWindow(m_session, m_session->alertHandler());
        // Runs only when the window is created, so the video switch is set up with the session
        // that was current at the first opening.
        m_deviceSettingsWindow->deviceSettingsViewController()->configureVideoSwitchWithCallSession(session);
    }
    const bool allowed = conferenceAllowsRoomSystemSharing();
    VQX3Log::info("[%@] Conference room sysytem sharing allowed: %d", ClassName, int(allowed));
    VQX3RoomSystemControlsViewController* controls = roomSystemControlsViewController();
    if (controls) {
        controls->setViewExpanded(allowed);
    }
    // Passing null when there are no controls replaces whatever additional view an earlier opening
    // had set.
    m_deviceSettingsWindow->deviceSettingsViewController()->setAdditionalControlView(controls ? controls->view()
                                                                                              : nullptr);
    m_deviceSettingsWindow->showRelativeToRect(QRectF(sender->rect()), sender);
    m_deviceSettingsWindow->setActivationButton(sender);
}

VQX3DeviceSettingsWindow* VQX3ConferenceWindowLeftPanelViewController::deviceSettingsWindow() const {
    return m_deviceSettingsWindow;
}

bool VQX3ConferenceWindowLeftPanelViewController::roomSystemControlsShouldAskPermissionToConnect() {
    VQX3Log::info("[%@] Called method: %@", ClassName,
                  QStringLiteral("roomSystemControlsViewControllerShouldAskPermissionToConnect:"));
    const auto session = m_callSession.lock();
    const VQX3CallSession::CollaborationState state =
        session ? session->sharing().collaborationState() : VQX3CallSession::CollaborationState();
    VQX3Log::info("[%@] Sharing uses BFCP: %d. Sharing is active: %d", ClassName, int(state.isBFCPCollaboration),
                  int(state.isSharingActive));
    // Asks for permission only if a collaboration exists, runs over BFCP and is active at this
    // moment; if any of the three is false, the connection goes ahead without a question.
    return state.exists && state.isBFCPCollaboration && state.isSharingActive;
}

// Asks the user what to do with the endpoint and reports the choice through the completion as an
// option number. The alert answers later, so the handler captures a weak pointer and a copy of the
// completion rather than relying on this call's stack.
void VQX3ConferenceWindowLeftPanelViewController::roomSystemControlsDidRequestStopConnectionWithCompletion(
    std::function<void(int option)> completion) {
    VQX3Log::info("[%@] Called method: %@", ClassName,
                  QStringLiteral("roomSystemControlsViewController:didRequestStopConnectionWithCompletion:"));
    QPointer<VQX3ConferenceWindowLeftPanelViewController> weak(this);
    m_session->alertHandler().showAlertWithTitle(
        QString(), VQX3LocalizedString("VQX3StopDrovikTitle", "Stop Drovik"),
        QStringList{
            VQX3LocalizedString("VQX3DrovikDisconnectEndpointButtonTitle", "Disconnect Endpoint from the meeting"),
            VQX3LocalizedString("VQX3DrovikKeepEndpointButtonTitle", "Keep Endpoint in the meeting"),
            VQX3LocalizedString("VQX3ErrorHandler.buttonCancel.title", "Cancel").toUpper()},
        VQX3ConferenceWindowIdentifier, QString(), VQX3AlertHandler::ButtonHandler([weak, completion](qint64 index) {
            if (!weak || !completion) {
                return;
            }
            // Maps button positions to options: the first button, Disconnect, gives 2; the second,
            // Keep, gives 1; Cancel or any other index gives 0. The mapping depends on the order
            // of the string list above, so the two must change together.
            completion(index == 0 ? 2 : index == 1 ? 1 : 0);
        }));
}

// Does nothing if the controls were never created. It can run twice, once from the call-end
// notification and again from the destructor.
void VQX3ConferenceWindowLeftPanelViewController::callDidEnd() {
    if (m_roomSystemControls) {
        m_roomSystemControls->cancelRoomSystemsRetrieval();
        m_roomSystemControls->closeRoomSystemWindow();
    }
}

VQX3ConferenceWindowLeftPanelViewController::~VQX3ConferenceWindowLeftPanelViewController() {
    callDidEnd();
    // The watched widgets go with the view below: none of them may call in here while
    // the splitter above them is half destroyed.
    if (m_view) {
        m_view->removeEventFilter(this);
        if (m_splitter && m_splitter->count() > 1) {
            m_splitter->handle(1)->removeEventFilter(this);
        }
        if (m_chatArea) {
            m_chatArea->removeEventFilter(this);
        }
    }
    // The chat and toolbar controllers hold this panel as their delegate, so they are destroyed
    // while the panel's members still exist, and before the view that contains their widgets.
    m_chat.reset();
    m_toolbar.reset();
    delete m_deviceSettingsWindow.data(); // a window of its own
    // A view with a parent belongs to that parent, which will delete it. Only a view that was
    // never placed, or was taken out again, is deleted here; m_view is already null if the widget
    // went first.
    if (m_view && !m_view->parentWidget()) {
        delete m_view.data();
    }
}

// --- Roster slot --------------------------------------------------------------------------

void VQX3ConferenceWindowLeftPanelViewController::addContentComponent(VQX3DetachableViewController* component) {
    if (!component || !component->view()) {
        return;
    }
    // The slot's earlier component is taken out, not destroyed: its controller keeps it.
    if (m_contentComponent && m_contentComponent != component) {
        takeContentViewOut();
    }
    m_contentComponent = component;
    m_contentContainer->addSubview(component->view());
    // Only a video component counts as the call's video being in this panel. With any other
    // component in the slot the roster stays in the detached state.
    setVideoDetachedFromRoster(dynamic_cast<VQX3VideoComponentViewController*>(component) == nullptr);
}

// Acts only if the view is still a child of the slot. If someone has already moved it to another
// parent, it is left alone, so detaching never pulls a view out of its new place.
void VQX3ConferenceWindowLeftPanelViewController::takeContentViewOut() {
    if (m_contentComponent && m_contentComponent->view() &&
        m_contentComponent->view()->parentWidget() == m_contentContainer) {
        QWidget* view = m_contentComponent->view();
        view->hide();
        // Without a parent the widget is no longer deleted along with this panel's view tree.
        view->setParent(nullptr);
    }
}

// The view is taken out before the pointer is cleared, because takeContentViewOut finds the view
// through m_contentComponent.
void VQX3ConferenceWindowLeftPanelViewController::removeContentComponent() {
    // The container collapses as its one view leaves.
    takeContentViewOut();
    m_contentComponent = nullptr;
    setVideoDetachedFromRoster(true);
}

// The roster shows its own video cues while the call's video is not in this panel.
void VQX3ConferenceWindowLeftPanelViewController::setVideoDetachedFromRoster(bool detached) {
    if (auto* roster = qobject_cast<VQX3RosterPanel*>(m_participantList.data())) {
        roster->setVideoDetachedFromRoster(detached);
    }
}

// --- Chat ------------------------------------------------------------------------------------

void VQX3ConferenceWindowLeftPanelViewController::enableChat() {
    if (m_chatEnabled) {
        return;
    }
    m_chat = std::make_unique<VQX3ConferenceWindowChatViewController>(m_callSession.lock(), m_session->alertHandler());
    m_chat->setChatViewControllerDelegate(this);
    m_chatArea->layout()->addWidget(m_chat->chatView());
    m_chatToolbar->hideBadge(true);
    m_participantsContainer->setMinimumHeight(ParticipantListMinimumHeightWithChat);
    // The chat area is never dragged below the chat's own minimum (its layout asks for it).
    m_chatArea->show();
    // Set only after m_chat exists. The other methods treat m_chatEnabled as proof that m_chat can
    // be dereferenced, so the two must stay in step.
    m_chatEnabled = true;
    m_chatVisible = true;
    m_chatToolbar->setChatVisible(true);
    // The lower bound matters when the splitter has not been laid out yet. With a height of 0,
    // total becomes the list minimum plus the open chat plus the toolbar, and the panes get
    // exactly those shares instead of a negative first size. Qt later scales the sizes to the real
    // height in proportion.
    const int total = std::max(m_splitter->height(), ParticipantListMinimumHeightWithChat + OpenChatHeight +
                                                         VQX3ConferenceChatToolbarView::ToolbarHeight);
    m_splitter->setSizes({total - OpenChatHeight - VQX3ConferenceChatToolbarView::ToolbarHeight,
                          OpenChatHeight + VQX3ConferenceChatToolbarView::ToolbarHeight});
    // The drag handle lies above everything, six times as high as the chat toolbar's
    // 1-point top separator and centred on it; the splitter's own handle is beneath it.
    m_dragableView = new VQX3DragableView(m_view);
    m_dragableView->setObjectName(VQX3AutomationConferenceWindowChatDragHandleIdentifier);
    m_dragRelay = std::make_shared<DragRelay>([this](QMouseEvent* event) { dragableViewMouseDown(event); },
                                              [this](QMouseEvent* event) { dragableViewMouseUp(event); });
    m_dragableView->setDragableViewDelegate(m_dragRelay);
    m_chatArea->installEventFilter(this);
    placeDragableView();
    m_dragableView->show();
}

// Must run again whenever the chat area moves or the panel is resized, since the handle is a free
// child of the view and no layout positions it. With a separator height of 1 and the chat area
// starting at y 300, the handle covers 6 points from y 297.
void VQX3ConferenceWindowLeftPanelViewController::placeDragableView() {
    if (!m_dragableView || !m_view) {
        return;
    }
    const int separatorY = m_chatArea->mapTo(m_view, QPoint(0, 0)).y();
    const int height = 6 * DragHandleSeparatorHeight;
    m_dragableView->setGeometry(0, separatorY - height / 2, m_view->width(), height);
    m_dragableView->raise();
}

int VQX3ConferenceWindowLeftPanelViewController::chatAreaHeight() const { return chatHeight(); }

// Takes the height of the chat view alone and adds the toolbar itself, keeping the sum of both
// panes constant. Callers must have chat enabled and must pass a height already within range;
// nothing is clamped here.
void VQX3ConferenceWindowLeftPanelViewController::setChatAreaHeight(int height) {
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int bar = VQX3ConferenceChatToolbarView::ToolbarHeight;
    // A closed chat view has to be shown before the resize, or the pane would grow with only the
    // toolbar in it. A height of 0 does not hide the view again.
    if (height > 0 && !m_chat->chatView()->isVisibleTo(m_chatArea)) {
        m_chat->chatView()->show();
    }
    m_splitter->setSizes({total - bar - height, bar + height});
}

// Records the starting point that every later move is measured against, so rounding does not build
// up during the drag. A closed chat starts from height 0.
void VQX3ConferenceWindowLeftPanelViewController::dragableViewMouseDown(QMouseEvent* event) {
    if (!m_chatEnabled) {
        return;
    }
    m_dragging = true;
    // Global coordinates are used because the press arrives from the handle and the moves arrive
    // through m_view, whose local coordinates differ. The handle itself also moves during the
    // drag.
    m_draggingStartY = event->globalPosition().y();
    m_chatHeightYConstant = chatAreaHeight();
    // The chat can grow by whatever the list can give up. With a chat 200 high, a list 300 high
    // and a list minimum of 157, the limit is 200 + 300 - 157 = 343.
    m_maxChatHeight = m_chatHeightYConstant + m_participantsContainer->height() - ParticipantListMinimumHeightWithChat;
}

void VQX3ConferenceWindowLeftPanelViewController::chatDragged(QMouseEvent* event) {
    if (!m_dragging || !m_chatEnabled) {
        return;
    }
    // Dragging up makes the chat taller; never below the chat's minimum, never above
    // what leaves the participant list its 157.
    const int candidate = m_chatHeightYConstant + int(std::lround(m_draggingStartY - event->globalPosition().y()));
    const int minimum = int(std::ceil(m_chat->chatView()->minimumHeightForChat()));
    // Since the result is at least the chat's minimum, even a small drag on a closed chat opens it
    // to that minimum, provided the maximum leaves room for it.
    setChatAreaHeight(candidate >= m_maxChatHeight ? m_maxChatHeight : std::max(candidate, minimum));
}

void VQX3ConferenceWindowLeftPanelViewController::dragableViewMouseUp(QMouseEvent*) {
    // A release without a recorded press, for example while chat is disabled, has no drag to
    // finish.
    if (m_dragging) {
        chatResizeDidEnd();
    }
    m_dragging = false;
}

// Gives 0 for a closed chat. isVisibleTo asks about visibility relative to the chat area, so an
// open chat still reports its height while the whole window is hidden.
int VQX3ConferenceWindowLeftPanelViewController::chatHeight() const {
    if (!m_chatEnabled || !m_chat->chatView()->isVisibleTo(m_chatArea)) {
        return 0;
    }
    return m_chat->chatView()->height();
}

// Toggles the chat body; the toolbar stays visible either way, so a closed chat still occupies the
// bar's height.
void VQX3ConferenceWindowLeftPanelViewController::showChatContainer() {
    if (!m_chatEnabled) {
        return;
    }
    const int bar = VQX3ConferenceChatToolbarView::ToolbarHeight;
    const QList<int> sizes = m_splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (m_chatVisible) {
        m_chat->chatView()->hide();
        m_splitter->setSizes({total - bar, bar});
    } else {
        m_chat->chatView()->show();
        // The list keeps at least its minimum even if the bar and open chat would take more. The
        // sizes may then add up to more than total, and Qt scales them down to fit.
        m_splitter->setSizes(
            {std::max(ParticipantListMinimumHeightWithChat, total - bar - OpenChatHeight), bar + OpenChatHeight});
    }
    m_chatVisible = !m_chatVisible;
    m_chatToolbar->setChatVisible(m_chatVisible);
    // Runs for closing as well as opening, so both directions of the toggle mark the chat as read.
    m_chat->markCurrentChatAsRead();
}

// Handles drags of the splitter's own handle while they are in progress. It only opens the chat;
// marking it as read waits for the release, which eventFilter passes to chatResizeDidEnd.
void VQX3ConferenceWindowLeftPanelViewController::splitterMoved() {
    // Dragging a closed chat's edge opens it, at its minimum height at least.
    if (m_chatEnabled && !m_chatVisible && m_chatArea->height() > VQX3ConferenceChatToolbarView::ToolbarHeight) {
        m_chat->chatView()->show();
        m_chatVisible = true;
        m_chatToolbar->setChatVisible(true);
    }
}

void VQX3ConferenceWindowLeftPanelViewController::chatResizeDidEnd() {
    if (!m_chatEnabled) {
        return;
    }
    // Derives the flag from the real height, so it matches the layout whichever handle was
    // dragged.
    m_chatVisible = chatHeight() > 0;
    m_chatToolbar->setChatVisible(m_chatVisible);
    if (m_chatVisible) {
        m_chat->markCurrentChatAsRead();
    }
}

// Gives an empty text for 0, the plain number up to 99, and the localized "99+" text from 100 on.
QString VQX3ConferenceWindowLeftPanelViewController::badgeTextForCount(quint64 count) {
    if (count == 0) {
        return QString(QLatin1String(""));
    }
    if (count >= 100) {
        return VQX3LocalizedString("VQX3BadgeNumberOver", "99+");
    }
    return QString::number(count);
}

// The count is taken as 0 before the chat exists, so this may be called at any time. The badge is
// hidden both for no unread messages and for a disabled chat.
void VQX3ConferenceWindowLeftPanelViewController::counterDidUpdate() {
    const quint64 count = m_chat ? m_chat->unreadMessageCounter() : 0;
    m_chatToolbar->badgeCounterLabel()->setText(badgeTextForCount(m_chatEnabled ? count : 0));
    m_chatToolbar->badgeCounterLabel()->setAccessibleName(
        count > 0 ? VQX3LocalizedString("VQX3ConferenceChat.badge.accessibility", "Unread messages: %1")
                        .arg(badgeTextForCount(count))
                  : QString());
    m_chatToolbar->hideBadge(!m_chatEnabled || count == 0);
}

// --- Muted-on-join note ------------------------------------------------------------------

bool VQX3ConferenceWindowLeftPanelViewController::eventFilter(QObject* watched, QEvent* event) {
    // The release is noted but not consumed, so the splitter handle still receives it and ends its
    // own drag.
    if (event->type() == QEvent::MouseButtonRelease && watched == m_splitter->handle(1)) {
        chatResizeDidEnd();
    }
    // The handle leaves the drags to the panel: they arrive here from it.
    if (watched == m_view && event->type() == QEvent::MouseMove && m_dragging) {
        chatDragged(static_cast<QMouseEvent*>(event));
        event->accept();
        return true;
    }
    // Either widget can shift the separator: the chat area moves when the splitter does, and the
    // view's width sets the handle's width.
    if ((watched == m_chatArea || watched == m_view) &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        placeDragableView();
    }
    if (watched == m_view) {
        if (event->type() == QEvent::Show) {
            viewDidAppear();
        } else if (event->type() == QEvent::Hide) {
            // Hiding stores the flyout's mode, and the next Show event brings it back through
            // viewDidAppear.
            closePopovers();
        }
    }
    return QObject::eventFilter(watched, event);
}

bool VQX3ConferenceWindowLeftPanelViewController::isFlyoutVisible() const { return m_flyout && m_flyout->isVisible(); }

void VQX3ConferenceWindowLeftPanelViewController::closeFlyout() {
    if (m_flyout) {
        m_flyout->hide();
        // The flyout disappears at once but is deleted from the event loop, so closing it from
        // within one of its own handlers does not destroy it mid-call. Clearing the pointer makes
        // it count as closed immediately.
        m_flyout->deleteLater();
        m_flyout = nullptr;
    }
}

// Returns whether a flyout was open. If none was, a mode saved earlier is kept, so closing twice
// does not lose it.
bool VQX3ConferenceWindowLeftPanelViewController::closePopovers() {
    const bool visible = isFlyoutVisible();
    if (visible) {
        m_flyoutLastModeShowing = m_flyout->mode();
        closeFlyout();
    }
    return visible;
}

void VQX3ConferenceWindowLeftPanelViewController::restorePopovers() {
    if (m_flyoutLastModeShowing && !isFlyoutVisible()) {
        const auto mode = *m_flyoutLastModeShowing;
        // Cleared before showing, so each saved mode is used for one attempt. showFlyoutWithMode
        // repeats its checks and may decline, for instance if the user has been unmuted meanwhile.
        m_flyoutLastModeShowing.reset();
        showFlyoutWithMode(mode);
    }
}

void VQX3ConferenceWindowLeftPanelViewController::refreshPopovers() {
    if (isFlyoutVisible()) {
        // The mode must be read first, because closeFlyout clears m_flyout. Building the flyout
        // anew also positions it at the mute button's current place.
        const auto mode = m_flyout->mode();
        closeFlyout();
        showFlyoutWithMode(mode);
    }
}

// Decides what to show when the panel appears. A saved flyout takes precedence; otherwise the
// muted-on-join note is shown if the user joined a meeting and the configuration mutes on joining.
void VQX3ConferenceWindowLeftPanelViewController::viewDidAppear() {
    if (m_flyoutLastModeShowing) {
        restorePopovers();
        return;
    }
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    // Two cases count as joining a meeting: a joined call that was remote beforehand, or a
    // conference that is not ad hoc and has been one from the start. An unset
    // hasAlwaysBeenConference counts as false.
    const bool joinedMeeting =
        (session->progress().joinedCall() && session->progress().wasRemoteBeforeJoining()) ||
        (!session->transfers().isAdHocConference() && session->transfers().hasAlwaysBeenConference().value_or(false));
    auto factory = m_session->configFactory();
    auto config = factory ? factory->currentConfig() : nullptr;
    const bool muteWhenJoining = config && config->muteMicrophoneWhenJoiningMeeting();
    if (joinedMeeting && muteWhenJoining && !m_flyoutByDefaultShowed) {
        // Set before the attempt, so the note is tried once per panel even if showFlyoutWithMode
        // declines it.
        m_flyoutByDefaultShowed = true;
        // The callback is empty on purpose: only the timer's validity matters. While it runs,
        // muteAudioStatusDidChange shows no new note, so an early change from the server does not
        // replace this one.
        m_flyoutTimerToAvoidUnmuteByServer =
            VQX3Timer::scheduledTimerWithTimeInterval(FlyoutServerUnmuteGuard, false, [] {});
        const auto item = config->muteMicrophoneWhenJoiningMeetingItem();
        // A locked or obscured setting selects the provisioned variant. Without a configuration
        // item the ordinary note is used.
        showFlyoutWithMode(item && (item->locked() || item->obscured()) ? FlyoutMode::MutedOnJoinProvisioned
                                                                        : FlyoutMode::MutedOnJoin);
        return;
    }
    VQX3Log::debug("[%@] Not showing video calling flyout popup. muteMicrophoneWhenJoining '%hhd', "
                   "videoCallingFlyoutByDefaultShowed '%hhd', isAdHocConference '%hhd', hasAlwaysBeenConference "
                   "'%hhd', joinedCall '%hhd', wasRemoteBeforeJoining '%hhd'. { Called from: %@ }",
                   ClassName, muteWhenJoining, m_flyoutByDefaultShowed, session->transfers().isAdHocConference(),
                   session->transfers().hasAlwaysBeenConference().value_or(false), session->progress().joinedCall(),
                   session->progress().wasRemoteBeforeJoining(), session->description());
}

// Shows the note only while audio is muted, muting is allowed and the user has not turned the note
// off. The checks come before closeFlyout, so a declined request leaves an open flyout in place.
void VQX3ConferenceWindowLeftPanelViewController::showFlyoutWithMode(FlyoutMode mode) {
    auto session = m_callSession.lock();
    if (!session || !m_view) {
        return;
    }
    if (!session->media().isAudioMuted()) {
        VQX3Log::debug("[%@] Not showing video calling flyout popup for mode: %d because is not muted.. { Called "
                       "from: %@ }",
                       ClassName, int(mode), session->description());
        return;
    }
    if (!session->media().audioMuteAllowed()) {
        VQX3Log::debug("[%@] Not showing video calling flyout popup for mode: %d because is not muted allowed.. { "
                       "Called from: %@ }",
                       ClassName, int(mode), session->description());
        return;
    }
    // The moderator note has its own opt-out, so dismissing the other notes for good does not
    // silence it, and the reverse.
    const bool disabled = mode == FlyoutMode::UnmutedByModerator
                              ? VQX3DeviceDefaults::isNexboardVideoCallingModeratorUnmutedFlyoutDisabled()
                              : VQX3DeviceDefaults::isNexboardVideoCallingFlyoutDisabled();
    if (disabled) {
        VQX3Log::debug("[%@] Not showing video calling flyout popup for mode: %d because don't show again was clicked "
                       "before.. { Called from: %@ }",
                       ClassName, int(mode), session->description());
        return;
    }
    closeFlyout();
    VQX3Log::debug("[%@] Showing video calling flyout popup with mode : %d. { Called from: %@ }", ClassName, int(mode),
                   session->description());
    m_flyout = new VQX3ConferenceRosterVideoCallingFlyout(mode, m_view);
    // Captures the user session by value and not the panel, so the opener does not depend on the
    // panel still existing when it runs.
    m_flyout->setSettingsOpener([userSession = m_session] {
        if (auto windows = userSession->windowManager()) {
            windows->showConfigurationWindowWithSelectedCategoryKey(QStringLiteral("userPreferencesCategoryTitleKey"),
                                                                    QStringLiteral("audioVideoCategoryTitleKey"),
                                                                    std::nullopt, nullptr);
        }
    });
    QWidget* button = m_toolbar->muteAudioButton();
    m_flyout->showRelativeToRect(QRectF(button->rect()), button);
}

// The note under the mute button goes once the call no longer lets the user mute.
void VQX3ConferenceWindowLeftPanelViewController::muteAudioAllowedDidChange() {
    auto session = m_callSession.lock();
    // A call session that has gone is treated like one that no longer allows muting.
    if (isFlyoutVisible() && (!session || !session->media().audioMuteAllowed())) {
        closeFlyout();
    }
}

// The order of the checks matters. Unmuting closes the flyout even during the guard time after
// joining; the guard then blocks everything below it; a remote mute closes an open note; only then
// can a remote change raise the moderator note.
void VQX3ConferenceWindowLeftPanelViewController::muteAudioStatusDidChange(bool byRemote) {
    auto session = m_callSession.lock();
    if (!session) {
        return;
    }
    VQX3Log::debug("[%@] muteAudioStatusDidChange audioMuteAllowed = %d , isAudioMuted = %d , isAudioMutedByRemote = "
                   "%d, byRemote = %d. { Called from: %@ }",
                   ClassName, session->media().audioMuteAllowed(), session->media().isAudioMuted(),
                   session->media().isAudioMutedByRemote(), byRemote, session->description());
    if (isFlyoutVisible() && !session->media().isAudioMuted()) {
        closeFlyout();
        return;
    }
    if (m_flyoutTimerToAvoidUnmuteByServer && m_flyoutTimerToAvoidUnmuteByServer->isValid()) {
        VQX3Log::debug("[%@] muteAudioStatusDidChange avoiding to show popup because "
                       "videoCallingFlyoutTimerToAvoidUnmuteByServer isValid. { Called from: %@ }",
                       ClassName, session->description());
        return;
    }
    if (isFlyoutVisible() && session->media().isAudioMutedByRemote()) {
        closeFlyout();
        return;
    }
    // Reached when a remote change has left no remote mute in force. Since showFlyoutWithMode
    // requires muted audio, the note appears only if the user's audio still reads as muted at that
    // point.
    if (byRemote && session->media().audioMuteAllowed() && !session->media().isAudioMutedByRemote()) {
        showFlyoutWithMode(FlyoutMode::UnmutedByModerator);
    }
}
