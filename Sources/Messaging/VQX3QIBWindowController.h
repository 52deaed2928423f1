#pragma once

#include "VQX3QIBTabbedConversationDataProvider.h"

#include "VQX3ConversationViewController.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3QIBRecordingViewController.h"

#include "Sources/Windows/VQX3ConversationsWindowControlling.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QListWidget;
class QMenu;
class QPoint;
class VQX3ParticipantSelectionMenuViewController;
class QWidget;
class VQX3MediaPlaybackTouchBarController;
class VQX3Tap2CallMainController;
class VQX3RowHoverCloseButton;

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
                                public VQX3QIBTabbedConversationDataProviderDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBWindowController");
    inline static const QString TabListIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationsViewTableViewIdentifier");
    inline static const QString ConversationMenuIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationMenuIdentifier");
    inline static const QString EditSubjectItemIdentifier =
        QStringLiteral("VQX3AutomationQIBWindowEditSubjectMenuItemIdentifier");
    inline static const QString MarkAllAsReadItemIdentifier =
        QStringLiteral("VQX3AutomationQIBWindowMarkAllAsReadMenuItemIdentifier");
    inline static const QString LeaveItemIdentifier =
        QStringLiteral("VQX3AutomationQIBWindowLeaveConversationMenuItemIdentifier");
    inline static const QString AddParticipantsItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickAddParticipantsMenuItemIdentifier");
    inline static const QString ParticipantMenuIdentifier =
        QStringLiteral("VQX3AutomationQIBParticipantListMenuIdentifier");
    inline static const QString RightClickMenuIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickConversationMenuIdentifier");
    inline static const QString RightClickStartVoiceCallItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickStartVoiceCallMenuItemIdentifier");
    inline static const QString RightClickStartVideoCallItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickStartVideoCallMenuItemIdentifier");
    inline static const QString RightClickParticipantsListItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickParticipantsListMenuItemIdentifier");
    inline static const QString RightClickAddParticipantsItemIdentifier = AddParticipantsItemIdentifier;
    inline static const QString RightClickEditSubjectItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickEditSubjectMenuItemIdentifier");
    inline static const QString RightClickMarkAllAsReadItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickMarkAllAsReadMenuItemIdentifier");
    inline static const QString RightClickLeaveItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickLeaveConversationMenuItemIdentifier");
    inline static const QString RightClickCloseItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickCloseConversationMenuItemIdentifier");
    inline static const QString AttachmentMenuIdentifier = QStringLiteral("VQX3AutomationQIBAttachmentMenuIdentifier");
    inline static const QString RecordAudioItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRecordAudioMenuItemIdentifier");
    inline static const QString RecordVideoItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRecordVideoMenuItemIdentifier");
    inline static const QString TakePhotoItemIdentifier =
        QStringLiteral("VQX3AutomationQIBTakePhotoMenuItemIdentifier");
    inline static const QString PasteItemIdentifier = QStringLiteral("VQX3AutomationQIBPasteMenuItemIdentifier");
    inline static const QString AttachFileItemIdentifier =
        QStringLiteral("VQX3AutomationQIBAttachFileMenuItemIdentifier");

    // The entries of the attachment menu, in their order, and whether each may be chosen:
    // recordings need rich content and no call, a photo rich content and no call with
    // video; pasting needs an attachable clipboard and no outside participant.
    enum class AttachmentMenuItem : int { RecordAudio = 0, RecordVideo = 1, TakePhoto = 2, Paste = 3, AttachFile = 4 };
    struct AttachmentMenuEntry {
        AttachmentMenuItem item;
        bool enabled;
        bool operator==(const AttachmentMenuEntry&) const = default;
    };
    static QList<AttachmentMenuEntry> attachmentMenuEntries(bool richContentAllowed, bool hasActiveCall,
                                                            bool activeCallHasVideo, bool pasteboardAttachable,
                                                            bool hasExternalParticipant);

    // initWithMessagingManager:
    static std::shared_ptr<VQX3QIBWindowController> create(const std::shared_ptr<VQX3QIBMessagingManager>& manager);
    explicit VQX3QIBWindowController(std::shared_ptr<VQX3QIBMessagingManager> manager);
    ~VQX3QIBWindowController() override;

    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const { return m_manager; }
    std::shared_ptr<VQX3MessagingConversation> messagingConversation() const { return m_conversation; }
    std::shared_ptr<VQX3ConversationViewController> conversationViewController() const {
        return m_conversationViewController;
    }
    QListWidget* tabList() const;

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
    // A tab was selected.
    void didChangeConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    // The tab's close button: the conversation's draft, typed subject and file are
    // dropped and its tab goes (a draft conversation is given up).
    void closeConversationTab(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    VQX3RowHoverCloseButton* tabCloseButton() const { return m_tabClose; }
    // The menu last shown by the pane's menu or participants button.
    QMenu* shownMenu() const;

    // The messaging window became the active one: the pane shows the newest message, and
    // the window's touch strip is asked for again.
    void windowDidBecomeKey();
    // The playback controls of a finished recording on a touch strip: none where the
    // desktop has no strip (said once), for a photo, or while nothing recorded waits.
    VQX3MediaPlaybackTouchBarController* touchBar();
    VQX3MediaPlaybackTouchBarController* mediaPlaybackTouchBarController() const {
        return m_mediaPlaybackTouchBarController.get();
    }
    // A tab was right-clicked (or asked for its menu) at the global point: the window
    // comes to the front and the conversation's menu opens there.
    void didRightClickOnConversation(const QPoint& globalPoint,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    // A tab's menu at the point: calls (where calls may be made), the participants,
    // adding people, the subject, reading, leaving and closing the tab.
    void showRightClickMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                           const QPoint& globalPoint);
    // Where the participants list opens: the pane's participants button.
    QWidget* participantListRelativeView() const;
    // The subject editor of the conversation opens, its tab selected first.
    void willChangeSubjectForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    VQX3QIBTabbedConversationDataProvider* tabbedConversationDataProvider() const { return m_tabsProvider.get(); }
    // The contacts checked in the add-participants panel: the pane asks whether to add
    // them by their messaging addresses.
    void addSelectedParticipants(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                 const std::shared_ptr<VQX3MessagingConversation>& conversation);

    // VQX3ConversationViewControllerDelegate
    void willShowConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                  QWidget* relativeToView) override;
    void willShowAttachmentsMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                 QWidget* relativeToView) override;
    // The attachment menu of the pane's attachment button, above it; a second press
    // while it is open closes it. None then.
    QMenu* showAttachmentMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                             QWidget* relativeToView);
    // Closes the open menu and the add-participants panel.
    void closeAllMenus();
    // The add-participants panel for the conversation, under the anchor (or at the
    // pointer); the checked contacts are added by their messaging addresses.
    VQX3ParticipantSelectionMenuViewController*
    showAddParticipantMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                          QWidget* relativeToView);
    VQX3ParticipantSelectionMenuViewController* participantSelectionMenu() const;
    void showParticipantListMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                QWidget* relativeToView) override;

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
    void buildTabList(QWidget* splitter);
    void watchWindow(Window* window);
    void connectTabList(QWidget* window);
    void reloadTabs();
    void updateConversationProperties(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void updateLastEntryTimeStampForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void setRecordingWindowFrame();
    bool windowShouldClose();
    void windowWillClose();
    void recordingWindowWillClose();
    bool isWindowKey() const;
    // A new, empty menu of the window in place of the last one; none when the last one
    // was open (the click closed it).
    QMenu* replaceMenu(const QString& identifier, const QString& accessibleName);
    void showConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation, QWidget* relativeToView,
                              const QPoint& globalPoint);

    std::shared_ptr<VQX3QIBMessagingManager> m_manager;
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    std::shared_ptr<VQX3ConversationViewController> m_conversationViewController;
    std::shared_ptr<VQX3Tap2CallMainController> m_tap2Call;
    QPointer<QWidget> m_window;
    QPointer<QListWidget> m_tabs;
    std::unique_ptr<VQX3QIBTabbedConversationDataProvider> m_tabsProvider;
    VQX3RowHoverCloseButton* m_tabClose = nullptr;
    QPointer<QMenu> m_menu;
    QPointer<VQX3ParticipantSelectionMenuViewController> m_participantSelection;
    QPointer<QWidget> m_recordingWindow;
    QPointer<VQX3QIBRecordingViewController> m_recordingViewController;
    std::unique_ptr<VQX3MediaPlaybackTouchBarController> m_mediaPlaybackTouchBarController;
    bool m_toldTouchBarUnavailable = false;
    std::function<void()> m_willClose;
    bool m_reloadingTabs = false;
    bool m_closing = false;
    bool m_forceClose = false;
};
