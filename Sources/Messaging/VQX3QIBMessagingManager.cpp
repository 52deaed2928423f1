#include "VQX3QIBMessagingManager.h"

#include "VQX3MessagingTypeConverter.h"
#include "VQX3ParticipantContactCache.h"
#include "VQX3QIBAddressValidator.h"
#include "VQX3QIBAddressesValidatorManager.h"
#include "VQX3Watcher.h"

#include "Sources/Calls/VQX3CallSession.h"
#include "Sources/Calls/VQX3ConnectionHosts.h"
#include "Sources/Calls/VQX3ConnectionManager.h"
#include "Sources/Settings/VQX3SettingsSession.h"
#include "Sources/SignIn/VQX3CloudManager.h"
#include "Sources/Contacts/Presence/VQX3PresenceManager.h"
#include "Sources/Notifications/VQX3AlertHandler.h"
#include "Sources/Notifications/VQX3UserNotificationActivation.h"

#include "Platform/Foundation/Localization.h"
#include "Platform/Foundation/Notifications.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLCredentialServiceNames.h"
#include "Platform/VQXLibrary/VQXLCredentialMediator.h"
#include "Platform/VQXLibrary/VQXLCredentialCache.h"
#include "Platform/VQXLibrary/VQXLConfigurationManager.h"
#include "Sources/Configuration/VQXLXSDConfigurationData+Extensions.h"
#include "Platform/VQXLibrary/VQXLXSDConfigurationData.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"
#include "Platform/VornuKexcore/User/KXUser.h"
#include "Platform/KXU/VQX3Log.h"

#include <algorithm>

namespace {
unsigned toSdk(unsigned type) {
    return VQX3MessagingTypeConverter::defaultConverter().KXMessagingProviderTypeForProviderType(type);
}
unsigned fromSdk(unsigned type) {
    return VQX3MessagingTypeConverter::defaultConverter().providerTypeForKXMessagingProviderType(type);
}
QStringList lowered(const QStringList& addresses) {
    QStringList result;
    for (const auto& address : addresses) {
        const auto lower = address.trimmed().toLower();
        if (!lower.isEmpty() && !result.contains(lower)) {
            result.append(lower);
        }
    }
    return result;
}
} // namespace

VQX3QIBMessagingManager::VQX3QIBMessagingManager(std::shared_ptr<KXMessagingService> service,
                                                 std::shared_ptr<VQX3SignInSession> session,
                                                 std::weak_ptr<VQX3ConversationsWindowManaging> windows,
                                                 std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment)
    : VQX3QIBConversationWindow(std::move(windows)), m_service(std::move(service)), m_session(std::move(session)),
      m_environment(environment ? std::move(environment) : std::make_shared<VQX3QIBMessagingManagerEnvironment>()) {
    Q_ASSERT(m_session);
}

std::shared_ptr<VQXLClient> VQX3QIBMessagingManager::client() const { return m_session->client(); }

std::shared_ptr<VQX3ConfigFactory> VQX3QIBMessagingManager::configFactory() const { return m_session->configFactory(); }

VQX3AlertHandler& VQX3QIBMessagingManager::alertHandler() const { return m_session->alertHandler(); }

VQX3ErrorCenter& VQX3QIBMessagingManager::errorCenter() const { return m_session->errorCenter(); }

std::shared_ptr<VQX3ContactsManager> VQX3QIBMessagingManager::contactsManager() const {
    return m_session->contactsManager();
}

// The search watcher holds the manager weakly: nothing to undo.
VQX3QIBMessagingManager::~VQX3QIBMessagingManager() = default;

std::shared_ptr<VQX3QIBMessagingManager> VQX3QIBMessagingManager::create(
    const std::shared_ptr<KXMessagingService>& service, std::shared_ptr<VQX3SignInSession> session,
    std::weak_ptr<VQX3ConversationsWindowManaging> windows, std::weak_ptr<VQX3QIBMessagingManagerDelegate> delegate,
    std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment) {
    auto manager = std::make_shared<VQX3QIBMessagingManager>(service, std::move(session), std::move(windows),
                                                             std::move(environment));
    manager->setDelegate(std::move(delegate));
    manager->setUp();
    return manager;
}

void VQX3QIBMessagingManager::setUp() {
    if (!m_service) {
        return;
    }
    m_service->setDelegate(weak_from_this());
    m_state =
        m_service->serviceAvailable() ? VQX3MessagingManagerState::Loading : VQX3MessagingManagerState::Unavailable;
    m_conversationWatcher =
        VQX3Watcher::create([weak = weak_from_this()](KXDataRetrievalChangeType changeType,
                                                      const QList<std::shared_ptr<KXMessagingConversation>>& items) {
            if (auto self = weak.lock()) {
                self->conversationsChanged(changeType, items);
            }
        });
    m_service->retrieveActiveConversationsWithWatcher(m_conversationWatcher->watcher());
    // The launcher badge shows what is unread from the start.
    unreadCountMayHaveChanged();
    observeUserNotifications();
    observeContactsLoading();
}

namespace {
// Each signed-in user with a messaging service gets a manager, cleaned up at sign-out.
class ConnectionMessaging final : public VQX3ConnectionHosts::Messaging {
public:
    ConnectionMessaging(std::shared_ptr<VQX3SignInSession> session, VQX3QIBMessagingManager::WindowsSource windows,
                        std::shared_ptr<VQX3QIBMessagingManagerDelegate> delegate,
                        std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment)
        : m_session(std::move(session)), m_windows(std::move(windows)), m_delegate(std::move(delegate)),
          m_environment(std::move(environment)) {}
    std::shared_ptr<VQX3QIBMessagingManager> messagingManagerForUser(const std::shared_ptr<VQX3QIBMessagingManager>&,
                                                                     const std::shared_ptr<KXUser>& user) override {
        auto service = user ? user->messagingService() : nullptr;
        return service ? VQX3QIBMessagingManager::create(service, m_session, m_windows ? m_windows() : nullptr,
                                                         m_delegate, m_environment)
                       : nullptr;
    }
    void endMessagingManager(const std::shared_ptr<VQX3QIBMessagingManager>& manager) override {
        if (manager) {
            manager->cleanUp();
        }
    }
    void messagingManagerDidUnregister(const std::shared_ptr<VQX3QIBMessagingManager>& manager) override {
        if (manager) {
            manager->didUnregisterFromAllServers();
        }
    }

private:
    const std::shared_ptr<VQX3SignInSession> m_session;
    const VQX3QIBMessagingManager::WindowsSource m_windows;
    const std::shared_ptr<VQX3QIBMessagingManagerDelegate> m_delegate;
    const std::shared_ptr<VQX3QIBMessagingManagerEnvironment> m_environment;
};
} // namespace

void VQX3QIBMessagingManager::installInConnectionManager(
    const std::shared_ptr<VQX3SignInSession>& session, WindowsSource windows,
    std::shared_ptr<VQX3QIBMessagingManagerDelegate> delegate,
    std::shared_ptr<VQX3QIBMessagingManagerEnvironment> environment) {
    Q_ASSERT(session);
    VQX3ConnectionHosts::install(std::make_shared<ConnectionMessaging>(session, std::move(windows), std::move(delegate),
                                                                       std::move(environment)));
}

void VQX3QIBMessagingManager::cleanUp() {
    // The signed-out user's conversations leave the screen.
    closeConversationWindow();
    // A notification clicked after sign-out must not reach the signed-out user's
    // conversations, whoever still holds the manager.
    m_contentActivationToken.reset();
    m_replyActivationToken.reset();
    m_presenceToken.reset();
    m_contactsLoadedToken.reset();
    if (m_service) {
        m_service->setDelegate({});
    }
}

VQX3MessagingManagerState VQX3QIBMessagingManager::state() const {
    return isMessagingAvailable() ? m_state : VQX3MessagingManagerState::Unavailable;
}

// --- Providers -----------------------------------------------------------------

// --- Registry -------------------------------------------------------------------

std::shared_ptr<VQX3MessagingConversation> VQX3QIBMessagingManager::messagingConversationForConversation(
    const std::shared_ptr<KXMessagingConversation>& conversation) {
    if (!conversation) {
        return nullptr;
    }
    if (auto known = m_conversations.value(conversation->conversationId())) {
        return known;
    }
    auto wrapped = VQX3MessagingConversation::create(conversation, weak_from_this(), contactsManager());
    if (conversation->conversationId().isEmpty()) {
        VQX3Log::error(QStringLiteral("[%@] Could not create VQX3MessagingConversation '%@' with id '%@' from "
                                      "KXMessagingConversation '%@'!. { Called from: %@ }"),
                       ClassName, QStringLiteral("%1").arg(quintptr(wrapped.get()), 0, 16),
                       conversation->conversationId(), QStringLiteral("%1").arg(quintptr(conversation.get()), 0, 16),
                       QStringLiteral("messagingConversationForConversation:"));
        return wrapped;
    }
    m_conversations.insert(conversation->conversationId(), wrapped);
    return wrapped;
}

QList<std::shared_ptr<VQX3MessagingConversation>> VQX3QIBMessagingManager::sortedConversationsArray() const {
    auto result = m_conversations.values();
    std::stable_sort(result.begin(), result.end(), [](const auto& a, const auto& b) {
        return a->latestEntryTimestamp() > b->latestEntryTimestamp();
    });
    return result;
}

QList<std::shared_ptr<VQX3MessagingConversation>> VQX3QIBMessagingManager::conversationsWithoutDrafts() const {
    auto result = sortedConversationsArray();
    result.removeIf([](const auto& conversation) { return conversation->isDraft(); });
    return result;
}

QList<std::shared_ptr<VQX3MessagingConversation>>
VQX3QIBMessagingManager::conversationsForAddresses(const QStringList& addresses, unsigned providerType,
                                                   const std::optional<QString>& subject) const {
    const auto wanted = lowered(addresses);
    QList<std::shared_ptr<VQX3MessagingConversation>> result;
    for (const auto& conversation : m_conversations) {
        if (conversation->providerType() != providerType) {
            continue;
        }
        const auto present = lowered(conversation->participantAddresses());
        if (present.size() != wanted.size() + 1) {
            continue;
        }
        const bool all = std::all_of(wanted.begin(), wanted.end(),
                                     [&](const QString& address) { return present.contains(address); });
        if (!all || (subject && conversation->conversationSubject() != *subject)) {
            continue;
        }
        result.append(conversation);
    }
    return result;
}

void VQX3QIBMessagingManager::conversationsChanged(KXDataRetrievalChangeType changeType,
                                                   const QList<std::shared_ptr<KXMessagingConversation>>& items) {
    m_state = m_conversationWatcher && m_conversationWatcher->watcher()->completed()
                  ? VQX3MessagingManagerState::Loaded
                  : VQX3MessagingManagerState::Unavailable;
    using Change = KXDataRetrievalChangeType;
    if (changeType == Change::Added) {
        didAddConversations(items);
    } else if (changeType == Change::Removed || changeType == Change::Cleared) {
        didRemoveConversations(items);
    } else {
        VQX3Log::warn(QStringLiteral("[%@] Event is ignored: %d. { Called from: %@ }"), ClassName, int(changeType),
                      ClassName);
    }
}

void VQX3QIBMessagingManager::didAddConversations(const QList<std::shared_ptr<KXMessagingConversation>>& added) {
    for (const auto& conversation : added) {
        if (!conversation) {
            continue;
        }
        if (auto known = m_conversations.value(conversation->conversationId())) {
            known->updateConversationName();
        } else if (!conversation->conversationId().isEmpty()) {
            m_conversations.insert(
                conversation->conversationId(),
                VQX3MessagingConversation::create(conversation, weak_from_this(), contactsManager()));
        }
        if (auto delegate = m_conversationDelegate.lock()) {
            delegate->didUpdateConversation();
        }
    }
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (!m_notificationsDelivered) {
        findNewMessagesInConversations();
    }
    NotificationCenter::defaultCenter().post(DidUpdateConversationsListNotification);
    unreadCountMayHaveChanged();
}

void VQX3QIBMessagingManager::didFinishedLoadingMessagesForConversation(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (conversation && m_conversationsWithNewMessagesSinceLastAccessTime.removeAll(conversation) > 0 &&
        !conversation->messagesArray().empty()) {
        setupNotificationWithMessage(conversation->messagesArray().front(), conversation);
    }
    m_notificationsDelivered = true;
}

void VQX3QIBMessagingManager::didRemoveConversations(const QList<std::shared_ptr<KXMessagingConversation>>& removed) {
    for (const auto& conversation : removed) {
        if (!conversation) {
            continue;
        }
        if (auto known = m_conversations.take(conversation->conversationId())) {
            m_opened.removeAll(known);
            m_conversationsWithNewMessagesSinceLastAccessTime.removeAll(known);
        }
    }
    clearUserContactsCache();
    if (auto delegate = m_delegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_conversationDelegate.lock()) {
        delegate->didLeaveConversation();
    }
    NotificationCenter::defaultCenter().post(DidUpdateConversationsListNotification);
    unreadCountMayHaveChanged();
}

// --- Starting and opening ---------------------------------------------------------

std::shared_ptr<VQX3MessagingConversation>
VQX3QIBMessagingManager::startMessaging(unsigned providerType, const QStringList& addresses, const QString& subject,
                                        bool shouldMatchSubject, const QString& entryMessage,
                                        const QUrl& messageSentCallbackURL, bool preferCreateNew) {
    VQX3Log::debug(QStringLiteral("[%@] Start conversation for provider type: %d, address count: %d, "
                                  "preferCreateNew: %d. { Called from: %@ }"),
                   ClassName, int(providerType), int(addresses.size()), preferCreateNew, ClassName);
    const auto wanted = lowered(addresses);
    if (preferCreateNew && limitsForProviderType(providerType)->allowsMultipleConversationsWithSameContacts()) {
        return createConversation(providerType, wanted, {}, {}, {});
    }
    std::optional<QString> matchSubject;
    if (shouldMatchSubject) {
        matchSubject = subject;
    }
    const auto found = wanted.isEmpty() ? QList<std::shared_ptr<VQX3MessagingConversation>>()
                                        : conversationsForAddresses(wanted, providerType, matchSubject);
    if (!found.isEmpty()) {
        auto conversation = found.first();
        if (!entryMessage.isEmpty()) {
            conversation->setEntryMessage(entryMessage);
        }
        if (messageSentCallbackURL.isValid()) {
            conversation->setMessageSentCallbackURL(messageSentCallbackURL);
        }
        openConversationWindowForConversation(conversation);
        return conversation;
    }
    return createConversation(providerType, wanted, subject, entryMessage, messageSentCallbackURL);
}

std::shared_ptr<VQX3MessagingConversation>
VQX3QIBMessagingManager::createConversation(unsigned providerType, const QStringList& addresses, const QString& subject,
                                            const QString& entryMessage, const QUrl& messageSentCallbackURL) {
    if (!m_service) {
        return nullptr;
    }
    const auto wanted = lowered(addresses);
    auto limits = limitsForProviderType(providerType);
    if (limits->participantCountLimited() && unsigned(wanted.size()) > limits->maxParticipantCount()) {
        VQX3Log::warn(QStringLiteral("[%@] Too many participants for provider type %d: %d"), ClassName,
                      int(providerType), int(wanted.size()));
        return nullptr;
    }
    return createConversationForProviderTypeWithoutChecks(providerType, wanted, {}, subject, entryMessage,
                                                          messageSentCallbackURL);
}

void VQX3QIBMessagingManager::leaveConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                std::function<void(const std::optional<Error>&)> completion) {
    if (!conversation) {
        return;
    }
    conversation->leaveConversationWithCompletion([completion =
                                                       std::move(completion)](const std::optional<Error>& error) {
        if (error) {
            VQX3Log::warn(QStringLiteral("[%@] Leaving the conversation failed: %@"), ClassName, error->description());
        }
        if (completion) {
            completion(error);
        }
    });
}

void VQX3QIBMessagingManager::removeEmptyConversation(const std::shared_ptr<KXMessagingConversation>& conversation,
                                                      KXMessagingCompletion completion) {
    if (!conversation || !m_service || !m_service->removeConversationCapability(conversation)->allowed()) {
        if (completion) {
            completion(KXMakeError(KXErrorCapabilityDenied));
        }
        return;
    }
    m_service->removeConversation(conversation, [weak = weak_from_this(), conversation,
                                                 completion =
                                                     std::move(completion)](const std::optional<Error>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            VQX3Log::error(QStringLiteral("[%@] RemoveEmptyConversationError: %@"), ClassName, error->description());
            VQX3MessagingConversation::presentError(*error);
        } else {
            VQX3Log::debug(QStringLiteral("[%@] RemoveEmptyConversationSucces"), ClassName);
            if (auto known = self->m_conversations.take(conversation->conversationId())) {
                if (self->m_opened.removeAll(known) > 0) {
                    self->clearUserContactsCache();
                }
                if (auto delegate = self->m_conversationDelegate.lock()) {
                    delegate->didLeaveConversation();
                }
                NotificationCenter::defaultCenter().post(DidUpdateConversationsListNotification);
            }
        }
        if (completion) {
            completion(error);
        }
    });
}

// --- Unread counts --------------------------------------------------------------

int VQX3QIBMessagingManager::numberOfConversationsWithUnreadContent() const {
    int count = 0;
    if (m_service) {
        for (unsigned type : prioritizedAvailableProviderTypes()) {
            count += m_service->numberOfConversationsWithUnreadContentForProviderType(int(toSdk(type)));
        }
    }
    VQX3Log::debug(QStringLiteral("[%@] numberOfConversationsWithUnreadContent: '%ld'.. { Called from: %@ }"),
                   ClassName, qint64(count), ClassName);
    return count;
}

QString VQX3QIBMessagingManager::unreadConversationBadge() const {
    const int count = numberOfConversationsWithUnreadContent();
    return count == 0 ? QString() : QString::number(count);
}

void VQX3QIBMessagingManager::unreadCountMayHaveChanged() {
    const int count = numberOfConversationsWithUnreadContent();
    if (count != m_lastUnreadCount) {
        m_lastUnreadCount = count;
        NotificationCenter::defaultCenter().post(UnreadCountDidChangeNotification, QVariant(),
                                                 {{QStringLiteral("count"), count}});
    }
}

void VQX3QIBMessagingManager::markMessagesAsRead(const QList<std::shared_ptr<KXMessage>>& messages) {
    QList<std::shared_ptr<KXMessage>> allowed;
    for (const auto& message : messages) {
        if (message && message->markAsReadCapability()->allowed()) {
            allowed.append(message);
        }
    }
    if (isMessagingAvailable() && !allowed.isEmpty() && m_service) {
        VQX3Log::debug(QStringLiteral("[%@] Mark %d messages as read"), ClassName, int(allowed.size()));
        m_service->markMessagesAsRead(allowed);
    }
}

// --- Content delegate -------------------------------------------------------------

void VQX3QIBMessagingManager::didUpdateContent() { didUpdateContentWithNotify(true); }

void VQX3QIBMessagingManager::didUpdateTotalMessagesCount() { didUpdateContentWithNotify(false); }

void VQX3QIBMessagingManager::didUpdateTotalUnreadMessagesCount() { didUpdateContentWithNotify(false); }

void VQX3QIBMessagingManager::didUpdateContentWithNotify(bool notify) {
    if (auto delegate = m_conversationDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_searchDelegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (auto delegate = m_delegate.lock()) {
        delegate->didUpdateConversation();
    }
    if (notify) {
        NotificationCenter::defaultCenter().post(DidUpdateConversationsListNotification);
    }
    unreadCountMayHaveChanged();
}

void VQX3QIBMessagingManager::didUpdateLastReceivedMessageDate(const QDateTime& date) {
    if (date.isValid() && (!m_lastReceivedMessageDate.isValid() || date > m_lastReceivedMessageDate)) {
        m_lastReceivedMessageDate = date;
    }
    updateLastActivityDate(date);
}

void VQX3QIBMessagingManager::didReciveNewMessage(const std::shared_ptr<KXMessage>& message,
                                                  const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    const QDateTime lastActivity = lastActivityDate();
    m_newMessagesDuringDND = ownPresenceIsDoNotDisturb();
    const bool show = shouldShowNotification(conversation);
    if (conversation && message && message->fromParticipant() && show && message->type() == KXMessageType::Text) {
        const int refresh = configuredRefreshValue();
        if (refresh != 0 || message->receivedDate() == lastActivity) {
            setupNotificationWithMessage(message, conversation);
        }
    }
    unreadCountMayHaveChanged();
}

// --- Service callbacks --------------------------------------------------------------

void VQX3QIBMessagingManager::messagingServiceAvailable(const Service&) {
    m_state = VQX3MessagingManagerState::Loading;
    if (m_service && m_conversationWatcher) {
        m_service->retrieveActiveConversationsWithWatcher(m_conversationWatcher->watcher());
    }
}

void VQX3QIBMessagingManager::messagingServiceUnavailable(const Service&) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service became unavailable. { Called from: %@ }"), ClassName,
                   QStringLiteral("messagingServiceUnavailable:"));
}

void VQX3QIBMessagingManager::postProviderChange(const QString& name, int kxType) {
    // The contact list checks its messaging addresses again with what comes along.
    NotificationCenter::defaultCenter().post(name, QVariant::fromValue(addressValidation()),
                                             {{ServiceProviderKey, fromSdk(unsigned(kxType))}});
}

void VQX3QIBMessagingManager::messagingServiceProviderAvailable(const Service&, int providerType) {
    providerBecameAvailable(providerType);
    postProviderChange(DidChangeProviderAvailabilityNotification, providerType);
}

void VQX3QIBMessagingManager::messagingServiceProviderUnavailable(const Service&, int providerType) {
    postProviderChange(DidChangeProviderAvailabilityNotification, providerType);
}

void VQX3QIBMessagingManager::messagingServiceDidChangeRoutableDomains(const Service&) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service did change routable domains. { Called from: %@ }"), ClassName,
                   ClassName);
}

void VQX3QIBMessagingManager::messagingServiceProviderDidChangeRoutableDomains(const Service&, int providerType,
                                                                               const QStringList& domains) {
    VQX3Log::debug(QStringLiteral("[%@] Messaging service with provider:%lu did change routable domains (%ld). { "
                                  "Called from: %@ }"),
                   ClassName, qulonglong(providerType), qlonglong(domains.size()), ClassName);
    postProviderChange(DidChangeRoutableDomainsNotification, providerType);
}

// --- New-message notifications ----------------------------------------------------

bool VQX3QIBMessagingManager::shouldShowNotification(
    const std::shared_ptr<VQX3MessagingConversation>& conversation) const {
    const std::optional<bool> answered = environment().conversationWindowIsKey();
    const bool windowIsKey = answered ? *answered : isConversationWindowOpen();
    return shouldShowNotification(conversation, windowIsKey, ownPresenceIsDoNotDisturb());
}

bool VQX3QIBMessagingManager::shouldShowNotification(const std::shared_ptr<VQX3MessagingConversation>& conversation,
                                                     bool conversationWindowIsKey, bool doNotDisturb) const {
    if (conversation && conversationWindowIsKey && m_opened.contains(conversation)) {
        return false;
    }
    return !doNotDisturb;
}

KXPresencePtr VQX3QIBMessagingManagerEnvironment::ownPresence() {
    const auto session = m_session.lock();
    const auto connection = session ? session->connectionManager() : nullptr;
    const auto presence = connection ? connection->presenceManager() : nullptr;
    return presence ? presence->currentPresence() : nullptr;
}

// The messaging-server refresh value of the signed-in user's client library.
int VQX3QIBMessagingManagerEnvironment::messagingRefresh(const std::shared_ptr<VQXLClient>& client) {
    auto manager = client ? client->configurationManager() : nullptr;
    auto data = manager ? manager->configurationData() : nullptr;
    return data ? data->valueForKeyPath(QStringLiteral("qibConfiguration.esmRefresh")).toInt() : 0;
}

// Cloud connection failures are filed only for a user with a cloud account.
bool VQX3QIBMessagingManagerEnvironment::cloudAccountExists() {
    const auto session = m_session.lock();
    const auto cloud = session ? session->cloudManager() : nullptr;
    return cloud && cloud->accountExists();
}

int VQX3QIBMessagingManager::configuredRefreshValue() const { return environment().messagingRefresh(client()); }

std::shared_ptr<UserNotificationCenter> VQX3QIBMessagingManager::userNotificationCenter() {
    return UserNotificationCenter::defaultUserNotificationCenter();
}

bool VQX3QIBMessagingManager::ownPresenceIsDoNotDisturb() const {
    const auto presence = environment().ownPresence();
    return presence && presence->overallState() == KXPresenceState::DoNotDisturb;
}

void VQX3QIBMessagingManager::observeUserNotifications() {
    auto& center = NotificationCenter::defaultCenter();
    const auto weak = weak_from_this();
    m_contentActivationToken =
        center.addObserver(VQX3UserNotificationDidActivateContentNotification, [weak](const Notification& n) {
            if (auto self = weak.lock()) {
                self->didClickOnNotification(n.object.value<UserNotificationPtr>());
            }
        });
    m_replyActivationToken =
        center.addObserver(VQX3UserNotificationDidActivateReplyButtonNotification, [weak](const Notification& n) {
            if (auto self = weak.lock()) {
                self->didReplyOnNotification(n.object.value<UserNotificationPtr>());
            }
        });
    m_presenceToken =
        center.addObserver(VQX3PresenceManager::DidReceiveSelfPresenceNotification, [weak](const Notification& n) {
            if (auto self = weak.lock()) {
                self->presenceStatusDidChange(n.object.value<KXPresencePtr>());
            }
        });
}

// --- Last activity ------------------------------------------------------------------

QString VQX3QIBMessagingManager::selfAddress() const {
    // The account of the messaging server's credentials; where it names none (a user
    // of a single sign-on, or of a SIP server), the service's own address, so that each
    // user still has a key of their own.
    const auto library = client();
    const auto mediator = library ? library->credentialMediator() : nullptr;
    const auto cache = mediator ? mediator->credentialCacheForService(VQXLCredentialServiceNames::Qib) : nullptr;
    const QString account = cache ? cache->account() : QString();
    if (!account.isEmpty()) {
        return account;
    }
    return m_service ? m_service->selfAddress() : QString();
}

QString VQX3QIBMessagingManager::lastActivityDateKey() const {
    const QString address = selfAddress();
    return LastActivityDateKeyPrefix + (address.isEmpty() ? QStringLiteral("(null)") : address);
}

QDateTime VQX3QIBMessagingManager::lastActivityDate() const {
    return UserDefaults::standardUserDefaults().dateForKey(lastActivityDateKey());
}

void VQX3QIBMessagingManager::updateLastActivityDate(const QDateTime& date) {
    if (!date.isValid()) {
        return;
    }
    const QDateTime stored = lastActivityDate();
    if (!stored.isValid() || date > stored) {
        UserDefaults::standardUserDefaults().setObject(lastActivityDateKey(), date);
    }
}

std::shared_ptr<VQX3ParticipantContactCache> VQX3QIBMessagingManager::userContactsCache() {
    if (!m_userContactsCache) {
        m_userContactsCache = std::make_shared<VQX3ParticipantContactCache>();
    }
    return m_userContactsCache;
}

void VQX3QIBMessagingManager::clearUserContactsCache() {
    if (m_userContactsCache) {
        m_userContactsCache->removeAllObjects();
    }
}

void VQX3QIBMessagingManager::removeDraftConversation(const std::shared_ptr<VQX3MessagingConversation>& conversation) {
    if (!conversation || !conversation->isDraft()) {
        return;
    }
    if (m_opened.removeAll(conversation) > 0) {
        clearUserContactsCache();
    }
    const auto known = m_conversations.value(conversation->conversationId());
    if (known == conversation) {
        m_conversations.remove(conversation->conversationId());
        NotificationCenter::defaultCenter().post(DidUpdateConversationsListNotification);
    }
}
