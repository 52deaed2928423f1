/*
 * Fills the follower lists of the presence settings with rows and keeps them in step with the
 * presence manager. Rows are loaded on the first call of subitems() and kept until they are
 * cleared; notifications then reload them or, in the pending list, mark the rows already answered.
 * The loading flag and m_hasSubitems together decide whether a call loads, waits or returns the
 * rows at hand. A choice made in a row travels back through a handler to the manager. A registry
 * of weak pointers lets one call clear all live providers.
 */
#include "VQX3ConfigFollowersProvider.h"

#include "VQX3ConfigurationItemWatcher.h"

#include "Platform/Foundation/SharedInstances.h"

namespace {

// Holds weak pointers so that being listed does not keep a provider alive.
std::vector<std::weak_ptr<VQX3ConfigFollowersProvider>>& registry() {
    static std::vector<std::weak_ptr<VQX3ConfigFollowersProvider>> providers;
    return providers;
}

} // namespace

std::shared_ptr<VQX3ConfigFollowersProvider>
VQX3ConfigFollowersProvider::providerForType(unsigned type, PresenceManagerSource presenceManager) {
    // The constructor is private, which rules out make_shared. A provider must live in a
    // shared_ptr, because itemsFromWatchers calls shared_from_this().
    auto provider =
        std::shared_ptr<VQX3ConfigFollowersProvider>(new VQX3ConfigFollowersProvider(type, std::move(presenceManager)));
    provider->setExpanded(type == Pending);
    registry().push_back(provider);
    std::weak_ptr<VQX3ConfigFollowersProvider> weak = provider;
    auto& center = NotificationCenter::defaultCenter();
    // The observers get a weak pointer; the provider owns their tokens, so a strong one would keep
    // it alive through itself.
    const auto updated = guardedObserver(weak, &VQX3ConfigFollowersProvider::presenceACLFollowersUpdated);
    if (type == Pending) {
        provider->m_observers.push_back(
            center.addObserver(VQX3PresenceManager::RequestFromWatcherNotification, updated));
        provider->m_observers.push_back(
            center.addObserver(VQX3PresenceManager::CancelRequestFromWatcherNotification, updated));
        // A general follower update only marks rows in the pending list. A reload would drop the
        // requests just answered, and the user would not see where they went.
        provider->m_observers.push_back(center.addObserver(
            VQX3PresenceManager::FollowersUpdatedNotification,
            guardedObserver(weak, &VQX3ConfigFollowersProvider::presenceACLFollowersUpdatedPendingCheck)));
    } else {
        provider->m_observers.push_back(center.addObserver(VQX3PresenceManager::FollowersUpdatedNotification, updated));
    }
    provider->m_observers.push_back(
        center.addObserver(VQX3PresenceManager::DidBecomeUnavailableNotification,
                           guardedObserver(weak, &VQX3ConfigFollowersProvider::presenceServiceUnavailable)));
    return provider;
}

VQX3ConfigFollowersProvider::~VQX3ConfigFollowersProvider() {
    // The provider's own entry has already expired when its destructor runs, so the test for a
    // dead pointer removes it, along with any other dead entries.
    std::erase_if(registry(), [this](const auto& weak) {
        auto strong = weak.lock();
        return !strong || strong.get() == this;
    });
}

// Delegates are not told here; the rows come back when subitems() is next called.
void VQX3ConfigFollowersProvider::refreshSubitems() {
    std::erase_if(registry(), [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : registry()) {
        if (auto provider = weak.lock()) {
            provider->clearSubitems();
        }
    }
}

VQX3PresenceManagerPtr VQX3ConfigFollowersProvider::presenceManager() const {
    return m_presenceManager ? m_presenceManager() : nullptr;
}

// Loading happens on demand inside this const getter, hence the cast. A load that finds its list
// at once has stored the rows before the base class returns them below.
QList<std::shared_ptr<VQX3XSDConfigurationItem>> VQX3ConfigFollowersProvider::subitems() const {
    auto* self = const_cast<VQX3ConfigFollowersProvider*>(this);
    if (m_hasSubitems) {
        self->setIsLoading(false);
    } else {
        self->loadPresence();
    }
    return VQX3ConfigSubitemsProvider::subitems();
}

void VQX3ConfigFollowersProvider::loadPresence() {
    // Stops a second load while one is waiting. Whoever wants to force a load must reset the flag
    // first, as presenceACLFollowersUpdated does.
    if (isLoading()) {
        return;
    }
    setIsLoading(true);
    auto manager = presenceManager();
    if (!manager || !manager->presenceService()) {
        processWatchers(std::nullopt, std::nullopt);
        return;
    }
    // The second argument becomes the value of each row: none for a pending request, false for
    // blocked, true for allowed and for any other type number.
    switch (m_type) {
    case Pending:
        processWatchers(manager->pendingFollowersList(), std::nullopt);
        break;
    case Blocked:
        processWatchers(manager->blockedFollowersList(), false);
        break;
    default:
        processWatchers(manager->allowedFollowersList(), true);
        break;
    }
}

void VQX3ConfigFollowersProvider::processWatchers(const std::optional<QList<KXPresenceWatcherPtr>>& watchers,
                                                  std::optional<bool> value) {
    // No list is different from an empty one: an empty list ends the loading and counts as loaded,
    // with zero rows.
    if (!watchers) {
        return; // shown as loading until a follower notification arrives
    }
    setIsLoading(false);
    auto items = itemsFromWatchers(*watchers, value);
    setSubitems(items);
    // Set before the delegate is told: a delegate that reads subitems() in its handler would
    // otherwise start another load, which would tell it again.
    m_hasSubitems = true;
    tellDelegate();
}

QList<std::shared_ptr<VQX3XSDConfigurationItem>>
VQX3ConfigFollowersProvider::itemsFromWatchers(const QList<KXPresenceWatcherPtr>& watchers, std::optional<bool> value) {
    QList<std::shared_ptr<VQX3XSDConfigurationItem>> items;
    std::weak_ptr<VQX3ConfigFollowersProvider> weak =
        std::static_pointer_cast<VQX3ConfigFollowersProvider>(shared_from_this());
    for (const auto& watcher : watchers) {
        // The handler holds the provider weakly, since the provider owns the rows and the rows own
        // their handlers. The manager is fetched at the moment of the choice, as it may have
        // changed since the row was built.
        auto item = VQX3ConfigurationItemWatcher::itemFromWatcher(
            watcher, [weak, watcher](bool allow, VQX3ConfigurationItemWatcher::Completion completion) {
                auto self = weak.lock();
                auto manager = self ? self->presenceManager() : nullptr;
                if (!manager) {
                    if (completion) {
                        completion(Error(KXPresenceService::ErrorDomain, 5, QStringLiteral("Not connected")));
                    }
                    return;
                }
                if (allow) {
                    manager->allowWatcher(watcher, std::move(completion));
                } else {
                    manager->blockWatcher(watcher, std::move(completion));
                }
                // Told as soon as the request is handed over, without waiting for its answer.
                self->tellDelegate();
            });
        // Stored as 1 or 0, the values of the row's Allow and Block choices; an invalid value
        // marks a pending request.
        item->setValue(value ? QVariant(int(*value)) : QVariant());
        items.append(item);
    }
    return items;
}

void VQX3ConfigFollowersProvider::presenceACLFollowersUpdated() {
    // Without this reset loadPresence would return at once for a list still waiting. The delegate
    // is told again afterwards because a load without a list does not tell it.
    setIsLoading(false);
    loadPresence();
    tellDelegate();
}

void VQX3ConfigFollowersProvider::presenceACLFollowersUpdatedPendingCheck() {
    auto manager = presenceManager();
    if (!manager) {
        return;
    }
    // Both checks are stored first, since joining the calls with || would skip the second after a
    // match in the first. The blocked list comes last, so its mark wins for an address found in
    // both.
    const bool allowedMatched = setupStateForWatchers(manager->allowedFollowers(), true);
    const bool blockedMatched = setupStateForWatchers(manager->blockedFollowers(), false);
    if (allowedMatched || blockedMatched) {
        tellDelegate();
    }
    // The count follows the manager, not the rows: with three rows of which one has been allowed,
    // three stay visible while the count can be 2.
    setNumberOfItems(manager->pendingFollowers().size());
}

bool VQX3ConfigFollowersProvider::setupStateForWatchers(const QList<KXPresenceWatcherPtr>& watchers, bool allowed) {
    bool matched = false;
    // Reads the base class's rows directly, because the overriding subitems() could start a load.
    for (const auto& item : VQX3ConfigSubitemsProvider::subitems()) {
        auto row = std::dynamic_pointer_cast<VQX3ConfigurationItemWatcher>(item);
        if (!row || !row->watcher()) {
            continue;
        }
        for (const auto& watcher : watchers) {
            // Matched by address, so the manager may supply a different object for the same
            // person.
            if (watcher && watcher->presenceAddress() == row->watcher()->presenceAddress()) {
                row->setupAsAllowed(allowed);
                matched = true;
                break;
            }
        }
    }
    return matched;
}

void VQX3ConfigFollowersProvider::presenceServiceUnavailable() {
    clearSubitems();
    tellDelegate();
}

void VQX3ConfigFollowersProvider::clearSubitems() {
    replaceSubitems({});
    // No count at all rather than zero, since the number is unknown until the next load.
    setNumberOfItems(std::nullopt);
    setIsLoading(false); // the next use loads again
    m_hasSubitems = false;
}

void VQX3ConfigFollowersProvider::tellDelegate() {
    if (auto d = delegate()) {
        d->updatedItems();
    }
}
