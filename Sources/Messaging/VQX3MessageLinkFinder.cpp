/*
 * Finds web and mail links in message text and opens them. findLinks turns each match into a
 * complete URL and keeps it only if isAllowedLink accepts it; openLink applies the same test
 * again, so a URL from elsewhere meets the same rule. The background form runs findLinks on
 * another thread and delivers on the main one.
 */
#include "VQX3MessageLinkFinder.h"

#include "Platform/Foundation/SharedInstances.h"

#include "Platform/Foundation/Dispatch.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace {
std::function<bool(const QUrl&)>& linkOpener() {
    static SharedSlot<std::function<bool(const QUrl&)>> opener;
    return *opener;
}
} // namespace

void VQX3MessageLinkFinder::setLinkOpener(std::function<bool(const QUrl&)> opener) { linkOpener() = std::move(opener); }

// False means either that the link was refused or that the opener reported failure.
bool VQX3MessageLinkFinder::openLink(const QUrl& url) {
    if (!isAllowedLink(url)) {
        return false;
    }
    return linkOpener() ? linkOpener()(url) : QDesktopServices::openUrl(url);
}

// A scheme alone is not enough: a web link needs a host and a mail link an address after
// "mailto:".
bool VQX3MessageLinkFinder::isAllowedLink(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("mailto")) {
        return !url.path().isEmpty();
    }
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QList<VQX3MessageLinkFinder::Link> VQX3MessageLinkFinder::findLinks(const QString& text) {
    // Web addresses with or without their scheme, and mail addresses; a trailing
    // punctuation mark belongs to the sentence, not to the link.
    static const QRegularExpression pattern(
        QStringLiteral(
            R"((?:(?:https?://|www\.)[^\s<>"]+)|(?:mailto:)?[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Link> links;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        QString found = match.captured(0);
        qsizetype start = match.capturedStart(0);
        // Part of a longer word with a scheme of its own ("vornu:call?x@y.z"): not a link.
        if (start > 0 && !text.at(start - 1).isSpace() && text.at(start - 1) != QLatin1Char('(')) {
            continue;
        }
        // Only the end is trimmed, so start stays valid: a 20-character match ending in ")."
        // becomes 18 characters long.
        while (!found.isEmpty() && QStringLiteral(".,;:!?)]'").contains(found.back())) {
            found.chop(1);
        }
        QString target = found;
        if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
            target.prepend(QStringLiteral("https://"));
        } else if (!target.contains(QLatin1String("://")) &&
                   !target.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
            target.prepend(QStringLiteral("mailto:"));
        }
        const QUrl url(target, QUrl::StrictMode);
        if (url.isValid() && isAllowedLink(url)) {
            links.append({start, found.size(), url});
        }
    }
    return links;
}

void VQX3MessageLinkFinder::findLinksInBackground(const QString& text, std::function<void(const QList<Link>&)> found) {
    // The lambda is mutable so that found can be moved onward instead of copied. found must not be
    // empty, and it has to check for itself that what it refers to still exists.
    dispatchGlobal([text, found = std::move(found)]() mutable {
        auto links = findLinks(text);
        dispatchMain([links = std::move(links), found = std::move(found)] { found(links); });
    });
}
