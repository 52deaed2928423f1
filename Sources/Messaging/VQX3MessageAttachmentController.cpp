/*
 * Turns one message's attachment into something the user can download, open, save, resend or
 * delete. create picks the file, registers the controller as its delegate and starts fetching
 * previews; afterwards clicks, alert answers, transfer completions and delegate calls drive it.
 * Outcomes are kept in m_downloadFailed, m_thumbnailLocation and m_imgPath, and changed then
 * refreshes the bubble before it calls the row's handler. Transfer, send and save-dialog callbacks
 * hold the controller weakly and do nothing once it is gone, so the object must be owned by a
 * shared_ptr before any of them is started.
 */
#include "VQX3MessageAttachmentController.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingFileStore.h"

#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Core/VQX3WindowIdentifiers.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace {
// The replacements of the desktop's opener and of the save dialog; none by default.
VQX3MessageAttachmentController::FileOpener& openerOverride() {
    // Built on the first call and returned by reference, so the setter and the code that opens
    // files work on the same slot.
    static SharedSlot<VQX3MessageAttachmentController::FileOpener> opener;
    return *opener;
}

VQX3MessageAttachmentController::SaveChooser& chooserOverride() {
    static SharedSlot<VQX3MessageAttachmentController::SaveChooser> chooser;
    return *chooser;
}

// An empty std::function tests false, so setting an empty opener brings the desktop's one back.
bool openFile(const QUrl& file) { return openerOverride() ? openerOverride()(file) : QDesktopServices::openUrl(file); }

// Returns before the user has answered: the result comes through chosen, as a path or as an empty
// string when the dialog was dismissed. A replacement chooser has to keep to the same contract,
// because showSavePanel reads an empty path as "closed".
void chooseSavePath(QWidget* parent, const QString& proposedName, const QString& extension,
                    std::function<void(const QString&)> chosen) {
    if (chooserOverride()) {
        chooserOverride()(parent, proposedName, extension, std::move(chosen));
        return;
    }
    auto* dialog = new QFileDialog(parent);
    // The dialog is made with new and outlives this function, so it deletes itself once closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->selectFile(proposedName);
    // With extension "pdf" the dialog lists "*.pdf" and a typed "notes" becomes "notes.pdf".
    // Without an extension neither is set, so the name is kept as typed.
    if (!extension.isEmpty()) {
        dialog->setNameFilter(QStringLiteral("*.%1").arg(extension));
        dialog->setDefaultSuffix(extension);
    }
    // finished is emitted for rejection as well as acceptance, so chosen hears of both. The
    // selected files are looked at only after acceptance, and the emptiness test guards first().
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, chosen](int result) {
        chosen(result == QDialog::Accepted && !dialog->selectedFiles().isEmpty() ? dialog->selectedFiles().first()
                                                                                 : QString());
    });
    dialog->open();
}

void logAttachmentCall(const char* method) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessageAttachmentController::ClassName,
                   QString::fromLatin1(method));
}
} // namespace

void VQX3MessageAttachmentController::setFileOpener(FileOpener opener) { openerOverride() = std::move(opener); }
void VQX3MessageAttachmentController::setSaveChooser(SaveChooser chooser) { chooserOverride() = std::move(chooser); }

std::shared_ptr<VQX3MessageAttachmentController>
VQX3MessageAttachmentController::create(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                        const std::shared_ptr<KXMessage>& message, VQX3AlertHandler& alerts) {
    // The constructor is private, which rules out make_shared. The shared_ptr has to exist before
    // setDelegate and downloadPreview below, since the latter calls weak_from_this.
    auto controller = std::shared_ptr<VQX3MessageAttachmentController>(new VQX3MessageAttachmentController(alerts));
    controller->m_conversation = conversation;
    controller->m_message = message;
    if (message) {
        // There is no break, so a later file replaces an earlier one: for a preview, file A and
        // file B, the controller takes B.
        for (const auto& attachment : message->attachments()) {
            if (attachment && !attachment->isThumbnail()) {
                controller->m_attachment = attachment;
            }
        }
    }
    // Without a file no delegate is registered and no preview is fetched; the controller is still
    // returned, with status() at -1. A file found here also proves that message is not null, which
    // the preview loop relies on.
    if (controller->m_attachment) {
        controller->m_attachment->setDelegate(controller);
        controller->m_imgPath = QUrl::fromLocalFile(controller->m_attachment->locationForConsumption());
        // suffix() takes what follows the last dot, so "scan.tar.gz" gives "gz".
        controller->m_bubble.setFileExtension(QFileInfo(controller->m_attachment->name()).suffix());
        controller->refreshBubble();
        // A preview sent along with the file is fetched at once, unless it was looked at.
        for (const auto& attachment : message->attachments()) {
            if (attachment && attachment->isThumbnail() &&
                attachment->status() != KXMessagingAttachmentStatus::Consumed) {
                // Another part of the program may be fetching it already: its arrival
                // is heard as well.
                attachment->setDelegate(controller);
                controller->downloadPreview(attachment);
            }
        }
    }
    return controller;
}

VQX3MessageAttachmentController::~VQX3MessageAttachmentController() {
    // Both transfers end with their controller. By now the weak pointers in their completions no
    // longer lock, so a completion that runs during or after the cancel returns without touching
    // the members being destroyed.
    for (const auto& retrieval : {m_attachmentDataRetrieval, m_dataRetrieval}) {
        if (retrieval) {
            retrieval->cancel();
        }
    }
}

// Fetches one preview into a new private file. When no file can be made it gives up silently, as a
// missing preview is not an error the user is shown; m_downloadFailed belongs to the main file
// alone.
void VQX3MessageAttachmentController::downloadPreview(const std::shared_ptr<KXMessagingAttachment>& preview) {
    const QString path = VQX3MessagingFileStore::createDownloadFile(preview->name());
    if (path.isEmpty()) {
        return;
    }
    QFile::remove(path); // the download makes the file anew, exclusively
    // The preview is captured weakly, so this completion does not itself keep the attachment
    // alive.
    m_dataRetrieval = preview->download(
        path, [weak = weak_from_this(), weakPreview = std::weak_ptr(preview)](const std::optional<Error>& error) {
            auto self = weak.lock();
            auto preview = weakPreview.lock();
            if (!self || !preview) {
                return;
            }
            self->m_dataRetrieval.reset();
            // A failed preview shows nothing; the file's kind stays on the bubble.
            if (error || !self->m_thumbnailLocation.isEmpty()) {
                return;
            }
            // The file must decode as an image before it is accepted, so a damaged preview leaves
            // m_thumbnailLocation empty and previewLocation goes on to its other sources.
            const QString location = preview->locationForConsumption();
            if (!location.isEmpty() && !QImage(location).isNull()) {
                self->m_thumbnailLocation = location;
            }
            self->changed();
        });
}

QString VQX3MessageAttachmentController::fileSizeAndNameText() const {
    if (!m_attachment) {
        return QString();
    }
    return m_attachment->name() + QLatin1Char('\n') + VQX3NSString::fileSizeStringForSize(m_attachment->size());
}

// A failed download takes precedence over a failed send. An own failed message gives "Send failed"
// when downloadFailed is false and the media text when it is true; a received message with the
// same status and no failed download gives an empty string.
QString VQX3MessageAttachmentController::errorButtonTitle(bool fromMe, int messageStatus, bool downloadFailed) {
    const QString mediaFailed = VQX3LocalizedString("VQX3MediaCouldNotBeRetrived", "Media could not be retrieved");
    if (fromMe && messageStatus == int(KXMessageStatus::Failed)) {
        return downloadFailed ? mediaFailed : VQX3LocalizedString("VQX3FileSendFailed", "Send failed");
    }
    return downloadFailed ? mediaFailed : QString();
}

QString VQX3MessageAttachmentController::errorButtonTitle() const {
    return m_message ? errorButtonTitle(m_message->isFromMe(), int(m_message->status()), m_downloadFailed) : QString();
}

void VQX3MessageAttachmentController::refreshBubble() {
    // A message that could not be sent shows the Retry and Delete pair.
    const bool sendFailed = m_message && m_message->status() == KXMessageStatus::Failed;
    // A failed send overrides the file's own status, so a file that is still ReadyToConsume is
    // passed on as SendingFailed.
    m_bubble.updateAttachmentStatus(sendFailed ? int(VQX3AttachmentBubbleView::SendingFailed) : status());
    // Applied after the status update, so the failed-download setup is the last word on the
    // bubble.
    if (m_downloadFailed) {
        m_bubble.downloadingFailedAttachmentStatusViewSetup();
    }
}

void VQX3MessageAttachmentController::setHoveredPairButton(VQX3AttachmentBubbleView::PairButton button) {
    // The bubble's return value decides whether the row is told, which lets repeated pointer moves
    // pass without a refresh.
    if (m_bubble.setHoveredPairButton(button)) {
        changed();
    }
}

void VQX3MessageAttachmentController::setBubbleHovered(bool hovered) {
    // Repeated reports of the same hover state stop here, so the bubble's enter and exit calls
    // alternate.
    if (hovered == m_bubble.isHovered()) {
        return;
    }
    if (hovered) {
        m_bubble.mouseEntered();
    } else {
        m_bubble.mouseExited();
    }
    changed();
}

// Tries the sources in order: the preview accepted by this controller, then a location already
// held by one of the message's previews, then the file itself if it is a picture. Empty means
// there is nothing to show.
QString VQX3MessageAttachmentController::previewLocation() const {
    if (!m_thumbnailLocation.isEmpty()) {
        return m_thumbnailLocation;
    }
    if (m_message) {
        for (const auto& attachment : m_message->attachments()) {
            if (attachment && attachment->isThumbnail() && !attachment->location().isEmpty()) {
                return attachment->location();
            }
        }
    }
    // A downloaded picture is its own preview, and so is one of ours that is on this
    // machine already.
    const int fileStatus = status();
    // These are the statuses in which the file is taken to be on this machine. A picture that is
    // Downloading (3) fails the test and yields an empty path, while one that is Consumed (5) is
    // shown from its own file.
    const bool local =
        fileStatus == ReadyToConsume || fileStatus == Consumed || fileStatus == SendingFailed || fileStatus == Recorded;
    if (m_attachment && m_bubble.fileType() == VQX3AttachmentBubbleView::Picture && local) {
        return m_attachment->locationForConsumption();
    }
    return QString();
}

// Common end of state changes. The bubble is refreshed first so that a handler reading bubble()
// sees the new state; setting the members must therefore come before this call.
void VQX3MessageAttachmentController::changed() {
    refreshBubble();
    if (m_changed) {
        m_changed();
    }
}

void VQX3MessageAttachmentController::openAttachment(QWidget* window) {
    logAttachmentCall("openAttachment:");
    (void)window;
    // With no file status() is -1 and falls to default, so m_attachment is set in each of the
    // named cases, and startDownload depends on that.
    switch (status()) {
    case ReadyToDownload:
        startDownload();
        break;
    case Downloading:
        cancelDownloadConfirmation();
        break;
    case ReadyToConsume:
    case Consumed: {
        // Taken afresh from the attachment, so that the executable check and the opener both work
        // on the current location.
        m_imgPath = QUrl::fromLocalFile(m_attachment->locationForConsumption());
        // A received file is never run: one that could be is not handed to the desktop.
        if (VQX3MessagingFileStore::isExecutable(m_imgPath.toLocalFile())) {
            VQX3Log::error(QStringLiteral("[%@] Refused to open an executable attachment"), ClassName);
            m_alerts.showAlertWithMessage(
                VQX3LocalizedString("VQX3QIBExecutableAttachmentMessage",
                                    "This file could run programs on your computer and is not opened."),
                VQX3AlertImageType::Caution, QStringList{VQX3LocalizedString("VQX3Common.ok", "OK")},
                VQX3ConversationWindowIdentifier, [](qint64) {});
            break;
        }
        openFile(m_imgPath);
        break;
    }
    default:
        break;
    }
}

void VQX3MessageAttachmentController::startDownload() {
    // A new file of the private folder under the file's own (safe) name, or a unique
    // form of it where that name is taken.
    const QString path = VQX3MessagingFileStore::createDownloadFile(m_attachment->name());
    // With no place to store the file, the failure is shown as a failed download and no transfer
    // is started.
    if (path.isEmpty()) {
        m_downloadFailed = true;
        changed();
        return;
    }
    QFile::remove(path); // the download makes the file anew, exclusively
    m_attachmentDataRetrieval =
        m_attachment->download(path, [weak = weak_from_this()](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->m_attachmentDataRetrieval.reset();
            // Cancelling reports an error too, but it is the user's own choice: KXErrorCancelled
            // leaves m_downloadFailed false, while another error sets it. Success clears a failure
            // left by an earlier attempt.
            const bool cancelled = error && error->code() == KXErrorCancelled;
            self->m_downloadFailed = error.has_value() && !cancelled;
            if (self->m_downloadFailed) {
                VQX3Log::error(QStringLiteral("[%@] Download attachment error:%@"), ClassName, error->description());
            } else if (!error) {
                VQX3Log::debug(QStringLiteral("[%@] Download attachment success"), ClassName);
                self->m_imgPath = QUrl::fromLocalFile(self->m_attachment->locationForConsumption());
            }
            self->changed();
        });
}

void VQX3MessageAttachmentController::cancelDownloadConfirmation() {
    // The first button, "Cancel", stops the download and has index 0; "Continue" leaves it
    // running. Changing the order of the list means changing the index test. The strong capture
    // keeps the controller alive while the question is open.
    m_alerts.showAlertWithMessage(
        VQX3LocalizedString("VQX3QIBCancelDownloadMessage", "Are you sure you want to cancel current download?"),
        VQX3AlertImageType::None,
        QStringList{VQX3LocalizedString("VQX3Common.cancel", "Cancel"),
                    VQX3LocalizedString("VQX3Common.Continue", "Continue")},
        VQX3ConversationWindowIdentifier, [self = shared_from_this()](qint64 index) {
            if (index == 0) {
                self->cancelDownload();
            }
        });
}

void VQX3MessageAttachmentController::retryAction() {
    logAttachmentCall("retryAction:");
    // The permission is asked at the moment of the click, since it may have changed after the
    // button was drawn.
    if (!m_message || !m_message->sendCapability()->allowed()) {
        return;
    }
    // The outcome is only logged here.
    m_message->sendWithCompletionHandler([weak = weak_from_this()](const std::optional<Error>& error) {
        if (!weak.lock()) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Retry send message: ERROR: %@"), ClassName, error->description());
        } else {
            VQX3Log::debug(QStringLiteral("[%@] Retry send message: SUCCESS"), ClassName);
        }
    });
}

void VQX3MessageAttachmentController::deleteUnsendAttachmentAction() {
    logAttachmentCall("deleteUnsendAttachmentAction:");
    // The conversation is held weakly; if it is gone there is nothing to remove the message from.
    if (auto conversation = m_conversation.lock()) {
        conversation->removeErrorMessage(m_message);
    }
}

void VQX3MessageAttachmentController::cancelDownload() {
    // The pointer is null when the download ended while the question was still open, and the late
    // answer then has no effect. It is not cleared here: the completion in startDownload does
    // that.
    if (m_attachmentDataRetrieval) {
        m_attachmentDataRetrieval->cancel();
    }
}

bool VQX3MessageAttachmentController::canSave() const { return status() == ReadyToConsume || status() == Consumed; }

void VQX3MessageAttachmentController::showSavePanel(QWidget* window) {
    logAttachmentCall("showSavePanel");
    // Also covers a controller without a file, whose status() is -1, so m_attachment is set from
    // here on.
    if (!canSave()) {
        return;
    }
    const QFileInfo name(m_attachment->name());
    // "report.final.pdf" is proposed as "report.final" with extension "pdf", and the dialog adds
    // the suffix again. "README" has no dot and gets no extension.
    const QString extension = name.fileName().contains(QLatin1Char('.')) ? name.suffix() : QString();
    chooseSavePath(window, name.completeBaseName(), extension, [weak = weak_from_this()](const QString& path) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (path.isEmpty()) {
            VQX3Log::debug(QStringLiteral("[%@] Save panel close"), ClassName);
            return;
        }
        self->saveAttachmentToPath(path);
    });
}

// The first error text stored in problem stops the steps that follow; an empty problem at the end
// means success.
bool VQX3MessageAttachmentController::saveAttachmentToPath(const QString& path) {
    QFile source(m_attachment ? m_attachment->locationForConsumption() : QString());
    QSaveFile target(path);
    QString problem;
    if (!source.open(QIODevice::ReadOnly)) {
        problem = source.errorString();
    } else if (!target.open(QIODevice::WriteOnly)) {
        problem = target.errorString();
    } else {
        // Copies in pieces of 65536 bytes so that a large file is not held in memory whole: 150000
        // bytes go as 65536, 65536 and 18928. A short write counts as a failure.
        while (!source.atEnd() && problem.isEmpty()) {
            const QByteArray chunk = source.read(1 << 16);
            if (target.write(chunk) != chunk.size()) {
                problem = target.errorString();
            }
        }
        // QSaveFile writes to a temporary file and puts it in place of the target only on commit,
        // so commit must come last and its own failure has to be checked.
        if (problem.isEmpty() && !target.commit()) {
            problem = target.errorString();
        }
    }
    if (problem.isEmpty()) {
        return true;
    }
    target.cancelWriting();
    VQX3Log::error(QStringLiteral("[%@] Save panel error %@"), ClassName, problem);
    m_alerts.showAlertWithMessage(
        VQX3LocalizedString("VQX3QIBSaveAttachmentFailedMessage", "The attachment could not be saved."),
        VQX3AlertImageType::Error, QStringList{VQX3LocalizedString("VQX3Common.ok", "OK")},
        VQX3ConversationWindowIdentifier, [](qint64) {});
    return false;
}

void VQX3MessageAttachmentController::messagingAttachmentDidChangeStatus(KXMessagingAttachment& attachment,
                                                                         KXMessagingAttachmentStatus status) {
    logAttachmentCall("messagingAttachment:didChangeStatus:");
    // The controller is the delegate of the file and of its previews alike, so the address tells
    // which one is calling.
    if (&attachment != m_attachment.get()) {
        // A preview that arrived, however it was fetched, shows while none does yet.
        const bool here =
            status == KXMessagingAttachmentStatus::ReadyToConsume || status == KXMessagingAttachmentStatus::Consumed;
        const QString location = attachment.locationForConsumption();
        // The image is decoded last, after the cheap tests. This call and the completion in
        // downloadPreview may both report the same preview; whichever comes first fills
        // m_thumbnailLocation and the other leaves it alone.
        if (here && m_thumbnailLocation.isEmpty() && !location.isEmpty() && !QImage(location).isNull()) {
            m_thumbnailLocation = location;
            changed();
        }
        return;
    }
    // The status argument is not needed for the file itself, as refreshBubble asks the attachment.
    changed();
}

void VQX3MessageAttachmentController::messagingAttachmentDidChangeName(KXMessagingAttachment&, const QString&) {
    logAttachmentCall("messagingAttachment:didChangeName:");
}

void VQX3MessageAttachmentController::messagingAttachmentDidChangeMimeType(KXMessagingAttachment&, const QString&) {
    logAttachmentCall("messagingAttachment:didChangeMimeType:");
}

void VQX3MessageAttachmentController::messagingAttachmentDidChangeIsThumbnail(KXMessagingAttachment&, bool) {
    logAttachmentCall("messagingAttachment:didChangeIsThumbnail:");
}

void VQX3MessageAttachmentController::messagingAttachmentDidChangeLocation(KXMessagingAttachment& attachment,
                                                                           const QString& location) {
    logAttachmentCall("messagingAttachment:didChangeLocation:");
    if (&attachment != m_attachment.get()) {
        return; // a preview's place is not the file's
    }
    // Keeps imgPath() in step with a file that moves; the row is not told, as the bubble does not
    // depend on the path.
    m_imgPath = QUrl::fromLocalFile(location);
}
