/*
 * Keeps a bar with two buttons in step with the failed messages of the current conversation. The
 * conversation is asked for through m_conversation on each use and no message is stored, so the
 * buttons act on what failedMessage finds at the moment of the click. The bar does not watch for
 * changes: update has to be called after them, and before build it does nothing.
 */
#include "VQX3ConversationFailedMessageBar.h"

#include "VQX3MessagingConversation.h"

#include "Platform/Foundation/Localization.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

void VQX3ConversationFailedMessageBar::build(QBoxLayout* layout, QWidget* parent) {
    m_failedBar = new QWidget(parent);
    m_failedBar->setObjectName(FailedMessageBarIdentifier);
    m_failedBar->setAccessibleName(VQX3LocalizedString("VQX3QIBMessageNotSentBar", "A message was not sent."));
    auto* failedLayout = new QHBoxLayout(m_failedBar);
    failedLayout->setContentsMargins(10, 2, 10, 2);
    failedLayout->addWidget(new QLabel(m_failedBar->accessibleName(), m_failedBar), 1);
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
    // parent is the receiver of both clicks and the lambdas hold a bare this, so this object must
    // not go before parent does.
    QObject::connect(m_resend, &QPushButton::clicked, parent, [this] { resendFailedMessage(); });
    QObject::connect(m_removeFailed, &QPushButton::clicked, parent, [this] { removeFailedMessage(); });
}

void VQX3ConversationFailedMessageBar::update() {
    if (m_failedBar) {
        m_failedBar->setVisible(failedMessage() != nullptr);
    }
}

// Takes the last entry of failedMessages as the newest. Null stands for no conversation, no
// underlying conversation or an empty list.
std::shared_ptr<KXMessage> VQX3ConversationFailedMessageBar::failedMessage() const {
    const auto conversation = m_conversation();
    const auto kxConversation = conversation ? conversation->conversation() : nullptr;
    if (!kxConversation) {
        return nullptr;
    }
    const auto failed = kxConversation->failedMessages();
    return failed.isEmpty() ? nullptr : failed.last();
}

void VQX3ConversationFailedMessageBar::resendFailedMessage() {
    if (auto message = failedMessage()) {
        // A message was found, so the source has just given a conversation; that is why it is used
        // here without a test.
        m_conversation()->sendDraftErrorMessage(message);
    }
}

void VQX3ConversationFailedMessageBar::removeFailedMessage() {
    if (auto message = failedMessage()) {
        m_conversation()->removeErrorMessage(message);
    }
}
