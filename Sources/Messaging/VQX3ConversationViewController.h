#pragma once

#include "VQX3MessagingConversation.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;
class VQX3QIBMessagingManager;
class VQX3Tap2CallMainController;

// The conversation pane of the messaging window: the conversation's name and its call
// button, its messages oldest at the top and newest at the bottom (with the names of
// their files), a compose field, the draft's attachment and the buttons that attach a
// file, paste, capture and send. It is the shown conversation's view delegate; what the
// user types becomes the conversation's draft, and the send button (or Return) sends
// it. Files reach the draft only through the conversation's attachment rules: no
// folder, no program, and pictures, videos and sounds only where the provider allows
// rich content.
class VQX3ConversationViewController : public std::enable_shared_from_this<VQX3ConversationViewController>,
                                       public VQX3MessagingConversationDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationViewController");
    inline static const QString TitleIdentifier = QStringLiteral("VQX3AutomationQIBConversationTitleIdentifier");
    inline static const QString MessageListIdentifier = QStringLiteral("VQX3AutomationQIBMessageListIdentifier");
    inline static const QString InputIdentifier = QStringLiteral("VQX3AutomationQIBMessageInputIdentifier");
    inline static const QString SendButtonIdentifier = QStringLiteral("VQX3AutomationQIBSendButtonIdentifier");
    inline static const QString CallButtonIdentifier = QStringLiteral("VQX3AutomationQIBCallButtonIdentifier");
    inline static const QString AttachButtonIdentifier = QStringLiteral("VQX3AutomationQIBAttachButtonIdentifier");
    inline static const QString PasteButtonIdentifier = QStringLiteral("VQX3AutomationQIBPasteButtonIdentifier");
    inline static const QString CaptureButtonIdentifier = QStringLiteral("VQX3AutomationQIBCaptureButtonIdentifier");
    inline static const QString CaptureAudioIdentifier = QStringLiteral("VQX3AutomationQIBCaptureAudioIdentifier");
    inline static const QString CaptureVideoIdentifier = QStringLiteral("VQX3AutomationQIBCaptureVideoIdentifier");
    inline static const QString CapturePhotoIdentifier = QStringLiteral("VQX3AutomationQIBCapturePhotoIdentifier");
    inline static const QString AttachmentViewIdentifier = QStringLiteral("VQX3AutomationQIBDraftAttachmentIdentifier");
    inline static const QString AttachmentNameIdentifier =
        QStringLiteral("VQX3AutomationQIBDraftAttachmentNameIdentifier");
    inline static const QString AttachmentThumbnailIdentifier =
        QStringLiteral("VQX3AutomationQIBDraftAttachmentThumbnailIdentifier");
    inline static const QString AttachmentStatusIdentifier =
        QStringLiteral("VQX3AutomationQIBDraftAttachmentStatusIdentifier");
    inline static const QString FailedMessageBarIdentifier = QStringLiteral("VQX3AutomationQIBFailedMessageIdentifier");
    inline static const QString ResendButtonIdentifier = QStringLiteral("VQX3AutomationQIBResendButtonIdentifier");
    inline static const QString RemoveFailedButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBRemoveFailedButtonIdentifier");
    static constexpr int AttachmentThumbnailSize = 40;
    static constexpr int MessageIconSize = 32;

    // How a file is chosen: a window-modal file dialog unless replaced; the answer is
    // the chosen path, or empty when the user gave up.
    using FileChooser = std::function<void(QWidget* parent, std::function<void(const QString& path)> chosen)>;
    static void setFileChooser(FileChooser chooser);

    static std::shared_ptr<VQX3ConversationViewController> create();
    VQX3ConversationViewController();
    ~VQX3ConversationViewController() override;

    // The pane's widget; the window that shows it takes it into its parent tree.
    QWidget* view() const { return m_view; }
    std::shared_ptr<VQX3MessagingConversation> messagingConversation() const { return m_conversation; }

    // Shows the conversation: becomes its view delegate, shows its messages and puts
    // its entry message (when it has one) into the compose field.
    void configureForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Lets the shown conversation go (its view delegate is cleared).
    void removeMessagingConversation();
    void clearTextView();
    void reloadData();
    void sendAction();

    // The manager whose provider limits decide what may be attached.
    void setMessagingManager(const std::weak_ptr<VQX3QIBMessagingManager>& manager) { m_manager = manager; }
    // Where the capture button's choice goes (0 audio, 1 video, 2 photo): the window
    // that hosts the capture sheet.
    void setCaptureMenuHandler(std::function<void(int captureType)> handler) { m_captureHandler = std::move(handler); }
    // Attaches the file to the draft when the attachment rules take it; a refused file
    // is named in the pane and nothing is attached. A captured file is marked so.
    bool attachFileAtPath(const QString& path, bool captured = false);
    // Asks for a file and attaches it.
    void attachAction();
    // The clipboard's file or picture goes to the draft when the rules take it; text
    // goes into the compose field. Answers whether something was attached.
    bool pasteAction();
    // The newest of the user's messages that failed to send, or none; the pane offers to
    // send it again or remove it.
    std::shared_ptr<KXMessage> failedMessage() const;
    void resendFailedMessage();
    void removeFailedMessage();
    // The tap-to-call menu or list of the shown conversation.
    void callAction();
    std::shared_ptr<VQX3Tap2CallMainController> tap2CallController() const { return m_tap2Call; }
    bool richContentAllowed() const;
    // A file waits in the draft (the sent message took the last one).
    bool draftHasAttachment() const;
    void updateAttachmentView();

    // The text of one message row, the names of its files included.
    static QString rowTextForMessage(const KXMessage& message);

    // VQX3MessagingConversationDelegate
    void didSendMessage() override;
    void didNotSendMessage() override;
    void didFinishSendingMessage() override;
    void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) override;
    void didMarkAllContentAsRead() override;
    void didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64) override;
    void didChangeUnreadMessageCount() override;
    void didChangeParticipants() override;

private:
    void build();
    void buildAttachmentControls(QBoxLayout* composer, QBoxLayout* attachmentRow);
    void updateSendButton();
    void updateCallButton();
    bool attachClipboard(const QMimeData* clipboard);
    void showAttachmentStatus(const QString& text);

    QPointer<QWidget> m_view;
    QPointer<QLabel> m_title;
    QPointer<QListWidget> m_messages;
    QPointer<QLineEdit> m_input;
    QPointer<QPushButton> m_send;
    QPointer<QPushButton> m_call;
    QPointer<QPushButton> m_attach;
    QPointer<QPushButton> m_paste;
    QPointer<QToolButton> m_capture;
    QPointer<QWidget> m_attachmentView;
    QPointer<QLabel> m_attachmentThumbnail;
    QPointer<QLabel> m_attachmentName;
    QPointer<QLabel> m_attachmentStatus;
    QPointer<QObject> m_pasteFilter;
    QPointer<QWidget> m_failedBar;
    QPointer<QPushButton> m_resend;
    QPointer<QPushButton> m_removeFailed;
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    std::weak_ptr<VQX3QIBMessagingManager> m_manager;
    std::function<void(int)> m_captureHandler;
    std::shared_ptr<VQX3Tap2CallMainController> m_tap2Call;
    // Set while a reload of the field's text comes from the conversation, not the user.
    bool m_settingText = false;
};
