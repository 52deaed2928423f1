/*
 * Holds the one message being composed for a conversation and carries it through sending, removal
 * and retry. Text enters by setMessageBody and goes into the draft that messageToSend supplies, or
 * waits in m_lastBodyToSet while the draft cannot take it. sendMessage then sends the draft, or
 * first applies the waiting text and calls itself again, and finishSend closes the send. While
 * m_sending is set, the draft can be neither given up nor removed. Completion handlers that reach
 * back into the conversation hold it weakly, since it may be gone when the answer comes.
 */
#include "VQX3ConversationDraft.h"

#include "Platform/Foundation/SharedInstances.h"

#include "VQX3MessagingConversation.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3Analytics.h"

// The draft a conversation composes and sends; messages that failed to send stay in the
// conversation until the user sends them again or removes them.

namespace {
// One opener serves every conversation. It is returned by reference so that setURLOpener can
// assign to it, and it may be empty, which finishSend tests before calling it.
std::function<void(const QUrl&)>& draftURLOpener() {
    static SharedSlot<std::function<void(const QUrl&)>> opener;
    return *opener;
}
} // namespace

void VQX3ConversationDraft::removeErrorMessage(const std::shared_ptr<KXMessage>& message) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("removeErrorMessage:"));
    // The draft being composed is given up through removeMessage, never here: the
    // conversation would keep composing into a removed message.
    if (!conversationFace().conversation() || !message || isComposedDraft(message) ||
        !message->removeCapability()->allowed()) {
        return;
    }
    // The handler captures nothing and only logs, so it can run after the conversation is gone.
    conversationFace().conversation()->removeMessage(message, [](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] Remove message: ERROR: %@"), VQX3MessagingConversation::ClassName,
                           error->description());
            return;
        }
        VQX3Log::debug(QStringLiteral("[%@] Remove message: SUCCES"), VQX3MessagingConversation::ClassName);
    });
}

void VQX3ConversationDraft::sendDraftErrorMessage(const std::shared_ptr<KXMessage>& message) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("sendDraftErrorMessage:"));
    // A message that is still held in m_messageToSend but has left the Draft status does not count
    // as composed, so a failed send can be repeated from here without waiting for a new draft.
    if (!message || isComposedDraft(message) || !message->sendCapability()->allowed()) {
        return;
    }
    // The message is captured to keep it alive and to read its status in the answer, because a
    // missing error alone does not prove that it went out.
    message->sendWithCompletionHandler(
        [weak = conversationFace().weak_from_this(), message](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] send draft message error %@"), VQX3MessagingConversation::ClassName,
                               error->description());
                VQX3MessagingConversation::presentError(*error);
            } else if (message->status() != KXMessageStatus::Completed) {
                // No error, but the message did not go: not a success.
                VQX3Log::error(QStringLiteral("[%@] send draft message error %@"), VQX3MessagingConversation::ClassName,
                               QStringLiteral("status %1").arg(int(message->status())));
            }
            // The message's row changes either way.
            if (auto delegate = self->view()) {
                delegate->didUpdateMessages(self);
            }
        });
}

// Returns the held draft and makes a new one when none is held or the held one has left the Draft
// status. Callers must test for null and for the capability they need: when creation is not
// allowed, the result is whatever is held. A held message with status Completed is replaced if
// creation is allowed; otherwise a warning is logged and that same message comes back.
std::shared_ptr<KXMessage> VQX3ConversationDraft::messageToSend() {
    const bool canCreate =
        conversationFace().conversation() && conversationFace().conversation()->createMessageCapability()->allowed();
    if (canCreate && (!m_messageToSend || m_messageToSend->status() != KXMessageStatus::Draft)) {
        m_messageToSend = conversationFace().conversation()->createMessage();
        // The attachment state belonged to the message held before; kept on, it would be taken for
        // part of the new draft.
        conversationFace().forgetDraftAttachment();
        return m_messageToSend;
    }
    if (!canCreate || !m_messageToSend) {
        VQX3Log::warn(QStringLiteral("[%@] Cant create message: %@. Create capability: %hhd; status: %li"),
                      VQX3MessagingConversation::ClassName,
                      m_messageToSend ? m_messageToSend->messageId() : QStringLiteral("(null)"), canCreate,
                      m_messageToSend ? long(m_messageToSend->status()) : 0L);
    }
    return m_messageToSend;
}

// The text goes either into the draft or into m_lastBodyToSet, not both. The kept text is cleared
// once the draft accepts an edit, so that sendMessage cannot later bring back an older version.
void VQX3ConversationDraft::setMessageBody(const QString& body) {
    auto draft = messageToSend();
    if (draft && draft->updateBodyCapability()->allowed()) {
        m_lastBodyToSet.clear();
        draft->setBodyAndReportTyping(body, [](const std::optional<Error>& error) {
            if (error) {
                VQX3Log::warn(QStringLiteral("[%@] set body and report typing error %@"),
                              VQX3MessagingConversation::ClassName, error->description());
            }
        });
    } else {
        m_lastBodyToSet = body;
    }
}

// Applies the kept text to the draft. The completion is handed on only when this returns true; on
// false it is not called and the caller has to report the outcome itself.
bool VQX3ConversationDraft::reloadLastMessageBodyOnCompletion(KXMessagingCompletion completion) {
    auto draft = messageToSend();
    const QString kept = m_lastBodyToSet;
    // Cleared whatever follows. The sendMessage call made from the completion then finds no kept
    // text and cannot enter this path again, even if the body is still empty.
    m_lastBodyToSet.clear();
    if (draft && draft->updateBodyCapability()->allowed() && !kept.isEmpty()) {
        draft->setBodyAndReportTyping(kept, std::move(completion));
        return true;
    }
    return false;
}

// Ends in one of three ways: kept text is applied first and the method runs again, the draft is
// sent, or the view hears didNotSendMessage. With an empty draft and "Hi" kept, the first pass
// sets "Hi" as the body and the second finds hasBody true and sends.
void VQX3ConversationDraft::sendMessage() {
    auto draft = messageToSend();
    const bool canSend = draft && draft->sendCapability()->allowed();
    const bool hasAttachment = draft && !draft->attachmentNames().isEmpty();
    const bool hasBody = draft && !draft->body().isEmpty();
    if (canSend && !hasAttachment && !hasBody && !m_lastBodyToSet.isEmpty()) {
        VQX3Log::info(QStringLiteral("[%@] Trying to resend last message set"), VQX3MessagingConversation::ClassName);
        const bool reloading = reloadLastMessageBodyOnCompletion(
            [weak = conversationFace().weak_from_this()](const std::optional<Error>& error) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                if (error) {
                    // The kept text could not be applied: say so, send nothing.
                    if (auto delegate = self->view()) {
                        delegate->didNotSendMessage();
                    }
                    return;
                }
                self->sendMessage();
            });
        if (!reloading) {
            if (auto delegate = conversationFace().view()) {
                delegate->didNotSendMessage();
            }
        }
        return;
    }
    if (canSend && (hasAttachment || hasBody)) {
        // Set before the view is told and before the send starts, so that from here on
        // giveUpComposedDraft and removeMessage refuse, even while the message still has the Draft
        // status.
        m_sending = true;
        if (auto delegate = conversationFace().view()) {
            delegate->didSendMessage();
        }
        VQX3Log::debug(QStringLiteral("[%@] Will send message with ID: %@. { Called from: %@ }"),
                       VQX3MessagingConversation::ClassName, draft->messageId(), conversationFace().conversationId());
        // The handler keeps this very draft, because m_messageToSend may already be a newer one
        // when the answer arrives.
        draft->sendWithCompletionHandler(
            [weak = conversationFace().weak_from_this(), draft](const std::optional<Error>& error) {
                if (auto self = weak.lock()) {
                    self->finishSend(draft, error);
                }
            });
        return;
    }
    if (auto delegate = conversationFace().view()) {
        delegate->didNotSendMessage();
    }
    VQX3Log::warn(
        QStringLiteral("[%@] Message cannot be send - send capability: %hhd hasAttachment: %hhd bodyLength: %ld"),
        VQX3MessagingConversation::ClassName, canSend, hasAttachment, long(draft ? draft->body().size() : 0));
}

// Judges the send by the message passed in. The received date, the message rows and the callback
// address are touched on success only; the steps from clearing m_sending onward run after a
// failure too.
void VQX3ConversationDraft::finishSend(const std::shared_ptr<KXMessage>& sent, const std::optional<Error>& error) {
    VQX3Log::debug(QStringLiteral("[%@] Did send message with ID: %@ error: %@. { Called from: %@ }"),
                   VQX3MessagingConversation::ClassName, sent->messageId(),
                   error ? error->description() : QStringLiteral("(null)"), conversationFace().conversationId());
    // The message just sent decides the outcome: an error or a failed status is a
    // failure, whatever the next draft says.
    const bool succeeded = !error && sent->status() == KXMessageStatus::Completed;
    if (succeeded) {
        if (auto content = conversationFace().manager()) {
            content->didUpdateLastReceivedMessageDate(sent->receivedDate());
        }
        if (auto delegate = conversationFace().view()) {
            delegate->didUpdateMessages(conversationFace().shared_from_this());
        }
        if (m_callbackURL.isValid()) {
            // Taken out and cleared before the opener runs, so the address is used once even if
            // the opener leads to another send. After a failed send it stays set and waits for the
            // next success.
            const auto url = m_callbackURL;
            m_callbackURL = QUrl();
            if (draftURLOpener()) {
                draftURLOpener()(url);
            }
        }
    }
    // Must come before didFinishSendingMessage, so that a view asking sending() from there gets
    // false and may compose again.
    m_sending = false;
    if (auto delegate = conversationFace().view()) {
        delegate->didFinishSendingMessage();
    }
    VQX3Analytics::reportQIBMesssageSendResult(error ? &*error : nullptr);
    if (auto content = conversationFace().manager()) {
        content->didUpdateContent();
    }
}

// Forgets the draft at once and leaves removal from the conversation to the caller, whereas
// removeMessage holds on to it until the removal has succeeded. When null is returned, the draft
// and the kept text are unchanged.
std::shared_ptr<KXMessage> VQX3ConversationDraft::giveUpComposedDraft() {
    auto draft = m_messageToSend;
    if (!draft || draft->status() != KXMessageStatus::Draft || m_sending) {
        return nullptr;
    }
    m_messageToSend.reset();
    m_lastBodyToSet.clear();
    return draft;
}

void VQX3ConversationDraft::removeMessage() {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("removeMessage"));
    m_lastBodyToSet.clear();
    // Reads the member and not messageToSend(), which could create a new draft just to remove it.
    auto draft = m_messageToSend;
    if (!conversationFace().conversation() || !draft || draft->status() != KXMessageStatus::Draft || m_sending ||
        !draft->removeCapability()->allowed()) {
        return;
    }
    conversationFace().conversation()->removeMessage(
        draft, [weak = conversationFace().weak_from_this(), draft](const std::optional<Error>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] remove message error %@"), VQX3MessagingConversation::ClassName,
                               error->description());
                return;
            }
            // Another draft may have taken its place while the removal was running; only the
            // removed one is forgotten, together with its attachment. After an error the draft
            // stays held.
            if (self->m_messageToSend == draft) {
                self->m_messageToSend.reset();
                self->forgetDraftAttachment();
            }
        });
}

// Sends a given message again. A failure is only logged, while sendDraftErrorMessage also presents
// it to the user; the view refreshes its rows after a success only.
void VQX3ConversationDraft::retrySendMessage(const std::shared_ptr<KXMessage>& message) {
    if (!message || !message->sendCapability()->allowed()) {
        return;
    }
    message->sendWithCompletionHandler(
        [weak = conversationFace().weak_from_this(), message](const std::optional<Error>& error) {
            if (error) {
                VQX3Log::error(QStringLiteral("[%@] Retry send message: ERROR: %@"),
                               VQX3MessagingConversation::ClassName, error->description());
                return;
            }
            VQX3Log::debug(QStringLiteral("[%@] Retry send message: SUCCESS"), VQX3MessagingConversation::ClassName);
            if (auto self = weak.lock()) {
                if (auto delegate = self->view()) {
                    delegate->didUpdateMessages(self);
                }
            }
        });
}

// An unchecked downcast, valid because the conversation derives from this class. It must not be
// used while the base part is being constructed or destroyed.
VQX3MessagingConversation& VQX3ConversationDraft::conversationFace() {
    return static_cast<VQX3MessagingConversation&>(*this);
}

// Each call replaces the address that was waiting, and a refused one clears it as well. A mailto
// address fails on its scheme and an https address without a host on its host; an empty one clears
// without a warning.
void VQX3ConversationDraft::setMessageSentCallbackURL(const QUrl& url) {
    const auto scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
        !url.host().isEmpty()) {
        m_callbackURL = url;
    } else {
        if (!url.isEmpty()) {
            VQX3Log::warn(QStringLiteral("[%@] Callback address refused: only http and https are opened"),
                          VQX3MessagingConversation::ClassName);
        }
        m_callbackURL = QUrl();
    }
}

// Replaces the opener for all conversations at once; an empty function turns the opening off.
void VQX3ConversationDraft::setURLOpener(std::function<void(const QUrl&)> opener) {
    draftURLOpener() = std::move(opener);
}
