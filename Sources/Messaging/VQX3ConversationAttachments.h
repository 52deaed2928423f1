#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class KXMessage;
class KXMessagingAttachment;
class QImage;
class QMimeData;
class VQX3MessagingConversation;

// The file attached to a conversation's draft and its thumbnail, and which files and
// clipboard contents may be attached at all. The conversation derives from it.
class VQX3ConversationAttachments {
public:
    static constexpr int ThumbnailSize = 160;
    // A file chosen for the draft and whether a capture waits in it, kept for the composer.
    void setAttachmentPath(const QString& path) { m_attachmentPath = path; }
    QString attachmentPath() const { return m_attachmentPath; }
    void setCapturedAttachment(bool captured) { m_capturedAttachment = captured; }
    bool capturedAttachment() const { return m_capturedAttachment; }
    std::shared_ptr<KXMessagingAttachment> attachment() const { return m_attachment; }
    // Takes the file off the draft: the draft is given up (its text is set again on the
    // next edit or send) and the file and its capture mark are forgotten.
    void removeAttachmentFromDraft();
    std::shared_ptr<KXMessagingAttachment> thumbnail() const { return m_thumbnail; }
    // Attaches the file to the draft; pictures get a thumbnail made in the private
    // attachment folder under a name of its own, videos one as soon as the desktop's
    // thumbnail service has decoded a frame (the view hears didUpdateAttachmentThumbnail).
    void prepareMessageForAttachmentPath(const QString& path);
    std::shared_ptr<KXMessagingAttachment> createAttachmentForMessage(const std::shared_ptr<KXMessage>& message);
    void updateAttachmentMimeTypePath(const std::shared_ptr<KXMessagingAttachment>& attachment, const QString& path);
    void updateAttachmentName(const std::shared_ptr<KXMessagingAttachment>& attachment, const QString& name);
    void updateAttachmentLocation(const std::shared_ptr<KXMessagingAttachment>& attachment, const QString& location);
    void updateThumbnailState(const std::shared_ptr<KXMessagingAttachment>& attachment);
    // "*/*" for no name; "application/octet-stream" for an unknown extension.
    static QString MIMETypeFromFileName(const QString& fileName);
    static bool isExecutable(const QString& path);
    static const QStringList& executableFileExtensions();
    // Neither a picture, a video nor a sound by its name.
    static bool isGenericTypeForFilePath(const QString& path);
    // Whether the clipboard's content can be attached: a file that exists, is no folder
    // and no program, or a copied picture.
    static bool canAttachFileFromPasteboard(const QMimeData* pasteboard);
    // With rich content a picture or such a file; without it only a generic file.
    static bool canAttachFileFromPasteboard(const QMimeData* pasteboard, bool richContentAllowed);

protected:
    VQX3ConversationAttachments() = default;
    ~VQX3ConversationAttachments() = default;

    // Sending or giving up the draft lets its attachment go.
    friend class VQX3ConversationDraft;

    std::shared_ptr<KXMessagingAttachment> m_attachment;
    std::shared_ptr<KXMessagingAttachment> m_thumbnail;
    QString m_attachmentPath;
    bool m_capturedAttachment = false;

private:
    VQX3MessagingConversation& conversationFace();
    // Saves the picture as the draft's thumbnail attachment; false (logged) when there
    // is no picture or it cannot be written.
    bool addThumbnailToDraft(const std::shared_ptr<KXMessage>& draft, const QImage& image,
                             const QString& thumbnailName);
    // A video's thumbnail, made after the file was attached: added while that file still
    // waits in that draft, and the composer told.
    void attachVideoThumbnail(const std::shared_ptr<KXMessagingAttachment>& file,
                              const std::shared_ptr<KXMessage>& draft, const QImage& image,
                              const QString& thumbnailName);
};
