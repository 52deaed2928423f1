#pragma once

#include "VQX3ConversationViewController.h"
#include "VQX3ConversationsView.h"
#include "VQX3MessagingMenuController.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3QIBRecordingViewController.h"
#include "VQX3TabbedView.h"
#include "VQX3TabbedViewController.h"

#include "Sources/Toolkit/VQX3MouseViews.h"
#include "Platform/Foundation/Notifications.h"

#include "Sources/Windows/VQX3ConversationsWindowControlling.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QMenu;
class QPoint;
class QWidget;
class VQX3ConversationsView;
class VQX3MediaPlaybackTouchBarController;
class VQX3MessagingMenuController;
class VQX3RowListView;
class VQX3TabbedViewController;

// The messaging window: a column of tabs on the left, one per conversation the
// messaging manager keeps open (newest first), and the shown conversation on the
// right. While it exists it is the manager's conversation delegate. Over the window it
// places, on request, the capture sheet in a borderless window of its own. The window
// manager makes it, shows it and drops it when its window closes.
class VQX3QIBWindowController : public std::enable_shared_from_this<VQX3QIBWindowController>,
                                public VQX3ConversationsWindowControlling,
                                public VQX3MessagingManagerConversationDelegate,
                                public VQX3QIBRecordingViewControllerDelegate,
                                public VQX3ConversationViewControllerDelegate,
                                public VQX3TabbedViewControllerDelegate,
                                public VQX3MessagingMenuDelegate,
                                public VQX3ResizingViewDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBWindowController");
    inline static const QString TabListIdentifier = VQX3TabbedView::TableViewIdentifier;
    // The capture sheet leaves the window's title strip free outside full screen.
    static constexpr int TitleStripHeight = 28;
    // The conversation keeps at least this width beside the tab column.
    static constexpr int MinimumConversationWidth = 360;

    // initWithMessagingManager:
    // The session (non-null) gives the calls and devices the window's menus and capture
    // sheet follow; the environment (non-null) is handed to the pane and its menus.
    static std::shared_ptr<VQX3QIBWindowController>
    create(const std::shared_ptr<VQX3QIBMessagingManager>& manager, std::shared_ptr<VQX3CallsSession> session,
           std::shared_ptr<VQX3ConversationViewEnvironment> environment);
    VQX3QIBWindowController(std::shared_ptr<VQX3QIBMessagingManager> manager, std::shared_ptr<VQX3CallsSession> session,
                            std::shared_ptr<VQX3ConversationViewEnvironment> environment);
    ~VQX3QIBWindowController() override;

    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const { return m_manager; }
    std::shared_ptr<VQX3MessagingConversation> messagingConversation() const { return m_conversation; }
    std::shared_ptr<VQX3ConversationViewController> conversationViewController() const {
        return m_conversationViewController;
    }
    std::shared_ptr<VQX3TabbedViewController> conversationTabbedViewController() const {
        return m_conversationTabbedViewController;
    }
    std::shared_ptr<VQX3MessagingMenuController> messagingMenu() const { return m_messagingMenu; }
    VQX3ConversationsView* conversationsView() const { return m_conversationsView; }
    // The table of tabs.
    VQX3RowListView* tabList() const;

    // VQX3ConversationsWindowControlling
    QWidget* window() const override;
    void showWindow() override;
    void closeWindow() override;
    void setWindowWillCloseHandler(std::function<void()> handler) override { m_willClose = std::move(handler); }
    bool isMediaCaptureActive() const override;
    void stopRecording() override;
    bool isRecordingWindowVisible() const override;
    void closeRecordingWindow() override;

    // Places the capture sheet over the window for capture type 0 audio, 1 video or
    // 2 photo; a sheet already shown takes the new type.
    void showCaptureMenuForType(VQX3CaptureType captureType);
    VQX3QIBRecordingViewController* recordingViewController() const { return m_recordingViewController; }
    QWidget* recordingMenuWindow() const { return m_recordingWindow; }

    // Shows the conversation (or, when the open list is empty, closes the window).
    void updateUIForConverastion(const std::shared_ptr<VQX3MessagingConversation>& conversation);

    // The messaging window became the key one: the pane shows the newest message, and
    // the window's touch strip is asked for again.
    void windowDidBecomeKey();
    // The window was resized by the person (or its window manager).
    void windowDidResize();
    // The playback controls of a finished recording on a touch strip: none where the
    // desktop has no strip (said once), for a photo, or while nothing recorded waits.
    VQX3MediaPlaybackTouchBarController* touchBar();
    VQX3MediaPlaybackTouchBarController* mediaPlaybackTouchBarController() const {
        return m_mediaPlaybackTouchBarController.get();
    }

    // VQX3TabbedViewControllerDelegate: a tab was selected, or right-clicked at a point
    // of the window.
    void didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void didRightClickOnConversation(const QPoint& windowPoint,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) override;

    // VQX3ConversationViewControllerDelegate
    void willShowConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                  QWidget* relativeToView) override;
    void showParticipantListMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                QWidget* relativeToView) override;
    void willShowAttachmentsMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                 QWidget* relativeToView) override;

    // VQX3MessagingMenuDelegate
    void willChangeSubjectForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    // The contacts checked in the add-participants panel: the pane asks whether to add
    // them by their messaging addresses.
    void addSelectedParticipants(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                 const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void willShowFilesSelection(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void willAttachFileFromClipboard() override;
    void willShowCaptureAudioMenu() override;
    void willShowCaptureVideoMenu() override;
    void willShowCapturePhotoMenu() override;
    // Where the participants list opens: the pane's participants button.
    QWidget* participantListRelativeView() override;

    // VQX3ResizingViewDelegate: the separator beside the tab column.
    void didResize(double windowX) override;
    void mouseDidUp() override;
    bool resizeConversation() const { return m_resizeConversation; }

    // VQX3MessagingManagerConversationDelegate
    void
    didOpenedConversationWindowForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void didUpdateConversation() override;
    void didLeaveConversation() override;

    // VQX3QIBRecordingViewControllerDelegate
    qint64 maxAllowedAudioSizeForRecordingViewController(VQX3QIBRecordingViewController&) override;
    qint64 maxAllowedVideoSizeForRecordingViewController(VQX3QIBRecordingViewController&) override;
    void recordingViewControllerWillAddRecordedAttachmentForPath(VQX3QIBRecordingViewController&,
                                                                 const QString& path) override;

private:
    class Window;
    void build();
    void watchWindow(Window* window);
    void observeConversationName();
    void updateConversationProperties(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void updateLastEntryTimeStampForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void setWindowTitleForConversation();
    void setRecordingWindowFrame();
    bool windowShouldClose();
    void windowWillClose();
    void recordingWindowWillClose();
    bool isWindowKey() const;
    bool isFullScreen() const;

    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    const std::shared_ptr<VQX3CallsSession> m_session;
    const std::shared_ptr<VQX3ConversationViewEnvironment> m_environment;
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    std::shared_ptr<VQX3ConversationViewController> m_conversationViewController;
    std::shared_ptr<VQX3TabbedViewController> m_conversationTabbedViewController;
    std::shared_ptr<VQX3MessagingMenuController> m_messagingMenu;
    QPointer<QWidget> m_window;
    QPointer<VQX3ConversationsView> m_conversationsView;
    QPointer<QWidget> m_recordingWindow;
    QPointer<VQX3QIBRecordingViewController> m_recordingViewController;
    std::unique_ptr<VQX3MediaPlaybackTouchBarController> m_mediaPlaybackTouchBarController;
    std::array<ObserverToken, 2> m_nameObservers;
    bool m_toldTouchBarUnavailable = false;
    std::function<void()> m_willClose;
    // A drag of the separator is in progress; the conversation keeps the width it had
    // after the last window resize meanwhile (rightPartWidth, 0 while not held).
    bool m_resizeConversation = false;
    int m_rightPartWidth = 0;
    int m_rightPartWidthConstraint = 0;
    bool m_closing = false;
    bool m_forceClose = false;
};
