// The file of the composer: chosen, pasted, dropped or recorded; the provider's size
// limits by the file's kind; the drop of files on the pane with its warning; a pasted
// picture shrunk until it fits; and taking the file off again.

#include "VQX3ConversationViewController.h"
#include "VQX3ChatInputContainer.h"

#include "VQX3ConversationDropTarget.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3InputChatTextView.h"
#include "VQX3MessagingFileStore.h"
#include "VQX3MessagingLimits.h"
#include "VQX3QIBMessagingManager.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "Sources/Calls/VQX3CallSessionManager.h"
#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Core/Container/VQX3Container.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Support/VQX3NSImageExtension.h"
#include "Sources/Support/VQX3NSString.h"
#include "Sources/Support/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "VQX3ButtonPictures.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {
// Passed as the window identifier with the size, replacement and deletion alerts, so all three are
// raised for the same conversation window.
const QString kConversationWindow = QStringLiteral("VQX3ConversationWindowIdentifier");

// Whether the extension is one of the comma-separated names, compared whole.
bool extensionIsOneOf(const QString& extension, const QString& list) {
    // A file without a suffix must match nothing. Without this check an empty entry in the list,
    // as in "a,,b", would equal the empty extension.
    if (extension.isEmpty()) {
        return false;
    }
    for (const QString& name : list.split(QLatin1Char(','))) {
        // The lists are written with a space after each comma, so " m4a" has to be trimmed before
        // comparing. The whole name must match whatever its case: "MP4" finds "mp4", "mp" does
        // not.
        if (name.trimmed().compare(extension, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

// Needs the bottom container, the input container and the text input to exist already, since it
// uses them unchecked. The thumbnail and its holder belong to the input container and are only
// borrowed; the status label and the button are created here as children of the bottom container,
// which deletes them with itself.
void VQX3ConversationViewController::buildAttachmentControls(QBoxLayout* composer, QBoxLayout* attachmentRow) {
    QWidget* parent = m_bottomContainer;
    // The thumbnail of the waiting file sits in the input area, above the text.
    m_attachmentView = m_inputContainer->attachmentHolder();
    m_attachmentView->setObjectName(AttachmentViewIdentifier);
    m_attachmentView->setAccessibleName(VQX3LocalizedString("VQX3QIBDraftAttachment", "Attachment"));
    m_attachmentThumbnail = m_inputContainer->attachmentImageView();
    m_inputContainer->setHeightOfAttachmentImage(0);
    m_attachmentStatus = new QLabel(parent);
    m_attachmentStatus->setObjectName(AttachmentStatusIdentifier);
    // The status text can contain a file's name. As plain text, a name such as "<b>x</b>.txt"
    // appears literally instead of being rendered as markup by the label.
    m_attachmentStatus->setTextFormat(Qt::PlainText);
    m_attachmentStatus->hide();
    attachmentRow->addWidget(m_attachmentStatus, 1);

    // One button for every way of attaching: it opens the window's attachment menu
    // (record, photograph, paste or choose a file) and is on while a file waits.
    m_attach = new VQX3HoverWithMenuButton(parent);
    m_attach->setObjectName(AttachButtonIdentifier);
    m_attach->setAccessibleName(VQX3LocalizedString("VQX3QIBAttachButtonAccessibility", "Add an attachment"));
    // Plain, under the pointer, and on (while its menu is open or a file waits) or
    // disabled, the last drawn undimmed.
    m_attach->setNormalImage(VQX3ToolkitImages::imageNamed(QStringLiteral("ic_input_attachment")));
    m_attach->setHoverImage(VQX3ToolkitImages::imageNamed(QStringLiteral("ic_input_attachment_h")));
    const QImage on = VQX3ToolkitImages::imageNamed(QStringLiteral("ic_input_attachment_a"));
    m_attach->setAlternateNormalImage(on);
    m_attach->setAlternateHoverImage(on);
    m_attach->setDisabledImage(on);
    m_attach->setState(false);
    m_attach->setFixedSize(34, 28);
    composer->addWidget(m_attach);
    // The click turns it on while the menu is open; the closing menu turns it off and
    // enables it, so a waiting file then takes it back on and disabled.
    QObject::connect(m_attach, &QAbstractButton::clicked, m_view, [this] { selectFileAction(); });
    QObject::connect(m_attach, &QAbstractButton::toggled, m_view, [this](bool on) {
        // Only the change to off is acted on. Turning the button back on from here emits
        // toggled(true), which falls through, so the handler does not call itself in a loop.
        if (!on && draftHasAttachment()) {
            updateAttachmentButton();
        }
    });
    QObject::connect(m_attachmentThumbnail->deleteAttachmentButton(), &QPushButton::clicked, m_view,
                     [this] { deleteAttachmentAction(); });
    // Copied files never become text; a picture without text is attached; text (web
    // links included) stays the input's own paste.
    m_input->setAttachablePasteboardTest([](const QMimeData* data) {
        // Text wins over a picture: a copied selection that offers both stays with the input as
        // text, while a bare screenshot counts as attachable. Local files count even when the
        // clipboard also carries their paths as text.
        return data && (VQX3ConversationDropTarget::holdsLocalFiles(data) || (!data->hasText() && data->hasImage()));
    });
}

void VQX3ConversationViewController::didPasteFileFromClipboard() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("didPasteFileFromClipboard"));
    attachClipboard(QApplication::clipboard()->mimeData());
}

// With an audio call running, a photo may still be taken but no audio or video recorded; with a
// video call running, none of the three is offered. Whether the call has video matters only for
// the photo entry, and only while there is a call.
bool VQX3ConversationViewController::captureEntryEnabled(VQX3CaptureType captureType, bool richContentAllowed,
                                                         bool hasActiveCall, bool activeCallHasVideo) {
    if (!richContentAllowed) {
        return false;
    }
    return captureType == VQX3CaptureType::Photo ? !(hasActiveCall && activeCallHasVideo) : !hasActiveCall;
}

// Answers false whenever the manager, the conversation or the provider's limits are missing, so
// content is refused rather than allowed while the limits are unknown.
bool VQX3ConversationViewController::richContentAllowed() const {
    const auto owner = manager();
    if (!owner || !m_conversation) {
        return false;
    }
    const auto limits = owner->limitsForProviderType(m_conversation->providerType());
    return limits && limits->richContentAllowed();
}

bool VQX3ConversationViewController::draftHasAttachment() const {
    // Both the attachment object and its path are required. attachFileAtPath creates the object
    // first and records the path afterwards, so code that relies on this answer has to run after
    // both steps.
    return m_conversation && m_conversation->attachment() && !m_conversation->attachmentPath().isEmpty();
}

// An empty text hides the line; attachFileAtPath passes one after a success to clear an earlier
// refusal.
void VQX3ConversationViewController::showAttachmentStatus(const QString& text) {
    if (!m_attachmentStatus) {
        return;
    }
    m_attachmentStatus->setText(text);
    m_attachmentStatus->setAccessibleName(text);
    m_attachmentStatus->setVisible(!text.isEmpty());
}

// --- Size limits ---------------------------------------------------------------------------

qint64 VQX3ConversationViewController::maxFileSizeForAttachmentPath(const QString& path) const {
    const auto owner = manager();
    const auto limits =
        owner && m_conversation ? owner->limitsForProviderType(m_conversation->providerType()) : nullptr;
    if (!limits) {
        return 0;
    }
    const QString type = VQX3MessagingConversation::MIMETypeFromFileName(QFileInfo(path).fileName());
    if (type.contains(QLatin1String("video"))) {
        return limits->maxVideoSize();
    }
    if (type.contains(QLatin1String("image"))) {
        return limits->maxImageSize();
    }
    if (type.contains(QLatin1String("audio"))) {
        return limits->maxAudioSize();
    }
    return limits->maxGenericFileSize();
}

// Both tests and reports: when it answers true the alert has already been requested, so callers
// just stop. Calling it merely to ask about a size would raise the alert.
bool VQX3ConversationViewController::showMaxSizeAlertForFilePath(const QString& path, qint64 size) {
    const qint64 limit = maxFileSizeForAttachmentPath(path);
    // The default of -1 means measuring the file on disk. Callers that hold the bytes already, or
    // have no file yet, pass the size themselves.
    const qint64 fileSize = size >= 0 ? size : QFileInfo(path).size();
    // The limit itself is excluded, matching the alert's "must be less than": with a limit of 1000
    // bytes, 999 pass and 1000 are refused.
    if (fileSize < limit) {
        return false;
    }
    VQX3Log::info(QStringLiteral("[%@] File cannot be attached because is too large"), ClassName);
    const QString message =
        VQX3LocalizedString("VQX3QIBChosenFileIsTooLarge",
                            "File too large\nThe file could not be attached\nFiles must be less than %ld MB")
            .replace(QStringLiteral("%ld"), QString::number(limit >> 20));
    m_environment->alerts().showAlertWithMessage(
        message, VQX3AlertImageType::Caution,
        QStringList{VQX3LocalizedString("VQX3ErrorHandler.buttonDismiss.title", "Dismiss")}, kConversationWindow, {});
    return true;
}

// --- Attaching ---------------------------------------------------------------------------

bool VQX3ConversationViewController::attachFileAtPath(const QString& path, bool captured, const QString& name) {
    // These cases are refused silently. While a message is being sent its draft must not change,
    // so no file is taken until that has ended.
    if (!m_conversation || path.isEmpty() || m_conversation->sending()) {
        return false;
    }
    // A message carries one file: the one in the draft goes first.
    if (draftHasAttachment()) {
        showAttachmentStatus(
            VQX3LocalizedString("VQX3QIBAttachmentOnePerMessage", "One file per message: send this one first."));
        return false;
    }
    // One rule for chosen, pasted and captured files: the clipboard's.
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(path)});
    if (!VQX3MessagingConversation::canAttachFileFromPasteboard(&file, richContentAllowed())) {
        VQX3Log::warn(QStringLiteral("[%@] File refused as attachment: %@"), ClassName, QFileInfo(path).fileName());
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentRefused", "This file cannot be attached: %@")
                                 .replace(QStringLiteral("%@"), QFileInfo(path).fileName()));
        return false;
    }
    // A recording is limited by the capture sheet; anything else by the provider.
    if (!captured && showMaxSizeAlertForFilePath(path)) {
        return false;
    }
    m_conversation->prepareMessageForAttachmentPath(path);
    // Preparing reports nothing back here, so success is read from whether the conversation now
    // has an attachment.
    if (!m_conversation->attachment()) {
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
        return false;
    }
    // The file in the private folder may be stored under another name than the user's, so the
    // original one is put on the attachment, after passing through safeFileName.
    if (!name.isEmpty()) {
        m_conversation->updateAttachmentName(m_conversation->attachment(), VQX3MessagingFileStore::safeFileName(name));
    }
    // The path has to be set before the view and button are refreshed, because both ask
    // draftHasAttachment, which needs it. The captured flag later decides whether deleting the
    // file asks for confirmation.
    m_conversation->setAttachmentPath(path);
    m_conversation->setCapturedAttachment(captured);
    showAttachmentStatus(QString());
    updateAttachmentView();
    updateAttachmentButton();
    resizeInputContainer();
    if (m_input) {
        m_input->setFocus();
    }
    return true;
}

bool VQX3ConversationViewController::attachCopyOfFile(const QString& path) {
    // The file is read once, no further than the limit allows, into the private
    // attachment folder; the copy is what is checked and sent. It is never opened.
    if (!m_conversation) {
        return false;
    }
    // The rules are applied to the original before anything is read, so a refused file is neither
    // loaded nor copied. attachFileAtPath applies them again to the copy.
    QMimeData probe;
    probe.setUrls({QUrl::fromLocalFile(path)});
    if (!VQX3MessagingConversation::canAttachFileFromPasteboard(&probe, richContentAllowed())) {
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentRefused", "This file cannot be attached: %@")
                                 .replace(QStringLiteral("%@"), QFileInfo(path).fileName()));
        return false;
    }
    const qint64 limit = maxFileSizeForAttachmentPath(path);
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
        return false;
    }
    // Reads at most as many bytes as the limit, so a huge file never fills memory; the maximum
    // with 0 keeps a negative limit away from read().
    const QByteArray data = source.read(std::max<qint64>(0, limit));
    // With a limit of 100, a file of 99 bytes is read to its end and accepted; one of 100 fills
    // the buffer and is refused; a longer one also leaves bytes unread. A limit of 0 refuses
    // everything, since 0 bytes already reach it.
    const bool tooLarge = data.size() >= limit || !source.atEnd();
    source.close();
    if (tooLarge) {
        // The size passed is never below the limit, so the alert is certain to appear whatever a
        // fresh measurement of the file would give.
        showMaxSizeAlertForFilePath(path, std::max<qint64>(limit, data.size()));
        return false;
    }
    const QString copy = VQX3MessagingFileStore::writeFile(QFileInfo(path).fileName(), data);
    if (copy.isEmpty()) {
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
        return false;
    }
    VQX3Log::debug(QStringLiteral("[%@] Attaching file to QIB conversation. Attachment file path %@"), ClassName,
                   QFileInfo(copy).fileName());
    // Passed as not captured, so the size rule is checked on the copy too. The original's file
    // name goes along for the peer to see.
    if (!attachFileAtPath(copy, false, QFileInfo(path).fileName())) {
        // A refused copy never became the draft's path, so it is deleted here instead of staying
        // behind in the private folder.
        QFile::remove(copy);
        return false;
    }
    return true;
}

void VQX3ConversationViewController::selectFileAction() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("selectFileAction:"));
    if (auto delegate = m_delegate.lock(); delegate && m_conversation) {
        delegate->willShowAttachmentsMenu(m_conversation, m_attach);
    }
    // Runs even when there was no delegate or conversation to show a menu for.
    closePopovers();
}

void VQX3ConversationViewController::attachFileFromPasteboard() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("attachFileFromPasteboard"));
    attachClipboard(QApplication::clipboard()->mimeData());
}

// Unlike a paste, a chosen file is attached from where it lies, without a copy, and no replacement
// is offered: if a file already waits in the draft, attachFileAtPath refuses the new one and says
// so in the pane.
void VQX3ConversationViewController::displayFileSelectionWindow() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("displayFileSelectionWindow"));
    if (!m_conversation) {
        return;
    }
    closePopovers();
    // The answer may come after the pane has gone, so the callback holds only a weak reference and
    // does nothing then.
    const std::weak_ptr<VQX3ConversationViewController> weak = weak_from_this();
    auto chosen = [weak](const QString& path) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // An empty path means that the panel was closed without a choice, which is not an error.
        if (path.isEmpty()) {
            VQX3Log::info(QStringLiteral("[%@] Choose file panel close"), ClassName);
            return;
        }
        if (self->attachFileAtPath(path)) {
            VQX3Log::debug(QStringLiteral("[%@] File can be added"), ClassName);
        } else {
            VQX3Log::error(QStringLiteral("[%@] File cannot be added"), ClassName);
        }
    };
    m_environment->chooseFile(m_view, m_conversation->messagingConversationName(), richContentAllowed(), chosen);
}

// True means that something was attached at once. Pasted text answers false, and so does a file
// still waiting for the user to confirm a replacement.
bool VQX3ConversationViewController::pasteAction() {
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    if (!clipboard) {
        return false;
    }
    if (attachClipboard(clipboard)) {
        return true;
    }
    // A refused file is not pasted as its path either.
    if (!VQX3ConversationDropTarget::holdsLocalFiles(clipboard) && clipboard->hasText() && m_input &&
        m_input->isEnabled()) {
        m_input->setFocus();
        // Inserting through the cursor puts the text at the caret and replaces any selection, as
        // an ordinary paste does.
        m_input->textCursor().insertText(clipboard->text());
    }
    return false;
}

void VQX3ConversationViewController::confirmReplacement(std::function<void()> replace) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName,
                   QStringLiteral("replacedAttachmentConfirmationWithCompletionHandler:"));
    const std::weak_ptr<VQX3ConversationViewController> weak = weak_from_this();
    m_environment->alerts().showAlertWithMessage(
        VQX3LocalizedString("VQX3QIBReplaceAttachmentDesription", "Do you wish to replace existing \nattachment?"),
        VQX3AlertImageType::None,
        QStringList{VQX3LocalizedString("VQX3Common.Yes", "Yes"), VQX3LocalizedString("VQX3Common.cancel", "Cancel")},
        kConversationWindow, [weak, replace](qint64 index) {
            auto self = weak.lock();
            // The index follows the button list: 0 is Yes, 1 is Cancel. The pane may have closed
            // or let its conversation go before the answer came, so both are checked again.
            if (!self || index != 0 || !self->m_conversation) {
                return;
            }
            // The old file has to go before the replacement runs, because attachFileAtPath refuses
            // a second file while one waits.
            self->m_conversation->removeAttachmentFromDraft();
            replace();
        });
}

// Takes one local file or, failing that, a picture. Answers true only when it was attached during
// this call.
bool VQX3ConversationViewController::attachClipboard(const QMimeData* clipboard) {
    if (!m_conversation || !clipboard) {
        return false;
    }
    if (!VQX3MessagingConversation::canAttachFileFromPasteboard(clipboard, richContentAllowed())) {
        // Only refused files are reported. Plain text also fails the test above, and it is no
        // error, since pasteAction goes on to insert it.
        if (VQX3ConversationDropTarget::holdsLocalFiles(clipboard)) {
            showAttachmentStatus(VQX3LocalizedString("VQX3QIBPasteRefused", "What was copied cannot be attached."));
        }
        return false;
    }
    QString file;
    // The first local file wins and web addresses are skipped: a link followed by two files yields
    // the first of the two.
    for (const QUrl& url : clipboard->urls()) {
        if (url.isLocalFile()) {
            file = url.toLocalFile();
            break;
        }
    }
    // A file takes precedence, so the picture is read only when there is none. If the clipboard
    // holds no image the cast gives a null one, and the next check ends the paste.
    const QImage image = file.isEmpty() ? qvariant_cast<QImage>(clipboard->imageData()) : QImage();
    if (file.isEmpty() && image.isNull()) {
        return false;
    }
    // The file path and the picture are captured by value because this may run only after the user
    // has answered the replacement question, when the clipboard can already hold something else.
    auto attach = [weak = weak_from_this(), file, image]() -> bool {
        auto self = weak.lock();
        if (!self) {
            return false;
        }
        if (!file.isEmpty()) {
            return self->attachCopyOfFile(file);
        }
        // A copied picture is written as a JPEG into the private folder and halved
        // until it fits the provider's picture limit; a picture that cannot be made
        // small enough is not attached.
        const QString name = VQX3NSString::generateUniqueFileName(QStringLiteral("paste_img"), QStringLiteral("jpg"));
        // The generated name ends in jpg, so this selects the limit by that type although no file
        // exists yet.
        const qint64 limit = self->maxFileSizeForAttachmentPath(name);
        QImage picture = image;
        QByteArray data = VQX3NSImageExtension::jpegData(picture);
        // Each round halves both sides and encodes again, leaving a quarter of the pixels: 4000 by
        // 3000 becomes 2000 by 1500, then 1000 by 750. It ends when the data is below the limit,
        // encoding fails or the allowed number of halvings is used up.
        for (int step = 0; !data.isEmpty() && data.size() >= limit && step < MaximumPictureHalvings; ++step) {
            // Halving a side of 1 in whole numbers would give 0 and thus an empty picture, so the
            // loop stops before that.
            if (picture.width() < 2 || picture.height() < 2) {
                break;
            }
            picture = VQX3NSImageExtension::resizeImage(picture, QSizeF(picture.width() / 2, picture.height() / 2));
            data = VQX3NSImageExtension::jpegData(picture);
        }
        // Tested before the size, since empty data would count as small enough and be written out
        // as an empty file.
        if (data.isEmpty()) {
            self->showAttachmentStatus(
                VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
            return false;
        }
        if (data.size() >= limit) {
            // Nothing has been written under this name, so the encoded size is handed over instead
            // of being measured on disk.
            self->showMaxSizeAlertForFilePath(name, data.size());
            return false;
        }
        const QString path = VQX3MessagingFileStore::writeFile(name, data);
        if (path.isEmpty()) {
            self->showAttachmentStatus(
                VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
            return false;
        }
        return self->attachFileAtPath(path, false, name);
    };
    // The question comes before any copy is made, so cancelling leaves no file behind. The outcome
    // is not known yet, hence the false.
    if (draftHasAttachment()) {
        confirmReplacement([attach] { attach(); });
        return false;
    }
    return attach();
}

// --- Taking the file off ----------------------------------------------------------------

void VQX3ConversationViewController::deleteAttachmentAction() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("deleteAttachmentAction:"));
    if (!m_conversation || !draftHasAttachment()) {
        return;
    }
    // Shared by the immediate and the confirmed removal. The confirmation is answered later, so it
    // holds the pane weakly and looks at the conversation again.
    auto remove = [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || !self->m_conversation) {
            return;
        }
        self->m_conversation->removeAttachmentFromDraft();
        self->updateAttachmentView();
        self->updateAttachmentButton();
        self->resizeInputContainer();
    };
    // Only a recording or photo taken here asks first; other files leave the draft at once.
    if (!m_conversation->capturedAttachment()) {
        remove();
        return;
    }
    // The question's wording follows the suffix of the stored path: "clip.MP4" asks about a video
    // message, and whatever is in neither list, a missing suffix included, about a photo.
    const QString extension = QFileInfo(m_conversation->attachmentPath()).suffix();
    QString title;
    if (extensionIsOneOf(extension, QStringLiteral("wma, m4a, mp3, wav"))) {
        title = VQX3LocalizedString("VQX3QIBRecordingDeleteAudioAlertTitle",
                                    "Are you sure you want to delete recorded audio message?");
    } else if (extensionIsOneOf(extension, QStringLiteral("wmv, mp4, mov, avi"))) {
        title = VQX3LocalizedString("VQX3QIBRecordingDeleteVideoAlertTitle",
                                    "Are you sure you want to delete recorded video message?");
    } else {
        title = VQX3LocalizedString("VQX3QIBRecordingDeletePhotoAlertTitle",
                                    "Are you sure you want to delete taken photo?");
    }
    m_environment->alerts().showAlertWithTitle(title, QString(),
                                               QStringList{VQX3LocalizedString("VQX3Common.cancel", "Cancel"),
                                                           VQX3LocalizedString("VQX3Common.delete", "Delete")},
                                               kConversationWindow, QString(), [remove](qint64 index) {
                                                   // Here Cancel is button 0 and Delete is 1, the
                                                   // reverse of confirmReplacement, where the accepting
                                                   // button comes first. Reordering the buttons means
                                                   // changing this number.
                                                   if (index == 1) {
                                                       remove();
                                                   }
                                               });
}

void VQX3ConversationViewController::updateAttachmentButton() {
    VQX3Log::debug(QStringLiteral("[%@] Conversation has attachment %ddh. { Called from: %@ }"), ClassName,
                   int(draftHasAttachment()), QStringLiteral("updateAttachmentButton"));
    // The button's state, tooltip and the Send button follow the draft's file.
    updateButtonVisibility();
}

// Brings the thumbnail area in line with the draft. It also runs each time the conversation
// reports a new thumbnail, so it may run several times for one file.
void VQX3ConversationViewController::updateAttachmentView() {
    if (!m_attachmentView) {
        return;
    }
    if (!draftHasAttachment()) {
        // The area's heights change with the thumbnail only.
        const bool shown = m_attachmentThumbnail->hasAttachment();
        m_attachmentThumbnail->setThumbnailImage(QImage());
        m_inputContainer->setHeightOfAttachmentImage(0);
        m_inputContainer->setupAttachmentConstraint();
        if (shown) {
            resizeInputContainer();
        }
        return;
    }
    const auto attachment = m_conversation->attachment();
    // Prefers the name given to the attachment, which for a pasted or dropped file is the original
    // one, over the name of the stored file.
    const QString name =
        attachment->name().isEmpty() ? QFileInfo(m_conversation->attachmentPath()).fileName() : attachment->name();
    // The thumbnail says which file waits.
    m_attachmentThumbnail->setAccessibleDescription(name);
    QImage picture;
    // The thumbnail is loaded from its file. If there is none yet, or it cannot be read, the
    // picture stays null and an icon chosen by the file's name takes its place.
    if (const auto thumbnail = m_conversation->thumbnail(); thumbnail && !thumbnail->location().isEmpty()) {
        picture = QImage(thumbnail->location());
    }
    if (picture.isNull()) {
        picture = VQX3ToolkitImages::imageNamed(VQX3QIBMessagingManager::notificationImageForAttachment(name));
    }
    // Only the part after the last dot is used: "notes.tar.gz" gives "gz".
    m_attachmentThumbnail->setFileExtension(QFileInfo(name).suffix());
    m_attachmentThumbnail->setThumbnailImage(picture);
    // The full thumbnail height is reserved whatever the picture's own size. Height and constraint
    // are set first so that the resize that follows takes them into account.
    m_inputContainer->setHeightOfAttachmentImage(VQX3ChatInputContainer::MaxImageSize);
    m_inputContainer->setupAttachmentConstraint();
    resizeInputContainer();
}
