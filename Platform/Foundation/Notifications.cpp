/*
 * Delivers named notifications to registered callbacks and ties each registration to a token. An
 * entry is shared by the centre's list, its token and any post under way, so it outlives removal
 * while one of them still needs it. The mutex guards the list; the atomic active flag tells a
 * running post that an entry has been removed. Posting copies the matching entries under the lock
 * and calls them after releasing it.
 */
#include "Notifications.h"

#include "SharedInstances.h"

#include <algorithm>
#include <atomic>

struct ObserverToken::Entry {
    NotificationCenter* center = nullptr;
    QString name;
    QVariant objectFilter;
    const void* owner = nullptr;
    NotificationCenter::Callback callback;
    std::atomic<bool> active{true};
};

ObserverToken::ObserverToken(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        // Ends the registration held so far before taking over the other one.
        reset();
        m_entry = std::move(other.m_entry);
    }
    return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
    if (!m_entry) {
        return;
    }
    auto entry = std::move(m_entry);
    m_entry.reset();
    // The exchange lets only one caller go on to the removal. Entries the centre has already
    // dropped are inactive, so the centre isn't called for them.
    if (entry->active.exchange(false) && entry->center) {
        entry->center->remove(entry);
    }
}

bool ObserverToken::isRegistered() const { return m_entry && m_entry->active; }

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter() {
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries) {
        entry->active = false;
        // Tokens may outlive the centre; with no pointer left they can't call into it.
        entry->center = nullptr;
    }
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static SharedSlot<NotificationCenter> center([](NotificationCenter& c) { c.removeAllObservers(); });
    return *center;
}

ObserverToken NotificationCenter::addObserver(const QString& name, Callback callback, const void* owner,
                                              const QVariant& objectFilter) {
    auto entry = std::make_shared<ObserverToken::Entry>();
    entry->center = this;
    entry->name = name;
    entry->objectFilter = objectFilter;
    entry->owner = owner;
    entry->callback = std::move(callback);
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    return ObserverToken(entry);
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    post(Notification{name, object, userInfo});
}

void NotificationCenter::post(const Notification& notification) {
    // Callbacks run without the mutex, since it isn't recursive and one that adds or removes an
    // observer would otherwise deadlock.
    std::vector<std::shared_ptr<ObserverToken::Entry>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        snapshot.reserve(m_entries.size());
        for (const auto& entry : m_entries) {
            if (!entry->name.isEmpty() && entry->name != notification.name) {
                continue;
            }
            if (!entry->objectFilter.isNull() && entry->objectFilter != notification.object) {
                continue;
            }
            snapshot.push_back(entry);
        }
    }
    for (const auto& entry : snapshot) {
        // The flag is read just before each call, so an observer removed by an earlier callback is
        // passed over. One added during the post isn't in the snapshot and waits for the next.
        if (entry->active && entry->callback) {
            entry->callback(notification);
        }
    }
}

void NotificationCenter::removeObserver(const void* owner) {
    // Null marks registrations without an owner, so matching it would remove all of those.
    if (!owner) {
        return;
    }
    std::lock_guard lock(m_mutex);
    auto it = std::remove_if(m_entries.begin(), m_entries.end(), [owner](const auto& entry) {
        if (entry->owner != owner) {
            return false;
        }
        // Clearing the flag stops a post under way from calling the entry and makes a later token
        // reset do nothing here.
        entry->active = false;
        return true;
    });
    m_entries.erase(it, m_entries.end());
}

void NotificationCenter::removeAllObservers() {
    std::lock_guard lock(m_mutex);
    for (auto& entry : m_entries) {
        entry->active = false;
    }
    m_entries.clear();
}

int NotificationCenter::observerCount() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_entries.size());
}

void NotificationCenter::remove(const std::shared_ptr<ObserverToken::Entry>& entry) {
    std::lock_guard lock(m_mutex);
    // An entry that is no longer listed leaves an empty range to erase, which is harmless.
    m_entries.erase(std::remove(m_entries.begin(), m_entries.end(), entry), m_entries.end());
}
