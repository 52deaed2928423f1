#pragma once

#include "VQX3MessagingConversation.h"

#include <QPointer>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// The conversation pane of the messaging window: the conversation's name, its messages
// oldest at the top and newest at the bottom, a compose field and a send button. It is
// the shown conversation's view delegate; what the user types becomes the
// conversation's draft, and the send button (or Return) sends it.
class VQX3ConversationViewController : public std::enable_shared_from_this<VQX3ConversationViewController>,
                                       public VQX3MessagingConversationDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConversationViewController");
    inline static const QString TitleIdentifier = QStringLiteral("VQX3AutomationQIBConversationTitleIdentifier");
    inline static const QString MessageListIdentifier = QStringLiteral("VQX3AutomationQIBMessageListIdentifier");
    inline static const QString InputIdentifier = QStringLiteral("VQX3AutomationQIBMessageInputIdentifier");
    inline static const QString SendButtonIdentifier = QStringLiteral("VQX3AutomationQIBSendButtonIdentifier");

    static std::shared_ptr<VQX3ConversationViewController> create();
    VQX3ConversationViewController();
    ~VQX3ConversationViewController() override;

    // The pane's widget; the window that shows it takes it into its parent tree.
    QWidget* view() const { return m_view; }
    std::shared_ptr<VQX3MessagingConversation> messagingConversation() const { return m_conversation; }

    // Shows the conversation: becomes its view delegate, shows its messages and puts
    // its entry message (when it has one) into the compose field.
    void configureForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Lets the shown conversation go (its view delegate is cleared).
    void removeMessagingConversation();
    void clearTextView();
    void reloadData();
    void sendAction();

    // The text of one message row.
    static QString rowTextForMessage(const KXMessage& message);

    // VQX3MessagingConversationDelegate
    void didSendMessage() override;
    void didNotSendMessage() override;
    void didFinishSendingMessage() override;
    void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) override;
    void didMarkAllContentAsRead() override;
    void didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64) override;
    void didChangeUnreadMessageCount() override;
    void didChangeParticipants() override;

private:
    void build();
    void updateSendButton();

    QPointer<QWidget> m_view;
    QPointer<QLabel> m_title;
    QPointer<QListWidget> m_messages;
    QPointer<QLineEdit> m_input;
    QPointer<QPushButton> m_send;
    std::shared_ptr<VQX3MessagingConversation> m_conversation;
    // Set while a reload of the field's text comes from the conversation, not the user.
    bool m_settingText = false;
};
