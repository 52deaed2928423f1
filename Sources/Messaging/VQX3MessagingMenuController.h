#pragma once

#include "VQX3ParticipantSelectionMenuViewController.h"

#include "Sources/Toolkit/VQX3MenuFlowController.h"
#include "Sources/Toolkit/VQX3Popover.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

class QMimeData;
class VQX3CallsSession;
class VQX3ConversationViewEnvironment;
class QWidget;
class VQX3Contact;
class VQX3MenuNode;
class VQX3MessagingConversation;
class VQX3MessagingParticipant;
class VQX3ParticipantSelectionMenuViewController;
class VQX3QIBMessagingManager;
class VQX3Tap2CallMainController;

// What the messaging menus ask of the messaging window.
class VQX3MessagingMenuDelegate {
public:
    virtual ~VQX3MessagingMenuDelegate() = default;
    virtual void willChangeSubjectForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    virtual void addSelectedParticipants(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                         const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    virtual void willShowFilesSelection(const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    virtual void willAttachFileFromClipboard() = 0;
    virtual void willShowCaptureAudioMenu() = 0;
    virtual void willShowCaptureVideoMenu() = 0;
    virtual void willShowCapturePhotoMenu() = 0;
    // Where the participants list opens when it is chosen from a tab's menu.
    virtual QWidget* participantListRelativeView() = 0;
};

// The pop-up menus of the messaging window, as the program's menu windows: the shown
// conversation's options, the read-only list of its participants, the right-click menu
// of a tab, the composer's attachment menu, and the add-participants popover. Asking
// for a menu that is open closes it and shows nothing (the right-click menu closes on
// any click outside it instead). Entries hold this controller weakly and the
// conversation they act on strongly; disabled entries show but cannot be chosen.
class VQX3MessagingMenuController : public VQX3PopoverDelegate,
                                    public std::enable_shared_from_this<VQX3MessagingMenuController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MessagingMenuController");
    static constexpr double ItemWidth = 190;
    static constexpr double ItemHeight = 34;
    static constexpr double MenuAlpha = 0.9;

    inline static const QString EditSubjectItemIdentifier =
        QStringLiteral("VQX3AutomationQIBWindowEditSubjectMenuItemIdentifier");
    inline static const QString MarkAllAsReadItemIdentifier =
        QStringLiteral("VQX3AutomationQIBWindowMarkAllAsReadMenuItemIdentifier");
    inline static const QString LeaveItemIdentifier =
        QStringLiteral("VQX3AutomationQIBWindowLeaveConversationMenuItemIdentifier");
    inline static const QString RightClickStartVoiceCallItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickStartVoiceCallMenuItemIdentifier");
    inline static const QString RightClickStartVideoCallItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickStartVideoCallMenuItemIdentifier");
    inline static const QString RightClickParticipantsListItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickParticipantsListMenuItemIdentifier");
    inline static const QString RightClickAddParticipantsItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickAddParticipantsMenuItemIdentifier");
    inline static const QString RightClickEditSubjectItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickEditSubjectMenuItemIdentifier");
    inline static const QString RightClickMarkAllAsReadItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickMarkAllAsReadMenuItemIdentifier");
    inline static const QString RightClickLeaveItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickLeaveConversationMenuItemIdentifier");
    inline static const QString RightClickCloseItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickCloseConversationMenuItemIdentifier");
    inline static const QString RecordAudioItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRecordAudioMenuItemIdentifier");
    inline static const QString RecordVideoItemIdentifier =
        QStringLiteral("VQX3AutomationQIBRecordVideoMenuItemIdentifier");
    inline static const QString TakePhotoItemIdentifier =
        QStringLiteral("VQX3AutomationQIBTakePhotoMenuItemIdentifier");
    inline static const QString PasteItemIdentifier = QStringLiteral("VQX3AutomationQIBPasteMenuItemIdentifier");
    inline static const QString AttachFileItemIdentifier =
        QStringLiteral("VQX3AutomationQIBAttachFileMenuItemIdentifier");
    // The object names of the menus' windows.
    inline static const QString ConversationMenuIdentifier =
        QStringLiteral("VQX3AutomationQIBConversationMenuIdentifier");
    inline static const QString ParticipantMenuIdentifier =
        QStringLiteral("VQX3AutomationQIBParticipantListMenuIdentifier");
    inline static const QString RightClickMenuIdentifier =
        QStringLiteral("VQX3AutomationQIBRightClickConversationMenuIdentifier");
    inline static const QString AttachmentMenuIdentifier = QStringLiteral("VQX3AutomationQIBAttachmentMenuIdentifier");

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

    // init: the tap-to-call popover is made with the controller.
    // The session gives the calls the attachment menu follows; the environment (non-null)
    // tells which calls can start.
    static std::shared_ptr<VQX3MessagingMenuController>
    create(std::shared_ptr<VQX3CallsSession> session, std::shared_ptr<VQX3ConversationViewEnvironment> environment);
    ~VQX3MessagingMenuController() override;

    void setDelegate(std::weak_ptr<VQX3MessagingMenuDelegate> delegate) { m_delegate = std::move(delegate); }
    // The manager whose provider limits decide what may be attached.
    void setMessagingManager(std::weak_ptr<VQX3QIBMessagingManager> manager) { m_manager = std::move(manager); }
    std::shared_ptr<VQX3Tap2CallMainController> tap2CallMainController() const { return m_tap2CallMainController; }

    void showConversationMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                             QWidget* relativeToView);
    void showParticipantListMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                QWidget* relativeToView);
    // The point is in the view's coordinates.
    void showRightClickMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                           QWidget* relativeToView, const QPoint& inPoint);
    void showAttachmentMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                           QWidget* relativeToView);
    // Next to the anchor's bounds, or without one next to the rectangle of the window's
    // content (in that window's coordinates).
    void showAddParticipantMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                               QWidget* relativeToView, QWidget* window, const QRectF& rect);
    // Closes the options menu, the add-participants popover, the participants list and
    // the attachment menu.
    void closeAllMenus();

    // The trees of the menus.
    std::shared_ptr<VQX3MenuNode>
    conversationMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void participantListMenuNodeForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                const std::shared_ptr<VQX3MenuNode>& rootMenuNode,
                                                const std::shared_ptr<VQX3MenuFlowController>& flowController);
    static void addMenuNodeForParticipant(const std::shared_ptr<VQX3MessagingParticipant>& participant,
                                          QList<std::shared_ptr<VQX3MenuNode>>& menuItemsArray,
                                          const std::shared_ptr<VQX3MessagingConversation>& conversation);
    void rightClickMenuNodeForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                           const std::shared_ptr<VQX3MenuNode>& rootMenuNode, const QRectF& inRect,
                                           QWidget* window);
    std::shared_ptr<VQX3MenuNode>
    attachmentMenuNodeForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // An entry: type 0, no identifier, the represented feature off.
    static std::shared_ptr<VQX3MenuNode>
    menuItemWithTitle(const QString& title, const QString& description, const QString& automationIdentifier,
                      bool enabled, bool drawSeparator,
                      std::function<void(const std::shared_ptr<VQX3MenuNode>&)> clickHandler);

    // From the add-participants popover: passed on to the delegate; the popover stays.
    void addSelectedParticipants(const QList<std::shared_ptr<VQX3Contact>>& contacts,
                                 const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // VQX3PopoverDelegate
    void popoverDidCloseByUserInteraction(VQX3Popover* popover) override;

    // What the menus show now (for the window and its tests).
    VQX3MenuWindow* menuWindow() const { return m_menuWindow; }
    VQX3MenuWindow* participantListMenuWindow() const { return m_participantListMenuWindow; }
    VQX3MenuWindow* rightClickMenuWindow() const { return m_rightClickMenuWindow; }
    VQX3MenuWindow* attachmentSelectionMenuWindow() const { return m_attachmentSelectionMenuWindow; }
    std::shared_ptr<VQX3MenuFlowController> menuFlowController() const { return m_menuFlowController; }
    std::shared_ptr<VQX3MenuFlowController> participantListMenuFlowController() const {
        return m_participantListMenuFlowController;
    }
    std::shared_ptr<VQX3MenuFlowController> rightClickMenuFlowController() const {
        return m_rightClickMenuFlowController;
    }
    std::shared_ptr<VQX3MenuFlowController> attachmentSelectionMenuFlowController() const {
        return m_attachmentSelectionMenuFlowController;
    }
    VQX3ParticipantSelectionMenuViewController* participantSelectionMenuViewController() const {
        return m_participantSelectionMenuViewController;
    }
    VQX3Popover* patricipantSelectionPopover() const { return m_patricipantSelectionPopover; }
    // Whether the clipboard holds something the attachment menu may paste; the
    // program's clipboard unless replaced.
    using PasteboardTest = std::function<bool(bool richContentAllowed)>;
    void setPasteboardTest(PasteboardTest test) { m_pasteboardTest = std::move(test); }

private:
    VQX3MessagingMenuController(std::shared_ptr<VQX3CallsSession> session,
                                std::shared_ptr<VQX3ConversationViewEnvironment> environment);
    const std::shared_ptr<VQX3CallsSession> m_session;
    const std::shared_ptr<VQX3ConversationViewEnvironment> m_environment;
    using Handler = std::function<void(VQX3MessagingMenuController&)>;
    std::function<void(const std::shared_ptr<VQX3MenuNode>&)> guarded(Handler handler) const;
    std::shared_ptr<VQX3MessagingMenuDelegate> delegate() const { return m_delegate.lock(); }
    // A flow controller with the items' size and its menu window for the tree.
    VQX3MenuWindow* makeMenuWindow(const std::shared_ptr<VQX3MenuFlowController>& flowController,
                                   const std::shared_ptr<VQX3MenuNode>& root, const QString& identifier);
    static void releaseWindow(QPointer<VQX3MenuWindow>& window);

    std::weak_ptr<VQX3MessagingMenuDelegate> m_delegate;
    std::weak_ptr<VQX3QIBMessagingManager> m_manager;
    std::shared_ptr<VQX3Tap2CallMainController> m_tap2CallMainController;
    std::shared_ptr<VQX3MenuFlowController> m_menuFlowController;
    QPointer<VQX3MenuWindow> m_menuWindow;
    std::shared_ptr<VQX3MenuFlowController> m_participantListMenuFlowController;
    QPointer<VQX3MenuWindow> m_participantListMenuWindow;
    std::shared_ptr<VQX3MenuNode> m_participantListRootNode;
    std::shared_ptr<VQX3MenuFlowController> m_rightClickMenuFlowController;
    QPointer<VQX3MenuWindow> m_rightClickMenuWindow;
    std::shared_ptr<VQX3MenuFlowController> m_attachmentSelectionMenuFlowController;
    QPointer<VQX3MenuWindow> m_attachmentSelectionMenuWindow;
    QPointer<VQX3ParticipantSelectionMenuViewController> m_participantSelectionMenuViewController;
    QPointer<VQX3Popover> m_patricipantSelectionPopover;
    PasteboardTest m_pasteboardTest;
};
