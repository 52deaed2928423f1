// The pictures of new-message notifications: the kind of a single file, or the
// downloaded thumbnail of a message with several.

#include "VQX3QIBMessageNotifications.h"

#include "VQX3QIBMessagingManager.h"

#include "VQX3MessagingFileStore.h"

#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"

#include <QFile>
#include <QImage>

namespace {
void deliver(const UserNotificationPtr& notification) {
    if (auto center = VQX3QIBMessagingManager::userNotificationCenter()) {
        center->deliverNotification(notification);
    }
}

// The picture for the desktop: a copy in the private folder, under a name of its own.
QString storedPicture(const QImage& image) {
    if (image.isNull()) {
        return {};
    }
    const QString path = VQX3MessagingFileStore::createUniqueFile(QStringLiteral("notification.png"));
    if (path.isEmpty() || !image.save(path, "PNG")) {
        QFile::remove(path);
        return {};
    }
    return path;
}

void setPicture(const UserNotificationPtr& notification, const QImage& image) {
    notification->contentImage = image;
    notification->contentImagePath = storedPicture(image);
}
} // namespace

void VQX3QIBMessageNotifications::deliverNotificationWithPicture(const UserNotificationPtr& notification,
                                                                 const std::shared_ptr<KXMessage>& message) {
    notification->contentImage = QImage();
    notification->contentImagePath.clear();
    const QStringList names = message->attachmentNames();
    const auto attachments = message->attachments();
    if (names.isEmpty() && attachments.isEmpty()) {
        deliver(notification);
        return;
    }
    if (attachments.size() < 2) {
        setPicture(notification, VQX3ToolkitImages::imageNamed(notificationImageForAttachment(names.value(0))));
        deliver(notification);
        return;
    }
    bool waiting = false;
    for (const auto& attachment : attachments) {
        if (!attachment->isThumbnail()) {
            continue;
        }
        if (attachment->status() == KXMessagingAttachmentStatus::ReadyToConsume ||
            attachment->status() == KXMessagingAttachmentStatus::Consumed) {
            setPicture(notification, QImage(attachment->locationForConsumption()));
            continue;
        }
        // The sender's name is only the tail of the file's own unique name; the file is
        // read as a picture and never opened otherwise.
        const QString path = VQX3MessagingFileStore::createUniqueFile(attachment->name());
        if (path.isEmpty()) {
            continue;
        }
        QFile::remove(path); // the download makes the file anew, exclusively
        waiting = true;
        m_lastThumbnailDownload = attachment;
        attachment->download(path,
                             [weak = messagingManager().weak_from_this(), weakAttachment = std::weak_ptr(attachment),
                              notification](const std::optional<Error>& error) {
                                 auto self = weak.lock();
                                 auto downloaded = weakAttachment.lock();
                                 if (!self || !downloaded) {
                                     return;
                                 }
                                 if (error) {
                                     VQX3Log::warn(QStringLiteral("[%@] Thumbnail download failed: %@"),
                                                   VQX3QIBMessagingManager::ClassName, error->description());
                                 } else {
                                     setPicture(notification, QImage(downloaded->locationForConsumption()));
                                 }
                                 deliver(notification);
                             });
    }
    // Several files and no thumbnail to wait for: shown without a picture of a file.
    if (!waiting) {
        deliver(notification);
    }
}
