/*
 * Keeps presence, watcher lists and policy per user, and tells listeners of changes within the
 * same call. Publishing and answering a watcher pass an availability check and then a refusal
 * counter before they change the stored presence or lists, and both save; setPresence() and the
 * follow requests skip those gates and do not save. Listeners are held weakly and collected as
 * strong pointers before each round of calls. Call keepPublishedIn() before startDemoActivity(),
 * which skips followers already in the allowed or blocked list.
 */
#include "SimulatedPresenceServer.h"

#include "Platform/Foundation/Clock.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace {

// Gives -1 when the address is absent. The comparison is case-sensitive, unlike that of contact
// subscriptions, which fold case.
int indexOfAddress(const QList<SimulatedWatcher>& list, const QString& address) {
    for (int i = 0; i < list.size(); ++i) {
        if (list[i].presenceAddress == address) {
            return i;
        }
    }
    return -1;
}

void removeAddress(QList<SimulatedWatcher>& list, const QString& address) {
    list.removeIf([&](const SimulatedWatcher& w) { return w.presenceAddress == address; });
}

QJsonArray watcherArray(const QList<SimulatedWatcher>& list) {
    QJsonArray array;
    for (const SimulatedWatcher& watcher : list) {
        array.append(QJsonObject{{QStringLiteral("presenceAddress"), watcher.presenceAddress},
                                 {QStringLiteral("displayName"), watcher.displayName}});
    }
    return array;
}

QList<SimulatedWatcher> watcherList(const QJsonValue& value) {
    QList<SimulatedWatcher> list;
    for (const QJsonValue& entry : value.toArray()) {
        const QJsonObject watcher = entry.toObject();
        list.append({watcher.value(QStringLiteral("presenceAddress")).toString(),
                     watcher.value(QStringLiteral("displayName")).toString()});
    }
    return list;
}

} // namespace

// Loads over what is in memory: a user in the file gets both watcher lists replaced, but the
// presence only if one is stored, and users not in the file stay as they are. Listeners are not
// told.
void SimulatedPresenceServer::keepPublishedIn(const QString& path) {
    m_file = SimulatedStateFile(path);
    const auto document = m_file.read();
    if (!document) {
        savePublished();
        return;
    }
    const QJsonObject users = document->value(QStringLiteral("users")).toObject();
    for (auto it = users.begin(); it != users.end(); ++it) {
        const QJsonObject user = it.value().toObject();
        auto& state = m_users[it.key()];
        if (user.contains(QStringLiteral("presence"))) {
            const QJsonObject presence = user.value(QStringLiteral("presence")).toObject();
            state.hasPresence = true;
            state.published = true;
            state.presence.manualState = presence.value(QStringLiteral("manualState")).toInt();
            state.presence.overallState = presence.value(QStringLiteral("overallState")).toInt(2);
            state.presence.calendarState = presence.value(QStringLiteral("calendarState")).toInt();
            state.presence.note = presence.value(QStringLiteral("note")).toString();
            state.presence.locationMode = presence.value(QStringLiteral("locationMode")).toInt();
            const QJsonValue end = presence.value(QStringLiteral("calendarEndDate"));
            // Stored as milliseconds since the epoch. savePublished() writes null for an invalid
            // date, which comes back here as an invalid QDateTime.
            state.presence.calendarEndDate =
                end.isDouble() ? QDateTime::fromMSecsSinceEpoch(qint64(end.toDouble()), Qt::UTC) : QDateTime();
        }
        state.allowed = watcherList(user.value(QStringLiteral("allowed")));
        state.blocked = watcherList(user.value(QStringLiteral("blocked")));
    }
}

// Rewrites the whole document from m_users each time. Pending requests, policy and availability
// are not part of it.
void SimulatedPresenceServer::savePublished() const {
    if (!m_file.isKept()) {
        return;
    }
    QJsonObject users;
    for (auto it = m_users.begin(); it != m_users.end(); ++it) {
        const UserState& state = it.value();
        if (!state.published && state.allowed.isEmpty() && state.blocked.isEmpty()) {
            continue;
        }
        QJsonObject user{{QStringLiteral("allowed"), watcherArray(state.allowed)},
                         {QStringLiteral("blocked"), watcherArray(state.blocked)}};
        // The published flag decides, not hasPresence: for a user who never published, a presence
        // from setPresence() is not written.
        if (state.published) {
            const SimulatedPresence& p = state.presence;
            user.insert(
                QStringLiteral("presence"),
                QJsonObject{{QStringLiteral("manualState"), p.manualState},
                            {QStringLiteral("overallState"), p.overallState},
                            {QStringLiteral("calendarState"), p.calendarState},
                            {QStringLiteral("calendarEndDate"),
                             p.calendarEndDate.isValid() ? QJsonValue(double(p.calendarEndDate.toMSecsSinceEpoch()))
                                                         : QJsonValue()},
                            {QStringLiteral("note"), p.note},
                            {QStringLiteral("locationMode"), p.locationMode}});
        }
        users.insert(it.key(), user);
    }
    m_file.write({{QStringLiteral("users"), users}});
}

// Returns an empty string on success, otherwise the reason. publishCount goes up for refused
// attempts too.
QString SimulatedPresenceServer::publish(const QString& user, const SimulatedPresence& presence) {
    auto& state = m_users[user];
    ++state.publishCount;
    if (!state.available) {
        return QStringLiteral("Presence service unavailable");
    }
    // Checked after availability, so a publish while unavailable uses up no refusal. With a count
    // of 2, the next two publishes that get this far fail and the third goes through.
    if (state.refusePublishes > 0) {
        --state.refusePublishes;
        return state.refuseReason;
    }
    state.hasPresence = true;
    state.published = true;
    // The caller's overallState is replaced below: manualState 0 gives 2, manualState 5 gives 5.
    state.presence = presence;
    // Manual states show as they are; automatic follows the calendar or is available.
    state.presence.overallState = presence.manualState == 0 ? 2 : presence.manualState;
    // A copy, because a listener may call back and change this entry or add users to m_users,
    // while the remaining listeners must still get what was published.
    const auto stored = state.presence;
    savePublished();
    for (const auto& listener : listenersOf(user)) {
        listener->selfPresenceChanged(stored);
    }
    // The user's own listeners are in this round too, so they get both calls, self first.
    for (const auto& listener : allListeners()) {
        listener->contactPresenceChanged(user, stored);
    }
    return {};
}

// Leaves the watcher in just one of the three lists, allowed or blocked. Giving the same answer
// again moves the entry to the end of its list.
QString SimulatedPresenceServer::setWatcherAllowed(const QString& user, const QString& watcherAddress, bool allowed) {
    auto& state = m_users[user];
    if (!state.available) {
        return QStringLiteral("Presence service unavailable");
    }
    if (state.refuseWatcherChanges > 0) {
        --state.refuseWatcherChanges;
        return QStringLiteral("Refused");
    }
    // The old entry is looked up before the removals below, to keep its display name. An address
    // found in no list serves as its own display name.
    SimulatedWatcher watcher{watcherAddress, watcherAddress};
    for (const auto* list : {&state.pending, &state.allowed, &state.blocked}) {
        const int index = indexOfAddress(*list, watcherAddress);
        if (index >= 0) {
            watcher = list->at(index);
            break;
        }
    }
    removeAddress(state.pending, watcherAddress);
    removeAddress(state.allowed, watcherAddress);
    removeAddress(state.blocked, watcherAddress);
    (allowed ? state.allowed : state.blocked).append(watcher);
    savePublished();
    return {};
}

// Holds the listener weakly, so the caller must keep it alive. One added twice hears each change
// twice.
void SimulatedPresenceServer::addListener(const QString& user,
                                          const std::shared_ptr<SimulatedPresenceListener>& listener) {
    m_listeners.push_back({user, listener});
}

// Entries whose listener is gone are dropped as well, whichever user they were for.
void SimulatedPresenceServer::removeListener(const QString& user, const SimulatedPresenceListener* listener) {
    std::erase_if(m_listeners, [&](const Entry& entry) {
        auto strong = entry.listener.lock();
        return !strong || (entry.user == user && strong.get() == listener);
    });
}

namespace {
// Takes the place of a user name in m_listeners. listenersOf() for a real user passes these
// entries over while allListeners() finds them, so contact subscribers hear
// contactPresenceChanged() but no self, policy or watcher calls.
const QString contactSubscriptionsUser = QStringLiteral("*contact*");
}

// An empty address or null listener is turned away without using up a refusal. The contact's
// current presence is not sent; the listener waits for the next change.
QString SimulatedPresenceServer::subscribeToContact(const QString& address,
                                                    const std::shared_ptr<SimulatedPresenceListener>& listener) {
    if (address.isEmpty() || !listener) {
        return QStringLiteral("No address to follow");
    }
    if (m_refuseSubscriptionChanges > 0) {
        --m_refuseSubscriptionChanges;
        return m_refuseSubscriptionReason;
    }
    addListener(contactSubscriptionsUser, listener);
    // Folded so that unsubscribing and counting match in any case. publish() and setPresence()
    // deliver through m_listeners without looking at this address, so the user argument tells the
    // listener whose change it is.
    m_contactSubscriptions.emplace_back(address.toCaseFolded(), listener);
    return {};
}

QString SimulatedPresenceServer::unsubscribeFromContact(const QString& address,
                                                        const SimulatedPresenceListener* listener) {
    if (m_refuseSubscriptionChanges > 0) {
        --m_refuseSubscriptionChanges;
        return m_refuseSubscriptionReason;
    }
    const QString folded = address.toCaseFolded();
    std::erase_if(m_contactSubscriptions, [&](const auto& entry) {
        const auto strong = entry.second.lock();
        return !strong || (strong.get() == listener && entry.first == folded);
    });
    removeListener(contactSubscriptionsUser, listener);
    return {};
}

int SimulatedPresenceServer::contactSubscriptionCount(const QString& address) const {
    const QString folded = address.toCaseFolded();
    return int(std::count_if(m_contactSubscriptions.begin(), m_contactSubscriptions.end(),
                             [&](const auto& entry) { return entry.first == folded && !entry.second.expired(); }));
}

// One counter serves subscribing and unsubscribing for all listeners: with a count of 2, a
// subscribe and the unsubscribe after it both fail. A new call replaces whatever count was left.
void SimulatedPresenceServer::refuseNextContactSubscriptionChanges(int count, const QString& reason) {
    m_refuseSubscriptionChanges = count;
    m_refuseSubscriptionReason = reason;
}

// Like the getters below, reads through value(), so an unknown user gives a default state and no
// entry is added to m_users.
bool SimulatedPresenceServer::isAvailable(const QString& user) const { return m_users.value(user).available; }

SimulatedPresence SimulatedPresenceServer::presenceOf(const QString& user) const {
    return m_users.value(user).presence;
}

int SimulatedPresenceServer::policy(const QString& user) const { return m_users.value(user).policy; }

QList<SimulatedWatcher> SimulatedPresenceServer::allowedWatchers(const QString& user) const {
    return m_users.value(user).allowed;
}

QList<SimulatedWatcher> SimulatedPresenceServer::blockedWatchers(const QString& user) const {
    return m_users.value(user).blocked;
}

QList<SimulatedWatcher> SimulatedPresenceServer::pendingWatchers(const QString& user) const {
    return m_users.value(user).pending;
}

void SimulatedPresenceServer::setAvailable(const QString& user, bool available) {
    auto& state = m_users[user];
    if (state.available == available) {
        return;
    }
    state.available = available;
    for (const auto& listener : listenersOf(user)) {
        listener->availabilityChanged(available);
    }
}

void SimulatedPresenceServer::refuseNextPublishes(const QString& user, int count, const QString& reason) {
    auto& state = m_users[user];
    state.refusePublishes = count;
    state.refuseReason = reason;
}

void SimulatedPresenceServer::refuseNextWatcherChanges(const QString& user, int count) {
    m_users[user].refuseWatcherChanges = count;
}

// A repeated request keeps the stored entry with its first display name, but listeners are told
// again.
void SimulatedPresenceServer::requestToFollow(const QString& user, const SimulatedWatcher& watcher) {
    auto& state = m_users[user];
    if (indexOfAddress(state.pending, watcher.presenceAddress) < 0) {
        state.pending.append(watcher);
    }
    for (const auto& listener : listenersOf(user)) {
        listener->watcherRequested(watcher);
    }
}

void SimulatedPresenceServer::cancelRequestToFollow(const QString& user, const QString& watcherAddress) {
    auto& state = m_users[user];
    const int index = indexOfAddress(state.pending, watcherAddress);
    // Copied before the removal so listeners get the display name. If nothing was pending they are
    // still told, with an empty name.
    const SimulatedWatcher watcher = index >= 0 ? state.pending[index] : SimulatedWatcher{watcherAddress, {}};
    removeAddress(state.pending, watcherAddress);
    for (const auto& listener : listenersOf(user)) {
        listener->watcherRequestCancelled(watcher);
    }
}

void SimulatedPresenceServer::setPolicy(const QString& user, int policy) {
    m_users[user].policy = policy;
    for (const auto& listener : listenersOf(user)) {
        listener->policyChanged(policy);
    }
}

// Takes the presence as given: no availability or refusal check, no derived overallState, no save.
// The published flag stays as it was.
void SimulatedPresenceServer::setPresence(const QString& user, const SimulatedPresence& presence) {
    auto& state = m_users[user];
    state.hasPresence = true;
    state.presence = presence;
    for (const auto& listener : listenersOf(user)) {
        listener->selfPresenceChanged(presence);
    }
    for (const auto& listener : allListeners()) {
        listener->contactPresenceChanged(user, presence);
    }
}

// Strong pointers keep the listeners alive through the caller's loop, and the separate vector lets
// them add or remove listeners meanwhile.
std::vector<std::shared_ptr<SimulatedPresenceListener>>
SimulatedPresenceServer::listenersOf(const QString& user) const {
    std::vector<std::shared_ptr<SimulatedPresenceListener>> result;
    for (const auto& entry : m_listeners) {
        if (entry.user == user) {
            if (auto strong = entry.listener.lock()) {
                result.push_back(std::move(strong));
            }
        }
    }
    return result;
}

std::vector<std::shared_ptr<SimulatedPresenceListener>> SimulatedPresenceServer::allListeners() const {
    std::vector<std::shared_ptr<SimulatedPresenceListener>> result;
    for (const auto& entry : m_listeners) {
        if (auto strong = entry.listener.lock()) {
            result.push_back(std::move(strong));
        }
    }
    return result;
}

void SimulatedPresenceServer::startDemoActivity(const QString& user, const QList<SimulatedWatcher>& colleagues) {
    // The user has a presence from the start: available, in automatic mode.
    if (!hasPresence(user)) {
        setPresence(user, SimulatedPresence());
    }
    // Also keeps the modulo by colleagues.size() in the timer from dividing by zero.
    if (colleagues.isEmpty()) {
        return;
    }
    static const int states[] = {2, 4, 5, 6, 2, 7, 8};
    for (int i = 0; i < colleagues.size(); ++i) {
        SimulatedPresence presence;
        presence.overallState = states[i % 7];
        setPresence(colleagues[i].presenceAddress, presence);
    }
    // The timers hold a bare this, so they test this weak pointer first and do nothing once
    // m_alive is gone.
    std::weak_ptr<int> alive = m_alive;
    auto step = std::make_shared<int>(0);
    m_demoTimers.push_back(Clock::current().schedule(20, true, [this, alive, colleagues, step] {
        if (alive.expired()) {
            return;
        }
        // With three colleagues, n = 0 gives colleague 0 state 4, n = 1 gives colleague 1 state 5,
        // and n = 3 comes back to colleague 0 with state 2.
        const int n = (*step)++;
        SimulatedPresence presence;
        presence.overallState = states[(n + 1) % 7];
        setPresence(colleagues[n % colleagues.size()].presenceAddress, presence);
    }));
    const QList<SimulatedWatcher> followers = colleagues.mid(0, 2);
    for (int i = 0; i < followers.size(); ++i) {
        const SimulatedWatcher follower = followers[i];
        const auto& answered = m_users[user];
        // A follower already answered, perhaps in a loaded file, is not announced again. This is
        // checked when the timer is set, not when it runs.
        if (indexOfAddress(answered.allowed, follower.presenceAddress) >= 0 ||
            indexOfAddress(answered.blocked, follower.presenceAddress) >= 0) {
            continue;
        }
        // The delay follows the position, 30 then 45, so the second follower stays at 45 even if
        // the first was skipped.
        m_demoTimers.push_back(Clock::current().schedule(30 + 15 * i, false, [this, alive, user, follower] {
            if (!alive.expired()) {
                requestToFollow(user, follower);
            }
        }));
    }
}
