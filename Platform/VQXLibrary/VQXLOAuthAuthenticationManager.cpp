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
    const QUrlQuery fragment(request.fragment());
    if (query.hasQueryItem(QStringLiteral("error")) || fragment.hasQueryItem(QStringLiteral("error"))) {
        return QString(QLatin1String(""));
    }
    // The authorisation code in the query, or (implicit grant) the token in the fragment.
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    return code.isEmpty() ? fragment.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded) : code;
}
