#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Who watches a resource, as a SIP presence agent tells its owner in a watcher-information
// document (RFC 3858, event "presence.winfo" of RFC 3857).
namespace KXWatcherInfo {

struct Watcher {
    QString id;          // the subscription's identifier
    QString address;     // "user@domain", the watcher's address of record without its scheme
    QString displayName; // empty when the document names none
    QString status;      // "pending", "waiting", "active" or "terminated"
    QString event;       // what changed the status: "subscribe", "approved", "rejected", "timeout", ...
};

struct Document {
    bool full = false; // true: the whole list; false: only the subscriptions that changed
    int version = 0;
    QList<Watcher> watchers;
};

// The document's watchers of the presence package; nothing when it is no watcher-information document.
std::optional<Document> parse(const QByteArray& document);

} // namespace KXWatcherInfo
