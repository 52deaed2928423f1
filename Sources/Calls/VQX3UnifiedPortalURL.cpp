#include "VQX3UnifiedPortalURL.h"

#include <QString>

namespace VQX3UnifiedPortal {

QUrl validUnifiedPortalURL(const QString& text) {
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QUrl();
    }
    if (!trimmed.contains(QStringLiteral("://"))) {
        trimmed.prepend(QStringLiteral("https://"));
    }
    QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        return QUrl();
    }
    url.setScheme(scheme);
    url.setHost(url.host().toLower());
    url.setQuery(QString());
    url.setFragment(QString());
    url.setUserInfo(QString());
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path);
    return url;
}

QUrl validUnifiedPortalURL(const QUrl& url) { return url.isEmpty() ? QUrl() : validUnifiedPortalURL(url.toString()); }

} // namespace VQX3UnifiedPortal
