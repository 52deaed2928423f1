#pragma once

#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class VQX3ParticipantContactCache;

class VQX3MessagingConversation;

// The view that shows a conversation.
class VQX3MessagingConversationDelegate {
public:
    virtual ~VQX3MessagingConversationDelegate() = default;
    virtual void didSendMessage() {}
    virtual void didNotSendMessage() {}
    virtual void didFinishSendingMessage() {}
    virtual void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) {}
    virtual void didMarkAllContentAsRead() {}
    virtual void didStartLoadingMessagesBefore() {}
    virtual void didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64) {}
    virtual void didChangeUnreadMessageCount() {}
    virtual void didChangeParticipants() {}
};

// The messaging manager, as the conversation's content delegate.
class VQX3MessagingConversationContentDelegate {
public:
    virtual ~VQX3MessagingConversationContentDelegate() = default;
    virtual void didUpdateContent() = 0;
    virtual void didUpdateLastReceivedMessageDate(const QDateTime& date) = 0;
    virtual void didReciveNewMessage(const std::shared_ptr<KXMessage>& message,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    virtual void didFinishedLoadingMessagesForConversation(const std::shared_ptr<VQX3MessagingConversation>&) = 0;
    virtual void removeEmptyConversation(const std::shared_ptr<KXMessagingConversation>& conversation) = 0;
    virtual unsigned configuredProvidersCount() const = 0;
};

// The application's conversation around one SDK conversation: its loaded messages
// (newest first, without duplicates), paging by 15, the draft and its sending, read
// marking and leaving. Everything runs on the main thread; completions hold the
// conversation weakly.
class VQX3MessagingConversation : public std::enable_shared_from_this<VQX3MessagingConversation>,
                                  public KXMessagingConversationDelegate,
                                  public KXMessageRetrievalDelegate,
                                  public KXMessageDataSetDelegate {
public:
    static constexpr int PageSize = 15;
    inline static const QString ClassName = QStringLiteral("VQX3MessagingConversation");
    inline static const QString DidAddMessagesNotification =
        QStringLiteral("VQX3MessagingConversationDidAddMessagesNotification");

    static std::shared_ptr<VQX3MessagingConversation>
    create(const std::shared_ptr<KXMessagingConversation>& conversation,
           const std::weak_ptr<VQX3MessagingConversationContentDelegate>& contentDelegate);
    // The search form: only gathers the found messages.
    static std::shared_ptr<VQX3MessagingConversation>
    createForSearch(const std::shared_ptr<KXMessagingSearchConversation>& searchConversation);
    ~VQX3MessagingConversation() override;

    std::shared_ptr<KXMessagingConversation> conversation() const { return m_conversation; }
    QString conversationId() const { return m_conversation ? m_conversation->conversationId() : QString(); }
    unsigned providerType() const;
    bool isDraft() const;
    bool searchActive() const { return m_searchActive; }
    bool isMultiParty() const { return m_conversation && m_conversation->isMultiParty(); }
    QString conversationSubject() const { return m_conversation ? m_conversation->subject() : QString(); }
    // Addresses of the participants now in the conversation, the user's included.
    QStringList participantAddresses() const;
    QStringList remoteParticipantAddresses() const;
    // Whether an active participant has the address, without regard to case.
    bool isActiveParticipantForAddress(const QString& address) const;
    int unreadMessageCount() const { return m_conversation ? m_conversation->unreadMessageCount() : 0; }
    bool hasUnreadMessages() const { return unreadMessageCount() > 0; }
    QString unreadBadgeDescription() const;
    QDateTime latestEntryTimestamp() const { return m_conversation ? m_conversation->latestEntryDate() : QDateTime(); }
    QString lastMessageString() const;
    QString messagingConversationName() const { return m_name; }
    bool hasNewUnreadedMessage() const { return m_hasNewUnreadedMessage; }
    bool canLeave() const;

    void setMessagingDelegate(std::weak_ptr<VQX3MessagingConversationDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    void setEntryMessage(const QString& text) { m_entryMessage = text; }
    QString entryMessage() const { return m_entryMessage; }
    void setEntrySubject(const QString& text) { m_entrySubject = text; }
    QString entrySubject() const { return m_entrySubject; }
    // A web address opened once, after a message of this conversation was really sent;
    // only http and https addresses are kept.
    void setMessageSentCallbackURL(const QUrl& url);
    QUrl messageSentCallbackURL() const { return m_callbackURL; }
    // How web addresses are opened (the desktop's handler, installed at launch).
    static void setURLOpener(std::function<void(const QUrl&)> opener);
    // The messaging manager's contacts matched to participant addresses, shared by the
    // conversations the messaging window shows.
    void setParticipantAddressToContactCache(std::shared_ptr<VQX3ParticipantContactCache> cache) {
        m_participantAddressToContactCache = std::move(cache);
    }
    std::shared_ptr<VQX3ParticipantContactCache> participantAddressToContactCache() const {
        return m_participantAddressToContactCache;
    }

    // --- Messages ---------------------------------------------------------------
    // The loaded messages, newest first.
    const std::vector<std::shared_ptr<KXMessage>>& messagesArray() const { return m_messages; }
    // The rows shown: runs of coalesced messages become one row; never-shown kinds and
    // empty subject changes are left out.
    std::vector<std::shared_ptr<KXMessage>> messages() const;
    bool downloaded() const { return m_downloaded; }
    // Loads the first page, or the 15 messages older than the oldest loaded one.
    void fetchMessagesEarlierThanLastMessage();
    // Requests count messages older than the anchor; each anchor is paged from once
    // until a retrieval fails.
    void messagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int count);
    // Merges messages: historical ones at the end, others at the front, then without
    // duplicates and sorted newest first.
    void addMessagesFromArray(const QList<std::shared_ptr<KXMessage>>& messages, bool historicalMessages);

    // --- The draft ----------------------------------------------------------------
    std::shared_ptr<KXMessage> messageToSend();
    void setMessageBody(const QString& body);
    void sendMessage();
    void removeMessage();
    void retrySendMessage(const std::shared_ptr<KXMessage>& message);
    bool sending() const { return m_sending; }

    // --- Actions ----------------------------------------------------------------
    void markAllContentAsRead();
    void leaveConversationWithCompletion(std::function<void(const std::optional<Error>&)> completion);

    void updateConversationName();

    // KXMessagingConversationDelegate
    void messagingConversationDidAddMessages(const std::shared_ptr<KXMessagingConversation>&,
                                             const QList<std::shared_ptr<KXMessage>>&) override;
    // KXMessageRetrievalDelegate
    void dataRetrievalDidComplete(const std::shared_ptr<KXMessageRetrieval>& retrieval) override;
    void dataRetrievalDidFailWithError(const std::shared_ptr<KXMessageRetrieval>& retrieval,
                                       const Error& error) override;
    // KXMessageDataSetDelegate
    void dataSetDidChange(const std::shared_ptr<KXMessageDataSet>& dataSet, KXDataSetChangeType changeType,
                          const QList<int>& indexes) override;

    explicit VQX3MessagingConversation(std::shared_ptr<KXMessagingConversation> conversation);

private:
    void setUp();
    void startRetrieval(std::shared_ptr<KXMessageRetrieval> retrieval);
    bool reloadLastMessageBodyOnCompletion(KXMessagingCompletion completion);
    void finishSend(const std::shared_ptr<KXMessage>& sent, const std::optional<Error>& error);
    std::shared_ptr<VQX3MessagingConversationDelegate> view() const { return m_delegate.lock(); }
    std::shared_ptr<VQX3MessagingConversationContentDelegate> manager() const { return m_contentDelegate.lock(); }

    std::shared_ptr<KXMessagingConversation> m_conversation;
    std::shared_ptr<KXMessagingSearchConversation> m_searchConversation;
    std::weak_ptr<VQX3MessagingConversationDelegate> m_delegate;
    std::weak_ptr<VQX3MessagingConversationContentDelegate> m_contentDelegate;
    bool m_searchActive = false;
    QString m_name;
    QString m_entryMessage;
    QString m_entrySubject;
    QUrl m_callbackURL;
    std::shared_ptr<VQX3ParticipantContactCache> m_participantAddressToContactCache;
    bool m_hasNewUnreadedMessage = false;

    std::vector<std::shared_ptr<KXMessage>> m_messages; // newest first
    QSet<QString> m_messageIds;
    std::shared_ptr<KXMessageRetrieval> m_dataRetrieval;      // the live one: first load
    std::vector<std::shared_ptr<KXMessageRetrieval>> m_pages; // older pages under way
    QSet<QString> m_messagesBeforeRequests;
    bool m_downloaded = false;

    std::shared_ptr<KXMessage> m_messageToSend;
    QString m_lastBodyToSet;
    bool m_sending = false;
    bool m_markingAllContentAsRead = false;
};
