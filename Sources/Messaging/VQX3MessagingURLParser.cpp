#include "VQX3MessagingURLParser.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Support/VQX3NSString.h"

#include <QTextBoundaryFinder>

namespace {
const QString kScheme = QStringLiteral("vornu");
const QString kAction = QStringLiteral("message");

QString decoded(const QString& piece) {
    // "+" is a literal plus in these links; only percent escapes are decoded.
    return QUrl::fromPercentEncoding(piece.toUtf8());
}
} // namespace

QString VQX3MessagingURLParser::limitedMessageBody(const QString& body) {
    if (body.size() <= MaxMessageBodyLength) {
        return body;
    }
    // Keep the composed sequence that covers position 279 whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, body);
    finder.setPosition(MaxMessageBodyLength - 1);
    qsizetype end = finder.toNextBoundary();
    if (end < 0) {
        end = body.size();
    }
    return body.left(end);
}

std::optional<VQX3MessagingURLData> VQX3MessagingURLParser::parse(const QUrl& url) {
    return parse(url.toString(QUrl::FullyEncoded));
}

std::optional<VQX3MessagingURLData> VQX3MessagingURLParser::parse(const QString& link) {
    if (link.isEmpty()) {
        VQX3Log::error(QStringLiteral("[%@] Empty URL!"), ClassName);
        return std::nullopt;
    }
    // The link names people and may carry a message: it is logged masked.
    VQX3Log::debug(QStringLiteral("[%@] Parsing URL: '%@'"), ClassName, VQX3Log::secret(link));
    const qsizetype colon = link.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 0 ? link.left(colon) : QString();
    if (scheme.compare(kScheme, Qt::CaseInsensitive) != 0) {
        VQX3Log::error(QStringLiteral("[%@] Invalid URL - Scheme: '%@' is not supported!"), ClassName, scheme);
        return std::nullopt;
    }
    qsizetype position = colon + 1;
    while (position < link.size() && link.at(position) == QLatin1Char('/')) {
        ++position;
    }
    const QString rest = link.mid(position);
    // The action ends at the end, "?" or "/": "messages" is another action.
    const bool actionMatches = rest.startsWith(kAction, Qt::CaseInsensitive) &&
                               (rest.size() == kAction.size() || rest.at(kAction.size()) == QLatin1Char('?') ||
                                rest.at(kAction.size()) == QLatin1Char('/'));
    if (!actionMatches) {
        VQX3Log::error(QStringLiteral("[%@] Invalid URL - Unsupported action!"), ClassName);
        return std::nullopt;
    }
    VQX3Log::debug(QStringLiteral("[%@] action:%@ requested"), ClassName, kAction);
    VQX3MessagingURLData data;
    data.action = actionForString(kAction);

    QString query = rest.mid(kAction.size());
    if (query.startsWith(QLatin1Char('?')) || query.startsWith(QLatin1Char('/'))) {
        query.remove(0, 1);
    }
    QStringList pieces = query.split(QLatin1Char('&'));
    if (pieces.isEmpty() || pieces.first().isEmpty() || pieces.first().contains(QLatin1Char('='))) {
        VQX3Log::error(QStringLiteral("[%@] Invalid URL - Cannot find participants!"), ClassName);
        return std::nullopt;
    }
    for (const auto& participant : pieces.takeFirst().split(QLatin1Char(','))) {
        data.participants.append(decoded(participant));
    }
    for (const auto& piece : pieces) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString name = equals > 0 ? decoded(piece.left(equals)) : QString();
        const QString value = equals > 0 ? decoded(piece.mid(equals + 1)) : QString();
        if (name.isEmpty() || value.isEmpty()) {
            VQX3Log::warn(QStringLiteral("[%@] Invalid URL - Invalid parameter: '%@'"), ClassName,
                          VQX3Log::secret(piece));
            continue;
        }
        VQX3Log::debug(QStringLiteral("[%@] Parameter: '%@' has value: '%@'"), ClassName, name, VQX3Log::secret(value));
        if (name.compare(QLatin1String("subject"), Qt::CaseInsensitive) == 0) {
            data.subject = value;
        } else if (name.compare(QLatin1String("MessageBody"), Qt::CaseInsensitive) == 0) {
            data.messageBody = limitedMessageBody(value);
        } else if (name.compare(QLatin1String("callbackURL"), Qt::CaseInsensitive) == 0) {
            const QUrl callback(VQX3NSString::stringWithHTTPScheme(value), QUrl::StrictMode);
            const QString callbackScheme = callback.scheme().toLower();
            if (callback.isValid() && !callback.host().isEmpty() &&
                (callbackScheme == QLatin1String("http") || callbackScheme == QLatin1String("https"))) {
                data.callbackURL = callback;
            } else {
                data.callbackURL = QUrl();
                VQX3Log::warn(QStringLiteral("[%@] Skipping callback address: only http and https are opened"),
                              ClassName);
            }
        } else {
            VQX3Log::warn(QStringLiteral("[%@] Skipping unsupported parameter: '%@'"), ClassName, name);
        }
    }
    return data;
}
