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

    static std::shared_ptr<VQX3ConfigFollowersProvider> providerForType(unsigned type);
    // Every live provider drops its rows, to load them again on their next use.
    static void refreshSubitems();
    // Where the signed-in user's presence manager comes from (the connection
    // manager's, installed at launch).
    static void setPresenceManagerSource(PresenceManagerSource source);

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
    explicit VQX3ConfigFollowersProvider(unsigned type) : m_type(type) {}
    void tellDelegate();

    unsigned m_type = 0;
    bool m_hasSubitems = false;
    std::vector<ObserverToken> m_observers;
};
