#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QString>
#include <QUrl>

#include <functional>

#include <memory>
#include <optional>

class VQX3MessagingConversation;

// The message a conversation composes and sends: the draft held while it is written,
// its sending, and the messages that failed to send, which stay until the user sends
// them again or removes them. The conversation derives from it.
class VQX3ConversationDraft {
public:
    std::shared_ptr<KXMessage> messageToSend();
    void setMessageBody(const QString& body);
    void sendMessage();
    void removeMessage();
    void retrySendMessage(const std::shared_ptr<KXMessage>& message);
    // A message that failed to send: removed from the conversation, or sent again with a
    // failure shown to the user. Neither acts on the draft being composed.
    void removeErrorMessage(const std::shared_ptr<KXMessage>& message);
    void sendDraftErrorMessage(const std::shared_ptr<KXMessage>& message);
    // The held draft while it is still being composed (not yet sent or failed).
    bool isComposedDraft(const std::shared_ptr<KXMessage>& message) const {
        return message && message == m_messageToSend && message->status() == KXMessageStatus::Draft;
    }
    bool sending() const { return m_sending; }
    // Gives up the held draft while it is composed and not being sent: it is forgotten
    // (its text is set again on the next edit or send) and returned, for the server's
    // copy to be removed; none otherwise.
    std::shared_ptr<KXMessage> giveUpComposedDraft();

    // A web address opened once, after a message of this conversation was really sent;
    // only http and https addresses are kept.
    void setMessageSentCallbackURL(const QUrl& url);
    QUrl messageSentCallbackURL() const { return m_callbackURL; }
    // How web addresses are opened (the desktop's handler, installed at launch).
    static void setURLOpener(std::function<void(const QUrl&)> opener);

protected:
    VQX3ConversationDraft() = default;
    ~VQX3ConversationDraft() = default;

private:
    VQX3MessagingConversation& conversationFace();

    bool reloadLastMessageBodyOnCompletion(KXMessagingCompletion completion);
    void finishSend(const std::shared_ptr<KXMessage>& sent, const std::optional<Error>& error);

    std::shared_ptr<KXMessage> m_messageToSend;
    QString m_lastBodyToSet;
    bool m_sending = false;
    QUrl m_callbackURL;
};
