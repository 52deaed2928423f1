/*
 * Sorts the watchers of one user's presence into pending, allowed and blocked, from two sources
 * that update() merges: the subscriptions the SIP agent notifies and the answers stored in a rules
 * document over HTTP. Notifications go straight through watcherInfoNotified() to update(). Reading
 * and changing the rules goes through a queue in which each piece of work must end in next(), or
 * the ones behind it never run. The cached document and its decisions change together, after a
 * successful read or write, and a change is always built on that cached document.
 */
#include "KXSipPresenceAccessList.h"

#include "KXHttpDigest.h"
#include "KXPresenceRules.h"
#include "KXPresenceService.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/KXU/VQX3Log.h"
#include "Platform/VornuKexcore/Internal/KXCallBackend.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>

namespace {

const QString ClassName = QStringLiteral("KXPresenceAccessControlList");
constexpr int RulesRequestTimeoutMilliseconds = 15000;
// Shared by every failure around the rules document: no server set, document unreadable, not a
// rule set, or write refused. These codes travel in KXPresenceService::ErrorDomain beside
// PublishRefusedCode, which is 1, so a new code must differ from all three.
constexpr int RulesRefusedCode = 3;
constexpr int NoWatcherCode = 2;

bool isRequest(const QString& status) {
    return status == QLatin1String("pending") || status == QLatin1String("waiting");
}

} // namespace

KXPresenceAccessControlList::Sip::Sip(std::weak_ptr<KXPresenceAccessControlList> owner, QString userAddress,
                                      RulesServer rulesServer)
    : m_owner(std::move(owner)), m_userAddress(std::move(userAddress)), m_rulesServer(std::move(rulesServer)) {}

// Kept apart from the constructor because weak_from_this() yields nothing until a shared_ptr owns
// the object. The closures hold weak pointers: the queue belongs to this object, and a strong
// pointer stored in it would keep the object alive. Without an agent the lists come from the rules
// alone.
void KXPresenceAccessControlList::Sip::start(const std::shared_ptr<KXCallBackend>& sipAgent) {
    std::weak_ptr<Sip> weak = weak_from_this();
    if (sipAgent) {
        m_watch = sipAgent->watchWatchers([weak](const QByteArray& document) {
            if (auto self = weak.lock()) {
                self->watcherInfoNotified(document);
            }
        });
    }
    // What the user answered before, from the rules the presence agent reads.
    enqueue([weak] {
        if (auto self = weak.lock()) {
            self->readRules([weak](bool) {
                // The result of the read is ignored on purpose of the flow: after a failure
                // update() still works from the subscriptions, and next() has to run either way to
                // release the queue.
                if (auto self = weak.lock()) {
                    self->update();
                    self->next();
                }
            });
        }
    });
}

// Appends the user's rules path to the root, whose trailing slashes are dropped first so that none
// is doubled. A root path of "/xcap/" and the user "user@domain" give
// "/xcap/pres-rules/users/sip:user@domain/index"; an address that already starts with "sip:" is
// taken as it is.
QUrl KXPresenceAccessControlList::Sip::rulesDocumentUrl() const {
    QUrl url = m_rulesServer.root;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QString user =
        m_userAddress.startsWith(QLatin1String("sip:")) ? m_userAddress : QStringLiteral("sip:") + m_userAddress;
    url.setPath(path + QStringLiteral("/pres-rules/users/") + user + QStringLiteral("/index"));
    return url;
}

void KXPresenceAccessControlList::Sip::watcherInfoNotified(const QByteArray& document) {
    const auto info = KXWatcherInfo::parse(document);
    if (!info) {
        VQX3Log::warn("[%@] the watcher information could not be read", ClassName);
        return;
    }
    // A full document replaces what was known, so a subscription it leaves out disappears; a
    // partial one is merged over the existing entries.
    if (info->full) {
        m_subscriptions.clear();
    }
    for (const auto& watcher : info->watchers) {
        // Lower case makes the address one key for the watchers, the subscriptions and the
        // decisions; change() lowers it the same way.
        const QString address = watcher.address.toLower();
        // Called for its effect: it records the watcher and a display name, which later calls by
        // address alone could not supply.
        watcherFor(address, watcher.displayName);
        // One address may hold several subscriptions, each under its own identifier. Without an
        // identifier the address is the key, and a later entry for it replaces the earlier one.
        const QString key = watcher.id.isEmpty() ? address : watcher.id;
        m_subscriptions.insert(key, {address, watcher.status, watcher.event});
    }
    update();
}

void KXPresenceAccessControlList::Sip::update() {
    // What each watcher's subscriptions say: a request while one waits, allowed while one
    // is active, blocked once one was rejected.
    QHash<QString, int> told; // 1 request, 2 allowed, 0 blocked
    for (const auto& subscription : std::as_const(m_subscriptions)) {
        // Stays -1 for a subscription that says nothing about the lists, such as one terminated by
        // a timeout. An address with only such subscriptions drops out of all three lists.
        int state = -1;
        if (subscription.status == QLatin1String("active")) {
            state = 2;
        } else if (isRequest(subscription.status)) {
            state = 1;
        } else if (subscription.status == QLatin1String("terminated") &&
                   subscription.event == QLatin1String("rejected")) {
            state = 0;
        }
        if (state >= 0) {
            // The highest state wins when an address has several subscriptions: one rejected (0)
            // and one pending (1) give 1, a request; one more that is active (2) makes the watcher
            // allowed. The default of -1 lets a first state of 0 through.
            told[subscription.address] = std::max(told.value(subscription.address, -1), state);
        }
    }
    QStringList pending;
    QStringList allowed;
    QStringList blocked;
    QStringList addresses = m_decisions.keys() + told.keys();
    // The keys come in hash order. Sorting gives the lists a stable order, so the comparison with
    // the previous lists below sees real changes only.
    addresses.sort();
    addresses.removeDuplicates();
    for (const QString& address : std::as_const(addresses)) {
        // A decision in the rules outranks the subscriptions: an address decided as false is
        // blocked even while a subscription of it is still active.
        if (m_decisions.contains(address)) {
            (m_decisions.value(address) ? allowed : blocked).append(address);
            continue;
        }
        switch (told.value(address)) {
        case 2:
            allowed.append(address);
            break;
        case 1:
            pending.append(address);
            break;
        // An address without a decision got here through the subscriptions, so what remains is
        // state 0, a rejection.
        default:
            blocked.append(address);
            break;
        }
    }
    auto owner = m_owner.lock();
    // Compared before the members are overwritten. All three lists are stored before the owner
    // hears of anything, so that pending(), allowed() and blocked() already give the new state
    // during a report.
    const bool listsChanged = allowed != m_allowed || blocked != m_blocked;
    const QStringList before = std::exchange(m_pending, pending);
    m_allowed = allowed;
    m_blocked = blocked;
    if (!owner) {
        return;
    }
    for (const QString& address : std::as_const(pending)) {
        // Only addresses that were not pending before are reported, so a repeated notification
        // does not announce the same request twice.
        if (!before.contains(address)) {
            owner->reportRequest(watcherFor(address), false);
        }
    }
    for (const QString& address : before) {
        // Answered requests leave through the lists; the others were withdrawn.
        if (!pending.contains(address) && !allowed.contains(address) && !blocked.contains(address)) {
            owner->reportRequest(watcherFor(address), true);
        }
    }
    if (listsChanged) {
        owner->reportWatchersChanged();
    }
}

QList<KXPresenceWatcherPtr> KXPresenceAccessControlList::Sip::watchersIn(const QStringList& addresses) const {
    QList<KXPresenceWatcherPtr> result;
    for (const QString& address : addresses) {
        if (auto watcher = m_watchers.value(address)) {
            result.append(watcher);
        } else {
            // An address known only from the rules has no stored watcher. It gets an object named
            // by its address, which this const method does not keep.
            result.append(std::make_shared<KXPresenceWatcher>(address, address));
        }
    }
    return result;
}

// Gives the stored watcher of an address, making it when there is none. One still shown by its
// address is replaced by a new object once a display name arrives; a real name already stored is
// not overwritten by a later one.
KXPresenceWatcherPtr KXPresenceAccessControlList::Sip::watcherFor(const QString& address, const QString& displayName) {
    auto& watcher = m_watchers[address];
    if (!watcher ||
        (!displayName.isEmpty() && watcher->displayName() != displayName && watcher->displayName() == address)) {
        // Without a name of its own a watcher is shown by its address.
        watcher = std::make_shared<KXPresenceWatcher>(address, displayName.isEmpty() ? address : displayName);
    }
    return watcher;
}

void KXPresenceAccessControlList::Sip::enqueue(std::function<void()> work) {
    m_queue.append(std::move(work));
    if (!m_busy) {
        next();
    }
}

// Starts the next piece of work, or marks the queue idle when none is left. Whoever finishes a
// piece of work calls this exactly once; a call while a request is still running would start a
// second one beside it.
void KXPresenceAccessControlList::Sip::next() {
    m_busy = !m_queue.isEmpty();
    if (m_busy) {
        // Taken off the list before it runs, since the work may finish at once and call next()
        // again from inside.
        m_queue.takeFirst()();
    }
}

void KXPresenceAccessControlList::Sip::send(const QByteArray& method, const QByteArray& body, Answer answer,
                                            const QByteArray& authorization) {
    if (!m_network) {
        m_network = std::make_unique<QNetworkAccessManager>();
        m_network->setAutoDeleteReplies(true);
        m_network->setTransferTimeout(RulesRequestTimeoutMilliseconds);
    }
    const QUrl url = rulesDocumentUrl();
    QNetworkRequest request(url);
    if (!m_rulesServer.trustedCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Added to the default authorities, not put in their place, so servers with publicly
        // issued certificates are still accepted.
        tls.addCaCertificates(QSslCertificate::fromData(m_rulesServer.trustedCertificates, QSsl::Pem));
        request.setSslConfiguration(tls);
    }
    if (!body.isEmpty()) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/auth-policy+xml"));
    }
    if (!authorization.isEmpty()) {
        request.setRawHeader(QByteArrayLiteral("Authorization"), authorization);
    }
    QNetworkReply* reply = m_network->sendCustomRequest(request, method, body);
    std::weak_ptr<Sip> weak = weak_from_this();
    QObject::connect(
        reply, &QNetworkReply::finished, m_network.get(),
        [weak, reply, method, body, url, answer = std::move(answer), retried = !authorization.isEmpty()] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Becomes 0 when no HTTP response arrived, as on a timeout; change() then reports the
            // network's error text in place of a status.
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The account's digest answers the challenge once; a second one means it was refused.
            const QByteArray challenge = reply->rawHeader(QByteArrayLiteral("WWW-Authenticate"));
            if (status == 401 && !retried && !self->m_rulesServer.password.isEmpty()) {
                // The digest covers the method and the path, so it has to be computed for this
                // very request, with the path encoded as it is sent.
                const QByteArray authorization =
                    KXHttpDigest::authorization(challenge, self->m_rulesServer.userName, self->m_rulesServer.password,
                                                method, url.path(QUrl::FullyEncoded).toUtf8());
                if (!authorization.isEmpty()) {
                    self->send(method, body, answer, authorization);
                    return;
                }
                // The password never goes as it is, only into a digest.
                VQX3Log::error("[%@] the rules server asks for no digest; the password is not sent", ClassName);
            }
            answer(status, reply->readAll(), reply->errorString());
        });
}

void KXPresenceAccessControlList::Sip::readRules(std::function<void(bool)> done) {
    if (m_rulesServer.root.isEmpty()) {
        // Runs done before this method returns, unlike the answers that come over the network.
        done(false);
        return;
    }
    std::weak_ptr<Sip> weak = weak_from_this();
    send(QByteArrayLiteral("GET"), QByteArray(),
         [weak, done = std::move(done)](int status, const QByteArray& document, const QString&) {
             auto self = weak.lock();
             if (!self) {
                 return;
             }
             if (status == 404) {
                 // No rules yet: nobody answered.
                 self->m_rulesDocument = QByteArray();
                 self->m_decisions.clear();
                 done(true);
                 return;
             }
             // Any status but 200 counts as unreadable, as does a body that holds no decisions to
             // parse. The document and decisions of an earlier read then stay in place.
             const auto decisions = status == 200 ? KXPresenceRules::decisions(document) : std::nullopt;
             if (!decisions) {
                 VQX3Log::warn("[%@] the presence rules could not be read (%d)", ClassName, status);
                 done(false);
                 return;
             }
             self->m_rulesDocument = document;
             self->m_decisions = *decisions;
             done(true);
         });
    return;
}

// Queues one rewrite of the rules: read the document if none is cached, put the watcher's answer
// into it, send it, and keep the result once the server accepts it. The completion handler runs
// later on the main thread, before update() brings a successful answer into the lists.
void KXPresenceAccessControlList::Sip::change(const KXPresenceWatcherPtr& watcher, bool allow,
                                              CompletionHandler completionHandler) {
    std::weak_ptr<Sip> weak = weak_from_this();
    // The one way out for queued work. It passes on the result, refreshes the lists on success and
    // only then frees the queue, so the next change starts from the finished state of this one.
    auto finish = [weak, completionHandler](const std::optional<Error>& error) {
        dispatchMain([weak, completionHandler, error] {
            if (completionHandler) {
                completionHandler(error);
            }
            if (auto self = weak.lock()) {
                if (!error) {
                    self->update();
                }
                self->next();
            }
        });
    };
    if (!watcher) {
        // This call never entered the queue, so it must not go through finish, whose next() would
        // start waiting work while another request may be running.
        dispatchMain([completionHandler] {
            if (completionHandler) {
                completionHandler(Error(KXPresenceService::ErrorDomain, NoWatcherCode, QStringLiteral("No watcher")));
            }
        });
        return;
    }
    const QString address = watcher->presenceAddress().toLower();
    auto write = [weak, address, allow, finish] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto document =
            KXPresenceRules::withWatcher(self->m_rulesDocument.value_or(QByteArray()), address, allow);
        if (!document) {
            finish(Error(KXPresenceService::ErrorDomain, RulesRefusedCode,
                         QStringLiteral("The presence rules on the server are not a rule set")));
            return;
        }
        self->send(QByteArrayLiteral("PUT"), *document,
                   [weak, address, allow, finish, written = *document](int status, const QByteArray&,
                                                                       const QString& errorString) {
                       auto self = weak.lock();
                       if (status != 200 && status != 201) {
                           VQX3Log::error("[%@] the presence rules were not written (%d)", ClassName, status);
                           // Read again before the next change: the server's copy may differ.
                           if (self) {
                               // With the cache empty, the next change goes through readRules()
                               // before it writes.
                               self->m_rulesDocument.reset();
                           }
                           finish(Error(KXPresenceService::ErrorDomain, RulesRefusedCode,
                                        status
                                            ? QStringLiteral("The server refused the presence rules (%1)").arg(status)
                                            : errorString));
                           return;
                       }
                       if (self) {
                           // The cache and the decision change only after the server took the
                           // document, so a refused write leaves the lists as they were.
                           self->m_rulesDocument = written;
                           self->m_decisions.insert(address, allow);
                       }
                       finish(std::nullopt);
                   });
    };
    enqueue([weak, write, finish] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (self->m_rulesServer.root.isEmpty()) {
            finish(Error(KXPresenceService::ErrorDomain, RulesRefusedCode, QStringLiteral("No presence rules server")));
            return;
        }
        // Changes in a row share the cached document: after one successful read, two changes cost
        // two PUT requests and no further GET.
        if (self->m_rulesDocument) {
            write();
            return;
        }
        // The rules of other programs stay: the document is read before it is changed.
        self->readRules([write, finish](bool read) {
            if (read) {
                write();
            } else {
                finish(Error(KXPresenceService::ErrorDomain, RulesRefusedCode,
                             QStringLiteral("The presence rules could not be read")));
            }
        });
    });
}
