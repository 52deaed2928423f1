#pragma once

#include "KXPresence.h"

#include "Platform/Foundation/Error.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class KXCallBackend;
class KXPresenceAccessControlList;

class KXPresenceAccessControlDelegate {
public:
    virtual ~KXPresenceAccessControlDelegate() = default;
    virtual void presenceAccessControlListDidChangeAllowedWatchers(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                   const QList<KXPresenceWatcherPtr>&,
                                                                   const QList<KXPresenceWatcherPtr>&) {}
    virtual void presenceAccessControlListDidChangeACLPolicy(const std::shared_ptr<KXPresenceAccessControlList>&, int) {
    }
};

class KXPresenceWatcherRequestDelegate {
public:
    virtual ~KXPresenceWatcherRequestDelegate() = default;
    virtual void
    presenceAccessControlListDidReceiveRequestFromPresenceWatcher(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                  const KXPresenceWatcherPtr&) {}
    virtual void
    presenceAccessControlListDidCancelRequestFromPresenceWatcher(const std::shared_ptr<KXPresenceAccessControlList>&,
                                                                 const KXPresenceWatcherPtr&) {}
};

// The server's list of who may see the user's presence: the policy, the allowed and
// blocked watchers, and the requests not yet answered. Answers and callbacks come
// later on the main thread.
class KXPresenceAccessControlList : public std::enable_shared_from_this<KXPresenceAccessControlList> {
public:
    using CompletionHandler = std::function<void(const std::optional<Error>&)>;

    explicit KXPresenceAccessControlList(QString userAddress) : m_userAddress(std::move(userAddress)) {}

    int presenceACLPolicy() const;
    QList<KXPresenceWatcherPtr> allowedPresenceWatchers() const;
    QList<KXPresenceWatcherPtr> blockedPresenceWatchers() const;

    // A new delegate hears, later, of the allowed and blocked watchers as they stand.
    void setPresenceAccessControlDelegate(std::weak_ptr<KXPresenceAccessControlDelegate> delegate);
    std::shared_ptr<KXPresenceAccessControlDelegate> presenceAccessControlDelegate() const {
        return m_accessDelegate.lock();
    }
    // A new delegate hears, later, of every request still open on the server.
    void setPresenceWatcherRequestDelegate(std::weak_ptr<KXPresenceWatcherRequestDelegate> delegate);
    std::shared_ptr<KXPresenceWatcherRequestDelegate> presenceWatcherRequestDelegate() const {
        return m_requestDelegate.lock();
    }
    bool hasDelegates() const { return !m_accessDelegate.expired() || !m_requestDelegate.expired(); }

    void allowPresenceWatcher(const KXPresenceWatcherPtr& watcher, CompletionHandler completionHandler);
    void blockPresenceWatcher(const KXPresenceWatcherPtr& watcher, CompletionHandler completionHandler);

    // --- The service's side ---
    // Where a user of a real SIP server keeps the authorization rules (XCAP, RFC 4825), and
    // as whom: the SIP account's digest name and password.
    struct RulesServer {
        QUrl root; // the XCAP root ("https://host:port/xcap-root")
        QString userName;
        QString password;
        QByteArray trustedCertificates; // PEM, trusted besides the system's authorities
    };
    // Over a real SIP server: the watchers come from the presence agent's watcher
    // information (through the SIP agent) and the answers go to the rules document it reads.
    void useSipServer(const std::shared_ptr<KXCallBackend>& sipAgent, RulesServer rulesServer);
    void reportRequest(const KXPresenceWatcherPtr& watcher, bool cancelled);
    void reportWatchersChanged();
    void reportPolicyChanged(int policy);

private:
    class Sip;
    void change(const KXPresenceWatcherPtr& watcher, bool allow, CompletionHandler completionHandler);

    QString m_userAddress;
    std::weak_ptr<KXPresenceAccessControlDelegate> m_accessDelegate;
    std::weak_ptr<KXPresenceWatcherRequestDelegate> m_requestDelegate;
    std::shared_ptr<Sip> m_sip;
};
