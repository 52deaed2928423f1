#include "VQX3ConversationViewController.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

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
        for (QObject* control : {static_cast<QObject*>(m_input.data()), static_cast<QObject*>(m_send.data())}) {
            if (control) {
                QObject::disconnect(control, nullptr, m_view, nullptr);
            }
        }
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
    layout->addWidget(m_title);

    m_messages = new QListWidget(m_view);
    m_messages->setObjectName(MessageListIdentifier);
    m_messages->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageList", "Messages"));
    m_messages->setWordWrap(true);
    m_messages->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_messages, 1);

    auto* composer = new QHBoxLayout();
    m_input = new QLineEdit(m_view);
    m_input->setObjectName(InputIdentifier);
    m_input->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageInput", "Message"));
    m_input->setPlaceholderText(VQX3LocalizedString("VQX3QIBMessageInputPlaceholder", "Write a message"));
    composer->addWidget(m_input, 1);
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
    QString row = sender.isEmpty() ? message.body() : QStringLiteral("%1: %2").arg(sender, message.body());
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
        }
        m_messages->scrollToBottom();
    }
    updateSendButton();
}

void VQX3ConversationViewController::updateSendButton() {
    if (!m_send) {
        return;
    }
    const bool sending = m_conversation && m_conversation->sending();
    m_send->setEnabled(m_conversation && !sending && !m_input->text().trimmed().isEmpty());
    m_input->setEnabled(m_conversation != nullptr);
}

void VQX3ConversationViewController::sendAction() {
    if (!m_conversation || m_input->text().trimmed().isEmpty() || m_conversation->sending()) {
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
