#pragma once

#include "VQX3AttachmentBubbleView.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class KXMessage;
class QWidget;
class VQX3AlertHandler;
class VQX3MessagingConversation;

// What the attachment row of one message does with its file: downloads it into the
// private folder when it is ready to download, asks before cancelling a running
// download, opens a downloaded file with the desktop's application for it (never a
// file that could run), and saves a copy where the user chooses. It follows the file's
// status as its delegate and is kept per message, so a row painted for another message
// never acts on this one's file nor shows its failure.
class VQX3MessageAttachmentController : public KXMessagingAttachmentDelegate,
                                        public std::enable_shared_from_this<VQX3MessageAttachmentController> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBMessageAttachmentView");
    inline static const QString SaveItemIdentifier =
        QStringLiteral("VQX3AutomationQIBSaveAttachmentMenuItemIdentifier");
    // The received file's statuses.
    enum Status : int {
        Draft = 0,
        Sending = 1,
        ReadyToDownload = 2,
        Downloading = 3,
        ReadyToConsume = 4,
        Consumed = 5,
        SendingFailed = 6,
        Recorded = 7
    };

    // How a downloaded file is opened, and where a copy goes (the chosen path, or empty
    // when the user gave up): the desktop and a window-modal save dialog unless replaced.
    using FileOpener = std::function<bool(const QUrl& file)>;
    using SaveChooser = std::function<void(QWidget* parent, const QString& proposedName, const QString& extension,
                                           std::function<void(const QString& path)> chosen)>;
    static void setFileOpener(FileOpener opener);
    static void setSaveChooser(SaveChooser chooser);

    // Its questions and failures are shown with the given alert presenter.
    static std::shared_ptr<VQX3MessageAttachmentController>
    create(const std::shared_ptr<VQX3MessagingConversation>& conversation, const std::shared_ptr<KXMessage>& message,
           VQX3AlertHandler& alerts);
    ~VQX3MessageAttachmentController() override;

    // The message's file (its last one that is no preview), or none.
    std::shared_ptr<KXMessagingAttachment> attachment() const { return m_attachment; }
    int status() const { return m_attachment ? int(m_attachment->status()) : -1; }
    bool downloadFailed() const { return m_downloadFailed; }
    // The bubble of the row, following the file's status; the row tells it the pointer.
    const VQX3AttachmentBubbleView& bubble() const { return m_bubble; }
    void setBubbleHovered(bool hovered);
    // The button of the Retry and Delete pair under the pointer (None when it left them).
    void setHoveredPairButton(VQX3AttachmentBubbleView::PairButton button);
    // The preview picture of the file, where the message has one.
    QString previewLocation() const;
    QUrl imgPath() const { return m_imgPath; }
    // The line under the bubble: the name, then the size once known.
    QString fileSizeAndNameText() const;
    // The error line under the bubble: an own message that was not sent reads "Send
    // failed", a file whose download failed "Media could not be retrieved"; empty when
    // neither holds (a received message shows only its download's failure).
    static QString errorButtonTitle(bool fromMe, int messageStatus, bool downloadFailed);
    QString errorButtonTitle() const;
    // Told when the file's status changes or a download ends.
    void setChangeHandler(std::function<void()> changed) { m_changed = std::move(changed); }

    // A click on the bubble, by the file's status: download, ask to cancel, or open.
    void openAttachment(QWidget* window);
    // The running download stops.
    void cancelDownload();
    // The Retry and Delete buttons of a message whose sending failed: sends it again
    // where that is allowed, or removes it from the conversation.
    void retryAction();
    void deleteUnsendAttachmentAction();
    // Whether the file may be saved (it is on this machine), and the save itself: asks
    // where, then copies; a failure is shown, and a file already there stays whole
    // until the copy is complete.
    bool canSave() const;
    void showSavePanel(QWidget* window);
    bool saveAttachmentToPath(const QString& path);

    void messagingAttachmentDidChangeStatus(KXMessagingAttachment& attachment,
                                            KXMessagingAttachmentStatus status) override;
    void messagingAttachmentDidChangeLocation(KXMessagingAttachment& attachment, const QString& location) override;
    // Told when a download learns the file's name or type from its transfer, or a
    // draft's file is changed; the row only notes them.
    void messagingAttachmentDidChangeName(KXMessagingAttachment& attachment, const QString& name) override;
    void messagingAttachmentDidChangeMimeType(KXMessagingAttachment& attachment, const QString& mimeType) override;
    void messagingAttachmentDidChangeIsThumbnail(KXMessagingAttachment& attachment, bool isThumbnail) override;

private:
    explicit VQX3MessageAttachmentController(VQX3AlertHandler& alerts) : m_alerts(alerts) {}
    void startDownload();
    void downloadPreview(const std::shared_ptr<KXMessagingAttachment>& preview);
    void cancelDownloadConfirmation();
    void changed();
    void refreshBubble();

    VQX3AlertHandler& m_alerts;
    std::weak_ptr<VQX3MessagingConversation> m_conversation;
    std::shared_ptr<KXMessage> m_message;
    std::shared_ptr<KXMessagingAttachment> m_attachment;
    std::shared_ptr<KXMessagingAsynchDataRetrieval> m_attachmentDataRetrieval;
    std::shared_ptr<KXMessagingAsynchDataRetrieval> m_dataRetrieval;
    // The downloaded preview picture of a received file.
    QString m_thumbnailLocation;
    std::function<void()> m_changed;
    QUrl m_imgPath;
    bool m_downloadFailed = false;
    VQX3AttachmentBubbleView m_bubble;
};
