/*
 * Strips secrets from file contents, property lists and environment variables by name patterns and
 * address masking. maskedFileContents chooses the route: a .plist that parses is walked entry by
 * entry through maskedPropertyList, and other text goes through maskedText. Both the walk and
 * reportedEnvironment come back to maskedText for plain strings and to isSecretName for names. All
 * the patterns about names are built from the one word list, so a word added there takes effect
 * everywhere.
 */
#include "VQX3ReportMasking.h"

#include "Platform/Foundation/PropertyList.h"
#include "Sources/Core/VQX3RichObjectsDescriptions.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// The groups in here must stay non-capturing: the patterns below insert this text and refer to
// their own groups by number.
const QString SecretWords =
    QStringLiteral("pass(?:word|wd|code|phrase)?|pwd|token|secret|api_?key|private_?key|credential|"
                   "session_?id|cookie|authorization|correlationtoken");

const QRegularExpression& secretNamePattern() {
    // The words match anywhere in a name and in either case, so "sipPassword" and "GITHUB_TOKEN"
    // both count.
    static const QRegularExpression pattern(QStringLiteral("(?:%1)").arg(SecretWords),
                                            QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression& urlPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s'"<>]+)"));
    return pattern;
}

// name=value, name: value, "name": "value", name = value; (property-list descriptions)
const QRegularExpression& pairPattern() {
    // Group 1 is the name and group 2 the separator with its quotes. A Bearer or Basic word is
    // matched outside the groups, so it disappears with the value: "Authorization: Bearer abc"
    // becomes "Authorization: *****".
    static const QRegularExpression pattern(
        QStringLiteral(
            R"(([A-Za-z0-9_.\-]*(?:%1)[A-Za-z0-9_.\-]*)(["']?\s*[:=]\s*["']?)(?:(?:Bearer|Basic)\s+)?([^\s"',;&}<]+))")
            .arg(SecretWords),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// <key>sipPassword</key><string>...</string> in a property list read as text.
const QRegularExpression& plistPairPattern() {
    static const QRegularExpression pattern(
        QStringLiteral(R"((<key>[^<]*(?:%1)[^<]*</key>\s*<string>)([^<]*)(</string>))").arg(SecretWords),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Rebuilds the text from the stretches between matches and a computed replacement for each match.
// Matching runs over the original text, so a replacement is never scanned again within the same
// pass.
QString maskingReplaceAll(const QString& text, const QRegularExpression& pattern,
                          const std::function<QString(const QRegularExpressionMatch&)>& replacement) {
    QString result;
    qsizetype last = 0;
    auto matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += text.mid(last, match.capturedStart() - last);
        result += replacement(match);
        last = match.capturedEnd();
    }
    result += text.mid(last);
    return result;
}

} // namespace

namespace VQX3ReportMasking {

bool isSecretName(const QString& name) { return secretNamePattern().match(name).hasMatch(); }

QString maskedText(const QString& text) {
    // Three passes, each working on the result of the one before. A value already masked survives
    // the later ones, since "token=*****" matches the pair pattern and comes out the same.
    QString result = maskingReplaceAll(text, urlPattern(), [](const QRegularExpressionMatch& match) {
        const QUrl url(match.captured(0));
        // An address that QUrl cannot parse has no parts to mask one by one, so the whole of it is
        // replaced.
        return url.isValid() ? VQX3RichObjectsDescriptions::maskedURLString(url) : Mask;
    });
    result = maskingReplaceAll(result, plistPairPattern(), [](const QRegularExpressionMatch& match) {
        return match.captured(1) + Mask + match.captured(3);
    });
    result = maskingReplaceAll(result, pairPattern(), [](const QRegularExpressionMatch& match) {
        return match.captured(1) + match.captured(2) + Mask;
    });
    return result;
}

// Works on copies and returns a new value; the caller's stays as it was. Numbers, booleans and
// dates under names that are not secret pass through unchanged.
QVariant maskedPropertyList(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            // A secret name hides its whole value, even a nested map or list, without descending
            // into it.
            it.value() = isSecretName(it.key()) ? QVariant(Mask) : maskedPropertyList(it.value());
        }
        return map;
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& item : list) {
            item = maskedPropertyList(item);
        }
        return list;
    }
    case QMetaType::QStringList: {
        // The strings come back as a QVariantList, so the type of the value changes here although
        // its order and length do not.
        QVariantList list;
        for (const QString& item : value.toStringList()) {
            list << maskedText(item);
        }
        return list;
    }
    case QMetaType::QString:
        return maskedText(value.toString());
    case QMetaType::QByteArray:
        // Data may hold anything; it is left out.
        return Mask;
    default:
        return value;
    }
}

std::optional<QByteArray> maskedFileContents(const QString& fileName, const QByteArray& contents) {
    // Parsing comes before the NUL test, so a .plist that can be read is kept whatever bytes it
    // holds, and comes out as XML. One that cannot be parsed falls through and is treated like any
    // other file.
    if (fileName.endsWith(QLatin1String(".plist"), Qt::CaseInsensitive)) {
        std::optional<Error> error;
        const QVariant parsed = PropertyList::read(contents, &error);
        if (!error && parsed.isValid()) {
            return PropertyList::toXml(maskedPropertyList(parsed));
        }
    }
    // Binary content (a NUL in the first block) stays out of the report.
    if (contents.left(8192).contains('\0')) {
        return std::nullopt;
    }
    return maskedText(QString::fromUtf8(contents)).toUtf8();
}

QList<std::pair<QString, QString>> reportedEnvironment(const QProcessEnvironment& environment) {
    static const QStringList exact{
        QStringLiteral("LANG"),
        QStringLiteral("LANGUAGE"),
        QStringLiteral("DISPLAY"),
        QStringLiteral("WAYLAND_DISPLAY"),
        QStringLiteral("DESKTOP_SESSION"),
        QStringLiteral("SHELL"),
        QStringLiteral("TERM"),
        QStringLiteral("PATH"),
        QStringLiteral("HOME"),
        QStringLiteral("USER"),
        QStringLiteral("LOGNAME"),
        QStringLiteral("PWD"),
        QStringLiteral("GDK_BACKEND"),
    };
    static const QStringList prefixes{QStringLiteral("LC_"), QStringLiteral("XDG_"), QStringLiteral("QT_")};
    QList<std::pair<QString, QString>> variables;
    for (const QString& name : environment.keys()) {
        const bool proxy = name.endsWith(QLatin1String("_proxy"), Qt::CaseInsensitive);
        const bool listed = exact.contains(name) || proxy ||
                            std::any_of(prefixes.begin(), prefixes.end(),
                                        [&](const QString& prefix) { return name.startsWith(prefix); });
        // A secret name wins over the lists: "XDG_SESSION_ID" has a listed prefix but contains
        // "SESSION_ID", so it is dropped.
        if (!listed || isSecretName(name)) {
            continue;
        }
        // Listed values are masked as well, because a proxy address may carry a user name and
        // password.
        variables.append({name, maskedText(environment.value(name))});
    }
    // Pairs sort by name first, which gives the report a fixed order whatever order keys()
    // returns.
    std::sort(variables.begin(), variables.end());
    return variables;
}

} // namespace VQX3ReportMasking
