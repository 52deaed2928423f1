#include "VQX3ConversationViewController.h"

#include "VQX3MessagingConversationPresentation.h"
#include "VQX3QIBMessagingManager.h"
#include "VQX3Tap2CallMainController.h"

#include "Platform/VornuKexcore/Messaging/KXMessagingAttachment.h"
#include "Sources/Toolkit/VQX3ToolkitImages.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {
// A message's picture: its downloaded thumbnail, else the picture of its first file's kind.
QIcon iconForMessage(const KXMessage& message) {
    QString fileName;
    for (const auto& attachment : message.attachments()) {
        if (!attachment) {
            continue;
        }
        if (attachment->isThumbnail() && attachment->status() == 5) {
            const QImage thumbnail(attachment->locationForConsumption());
            if (!thumbnail.isNull()) {
                return QIcon(QPixmap::fromImage(thumbnail));
            }
        } else if (!attachment->isThumbnail() && fileName.isEmpty()) {
            fileName = attachment->name();
        }
    }
    if (fileName.isEmpty()) {
        return QIcon();
    }
    return QIcon(QPixmap::fromImage(
        VQX3ToolkitImages::imageNamed(VQX3QIBMessagingManager::notificationImageForAttachment(fileName))));
}
} // namespace

std::shared_ptr<VQX3ConversationViewController> VQX3ConversationViewController::create() {
    return std::make_shared<VQX3ConversationViewController>();
}

VQX3ConversationViewController::VQX3ConversationViewController() { build(); }

VQX3ConversationViewController::~VQX3ConversationViewController() {
    // The window owns the widget and may outlive the pane for a moment: the pane leaves
    // no delegate and no connection behind.
    if (m_conversation) {
        m_conversation->setMessagingDelegate({});
    }
    if (m_view) {
        for (QObject* control :
             {static_cast<QObject*>(m_input.data()), static_cast<QObject*>(m_send.data()),
              static_cast<QObject*>(m_call.data()), static_cast<QObject*>(m_attach.data()),
              static_cast<QObject*>(m_paste.data()), static_cast<QObject*>(m_capture.data()),
              static_cast<QObject*>(m_resend.data()), static_cast<QObject*>(m_removeFailed.data())}) {
            if (control) {
                QObject::disconnect(control, nullptr, m_view, nullptr);
            }
        }
        if (m_capture && m_capture->menu()) {
            for (QAction* action : m_capture->menu()->actions()) {
                QObject::disconnect(action, nullptr, m_view, nullptr);
            }
        }
    }
    if (m_pasteFilter) {
        delete m_pasteFilter.data();
    }
}

void VQX3ConversationViewController::build() {
    m_view = new QWidget();
    m_view->setObjectName(QStringLiteral("VQX3AutomationQIBConversationViewIdentifier"));
    auto* layout = new QVBoxLayout(m_view);

    m_title = new QLabel(m_view);
    m_title->setObjectName(TitleIdentifier);
    m_title->setAccessibleName(VQX3LocalizedString("VQX3QIBConversationTitle", "Conversation"));
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    auto* header = new QHBoxLayout();
    header->addWidget(m_title, 1);
    m_call = new QPushButton(VQX3LocalizedString("VQX3QIBCallButton", "Call"), m_view);
    m_call->setObjectName(CallButtonIdentifier);
    m_call->setAccessibleName(m_call->text());
    header->addWidget(m_call);
    layout->addLayout(header);

    m_messages = new QListWidget(m_view);
    m_messages->setObjectName(MessageListIdentifier);
    m_messages->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageList", "Messages"));
    m_messages->setWordWrap(true);
    m_messages->setSelectionMode(QAbstractItemView::NoSelection);
    m_messages->setIconSize(QSize(MessageIconSize, MessageIconSize));
    layout->addWidget(m_messages, 1);

    m_failedBar = new QWidget(m_view);
    m_failedBar->setObjectName(FailedMessageBarIdentifier);
    m_failedBar->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageNotSentBar", "A message was not sent."));
    auto* failedLayout = new QHBoxLayout(m_failedBar);
    failedLayout->setContentsMargins(0, 0, 0, 0);
    auto* failedLabel = new QLabel(m_failedBar->accessibleName(), m_failedBar);
    failedLayout->addWidget(failedLabel, 1);
    m_resend = new QPushButton(VQX3LocalizedString("VQX3QIBResendButton", "Send Again"), m_failedBar);
    m_resend->setObjectName(ResendButtonIdentifier);
    m_resend->setAccessibleName(m_resend->text());
    failedLayout->addWidget(m_resend);
    m_removeFailed = new QPushButton(VQX3LocalizedString("VQX3QIBRemoveFailedButton", "Remove"), m_failedBar);
    m_removeFailed->setObjectName(RemoveFailedButtonIdentifier);
    m_removeFailed->setAccessibleName(
        VQX3LocalizedString("VQX3QIBRemoveFailedButtonAccessibility", "Remove the message that was not sent"));
    failedLayout->addWidget(m_removeFailed);
    m_failedBar->hide();
    layout->addWidget(m_failedBar);
    QObject::connect(m_resend, &QPushButton::clicked, m_view, [this] { resendFailedMessage(); });
    QObject::connect(m_removeFailed, &QPushButton::clicked, m_view, [this] { removeFailedMessage(); });

    auto* attachmentRow = new QHBoxLayout();
    layout->addLayout(attachmentRow);
    auto* composer = new QHBoxLayout();
    m_input = new QLineEdit(m_view);
    m_input->setObjectName(InputIdentifier);
    m_input->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageInput", "Message"));
    m_input->setPlaceholderText(VQX3LocalizedString("VQX3QIBMessageInputPlaceholder", "Write a message"));
    composer->addWidget(m_input, 1);
    buildAttachmentControls(composer, attachmentRow);
    m_send = new QPushButton(VQX3LocalizedString("VQX3QIBSendButton", "Send"), m_view);
    m_send->setObjectName(SendButtonIdentifier);
    m_send->setAccessibleName(m_send->text());
    composer->addWidget(m_send);
    layout->addLayout(composer);

    QObject::connect(m_input, &QLineEdit::textChanged, m_view, [this](const QString& text) {
        if (!m_settingText && m_conversation) {
            m_conversation->setMessageBody(text);
        }
        updateSendButton();
    });
    QObject::connect(m_input, &QLineEdit::returnPressed, m_view, [this] { sendAction(); });
    QObject::connect(m_send, &QPushButton::clicked, m_view, [this] { sendAction(); });
    QObject::connect(m_call, &QPushButton::clicked, m_view, [this] { callAction(); });
    updateSendButton();
}

void VQX3ConversationViewController::configureForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (conversation == m_conversation) {
        reloadData();
        return;
    }
    if (m_conversation) {
        m_conversation->setMessagingDelegate({});
    }
    m_conversation = conversation;
    if (m_conversation) {
        m_conversation->setMessagingDelegate(weak_from_this());
    }
    showAttachmentStatus(QString());
    m_settingText = true;
    m_input->setText(m_conversation ? m_conversation->entryMessage() : QString());
    m_settingText = false;
    if (m_conversation && !m_conversation->entryMessage().isEmpty()) {
        m_conversation->setMessageBody(m_conversation->entryMessage());
    }
    reloadData();
}

void VQX3ConversationViewController::removeMessagingConversation() {
    if (m_conversation) {
        m_conversation->setMessagingDelegate({});
    }
    m_conversation.reset();
    reloadData();
}

void VQX3ConversationViewController::clearTextView() {
    m_settingText = true;
    m_input->clear();
    m_settingText = false;
    updateSendButton();
}

QString VQX3ConversationViewController::rowTextForMessage(const KXMessage& message) {
    const auto from = message.fromParticipant();
    const QString sender =
        message.isFromMe() ? VQX3LocalizedString("VQX3QIBMessageFromMe", "Me") : (from ? from->address() : QString());
    QString content = message.body();
    for (const auto& attachment : message.attachments()) {
        if (attachment && !attachment->isThumbnail() && !attachment->name().isEmpty()) {
            content +=
                (content.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("[%1]").arg(attachment->name());
        }
    }
    QString row = sender.isEmpty() ? content : QStringLiteral("%1: %2").arg(sender, content);
    if (message.status() == 3) {
        row += QStringLiteral(" (%1)").arg(VQX3LocalizedString("VQX3QIBMessageNotSent", "not sent"));
    }
    return row;
}

void VQX3ConversationViewController::reloadData() {
    if (!m_view) {
        return;
    }
    m_title->setText(m_conversation ? m_conversation->messagingConversationName() : QString());
    m_messages->clear();
    if (m_conversation) {
        // The conversation keeps its rows newest first; the list reads from the top.
        const auto rows = m_conversation->messages();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
            const auto& message = *it;
            if (!message || message->type() != 0 || message->status() == 0) {
                continue;
            }
            auto* item = new QListWidgetItem(rowTextForMessage(*message), m_messages);
            item->setData(Qt::UserRole, message->messageId());
            item->setIcon(iconForMessage(*message));
        }
        // Messages that were not sent are not among the retrieved ones: they follow.
        if (const auto kxConversation = m_conversation->conversation()) {
            for (const auto& message : kxConversation->failedMessages()) {
                auto* item = new QListWidgetItem(rowTextForMessage(*message), m_messages);
                item->setData(Qt::UserRole, message->messageId());
                item->setIcon(iconForMessage(*message));
            }
        }
        m_messages->scrollToBottom();
    }
    if (m_failedBar) {
        m_failedBar->setVisible(failedMessage() != nullptr);
    }
    updateAttachmentView();
    updateCallButton();
    updateSendButton();
}

std::shared_ptr<KXMessage> VQX3ConversationViewController::failedMessage() const {
    const auto kxConversation = m_conversation ? m_conversation->conversation() : nullptr;
    if (!kxConversation) {
        return nullptr;
    }
    const auto failed = kxConversation->failedMessages();
    return failed.isEmpty() ? nullptr : failed.last();
}

void VQX3ConversationViewController::resendFailedMessage() {
    if (auto message = failedMessage()) {
        m_conversation->sendDraftErrorMessage(message);
    }
}

void VQX3ConversationViewController::removeFailedMessage() {
    if (auto message = failedMessage()) {
        m_conversation->removeErrorMessage(message);
    }
}

void VQX3ConversationViewController::updateSendButton() {
    if (!m_send) {
        return;
    }
    const bool sending = m_conversation && m_conversation->sending();
    const bool hasContent = !m_input->text().trimmed().isEmpty() || draftHasAttachment();
    m_send->setEnabled(m_conversation && !sending && hasContent);
    m_input->setEnabled(m_conversation != nullptr);
    // One file per message: choosing and recording wait until it is sent; pasting
    // text stays possible.
    if (m_paste) {
        m_paste->setEnabled(m_conversation && !sending);
    }
    for (QWidget* control : {static_cast<QWidget*>(m_attach.data()), static_cast<QWidget*>(m_capture.data())}) {
        if (control) {
            control->setEnabled(m_conversation && !sending && !draftHasAttachment());
        }
    }
}

void VQX3ConversationViewController::updateCallButton() {
    if (!m_call) {
        return;
    }
    // Only people with a number can be called; the tooltip names the number of a
    // one-to-one conversation.
    m_call->setEnabled(m_conversation && !m_conversation->remoteMessagingParticipantsWithPhoneNumber().isEmpty());
    m_call->setToolTip(m_conversation
                           ? VQX3MessagingConversationPresentation::phoneNumberToolTipForConversation(m_conversation)
                           : QString());
}

void VQX3ConversationViewController::callAction() {
    if (!m_conversation || !m_call) {
        return;
    }
    if (!m_tap2Call) {
        m_tap2Call = VQX3Tap2CallMainController::create();
    }
    m_tap2Call->showVideoCallMenu(false, false, m_conversation, QRectF(m_call->rect()), m_call);
}

void VQX3ConversationViewController::sendAction() {
    if (!m_conversation || m_conversation->sending() ||
        (m_input->text().trimmed().isEmpty() && !draftHasAttachment())) {
        return;
    }
    VQX3Log::debug(QStringLiteral("[%@] Send message in conversation: %@"), ClassName,
                   m_conversation->conversationId());
    m_conversation->sendMessage();
}

void VQX3ConversationViewController::didSendMessage() {
    // The text is on its way: the field is free for the next message.
    clearTextView();
    if (m_conversation) {
        m_conversation->setEntryMessage(QString());
        // The file goes with the message: the next draft starts without one.
        m_conversation->setAttachmentPath(QString());
        m_conversation->setCapturedAttachment(false);
    }
    showAttachmentStatus(QString());
    if (m_attachmentView) {
        m_attachmentView->hide();
    }
}

void VQX3ConversationViewController::didNotSendMessage() { updateSendButton(); }

void VQX3ConversationViewController::didFinishSendingMessage() { reloadData(); }

void VQX3ConversationViewController::didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) {
    reloadData();
}

void VQX3ConversationViewController::didMarkAllContentAsRead() { reloadData(); }

void VQX3ConversationViewController::didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64) { reloadData(); }

void VQX3ConversationViewController::didChangeUnreadMessageCount() { reloadData(); }

void VQX3ConversationViewController::didChangeParticipants() { reloadData(); }
