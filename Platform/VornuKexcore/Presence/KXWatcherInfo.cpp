/*
 * Reads a watcher-information document in a single forward pass and gathers the watchers listed
 * for the presence package, with their addresses cut down to a bare form. A flag follows whether
 * the reader is inside such a list, so watchers of other packages are passed over. The result is
 * all or nothing.
 */
#include "KXWatcherInfo.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

const QString WatcherInfoNamespace = QStringLiteral("urn:ietf:params:xml:ns:watcherinfo");

// Turns a URI into the bare address used for comparing watchers: " sip:user@domain;transport=tcp "
// becomes "user@domain". Text without a known scheme keeps its start and is only trimmed and cut.
QString withoutScheme(QString uri) {
    uri = uri.trimmed();
    for (const QLatin1String scheme : {QLatin1String("sips:"), QLatin1String("sip:"), QLatin1String("pres:")}) {
        if (uri.startsWith(scheme, Qt::CaseInsensitive)) {
            uri = uri.mid(scheme.size());
            break;
        }
    }
    // Parameters and headers are no part of the address of record.
    const qsizetype end = uri.indexOf(QRegularExpression(QStringLiteral("[;?>]")));
    return end < 0 ? uri : uri.left(end);
}

} // namespace

std::optional<KXWatcherInfo::Document> KXWatcherInfo::parse(const QByteArray& document) {
    QXmlStreamReader reader(document);
    Document result;
    bool isWatcherInfo = false;
    bool inPresenceList = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == QLatin1String("watcher-list")) {
            inPresenceList = false;
            continue;
        }
        if (!reader.isStartElement() || reader.namespaceUri() != WatcherInfoNamespace) {
            continue;
        }
        const auto attributes = reader.attributes();
        if (reader.name() == QLatin1String("watcherinfo")) {
            isWatcherInfo = true;
            // Any other value, or none, counts as partial, so the caller merges instead of
            // clearing what it knows.
            result.full = attributes.value(QLatin1String("state")) == QLatin1String("full");
            result.version = attributes.value(QLatin1String("version")).toInt();
        } else if (reader.name() == QLatin1String("watcher-list")) {
            inPresenceList = attributes.value(QLatin1String("package")) == QLatin1String("presence");
        } else if (reader.name() == QLatin1String("watcher") && inPresenceList) {
            Watcher watcher;
            watcher.id = attributes.value(QLatin1String("id")).toString();
            watcher.status = attributes.value(QLatin1String("status")).toString().trimmed().toLower();
            watcher.event = attributes.value(QLatin1String("event")).toString().trimmed().toLower();
            watcher.displayName = attributes.value(QLatin1String("display-name")).toString().trimmed();
            // Moves the reader on to the watcher's end tag. A child element in here is an error to
            // the reader, which makes the whole document fail below.
            watcher.address = withoutScheme(reader.readElementText());
            if (!watcher.address.isEmpty()) {
                result.watchers.append(watcher);
            }
        }
    }
    // A document that breaks off halfway yields nothing, even if watchers were already gathered; a
    // partial result marked full would wipe valid subscriptions.
    if (reader.hasError() || !isWatcherInfo) {
        return std::nullopt;
    }
    return result;
}
