#include "VQX3ConversationViewController.h"

#include "VQX3MessagingFileStore.h"
#include "VQX3QIBMessagingManager.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "Sources/Toolkit/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace {
VQX3ConversationViewController::FileChooser& fileChooser() {
    static VQX3ConversationViewController::FileChooser chooser;
    return chooser;
}

// A window-modal file dialog that answers once, when a file was chosen or the user gave up.
void chooseWithDialog(QWidget* parent, std::function<void(const QString&)> chosen) {
    auto* dialog = new QFileDialog(parent, VQX3LocalizedString("VQX3QIBAttachFileTitle", "Attach a File"));
    dialog->setObjectName(QStringLiteral("VQX3AutomationQIBAttachFileDialogIdentifier"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen, answered](const QString& path) {
        *answered = true;
        chosen(path);
    });
    QObject::connect(dialog, &QDialog::rejected, dialog, [chosen, answered] {
        if (!*answered) {
            *answered = true;
            chosen(QString());
        }
    });
    dialog->open();
}

// Ctrl+V in the compose field attaches what the clipboard holds when the rules take
// it; anything else is pasted as text by the field itself.
class PasteFilter : public QObject {
public:
    PasteFilter(QObject* parent, std::function<bool()> paste) : QObject(parent), m_paste(std::move(paste)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            return m_paste();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_paste;
};
} // namespace

void VQX3ConversationViewController::setFileChooser(FileChooser chooser) { fileChooser() = std::move(chooser); }

void VQX3ConversationViewController::buildAttachmentControls(QBoxLayout* composer, QBoxLayout* attachmentRow) {
    m_attachmentView = new QWidget(m_view);
    m_attachmentView->setObjectName(AttachmentViewIdentifier);
    m_attachmentView->setAccessibleName(VQX3LocalizedString("VQX3QIBDraftAttachment", "Attachment"));
    auto* attachmentLayout = new QHBoxLayout(m_attachmentView);
    attachmentLayout->setContentsMargins(0, 0, 0, 0);
    m_attachmentThumbnail = new QLabel(m_attachmentView);
    m_attachmentThumbnail->setObjectName(AttachmentThumbnailIdentifier);
    m_attachmentThumbnail->setAccessibleName(VQX3LocalizedString("VQX3QIBDraftAttachmentThumbnail", "Thumbnail"));
    m_attachmentThumbnail->setFixedSize(AttachmentThumbnailSize, AttachmentThumbnailSize);
    m_attachmentThumbnail->setAlignment(Qt::AlignCenter);
    m_attachmentName = new QLabel(m_attachmentView);
    m_attachmentName->setObjectName(AttachmentNameIdentifier);
    m_attachmentName->setTextFormat(Qt::PlainText);
    attachmentLayout->addWidget(m_attachmentThumbnail);
    attachmentLayout->addWidget(m_attachmentName, 1);
    m_attachmentView->hide();
    attachmentRow->addWidget(m_attachmentView, 1);
    m_attachmentStatus = new QLabel(m_view);
    m_attachmentStatus->setObjectName(AttachmentStatusIdentifier);
    m_attachmentStatus->setTextFormat(Qt::PlainText);
    m_attachmentStatus->hide();
    attachmentRow->addWidget(m_attachmentStatus, 1);

    m_attach = new QPushButton(VQX3LocalizedString("VQX3QIBAttachButton", "Attach"), m_view);
    m_attach->setObjectName(AttachButtonIdentifier);
    m_attach->setAccessibleName(VQX3LocalizedString("VQX3QIBAttachButtonAccessibility", "Attach a file"));
    m_paste = new QPushButton(VQX3LocalizedString("VQX3QIBPasteButton", "Paste"), m_view);
    m_paste->setObjectName(PasteButtonIdentifier);
    m_paste->setAccessibleName(VQX3LocalizedString("VQX3QIBPasteButtonAccessibility", "Paste"));
    m_capture = new QToolButton(m_view);
    m_capture->setObjectName(CaptureButtonIdentifier);
    m_capture->setText(VQX3LocalizedString("VQX3QIBCaptureButton", "Record"));
    m_capture->setAccessibleName(
        VQX3LocalizedString("VQX3QIBCaptureButtonAccessibility", "Record audio, video or a photo"));
    m_capture->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_capture);
    menu->setObjectName(QStringLiteral("VQX3AutomationQIBCaptureMenuIdentifier"));
    menu->setAccessibleName(m_capture->accessibleName());
    const struct {
        const QString& identifier;
        const char* key;
        const char* title;
        int type;
    } captures[] = {
        {CaptureAudioIdentifier, "VQX3QIBCaptureAudio", "Audio Message", 0},
        {CaptureVideoIdentifier, "VQX3QIBCaptureVideo", "Video Message", 1},
        {CapturePhotoIdentifier, "VQX3QIBCapturePhoto", "Photo", 2},
    };
    for (const auto& capture : captures) {
        QAction* action = menu->addAction(VQX3LocalizedString(capture.key, capture.title));
        action->setObjectName(capture.identifier);
        const int type = capture.type;
        QObject::connect(action, &QAction::triggered, m_view, [this, type] {
            if (m_conversation && m_captureHandler) {
                m_captureHandler(type);
            }
        });
    }
    m_capture->setMenu(menu);
    composer->addWidget(m_attach);
    composer->addWidget(m_paste);
    composer->addWidget(m_capture);

    QObject::connect(m_attach, &QPushButton::clicked, m_view, [this] { attachAction(); });
    QObject::connect(m_paste, &QPushButton::clicked, m_view, [this] { pasteAction(); });
    m_pasteFilter = new PasteFilter(m_input, [this] {
        const QMimeData* clipboard = QApplication::clipboard()->mimeData();
        // Copied files never become text; a picture without text is attached; text
        // (web links included) stays the field's own paste.
        if (!clipboard) {
            return false;
        }
        const auto urls = clipboard->urls();
        const bool files = std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
        if (!files && (clipboard->hasText() || !clipboard->hasImage())) {
            return false;
        }
        attachClipboard(clipboard);
        return true;
    });
    m_input->installEventFilter(m_pasteFilter);
}

bool VQX3ConversationViewController::richContentAllowed() const {
    const auto manager = m_manager.lock();
    if (!manager || !m_conversation) {
        return false;
    }
    const auto limits = manager->limitsForProviderType(m_conversation->providerType());
    return limits && limits->richContentAllowed();
}

bool VQX3ConversationViewController::draftHasAttachment() const {
    return m_conversation && m_conversation->attachment() && !m_conversation->attachmentPath().isEmpty();
}

void VQX3ConversationViewController::showAttachmentStatus(const QString& text) {
    if (!m_attachmentStatus) {
        return;
    }
    m_attachmentStatus->setText(text);
    m_attachmentStatus->setAccessibleName(text);
    m_attachmentStatus->setVisible(!text.isEmpty());
}

bool VQX3ConversationViewController::attachFileAtPath(const QString& path, bool captured) {
    if (!m_conversation || path.isEmpty() || m_conversation->sending()) {
        return false;
    }
    // A message carries one file (a draft's file cannot be taken off again).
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
    m_conversation->prepareMessageForAttachmentPath(path);
    if (!m_conversation->attachment()) {
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
        return false;
    }
    m_conversation->setAttachmentPath(path);
    m_conversation->setCapturedAttachment(captured);
    showAttachmentStatus(QString());
    updateAttachmentView();
    updateSendButton();
    return true;
}

void VQX3ConversationViewController::attachAction() {
    if (!m_conversation) {
        return;
    }
    const std::weak_ptr<VQX3ConversationViewController> weak = weak_from_this();
    auto chosen = [weak](const QString& path) {
        if (auto self = weak.lock(); self && !path.isEmpty()) {
            self->attachFileAtPath(path);
        }
    };
    if (fileChooser()) {
        fileChooser()(m_view, chosen);
    } else {
        chooseWithDialog(m_view, chosen);
    }
}

bool VQX3ConversationViewController::pasteAction() {
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    if (!clipboard) {
        return false;
    }
    if (attachClipboard(clipboard)) {
        return true;
    }
    // A refused file is not pasted as its path either.
    const auto urls = clipboard->urls();
    const bool copiedFiles = std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    if (!copiedFiles && clipboard->hasText() && m_input && m_input->isEnabled()) {
        m_input->setFocus();
        m_input->paste();
    }
    return false;
}

bool VQX3ConversationViewController::attachClipboard(const QMimeData* clipboard) {
    if (!m_conversation || !clipboard) {
        return false;
    }
    const bool rich = richContentAllowed();
    if (!VQX3MessagingConversation::canAttachFileFromPasteboard(clipboard, rich)) {
        const auto urls = clipboard->urls();
        if (std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); })) {
            showAttachmentStatus(VQX3LocalizedString("VQX3QIBPasteRefused", "What was copied cannot be attached."));
        }
        return false;
    }
    for (const QUrl& url : clipboard->urls()) {
        if (url.isLocalFile()) {
            return attachFileAtPath(url.toLocalFile());
        }
    }
    // A copied picture: written as a new file of the private attachment folder.
    const QImage image = qvariant_cast<QImage>(clipboard->imageData());
    if (image.isNull()) {
        return false;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        return false;
    }
    const QString path = VQX3MessagingFileStore::writeFile(QStringLiteral("Pasted image.png"), png);
    if (path.isEmpty()) {
        showAttachmentStatus(VQX3LocalizedString("VQX3QIBAttachmentNotAdded", "The file could not be attached."));
        return false;
    }
    return attachFileAtPath(path);
}

void VQX3ConversationViewController::updateAttachmentView() {
    if (!m_attachmentView) {
        return;
    }
    if (!draftHasAttachment()) {
        m_attachmentView->hide();
        return;
    }
    const auto attachment = m_conversation->attachment();
    const QString name =
        attachment->name().isEmpty() ? QFileInfo(m_conversation->attachmentPath()).fileName() : attachment->name();
    m_attachmentName->setText(name);
    m_attachmentName->setAccessibleName(name);
    QImage picture;
    if (const auto thumbnail = m_conversation->thumbnail(); thumbnail && !thumbnail->location().isEmpty()) {
        picture = QImage(thumbnail->location());
    }
    if (picture.isNull()) {
        picture = VQX3ToolkitImages::imageNamed(VQX3QIBMessagingManager::notificationImageForAttachment(name));
    }
    m_attachmentThumbnail->setPixmap(
        picture.isNull() ? QPixmap()
                         : QPixmap::fromImage(picture.scaled(AttachmentThumbnailSize, AttachmentThumbnailSize,
                                                             Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_attachmentView->show();
}
