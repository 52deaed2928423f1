#pragma once

#include "VQX3PresenceManager.h"

#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3ConfigSubitemsProvider.h"

#include <functional>
#include <memory>
#include <vector>

class VQX3ConfigurationItemWatcher;

// One of the three follower lists of the presence settings: the allowed followers
// (type 0), the blocked ones (1) and the pending requests (2), each row a
// VQX3ConfigurationItemWatcher that allows or blocks through the presence manager.
class VQX3ConfigFollowersProvider : public VQX3ConfigSubitemsProvider {
public:
    inline static const QString ClassName = QStringLiteral("VQX3ConfigFollowersProvider");
    // The keys under which the local preferences hold the three providers.
    inline static const QString FollowingMeConfigKey = QStringLiteral("presenceFollowingMeConfig");
    inline static const QString BlockedByMeConfigKey = QStringLiteral("presenceBlockedByMeConfig");
    inline static const QString PendingByMeConfigKey = QStringLiteral("presencePendingByMeConfig");
    enum Type : unsigned { Allowed = 0, Blocked = 1, Pending = 2 };
    using PresenceManagerSource = std::function<VQX3PresenceManagerPtr()>;

    // The list reads the signed-in user's presence manager from the source, asked at each
    // use (the manager lives from sign-in to sign-out; nullptr while there is none).
    static std::shared_ptr<VQX3ConfigFollowersProvider> providerForType(unsigned type,
                                                                        PresenceManagerSource presenceManager);
    // Every live provider drops its rows, to load them again on their next use.
    static void refreshSubitems();

    ~VQX3ConfigFollowersProvider() override;
    unsigned type() const { return m_type; }
    VQX3PresenceManagerPtr presenceManager() const;

    QList<std::shared_ptr<VQX3XSDConfigurationItem>> subitems() const override;
    void loadPresence();
    void processWatchers(const std::optional<QList<KXPresenceWatcherPtr>>& watchers, std::optional<bool> value);
    QList<std::shared_ptr<VQX3XSDConfigurationItem>> itemsFromWatchers(const QList<KXPresenceWatcherPtr>& watchers,
                                                                       std::optional<bool> value);
    void presenceACLFollowersUpdated();
    void presenceACLFollowersUpdatedPendingCheck();
    bool setupStateForWatchers(const QList<KXPresenceWatcherPtr>& watchers, bool allowed);
    void presenceServiceUnavailable();
    void clearSubitems();
    bool hasSubitems() const { return m_hasSubitems; }

private:
    VQX3ConfigFollowersProvider(unsigned type, PresenceManagerSource presenceManager)
        : m_type(type), m_presenceManager(std::move(presenceManager)) {}
    void tellDelegate();

    unsigned m_type = 0;
    const PresenceManagerSource m_presenceManager;
    bool m_hasSubitems = false;
    std::vector<ObserverToken> m_observers;
};
