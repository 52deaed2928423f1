#pragma once

#include "VQX3ConversationActions.h"
#include "VQX3ConversationAttachments.h"
#include "VQX3ConversationDraft.h"
#include "VQX3ConversationParticipants.h"
#include "VQX3ConversationSearchResults.h"

#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"
#include "Sources/Support/VQX3AttributedString.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QVariantMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class KXMessagingAttachment;
class QMimeData;
class VQX3Contact;
class VQX3ContactsManager;
class VQX3ParticipantContactCache;

class VQX3MessagingConversation;
class VQX3MessagingParticipant;

// The view that shows a conversation.
class VQX3MessagingConversationDelegate {
public:
    virtual ~VQX3MessagingConversationDelegate() = default;
    virtual void didSendMessage() {}
    virtual void didNotSendMessage() {}
    virtual void didFinishSendingMessage() {}
    // The file waiting in the draft has its thumbnail now (a video's comes later).
    virtual void didUpdateAttachmentThumbnail() {}
    virtual void didUpdateMessages(const std::shared_ptr<VQX3MessagingConversation>&) {}
    // Messages were added. The conversation itself tells its additions as updates
    // (didUpdateMessages:); a view answering this shows the newest message.
    virtual void didAddMessages(const QList<std::shared_ptr<KXMessage>>&) {}
    // The rows shown (singledMessagesArray(), newest first at row 0) changed, told as an
    // item model tells it, before didUpdateMessages: count rows were removed from row
    // first, then count rows were inserted at row first; or the rows from first on show
    // more or fewer messages of their run. The view takes only those rows.
    virtual void didRemoveMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int /*first*/, int /*count*/) {
    }
    virtual void didInsertMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int /*first*/, int /*count*/) {
    }
    virtual void didChangeMessageRows(const std::shared_ptr<VQX3MessagingConversation>&, int /*first*/, int /*count*/) {
    }
    virtual void didMarkAllContentAsRead() {}
    virtual void didStartLoadingMessagesBefore() {}
    virtual void didStartLoadingMessagesAfter() {}
    virtual void didStartLoadingSearchResults() {}
    virtual void didFinishedLoadingMessagesWithDataRetrievalRequestedId(qint64) {}
    virtual void didChangeUnreadMessageCount() {}
    // A cloud message newer than every earlier one arrived.
    virtual void didReceiveNewPrukMessage() {}
    virtual void didChangeParticipants() {}
    virtual void didChangeSubject(const QString&) {}
    virtual void didChangeClosedStatus(bool) {}
    virtual void didChangeComposingParticipants(const QList<std::shared_ptr<VQX3MessagingParticipant>>&,
                                                const std::shared_ptr<VQX3MessagingConversation>&) {}
};

// The messaging manager, as the conversation's content delegate.
class VQX3MessagingConversationContentDelegate {
public:
    virtual ~VQX3MessagingConversationContentDelegate() = default;
    virtual void didUpdateContent() = 0;
    // The SDK's message counts changed: the lists show them, without a list change.
    virtual void didUpdateTotalMessagesCount() {}
    virtual void didUpdateTotalUnreadMessagesCount() {}
    virtual void didUpdateLastReceivedMessageDate(const QDateTime& date) = 0;
    virtual void didReciveNewMessage(const std::shared_ptr<KXMessage>& message,
                                     const std::shared_ptr<VQX3MessagingConversation>& conversation) = 0;
    virtual void didFinishedLoadingMessagesForConversation(const std::shared_ptr<VQX3MessagingConversation>&) = 0;
    // Gives up a draft; the completion, when given, hears the outcome.
    virtual void removeEmptyConversation(const std::shared_ptr<KXMessagingConversation>& conversation,
                                         KXMessagingCompletion completion = {}) = 0;
    virtual unsigned configuredProvidersCount() const = 0;
};

// The application's conversation around one SDK conversation: its loaded messages
// (newest first, without duplicates), paging by 15, the draft and its sending, read
// marking and leaving. Everything runs on the main thread; completions hold the
// conversation weakly.
class VQX3MessagingConversation : public VQX3ConversationAttachments,
                                  public VQX3ConversationSearchResults,
                                  public VQX3ConversationActions,
                                  public VQX3ConversationDraft,
                                  public VQX3ConversationParticipants,
                                  public std::enable_shared_from_this<VQX3MessagingConversation>,
                                  public KXMessagingConversationDelegate,
                                  public KXMessageRetrievalDelegate,
                                  public KXMessageDataSetDelegate,
                                  public KXDataRetrievalWatcherOfDelegate<KXMessage> {
public:
    static constexpr int PageSize = 15;
    inline static const QString ClassName = QStringLiteral("VQX3MessagingConversation");
    inline static const QString DidAddMessagesNotification =
        QStringLiteral("VQX3MessagingConversationDidAddMessagesNotification");
    // Posted with the conversation as object once its participants were matched to contacts.
    inline static const QString ParticipantDidUpdateNotification =
        QStringLiteral("VQX3MessagingParticipantDidUpdateNotification");
    // Posted with the conversation as object when its name (`messagingConversationName`)
    // changes, so that what shows it follows at once.
    inline static const QString NameDidChangeNotification =
        QStringLiteral("VQX3MessagingConversationNameDidChangeNotification");

    // Its participants are matched to contacts of the given contacts manager (the
    // user's, held weakly; none: they show their own data).
    static std::shared_ptr<VQX3MessagingConversation>
    create(const std::shared_ptr<KXMessagingConversation>& conversation,
           const std::weak_ptr<VQX3MessagingConversationContentDelegate>& contentDelegate,
           std::weak_ptr<VQX3ContactsManager> contacts = {});
    // The search form: only gathers the found messages, which its watcher brings later;
    // `gathered` runs once they are in.
    static std::shared_ptr<VQX3MessagingConversation>
    createForSearch(const std::shared_ptr<KXMessagingSearchConversation>& searchConversation,
                    std::function<void()> gathered = {}, std::weak_ptr<VQX3ContactsManager> contacts = {});
    std::shared_ptr<KXMessageWatcher> searchConversationWatcher() const { return m_searchConversationWatcher; }
    void dataRetrievalWatcherDidComplete(const std::shared_ptr<KXMessageWatcher>& watcher) override;
    ~VQX3MessagingConversation() override;

    std::shared_ptr<KXMessagingConversation> conversation() const { return m_conversation; }
    // The pane that shows the conversation and the manager that lists it, while they live.
    std::shared_ptr<VQX3MessagingConversationDelegate> view() const { return m_delegate.lock(); }
    std::shared_ptr<VQX3MessagingConversationContentDelegate> manager() const { return m_contentDelegate.lock(); }
    // The user's contacts manager its participants are matched in; nullptr for none.
    std::shared_ptr<VQX3ContactsManager> contactsManager() const { return m_contacts.lock(); }
    QString conversationId() const { return m_conversation ? m_conversation->conversationId() : QString(); }
    // The service that carries the conversation, by the application's numbers.
    unsigned providerType() const;
    bool isProviderType(VQX3MessagingProviderType type) const { return providerType() == unsigned(type); }
    bool isDraft() const;
    bool searchActive() const { return m_searchActive; }
    bool isMultiParty() const { return m_conversation && m_conversation->isMultiParty(); }
    bool isClosed() const { return m_conversation && m_conversation->isClosed(); }
    bool conversationClosed() const { return isClosed(); }
    bool isActive() const { return m_conversation && m_conversation->isActive(); }
    QString subject() const { return conversationSubject(); }
    QDateTime latestEntryDate() const { return latestEntryTimestamp(); }
    QDateTime lastAccessTime() const { return m_conversation ? m_conversation->lastAccessDate() : QDateTime(); }
    QDateTime lastUpdateDate() const { return m_conversation ? m_conversation->lastUpdateDate() : QDateTime(); }
    QString conversationSubject() const { return m_conversation ? m_conversation->subject() : QString(); }
    int unreadMessageCount() const { return m_conversation ? m_conversation->unreadMessageCount() : 0; }
    bool hasUnreadMessages() const;
    // Whether messages arrived after the user last looked at the conversation; where
    // the server keeps no last-access time, whether any message is unread.
    bool hasUnreadMessagesSinceLastAccess() const;
    QString unreadBadgeDescription() const;
    QDateTime latestEntryTimestamp() const { return m_conversation ? m_conversation->latestEntryDate() : QDateTime(); }
    // The latest entry as the conversation lists show it.
    QString formatedLatestEntryTimeStampString() const;
    bool hasAttachments() const { return m_conversation && m_conversation->hasAttachments(); }
    bool hasUnviewedAttachment() const { return m_conversation && m_conversation->hasUnreadAttachments(); }
    QString lastMessageString() const;
    QString messagingConversationName() const { return m_name; }
    QString conversationNameTooltip() const { return m_nameTooltip; }

    QImage defaultAvatarForConversation() const;
    // The badge of a cloud-service conversation while both provider types are configured.
    QString conversationTypeImageName() const { return m_conversationTypeImageName; }
    QImage conversationTypeImage() const;
    void updateConversationTypeImage();
    void updateLastMessage();
    bool hasNewUnreadedMessage() const { return m_hasNewUnreadedMessage; }
    void setHasNewUnreadedMessage(bool hasNew) { m_hasNewUnreadedMessage = hasNew; }
    // A draft of the messaging server may be given up; the cloud's may not.
    bool canLeaveDraft() const { return !isProviderType(VQX3MessagingProviderType::Cloud); }
    bool canLeave() const;

    void setMessagingDelegate(std::weak_ptr<VQX3MessagingConversationDelegate> delegate) {
        m_delegate = std::move(delegate);
    }
    void setEntryMessage(const QString& text) { m_entryMessage = text; }
    QString entryMessage() const { return m_entryMessage; }
    void setEntrySubject(const QString& text) { m_entrySubject = text; }
    QString entrySubject() const { return m_entrySubject; }

    // --- Messages ---------------------------------------------------------------
    // The loaded messages, newest first.
    const std::vector<std::shared_ptr<KXMessage>>& messagesArray() const { return m_messages; }
    // The rows shown: runs of coalesced messages become one row; never-shown kinds and
    // empty subject changes are left out.
    std::vector<std::shared_ptr<KXMessage>> messages() const;
    // The rows shown, kept in step with the loaded messages (every change of them is
    // told to the view as rows removed, inserted or changed); the reference for the row
    // before another. refreshQIBMessages() brings them up to date.
    void refreshQIBMessages();
    const std::vector<std::shared_ptr<KXMessage>>& singledMessagesArray() const { return m_singledMessages; }
    // The next older row after the message, or nothing when it is absent or last.
    std::shared_ptr<KXMessage> messagePrecedingMessage(const std::shared_ptr<KXMessage>& message) const;
    // A run of coalesced messages shows as one row, headed by its oldest message. For
    // that head: the newer text messages its row shows, oldest first; the text they add
    // to the head's body; the unread messages of the run, oldest first. A message that
    // is not loaded has none.
    std::vector<std::shared_ptr<KXMessage>>
    listOfMessagesForCoalesceMessage(const std::shared_ptr<KXMessage>& message) const;
    QString bodyForCoalesceMessage(const std::shared_ptr<KXMessage>& message) const;
    // A message body as its row shows it: the text (none as the empty text) in the
    // message font, Helvetica at 12, word-wrapped.
    static VQX3AttributedString attributedStringForMessageBody(const QString& text);
    // The message's position among the loaded ones (newest first), or -1.
    qsizetype indexOfLoadedMessage(const std::shared_ptr<KXMessage>& message) const;
    std::vector<std::shared_ptr<KXMessage>>
    unreadCoalescedMessagesSinceMessage(const std::shared_ptr<KXMessage>& message) const;
    // The animated-emoji table of the messaging window: its keys are the message texts
    // that show as animated emojis, each in a row of its own.
    void setEmojisDict(const QVariantMap& emojis);
    QVariantMap emojisDict() const { return m_emojisDict; }
    bool messageIsAnimoji(const QString& body) const;
    // Set by the tab once the conversation has been shown; until then a conversation
    // with messages since the last access counts as new.
    void setWasUpdated(bool updated) { m_wasUpdated = updated; }
    bool wasUpdated() const { return m_wasUpdated; }
    bool newConversation() const { return hasUnreadMessagesSinceLastAccess() && !m_wasUpdated; }
    // Where the message table was scrolled when last shown.
    void setLastVisibleRect(const QRectF& rect) { m_lastVisibleRect = rect; }
    QRectF lastVisibleRect() const { return m_lastVisibleRect; }
    bool downloaded() const { return m_downloaded; }
    // A page of older messages is loading: from its request until the next retrieval
    // completes.
    bool historicalMessagesDownloaded() const { return m_historicalMessagesDownloaded; }
    // Every older message is loaded: the oldest loaded message was paged from already
    // and no older page is loading.
    bool hasDownloadedWholeHistory() const;
    // The received date of the newest cloud message announced to the view.
    QDateTime lastPrukMessageDate() const { return m_lastPrukMessageDate; }
    // Loads the first page, or the 15 messages older than the oldest loaded one.
    void fetchMessagesEarlierThanLastMessage();
    // Requests count messages older than the anchor; each anchor is paged from once
    // until a retrieval fails.
    void messagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int count);
    // Merges messages: historical ones at the end, others at the front, then without
    // duplicates and sorted newest first.
    void addMessagesFromArray(const QList<std::shared_ptr<KXMessage>>& messages, bool historicalMessages);
    // Requests count messages newer than the anchor; like older pages, each anchor is
    // paged from once until a retrieval fails.
    void fetchMessagesLaterThanMessage(const std::shared_ptr<KXMessage>& anchor, int count);

    void updateConversationName();

    // KXMessagingConversationDelegate
    void messagingConversationDidChangeLatestEntryTime(const std::shared_ptr<KXMessagingConversation>&,
                                                       const QDateTime& date) override;
    void messagingConversationDidChangeTotalMessageCount(const std::shared_ptr<KXMessagingConversation>&,
                                                         int count) override;
    void messagingConversationDidChangeTotalUnreadMessageCount(const std::shared_ptr<KXMessagingConversation>&,
                                                               int count) override;
    void messagingConversationDidAddMessages(const std::shared_ptr<KXMessagingConversation>&,
                                             const QList<std::shared_ptr<KXMessage>>&) override;
    void messagingConversationDidRemoveMessages(const std::shared_ptr<KXMessagingConversation>&,
                                                const QList<std::shared_ptr<KXMessage>>&) override;
    void messagingConversationDidChangeSubject(const std::shared_ptr<KXMessagingConversation>&,
                                               const QString& subject) override;
    void messagingConversationDidChangeType(const std::shared_ptr<KXMessagingConversation>&, int type) override;
    void messagingConversationDidChangeClosedStatus(const std::shared_ptr<KXMessagingConversation>&,
                                                    bool closed) override;
    void messagingConversationDidChangeStatus(const std::shared_ptr<KXMessagingConversation>&,
                                              KXMessagingConversationStatus status) override;
    void messagingConversationDidChangeMultiPartyStatus(const std::shared_ptr<KXMessagingConversation>&,
                                                        bool multiParty) override;
    void messagingConversationDidAddParticipants(const std::shared_ptr<KXMessagingConversation>&,
                                                 const QList<std::shared_ptr<KXMessagingParticipant>>&) override;
    void messagingConversationDidRemoveParticipants(const std::shared_ptr<KXMessagingConversation>&,
                                                    const QList<std::shared_ptr<KXMessagingParticipant>>&) override;
    void messagingConversationDidChangeComposingParticipants(
        const std::shared_ptr<KXMessagingConversation>&,
        const QList<std::shared_ptr<KXMessagingParticipant>>& participants) override;
    // KXMessageRetrievalDelegate
    void dataRetrievalDidComplete(const std::shared_ptr<KXMessageRetrieval>& retrieval) override;
    void dataRetrievalDidFailWithError(const std::shared_ptr<KXMessageRetrieval>& retrieval,
                                       const Error& error) override;
    void dataRetrievalDidUpdateProgress(const std::shared_ptr<KXMessageRetrieval>& retrieval,
                                        unsigned long retrievedCount, unsigned long totalCount) override;
    // KXMessageDataSetDelegate
    void dataSetDidChange(const std::shared_ptr<KXMessageDataSet>& dataSet, KXDataSetChangeType changeType,
                          const QList<int>& indexes) override;

    explicit VQX3MessagingConversation(std::shared_ptr<KXMessagingConversation> conversation);

private:
    void setUp();
    // The retrieval becomes the current one; its completion is heard.
    void startRetrieval(std::shared_ptr<KXMessageRetrieval> retrieval);
    void followDataSet(const std::shared_ptr<KXMessageDataSet>& dataSet);
    void startLoadingMessagesBeforeMessage(const std::shared_ptr<KXMessage>& anchor, int number);
    void startLoadingMessagesAfterMessage(const std::shared_ptr<KXMessage>& anchor, int number);
    // Cuts the page the counters ask for from the current retrieval's data set and
    // merges it; the view hears that the request finished.
    void setProperMessagesWithRequstedId(qint64 requestId);
    // The loaded messages changed: the rows follow, and the view hears which changed.
    void messagesDidChange();
    // The first load of a conversation someone else has just opened: its message is new.
    void announceOpeningMessage(const QList<std::shared_ptr<KXMessage>>& values);
    // The rows for the loaded messages from the index on, continuing an open run.
    void appendRows(std::vector<std::shared_ptr<KXMessage>>& rows, size_t from,
                    std::shared_ptr<KXMessage>& pending) const;
    void observeNotifications();
    void setLastMessageString(const QString& text) { m_lastMessageString = text; }
    QString displayNameOfSender(const std::shared_ptr<KXMessage>& message) const;
    void updateLastMessageForAddedParticipant(const std::shared_ptr<KXMessage>& message);
    void updateLastMessageWithLeftMessage(const std::shared_ptr<KXMessage>& message);
    void updateLastMessageWithSubjectChangedMessage(const std::shared_ptr<KXMessage>& message);

    std::shared_ptr<KXMessagingConversation> m_conversation;
    std::shared_ptr<KXMessagingSearchConversation> m_searchConversation;
    std::shared_ptr<KXMessageWatcher> m_searchConversationWatcher;
    std::function<void()> m_searchMessagesGathered;
    std::weak_ptr<VQX3MessagingConversationDelegate> m_delegate;
    std::weak_ptr<VQX3MessagingConversationContentDelegate> m_contentDelegate;
    std::weak_ptr<VQX3ContactsManager> m_contacts;
    bool m_searchActive = false;
    QString m_name;
    QString m_nameTooltip;
    QString m_conversationTypeImageName;
    QString m_lastMessageString;
    std::vector<ObserverToken> m_observers;
    QString m_entryMessage;
    QString m_entrySubject;
    std::vector<std::shared_ptr<KXMessage>> m_singledMessages;
    // What the rows were last built from: the count of loaded messages, the first and
    // the last of them, the run left open at the end and whether the last row stands
    // only for being last. Older pages extend the rows from there.
    size_t m_singledBuiltCount = 0;
    const KXMessage* m_singledFirst = nullptr;
    const KXMessage* m_singledLast = nullptr;
    std::shared_ptr<KXMessage> m_singledPending;
    bool m_singledLastRowAtEnd = false;
    // The rows need building again from the loaded messages.
    bool m_singledStale = true;
    // The newest loaded message when the rows were last told: a change of it changes
    // the newest run's row.
    const KXMessage* m_rowsNewest = nullptr;
    QVariantMap m_emojisDict;
    bool m_wasUpdated = false;
    QRectF m_lastVisibleRect;
    QDateTime m_lastPrukMessageDate;
    bool m_hasNewUnreadedMessage = false;

    std::vector<std::shared_ptr<KXMessage>> m_messages; // newest first
    // Where each loaded message stands in m_messages, checked on every use.
    mutable QHash<const KXMessage*, qsizetype> m_messageIndex;
    QSet<QString> m_messageIds;
    std::shared_ptr<KXMessageRetrieval> m_dataRetrieval; // the live one: first load
    // The data set that tells of later messages: the current retrieval's, once complete.
    std::shared_ptr<KXMessageDataSet> m_followedDataSet;
    // The size of the request for older (newer) messages under way: 0 none, 10 the
    // window around a found message, 15 a page.
    int m_numberMessagesBefore = 0;
    int m_numberMessagesAfter = 0;
    QSet<QString> m_messagesBeforeRequests;
    QSet<QString> m_messagesAfterRequests;
    bool m_downloaded = false;
    bool m_historicalMessagesDownloaded = false;
};
