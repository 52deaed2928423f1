// The found messages of a message search, and the window of messages around the one
// the user selected.

#include "VQX3ConversationSearchResults.h"

#include "VQX3MessagingConversation.h"

#include "Platform/KXU/VQX3Log.h"

#include <algorithm>

QList<std::shared_ptr<KXMessage>> VQX3ConversationSearchResults::searchResults() const {
    QList<std::shared_ptr<KXMessage>> results = m_searchedMessages;
    std::reverse(results.begin(), results.end());
    return results;
}

std::shared_ptr<KXMessage> VQX3ConversationSearchResults::currentSearchMessage() const {
    if (m_currentSearchMessage) {
        return m_currentSearchMessage;
    }
    return m_searchedMessages.isEmpty() ? nullptr : m_searchedMessages.first();
}

int VQX3ConversationSearchResults::currentSearchMessageNumber() const {
    const auto current = currentSearchMessage();
    const auto results = searchResults();
    for (int i = 0; i < results.size(); ++i) {
        if (current && results.at(i)->messageId() == current->messageId()) {
            return i + 1;
        }
    }
    return 0;
}

void VQX3ConversationSearchResults::searchMessagesResultForMessage(const std::shared_ptr<KXMessage>& message) {
    VQX3Log::debug(QStringLiteral("[%@] Called method: %@. { Called from: %@ }"), VQX3MessagingConversation::ClassName,
                   QStringLiteral("searchMessagesResultForMessage:"), conversationFace().conversationId());
    if (!message || !conversationFace().conversation()) {
        return;
    }
    m_currentSearchMessage = message;
    m_startLoadingSearchMessages = true;
    if (auto delegate = conversationFace().view()) {
        delegate->didStartLoadingSearchResults();
    }
    // The second request becomes the current retrieval; the window is cut from what
    // the client knows when the first of them completes.
    conversationFace().messagesBeforeMessage(message, SearchWindowSize);
    conversationFace().fetchMessagesLaterThanMessage(message, SearchWindowSize);
}

VQX3MessagingConversation& VQX3ConversationSearchResults::conversationFace() {
    return static_cast<VQX3MessagingConversation&>(*this);
}
