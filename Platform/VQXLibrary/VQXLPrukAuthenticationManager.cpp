#include "VQXLPrukAuthenticationManager.h"

#include <QUrlQuery>

QString VQXLPrukAuthenticationManager::parseAuthenticationRedirectRequest(const QUrl& request) {
    const QUrlQuery fragment(request.fragment(QUrl::FullyEncoded));
    if (fragment.hasQueryItem(QStringLiteral("access_token"))) {
        return fragment.queryItemValue(QStringLiteral("access_token"), QUrl::FullyDecoded);
    }
    const QUrlQuery query(request);
    for (const QString& key : {QStringLiteral("token"), QStringLiteral("code")}) {
        if (query.hasQueryItem(key)) {
            return query.queryItemValue(key, QUrl::FullyDecoded);
        }
    }
    return QString(QLatin1String(""));
}
