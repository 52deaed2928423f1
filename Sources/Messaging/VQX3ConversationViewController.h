#pragma once

#include "Sources/Messaging/VQX3CaptureTypes.h"
#include "VQX3AttachmentBubbleView.h"
#include "VQX3ChatInputContainer.h"
#include "VQX3ChatInputContainerAttachmentView.h"
#include "VQX3ConversationDropTarget.h"
#include "VQX3ConversationEmojiControls.h"
#include "VQX3ConversationReadMarker.h"
#include "VQX3ConversationRowMenus.h"
#include "VQX3ConversationSearchBar.h"
#include "VQX3ConversationView.h"
#include "VQX3ConversationViewEnvironment.h"
#include "VQX3ConversationViewLayout.h"
#include "VQX3InputChatTextView.h"
#include "VQX3MessagingConversation.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Toolkit/VQX3HoverButton.h"

#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class VQX3CallsSession;

class QAbstractButton;
class QBoxLayout;
class VQX3RoundImageView;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QMimeData;
class QObject;
class QProgressBar;
class QPropertyAnimation;
class QPushButton;
class QToolButton;
class QWidget;
class VQX3AddedParticipantsMenuController;
class VQX3Contact;
class VQX3MessageAttachmentController;
class VQX3HoverButton;
class VQX3QIBMessagesDataProvider;
class VQX3QIBMessagingManager;
class VQX3QIBSendMessageErrorMenuController;
class VQX3Tap2CallMainController;
class VQX3Timer;
class VQX3ProgressIndicator;

inline const QString VQX3AutomationQIBConversationViewIdentifier =
    QStringLiteral("VQX3AutomationQIBConversationViewIdentifier");
inline const QString VQX3AutomationQIBConversationTopBarIdentifier =
    QStringLiteral("VQX3AutomationQIBConversationTopBarIdentifier");
inline const QString VQX3AutomationQIBSubjectEditorIdentifier =
    QStringLiteral("VQX3AutomationQIBSubjectEditorIdentifier");
inline const QString VQX3AutomationQIBComposerIdentifier = QStringLiteral("VQX3AutomationQIBComposerIdentifier");
inline const QString VQX3AutomationQIBAttachFileDialogIdentifier =
    QStringLiteral("VQX3AutomationQIBAttachFileDialogIdentifier");

// What the pane asks of the messaging window: its menus.
class VQX3ConversationViewControllerDelegate {
public:
    virtual ~VQX3ConversationViewControllerDelegate() = default;
    virtual void willShowConversationMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                          QWidget* relativeToView) = 0;
    virtual void showParticipantListMenuForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                        QWidget* relativeToView) = 0;
    // The attachment button was pressed: the window shows its attachment menu there.
    virtual void willShowAttachmentsMenu(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                         QWidget* relativeToView) = 0;
};

// The conversation pane of the messaging window. The top bar names the conversation,
// counts its participants and offers the call buttons and the conversation menu; the
// subject editor opens under it. The message table shows the messages newest at the
// bottom, pages 15 older ones in when the oldest loaded one comes into view, marks the
// unread messages in view read in one batch every 3 seconds and, for a found message,
// steps through the search results. The composer below counts characters against the
// provider's limit, sends on Return (Shift+Return breaks the line), offers emojis and
// animated emojis, and takes one file: chosen, pasted, dropped or recorded. It is the
// shown conversation's view delegate; what the user types becomes the conversation's
// draft. Files reach the draft only through the conversation's attachment rules and
// the provider's size limits; a dropped or pasted file is copied once into the private
// attachment folder and never opened or run.
class VQX3ConversationViewController : public std::enable_shared_from_this<VQX3ConversationViewController>,
                                       public VQX3MessagingConversationDelegate,
                                       public VQX3InputChatTextViewDelegate,
                                       public VQX3ConversationNewMessageBannerViewDelegate,
                                       public VQX3ConversationViewIdentifiers,
                                       public VQX3ConversationViewMetrics,
                                       private VQX3ConversationSearchBar::Host,
                                       private VQX3ConversationDropTarget::Host,
                                       private VQX3ConversationRowMenus::Host {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationViewController");
    // What the call buttons follow (see VQX3ConversationViewEnvironment).
    using CallAvailability = VQX3ConversationViewEnvironment::CallAvailability;

    // The session (non-null) gives the call sessions the call buttons follow; the
    // environment (non-null) chooses files and tells which calls can start.
    static std::shared_ptr<VQX3ConversationViewController>
    create(std::shared_ptr<VQX3CallsSession> session, std::shared_ptr<VQX3ConversationViewEnvironment> environment);
    VQX3ConversationViewController(std::shared_ptr<VQX3CallsSession> session,
                                   std::shared_ptr<VQX3ConversationViewEnvironment> environment);
    ~VQX3ConversationViewController() override;

    // The pane's widget; the window that shows it takes it into its parent tree.
    QWidget* view() const { return m_view; }
    // The same widget as the conversation view it is.
    VQX3ConversationView* conversationView() const;
    std::shared_ptr<VQX3MessagingConversation> messagingConversation() const { return m_conversation; }
    // The manager set with setMessagingManager(), while it lives.
    std::shared_ptr<VQX3QIBMessagingManager> messagingManager() const { return m_manager.lock(); }
    void setDelegate(std::weak_ptr<VQX3ConversationViewControllerDelegate> delegate) {
        m_delegate = std::move(delegate);
    }

    // Shows the conversation: becomes its view delegate, shows its messages and puts
    // its entry message (when it has one) into the compose field.
    void configureForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Lets the shown conversation go (its view delegate is cleared).
    void removeMessagingConversation();
    void closeMenu();
    void closePopovers();
    void reloadData();
    void sendAction();
    void sendMessage();

    // The manager whose provider limits decide what may be attached.
    void setMessagingManager(const std::weak_ptr<VQX3QIBMessagingManager>& manager) { m_manager = manager; }
    // --- Top bar and subject ----------------------------------------------------------
    void displaySubjectView(bool show);
    bool subjectViewIsVisible() const { return m_subjectViewIsVisible; }
    QLineEdit* subjectField() const;
    VQX3HoverButton* subjectEmojiButton() const;
    // The editor is sliding open or shut.
    bool subjectAnimationRunning() const;
    void changeConversationSubject();
    void updateDialButtonStates();
    void callAction(bool video = false);
    // The call buttons' pictures: the pressed one highlighted while its call menu is open,
    // the other (and both once the menu closed) in its normal picture. The picture's name
    // is kept in the button's "imageName" property.
    void updateCallButtonImages();
    std::shared_ptr<VQX3Tap2CallMainController> tap2CallController() const { return m_tap2Call; }

    // --- Message table --------------------------------------------------------------
    VQX3QIBMessagesDataProvider* messagesDataProvider() const { return m_provider; }
    QListView* messageTable() const;
    void scrollToTheLastMessage();
    void scrollViewDidScroll();
    // What of the table is in view, and the reading of its unread messages.
    VQX3ConversationReadMarker& reading() const { return *m_reading; }
    void setNewMessageBannerViewHidden(bool hidden);
    void newMessageBannerViewWasClicked() override;
    // The search bar over the messages.
    VQX3ConversationSearchBar& searchBar() const { return *m_searchBar; }
    // The menus of the message rows.
    VQX3ConversationRowMenus& rowMenus() const { return *m_rowMenus; }
    // The file of an attachment row: made on first use and kept per message while the
    // conversation shows.
    std::shared_ptr<VQX3MessageAttachmentController> attachmentControllerForRow(int tableRow);

    // --- Composer ---------------------------------------------------------------------
    VQX3InputChatTextView* inputTextView() const;
    VQX3ChatInputContainer* chatInputContainer() const { return m_inputContainer; }
    QAbstractButton* sendButton() const;
    void clearTextView();
    void resetInput();
    // The counter shows the whole limit where the provider limits the length, else nothing.
    void resetCharacterCounter();
    void updateButtonVisibility();
    void setInputTextViewEditable(bool editable);
    void resizeInputContainer();
    int inputHeight() const { return m_inputHeight; }
    // The composer's limit for the shown conversation; 0 when none is known.
    int maxMessageLength() const;
    bool messageLengthLimited() const;
    // The emoji buttons of the composer and the subject editor, and the animated emoji
    // waiting to be sent.
    VQX3ConversationEmojiControls& emojis() const { return *m_emojis; }

    // --- Attachments ---------------------------------------------------------------------
    // Attaches the file to the draft when the attachment rules take it; a refused file
    // is named in the pane and nothing is attached. A captured file is marked so.
    // A file copied into the private folder keeps the name it had for the peer.
    bool attachFileAtPath(const QString& path, bool captured = false, const QString& name = QString());
    void addAttachmentForPath(const QString& path) { attachFileAtPath(path, true); }
    // The attachment button: the window's attachment menu opens beside it.
    void selectFileAction();
    VQX3HoverWithMenuButton* attachmentButton() const { return m_attach; }
    // The attachment menu's "Attach File": asks for a file and attaches it.
    void displayFileSelectionWindow();
    // The attachment menu's "Paste from Clipboard": the clipboard's file or picture
    // goes to the draft when the rules take it.
    void attachFileFromPasteboard();
    // The clipboard's file or picture goes to the draft when the rules take it; text
    // goes into the compose field. Answers whether something was attached.
    bool pasteAction();
    void deleteAttachmentAction();
    // The size limit of the provider for the file's kind, and whether the file's size
    // reaches it (the alert is shown then).
    qint64 maxFileSizeForAttachmentPath(const QString& path) const;
    bool showMaxSizeAlertForFilePath(const QString& path, qint64 size = -1);
    // The drop of files or contacts on the pane.
    VQX3ConversationDropTarget& drops() const { return *m_drops; }
    bool richContentAllowed() const;
    // A file waits in the draft (the sent message took the last one).
    bool draftHasAttachment() const;
    void updateAttachmentView();
    void updateAttachmentButton();

    // The text of one message row, the names of its files included.
    static QString rowTextForMessage(const KXMessage& message);
    // Whether a capture entry (0 audio, 1 video, 2 photo) may be chosen: recordings need
    // rich content and no call; a photo needs rich content and no call with video.
    static bool captureEntryEnabled(VQX3CaptureType captureType, bool richContentAllowed, bool hasActiveCall,
                                    bool activeCallHasVideo);
    // The counter's colour key for the length against the limit.
    static QString counterColorKey(int length, int maximum, bool limited);

    // VQX3InputChatTextViewDelegate: the clipboard's file or picture goes to the draft
    // when the attachment rules take it.
    void didPasteFileFromClipboard() override;

    // VQX3MessagingConversationDelegate
    void didSendMessage() override;
    void didUpdateAttachmentThumbnail() override { updateAttachmentView(); }
    void didNotSendMessage() override;
    void didFinishSendingMessage() override;
    void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) override;
    void didAddMessages(const QList<std::shared_ptr<KXMessage>>&) override;
    // The conversation's rows that changed go to the table's model as they are told.
    void didRemoveMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int first, int count) override;
    void didInsertMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int first, int count) override;
    void didChangeMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int first, int count) override;
    void didMarkAllContentAsRead() override;
    void didStartLoadingMessagesBefore() override;
    void didStartLoadingMessagesAfter() override;
    void didStartLoadingSearchResults() override;
    void didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64 requestId) override;
    void didChangeUnreadMessageCount() override;
    void didReceiveNewPrukMessage() override;
    void didChangeParticipants() override;
    void didChangeSubject(const QString& subject) override;
    void didChangeClosedStatus(bool closed) override;
    void didChangeComposingParticipants(const QList<std::shared_ptr<VQX3MessagingParticipant>>& participants,
                                        const std::shared_ptr<VQX3MessagingConversation>& conversation) override;

private:
    // What the drop target is given of this pane.
    std::shared_ptr<VQX3MessagingConversation> dropTargetConversation() const override { return m_conversation; }
    bool dropTargetRichContentAllowed() const override { return richContentAllowed(); }
    VQX3ConversationView* dropTargetView() const override { return conversationView(); }
    bool dropTargetDraftHasAttachment() const override { return draftHasAttachment(); }
    void dropTargetConfirmReplacement(std::function<void()> replace) override {
        confirmReplacement(std::move(replace));
    }
    bool dropTargetAttachCopyOfFile(const QString& path) override { return attachCopyOfFile(path); }
    // What the row menus are given of this pane.
    std::shared_ptr<VQX3MessagingConversation> rowMenusConversation() const override { return m_conversation; }
    VQX3QIBMessagesDataProvider* rowMenusRows() const override { return m_provider; }
    QListView* rowMenusTable() const override { return messageTable(); }
    QWidget* rowMenusView() const override { return view(); }
    std::shared_ptr<VQX3MessageAttachmentController> rowMenusAttachmentForRow(int tableRow) override {
        return attachmentControllerForRow(tableRow);
    }
    // What the search bar is given of this pane.
    std::shared_ptr<VQX3MessagingConversation> searchBarConversation() const override { return m_conversation; }
    void searchBarReloadData() override { reloadData(); }
    QListView* searchBarTable() const override { return messageTable(); }
    VQX3QIBMessagesDataProvider* searchBarRows() const override { return m_provider; }
    class DropArea;
    void build();
    void buildTopBar(QBoxLayout* layout);
    void buildSubjectEditor(QBoxLayout* layout);
    void connectTopBar();
    void buildTable(QBoxLayout* layout);
    void buildProgressAndBanner(QBoxLayout* layout);
    void buildComposer(QBoxLayout* layout);
    void buildTypingLine(QBoxLayout* layout);
    void connectComposer();
    void buildAttachmentControls(QBoxLayout* composer, QBoxLayout* attachmentRow);
    void textDidChange();
    void updateParticipantsTitle();
    void setupComposingParticipants(const QList<std::shared_ptr<VQX3MessagingParticipant>>& participants);
    void setProgressIndicatorHidden(bool hidden, int position);
    void reloadDataIfNeeded();
    void pointerMovedInTable(const QPoint& position);
    void restoreScrollPosition();
    bool attachClipboard(const QMimeData* clipboard);
    bool attachCopyOfFile(const QString& path);
    void showAttachmentStatus(const QString& text);
    void confirmReplacement(std::function<void()> replace);
    std::shared_ptr<VQX3QIBMessagingManager> manager() const { return m_manager.lock(); }

    QPointer<QWidget> m_view;
    QPointer<VQX3HoverButton> m_participantsButton;
    QPointer<VQX3HoverButton> m_call;
    QPointer<VQX3HoverButton> m_videoCall;
    QPointer<VQX3HoverButton> m_menuButton;
    QPointer<QWidget> m_topBar;
    QPointer<QWidget> m_topSeparatorLine;
    QPointer<QWidget> m_subjectContainer;
    QPointer<QWidget> m_subjectSeparatorLine;
    QPointer<QWidget> m_bottomBorder;
    QPointer<QPropertyAnimation> m_subjectAnimation;
    QPointer<QLineEdit> m_subjectField;
    QPointer<VQX3HoverButton> m_subjectClear;
    QPointer<VQX3HoverButton> m_subjectEmoji;
    QPointer<VQX3HoverButton> m_subjectDone;
    QPointer<QListView> m_table;
    VQX3QIBMessagesDataProvider* m_provider = nullptr;
    QPointer<VQX3ProgressIndicator> m_progress;
    QPointer<VQX3ConversationNewMessageBannerView> m_banner;
    QPointer<QWidget> m_typingContainer;
    QPointer<VQX3RoundImageView> m_typingAvatar;
    QPointer<QLabel> m_typing;
    QPointer<QWidget> m_bottomContainer;
    QPointer<QWidget> m_bottomSeparatorLine;
    std::unique_ptr<VQX3ConversationDropTarget> m_drops;
    std::unique_ptr<VQX3ConversationRowMenus> m_rowMenus;
    std::unique_ptr<VQX3ConversationSearchBar> m_searchBar;
    std::unique_ptr<VQX3ConversationEmojiControls> m_emojis;
    std::unique_ptr<VQX3ConversationReadMarker> m_reading;
    QPointer<VQX3ChatInputContainer> m_inputContainer;
    QPointer<VQX3InputChatTextView> m_input;
    QPointer<QLabel> m_counter;
    QPointer<VQX3HoverButton> m_clearMessage;
    QPointer<VQX3HoverButton> m_send;
    QPointer<VQX3HoverWithMenuButton> m_attach;
    QPointer<QWidget> m_attachmentView;
    QPointer<VQX3ChatInputContainerAttachmentView> m_attachmentThumbnail;
    QPointer<QLabel> m_attachmentStatus;
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    std::weak_ptr<VQX3QIBMessagingManager> m_manager;
    std::weak_ptr<VQX3ConversationViewControllerDelegate> m_delegate;
    std::shared_ptr<VQX3Tap2CallMainController> m_tap2Call;
    QPointer<VQX3HoverButton> m_pressedCallButton;
    QHash<QString, std::shared_ptr<VQX3MessageAttachmentController>> m_attachmentControllers;
    QString m_hoveredAttachmentMessageId;
    VQX3AttachmentBubbleView::PairButton m_hoveredPairButton = VQX3AttachmentBubbleView::PairButton::None;
    std::vector<ObserverToken> m_observers;
    int m_lastIndicatorPosition = 0;
    int m_inputHeight = MinimumInputHeight;
    bool m_conversationChanged = false;
    bool m_subjectViewIsVisible = false;
    bool m_isReloadingData = false;
    bool m_shouldScrollDownIfNewMessages = true;
    bool m_hasClickedNewMessagesBanner = false;
    bool m_restoringScroll = false;
    // Set while a reload of the field's text comes from the conversation, not the user.
    bool m_settingText = false;
    const std::shared_ptr<VQX3CallsSession> m_session;
    const std::shared_ptr<VQX3ConversationViewEnvironment> m_environment;
};
