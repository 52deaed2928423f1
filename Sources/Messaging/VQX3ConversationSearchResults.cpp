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
    if (!message || !conversationFace().m_conversation) {
        return;
    }
    m_currentSearchMessage = message;
    m_startLoadingSearchMessages = true;
    m_searchWindowFailed = false;
    m_searchWindowMessages = {message};
    if (auto delegate = conversationFace().view()) {
        delegate->didStartLoadingSearchResults();
    }
    // A newer selection replaces a window still loading.
    for (const auto& retrieval : m_searchWindow) {
        retrieval->removeDelegate(conversationFace().shared_from_this());
    }
    m_searchWindow.clear();
    auto before = conversationFace().m_conversation->messagesBeforeMessage(message, SearchWindowSize);
    auto after = conversationFace().m_conversation->messagesAfterMessage(message, SearchWindowSize);
    m_lastDataRetrivalRequestedId = after->serviceRequestId();
    m_searchWindow = {before, after};
    before->addDelegate(conversationFace().weak_from_this());
    after->addDelegate(conversationFace().weak_from_this());
}

bool VQX3ConversationSearchResults::searchWindowRetrievalDidFinish(const std::shared_ptr<KXMessageRetrieval>& retrieval,
                                                                   const std::optional<Error>& error) {
    if (std::erase(m_searchWindow, retrieval) == 0) {
        return false;
    }
    if (error) {
        m_searchWindowFailed = true;
    } else {
        m_searchWindowMessages += retrieval->dataSet()->array();
    }
    if (!m_searchWindow.empty()) {
        return true;
    }
    m_startLoadingSearchMessages = false;
    // A window that could not be loaded whole leaves the list as it was.
    if (!m_searchWindowFailed) {
        conversationFace().m_messages.clear();
        conversationFace().m_messageIds.clear();
        conversationFace().addMessagesFromArray(m_searchWindowMessages, false);
        conversationFace().messagesDidChange();
        conversationFace().updateLastMessage();
    }
    m_searchWindowMessages.clear();
    auto self = conversationFace().shared_from_this();
    if (auto delegate = conversationFace().view()) {
        delegate->didFinishedLoadingMessagesWithDataRetrievalRequestedId(m_lastDataRetrivalRequestedId);
        delegate->didUpdateMessages(self);
    }
    if (auto content = conversationFace().manager()) {
        content->didUpdateContent();
    }
    return true;
}

VQX3MessagingConversation& VQX3ConversationSearchResults::conversationFace() {
    return static_cast<VQX3MessagingConversation&>(*this);
}
