#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterToolbarViewController.h"
#include "Sources/ConferenceUI/VQX3ConferenceRosterVideoCallingFlyout.h"
#include "Sources/ConferenceUI/VQX3ConferenceWindowChatViewController.h"
#include "Sources/Toolkit/VQX3MouseViews.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QSplitter;
class QVBoxLayout;
class VQX3CallSession;
class VQX3CallMenusSession;
class VQX3CollaborationSession;
class VQX3MainWindowSession;
class VQX3ConferenceChatToolbarView;
class VQX3ContainerView;
class QMouseEvent;
class VQX3Timer;
class VQX3DetachableViewController;
class VQX3RoomSystemControlsViewController;
class VQX3DeviceSettingsWindow;

inline const QString VQX3AutomationConferenceWindowLeftPanelViewIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowLeftPanelViewIdentifier");
inline const QString VQX3AutomationConferenceWindowRosterSlotIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowRosterSlotIdentifier");
inline const QString VQX3AutomationConferenceWindowChatSplitterIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowChatSplitterIdentifier");
inline const QString VQX3AutomationConferenceWindowChatDragHandleIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowChatDragHandleIdentifier");
inline const QString VQX3AutomationConferenceWindowParticipantsContainerIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowParticipantsContainerIdentifier");
inline const QString VQX3AutomationConferenceWindowChatAreaIdentifier =
    QStringLiteral("VQX3AutomationConferenceWindowChatAreaIdentifier");

// The roster side of a conference window, top to bottom: the call controls, the
// roster slot (one component of the window, collapsed while empty), the participant
// list and, once the conference allows it, the chat under its bar, whose height the
// user drags or toggles. The toolbar's device button opens the device popover, which
// carries the conference's room-system pairing controls.
class VQX3ConferenceWindowLeftPanelViewController : public QObject,
                                                    public VQX3ConferenceRosterToolbarViewControllerDelegate,
                                                    public VQX3ConferenceWindowChatViewControllerDelegate {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConferenceWindowLeftPanelViewController");
    static constexpr int ContentMinimumHeight = 200;
    static constexpr int DragHandleSeparatorHeight = 1; // the chat toolbar's top separator
    static constexpr int ParticipantListHeight = 50;
    static constexpr int ParticipantListMinimumHeightWithChat = 157;
    static constexpr int OpenChatHeight = 256;

    // What shows the call's participants; the application installs the roster.
    using ParticipantListFactory = std::function<QWidget*(const std::shared_ptr<VQX3CallSession>&, QWidget* parent)>;
    static void setParticipantListFactory(ParticipantListFactory factory);

    // The call's roster panel over the signed-in user's session.
    VQX3ConferenceWindowLeftPanelViewController(std::shared_ptr<VQX3MainWindowSession> session,
                                                std::shared_ptr<VQX3CollaborationSession> collaborations,
                                                std::shared_ptr<VQX3CallMenusSession> menus,
                                                const std::shared_ptr<VQX3CallSession>& callSession);
    ~VQX3ConferenceWindowLeftPanelViewController() override;

    QWidget* view() const { return m_view; }
    VQX3ConferenceRosterToolbarViewController* toolbarViewController() const { return m_toolbar.get(); }
    QWidget* participantListView() const { return m_participantList; }
    VQX3ConferenceChatToolbarView* chatToolbarView() const { return m_chatToolbar; }
    VQX3ConferenceWindowChatViewController* chatViewController() const { return m_chat.get(); }
    VQX3ContainerView* contentContainerView() const { return m_contentContainer; }
    QSplitter* chatSplitter() const { return m_splitter; }
    // The handle over the chat's top edge by which the chat is resized; made with the chat.
    VQX3DragableView* dragableView() const { return m_dragableView; }

    // The roster slot.
    VQX3DetachableViewController* contentComponentViewController() const { return m_contentComponent; }
    void addContentComponent(VQX3DetachableViewController* component);
    void removeContentComponent();

    // Chat: set up once, open at 256.
    bool isChatEnabled() const { return m_chatEnabled; }
    bool isChatVisible() const { return m_chatVisible; }
    void enableChat();
    int chatHeight() const;
    // The badge's text for an unread count: "" for none, the number up to 99, "99+".
    static QString badgeTextForCount(quint64 count);

    void counterDidUpdate() override;
    void showChatContainer() override;

    // The muted-on-join note under the mute button; the rules below
    // decide when.
    static constexpr double FlyoutServerUnmuteGuard = 3.0;
    void showFlyoutWithMode(VQX3ConferenceRosterVideoCallingFlyout::Mode mode);
    VQX3ConferenceRosterVideoCallingFlyout* videoCallingFlyout() const { return m_flyout; }
    bool isFlyoutVisible() const;
    void viewDidAppear();
    // The device popover, made on the first press of the toolbar's device button and
    // anchored to it; the room-system controls go in it, open while the conference
    // allows pairing.
    void showDeviceSettingsMenu(QAbstractButton* sender) override;
    VQX3DeviceSettingsWindow* deviceSettingsWindow() const override;
    // The conference's room-system controls, made on first use; none without a
    // room-system manager.
    VQX3RoomSystemControlsViewController* roomSystemControlsViewController();
    bool roomSystemControlsShouldAskPermissionToConnect();
    void roomSystemControlsDidRequestStopConnectionWithCompletion(std::function<void(int option)> completion);
    // When the call ends: the search stops and the room-system window closes.
    void callDidEnd();
    bool closePopovers();
    void restorePopovers();
    // A shown flyout is shown again in its mode, at its anchor's new place.
    void refreshPopovers();
    void muteAudioStatusDidChange(bool byRemote) override;
    void muteAudioAllowedDidChange() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeContentViewOut();
    void splitterMoved();
    // The drag handle: pressed, followed and released.
    void dragableViewMouseDown(QMouseEvent* event);
    void chatDragged(QMouseEvent* event);
    void dragableViewMouseUp(QMouseEvent* event);
    void placeDragableView();
    int chatAreaHeight() const;
    void setChatAreaHeight(int height);
    // A drag of the chat's edge ended: the chat is open exactly while it has a height.
    void chatResizeDidEnd();
    void setVideoDetachedFromRoster(bool detached);
    void closeFlyout();
    bool conferenceAllowsRoomSystemSharing() const;
    class RoomSystemControlsDelegate;

    const std::shared_ptr<VQX3MainWindowSession> m_session;
    std::weak_ptr<VQX3CallSession> m_callSession;
    QPointer<QWidget> m_view;
    std::unique_ptr<VQX3ConferenceRosterToolbarViewController> m_toolbar;
    VQX3ContainerView* m_contentContainer = nullptr;
    QPointer<VQX3DetachableViewController> m_contentComponent;
    QSplitter* m_splitter = nullptr;
    QWidget* m_participantsContainer = nullptr;
    QPointer<QWidget> m_participantList;
    QWidget* m_chatArea = nullptr;
    VQX3ConferenceChatToolbarView* m_chatToolbar = nullptr;
    std::unique_ptr<VQX3ConferenceWindowChatViewController> m_chat;
    bool m_chatEnabled = false;
    bool m_chatVisible = false;
    QPointer<VQX3DragableView> m_dragableView;
    std::shared_ptr<VQX3DragableViewDelegate> m_dragRelay;
    bool m_dragging = false;
    double m_draggingStartY = 0;   // the pointer's y at the press, in screen coordinates
    int m_chatHeightYConstant = 0; // the chat's height at the press
    int m_maxChatHeight = 0;
    std::unique_ptr<ObserverToken> m_callEndToken;
    QPointer<VQX3ConferenceRosterVideoCallingFlyout> m_flyout;
    std::optional<VQX3ConferenceRosterVideoCallingFlyout::Mode> m_flyoutLastModeShowing;
    bool m_flyoutByDefaultShowed = false;
    std::unique_ptr<VQX3Timer> m_flyoutTimerToAvoidUnmuteByServer;
    std::shared_ptr<RoomSystemControlsDelegate> m_roomSystemControlsDelegate;
    std::shared_ptr<VQX3RoomSystemControlsViewController> m_roomSystemControls;
    bool m_roomSystemControlsMade = false;
    QPointer<VQX3DeviceSettingsWindow> m_deviceSettingsWindow;
};
