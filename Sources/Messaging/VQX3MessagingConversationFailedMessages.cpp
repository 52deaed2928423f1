#include "VQX3MessagingConversation.h"

#include "Platform/KXU/VQX3Log.h"

// Messages that failed to send stay in the conversation until the user sends them
// again or removes them.

void VQX3MessagingConversation::removeErrorMessage(const std::shared_ptr<KXMessage>& message) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("removeErrorMessage:"));
    // The draft being composed is given up through removeMessage, never here: the
    // conversation would keep composing into a removed message.
    if (!m_conversation || !message || isComposedDraft(message) || !message->removeCapability()->allowed()) {
        return;
    }
    m_conversation->removeMessage(message, [](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Remove message: ERROR: %@"), ClassName, error->description());
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] Remove message: SUCCES"), ClassName);
    });
}

void VQX3MessagingConversation::sendDraftErrorMessage(const std::shared_ptr<KXMessage>& message) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), ClassName, QStringLiteral("sendDraftErrorMessage:"));
    if (!message || isComposedDraft(message) || !message->sendCapability()->allowed()) {
        return;
    }
    message->sendWithCompletionHandler([weak = weak_from_this(), message](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] send draft message error %@"), ClassName, error->description());
            presentError(*error);
        } else if (message->status() != KXMessageStatus::Completed) {
            // No error, but the message did not go: not a success.
            VQX3Log::error(QStringLiteral("[%@] send draft message error %@"), ClassName,
                           QStringLiteral("status %1").arg(int(message->status())));
        }
        // The message's row changes either way.
        if (auto delegate = self->view()) {
            delegate->didUpdateMessages(self);
        }
    });
}
