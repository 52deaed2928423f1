#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

// The user's presence authorization rules (RFC 5025 over the common policy of RFC 4745),
// the document a SIP presence agent reads to decide what a watcher receives.
namespace KXPresenceRules {

// Who the rules answer, by address ("user@domain", no scheme): true allowed, false
// blocked. Watchers the rules leave to be confirmed, or name nowhere, are absent.
// Nothing when the document is no rule set.
std::optional<QHash<QString, bool>> decisions(const QByteArray& document);

// The document with the watcher ("user@domain") allowed or blocked: the watcher leaves
// every rule that named it (a rule left naming nobody goes), and joins this program's
// rule for allowed or for blocked watchers; the other rules stay as they were. An empty
// document starts a new rule set. Nothing when the document is not empty and no rule set,
// so that another program's document is never overwritten.
std::optional<QByteArray> withWatcher(const QByteArray& document, const QString& watcher, bool allow);

} // namespace KXPresenceRules
