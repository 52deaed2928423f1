// Attaching files to a conversation's draft, and which files and clipboard contents
// may be attached at all.

#include "VQX3ConversationAttachments.h"

#include "VQX3MessagingConversation.h"

#include "VQX3MessagingFileStore.h"

#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3NSString.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace {
void logAttachmentError(const char* format, const std::optional<Error>& error) {
    if (error) {
        VQX3Log::error(QString::fromLatin1(format), VQX3MessagingConversation::ClassName, error->description());
    }
}

bool getsThumbnail(const QString& path) {
    const QString extension = QFileInfo(path).suffix();
    return VQX3NSImageExtension::isThumbnailPictureExtension(extension) ||
           VQX3NSImageExtension::isThumbnailVideoExtension(extension);
}

// The first file named on the clipboard, when it names one.
std::optional<QUrl> fileReference(const QMimeData* pasteboard) {
    if (!pasteboard || !pasteboard->hasUrls()) {
        return std::nullopt;
    }
    const auto urls = pasteboard->urls();
    if (urls.isEmpty()) {
        return std::nullopt;
    }
    return urls.first();
}

bool isAttachableFile(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    const QFileInfo info(url.toLocalFile());
    return info.exists() && !info.isDir() && !VQX3ConversationAttachments::isExecutable(info.filePath());
}

// A copied picture: image data, and no file among the clipboard's addresses.
bool holdsImage(const QMimeData* pasteboard) {
    if (!pasteboard || !pasteboard->hasImage()) {
        return false;
    }
    const auto urls = pasteboard->urls();
    return std::none_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}
} // namespace

void VQX3ConversationAttachments::prepareMessageForAttachmentPath(const QString& path) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("prepareMessageForAttachmentPath:"));
    auto draft = conversationFace().messageToSend();
    if (!draft) {
        return;
    }
    const QString fileName = VQX3NSString::substractingFileName(QFileInfo(path).fileName());
    m_attachment = createAttachmentForMessage(draft);
    if (getsThumbnail(path)) {
        const QString thumbnailName = QStringLiteral("%1thumbnail.png").arg(fileName);
        if (VQX3NSImageExtension::isThumbnailVideoExtension(QFileInfo(path).suffix())) {
            // A video's frame is decoded by the desktop's thumbnail service, later: the
            // composer shows the file's kind until it comes.
            const std::weak_ptr<VQX3MessagingConversation> weak = conversationFace().shared_from_this();
            const std::weak_ptr<KXMessagingAttachment> file = m_attachment;
            const std::weak_ptr<KXMessage> message = draft;
            VQX3NSImageExtension::generateThumbnailFromFilePath(
                path, QSizeF(ThumbnailSize, ThumbnailSize), nullptr,
                [weak, file, message, thumbnailName](const std::optional<QImage>& image) {
                    if (auto self = weak.lock()) {
                        self->attachVideoThumbnail(file.lock(), message.lock(), image.value_or(QImage()),
                                                   thumbnailName);
                    }
                });
        } else {
            // The picture is made first: a file with no preview gets no thumbnail at all.
            const auto image =
                VQX3NSImageExtension::generateThumbnailFromFilePath(path, QSizeF(ThumbnailSize, ThumbnailSize));
            addThumbnailToDraft(draft, image.value_or(QImage()), thumbnailName);
        }
    }
    updateAttachmentMimeTypePath(m_attachment, path);
    updateAttachmentName(m_attachment, fileName);
    updateAttachmentLocation(m_attachment, path);
}

bool VQX3ConversationAttachments::addThumbnailToDraft(const std::shared_ptr<KXMessage>& draft, const QImage& image,
                                                      const QString& thumbnailName) {
    const QString thumbnailPath = !image.isNull() ? VQX3MessagingFileStore::createUniqueFile(thumbnailName) : QString();
    if (!thumbnailPath.isEmpty() && VQX3NSImageExtension::saveThumbanil(image, thumbnailPath)) {
        m_thumbnail = createAttachmentForMessage(draft);
        updateAttachmentMimeTypePath(m_thumbnail, thumbnailPath);
        updateThumbnailState(m_thumbnail);
        updateAttachmentName(m_thumbnail, thumbnailName);
        updateAttachmentLocation(m_thumbnail, thumbnailPath);
        return true;
    }
    if (!thumbnailPath.isEmpty()) {
        QFile::remove(thumbnailPath);
    }
    VQX3Log::warn(QStringLiteral("[%@] No thumbnail made for %@"), VQX3MessagingConversation::ClassName, thumbnailName);
    return false;
}

void VQX3ConversationAttachments::attachVideoThumbnail(const std::shared_ptr<KXMessagingAttachment>& file,
                                                       const std::shared_ptr<KXMessage>& draft, const QImage& image,
                                                       const QString& thumbnailName) {
    // Only for the file that still waits in the draft it was chosen for.
    if (!file || file != m_attachment || !draft || draft != conversationFace().m_messageToSend ||
        draft->status() != KXMessageStatus::Draft || m_thumbnail) {
        VQX3Log::info(QStringLiteral("[%@] The video's thumbnail came after its file left the draft: %@"),
                      VQX3MessagingConversation::ClassName, thumbnailName);
        return;
    }
    if (addThumbnailToDraft(draft, image, thumbnailName)) {
        if (auto view = conversationFace().view()) {
            view->didUpdateAttachmentThumbnail();
        }
    }
}

void VQX3ConversationAttachments::removeAttachmentFromDraft() {
    auto draft = conversationFace().m_messageToSend;
    m_attachment.reset();
    m_thumbnail.reset();
    m_attachmentPath.clear();
    m_capturedAttachment = false;
    if (!draft || draft->status() != KXMessageStatus::Draft || conversationFace().m_sending) {
        return;
    }
    conversationFace().m_messageToSend.reset();
    conversationFace().m_lastBodyToSet.clear();
    if (conversationFace().m_conversation && draft->removeCapability()->allowed()) {
        conversationFace().m_conversation->removeMessage(draft, [](const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] remove message error %@"), VQX3MessagingConversation::ClassName,
                               error->description());
            }
        });
    }
}

std::shared_ptr<KXMessagingAttachment>
VQX3ConversationAttachments::createAttachmentForMessage(const std::shared_ptr<KXMessage>& message) {
    if (!message || !message->createAttachmentCapability()->allowed()) {
        return nullptr;
    }
    return message->createAttachment();
}

void VQX3ConversationAttachments::updateAttachmentMimeTypePath(const std::shared_ptr<KXMessagingAttachment>& attachment,
                                                               const QString& path) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("updateAttachment:mimeTypePath:"));
    if (attachment && attachment->updateMimeTypeCapability()->allowed()) {
        attachment->setMimeType(MIMETypeFromFileName(path), [](const std::optional<Error>& error) {
            logAttachmentError("[%@] set MIMEtype error %@", error);
        });
    }
}

void VQX3ConversationAttachments::updateAttachmentName(const std::shared_ptr<KXMessagingAttachment>& attachment,
                                                       const QString& name) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("updateAttachment:name:"));
    if (attachment && attachment->updateNameCapability()->allowed()) {
        attachment->setName(name, [](const std::optional<Error>& error) {
            logAttachmentError("[%@] set attachment name error %@", error);
        });
    }
}

void VQX3ConversationAttachments::updateAttachmentLocation(const std::shared_ptr<KXMessagingAttachment>& attachment,
                                                           const QString& location) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("updateAttachment:location:"));
    if (attachment && attachment->updateLocationCapability()->allowed()) {
        attachment->setLocation(location, [](const std::optional<Error>& error) {
            logAttachmentError("[%@] set location error %@", error);
        });
    }
}

void VQX3ConversationAttachments::updateThumbnailState(const std::shared_ptr<KXMessagingAttachment>& attachment) {
    if (attachment) {
        attachment->setIsThumbnail(true, [](const std::optional<Error>& error) {
            logAttachmentError("[%@] set isThumbnail error %@", error);
        });
    }
}

QString VQX3ConversationAttachments::MIMETypeFromFileName(const QString& fileName) {
    if (fileName.isNull()) {
        return QStringLiteral("*/*");
    }
    const auto type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}

bool VQX3ConversationAttachments::isExecutable(const QString& path) {
    return VQX3MessagingFileStore::isExecutable(path);
}

const QStringList& VQX3ConversationAttachments::executableFileExtensions() {
    return VQX3MessagingFileStore::executableFileExtensions();
}

bool VQX3ConversationAttachments::isGenericTypeForFilePath(const QString& path) {
    const QString type = VQX3NSString::guessMIMETypeFromFileName(path);
    return !type.contains(QLatin1String("video")) && !type.contains(QLatin1String("image")) &&
           !type.contains(QLatin1String("audio"));
}

bool VQX3ConversationAttachments::canAttachFileFromPasteboard(const QMimeData* pasteboard) {
    if (const auto file = fileReference(pasteboard)) {
        return isAttachableFile(*file);
    }
    if (!pasteboard || pasteboard->hasText()) {
        return false;
    }
    return holdsImage(pasteboard);
}

bool VQX3ConversationAttachments::canAttachFileFromPasteboard(const QMimeData* pasteboard, bool richContentAllowed) {
    const auto file = fileReference(pasteboard);
    const bool attachableFile = file && isAttachableFile(*file);
    if (richContentAllowed) {
        return holdsImage(pasteboard) || attachableFile;
    }
    return attachableFile && isGenericTypeForFilePath(file->toLocalFile());
}

VQX3MessagingConversation& VQX3ConversationAttachments::conversationFace() {
    return static_cast<VQX3MessagingConversation&>(*this);
}
