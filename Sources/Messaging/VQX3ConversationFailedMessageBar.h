#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class KXMessage;
class QBoxLayout;
class QPushButton;
class QWidget;
class VQX3MessagingConversation;

// The bar over the conversation pane's composer while one of the user's messages failed
// to send: it offers to send the newest of them again, or to remove it.
class VQX3ConversationFailedMessageBar {
public:
    inline static const QString FailedMessageBarIdentifier = QStringLiteral("VQX3AutomationQIBFailedMessageIdentifier");
    inline static const QString ResendButtonIdentifier = QStringLiteral("VQX3AutomationQIBResendButtonIdentifier");
    inline static const QString RemoveFailedButtonIdentifier =
        QStringLiteral("VQX3AutomationQIBRemoveFailedButtonIdentifier");

    // The bar follows the conversation the pane shows.
    using ConversationSource = std::function<std::shared_ptr<VQX3MessagingConversation>()>;
    explicit VQX3ConversationFailedMessageBar(ConversationSource conversation)
        : m_conversation(std::move(conversation)) {}

    // Made hidden; shown while a message of the shown conversation failed.
    void build(QBoxLayout* layout, QWidget* parent);
    void update();

    // The newest of the user's messages that failed to send, or none.
    std::shared_ptr<KXMessage> failedMessage() const;
    void resendFailedMessage();
    void removeFailedMessage();

private:
    ConversationSource m_conversation;
    QPointer<QWidget> m_failedBar;
    QPointer<QPushButton> m_resend;
    QPointer<QPushButton> m_removeFailed;
};
