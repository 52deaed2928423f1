#pragma once

#include "VQX3MessagingConversation.h"
#include "VQX3MessagingLimits.h"
#include "VQX3QIBAddressValidation.h"
#include "VQX3QIBConversationSearch.h"
#include "VQX3QIBConversationStarting.h"
#include "VQX3QIBConversationWindow.h"
#include "VQX3QIBMessageNotifications.h"
#include "VQX3QIBMessagingProviders.h"

#include "Platform/Desktop/UserNotificationCenter.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/VornuKexcore/Messaging/KXMessagingService.h"
#include "Platform/VornuKexcore/Presence/KXPresence.h"

#include "Sources/Contacts/Model/VQX3ContactsManager.h"
#include "Sources/Core/VQX3CertificateError.h"
#include "Sources/Core/VQX3MessagingNotifications.h"
#include "Sources/Windows/VQX3ConversationsWindowControlling.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class VQX3ConfigFactory;
class VQX3SettingsSession;
class VQX3SignInSession;
class VQX3AlertHandler;
class VQX3ErrorCenter;
class VQXLClient;

class VQX3Contact;
class VQX3QIBAddressValidator;
class VQX3QIBAddressesValidatorManager;
class VQX3ParticipantContactCache;
class VQX3Watcher;

// The main window, as the manager's delegate.
class VQX3QIBMessagingManagerDelegate {
public:
    virtual ~VQX3QIBMessagingManagerDelegate() = default;
    virtual void didUpdateConversation() {}
    virtual void didSearchPhrase(const QString&) {}
};

// The messaging window (and the conversation list, as the search delegate).
class VQX3MessagingManagerConversationDelegate {
public:
    virtual ~VQX3MessagingManagerConversationDelegate() = default;
    virtual void didUpdateConversation() {}
    virtual void didUpdateConversationData() {}
    virtual void didOpenedConversationWindowForConversation(const std::shared_ptr<VQX3MessagingConversation>&) {}
    virtual void didLeaveConversation() {}
    // No provider searches messages: the search went back to idle without results.
    virtual void didRefuseSearch(const QString&) {}
};

// The signed-in user's one messaging manager over the SDK messaging service: the
// registry of conversations by identifier, the providers and their limits, starting
// and opening conversations, unread counts, message search and read marking. It is
// the service's only delegate; everything runs on the main thread.
// Where the manager stands: available with its first retrieval under way, with its
// conversation list loaded, or not available.
enum class VQX3MessagingManagerState : unsigned { Loading = 0, Loaded = 1, Unavailable = 2 };

// What the messaging manager reads of the rest of the program, answered by the user's
// session: the user's own presence (the current one of the sign-in's presence manager),
// whether the messaging window is shown with the focus (nothing: the manager's own
// window answers), the messaging-server refresh value the given client library is
// configured with, and whether the user has a cloud account (the session's cloud
// manager). Without the session (gone, or none given) there is no presence and no cloud
// account. The session is held weakly: it owns the managers that hold this.
class VQX3QIBMessagingManagerEnvironment {
public:
    explicit VQX3QIBMessagingManagerEnvironment(std::weak_ptr<VQX3SettingsSession> session = {})
        : m_session(std::move(session)) {}
    virtual ~VQX3QIBMessagingManagerEnvironment() = default;
    virtual KXPresencePtr ownPresence();
    virtual std::optional<bool> conversationWindowIsKey() { return std::nullopt; }
    virtual int messagingRefresh(const std::shared_ptr<VQXLClient>& client);
    virtual bool cloudAccountExists();

private:
    const std::weak_ptr<VQX3SettingsSession> m_session;
};

class VQX3QIBMessagingManager : public std::enable_shared_from_this<VQX3QIBMessagingManager>,
                                public KXMessagingServiceDelegate,
                                public VQX3MessagingConversationContentDelegate,
                                public VQX3QIBConversationSearch,
                                public VQX3QIBConversationWindow,
                                public VQX3QIBMessagingProviders,
                                public VQX3QIBMessageNotifications,
                                public VQX3QIBConversationStarting,
                                public VQX3QIBAddressValidation {
public:
    inline static const QString ClassName = QStringLiteral("VQX3QIBMessagingManager");
    inline static const QString DidUpdateConversationsListNotification =
        QStringLiteral("VQX3QIBMessagingServiceDidUpdateConversationsListNotification");
    inline static const QString& DidChangeProviderAvailabilityNotification =
        VQX3MessagingManagerDidChangeProviderAvailability;
    inline static const QString& DidChangeRoutableDomainsNotification =
        VQX3MessagingServiceDidChangeRoutableDomainsNotification;
    inline static const QString& DidChangeCapabilitiesNotification =
        VQX3MessagingServiceDidChangeCapabilitiesNotification;
    inline static const QString ServiceProviderKey = QStringLiteral("VQX3MessagingServiceDidUpdateServiceProviderKey");
    inline static const QString UnreadCountDidChangeNotification =
        QStringLiteral("VQX3QIBMessagingManagerNumberOfConversationsWithUnreadContentDidChange");
    // Posted when searchConversationStarted changes; the user info holds the new value.
    inline static const QString SearchConversationStartedDidChangeNotification =
        QStringLiteral("VQX3QIBMessagingManagerSearchConversationStartedDidChange");
    inline static const QString SearchConversationStartedKey = QStringLiteral("searchConversationStarted");
    inline static const QString SearchUnavailableText =
        QStringLiteral("Message search is not available for any messaging provider.");
    // The per-user defaults key of the last messaging activity is this followed by the
    // user's messaging-server address.
    inline static const QString LastActivityDateKeyPrefix = QStringLiteral("VQX3LastActivityDate");
    // The kind of every system notification made here (under VQX3UserNotificationTypeKey).
    static constexpr int MessagingUserNotificationType = 8;
    inline static const QString IncomingMessageSoundName = QStringLiteral("incoming_im.wav");
    static constexpr int SearchHistoryLength = 5;
    static constexpr int SearchResultsPerConversation = 15;

    // initWithMessagingService:
    // The session (non-null) gives the client library whose configuration and
    // credentials the manager reads; the window manager (held weakly) owns the messaging
    // window the manager opens its conversations in; the manager starts with the
    // delegate (held weakly); the environment answers what the manager reads of the rest
    // of the program (without one, the answers of no session).
    static std::shared_ptr<VQX3QIBMessagingManager>
    create(const std::shared_ptr<KXMessagingService>& service, std::shared_ptr<VQX3SignInSession> session,
           std::weak_ptr<VQX3ConversationsWindowManaging> windows = {},
           std::weak_ptr<VQX3QIBMessagingManagerDelegate> delegate = {},
           std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment = {});
    VQX3QIBMessagingManager(std::shared_ptr<KXMessagingService> service, std::shared_ptr<VQX3SignInSession> session,
                            std::weak_ptr<VQX3ConversationsWindowManaging> windows = {},
                            std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment = {});
    ~VQX3QIBMessagingManager() override;
    void cleanUp();
    // Has the connection manager make a manager over each signed-in user's messaging
    // service and clean it up at sign-out; each manager opens its conversations in the
    // window manager that `windows` answers at its sign-in and starts with the delegate
    // (the main window, as the application installs it), kept for as long as the install,
    // and reads the rest of the program through the environment given.
    using WindowsSource = std::function<std::shared_ptr<VQX3ConversationsWindowManaging>()>;
    static void installInConnectionManager(const std::shared_ptr<VQX3SignInSession>& session,
                                           WindowsSource windows = {},
                                           std::shared_ptr<VQX3QIBMessagingManagerDelegate> delegate = {},
                                           std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment = {});

    std::shared_ptr<KXMessagingService> messagingService() const { return m_service; }
    // The signed-in user's client library (nullptr where the session has none).
    std::shared_ptr<VQXLClient> client() const;
    // The signed-in user's configuration (nullptr where the session has none).
    std::shared_ptr<VQX3ConfigFactory> configFactory() const;
    // Where the manager and its conversations tell the user of a problem: the
    // session's alert presenter and error center.
    VQX3AlertHandler& alertHandler() const;
    VQX3ErrorCenter& errorCenter() const;
    // The signed-in user's contacts manager, which the conversations it makes match their
    // participants in (nullptr where the session has none).
    std::shared_ptr<VQX3ContactsManager> contactsManager() const;
    VQX3MessagingManagerState state() const;

    // --- Providers --------------------------------------------------------------
    unsigned configuredProvidersCount() const override { return unsigned(configuredEnabledProviderTypes().size()); }

    // --- Registry ---------------------------------------------------------------
    std::shared_ptr<VQX3MessagingConversation>
    messagingConversationForConversation(const std::shared_ptr<KXMessagingConversation>& conversation);
    std::shared_ptr<VQX3MessagingConversation> conversationWithId(const QString& conversationId) const {
        return m_conversations.value(conversationId);
    }
    // Every conversation the manager knows, by identifier.
    const QHash<QString, std::shared_ptr<VQX3MessagingConversation>>& conversationsById() const {
        return m_conversations;
    }
    // Newest latest entry first.
    QList<std::shared_ptr<VQX3MessagingConversation>> sortedConversationsArray() const;
    QList<std::shared_ptr<VQX3MessagingConversation>> conversationsWithoutDrafts() const;
    // The contacts matched to participant addresses, made on first use and shared with
    // every conversation the messaging window shows; emptied whenever one leaves it.
    std::shared_ptr<VQX3ParticipantContactCache> userContactsCache();
    void setUserContactsCache(std::shared_ptr<VQX3ParticipantContactCache> cache) {
        m_userContactsCache = std::move(cache);
    }
    void clearUserContactsCache();
    // Directory lookups found contacts for participants: every list shows them.
    void updateConversationsData();
    // The contact list finished loading: every conversation names its participants anew.
    void contactsManagerDidFinishContactsLoading();
    // Registered conversations of the type with exactly these remote addresses (any
    // case) and, when given, this subject.
    QList<std::shared_ptr<VQX3MessagingConversation>>
    conversationsForAddresses(const QStringList& addresses, unsigned providerType,
                              const std::optional<QString>& subject) const;

    // --- Starting and opening ------------------------------------------------------
    // Opens the conversation of the type with exactly these addresses (and the subject
    // when matched), or creates one with them; the conversation is returned. A new
    // conversation is registered at once but opened in the messaging window only once
    // its participants were added and the server started it.
    std::shared_ptr<VQX3MessagingConversation>
    startMessaging(unsigned providerType, const QStringList& addresses, const QString& subject = {},
                   bool shouldMatchSubject = false, const QString& entryMessage = {},
                   const QUrl& messageSentCallbackURL = {}, bool preferCreateNew = false);
    // Creation within the provider's participant limit (nothing beyond it).
    std::shared_ptr<VQX3MessagingConversation> createConversation(unsigned providerType, const QStringList& addresses,
                                                                  const QString& subject, const QString& entryMessage,
                                                                  const QUrl& messageSentCallbackURL);

    // The configured messaging-server refresh value.
    int configuredRefreshValue() const;
    // Drops a draft the server never held from the registry.
    void removeDraftConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation);
    // Leaves the conversation on the server (a draft is only dropped here); the
    // completion hears the server's answer.
    void leaveConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                           std::function<void(const std::optional<Error>&)> completion = {});

    // --- Unread counts ------------------------------------------------------------
    int numberOfConversationsWithUnreadContent() const;
    // Tells the lists and the badge when the count of unread conversations changed.
    void unreadCountMayHaveChanged();
    // The launcher badge text: empty at zero, else the plain number.
    QString unreadConversationBadge() const;
    void markMessagesAsRead(const QList<std::shared_ptr<KXMessage>>& messages);

    // --- Last activity --------------------------------------------------------------
    // The user's messaging-server address.
    QString selfAddress() const;
    QString lastActivityDateKey() const;
    QDateTime lastActivityDate() const;
    // Stores the date when it is later than the stored one (or none is stored yet).
    void updateLastActivityDate(const QDateTime& date);
    // The connection manager's report that the user unregistered from all servers.
    void didUnregisterFromAllServers();

    // --- New-message notifications --------------------------------------------------
    // What the manager reads of the rest of the program: the environment it was made with.
    VQX3QIBMessagingManagerEnvironment& environment() const { return *m_environment; }
    static std::shared_ptr<UserNotificationCenter> userNotificationCenter();

    bool shouldShowNotification(const std::shared_ptr<VQX3MessagingConversation>& conversation) const;

    // Whether a new message of the conversation may be announced: not while it is open
    // in a visible messaging window that has the focus, nor during Do Not Disturb.
    bool shouldShowNotification(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                bool conversationWindowIsKey, bool doNotDisturb) const;

    // --- Delegates ----------------------------------------------------------------
    void setDelegate(std::weak_ptr<VQX3QIBMessagingManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setCoversationDelegate(std::weak_ptr<VQX3MessagingManagerConversationDelegate> delegate) {
        m_conversationDelegate = std::move(delegate);
    }
    void setSearchDelegate(std::weak_ptr<VQX3MessagingManagerConversationDelegate> delegate) {
        m_searchDelegate = std::move(delegate);
    }
    std::shared_ptr<VQX3QIBMessagingManagerDelegate> delegate() const { return m_delegate.lock(); }
    std::shared_ptr<VQX3MessagingManagerConversationDelegate> conversationDelegate() const {
        return m_conversationDelegate.lock();
    }
    std::shared_ptr<VQX3MessagingManagerConversationDelegate> searchDelegate() const { return m_searchDelegate.lock(); }

    // KXMessagingServiceDelegate
    void messagingServiceAvailable(const Service&) override;
    void messagingServiceUnavailable(const Service&) override;
    void messagingServiceProviderAvailable(const Service&, int providerType) override;
    void messagingServiceProviderUnavailable(const Service&, int providerType) override;
    // A provider's connection failed: certificate problems and connection failures go
    // to the error center, unless a credential prompt is under way.
    void messagingServiceProviderDidFailWithError(const Service&, int providerType, const Error& error) override;
    void messagingServiceDidFailWithError(const Service&, const Error& error) override;
    void messagingServiceDidChangeMessagingLimits(const Service&, int providerType) override;
    void messagingServiceParticipantMatchedContactsChanged(const Service&) override;
    void messagingServiceDidChangeCapabilities(const Service&) override;
    void messagingServiceProviderDidChangeCapabilities(const Service&, int providerType) override;
    void messagingServiceDidChangeNumberOfConversationsWithUnreadContent(const Service&, int count) override;
    void messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContent(const Service&, int providerType,
                                                                                 int count) override;
    void messagingServiceDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(const Service&,
                                                                                        int count) override;
    void messagingServiceProviderDidChangeNumberOfConversationsWithUnreadContentSinceLastAccess(const Service&,
                                                                                                int providerType,
                                                                                                int count) override;
    void messagingServiceDidChangeRoutableDomains(const Service&) override;
    // The contact list checks its contacts' messaging addresses again.
    void messagingServiceProviderDidChangeRoutableDomains(const Service&, int providerType,
                                                          const QStringList& domains) override;
    // VQX3MessagingConversationContentDelegate
    void didUpdateContent() override;
    void didUpdateTotalMessagesCount() override;
    void didUpdateTotalUnreadMessagesCount() override;
    // Every list shows the conversations again; with notify, the conversation list
    // changed for everyone else too.
    void didUpdateContentWithNotify(bool notify);
    void didUpdateLastReceivedMessageDate(const QDateTime& date) override;
    void didReciveNewMessage(const std::shared_ptr<KXMessage>& message,
                             const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void
    didFinishedLoadingMessagesForConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) override;
    void removeEmptyConversation(const std::shared_ptr<KXMessagingConversation>& conversation,
                                 KXMessagingCompletion completion = {}) override;

    QDateTime lastReceivedMessageDate() const { return m_lastReceivedMessageDate; }

private:
    void setUp();
    void conversationsChanged(KXDataRetrievalChangeType changeType,
                              const QList<std::shared_ptr<KXMessagingConversation>>& items);
    void didAddConversations(const QList<std::shared_ptr<KXMessagingConversation>>& conversations);
    void didRemoveConversations(const QList<std::shared_ptr<KXMessagingConversation>>& conversations);
    void postProviderChange(const QString& name, int kxType);
    void observeUserNotifications();
    void observeContactsLoading();
    void providerBecameAvailable(int kxType);
    bool ownPresenceIsDoNotDisturb() const;

    std::shared_ptr<KXMessagingService> m_service;
    const std::shared_ptr<VQX3SignInSession> m_session;
    const std::shared_ptr<VQX3QIBMessagingManagerEnvironment> m_environment;
    VQX3MessagingManagerState m_state = VQX3MessagingManagerState::Unavailable;
    QHash<QString, std::shared_ptr<VQX3MessagingConversation>> m_conversations;
    std::shared_ptr<VQX3Watcher> m_conversationWatcher;
    std::weak_ptr<VQX3QIBMessagingManagerDelegate> m_delegate;
    std::weak_ptr<VQX3MessagingManagerConversationDelegate> m_conversationDelegate;
    std::weak_ptr<VQX3MessagingManagerConversationDelegate> m_searchDelegate;
    QDateTime m_lastReceivedMessageDate;
    int m_lastUnreadCount = -1;
    ObserverToken m_contentActivationToken;
    ObserverToken m_replyActivationToken;
    ObserverToken m_presenceToken;
    ObserverToken m_contactsLoadedToken;

    std::shared_ptr<VQX3ParticipantContactCache> m_userContactsCache;
};
