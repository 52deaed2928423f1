#include "VQX3RichObjectsDescriptions.h"

#include "Platform/Foundation/CocoaFormat.h"

#include <QNetworkRequest>
#include <QUrl>

namespace VQX3RichObjectsDescriptions {

namespace {

const QString Mask = QStringLiteral("*****");

QString describeURL(const QUrl& url) {
    return cocoaFormat(QStringLiteral("{ URL='%@' }"), url.isEmpty() ? QVariant() : QVariant(maskedURLString(url)));
}

} // namespace

QString maskedURLString(const QUrl& url) {
    QUrl masked = url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
    QString text = masked.toString(QUrl::FullyEncoded);
    if (url.hasQuery()) {
        // A piece without "=" may be a bare value; only names before "=" show.
        QStringList pieces = url.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (QString& piece : pieces) {
            if (piece.isEmpty()) {
                continue;
            }
            const qsizetype equals = piece.indexOf(QLatin1Char('='));
            piece = equals < 0 ? Mask : piece.left(equals + 1) + Mask;
        }
        text += QLatin1Char('?') + pieces.join(QLatin1Char('&'));
    }
    if (url.hasFragment()) {
        text += QLatin1Char('#') + Mask;
    }
    return text;
}

QString requestDescription(const QNetworkRequest& request) { return describeURL(request.url()); }

QString responseDescription(const QUrl& responseUrl) { return describeURL(responseUrl); }

std::optional<QString> taskDescription(const QString& description) {
    if (description.isNull()) {
        return std::nullopt;
    }
    return description;
}

} // namespace VQX3RichObjectsDescriptions
