#pragma once

#include "Platform/Simulation/Storage/SimulatedStateFile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A presence as the simulated server holds it for one user.
struct SimulatedPresence {
    int manualState = 0;
    int overallState = 2;
    int calendarState = 0;
    QDateTime calendarEndDate;
    QString note;
    int locationMode = 0;
};

// A person who follows, or asks to follow, a user's presence.
struct SimulatedWatcher {
    QString presenceAddress;
    QString displayName;
};

// What the server tells the client of one signed-in user. Calls come inside the
// control or client call that caused them; the SDK stand-in defers them.
class SimulatedPresenceListener {
public:
    virtual ~SimulatedPresenceListener() = default;
    virtual void availabilityChanged(bool) {}
    virtual void selfPresenceChanged(const SimulatedPresence&) {}
    virtual void watcherRequested(const SimulatedWatcher&) {}
    virtual void watcherRequestCancelled(const SimulatedWatcher&) {}
    virtual void watchersChanged(const QList<SimulatedWatcher>&, const QList<SimulatedWatcher>&) {}
    virtual void policyChanged(int) {}
    // The presence of another user (by address) changed.
    virtual void contactPresenceChanged(const QString&, const SimulatedPresence&) {}
};

// The deployment's presence server: the published presence of every user, the
// access list of each (policy, allowed, blocked and pending watchers), and the
// control API tests script it with, failure injection included.
class SimulatedPresenceServer {
public:
    // Publishes the client's presence; the answer is an error text when refused
    // (empty on success). A refused publish leaves the stored presence unchanged.
    QString publish(const QString& user, const SimulatedPresence& presence);
    // Answers an allow (true) or block (false) of a watcher; empty on success.
    QString setWatcherAllowed(const QString& user, const QString& watcherAddress, bool allowed);

    void addListener(const QString& user, const std::shared_ptr<SimulatedPresenceListener>& listener);
    void removeListener(const QString& user, const SimulatedPresenceListener* listener);

    // A client follows (or stops following) the presence of another user's address:
    // the listener hears that address's changes. The answer is an error text when
    // refused (empty on success); a refused request changes nothing.
    QString subscribeToContact(const QString& address, const std::shared_ptr<SimulatedPresenceListener>& listener);
    QString unsubscribeFromContact(const QString& address, const SimulatedPresenceListener* listener);
    // How many client subscriptions follow the address (case-insensitive).
    int contactSubscriptionCount(const QString& address) const;

    bool isAvailable(const QString& user) const;
    SimulatedPresence presenceOf(const QString& user) const;
    bool hasPresence(const QString& user) const { return m_users.contains(user) && m_users[user].hasPresence; }
    int policy(const QString& user) const;
    QList<SimulatedWatcher> allowedWatchers(const QString& user) const;
    QList<SimulatedWatcher> blockedWatchers(const QString& user) const;
    QList<SimulatedWatcher> pendingWatchers(const QString& user) const;
    int publishCount(const QString& user) const { return m_users.value(user).publishCount; }
    // Whether the user's clients may offer the automatic presence mode (yes unless
    // the control API says otherwise).
    bool isAutomaticModeAllowed(const QString& user) const { return m_users.value(user).automaticModeAllowed; }
    // The longest note the server takes with a presence, in characters.
    int noteMaxTextLength(const QString& user) const { return m_users.value(user).noteMaxTextLength; }

    // --- Control API ---------------------------------------------------------------
    // Keeps what users publish (the presence they chose, its note and location) and
    // their answers to watchers in the file from now on: what it holds replaces that in
    // memory; without a file yet, what is in memory is written to it.
    void keepPublishedIn(const QString& path);
    // The service is available to the user by default; making it unavailable and
    // back tells the user's clients.
    void setAvailable(const QString& user, bool available);
    // The next count publishes of the user are refused with that text.
    void refuseNextPublishes(const QString& user, int count, const QString& reason = QStringLiteral("Refused"));
    // The next count allow or block requests of the user are refused.
    void refuseNextWatcherChanges(const QString& user, int count);
    // The next count subscribe or unsubscribe requests for other users' presence are
    // refused with that text.
    void refuseNextContactSubscriptionChanges(int count, const QString& reason = QStringLiteral("Refused"));
    void requestToFollow(const QString& user, const SimulatedWatcher& watcher);
    void cancelRequestToFollow(const QString& user, const QString& watcherAddress);
    void setPolicy(const QString& user, int policy);
    // The user's deployment offers the automatic presence mode or not; the length of
    // the longest note it keeps. Clients read both when their service next asks.
    void setAutomaticModeAllowed(const QString& user, bool allowed) { m_users[user].automaticModeAllowed = allowed; }
    void setNoteMaxTextLength(const QString& user, int length) { m_users[user].noteMaxTextLength = length; }
    // Another user's presence changes: every listening client hears it.
    void setPresence(const QString& user, const SimulatedPresence& presence);
    // The demo's colleagues: each shows a presence, one changes it every 20 s, and
    // two of them ask to follow the user after 30 and 45 s, unless the user answered
    // them before.
    void startDemoActivity(const QString& user, const QList<SimulatedWatcher>& colleagues);

private:
    void savePublished() const;

    struct UserState {
        bool available = true;
        bool hasPresence = false;
        bool published = false; // the presence is the user's own choice
        SimulatedPresence presence;
        int policy = 2;
        QList<SimulatedWatcher> allowed;
        QList<SimulatedWatcher> blocked;
        QList<SimulatedWatcher> pending;
        int refusePublishes = 0;
        QString refuseReason;
        int refuseWatcherChanges = 0;
        int publishCount = 0;
        bool automaticModeAllowed = true;
        int noteMaxTextLength = 255;
    };
    struct Entry {
        QString user;
        std::weak_ptr<SimulatedPresenceListener> listener;
    };
    std::vector<std::shared_ptr<SimulatedPresenceListener>> listenersOf(const QString& user) const;
    std::vector<std::shared_ptr<SimulatedPresenceListener>> allListeners() const;

    QHash<QString, UserState> m_users;
    // Contact subscriptions: the followed address (case-folded) of each listener; one
    // whose client is gone no longer counts.
    std::vector<std::pair<QString, std::weak_ptr<SimulatedPresenceListener>>> m_contactSubscriptions;
    int m_refuseSubscriptionChanges = 0;
    QString m_refuseSubscriptionReason;
    std::vector<Entry> m_listeners;
    // Ends the demo's timers' work when the server is replaced.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::vector<std::shared_ptr<class ScheduledTimer>> m_demoTimers;
    SimulatedStateFile m_file;
};
