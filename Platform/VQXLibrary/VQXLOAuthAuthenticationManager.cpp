#include "VQXLOAuthAuthenticationManager.h"

#include <QUrlQuery>

QString VQXLOAuthAuthenticationManager::parseAuthenticationRedirectRequest(const QUrl& request,
                                                                           const QUrl& locationUri) {
    if (!request.isValid() || !locationUri.isValid() ||
        request.scheme().compare(locationUri.scheme(), Qt::CaseInsensitive) != 0 ||
        request.host().compare(locationUri.host(), Qt::CaseInsensitive) != 0 || request.port() != locationUri.port() ||
        request.path() != locationUri.path()) {
        return QString(QLatin1String(""));
    }
    const QUrlQuery query(request);
    if (query.hasQueryItem(QStringLiteral("error"))) {
        return QString(QLatin1String(""));
    }
    return query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
}
