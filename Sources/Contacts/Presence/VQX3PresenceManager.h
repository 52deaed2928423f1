#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/VornuKexcore/Presence/KXPresenceService.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class KXUser;
class VQXLClient;
class ScheduledTimer;

// An action carried in a follower-toast payload.
struct VQX3PresenceNotificationHandler {
    std::function<void()> block;
    void operator()() const {
        if (block) {
            block();
        }
    }
};
Q_DECLARE_METATYPE(VQX3PresenceNotificationHandler)

// The application's side of the signed-in user's presence service: publishes the own
// presence through one outgoing presence, keeps the own presence as the server last
// reported it, runs the access list (pending, allowed and blocked followers) and
// gathers follow requests into toasts. One per sign-in; cleanup() at sign-out leaves
// no delegate behind. Main thread only.
class VQX3PresenceManager : public KXPresenceServiceDelegate,
                            public KXPresenceAccessControlDelegate,
                            public KXPresenceWatcherRequestDelegate,
                            public std::enable_shared_from_this<VQX3PresenceManager> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3PresenceManager");

    inline static const QString DidReceiveSelfPresenceNotification =
        QStringLiteral("VQX3PresenceServiceDidReceiveSelfPresenceNotification");
    inline static const QString DidBecomeAvailableNotification =
        QStringLiteral("VQX3PresenceServiceDidBecomeAvailableNotification");
    inline static const QString DidBecomeUnavailableNotification =
        QStringLiteral("VQX3PresenceServiceDidBecomeUnavailableNotification");
    // The server refused a publish; the object is the refused presence's state, the
    // user info carries the error's text under "error".
    inline static const QString DidFailToPublishPresenceNotification =
        QStringLiteral("VQX3PresenceServiceDidFailToPublishPresenceNotification");
    inline static const QString FollowersUpdatedNotification =
        QStringLiteral("VQX3PresenceACLFollowersUpdatedNotification");
    inline static const QString PolicyDidChangeNotificationKey = QStringLiteral("VQX3PolicyDidChangeNotificationKey");
    inline static const QString RequestFromWatcherNotification =
        QStringLiteral("VQX3PresenceACLRequestFromWatcherNotification");
    inline static const QString CancelRequestFromWatcherNotification =
        QStringLiteral("VQX3PresenceACLCancelRequestFromWatcherNotification");
    // Hand-over to the user-notification manager: show the follower toast of the payload.
    inline static const QString RequestShowNotification = QStringLiteral("VQX3PresenceACLRequestShowNotification");
    // Hand-over to the user-notification manager: take custom in-application
    // notifications away; "type" in the user info names the kind, none means every kind.
    inline static const QString ExpireCustomUserNotificationsNotification =
        QStringLiteral("VQX3ExpireCustomUserNotificationsNotification");
    // Hand-over to the window manager: open the settings at "category" / "subcategory".
    inline static const QString ShowConfigurationWindowNotification =
        QStringLiteral("VQX3ShowConfigurationWindowNotification");
    static constexpr int FollowerRequestNotificationType = 21;
    static constexpr double ACLSubscriptionDelay = 55.0;
    static constexpr double NotificationDelay = 5.0;

    using WatcherCompletion = std::function<void(const std::optional<Error>&)>;
    using ConfigurationValueProvider = std::function<QVariant(const QString& keyPath)>;

    // The access-list decision reads the configuration of `client` (none without one).
    static std::shared_ptr<VQX3PresenceManager> create(const std::shared_ptr<KXUser>& user,
                                                       std::shared_ptr<VQXLClient> client = nullptr);
    static std::shared_ptr<VQX3PresenceManager> create(const std::shared_ptr<KXPresenceService>& service,
                                                       std::shared_ptr<VQXLClient> client = nullptr);
    ~VQX3PresenceManager() override;
    VQX3PresenceManager(const VQX3PresenceManager&) = delete;
    VQX3PresenceManager& operator=(const VQX3PresenceManager&) = delete;

    // Tests set the configuration the access-list decision reads; empty restores the
    // client's.
    static void setConfigurationValueProvider(ConfigurationValueProvider provider);

    // --- Own presence ---
    void updatePresenceState(KXPresenceState state, const QString& note, int locationMode);
    void updatePresenceNote(const QString& note);
    bool isPresenceAvailable() const;
    // Whether a presence manager of this process (the signed-in user's) has its service
    // available: contacts follow other users' presence only then.
    static bool isAnyPresenceAvailable();
    KXPresencePtr currentPresence() const { return m_currentPresence; }
    KXPresencePtr outgoingPresence() const { return m_outgoingPresence; }
    std::shared_ptr<KXPresenceService> presenceService() const { return m_presenceService; }
    void cleanup();
    QString description() const;
    bool shouldListenForPresenceACLEvents() const;

    // --- Access list ---
    void subscribeToPresenceACL();
    void unsubscribeFromPresenceACL();
    void startACLPresenceTimer();
    void stopACLPresenceTimer();
    void subscribeToACLPresenceAndWatcherRequest();
    bool isACLSubscriptionDeferred() const { return m_aclDeferred; }
    void allowWatcher(const KXPresenceWatcherPtr& watcher, WatcherCompletion completion);
    void blockWatcher(const KXPresenceWatcherPtr& watcher, WatcherCompletion completion);
    void notifyFollowersUpdatedAndPolicyDidChange(bool policyDidChange);
    int presenceACLPolicy() const;
    QList<KXPresenceWatcherPtr> pendingFollowers();
    QList<KXPresenceWatcherPtr> allowedFollowers();
    QList<KXPresenceWatcherPtr> blockedFollowers();
    // The same lists, absent until they exist (before the subscription, and before the
    // access list's first report of the allowed and blocked watchers).
    std::optional<QList<KXPresenceWatcherPtr>> pendingFollowersList();
    std::optional<QList<KXPresenceWatcherPtr>> allowedFollowersList();
    std::optional<QList<KXPresenceWatcherPtr>> blockedFollowersList();

    // --- Follower-request toasts ---
    void setupNotifications();
    void clearNotifications();
    void handlePendingWatcherNotification(const KXPresenceWatcherPtr& watcher);
    void startNotificationDelayTimer();
    void stopNotificationDelayTimer();
    void showNotificationIfNeeded();
    void removePendingWatchers(const QList<KXPresenceWatcherPtr>& watchers);
    void refreshPendingRequests();
    void postSinglePendingWatcherNotification(const KXPresenceWatcherPtr& watcher);
    void postMultiplePendingWatcherNotification(int count);
    // Allows (true) or blocks (false); a failure offers the retry alert.
    void allowWatcher(const KXPresenceWatcherPtr& watcher, bool allow);
    void showErrorMessageAndAllowOnRetry(bool allow, const KXPresenceWatcherPtr& watcher);
    QList<KXPresenceWatcherPtr> pendingWatchersAwaitingNotification() const { return m_awaiting; }
    QList<KXPresenceWatcherPtr> notifiedPendingWatchers() const { return m_notified; }
    bool isNotificationDelayRunning() const { return m_notificationTimer != nullptr; }

    // KXPresenceServiceDelegate
    void presenceServiceDidPublishPresence(const std::shared_ptr<KXPresenceService>& service,
                                           const KXPresencePtr& presence) override;
    void presenceServiceDidFailToPublishPresence(const std::shared_ptr<KXPresenceService>& service,
                                                 const KXPresencePtr& presence, const Error& error) override;
    void presenceServiceDidReceiveSelfPresence(const std::shared_ptr<KXPresenceService>& service,
                                               const KXPresencePtr& presence) override;
    void presenceServiceAvailable(const std::shared_ptr<KXPresenceService>& service) override;
    void presenceServiceUnavailable(const std::shared_ptr<KXPresenceService>& service) override;

    // KXPresenceAccessControlDelegate
    void presenceAccessControlListDidChangeAllowedWatchers(const std::shared_ptr<KXPresenceAccessControlList>& list,
                                                           const QList<KXPresenceWatcherPtr>& allowed,
                                                           const QList<KXPresenceWatcherPtr>& blocked) override;
    void presenceAccessControlListDidChangeACLPolicy(const std::shared_ptr<KXPresenceAccessControlList>& list,
                                                     int policy) override;
    // KXPresenceWatcherRequestDelegate
    void
    presenceAccessControlListDidReceiveRequestFromPresenceWatcher(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                  const KXPresenceWatcherPtr& watcher) override;
    void
    presenceAccessControlListDidCancelRequestFromPresenceWatcher(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                 const KXPresenceWatcherPtr& watcher) override;

private:
    VQX3PresenceManager(std::shared_ptr<KXPresenceService> service, std::shared_ptr<VQXLClient> client);
    void publishOutgoing();
    bool aclConditionsHold() const;
    std::shared_ptr<KXPresenceAccessControlList> accessList() const;
    void changeWatcher(const KXPresenceWatcherPtr& watcher, bool allow, WatcherCompletion completion);
    void expireFollowerToasts(bool everyKind);
    // A one-shot timer that runs work on this manager while it still exists.
    std::shared_ptr<ScheduledTimer> scheduleOnce(double seconds, void (VQX3PresenceManager::*work)());
    static void cancelTimer(std::shared_ptr<ScheduledTimer>& timer);

    std::shared_ptr<KXPresenceService> m_presenceService;
    const std::shared_ptr<VQXLClient> m_client;
    KXPresencePtr m_currentPresence;
    KXPresencePtr m_outgoingPresence;

    std::optional<QList<KXPresenceWatcherPtr>> m_pending;
    std::optional<QList<KXPresenceWatcherPtr>> m_allowed;
    std::optional<QList<KXPresenceWatcherPtr>> m_blocked;
    std::shared_ptr<ScheduledTimer> m_aclTimer;
    bool m_aclDeferred = false;

    QList<KXPresenceWatcherPtr> m_awaiting;
    QList<KXPresenceWatcherPtr> m_notified;
    std::optional<QList<KXPresenceWatcherPtr>> m_lastNotified;
    std::shared_ptr<ScheduledTimer> m_notificationTimer;
};

using VQX3PresenceManagerPtr = std::shared_ptr<VQX3PresenceManager>;
