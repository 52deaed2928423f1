#include "VQX3NSString.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QHash>
#include <QMessageAuthenticationCode>
#include <QMetaProperty>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

#include <climits>
#include <cmath>

#include <arpa/inet.h>

namespace VQX3NSString {

namespace {
bool isBlank(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimmedOfWhitespace(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

QString hexDigest(const QString& text, QCryptographicHash::Algorithm algorithm) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), algorithm).toHex());
}

const QString& extensionCharacters() {
    static const QString characters = QStringLiteral(" (){}[]-_.:^$@&!?/\\|=<>'\"") + QChar(0x00A0);
    return characters;
}

QString placeholderText() { return VQX3LocalizedString("VQX3Common.NilStringPlaceholder", "Unknown"); }

// The link expression, compiled once. The match limit keeps a pathological text
// from backtracking for long inside a single match.
const QRegularExpression& linkExpression() {
    static const QRegularExpression expression(
        QStringLiteral("(*LIMIT_MATCH=200000)(?i)\\b((?:[a-z][\\w-]+:(?:/{1,3}|[a-z0-9%])|www\\d{0,3}[.]|[a-z0-9.\\-]+"
                       "[.][a-z]{2,4}/)(?:[^\\s()<>]+|\\((?>[^\\s()<>]+|(\\([^\\s()<>]+\\)))*\\))+(?:\\((?>[^\\s()<>]+|"
                       "(\\([^\\s()<>]+\\)))*\\)|[^\\s`!()\\[\\]{};:'\".,<>?\u00AB\u00BB\u201C\u201D\u2018\u2019]))"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}
} // namespace

// --- Equality and emptiness

bool string1IsEqualToString2(const QString& first, const QString& second) {
    if (first.isNull() || second.isNull()) {
        return first.isNull() && second.isNull();
    }
    return first == second;
}

bool isEmpty(const QString& text) { return text.isEmpty(); }

bool isBlankOrEmpty(const QString& text) { return trimmedOfWhitespace(text).isEmpty(); }

bool isCaseInsensitiveEqualToString(const QString& text, const QString& other) {
    if (other.isNull() || text.isNull()) {
        return false;
    }
    return text.toLower() == other.toLower();
}

bool isEqualToPhoneNumberString(const QString& text, const QString& other) {
    if (other.isNull()) {
        return false;
    }
    return text == other ||
           stringByRemovingWhitespacesBetweenDigits(text) == stringByRemovingWhitespacesBetweenDigits(other);
}

bool startsWith(const QString& text, const QString& prefix) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("startsWith:"));
    if (prefix.isNull()) {
        VQX3Log::debug("[%@] Passed nil argument", ClassName);
        return false;
    }
    return text.startsWith(prefix);
}

// --- Validation

namespace {

// Whether the whole of the trimmed text matches.
bool matchesWhole(const QString& text, const QRegularExpression& expression) {
    const QString trimmed = trimmedOfWhitespace(text);
    if (trimmed.isEmpty() || !expression.isValid()) {
        return false;
    }
    const QRegularExpressionMatch match = expression.match(trimmed);
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == trimmed.size();
}

} // namespace

bool validateStringMatchRegex(const QString& text, const QString& pattern) {
    return matchesWhole(text, QRegularExpression(pattern));
}

// The fixed patterns are compiled once: a history list asks for every row it makes.
bool isValidAddress(const QString& text) {
    static const QRegularExpression expression(QStringLiteral("^[\\d,(\\)\\.\\+\\*\\-#\\s]+$"));
    return matchesWhole(text, expression);
}

bool isValidIMAddress(const QString& text) {
    static const QRegularExpression expression(QStringLiteral("(?=.*@.*\\..*)(?=^[^:]*$).*"));
    return matchesWhole(text, expression);
}

bool isValidAddressWithLetters(const QString& text) {
    // "." does not cross a line feed, so a text with one never matches whole.
    static const QRegularExpression expression(QStringLiteral(".*\\d+.*"));
    return matchesWhole(text, expression);
}

bool isValidIPv4Address(const QString& text) {
    in_addr address{};
    return inet_pton(AF_INET, text.toUtf8().constData(), &address) == 1;
}

// --- Address parts

std::optional<std::pair<qsizetype, qsizetype>> retrieveSIPRange(const QString& text) {
    for (const QString& prefix : {QStringLiteral("sip:"), QStringLiteral("sips:")}) {
        const qsizetype at = text.indexOf(prefix);
        if (at >= 0) {
            return std::make_pair(at, prefix.size());
        }
    }
    return std::nullopt;
}

QString extractNumberFromAddress(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    if (at < 0) {
        return text;
    }
    const auto sip = retrieveSIPRange(text);
    if (!sip) {
        return text.left(at);
    }
    const qsizetype start = sip->first + sip->second;
    return start <= at ? text.mid(start, at - start) : text.left(at);
}

QString domainFromEmailAddress(const QString& text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    return at < 0 ? QString(QLatin1String("")) : text.mid(at + 1);
}

QString stringByRemovingScheme(const QUrl& url) {
    const QString text = QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).toUtf8());
    if (url.scheme().isEmpty()) {
        return text;
    }
    qsizetype prefix = url.scheme().size() + 1;
    while (prefix < text.size() && text.at(prefix) == QLatin1Char('/')) {
        ++prefix;
    }
    return text.mid(prefix);
}

QString stringWithHTTPScheme(const QString& text) {
    if (text.contains(QLatin1String("://"))) {
        return text;
    }
    const QStringList pieces = text.split(QLatin1Char('.'));
    if (pieces.size() < 2) {
        return text;
    }
    for (const QString& piece : pieces) {
        if (piece.isEmpty()) {
            return text;
        }
    }
    // Links from outside lead to provisioning: a bare host is reached over TLS.
    return QStringLiteral("https://") + text;
}

// --- Cleaning and normalising

QString stringByRemovingWhitespacesBetweenDigits(const QString& text) {
    if (text.isNull()) {
        return {};
    }
    static const QRegularExpression expression(QStringLiteral("(\\d)\\s+(\\d)"));
    QString result = text;
    while (expression.match(result).hasMatch()) {
        result.replace(expression, QStringLiteral("\\1\\2"));
    }
    return result;
}

QString normalizePhoneNumberString(const QString& text) {
    QString result = stringByRemovingWhitespacesBetweenDigits(text);
    return result.remove(QLatin1Char('+'));
}

QString removeNonDigitCharacters(const QString& text) {
    QString result;
    for (QChar c : text) {
        if (c.category() == QChar::Number_DecimalDigit) {
            result.append(c);
        }
    }
    return result;
}

QString stringByDeletingCharactersFromSet(const QString& text, const QString& characters) {
    QString result;
    result.reserve(text.size());
    for (QChar c : text) {
        if (!characters.contains(c)) {
            result.append(c);
        }
    }
    return text.isNull() ? QString() : result;
}

QString stringByRemovingCharacters(const QString& text, const QStringList& pieces) {
    QString result = text;
    for (const QString& piece : pieces) {
        if (!piece.isEmpty()) {
            result.remove(piece);
        }
    }
    return result;
}

QString stringWithExtension(const QString& text) {
    return stringByDeletingCharactersFromSet(text, extensionCharacters());
}

QString stringWithNonBreakingSpace(const QString& text) {
    return stringByDeletingCharactersFromSet(text, QString(QChar(0x00A0)));
}

QString stringByTrimmingTrailingCommas(const QString& text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(',')) {
        --end;
    }
    return end == text.size() ? text : text.left(end);
}

// --- Patterns and links

QString fragmentMatchingPattern(const QString& text, const QString& pattern,
                                QRegularExpression::PatternOptions options) {
    const QRegularExpression expression(pattern, options);
    if (!expression.isValid()) {
        return {};
    }
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0) {
        return {};
    }
    return match.captured(1);
}

QString stringByReplacingPattern(const QString& text, const QString& pattern, const QString& templ, QString* error) {
    const QRegularExpression expression(pattern);
    if (!expression.isValid()) {
        if (error) {
            *error = expression.errorString();
        }
        return {};
    }
    // Cocoa templates write groups as $1; Qt as \1.
    QString qtTemplate;
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const bool group = templ.at(i) == QLatin1Char('$') && i + 1 < templ.size() && templ.at(i + 1).isDigit();
        qtTemplate.append(group ? QChar(u'\\') : templ.at(i));
    }
    QString result = text;
    return result.replace(expression, qtTemplate);
}

QList<QRegularExpressionMatch> linksLocation(const QString& text) {
    return safeEnumerateMatchesInString(linkExpression(), text).value_or(QList<QRegularExpressionMatch>());
}

void enumerateLinksUsingBlock(const QString& text,
                              const std::function<void(const QRegularExpressionMatch&, const QString&)>& block) {
    if (!block) {
        return;
    }
    for (const QRegularExpressionMatch& match : linksLocation(text)) {
        block(match, match.captured(0));
    }
}

// --- Log masking

QString MD5String(const QString& text) { return hexDigest(text, QCryptographicHash::Md5).toUpper(); }
QString SHA1String(const QString& text) { return hexDigest(text, QCryptographicHash::Sha1).toUpper(); }
QString SHA256String(const QString& text) { return hexDigest(text, QCryptographicHash::Sha256).toUpper(); }

QString encodeConfidentialDataWithMethod(const QString& text, int method) {
    if (text.isEmpty()) {
        return QLatin1String("");
    }
    switch (method) {
    case 0:
        return text;
    case 1: {
        QStringList words;
        QString word;
        auto flush = [&] {
            words.append(word.size() <= 5 ? QString(word.size(), QLatin1Char('*'))
                                          : word.left(1) + QString(word.size() - 1, QLatin1Char('*')));
            word.clear();
        };
        // Split at spaces and tabs only: a line break stays inside its word.
        for (QChar c : text) {
            if (isBlank(c)) {
                flush();
            } else {
                word.append(c);
            }
        }
        flush();
        return words.join(QLatin1Char(' '));
    }
    case 2:
        return MD5String(text);
    case 3:
        return SHA1String(text);
    case 4:
        return SHA256String(text);
    default:
        return QLatin1String("");
    }
}

QString encodeConfidentialDataWithDefaultMethod(const QString& text) {
    if (text.isEmpty()) {
        return QLatin1String("");
    }
    static const QByteArray key = [] {
        QByteArray bytes(32, Qt::Uninitialized);
        QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
        return bytes;
    }();
    // The same names and numbers are masked again and again for the log (every contact of
    // a search, each time its presence comes and goes): each thread keeps the texts it
    // masked last, as the key never changes while the program runs.
    constexpr qsizetype Remembered = 512;
    thread_local QHash<QString, QString> masked;
    if (const auto found = masked.constFind(text); found != masked.constEnd()) {
        return *found;
    }
    const QByteArray mac = QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256);
    const QString result = QString::fromLatin1(mac.left(16).toHex()).toUpper();
    if (masked.size() >= Remembered) {
        masked.clear();
    }
    masked.insert(text, result);
    return result;
}

QString stringWithStars(int count) {
    if (count < 1) {
        return QLatin1String("");
    }
    return QString(qMin(count, 1023), QLatin1Char('*'));
}

// --- Files and display

QString substractingFileName(const QString& fileName) {
    return fileName.size() >= 220 ? fileName.right(220) : fileName;
}

QString guessMIMETypeFromFileName(const QString& fileName) {
    if (fileName.isNull()) {
        return QStringLiteral("*/*");
    }
    const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(fileName);
    if (types.isEmpty() || types.first().isDefault()) {
        return QStringLiteral("application/octet-stream");
    }
    return types.first().name();
}

QString fileSizeStringForSize(quint64 size) {
    static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
    int unit = 0;
    while (size > 1024 && unit < 4) {
        size /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(size).arg(QLatin1String(units[unit]));
}

QString generateUniqueFileName(const QString& name, const QString& fileExtension) {
    static const QLatin1String alphabet("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    QString suffix;
    for (int i = 0; i < 6; ++i) {
        suffix.append(alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size()))));
    }
    return QStringLiteral("%1.%2.%3").arg(name, suffix, fileExtension);
}

QString stringForTime(double seconds) {
    // A time not known yet (not a number, infinite or before the start) reads 0:00.
    const int whole = std::isfinite(seconds) && seconds > 0 ? int(std::min(seconds, double(INT_MAX))) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString ellipsizeIfNeeded(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    // The longest prefix that fits, found by halving rather than one character at a time.
    qsizetype low = 0;
    qsizetype high = text.size() - 1;
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle)) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return text.left(low) + QStringLiteral("...");
}

QString exchangeFormattedStringFrom(const QString& text) {
    QString result = text;
    result.replace(QStringLiteral("\\\""), QStringLiteral("\\\\\\\""));
    result.replace(QStringLiteral("\"{"), QStringLiteral("\"\\\"{"));
    result.replace(QStringLiteral("}\""), QStringLiteral("}\\\"\""));
    result.replace(QStringLiteral("\""), QStringLiteral("&quot;"));
    return result;
}

QString validateSelectorOfObject(const char* propertyName, const QObject* object) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("validateSelector:ofObject:"));
    if (!object) {
        VQX3Log::error("[%@] Nil object passed to validate!", ClassName);
        return placeholderText();
    }
    const QVariant value = object->property(propertyName);
    if (!value.isValid() || value.isNull()) {
        VQX3Log::error("[%@] Property selector %@ of object %@ returned nil value", ClassName,
                       QString::fromLatin1(propertyName), QString::fromLatin1(object->metaObject()->className()));
        return placeholderText();
    }
    return value.toString();
}

QString validatedSelectorText(const char* selector, const char* className, bool hasObject, const QString& value) {
    VQX3Log::debug("[%@] Called method: %@", ClassName, QStringLiteral("validateSelector:ofObject:"));
    if (!hasObject) {
        VQX3Log::error("[%@] Nil object passed to validate!", ClassName);
        return placeholderText();
    }
    if (value.isEmpty()) {
        VQX3Log::error("[%@] Property selector %@ of object %@ returned nil value", ClassName,
                       QString::fromLatin1(selector), QString::fromLatin1(className));
        return placeholderText();
    }
    return value;
}

// --- Wide characters

QString stringWithWideCharString(const char32_t* buffer, qsizetype maxLength) {
    if (!buffer || maxLength <= 0) {
        return QLatin1String("");
    }
    qsizetype length = 0;
    while (length < maxLength && buffer[length] != 0) {
        ++length;
    }
    return QString::fromUcs4(buffer, length);
}

std::u32string wideCharString(const QString& text) {
    const QList<uint> codePoints = text.toUcs4();
    return std::u32string(codePoints.begin(), codePoints.end());
}

// --- Regular expressions

std::optional<QList<QRegularExpressionMatch>> safeEnumerateMatchesInString(const QRegularExpression& expression,
                                                                           const QString& text) {
    if (text.isNull()) {
        return std::nullopt;
    }
    QList<QRegularExpressionMatch> matches;
    const QDateTime deadline = Clock::current().now().addMSecs(3000);
    QRegularExpressionMatchIterator iterator = expression.globalMatch(text);
    while (iterator.hasNext()) {
        if (Clock::current().now() >= deadline) {
            VQX3Log::debug("[%@] Timed out while trying to parse %@. { Called from: %@ }",
                           QStringLiteral("NSRegularExpression"), text, expression.pattern());
            break;
        }
        matches.append(iterator.next());
    }
    return matches;
}

QString stringByEscapingControlCharacters(const QString& text, bool keepLineBreaks) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const bool lineBreak = c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
        const auto category = c.category();
        const bool hidden = category == QChar::Other_Control || category == QChar::Other_Format ||
                            c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        if (!hidden || (keepLineBreaks && lineBreak)) {
            shown += c;
        } else if (c.unicode() < 0x100) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return shown;
}

} // namespace VQX3NSString
