/*
 * Fetches an RSS update feed over https, turns it into a list of items and passes the outcome to a
 * delegate, which picks the update to offer. Both public check calls meet in check(), which starts
 * one request and returns; finish() takes the reply later from the Qt event loop, parses it and
 * reports. The state they share is m_reply: while it is set, a second check is dropped and the
 * destructor knows what to cancel. The delegate is held weakly and locked anew at each stage, so
 * it may vanish between request and result.
 */
#include "AppcastUpdater.h"

#include "TlsTrust.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/UserDefaults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QXmlStreamReader>

namespace {

// Hands out a reference to the stored pointer itself, so that sharedUpdater() can fill it in place
// on first use.
std::shared_ptr<AppcastUpdater>& sharedUpdaterSlot() {
    static SharedSlot<std::shared_ptr<AppcastUpdater>> slot;
    return *slot;
}

// Cuts a version into runs of digits and runs of other text; dots, hyphens, underscores, plus
// signs and spaces only separate. "1.10b2" gives "1", "10", "b", "2".
QStringList versionPieces(const QString& version) {
    static const QRegularExpression pieces(QStringLiteral("\\d+|[^\\d.\\-_+\\s]+"));
    QStringList result;
    auto matches = pieces.globalMatch(version.trimmed());
    while (matches.hasNext()) {
        result << matches.next().captured(0);
    }
    return result;
}

} // namespace

AppcastUpdater::AppcastUpdater() : m_network(std::make_unique<QNetworkAccessManager>()) {
    m_network->setStrictTransportSecurityEnabled(true);
}

AppcastUpdater::~AppcastUpdater() {
    // The disconnect has to come first: abort() emits finished() at once, which would otherwise
    // call finish() on an object that is being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

std::shared_ptr<AppcastUpdater> AppcastUpdater::sharedUpdater() {
    if (!sharedUpdaterSlot()) {
        sharedUpdaterSlot() = std::make_shared<AppcastUpdater>();
    }
    return sharedUpdaterSlot();
}

QDateTime AppcastUpdater::lastUpdateCheckDate() const {
    return UserDefaults::standardUserDefaults().dateForKey(LastCheckDateKey);
}

// The list only grows. check() passes it on with each request it starts, so additions count from
// the next check.
void AppcastUpdater::addTrustedCertificates(const QList<QSslCertificate>& certificates) {
    m_trusted << certificates;
    // Connections made under the earlier trust are not reused.
    m_network->clearConnectionCache();
    m_network->clearAccessCache();
}

void AppcastUpdater::checkForUpdates() { check(true); }

void AppcastUpdater::checkForUpdatesInBackground() { check(false); }

void AppcastUpdater::check(bool userInitiated) {
    // A check asked for while one is running is dropped without a callback; the running one
    // reports with its own userInitiated flag.
    if (m_reply) {
        return;
    }
    auto owner = delegate();
    const QUrl feed(owner ? owner->feedURLStringForUpdater(*this) : QString());
    if (!feed.isValid() || feed.scheme() != QLatin1String("https")) {
        if (owner) {
            owner->updaterDidAbortWithError(*this,
                                            feed.isEmpty()
                                                ? QStringLiteral("No appcast feed is configured")
                                                : QStringLiteral("The appcast feed must be an https address"),
                                            userInitiated);
        }
        return;
    }
    QNetworkRequest request(feed);
    // This limits the time without any data, not the whole transfer: a slow but steady download
    // may take longer than 30 seconds.
    request.setTransferTimeout(TransferTimeoutMs);
    // As the feed starts out on https, a redirect to plain http ends the request with an error
    // instead of being followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    TlsTrust::trustExtraCertificates(reply, m_trusted);
    // More than 4 MiB (4194304 bytes) cancels the transfer. abort() makes the reply finish with an
    // error, so finish() still runs, clears m_reply and tells the delegate.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > MaximumFeedBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finish(reply, userInitiated); });
}

void AppcastUpdater::finish(QNetworkReply* reply, bool userInitiated) {
    // Cleared before any callback, so a delegate may start the next check from inside one. The
    // reply itself is deleted later because its own finished() signal is still being delivered.
    m_reply = nullptr;
    reply->deleteLater();
    // The locked pointer keeps the delegate alive through all the callbacks below.
    auto owner = delegate();
    if (reply->error() != QNetworkReply::NoError) {
        if (owner) {
            owner->updaterDidAbortWithError(*this, reply->errorString(), userInitiated);
        }
        return;
    }
    QString failure;
    const auto items = parseAppcast(reply->readAll(), &failure);
    // The date is stored once a response has been read, even when it does not parse or the
    // delegate is gone; a network error leaves the earlier date.
    UserDefaults::standardUserDefaults().setObject(LastCheckDateKey, QDateTime::currentDateTimeUtc());
    if (!owner) {
        return;
    }
    if (!items) {
        owner->updaterDidAbortWithError(*this, failure, userInitiated);
        return;
    }
    owner->updaterDidFinishLoadingAppcast(*this, *items);
    // The updater does no filtering by version or system itself: the choice is the delegate's, and
    // an item without a version string counts as no update.
    const AppcastItem best = owner->bestValidUpdateInAppcast(*items, *this);
    if (best.isEmpty()) {
        owner->updaterDidNotFindUpdate(*this, userInitiated);
    } else {
        owner->updaterDidFindValidUpdate(*this, best, userInitiated);
    }
}

// Walks the XML once. The optional item is set from an item's start tag to its end tag, so
// channel-level elements are ignored. Elements and attributes are matched without their namespace
// prefix.
std::optional<QList<AppcastItem>> AppcastUpdater::parseAppcast(const QByteArray& data, QString* errorMessage) {
    QXmlStreamReader xml(data);
    QList<AppcastItem> items;
    std::optional<AppcastItem> item;
    bool inTags = false;
    bool sawChannel = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            // No entities from outside.
            xml.raiseError(QStringLiteral("A document type declaration is not accepted"));
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("channel")) {
                sawChannel = true;
            } else if (name == QLatin1String("item")) {
                item = AppcastItem();
            } else if (item && name == QLatin1String("tags")) {
                inTags = true;
            } else if (item && inTags) {
                // Inside "tags" the element's name is the tag, not its text:
                // <tags><critical/></tags> gives "critical". This branch precedes the ones below
                // so that a tag named like a field does not set that field.
                item->tags << name;
            } else if (item && name == QLatin1String("enclosure")) {
                for (const QXmlStreamAttribute& attribute : xml.attributes()) {
                    const QString key = attribute.name().toString();
                    const QString value = attribute.value().toString();
                    // The prefix keeps an attribute such as "version" apart from an element of the
                    // same name in the dictionary.
                    item->propertiesDictionary.insert(QStringLiteral("enclosure.") + key, value);
                    if (key == QLatin1String("version")) {
                        item->versionString = value;
                    } else if (key == QLatin1String("shortVersionString")) {
                        item->displayVersionString = value;
                    } else if (key == QLatin1String("os")) {
                        item->operatingSystem = value;
                    } else if (key == QLatin1String("url")) {
                        item->fileURL = QUrl(value);
                    }
                }
            } else if (item) {
                // This also consumes the element's end tag and all its children, so the loop never
                // sees them. Nested markup adds its text instead of raising an error.
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                item->propertiesDictionary.insert(name, text);
                if (name == QLatin1String("title")) {
                    item->title = text;
                } else if (name == QLatin1String("description")) {
                    item->itemDescription = text;
                } else if (name == QLatin1String("link")) {
                    item->infoURL = QUrl(text.trimmed());
                } else if (name == QLatin1String("releaseNotesLink")) {
                    item->releaseNotesURL = QUrl(text.trimmed());
                } else if (name == QLatin1String("minimumSystemVersion")) {
                    item->minimumSystemVersion = text;
                } else if (name == QLatin1String("version") && item->versionString.isEmpty()) {
                    item->versionString = text.trimmed();
                } else if (name == QLatin1String("shortVersionString") && item->displayVersionString.isEmpty()) {
                    item->displayVersionString = text.trimmed();
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.name().toString();
            if (name == QLatin1String("tags")) {
                inTags = false;
            } else if (name == QLatin1String("item") && item) {
                // Decided at the end tag because the display version may come after the version.
                if (item->displayVersionString.isEmpty()) {
                    item->displayVersionString = item->versionString;
                }
                items << *item;
                item.reset();
            }
        }
    }
    // Any XML error, a truncated document included, drops the items already read. A well-formed
    // feed with a channel but no items gives an empty list, not nullopt.
    if (xml.hasError() || !sawChannel) {
        if (errorMessage) {
            *errorMessage = xml.hasError() ? xml.errorString() : QStringLiteral("Not an appcast feed");
        }
        return std::nullopt;
    }
    return items;
}

int AppcastUpdater::compareVersions(const QString& a, const QString& b) {
    const QStringList left = versionPieces(a);
    const QStringList right = versionPieces(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        // The shorter version is padded with "0": "1.0b" against "1.0" ends by comparing "b" with
        // "0" and is older.
        const QString x = i < left.size() ? left.at(i) : QStringLiteral("0");
        const QString y = i < right.size() ? right.at(i) : QStringLiteral("0");
        bool xNumber = false;
        bool yNumber = false;
        // Numeric comparison puts "1.9" before "1.10". A digit run too large for 64 bits fails to
        // convert and is handled as text.
        const qulonglong xValue = x.toULongLong(&xNumber);
        const qulonglong yValue = y.toULongLong(&yNumber);
        if (xNumber && yNumber) {
            if (xValue != yValue) {
                return xValue < yValue ? -1 : 1;
            }
            continue;
        }
        // A number is newer than text at the same place ("1.0" after "1.0b").
        if (xNumber != yNumber) {
            return xNumber ? 1 : -1;
        }
        const int text = QString::compare(x, y, Qt::CaseInsensitive);
        if (text != 0) {
            return text < 0 ? -1 : 1;
        }
    }
    return 0;
}
