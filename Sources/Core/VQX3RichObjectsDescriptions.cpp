/*
 * Turns network requests, responses and tasks into text for log lines. Request and response share
 * describeURL, which takes its address text from maskedURLString, so a change to the masking there
 * reaches both.
 */
#include "VQX3RichObjectsDescriptions.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Sources/Launch/VQX3ProtocolHandler.h"

#include <QNetworkRequest>
#include <QUrl>

namespace VQX3RichObjectsDescriptions {

namespace {

QString describeURL(const QUrl& url) {
    return cocoaFormat(QStringLiteral("{ URL='%@' }"), url.isEmpty() ? QVariant() : QVariant(maskedURLString(url)));
}

} // namespace

// Links are masked one way in every log: as the protocol handler shows them.
QString maskedURLString(const QUrl& url) { return VQX3ProtocolHandler::logDescription(url); }

QString requestDescription(const QNetworkRequest& request) { return describeURL(request.url()); }

QString responseDescription(const QUrl& responseUrl) { return describeURL(responseUrl); }

std::optional<QString> taskDescription(const QString& description) {
    // Tests for null, not for empty: a description set to "" is returned as text.
    if (description.isNull()) {
        return std::nullopt;
    }
    return description;
}

} // namespace VQX3RichObjectsDescriptions
