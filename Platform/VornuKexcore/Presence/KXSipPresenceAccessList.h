#pragma once

#include "KXPresenceAccessControlList.h"
#include "KXWatcherInfo.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QSet>

#include <memory>

class QNetworkReply;

// The access list of a user of a real SIP server. The watchers of the user's presence come
// from the presence agent's watcher information (a "presence.winfo" subscription to the
// user's own address through the SIP agent): a pending or waiting subscription is a
// request (a watcher that stopped asking stays waiting while the server keeps it), an
// active one an allowed watcher, one rejected a blocked watcher, and a request the server
// drops (no longer listed, or ended otherwise) was withdrawn. Allowing or blocking a watcher rewrites
// the user's authorization rules (RFC 5025) on the XCAP server that the presence agent
// reads; the rules' answers count before the watcher information's. One request to the
// rules server runs at a time; answers come later on the main thread.
class KXPresenceAccessControlList::Sip : public std::enable_shared_from_this<KXPresenceAccessControlList::Sip> {
public:
    // The server holds every new watcher until the user answers.
    static constexpr int ConfirmPolicy = 2;

    Sip(std::weak_ptr<KXPresenceAccessControlList> owner, QString userAddress, RulesServer rulesServer);
    void start(const std::shared_ptr<KXCallBackend>& sipAgent);

    QList<KXPresenceWatcherPtr> pending() const { return watchersIn(m_pending); }
    QList<KXPresenceWatcherPtr> allowed() const { return watchersIn(m_allowed); }
    QList<KXPresenceWatcherPtr> blocked() const { return watchersIn(m_blocked); }
    void change(const KXPresenceWatcherPtr& watcher, bool allow, CompletionHandler completionHandler);

    // The rules document's address on the XCAP server.
    QUrl rulesDocumentUrl() const;

private:
    struct Subscription {
        QString address;
        QString status;
        QString event;
    };
    void watcherInfoNotified(const QByteArray& document);
    // Works out the three lists again and tells the delegates what changed.
    void update();
    QList<KXPresenceWatcherPtr> watchersIn(const QStringList& addresses) const;
    KXPresenceWatcherPtr watcherFor(const QString& address, const QString& displayName = QString());
    // Requests to the rules server, one after the other.
    void enqueue(std::function<void()> work);
    void next();
    // Sends the request to the rules document and answers the server's digest challenge once.
    using Answer = std::function<void(int status, const QByteArray& body, const QString& errorString)>;
    void send(const QByteArray& method, const QByteArray& body, Answer answer,
              const QByteArray& authorization = QByteArray());
    // Reads the rules document; done(false) when it cannot be read.
    void readRules(std::function<void(bool)> done);

    std::weak_ptr<KXPresenceAccessControlList> m_owner;
    QString m_userAddress;
    RulesServer m_rulesServer;
    std::shared_ptr<void> m_watch;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // Each watcher is one object for as long as the list lives, by its address.
    QHash<QString, KXPresenceWatcherPtr> m_watchers;
    // The subscriptions the watcher information told of, by identifier.
    QHash<QString, Subscription> m_subscriptions;
    // The rules document as last read or written, and its answers by address.
    std::optional<QByteArray> m_rulesDocument;
    QHash<QString, bool> m_decisions;
    QStringList m_pending;
    QStringList m_allowed;
    QStringList m_blocked;
    QList<std::function<void()>> m_queue;
    bool m_busy = false;
};
