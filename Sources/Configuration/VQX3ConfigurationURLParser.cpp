#include "VQX3ConfigurationURLParser.h"

#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include <QStringList>
#include <QStringDecoder>

#include <optional>

namespace {

int hexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return c.unicode() - '0';
    }
    const QChar lower = c.toLower();
    if (lower >= QLatin1Char('a') && lower <= QLatin1Char('f')) {
        return lower.unicode() - 'a' + 10;
    }
    return -1;
}

// Percent-decoding that refuses a malformed escape or bytes that are not UTF-8.
std::optional<QString> percentDecoded(const QString& text) {
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size()) {
            return std::nullopt;
        }
        const int high = hexDigit(QLatin1Char(utf8[i + 1]));
        const int low = hexDigit(QLatin1Char(utf8[i + 2]));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

} // namespace

unsigned VQX3ConfigurationURLParser::actionForString(const QString& text) {
    return text == ConfigAction ? VQX3ConfigurationURLData::ActionConfiguration : VQX3ConfigurationURLData::ActionNone;
}

QString VQX3ConfigurationURLParser::addingSchemeIfMissing(const QString& address) {
    if (address.contains(QLatin1String("://"))) {
        return address;
    }
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() < 2) {
        return address;
    }
    for (const QString& part : parts) {
        if (part.isEmpty()) {
            return address;
        }
    }
    return QStringLiteral("https://") + address;
}

std::shared_ptr<VQX3ConfigurationURLData> VQX3ConfigurationURLParser::parse(const QUrl& url) {
    return parse(url.toString(QUrl::FullyEncoded));
}

std::shared_ptr<VQX3ConfigurationURLData> VQX3ConfigurationURLParser::parse(const QString& text) {
    if (text.isEmpty()) {
        VQX3Log::error("[%@] Empty URL!", ClassName);
        return nullptr;
    }
    VQX3Log::debug("[%@] Parsing URL: '%@'", ClassName, VQX3RichObjectsDescriptions::maskedURLString(QUrl(text)));

    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString scheme = colon < 0 ? QString() : text.left(colon);
    if (scheme.compare(Scheme, Qt::CaseInsensitive) != 0) {
        VQX3Log::error("[%@] Invalid URL - Scheme: '%@' is not supported!", ClassName, scheme);
        return nullptr;
    }
    qsizetype position = colon + 1;
    while (position < text.size() && text.at(position) == QLatin1Char('/')) {
        ++position;
    }
    QString rest = text.mid(position);
    if (!rest.startsWith(ConfigAction, Qt::CaseInsensitive)) {
        VQX3Log::error("[%@] Invalid URL - Unsupported action!", ClassName);
        return nullptr;
    }
    rest = rest.mid(ConfigAction.size());
    if (rest.startsWith(QLatin1Char('?'))) {
        rest = rest.mid(1);
    }

    QStringList fields;
    for (const QString& raw : rest.split(QLatin1Char('&'))) {
        const auto decoded = percentDecoded(raw);
        if (!decoded) {
            VQX3Log::error("[%@] Invalid URL - Unsupported action!", ClassName);
            return nullptr;
        }
        fields.append(*decoded);
    }
    VQX3Log::debug("[%@] action:%@ requested", ClassName, ConfigAction);
    auto data = std::make_shared<VQX3ConfigurationURLData>();
    data->action = VQX3ConfigurationURLData::ActionConfiguration;

    if (fields.isEmpty() || fields.first().isEmpty()) {
        VQX3Log::error("[%@] Invalid URL - Configuration file URL not present!", ClassName);
        return nullptr;
    }
    data->configurationFileURL = addingSchemeIfMissing(fields.first());
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString& field = fields.at(i);
        if (field.isEmpty()) {
            VQX3Log::warn("[%@] Invalid URL - Invalid parameter: '%@'", ClassName, field);
            continue;
        }
        // Only the one known parameter shows; any other field may carry a value.
        const bool known = field.compare(ResetParameter, Qt::CaseInsensitive) == 0;
        const QString shown = known ? field : QStringLiteral("*****");
        VQX3Log::debug("[%@] Parameter: '%@' received", ClassName, shown);
        if (known) {
            data->shouldReset = true;
        } else {
            VQX3Log::warn("[%@] Skipping unsupported parameter: '%@'", ClassName, shown);
        }
    }
    return data;
}
