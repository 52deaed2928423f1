#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// The links in a message's text. Only web pages (http, https, or a "www." address)
// and mail addresses (mailto) become links: text that names any other scheme, this
// program's own included, stays plain text, so a received message can never make a
// click call, reconfigure or open a local file. The search runs off the main thread.
class VQX3MessageLinkFinder {
public:
    struct Link {
        qsizetype start = 0;
        qsizetype length = 0;
        QUrl url;
        bool operator==(const Link& other) const = default;
    };

    // The links of the text, in order (a pure function, safe on any thread).
    static QList<Link> findLinks(const QString& text);
    // Finds the links on the thread pool and hands them back on the main thread.
    static void findLinksInBackground(const QString& text, std::function<void(const QList<Link>&)> found);
    // Whether a link of that target may be opened at all.
    static bool isAllowedLink(const QUrl& url);
    // Opens an allowed link with the desktop (or the replacement); refuses the others.
    static bool openLink(const QUrl& url);
    static void setLinkOpener(std::function<bool(const QUrl&)> opener);
};
