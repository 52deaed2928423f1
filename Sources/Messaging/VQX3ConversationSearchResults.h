#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class VQX3MessagingConversation;

// The found messages of a message search, and the window of messages around the one
// the user selected. The conversation derives from it.
class VQX3ConversationSearchResults {
public:
    static constexpr int SearchWindowSize = 10;
    void setSearchedPhrase(const QString& phrase) { m_searchedPhrase = phrase; }
    QString searchedPhrase() const { return m_searchedPhrase; }
    // Search form: the found messages, oldest first.
    QList<std::shared_ptr<KXMessage>> searchResults() const;
    int numberOfSearchResults() const { return int(m_searchedMessages.size()); }
    // The found message the user selected, else the newest one found.
    std::shared_ptr<KXMessage> currentSearchMessage() const;
    // Its 1-based position among the results; 0 when it is none of them.
    int currentSearchMessageNumber() const;
    // Makes the found message current and shows it with the 10 messages before and the
    // 10 after it, in place of what was loaded.
    void searchMessagesResultForMessage(const std::shared_ptr<KXMessage>& message);
    bool startLoadingSearchMessages() const { return m_startLoadingSearchMessages; }
    qint64 lastDataRetrivalRequestedId() const { return m_lastDataRetrivalRequestedId; }

protected:
    VQX3ConversationSearchResults() = default;
    ~VQX3ConversationSearchResults() = default;

    QString m_searchedPhrase;
    QList<std::shared_ptr<KXMessage>> m_searchedMessages; // as the server found them, newest first
    std::shared_ptr<KXMessage> m_currentSearchMessage;
    bool m_startLoadingSearchMessages = false;
    qint64 m_lastDataRetrivalRequestedId = 0;

private:
    VQX3MessagingConversation& conversationFace();
};
